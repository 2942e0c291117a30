#!/usr/bin/python3
"""Loads every file under a directory into an SQLite FTS5 table (porter
tokenizer, one transaction): the peer engine the index benchmark compares to."""
import os
import sqlite3
import sys
import time

root, db = sys.argv[1], sys.argv[2]
if os.path.exists(db):
    os.remove(db)
start = time.monotonic()
con = sqlite3.connect(db)
con.execute("CREATE VIRTUAL TABLE docs USING fts5(path UNINDEXED, body, tokenize='porter')")
con.execute("BEGIN")
for dirpath, dirnames, filenames in os.walk(root):
    dirnames.sort()
    for name in sorted(filenames):
        if name.startswith('.'):
            continue
        path = os.path.join(dirpath, name)
        with open(path, 'rb') as f:
            data = f.read()
        try:
            text = data.decode('utf-8')
        except UnicodeDecodeError:
            text = data.decode('cp1252', errors='replace')
        con.execute("INSERT INTO docs(path, body) VALUES (?, ?)", (path, text))
con.execute("COMMIT")
con.close()
print(f"{time.monotonic() - start:.3f}")
