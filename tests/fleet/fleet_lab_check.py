#!/usr/bin/env python3
"""Runs in the fleet lab's admin namespace (fleet_lab.sh): kestrone discover writes the
boards to a file, one kestrone set run changes every board's gateway from it, and then:

- every board's state file holds the new gateway, except the board whose password is wrong;
- the result holds one entry per board: done and found again at its address, the board with
  the wrong password failed alone with its message, the silent board written but not found;
- the run starts no process (no secret leaves it), its output holds no password, and the
  boards' request logs show at most --jobs boards in active exchange at once (from their
  first request to the end of their writes) but more than --jobs under way at once (a board
  waiting for its restart holds no job slot);
- the run's time is printed beside that of single runs (measured for two boards, times 20).

    fleet_lab_check.py KESTRONE
"""
import json
import os
import subprocess
import sys
import tempfile
import time

KESTRONE = sys.argv[1]
STATE_DIR = os.environ["FLEET_STATE_DIR"]
JOBS = 10
GATEWAY = "198.18.1.200"
PASSWORD, OWN_PASSWORD, UNKNOWN_PASSWORD = b"Fleet-pw-3317", b"Own-pw-4471", b"Other-pw-9090"
SECRETS = (PASSWORD, OWN_PASSWORD, UNKNOWN_PASSWORD)
WRONG, SILENT, OWN = "p1n6", "p1n4", "p1n3"

failures = []


def check(ok, why):
    if not ok:
        failures.append(why)
        print("FAILED:", why)


def devices():
    """name, address, MAC of every board of the lab."""
    with open(os.environ["LAB_DEVICES"]) as lines:
        return [tuple(line.split()[:4:]) for line in lines if line.strip()]


def state_of(name):
    with open(os.path.join(STATE_DIR, name + ".state")) as lines:
        return dict(line.rstrip("\n").split("=", 1) for line in lines if "=" in line and not line.startswith("#"))


def children_of(pid):
    """The processes whose parent is `pid`, from /proc."""
    kids = []
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open(f"/proc/{entry}/stat", "rb") as stat:
                fields = stat.read().rsplit(b")", 1)[1].split()
        except OSError:
            continue
        if int(fields[1]) == pid:
            kids.append(int(entry))
    return kids


def read_proc(pid, what):
    try:
        with open(f"/proc/{pid}/{what}", "rb") as f:
            return f.read()
    except OSError:
        return None


def logged_requests(name, since, until):
    """(milliseconds, function code) of each request the board received in that time."""
    requests = []
    with open(os.path.join(os.environ["LAB_LOGS"], name + ".log")) as lines:
        for line in lines:
            ms, _, _, datagram = line.split()
            if since <= int(ms) <= until:
                requests.append((int(ms), datagram[12:20]))
    return requests


def most_at_once(spans):
    """The most of these (begin, end) spans that hold one moment."""
    events = sorted([(b, 1) for b, _ in spans] + [(e, -1) for _, e in spans], key=lambda ev: (ev[0], ev[1]))
    most = held = 0
    for _, step in events:
        held += step
        most = max(most, held)
    return most


