#!/usr/bin/python3
"""Tavik next to SQLite FTS5 and recoll on the corpus of bench/corpus.sh: first index, re-index
(unchanged, 1% touched), the queries of bench/search_queries.txt, and the cost at 1/4, 1/2 and all of
the corpus; with OFFICE_DIR, the first index of the office corpus (PDF and office documents) by Tavik
and recoll, whole and per format. Medians of runs; Tavik/peer ratios are medians of same-run ratios,
so load from other work hits both sides alike. Plain tables on stdout, CSV rows (section, item, engine,
metric, value) to a file.
Usage (bench/run.sh does it): peers.py BUILD_DIR CORPUS_DIR WORK_DIR CSV_FILE [OFFICE_DIR]"""
import csv
import datetime
import json
import math
import os
import shlex
import shutil
import sqlite3
import statistics
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
REPO = os.path.dirname(HERE)
QUERIES = os.path.join(HERE, "search_queries.txt")
MARKER = "zqxbenchmarker"   # the word appended to the touched files; in no corpus file
MAX_RESULTS = 100
START = "(start only: version)"   # the whole-process row without a query: the fixed cost of a process

QUICK = os.environ.get("BENCH_QUICK", "") not in ("", "0")
RUNS = int(os.environ.get("BENCH_RUNS", "1" if QUICK else "5"))
RECOLL_RUNS = min(RUNS, int(os.environ.get("BENCH_RECOLL_RUNS", "3")))   # recoll is the slow one
WINDOW_RUNS = int(os.environ.get("BENCH_WINDOW_RUNS", "1" if QUICK else "3"))
SEARCH_REPS = int(os.environ.get("BENCH_SEARCH_REPS", "3" if QUICK else "15"))
PROCESS_RUNS = int(os.environ.get("BENCH_PROCESS_RUNS", "3" if QUICK else "15"))
QUICK_EVERY = 20   # BENCH_QUICK indexes every 20th file (about 4 MB)
OFFICE_ONLY = os.environ.get("BENCH_OFFICE_ONLY", "") not in ("", "0")   # the office corpus alone
OFFICE_RUNS = int(os.environ.get("BENCH_OFFICE_RUNS", "1"))
# The types recoll files the office corpus's formats under (it takes an .odt written by
# python3-odf for the older OpenOffice type).
OFFICE_MIMES = (
    "application/pdf",
    "application/msword",
    "application/vnd.openxmlformats-officedocument.wordprocessingml.document",
    "application/vnd.oasis.opendocument.text",
    "application/vnd.sun.xml.writer",
    "text/rtf",
    "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet",
)


class Failure(Exception):
    pass


def run(cmd, **kw):
    """Runs cmd, returning its stdout; a failure stops the benchmark with the output's tail."""
    p = subprocess.run(cmd, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True, errors="replace", **kw)
    if p.returncode != 0:
        raise Failure(f"{shlex.join(cmd)} exited {p.returncode}:\n" + "\n".join(p.stdout.splitlines()[-8:]))
    return p.stdout


def tree_bytes(root, skip=()):
    total = 0
    for dirpath, _, names in os.walk(root):
        total += sum(os.path.getsize(os.path.join(dirpath, n)) for n in names if n not in skip)
    return total


def list_files(root):
    """The corpus's files as sorted relative paths (dot files are bookkeeping, not corpus)."""
    out = []
    for dirpath, dirnames, names in os.walk(root):
        dirnames[:] = [d for d in dirnames if not d.startswith(".")]
        out += [os.path.relpath(os.path.join(dirpath, n), root) for n in names if not n.startswith(".")]
    return sorted(out)


def copy_corpus(src, dst, files):
    """A private copy (never links: re-index runs modify it), mtimes kept."""
    shutil.rmtree(dst, ignore_errors=True)
    for rel in files:
        os.makedirs(os.path.dirname(os.path.join(dst, rel)), exist_ok=True)
        shutil.copy2(os.path.join(src, rel), os.path.join(dst, rel))


def corpus_stats(root, files):
    size = words = 0
    for rel in files:
        with open(os.path.join(root, rel), "rb") as f:
            data = f.read()
        size += len(data)
        words += len(data.split())
    return size, words


