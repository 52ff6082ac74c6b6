"""The processes of one measured run, read from /proc: which they are (the program, its
descendants, and whatever carries the run's marker in its environment, as the engine's sandbox
helpers do once reparented away), their memory, their processor time, and ending all of them."""
import os
import signal
import time

from bench_pages import end

CLOCK_TICKS = os.sysconf("SC_CLK_TCK")


def _stat_fields(pid):
    """The fields of /proc/<pid>/stat after the command name (which may hold spaces)."""
    with open(f"/proc/{pid}/stat", "rb") as f:
        return f.read().rsplit(b")", 1)[1].split()


def process_table():
    """pid -> (parent, session, environment) for every process that can be read."""
    table = {}
    for name in os.listdir("/proc"):
        if not name.isdigit():
            continue
        try:
            fields = _stat_fields(name)
            with open(f"/proc/{name}/environ", "rb") as f:
                environ = f.read()
        except OSError:
            continue
        table[int(name)] = (int(fields[1]), int(fields[3]), environ)
    return table


def members(root, marker):
    """Every process of one run: the program, all its descendants, whatever shares its session
    and whatever carries the run's marker in its environment."""
    table = process_table()
    found = {pid for pid, (_, session, environ) in table.items()
             if session == root or marker in environ}
    if root in table:
        found.add(root)
    grew = True
    while grew:
        grew = False
        for pid, (parent, _, _) in table.items():
            if parent in found and pid not in found:
                found.add(pid)
                grew = True
    return found


def pss_kib(pids):
    """The sum of Pss over `pids`, and how many of them could be read."""
    total = 0
    counted = 0
    for pid in pids:
        try:
            with open(f"/proc/{pid}/smaps_rollup") as f:
                for line in f:
                    if line.startswith("Pss:"):
                        total += int(line.split()[1])
                        counted += 1
                        break
        except OSError:
            continue
    return total, counted


def cpu_seconds(pid):
    """User and system time `pid` has used so far (0 once it is gone)."""
    try:
        fields = _stat_fields(pid)
    except OSError:
        return 0.0
    return (int(fields[11]) + int(fields[12])) / CLOCK_TICKS


def role(pid):
    """What a process is for: its command name, and for a browser's helpers the kind of helper
    (chromium names all of its processes alike and tells them apart by --type; its helpers
    rewrite their command line as one string, so it is split at spaces too)."""
    try:
        with open(f"/proc/{pid}/comm") as f:
            name = f.read().strip()
        with open(f"/proc/{pid}/cmdline", "rb") as f:
            arguments = f.read().replace(b"\0", b" ").split()
    except OSError:
        return "gone"
    for argument in arguments:
        if argument.startswith(b"--type="):
            return f"{name} {argument[7:].decode()}"
    return name


def ancestor_named(name):
    """The pid of the process called `name` started beside this one: a child of one of this
    process's ancestors (the display server of the headless session this runs in)."""
    ancestors = []
    pid = os.getpid()
    while pid > 1:
        pid = int(_stat_fields(pid)[1])
        ancestors.append(pid)
    table = process_table()
    for ancestor in ancestors:
        for candidate, (parent, _, _) in table.items():
            if parent != ancestor:
                continue
            try:
                with open(f"/proc/{candidate}/comm") as f:
                    if f.read().strip() == name:
                        return candidate
            except OSError:
                continue
    return None


def end_run(process, marker):
    """Ends the program and every process of its run, within bounded waits."""
    end(process)
    deadline = time.monotonic() + 10
    while time.monotonic() < deadline:
        left = members(process.pid, marker) - {process.pid}
        if not left:
            return
        for pid in left:
            try:
                os.kill(pid, signal.SIGKILL)
            except OSError:
                pass
        time.sleep(0.1)
    raise SystemExit(f"processes of {process.args[0]} still running: {sorted(left)}")