def run_watched(args, secret_input):
    """Runs kestrone, watching the processes it starts; returns (process, output, errors,
    {pid: (cmdline, environ)}, the most seen at once, seconds)."""
    start = time.monotonic()
    run = subprocess.Popen(args, stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    run.stdin.write(secret_input)
    run.stdin.close()
    seen, most = {}, 0
    while run.poll() is None:
        kids = children_of(run.pid)
        most = max(most, len(kids))
        for kid in kids:
            if kid not in seen:
                cmdline, environ = read_proc(kid, "cmdline"), read_proc(kid, "environ")
                if cmdline:  # a process that ended between the listing and the read is not counted
                    seen[kid] = (cmdline, environ or b"")
        time.sleep(0.02)
    out, err = run.stdout.read(), run.stderr.read()
    return run, out, err, seen, most, time.monotonic() - start


boards = devices()
work = tempfile.mkdtemp(dir=os.environ.get("FLEET_WORK"))

# The boards, as an administrator would find them.
found = subprocess.run([KESTRONE, "discover", "--json", "--wait", "3", "--timeout", "3"], capture_output=True)
check(found.returncode == 0, f"discover succeeds: {found.stderr.decode(errors='replace')}")
listing = json.loads(found.stdout or b'{"devices": []}')
check(len(listing["devices"]) == len(boards), f"discover finds all {len(boards)} boards: {len(listing['devices'])}")
discover_file = os.path.join(work, "found.json")
with open(discover_file, "wb") as f:
    f.write(found.stdout)

mac_of = {name: mac for name, _, _, mac in boards}
password_map = os.path.join(work, "passwords")
with open(password_map, "wb") as f:
    f.write(b"# the board with a password of its own\n" + mac_of[OWN].encode() + b"=" + OWN_PASSWORD + b"\n")

run_began = int(time.time() * 1000)
run, out, err, seen, most, seconds = run_watched(
    [KESTRONE, "set", "--from-discover", discover_file, "--model", "QL-N*", "--gateway", GATEWAY,
     "--password-stdin", "--password-map", password_map, "--jobs", str(JOBS), "--json", "--timeout", "2"],
    PASSWORD + b"\n")
check(run.returncode == 4, f"one board refused the password, so the run's status is 4: {run.returncode}")

# One result per board, in the order of the discover file.
results = json.loads(out or b"[]")
by_mac = {r["mac"]: r for r in results}
check(len(results) == len(boards), f"one result per board: {len(results)}")
check([r["index"] for r in results] == list(range(1, len(results) + 1)), "results numbered in their order")
for name, address, _, mac in boards:
    r = by_mac.get(mac.replace(":", "").upper())
    if r is None:
        check(False, f"{name} ({mac}) has a result")
        continue
    gateway = state_of(name).get("gateway")
    if name == WRONG:
        check(r["result"] == "failed" and r["status"] == 4 and not r["written"] and "(error -8)" in r["message"],
              f"{name} with the unknown password failed with its message: {r}")
        check(gateway == "0.0.0.0", f"{name} was not changed: gateway {gateway}")
    elif name == SILENT:
        check(r["result"] == "not-found-again" and r["written"] and r["status"] == 3,
              f"{name} that never comes back is written but not found again: {r}")
        check(gateway == GATEWAY, f"{name} holds the new gateway: {gateway}")
    else:
        check(r["result"] == "done" and r["written"] and r["foundAt"] == address and r["reachable"],
              f"{name} was done and found again at {address}: {r}")
        check(gateway == GATEWAY, f"{name} holds the new gateway: {gateway}")

# Every board in the run's own process: none started, no secret anywhere.
run_ended = int(time.time() * 1000)
check(not seen, f"the run starts no process: {[cmdline for cmdline, _ in seen.values()]}")
LOCK = "00000100"
active, under_way = [], []
for name, _, _, _ in boards:
    requests = logged_requests(name, run_began, run_ended)
    locks = [ms for ms, function in requests if function == LOCK]
    if requests and locks:
        active.append((requests[0][0], locks[-1]))
        under_way.append((requests[0][0], requests[-1][0]))
check(len(active) == len(boards), f"every board was asked and unlocked: {len(active)}")
check(1 < most_at_once(active) <= JOBS,
      f"the boards were written in parallel, at most {JOBS} at once: {most_at_once(active)}")
check(most_at_once(under_way) > JOBS,
      f"boards waiting for their restart hold no job slot: {most_at_once(under_way)} under way at once")
for secret in SECRETS:
    check(secret not in out and secret not in err, "no password in the run's output")

# Single runs for comparison: each pays the same restart wait alone.
singles = []
for name, address, _, _ in boards[:2]:
    start = time.monotonic()
    single = subprocess.run([KESTRONE, "set", address, "--gateway", "198.18.1.201", "--password-stdin", "--timeout", "2"],
                            input=PASSWORD + b"\n", capture_output=True)
    singles.append(time.monotonic() - start)
    check(single.returncode == 0, f"single run on {name}: {single.returncode} {single.stderr.decode(errors='replace')}")
    check(state_of(name).get("gateway") == "198.18.1.201", f"single run changed {name}")
single = sum(singles) / len(singles)
print(f"fleet run of {len(boards)} boards, --jobs {JOBS}: {seconds:.1f} s")
print(f"{len(boards)} single runs: {single * len(boards):.1f} s (one takes {single:.1f} s, measured on {len(singles)})")

if failures:
    print(f"{len(failures)} checks failed")
    sys.exit(1)
print("fleet lab: every check passed")