def timed(cmd, log):
    """Wall seconds (measured here), CPU seconds (user+sys) and peak RSS in KB (from /usr/bin/time)."""
    tfile = log + ".time"
    start = time.perf_counter()
    with open(log, "w") as out:
        rc = subprocess.call(["/usr/bin/time", "-f", "%e %U %S %M", "-o", tfile] + cmd,
                             stdout=out, stderr=subprocess.STDOUT)
    wall = time.perf_counter() - start
    if rc != 0:
        with open(log, errors="replace") as f:
            tail = "".join(f.readlines()[-8:])
        raise Failure(f"{shlex.join(cmd)} exited {rc}:\n{tail}")
    with open(tfile) as f:
        fields = f.read().split()[-4:]
    return {"wall": wall, "cpu": float(fields[1]) + float(fields[2]), "peak_kb": float(fields[3])}


def words_of(text):
    return text.split()


def peer_query(kind, text):
    # The peers' query language for one of ours (as fts5_search.py): all words an
    # implicit AND, any words OR, both phrase kinds a quoted phrase.
    w = words_of(text)
    if kind == "any":
        return " OR ".join(w)
    if kind in ("iphrase", "ephrase"):
        return '"' + " ".join(w) + '"'
    return " ".join(w)


class Tavik:
    name = "tavik"

    def __init__(self, build, work):
        self.cli = os.path.join(build, "cli", "tavik-cli")
        self.bench = os.path.join(build, "bench", "bench_search")
        self.build = build
        self.setup = os.path.join(work, "tavik-setup")

    def reset(self):
        shutil.rmtree(self.setup, ignore_errors=True)
        run([os.path.join(REPO, "scripts", "prepare-setupdir"), self.build, self.setup])

    def index_cmd(self, corpus):
        return [self.cli, "--setupdir", self.setup, "index", corpus.rstrip("/") + "/"]

    def index_bytes(self):
        # The read-only stores copied in by prepare-setupdir are not index.
        return tree_bytes(self.setup, skip=("StopWords.mdb", "Thesaurus.mdb"))

    def search_args(self, kind, text, limit=None):
        lim = ["--ignore-max"] if limit is None else ["--max", str(limit)]
        return [self.cli, "--setupdir", self.setup, "search", "--type", kind] + lim + words_of(text)

    def start_args(self):
        return [self.cli, "--version"]

    def docs(self):
        for line in run([self.cli, "--setupdir", self.setup, "stats"]).splitlines():
            if line.startswith("sources:"):
                return int(line.split()[1])
        return -1

    def office_docs(self, log):
        """Sources less the files its index log names as failed or passed over (a source row is
        made before a file is read, so the row count alone would count failures too)."""
        with open(log, errors="replace") as f:
            failed = sum(1 for line in f if line.startswith(("ERROR", "WARNING")))
        return self.docs() - failed

    def matches(self, kind, text):
        out = subprocess.run(self.search_args(kind, text), stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                             text=True, errors="replace").stdout
        return len({line.split("\t")[0] for line in out.splitlines() if "\t" in line})


class Fts5:
    name = "fts5"

    def __init__(self, work):
        self.db = os.path.join(work, "fts5.db")

    def reset(self):
        for suffix in ("", "-journal", "-wal", "-shm"):
            if os.path.exists(self.db + suffix):
                os.remove(self.db + suffix)

    def index_cmd(self, corpus):
        return [sys.executable, os.path.join(HERE, "fts5_reindex.py"), corpus, self.db]

    def index_bytes(self):
        return os.path.getsize(self.db)

    def search_args(self, kind, text, limit):
        m = peer_query(kind, text).replace("'", "''")
        return ["sqlite3", "-readonly", self.db, f"SELECT path FROM docs WHERE docs MATCH '{m}' LIMIT {limit}"]

    def start_args(self):
        return ["sqlite3", "-version"]

    def _count(self, sql, args=()):
        con = sqlite3.connect(self.db)
        try:
            return con.execute(sql, args).fetchone()[0]
        finally:
            con.close()

    def docs(self):
        return self._count("SELECT count(*) FROM files")

    def matches(self, kind, text):
        return self._count("SELECT count(*) FROM docs WHERE docs MATCH ?", (peer_query(kind, text),))


