"""Keeps one headless office-suite process and converts documents through it, one after
another, so a run pays the suite's start-up once instead of once a file.

Usage: tavik-office-server.py OFFICE_PROGRAM PROFILE_URL

Requests and answers are JSON objects, one a line: stdin gives
  {"input": PATH, "output": PATH, "filter": NAME, "options": TEXT}
and stdout answers {"ok": true, "office": PID} or {"ok": false, "error": TEXT, "office": PID}.
The first line written is {"ready": true, "office": PID} once the suite accepts calls, or
{"fatal": TEXT} when it cannot (the program then exits; the caller converts without us).
The office process is started again before a request when it has died. On end of input the
suite is told to quit, and killed when it does not. The caller bounds each request in time and
kills this program's whole process group (the suite included) when one takes too long.
"""
import json
import os
import subprocess
import sys
import time
import uuid

CONNECT_SECONDS = 90   # a first start also makes the profile, which takes a while
QUIT_SECONDS = 10


def say(answer):
    sys.stdout.write(json.dumps(answer) + "\n")
    sys.stdout.flush()


try:
    import uno
    from com.sun.star.beans import PropertyValue
except ImportError as e:
    say({"fatal": "python3-uno is not installed (%s)" % e})
    sys.exit(3)


def properties(**values):
    result = []
    for name, value in values.items():
        p = PropertyValue()
        p.Name, p.Value = name, value
        result.append(p)
    return tuple(result)


def descendants(pid):
    """Every process below pid, nearest first (the suite's start script starts the real program)."""
    found, todo = [], [pid]
    while todo:
        parent = todo.pop(0)
        children = []
        try:
            for task in os.listdir("/proc/%d/task" % parent):  # any thread may have started one
                with open("/proc/%d/task/%s/children" % (parent, task)) as f:
                    children += [int(c) for c in f.read().split()]
        except OSError:
            pass
        found += children
        todo += children
    return found


class Office:
    def __init__(self, program, profile_url):
        self.program, self.profile_url = program, profile_url
        self.process = None
        self.desktop = None
        self.pid = 0

    def alive(self):
        if self.process is None or self.process.poll() is not None or self.desktop is None:
            return False
        try:
            self.desktop.getFrames()  # a round trip: fails at once when the suite has gone
            return True
        except Exception:
            return False

    def start(self):
        self.stop()
        pipe = "tavik-%d-%s" % (os.getpid(), uuid.uuid4().hex)
        self.process = subprocess.Popen(
            [self.program, "--headless", "--invisible", "--nologo", "--norestore", "--nolockcheck",
             "--nodefault", "-env:UserInstallation=" + self.profile_url,
             "--accept=pipe,name=%s;urp;StarOffice.ComponentContext" % pipe],
            stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        local = uno.getComponentContext()
        resolver = local.ServiceManager.createInstanceWithContext("com.sun.star.bridge.UnoUrlResolver", local)
        deadline = time.monotonic() + CONNECT_SECONDS
        while True:
            try:
                context = resolver.resolve("uno:pipe,name=%s;urp;StarOffice.ComponentContext" % pipe)
                break
            except Exception:
                if self.process.poll() is not None or time.monotonic() > deadline:
                    raise RuntimeError("the office suite did not start")
                time.sleep(0.05)
        self.desktop = context.ServiceManager.createInstanceWithContext("com.sun.star.frame.Desktop", context)
        below = descendants(self.process.pid)
        self.pid = below[-1] if below else self.process.pid

    def stop(self):
        if self.process is None:
            return
        if self.process.poll() is None and self.desktop is not None:
            try:
                self.desktop.terminate()
            except Exception:
                pass
        below = descendants(self.process.pid)
        try:
            self.process.wait(QUIT_SECONDS)
        except subprocess.TimeoutExpired:
            pass
        for pid in [self.process.pid] + below:
            try:
                os.kill(pid, 9)
            except OSError:
                pass
        self.process.wait()
        self.process, self.desktop, self.pid = None, None, 0

    def convert(self, request):
        # Macros never run and links are not updated: the documents are anybody's.
        document = self.desktop.loadComponentFromURL(
            uno.systemPathToFileUrl(request["input"]), "_blank", 0,
            properties(Hidden=True, ReadOnly=True, MacroExecutionMode=0, UpdateDocMode=0))
        if document is None:
            raise RuntimeError("the office suite could not load the file")
        try:
            store = {"FilterName": request["filter"]}
            if request.get("options"):
                store["FilterOptions"] = request["options"]
            document.storeToURL(uno.systemPathToFileUrl(request["output"]), properties(**store))
        finally:
            try:
                document.close(True)
            except Exception:
                pass


def main():
    if len(sys.argv) != 3:
        say({"fatal": "usage: tavik-office-server.py OFFICE_PROGRAM PROFILE_URL"})
        return 2
    office = Office(sys.argv[1], sys.argv[2])
    try:
        office.start()
    except Exception as e:
        say({"fatal": str(e)})
        office.stop()
        return 1
    say({"ready": True, "office": office.pid})
    try:
        for line in sys.stdin.buffer:  # UTF-8 whatever the locale says
            try:
                request = json.loads(line)
                if not office.alive():
                    office.start()
                office.convert(request)
                say({"ok": True, "office": office.pid})
            except Exception as e:
                message = getattr(e, "Message", "") or str(e) or type(e).__name__
                say({"ok": False, "error": message.strip().splitlines()[0] if message.strip() else "failed",
                     "office": office.pid})
    finally:
        office.stop()
    return 0


if __name__ == "__main__":
    sys.exit(main())
