#!/usr/bin/env bash
# Times the fixed queries of bench/search_queries.txt (all words, any words and
# phrases; common and rare words) on Tavik's index of the benchmark corpus and
# the same queries on SQLite FTS5, and prints per-query medians side by side with
# their ratio. The corpus, its index and the FTS5 database are made once and kept
# in CACHE_DIR (default: $TMPDIR/tavik-search-bench); delete it to rebuild.
# Usage: bench/search.sh [BUILD_DIR] [CORPUS_DIR] [CACHE_DIR]
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$here/build}" && pwd)
corpus=${2:-${TMPDIR:-/tmp}/tavik-corpus}
cache=${3:-${TMPDIR:-/tmp}/tavik-search-bench}
queries=$here/bench/search_queries.txt
max=${TAVIK_BENCH_MAX:-100}
reps=${TAVIK_BENCH_REPETITIONS:-15}

"$here/bench/corpus.sh" "$corpus" >/dev/null
mkdir -p "$cache"
if [ ! -f "$cache/setup/.complete" ]; then
  rm -rf "$cache/setup"
  "$here/scripts/prepare-setupdir" "$build" "$cache/setup"
  "$build/cli/tavik-cli" --setupdir "$cache/setup" index "$corpus/" >"$cache/index.log" 2>&1 || {
    echo "bench: tavik-cli index failed:" >&2; tail -5 "$cache/index.log" >&2; exit 1; }
  touch "$cache/setup/.complete"
fi
if [ ! -f "$cache/fts.complete" ]; then
  rm -f "$cache/fts.db"
  /usr/bin/python3 "$here/bench/fts5_reindex.py" "$corpus" "$cache/fts.db" >/dev/null
  touch "$cache/fts.complete"
fi

TAVIK_BENCH_SETUP="$cache/setup" TAVIK_BENCH_MAX="$max" TAVIK_BENCH_QUERIES="$queries" \
  "$build/bench/bench_search" --benchmark_repetitions="$reps" --benchmark_min_time=0.1 --benchmark_report_aggregates_only=true \
  --benchmark_format=json >"$cache/tavik.json" 2>/dev/null
/usr/bin/python3 "$here/bench/fts5_search.py" "$cache/fts.db" "$queries" "$max" "$reps" >"$cache/fts5.tsv"

/usr/bin/python3 - "$cache/tavik.json" "$cache/fts5.tsv" "$max" <<'PY'
import json, sys
tavik = {}
for b in json.load(open(sys.argv[1]))["benchmarks"]:
    if b.get("aggregate_name") == "median":
        tavik[b["run_name"]] = (b["real_time"], int(b.get("results", 0)))
print(f"search medians in ms at --max {sys.argv[3]} ({len(tavik)} queries)")
print(f"{'query':34} {'tavik':>9} {'found':>6} {'fts5':>9} {'found':>6} {'ratio':>7}")
for line in open(sys.argv[2]):
    name, ms, found = line.rstrip("\n").split("\t")
    t, n = tavik.get(name, (float("nan"), 0))
    print(f"{name:34} {t:9.3f} {n:6d} {float(ms):9.3f} {int(found):6d} {t / float(ms):7.2f}")
PY