class Recoll:
    name = "recoll"

    def __init__(self, work):
        self.conf = os.path.join(work, "recoll")
        self.corpus = None

    def reset(self):
        shutil.rmtree(self.conf, ignore_errors=True)
        os.makedirs(self.conf)

    def index_cmd(self, corpus):
        if corpus != self.corpus or not os.path.exists(os.path.join(self.conf, "recoll.conf")):
            self.corpus = corpus
            # Only the corpus; English stems as FTS5's porter tokenizer; no skipped
            # names (the default list drops e.g. kernel/core-api/cachetlb.txt as
            # "cache*"); no spelling dictionary, which the other engines do not build; the
            # normal priority the others run at (its own default is nice 19, which on a
            # busy machine measures the other work, not recoll).
            with open(os.path.join(self.conf, "recoll.conf"), "w") as f:
                f.write(f"topdirs = {corpus}\nskippedNames =\nskippedPaths =\n"
                        "indexstemminglanguages = english\nnoaspell = 1\nloglevel = 1\nidxniceprio = 0\n")
        return ["recollindex", "-c", self.conf]

    def index_bytes(self):
        return tree_bytes(self.conf, skip=("recoll.conf",))

    def search_args(self, kind, text, limit):
        return ["recollq", "-c", self.conf, "-b", "-n", str(limit), peer_query(kind, text)]

    def start_args(self):
        return ["recollq", "-c", self.conf, "-v"]

    def _count(self, q):
        out = run(["recollq", "-c", self.conf, "-E", "-Q", q])
        for line in out.splitlines():
            if line.split()[1:2] == ["results"]:
                return int(line.split()[0])
        return 0

    def docs(self, mimes=("text/plain", "text/html")):
        # The index also holds one entry per directory; count the file types.
        return sum(self._count("mime:" + m) for m in mimes)

    def office_docs(self, log):
        return self.docs(OFFICE_MIMES)

    def matches(self, kind, text):
        return self._count(peer_query(kind, text))


class Report:
    def __init__(self, csv_path):
        self.csv_file = open(csv_path, "w", newline="")
        self.csv = csv.writer(self.csv_file)
        self.csv.writerow(["section", "item", "engine", "metric", "value"])

    def row(self, section, item, engine, metric, value):
        self.csv.writerow([section, item, engine, metric, f"{value:.6g}" if isinstance(value, float) else value])
        self.csv_file.flush()

    @staticmethod
    def say(text=""):
        print(text, flush=True)


def median(xs):
    xs = [x for x in xs if x is not None and not math.isnan(x)]
    return statistics.median(xs) if xs else float("nan")


def ratio(a, b):
    return a / b if b else float("nan")


def fmt(x, width=9, digits=2):
    return f"{'-':>{width}}" if x is None or (isinstance(x, float) and math.isnan(x)) else f"{x:{width}.{digits}f}"


def load_queries():
    out = []
    with open(QUERIES, encoding="utf-8") as f:
        for line in f:
            line = line.rstrip("\n")
            if line and not line.startswith("#") and "\t" in line:
                out.append(tuple(line.split("\t", 1)))
    return out


