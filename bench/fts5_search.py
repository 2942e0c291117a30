#!/usr/bin/python3
"""Runs the search benchmark's queries on an SQLite FTS5 database made by
fts5_reindex.py and prints, per query, the median time in milliseconds of running
the query and fetching its first LIMIT paths: the peer engine the search
benchmark compares to. All words become an implicit AND, any words an OR, and
both phrase kinds an FTS5 phrase.
Usage: fts5_search.py FTS_DB QUERIES_FILE [LIMIT] [REPETITIONS]"""
import sqlite3
import statistics
import sys
import time

db, queries = sys.argv[1], sys.argv[2]
limit = int(sys.argv[3]) if len(sys.argv) > 3 else 100
reps = int(sys.argv[4]) if len(sys.argv) > 4 else 15
con = sqlite3.connect(db)
sql = "SELECT path FROM docs WHERE docs MATCH ? LIMIT ?"


def match_text(kind, text):
    words = text.split()
    if kind == "any":
        return " OR ".join(words)
    if kind in ("iphrase", "ephrase"):
        return '"' + " ".join(words) + '"'
    return " ".join(words)


with open(queries, encoding="utf-8") as f:
    for line in f:
        line = line.rstrip("\n")
        if not line or line.startswith("#") or "\t" not in line:
            continue
        kind, text = line.split("\t", 1)
        match = match_text(kind, text)
        con.execute(sql, (match, limit)).fetchall()  # warm the cache as the other side is warmed
        times, found = [], 0
        for _ in range(reps):
            start = time.perf_counter()
            found = len(con.execute(sql, (match, limit)).fetchall())
            times.append((time.perf_counter() - start) * 1000.0)
        print(f"{kind}/{text}\t{statistics.median(times):.4f}\t{found}")
