#!/usr/bin/env bash
# Builds the reproducible benchmark corpus in DIR: the HTML pages of Python's
# documentation and the kernel's Documentation/ text (.rst/.txt, gunzipped,
# named .txt). Same packages, same files, same bytes on every machine.
# With OFFICE_DIR it also builds the office corpus there (bench/office_corpus.py):
# PDFs, .docx, .xlsx, .odt, .rtf and .doc.
# Usage: bench/corpus.sh DIR [OFFICE_DIR]
set -euo pipefail
out=${1:?usage: bench/corpus.sh DIR [OFFICE_DIR]}
office=${2:-}
here=$(cd "$(dirname "$0")/.." && pwd)
"$here/scripts/install-deps" --bench

office_corpus() {
  if [ -z "$office" ] || [ -f "$office/.complete" ]; then return; fi
  rm -rf "$office"; mkdir -p "$office"
  /usr/bin/python3 "$here/bench/office_corpus.py" "$out" "$office"
  # Legacy Word files: the office suite writes them from the first 100 .docx, all
  # in one run (a private profile, so a desktop session's suite is not disturbed).
  local profile docx; profile=$(mktemp -d)
  mkdir -p "$office/doc"
  mapfile -d '' docx < <(find "$office/docx" -name '*.docx' -print0 | sort -z)
  soffice "-env:UserInstallation=file://$profile" --headless --convert-to doc --outdir "$office/doc" \
    "${docx[@]:0:100}" >/dev/null 2>&1
  rm -rf "$profile"
  touch "$office/.complete"
  echo "corpus: $(find "$office" -type f ! -name .complete | wc -l) files," \
    "$(du -sh --exclude=.complete "$office" | cut -f1) in $office"
}

if [ -f "$out/.complete" ]; then echo "corpus: $out is ready"; office_corpus; exit 0; fi
rm -rf "$out"; mkdir -p "$out/python" "$out/kernel"
cp -r /usr/share/doc/python3.11/html/. "$out/python/"
# Keep only the pages; images, scripts and style sheets are not text to index.
find "$out/python" \( -type l -o -type f ! -name '*.html' \) -delete
find "$out/python" -type d -empty -delete
src=/usr/share/doc/linux-doc-6.1/Documentation
while IFS= read -r -d '' f; do
  rel=${f#"$src"/}
  rel=${rel%.gz}
  dest="$out/kernel/${rel%.*}.txt"
  mkdir -p "$(dirname "$dest")"
  case "$f" in
    *.gz) gunzip -c "$f" > "$dest" ;;
    *) cp "$f" "$dest" ;;
  esac
done < <(find "$src" -type f \( -name '*.rst' -o -name '*.txt' -o -name '*.rst.gz' -o -name '*.txt.gz' \) -print0 | sort -z)
touch "$out/.complete"
echo "corpus: $(find "$out" -type f ! -name .complete | wc -l) files, $(du -sh --exclude=.complete "$out" | cut -f1) in $out"
office_corpus
