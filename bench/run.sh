#!/usr/bin/env bash
# `make bench`: Tavik next to SQLite FTS5 and recoll on the documentation corpus
# (first index, re-index, search, cost curve) and next to recoll on the office
# corpus (PDF and office documents), as a plain table on stdout and a
# CSV in bench/results/. About 6 minutes on 2 cores once the corpora are built; BENCH_QUICK=1 is a smoke
# run on every 20th file. Other knobs and the meaning of each figure: bench/README.md.
# Usage: bench/run.sh [BUILD_DIR]
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$here/build}" && pwd)
corpus=${TAVIK_CORPUS:-${TMPDIR:-/tmp}/tavik-corpus}
office=${TAVIK_OFFICE_CORPUS:-${TMPDIR:-/tmp}/tavik-office-corpus}
work=${BENCH_WORK:-${TMPDIR:-/tmp}/tavik-peers-bench}
for tool in "$build/cli/tavik-cli" "$build/bench/bench_search"; do
  [ -x "$tool" ] || { echo "bench: $tool is missing; build first (make build)" >&2; exit 1; }
done
"$here/scripts/install-deps" --bench
"$here/bench/corpus.sh" "$corpus" "$office"
mkdir -p "$here/bench/results"
stamp=$(date +%Y%m%d-%H%M%S)
csv=$here/bench/results/peers-$stamp${BENCH_QUICK:+-quick}.csv
/usr/bin/python3 "$here/bench/peers.py" "$build" "$corpus" "$work" "$csv" "$office" | tee "${csv%.csv}.txt"
# What the office suite costs a file, kept running and started per file, on
# documents only it reads (the office corpus holds none).
if [ -x "$build/bench/office_suite_bench" ] && command -v soffice >/dev/null; then
  /usr/bin/python3 "$here/bench/office_corpus.py" --suite-only "$office/docx" "$work-suite-only" \
    "$([ -n "${BENCH_QUICK:-}" ] && echo 5 || echo 20)"
  echo "OFFICE SUITE PER FILE: .fodt files converted to text, the suite kept running and started per file" |
    tee -a "${csv%.csv}.txt"
  "$build/bench/office_suite_bench" "$work-suite-only" both | tee -a "${csv%.csv}.txt"
  echo | tee -a "${csv%.csv}.txt"
fi
[ -z "${BENCH_OFFICE_ONLY:-}" ] || exit 0
# Which files Tavik finds next to FTS5 on the corpus's plain text (below 0.99 on a
# query is said, not fatal: the benchmark reports, it does not judge).
/usr/bin/python3 "$here/bench/recall.py" "$build" "$corpus" "$work-recall" | tee -a "${csv%.csv}.txt" ||
  echo "recall: a query is below the target (see above)"
# The shared word index on a throwaway server next to the local store.
"$here/bench/shared_index.sh" "$build" "$corpus" | tee -a "${csv%.csv}.txt"