class Bench:
    def __init__(self, build, corpus, work, csv_path):
        self.work = work
        self.src = corpus
        self.rep = Report(csv_path)
        snap = os.path.join(work, "build")   # a rebuild during the run must not change what is measured
        self.snap = snap
        for rel in ("cli/tavik-cli", "bench/bench_search", "bench/window_vs_cli", "data/StopWords.mdb",
                    "data/Thesaurus.mdb"):
            if os.path.exists(os.path.join(build, rel)):
                os.makedirs(os.path.dirname(os.path.join(snap, rel)), exist_ok=True)
                shutil.copy2(os.path.join(build, rel), os.path.join(snap, rel))
        self.tavik = Tavik(snap, work)
        self.engines = [self.tavik, Fts5(work), Recoll(work)]
        self.peers = self.engines[1:]
        self.logs = os.path.join(work, "logs")
        os.makedirs(self.logs, exist_ok=True)

    def runs_for(self, engine):
        return RECOLL_RUNS if engine.name == "recoll" else RUNS

    # ---- indexing -------------------------------------------------------
    def index_pass(self, phase, corpus, r, results, tag=None):
        for e in self.engines:
            if r >= self.runs_for(e):
                continue
            if phase == "first":
                e.reset()
            m = timed(e.index_cmd(corpus), os.path.join(self.logs, f"{e.name}-{tag or phase}-{r}.log"))
            m["index_bytes"] = e.index_bytes()
            results.setdefault(e.name, []).append(m)

    def summarise(self, section, item, results, input_bytes, title):
        """Medians per engine and per-run Tavik/peer ratios, as a table and CSV rows."""
        mb = input_bytes / 1e6
        self.rep.say(title)
        self.rep.say(f"{'':18}{'wall s':>9}{'cpu s':>9}{'peak MB':>9}{'MB/s':>9}{'index MB':>10}{'idx/input':>10}{'runs':>6}")
        med = {}
        for e in self.engines:
            ms = results.get(e.name, [])
            if not ms:
                continue
            d = {k: median([m[k] for m in ms]) for k in ("wall", "cpu", "peak_kb", "index_bytes")}
            d["mb_s"] = mb / d["wall"]
            d["idx_ratio"] = d["index_bytes"] / input_bytes
            med[e.name] = d
            self.rep.say(f"{e.name:18}{fmt(d['wall'])}{fmt(d['cpu'])}{fmt(d['peak_kb'] / 1024, 9, 1)}"
                         f"{fmt(d['mb_s'], 9, 1)}{fmt(d['index_bytes'] / 1e6, 10, 1)}{fmt(d['idx_ratio'], 10, 3)}{len(ms):6d}")
            for k, v in d.items():
                self.rep.row(section, item, e.name, k, v)
            self.rep.row(section, item, e.name, "runs", len(ms))
        for p in self.peers:
            pairs = list(zip(results.get("tavik", []), results.get(p.name, [])))
            if not pairs:
                continue
            rr = {k: median([ratio(t[k], q[k]) for t, q in pairs]) for k in ("wall", "cpu", "peak_kb", "index_bytes")}
            self.rep.say(f"{'tavik/' + p.name:18}{fmt(rr['wall'])}{fmt(rr['cpu'])}{fmt(rr['peak_kb'])}"
                         f"{fmt(1 / rr['wall'] if rr['wall'] else float('nan'), 9, 2)}{fmt(rr['index_bytes'], 10)}"
                         f"{'':10}{len(pairs):6d}")
            for k, v in rr.items():
                self.rep.row(section, item, "tavik/" + p.name, k, v)
        self.rep.say()
        return med

    def touch(self, corpus, files):
        """Appends the marker word to every 100th file (1%) and sets its mtime to now."""
        time.sleep(1.1)   # an mtime in a later second than the last index, for engines that store seconds
        touched = files[::100]
        for rel in touched:
            path = os.path.join(corpus, rel)
            with open(path, "a", encoding="utf-8") as f:
                f.write(f"\n{MARKER}\n")
            os.utime(path)
        return len(touched)

    def check(self, what, expected, counts):
        for name, n in counts.items():
            status = "ok" if n == expected else f"MISMATCH (expected {expected})"
            self.rep.say(f"check: {what}: {name} {n} {status}")
            self.rep.row("check", what, name, "count", n)

    def indexing(self, files, input_bytes):
        """Each run indexes a quarter and a half of the corpus, then all of it, re-indexes it unchanged and
        after touching 1%: the points of the cost curve are measured side by side, under the same load."""
        parts = []
        for label, step in (("1/4", 4), ("1/2", 2)):
            part = files[::step]
            where = os.path.join(self.work, "corpus-" + label.replace("/", "-"))
            copy_corpus(self.src, where, part)
            parts.append((label, part, where, corpus_stats(where, part)[0], {}))
        corpus = os.path.join(self.work, "corpus")
        first, unchanged, touched = {}, {}, {}
        nt = 0
        for r in range(max(RUNS, RECOLL_RUNS)):
            for label, _, where, _, res in parts:
                self.index_pass("first", where, r, res, tag="first-" + label.replace("/", "-"))
            copy_corpus(self.src, corpus, files)
            self.index_pass("first", corpus, r, first)
            if r == 0:
                self.check("indexed files", len(files), {e.name: e.docs() for e in self.engines})
            self.index_pass("unchanged", corpus, r, unchanged)
            nt = self.touch(corpus, files)
            self.index_pass("touched", corpus, r, touched)
            if r == 0:
                self.check("files with the appended word after re-index", nt,
                           {e.name: e.matches("all", MARKER) for e in self.engines})
        for _, _, where, _, _ in parts:
            shutil.rmtree(where, ignore_errors=True)
        self.rep.say()
        mb = input_bytes / 1e6
        self.summarise("index_first", "all", first, input_bytes,
                       f"FIRST INDEX from empty ({mb:.1f} MB, {len(files)} files; median of runs; every ratio is "
                       "tavik/peer, the median of same-run ratios)")
        self.summarise("reindex_unchanged", "all", unchanged, input_bytes,
                       "RE-INDEX, corpus unchanged (MB/s = corpus MB / wall)")
        self.summarise("reindex_touched", "all", touched, input_bytes,
                       f"RE-INDEX after touching {nt} files (1%: mtime and one appended word)")
        self.cost_curve(parts + [("all", files, corpus, input_bytes, first)])

    def cost_curve(self, parts):
        self.rep.say("COST CURVE: first index at a quarter, half and all of the corpus (every 4th / 2nd file), "
                     "medians of the same runs")
        self.rep.say("(marginal = extra seconds per extra MB since the previous part: start-up costs drop out, "
                     "so a rise down the column means worse than linear growth)")
        self.rep.say(f"{'engine':10}{'part':>6}{'files':>7}{'MB':>8}{'wall s':>9}{'s/MB':>9}{'marginal':>10}"
                     f"{'idx B/in B':>11}")
        for e in self.engines:
            prev = None
            for label, part, _, nbytes, res in parts:
                if not res.get(e.name):
                    continue
                wall = median([m["wall"] for m in res[e.name]])
                ib = median([m["index_bytes"] for m in res[e.name]])
                spm = wall / (nbytes / 1e6)
                marginal = (wall - prev[1]) / ((nbytes - prev[0]) / 1e6) if prev else float("nan")
                prev = (nbytes, wall)
                self.rep.say(f"{e.name:10}{label:>6}{len(part):7d}{fmt(nbytes / 1e6, 8, 1)}{fmt(wall)}"
                             f"{fmt(spm, 9, 3)}{fmt(marginal, 10, 3)}{fmt(ib / nbytes, 11, 3)}")
                for k, v in (("files", len(part)), ("input_bytes", nbytes), ("wall", wall), ("s_per_mb", spm),
                             ("marginal_s_per_mb", marginal), ("index_per_input", ib / nbytes)):
                    self.rep.row("scaling", label, e.name, k, v)
        self.rep.say()

    # ---- the office corpus ---------------------------------------------
    def office(self, src):
        """First index of the office corpus by Tavik and recoll (FTS5 reads no documents): the whole
        corpus OFFICE_RUNS times, then each format's folder once, for the time each format costs."""
        engines = [self.tavik] + [p for p in self.peers if p.name == "recoll"]
        files = list_files(src)
        if QUICK:
            files = files[::QUICK_EVERY]
        corpus = os.path.join(self.work, "office")
        copy_corpus(src, corpus, files)
        input_bytes = corpus_stats(corpus, files)[0]
        formats = sorted({rel.split("/")[0] for rel in files})
        saved, self.engines = self.engines, engines
        try:
            whole = {}
            for r in range(OFFICE_RUNS):
                self.index_pass("first", corpus, r, whole, tag="office")
                if r == 0:
                    self.check("indexed office files", len(files),
                               {e.name: e.office_docs(os.path.join(self.logs, f"{e.name}-office-0.log"))
                                for e in engines})
            per_format = {}
            for fmt_name in formats:
                self.index_pass("first", os.path.join(corpus, fmt_name), 0, per_format.setdefault(fmt_name, {}),
                                tag="office-" + fmt_name)
            self.rep.say()
            kinds = ", ".join(f"{sum(1 for f in files if f.startswith(k + '/'))} {k}" for k in formats)
            self.summarise("office_first", "all", whole, input_bytes,
                           f"OFFICE CORPUS, FIRST INDEX from empty ({input_bytes / 1e6:.1f} MB, {len(files)} files: "
                           f"{kinds}; median of {OFFICE_RUNS} runs; cpu s above wall s = more than one core)")
        finally:
            self.engines = saved
        self.rep.say("OFFICE CORPUS PER FORMAT: first index of each format's folder alone, one run "
                     "(cpu/wall = cores in use on average)")
        self.rep.say(f"{'format':8}{'files':>6}{'MB':>7}" + "".join(
            f"{e.name + ' wall':>13}{'cpu':>7}{'cpu/wall':>9}" for e in engines) + f"{'t/r wall':>10}")
        for fmt_name in formats:
            part = [f for f in files if f.startswith(fmt_name + "/")]
            mb = corpus_stats(corpus, part)[0] / 1e6
            line = f"{fmt_name:8}{len(part):6d}{fmt(mb, 7, 1)}"
            walls = []
            for e in engines:
                m = per_format[fmt_name].get(e.name, [None])[0]
                walls.append(m["wall"] if m else float("nan"))
                line += f"{fmt(m['wall'], 13)}{fmt(m['cpu'], 7)}{fmt(ratio(m['cpu'], m['wall']), 9)}" if m else ""
                for k in ("wall", "cpu", "peak_kb"):
                    if m:
                        self.rep.row("office_format", fmt_name, e.name, k, m[k])
            if len(walls) == 2:
                line += fmt(ratio(*walls), 10)
                self.rep.row("office_format", fmt_name, "tavik/recoll", "wall", ratio(*walls))
            self.rep.say(line)
        self.rep.say()
        shutil.rmtree(corpus, ignore_errors=True)

    # ---- the window ------------------------------------------------------
    def window_vs_cli(self, files):
        """The window's Create button (a real main window, offscreen) next to tavik-cli index on the same
        files, in one process (window_vs_cli), alternating which goes first; ratio = median of same-run ratios."""
        tool = os.path.join(self.snap, "bench", "window_vs_cli")
        if not os.path.exists(tool):
            self.rep.say("WINDOW vs CLI: skipped (window_vs_cli not built: TAVIK_GUI=OFF)")
            self.rep.say()
            return
        corpus = os.path.join(self.work, "corpus-window")
        copy_corpus(self.src, corpus, files)
        out = run([tool, corpus, os.path.join(self.work, "window-vs-cli"), os.path.join(self.snap, "data"),
                   str(WINDOW_RUNS)])
        shutil.rmtree(corpus, ignore_errors=True)
        # "run N window_s W cli_s C window_cpu_s WC cli_cpu_s CC"
        runs = []
        for line in out.splitlines():
            f = line.split()
            if len(f) >= 10 and f[0] == "run":
                d = dict(zip(f[2::2], map(float, f[3::2])))
                runs.append({"window": {"wall": d["window_s"], "cpu": d["window_cpu_s"]},
                             "cli": {"wall": d["cli_s"], "cpu": d["cli_cpu_s"]}})
        if not runs:
            raise Failure("window_vs_cli printed no runs:\n" + out)
        self.rep.say(f"WINDOW vs CLI: index of {len(files)} files from empty through the window's Create button "
                     f"(offscreen) and tavik-cli index, in one process; median of {len(runs)} runs")
        self.rep.say(f"{'':18}{'wall s':>9}{'cpu s':>9}")
        for side in ("window", "cli"):
            w, c = (median([r[side][k] for r in runs]) for k in ("wall", "cpu"))
            self.rep.say(f"{side:18}{fmt(w)}{fmt(c)}")
            self.rep.row("window_vs_cli", "all", side, "wall", w)
            self.rep.row("window_vs_cli", "all", side, "cpu", c)
        rr = {k: median([ratio(r["window"][k], r["cli"][k]) for r in runs]) for k in ("wall", "cpu")}
        self.rep.say(f"{'window/cli':18}{fmt(rr['wall'])}{fmt(rr['cpu'])}   wall "
                     f"{'within' if abs(rr['wall'] - 1) <= 0.10 else 'NOT within'} 10%")
        for k, v in rr.items():
            self.rep.row("window_vs_cli", "all", "window/cli", k, v)
        self.rep.row("window_vs_cli", "all", "window/cli", "runs", len(runs))
        self.rep.say()

    # ---- search ---------------------------------------------------------
    def search(self):
        queries = load_queries()
        names = [f"{k}/{t}" for k, t in queries]
        fts = self.engines[1]
        # In process: Tavik's own search path through bench_search, FTS5 through Python's sqlite3.
        tav_in = {}
        if os.path.exists(self.tavik.bench):
            env = dict(os.environ, TAVIK_BENCH_SETUP=self.tavik.setup, TAVIK_BENCH_MAX=str(MAX_RESULTS),
                       TAVIK_BENCH_QUERIES=QUERIES)
            out = subprocess.run([self.tavik.bench, f"--benchmark_repetitions={SEARCH_REPS}",
                                  "--benchmark_min_time=0.1", "--benchmark_report_aggregates_only=true",
                                  "--benchmark_format=json"], env=env, stdout=subprocess.PIPE,
                                 stderr=subprocess.DEVNULL, text=True)
            for b in json.loads(out.stdout)["benchmarks"]:
                if b.get("aggregate_name") == "median":
                    tav_in[b["run_name"]] = b["real_time"] if b.get("time_unit") == "ms" else float("nan")
        fts_in = {}
        for line in run([sys.executable, os.path.join(HERE, "fts5_search.py"), fts.db, QUERIES,
                         str(MAX_RESULTS), str(SEARCH_REPS)]).splitlines():
            name, ms, _ = line.split("\t")
            fts_in[name] = float(ms)
        # Whole process: start, open the index, run the query, print at most MAX_RESULTS paths.
        proc = {}
        for i, (kind, text) in enumerate([("", "")] + queries):
            jf = os.path.join(self.logs, f"hyperfine-{i}.json")
            cmds = [shlex.join(e.search_args(kind, text, MAX_RESULTS) if kind else e.start_args())
                    for e in self.engines]
            run(["hyperfine", "-N", "--style", "none", "--warmup", "2", "--runs", str(PROCESS_RUNS),
                 "--export-json", jf] + cmds)
            with open(jf) as f:
                proc[names[i - 1] if i else START] = [r["median"] * 1000.0 for r in json.load(f)["results"]]
        found = {n: [e.matches(k, t) for e in self.engines] for n, (k, t) in zip(names, queries)}

        self.rep.say(f"SEARCH IN PROCESS: median ms per query, at most {MAX_RESULTS} results, {SEARCH_REPS} repetitions "
                     "(tavik: bench_search, the Search button's path; fts5: Python sqlite3; recoll: its command line "
                     "only, so no in-process figure)")
        self.rep.say(f"{'query':28}{'tavik':>9}{'fts5':>9}{'t/fts5':>8}")
        rin = []
        for n in names:
            t, q = tav_in.get(n, float("nan")), fts_in.get(n, float("nan"))
            rin.append(ratio(t, q))
            self.rep.say(f"{n:28}{fmt(t, 9, 3)}{fmt(q, 9, 3)}{fmt(rin[-1], 8)}")
            self.rep.row("search_inprocess", n, "tavik", "median_ms", t)
            self.rep.row("search_inprocess", n, "fts5", "median_ms", q)
            self.rep.row("search_inprocess", n, "tavik/fts5", "ratio", rin[-1])
        self.rep.say(f"{'geometric mean of ratios':28}{'':18}{fmt(geomean(rin), 8)}")
        self.rep.row("search_inprocess", "geomean", "tavik/fts5", "ratio", geomean(rin))
        self.rep.say()
        self.rep.say(f"SEARCH WHOLE PROCESS: median ms of {PROCESS_RUNS} runs (hyperfine -N: start, open, query, print "
                     f"at most {MAX_RESULTS} results; tavik-cli search, sqlite3 CLI, recollq; the first row only starts "
                     "each program to print its version); "
                     "docs = all matching files, no limit")
        self.rep.say(f"{'query':28}{'tavik':>9}{'fts5':>9}{'recoll':>9}{'t/fts5':>8}{'t/recoll':>9}"
                     f"{'docs: tavik':>12}{'fts5':>6}{'recoll':>7}")
        t, q, c = proc[START]
        self.rep.say(f"{START:28}{fmt(t)}{fmt(q)}{fmt(c)}{fmt(ratio(t, q), 8)}{fmt(ratio(t, c))}")
        for e, v in zip(self.engines, proc[START]):
            self.rep.row("search_process", START, e.name, "median_ms", v)
        rf, rr = [], []
        for n in names:
            t, q, c = proc[n]
            rf.append(ratio(t, q))
            rr.append(ratio(t, c))
            ft, ff, fr = found[n]
            self.rep.say(f"{n:28}{fmt(t)}{fmt(q)}{fmt(c)}{fmt(rf[-1], 8)}{fmt(rr[-1])}{ft:12d}{ff:6d}{fr:7d}")
            for e, v in zip(self.engines, (t, q, c)):
                self.rep.row("search_process", n, e.name, "median_ms", v)
            for e, v in zip(self.engines, found[n]):
                self.rep.row("search_process", n, e.name, "docs", v)
            self.rep.row("search_process", n, "tavik/fts5", "ratio", rf[-1])
            self.rep.row("search_process", n, "tavik/recoll", "ratio", rr[-1])
        self.rep.say(f"{'geometric mean of ratios':28}{'':27}{fmt(geomean(rf), 8)}{fmt(geomean(rr))}")
        self.rep.row("search_process", "geomean", "tavik/fts5", "ratio", geomean(rf))
        self.rep.row("search_process", "geomean", "tavik/recoll", "ratio", geomean(rr))
        self.rep.say()


