#!/usr/bin/python3
"""Brings an SQLite FTS5 index of a directory up to date, as an incremental
desktop indexer would: a side table keeps each file's mtime and size; files
that are new or whose mtime or size changed are (re)loaded, files that are gone
are dropped, the rest are only stat()ed. On an empty database this is a first
index: every file loaded (porter tokenizer, one transaction, UTF-8 else cp1252)
plus the side table. Prints the elapsed seconds and the number
of files loaded and dropped.
Usage: fts5_reindex.py DIR FTS_DB"""
import os
import sqlite3
import sys
import time

root, db = sys.argv[1], sys.argv[2]
start = time.monotonic()
con = sqlite3.connect(db, isolation_level=None)
con.execute("CREATE VIRTUAL TABLE IF NOT EXISTS docs USING fts5(path UNINDEXED, body, tokenize='porter')")
con.execute("CREATE TABLE IF NOT EXISTS files(path TEXT PRIMARY KEY, mtime_ns INTEGER, size INTEGER, doc INTEGER)")
con.execute("BEGIN")
known = {path: (mtime, size, doc) for path, mtime, size, doc in con.execute("SELECT path, mtime_ns, size, doc FROM files")}
seen = set()
loaded = 0
for dirpath, dirnames, filenames in os.walk(root):
    dirnames.sort()
    for name in sorted(filenames):
        if name.startswith('.'):
            continue
        path = os.path.join(dirpath, name)
        st = os.stat(path)
        seen.add(path)
        old = known.get(path)
        if old is not None and old[0] == st.st_mtime_ns and old[1] == st.st_size:
            continue
        with open(path, 'rb') as f:
            data = f.read()
        try:
            text = data.decode('utf-8')
        except UnicodeDecodeError:
            text = data.decode('cp1252', errors='replace')
        if old is not None:
            con.execute("DELETE FROM docs WHERE rowid = ?", (old[2],))
        doc = con.execute("INSERT INTO docs(path, body) VALUES (?, ?)", (path, text)).lastrowid
        con.execute("INSERT OR REPLACE INTO files(path, mtime_ns, size, doc) VALUES (?, ?, ?, ?)",
                    (path, st.st_mtime_ns, st.st_size, doc))
        loaded += 1
dropped = 0
for path in known.keys() - seen:
    con.execute("DELETE FROM docs WHERE rowid = ?", (known[path][2],))
    con.execute("DELETE FROM files WHERE path = ?", (path,))
    dropped += 1
con.execute("COMMIT")
con.close()
print(f"{time.monotonic() - start:.3f}\t{loaded}\t{dropped}")
