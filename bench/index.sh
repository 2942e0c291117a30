#!/usr/bin/env bash
# Times Tavik's first index and an unchanged re-index of the benchmark corpus,
# next to SQLite FTS5 loading the same files, and prints the ratio.
# Usage: bench/index.sh [BUILD_DIR] [CORPUS_DIR]
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$here/build}" && pwd)
corpus=${2:-${TMPDIR:-/tmp}/tavik-corpus}
"$here/bench/corpus.sh" "$corpus" >/dev/null
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$here/scripts/prepare-setupdir" "$build" "$work/setup"

run_index() {  # prints "seconds peakKB"
  /usr/bin/time -f "%e %M" -o "$work/time" \
    "$build/cli/tavik-cli" --setupdir "$work/setup" index "$corpus/" >"$work/index.log" 2>&1 || {
      echo "bench: tavik-cli index failed:" >&2; tail -5 "$work/index.log" >&2; exit 1; }
  cat "$work/time"
}

read -r first first_kb < <(run_index)
read -r again again_kb < <(run_index)
fts=$(/usr/bin/python3 "$here/bench/fts5_reindex.py" "$corpus" "$work/fts.db" | cut -f1)

files=$(find "$corpus" -type f ! -name .complete | wc -l)
echo "corpus:            $files files, $(du -sh --exclude=.complete "$corpus" | cut -f1)"
echo "tavik first index: ${first} s, peak ${first_kb} KB"
echo "tavik re-index:    ${again} s, peak ${again_kb} KB"
echo "sqlite fts5 load:  ${fts} s"
awk -v a="$first" -v b="$fts" -v c="$again" 'BEGIN {
  printf "ratio tavik/fts5: %.2f\nre-index/first:   %.1f%%\n", a / b, 100 * c / a }'
"$build/cli/tavik-cli" --setupdir "$work/setup" stats || true
