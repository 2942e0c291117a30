#!/usr/bin/python3
"""Writes the office part of the benchmark corpus into OUT: real PDFs from TeX Live's documentation
packages, and .docx, .xlsx, .odt and .rtf documents written from the text corpus's kernel files with
Debian's Python libraries (one document per text file, the same words in every format). The same
packages give the same files on every machine. Legacy .doc files are made by bench/corpus.sh with the
office suite from the .docx ones.
Usage (bench/corpus.sh does it): office_corpus.py TEXT_CORPUS OUT
With --suite-only DOCX_DIR OUT N: N flat OpenDocument files (.fodt, which only the office suite
reads) written from the first N .docx files of DOCX_DIR, for bench/run.sh's office-suite figure."""
import os
import shutil
import subprocess
import sys

import docx
import odf.opendocument
import odf.text
import openpyxl

PDF_PACKAGES = ("texlive-latex-recommended-doc", "texlive-science-doc", "texlive-humanities-doc")
PDF_MAX_BYTES = 1_000_000   # a few huge manuals would dominate the time; users hold mostly smaller ones
PDF_EVERY = 2               # every 2nd of the sorted PDFs: about 300 files, 75 MB
DOCS_PER_FORMAT = 300       # .docx, .odt, .rtf each; .xlsx half as many
TEXT_MIN, TEXT_MAX = 4_000, 120_000   # bytes of a source text file
XLSX_MAX_ROWS = 2_000


def pdfs():
    paths = []
    for package in PDF_PACKAGES:
        listing = subprocess.run(["dpkg", "-L", package], stdout=subprocess.PIPE, text=True, check=True).stdout
        paths += [p for p in listing.splitlines() if p.endswith(".pdf") and os.path.isfile(p)]
    paths = sorted(p for p in set(paths) if os.path.getsize(p) <= PDF_MAX_BYTES)
    return paths[::PDF_EVERY]


def texts(corpus):
    """Kernel text files of a middling size, spread over the whole tree, in a fixed order."""
    root = os.path.join(corpus, "kernel")
    found = []
    for dirpath, dirnames, names in os.walk(root):
        dirnames.sort()
        for n in sorted(names):
            p = os.path.join(dirpath, n)
            if TEXT_MIN <= os.path.getsize(p) <= TEXT_MAX:
                found.append(p)
    step = max(1, len(found) // (DOCS_PER_FORMAT * 3))
    return found[::step][: DOCS_PER_FORMAT * 3]


def paragraphs(path):
    with open(path, encoding="utf-8", errors="replace") as f:
        text = f.read()
    # XML cannot hold most control characters; the libraries refuse them.
    text = "".join(c if c in "\n\t" or c >= " " else " " for c in text)
    return [p.strip() for p in text.split("\n\n") if p.strip()]


def write_docx(paras, out):
    d = docx.Document()
    d.add_heading(paras[0][:200], level=1)
    for p in paras[1:]:
        d.add_paragraph(p)
    d.save(out)


def write_odt(paras, out):
    d = odf.opendocument.OpenDocumentText()
    for p in paras:
        d.text.addElement(odf.text.P(text=p))
    d.save(out)


def write_xlsx(paras, out):
    wb = openpyxl.Workbook()
    ws = wb.active
    for i, p in enumerate(paras[:XLSX_MAX_ROWS], start=1):
        ws.cell(row=i, column=1, value=i)
        for j, line in enumerate(p.split("\n")[:8], start=2):
            ws.cell(row=i, column=j, value=line)
    wb.save(out)


def rtf_escape(s):
    out = []
    for c in s:
        o = ord(c)
        if c in "\\{}":
            out.append("\\" + c)
        elif c == "\n":
            out.append("\\line\n")
        elif o < 128:
            out.append(c)
        else:   # \uN with a "?" for readers without Unicode; N is a signed 16-bit value
            for unit in c.encode("utf-16-le").hex(" ", 2).split():
                n = int.from_bytes(bytes.fromhex(unit), "little")
                out.append(f"\\u{n - 65536 if n > 32767 else n}?")
    return "".join(out)


def write_rtf(paras, out):
    with open(out, "w", encoding="ascii") as f:
        f.write("{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0 Times New Roman;}}\\f0\\fs24\n")
        f.write("{\\b " + rtf_escape(paras[0][:200]) + "}\\par\n")
        for p in paras[1:]:
            f.write(rtf_escape(p) + "\\par\n")
        f.write("}\n")


def write_fodt(paras, out):
    from xml.sax.saxutils import escape
    body = "".join(f"<text:p>{escape(p)}</text:p>" for p in paras)
    with open(out, "w", encoding="utf-8") as f:
        f.write('<?xml version="1.0" encoding="UTF-8"?>\n<office:document '
                'xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" '
                'xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0" office:version="1.2" '
                'office:mimetype="application/vnd.oasis.opendocument.text"><office:body><office:text>'
                + body + "</office:text></office:body></office:document>")


def suite_only(docx_dir, out, count):
    shutil.rmtree(out, ignore_errors=True)
    os.makedirs(out)
    for name in sorted(os.listdir(docx_dir))[:count]:
        paras = [p.text for p in docx.Document(os.path.join(docx_dir, name)).paragraphs]
        write_fodt(paras, os.path.join(out, os.path.splitext(name)[0] + ".fodt"))


def main():
    if sys.argv[1] == "--suite-only":
        suite_only(sys.argv[2], sys.argv[3], int(sys.argv[4]))
        return
    corpus, out = sys.argv[1:3]
    os.makedirs(os.path.join(out, "pdf"), exist_ok=True)
    for p in pdfs():
        # Named after the package folder and the file, so two manuals of the same name stay apart.
        name = p.split("/usr/share/doc/", 1)[-1].replace("/", "_")
        shutil.copyfile(p, os.path.join(out, "pdf", name))
    writers = (("docx", write_docx), ("odt", write_odt), ("rtf", write_rtf))
    sources = texts(corpus)
    for kind, _ in writers + (("xlsx", None),):
        os.makedirs(os.path.join(out, kind), exist_ok=True)
    for i, src in enumerate(sources):
        paras = paragraphs(src)
        if not paras:
            continue
        base = os.path.splitext(os.path.relpath(src, os.path.join(corpus, "kernel")))[0].replace("/", "_")
        kind, write = writers[i % len(writers)]
        write(paras, os.path.join(out, kind, f"{base}.{kind}"))
        if i % 6 == 0:
            write_xlsx(paras, os.path.join(out, "xlsx", f"{base}.xlsx"))


if __name__ == "__main__":
    main()