def geomean(xs):
    xs = [x for x in xs if x and not math.isnan(x) and x > 0]
    return math.exp(sum(map(math.log, xs)) / len(xs)) if xs else float("nan")


def main():
    build, src, work, csv_path = sys.argv[1:5]
    office = sys.argv[5] if len(sys.argv) > 5 else None
    began = time.monotonic()
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(work)
    bench = Bench(build, src, work, csv_path)
    files = list_files(src)
    if QUICK:
        files = files[::QUICK_EVERY]
    input_bytes, words = corpus_stats(src, files)
    rep = bench.rep
    load = os.getloadavg()
    rep.say(f"tavik benchmark against peers, {datetime.datetime.now():%Y-%m-%d %H:%M}, {os.cpu_count()} cores, "
            f"load {load[0]:.2f} {load[1]:.2f} {load[2]:.2f}{', QUICK (every 20th file)' if QUICK else ''}")
    rep.say(f"index runs: {RUNS} (recoll {RECOLL_RUNS}); search: {SEARCH_REPS} in-process repetitions, "
            f"{PROCESS_RUNS} whole-process runs")
    kinds = {}
    for rel in files:
        kinds[os.path.splitext(rel)[1]] = kinds.get(os.path.splitext(rel)[1], 0) + 1
    rep.say(f"corpus: {len(files)} files ({', '.join(f'{n} {k}' for k, n in sorted(kinds.items()))}), "
            f"{input_bytes / 1e6:.1f} MB, {words:,} words (whitespace-separated)")
    for k, v in (("files", len(files)), ("bytes", input_bytes), ("words", words), ("load1", load[0])):
        rep.row("corpus", "all", "", k, v)
    rep.say()
    if OFFICE_ONLY and office:
        bench.office(office)
        return
    bench.indexing(files, input_bytes)
    if office:
        bench.office(office)
    bench.window_vs_cli(files)
    bench.search()
    load = os.getloadavg()
    rep.say(f"done in {time.monotonic() - began:.0f} s; load now {load[0]:.2f} {load[1]:.2f} {load[2]:.2f}; "
            f"CSV: {csv_path}")
    rep.row("total", "all", "", "seconds", time.monotonic() - began)
    rep.row("total", "all", "", "load1_end", load[0])


if __name__ == "__main__":
    try:
        main()
    except Failure as err:
        print(f"bench: {err}", file=sys.stderr)
        sys.exit(1)
