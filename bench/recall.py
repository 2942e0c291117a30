#!/ usr / bin / python3
"""Recall next to SQLite FTS5 (porter tokenizer): for a table of ordinary all-words and any-words
queries (inflected forms, words next to punctuation, hyphenated words), the files Tavik finds
(`tavik-cli search --ignore-max`) against the files FTS5 finds, on the text part of the benchmark
corpus (the kernel's documentation: plain text, so both engines read the same words). Prints one row
per query (FTS5's files, Tavik's, those both find, Tavik's share of FTS5's) and the share over all
queries; lists, per query, a few files FTS5 finds and Tavik does not. Exits 1 when a query's share is
below RECALL_MIN (default 0.99).
Usage: recall.py BUILD_DIR CORPUS_DIR WORK_DIR"""
import os
import re
import shutil
import sqlite3
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
REPO = os.path.dirname(HERE)

#Each : type, the query as a person types it.FTS5 gets each query word as a phrase of its tokens,
#so "real-time" must stand as "real time" there(stricter than Tavik's two words anywhere).
QUERIES = [
    ("all", "memories"),
    ("all", "allocated buffers"),
    ("all", "locking rules"),
    ("all", "interrupts disabled"),
    ("all", "kernel memory"),
    ("all", "device driver"),
    ("all", "semaphore deadlock"),
    ("all", "function return value"),
    ("all", "real-time"),
    ("all", "user-space"),
    ("all", "read-only"),
    ("all", "timestamps"),
    ("all", "configured"),
    ("all", "happily"),
    ("any", "hugepage watchdog"),
    ("any", "mutexes semaphores"),
    ("any", "e-mail"),
    ("any", "spinlocks rwlocks"),
    ("any", "registers"),
    ("any", "queued"),
]

RECALL_MIN = float(os.environ.get("RECALL_MIN", "0.99"))


def run(cmd):
    p = subprocess.run(cmd, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True, errors="replace")
    if p.returncode != 0:
        sys.exit(f"{' '.join(cmd)} exited {p.returncode}:\n{p.stderr[-2000:]}")
    return p.stdout


def fts5_match(kind, text):
    phrases = []
    for word in text.split():
        tokens = [t for t in re.split(r"[^\w]+", word) if t]
        if tokens:
            phrases.append('"' + " ".join(tokens) + '"')
    return (" OR " if kind == "any" else " AND ").join(phrases)


def main():
    build, corpus, work = (os.path.abspath(a) for a in sys.argv[1:4])
    texts = os.path.join(corpus, "kernel")
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(work)
    setup = os.path.join(work, "setup") + "/"
    run([os.path.join(REPO, "scripts", "prepare-setupdir"), build, setup])
    cli = os.path.join(build, "cli", "tavik-cli")
    run([cli, "--setupdir", setup, "index", "--", texts + "/"])

    con = sqlite3.connect(os.path.join(work, "fts5.db"))
    con.execute("CREATE VIRTUAL TABLE docs USING fts5(path UNINDEXED, body, tokenize='porter')")
    with con:
        for dirpath, dirnames, names in os.walk(texts):
            dirnames[:] = [d for d in dirnames if not d.startswith(".")]
            for n in names:
                if n.startswith("."):
                    continue
                path = os.path.join(dirpath, n)
                with open(path, encoding="utf-8", errors="replace") as f:
                    con.execute("INSERT INTO docs (path, body) VALUES (?, ?)", (path, f.read()))

    print(f"RECALL against FTS5 (porter) on {texts}")
    print(f"{'query':<34}{'fts5':>7}{'tavik':>7}{'both':>7}{'share':>8}")
    total_fts = total_both = 0
    worst = 1.0
    misses = []
    for kind, text in QUERIES:
        fts = {r[0] for r in con.execute("SELECT path FROM docs WHERE docs MATCH ?", (fts5_match(kind, text),))}
        out = run([cli, "--setupdir", setup, "search", "--ignore-max", "--type", kind, "--", text])
        tavik = {line.split("\t")[0] for line in out.splitlines() if line}
        both = fts & tavik
        share = len(both) / len(fts) if fts else 1.0
        worst = min(worst, share)
        total_fts += len(fts)
        total_both += len(both)
        print(f"{kind + ': ' + text:<34}{len(fts):>7}{len(tavik):>7}{len(both):>7}{share:>8.3f}")
        missed = sorted(fts - tavik)
        if missed:
            misses.append((kind, text, missed))
    overall = total_both / total_fts if total_fts else 1.0
    print(f"{'all queries':<34}{total_fts:>7}{'':>7}{total_both:>7}{overall:>8.3f}")
    for kind, text, missed in misses:
        print(f"  {kind}: {text}: FTS5 only: " + ", ".join(os.path.relpath(p, texts) for p in missed[:5]) +
              (f" (+{len(missed) - 5} more)" if len(missed) > 5 else ""))
    if worst < RECALL_MIN:
        print(f"recall below {RECALL_MIN} on at least one query")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
