#!/usr/bin/env bash
# The shared word index next to the local store on the benchmark corpus: first
# index, 1/2/4 concurrent indexers on disjoint quarters, the all/any queries, and
# the location table split into hash partitions. BENCH_QUICK=1 takes every 20th folder.
# Usage: bench/shared_index.sh [BUILD_DIR] [CORPUS_DIR]
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$here/build}" && pwd)
corpus=${2:-${TAVIK_CORPUS:-${TMPDIR:-/tmp}/tavik-corpus}}
"$here/bench/corpus.sh" "$corpus" >/dev/null
[ -x "$build/bench/shared_index_bench" ] || { echo "bench: shared_index_bench is missing; build first" >&2; exit 1; }
"$build/bench/shared_index_bench" "$corpus/" "$here/bench/search_queries.txt" "${BENCH_QUICK:+20}"
