#!/usr/bin/env python3
"""Runs in the Ansible lab (ansible_lab.sh), in shop 2's admin namespace: the collection is
built and installed with ansible-galaxy, and the example playbook runs over an inventory
of the two shops, each reached with the local connection inside its own admin namespace
(the host's Python interpreter is `ip netns exec NAMESPACE python3`, so every module, and
the kestrone it starts, runs in that shop's network). Then:

- --check --diff before anything: each board's change shows (old and new address), and
  the boards received reads only;
- the first run: 20 boards changed, each board's state file holds its planned address,
  mask and gateway; the board whose password the inventory does not know failed alone,
  with the board's message;
- the second run: no board changed, and the boards received reads only (no unlock);
- the module alone with a gateway the settings pages refuse fails with the page's message
  and writes nothing;
- no password appears in any run's output (the first run is -vvv), Ansible's log, the
  request logs, what Ansible leaves in its folders, or the command line or environment of
  any process, sampled while the runs go on.

    ansible_lab_check.py KESTRONE COLLECTION_DIR PLAYBOOK
"""
import json
import os
import re
import subprocess
import sys
import threading
import time

KESTRONE, COLLECTION, PLAYBOOK = sys.argv[1:4]
WORK = os.environ["ANSIBLE_LAB_WORK"]
STATE_DIR = os.environ["ANSIBLE_LAB_STATE"]
SHOPS = {
    "shop1": (os.environ["SHOP1_ID"], os.environ["SHOP1_DEVICES"], os.environ["SHOP1_LOGS"]),
    "shop2": (os.environ["LAB_ID"], os.environ["LAB_DEVICES"], os.environ["LAB_LOGS"]),
}
PASSWORDS = {"shop1": "Shop1-pw-4401", "shop2": "Shop2-pw-4402"}
UNKNOWN_PASSWORD = "Unknown-pw-8123"
SECRETS = [s.encode() for s in (*PASSWORDS.values(), UNKNOWN_PASSWORD)]
WRONG = "s2b10"
GATEWAY, MASK = "198.18.1.254", "255.255.255.0"
SET_TASK = "Set each board found to its planned address"
WAIT_TASK = "Wait for each board's write and restart"

failures = []


def check(ok, why):
    if not ok:
        failures.append(why)
        print("FAILED:", why, flush=True)
    return ok


class Board:
    def __init__(self, shop, line):
        self.name, self.address, _place, mac, self.namespace = line.split()[:5]
        self.shop = shop
        self.mac = mac.replace(":", "").upper()
        self.planned = "198.18.1.%d" % (100 + int(self.name.split("b")[1]))
        self.log = os.path.join(SHOPS[shop][2], self.name + ".log")

    def state(self):
        with open(os.path.join(STATE_DIR, self.name + ".state")) as lines:
            return dict(line.rstrip("\n").split("=", 1) for line in lines if "=" in line and not line.startswith("#"))

    def writes(self):
        """The requests logged that write or open the configuration window: S by address, and
        I by MAC naming this board (a request by MAC is broadcast, so every board on the wire
        logs the others' too). Q and P are reads."""
        found = []
        with open(self.log) as lines:
            for line in lines:
                fields = line.split()
                if len(fields) < 4:
                    continue
                datagram = fields[3].upper()
                kind = bytes.fromhex(datagram[10:12]).decode()
                if kind == "S" or (kind == "I" and self.mac in datagram):
                    found.append(datagram[:28])
        return found

    def requests(self):
        with open(self.log) as lines:
            return sum(1 for line in lines if line.strip())


BOARDS = [Board(shop, line) for shop, (_id, devices, _logs) in SHOPS.items() for line in open(devices) if line.strip()]


def follow_addresses(stop):
    """Plays the boards' network stacks: a board that restarted at a new address (its state
    file says so) gets that address in its namespace."""
    current = {b.name: b.address for b in BOARDS}
    while not stop.is_set():
        for b in BOARDS:
            try:
                s = b.state()
            except OSError:
                continue
            running = s.get("running-address", "")
            if running and running != current[b.name] and s.get("restarting") == "no":
                subprocess.run(["ip", "-n", b.namespace, "-batch", "-"], check=False,
                               input="address flush dev eth0\naddress add %s/24 broadcast + dev eth0\n" % running,
                               text=True)
                current[b.name] = running
        stop.wait(0.05)


def holds_secret(data):
    return any(secret in data for secret in SECRETS)


def sample_processes(stop, seen):
    """Every process's command line and environment, again and again until `stop`."""
    while not stop.is_set():
        for pid in os.listdir("/proc"):
            if not pid.isdigit():
                continue
            for part in ("cmdline", "environ"):
                try:
                    with open("/proc/%s/%s" % (pid, part), "rb") as f:
                        data = f.read()
                except OSError:
                    continue
                if holds_secret(data):
                    seen.append("process %s: its %s holds a password" % (pid, part))
        stop.wait(0.02)


def environment():
    env = dict(os.environ)
    env.update(
        ANSIBLE_CONFIG=os.path.join(WORK, "ansible.cfg"),
        ANSIBLE_HOME=os.path.join(WORK, "ansible-home"),
        ANSIBLE_ASYNC_DIR=os.path.join(WORK, "async"),
        ANSIBLE_FORCE_COLOR="0",
        ANSIBLE_NOCOLOR="1",
        PATH=os.path.dirname(os.path.abspath(KESTRONE)) + ":" + env["PATH"],
    )
    return env


def prepare():
    """The collection built and installed, the interpreters, the inventory, the config."""
    subprocess.run(["ansible-galaxy", "collection", "build", COLLECTION, "--output-path", WORK], check=True,
                   env=environment(), stdout=subprocess.DEVNULL)
    tarballs = [f for f in os.listdir(WORK) if f.startswith("norva-kestrone-") and f.endswith(".tar.gz")]
    check(len(tarballs) == 1, "ansible-galaxy built one collection: %s" % tarballs)
    subprocess.run(["ansible-galaxy", "collection", "install", "-p", os.path.join(WORK, "collections"),
                    os.path.join(WORK, tarballs[0])], check=True, env=environment(), stdout=subprocess.DEVNULL)
    with open(os.path.join(WORK, "ansible.cfg"), "w") as cfg:
        cfg.write("[defaults]\ncollections_path = %s\nlocal_tmp = %s\nremote_tmp = %s\nlog_path = %s\n"
                  "retry_files_enabled = False\nforks = 4\n"
                  % (os.path.join(WORK, "collections"), os.path.join(WORK, "tmp-local"),
                     os.path.join(WORK, "tmp-remote"), os.path.join(WORK, "ansible.log")))
    hosts = {}
    for shop, (lab_id, _devices, _logs) in SHOPS.items():
        python = os.path.join(WORK, shop + "-python")
        with open(python, "w") as f:
            f.write('#!/bin/sh\nexec ip netns exec klab-%s-admin /usr/bin/python3 "$@"\n' % lab_id)
        os.chmod(python, 0o755)
        hosts[shop] = {
            "ansible_connection": "local",
            "ansible_python_interpreter": python,
            "shop_subnet": "198.18.1.0/24",
            "shop_mask": MASK,
            "shop_gateway": GATEWAY,
            "address_plan": {b.mac: b.planned for b in BOARDS if b.shop == shop},
            "vault_board_password": PASSWORDS[shop],
        }
    with open(os.path.join(WORK, "inventory.json"), "w") as f:
        json.dump({"shops": {"hosts": hosts}}, f, indent=2)


def run_playbook(name, *options):
    return run_watched(name, ["ansible-playbook", "-i", os.path.join(WORK, "inventory.json"), PLAYBOOK, *options])


def run_ansible(name, host, module, arguments):
    """One module on one host, its arguments templated there (a password from the inventory)."""
    return run_watched(name, ["ansible", host, "-i", os.path.join(WORK, "inventory.json"), "-m", module,
                              "-a", arguments])


def run_watched(name, command):
    """Runs an Ansible command; its output (standard output and error) and what the
    process sampler saw meanwhile."""
    stop, seen = threading.Event(), []
    sampler = threading.Thread(target=sample_processes, args=(stop, seen))
    sampler.start()
    start = time.monotonic()
    run = subprocess.run(command, env=environment(), stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
    stop.set()
    sampler.join()
    with open(os.path.join(WORK, name + ".out"), "wb") as f:
        f.write(run.stdout)
    print("%s: status %d after %.1f s" % (name, run.returncode, time.monotonic() - start), flush=True)
    for line in sorted(set(seen)):
        check(False, "%s: %s" % (name, line))
    check(not holds_secret(run.stdout), name + ": the output holds no password")
    return run.returncode, run.stdout.decode(errors="replace")


def task_output(output, task):
    """The part of the output under TASK [task]."""
    parts = re.split(r"^TASK \[(.*?)\] \**$", output, flags=re.M)
    return "".join(parts[i + 1] for i in range(1, len(parts) - 1, 2) if parts[i] == task)


def item_results(text):
    """{MAC: last result word} of the items of a task's output."""
    results = {}
    for word, mac in re.findall(r"^(ok|changed|failed|fatal|skipping): \[shop\d\](?: =>)? \(item=([0-9A-F]{12})\)",
                                text, flags=re.M):
        results[mac] = word
    return results


def expect_reads_only(when, boards):
    for b in boards:
        check(b.requests() > 0 and not b.writes(), "%s: %s was read, never written or unlocked: %s"
              % (when, b.name, b.writes()))


def expect_no_module_files_left(when):
    """Ansible's copies of the modules, which hold their arguments, are gone once the run has
    ended (an async job's folder is removed by its watcher, which looks every 5 s)."""
    folder = os.path.join(WORK, "tmp-remote")
    left = None
    for _ in range(150):
        left = [os.path.join(r, f) for r, _d, files in os.walk(folder) for f in files]
        if not left:
            break
        time.sleep(0.1)
    check(not left, "%s: Ansible removed its copies of the modules: %s" % (when, left))


def truncate_logs():
    for b in BOARDS:
        open(b.log, "w").close()


def main():
    stop = threading.Event()
    follower = threading.Thread(target=follow_addresses, args=(stop,))
    follower.start()
    try:
        prepare()
        check(len(BOARDS) == 21, "21 boards in the two shops")
        wrong = next(b for b in BOARDS if b.name == WRONG)
        set_boards = [b for b in BOARDS if b is not wrong]
        states_at_start = {b.name: b.state() for b in BOARDS}

        # Check mode: every difference shown, nothing written.
        status, output = run_playbook("check", "--check", "--diff")
        check(status == 0, "check mode ran through: status %d" % status)
        shown = task_output(output, SET_TASK)
        for b in BOARDS:
            diff = re.search(r"^--- before: [^\n]*\(%s\)\n(.*?)(?=^--- before: |\Z)" % b.mac, shown, re.M | re.S)
            check(diff and ("-ip: %s\n" % b.address) in diff.group(1) and ("+ip: %s\n" % b.planned) in diff.group(1),
                  "check mode shows %s's address change" % b.name)
        check(set(item_results(shown).values()) == {"changed"} and len(item_results(shown)) == 21,
              "check mode: every board would change: %s" % item_results(shown))
        check(all(b.state() == states_at_start[b.name] for b in BOARDS), "check mode wrote nothing")
        expect_reads_only("check mode", BOARDS)
        expect_no_module_files_left("check mode")

        # The first run, verbose.
        truncate_logs()
        status, output = run_playbook("first", "-vvv")
        check(status != 0, "the first run fails for the board with the unknown password")
        results = item_results(task_output(output, WAIT_TASK))
        check(sorted(m for m, w in results.items() if w == "changed") == sorted(b.mac for b in set_boards),
              "the first run changed the 20 boards: %s" % results)
        check(results.get(wrong.mac) == "failed", "the first run failed %s: %s" % (wrong.name, results.get(wrong.mac)))
        refusal = re.search(r"^failed: \[shop2\] \(item=%s\).*?\"msg\": \"([^\"]*)\"" % wrong.mac,
                            task_output(output, WAIT_TASK), re.M | re.S)
        check(refusal and "refused the password" in refusal.group(1) and "The password is wrong" in refusal.group(1),
              "the failed board's message: %s" % (refusal.group(1) if refusal else None))
        for b in set_boards:
            s = b.state()
            held = (s.get("address"), s.get("running-address"), s.get("subnet-mask"), s.get("gateway"))
            check(held == (b.planned, b.planned, MASK, GATEWAY), "%s holds its planned settings: %s" % (b.name, held))
        check(wrong.state().get("address") == wrong.address and wrong.state().get("password") == UNKNOWN_PASSWORD,
              "the board with the unknown password stayed as it was")
        expect_no_module_files_left("the first run")

        # The second run: nothing to change, no board unlocked.
        truncate_logs()
        status, output = run_playbook("second")
        results = item_results(task_output(output, WAIT_TASK))
        check(sorted(m for m, w in results.items() if w == "ok") == sorted(b.mac for b in set_boards),
              "the second run found the 20 boards as planned: %s" % results)
        check("changed" not in results.values(), "the second run changed nothing")
        expect_reads_only("the second run", set_boards)
        expect_no_module_files_left("the second run")

        # A value the settings pages refuse fails the task with the page's message, and
        # nothing is written.
        board = set_boards[0]
        truncate_logs()
        status, output = run_ansible("refused", board.shop, "norva.kestrone.kestrone_device",
                                     "mac=%s via=198.18.1.255 gateway=255.0.0.1 password={{ vault_board_password }}"
                                     % board.mac)
        check(status != 0 and "FAILED!" in output and "refused: The default gateway is not valid" in output,
              "a refused gateway fails the task with the page's message: %s" % output[-600:])
        check(board.state().get("gateway") == GATEWAY and not board.writes(), "the refused gateway was not written")

        # No password in what Ansible and the boards wrote down.
        for folder in ("ansible-home", "async", "tmp-local", "tmp-remote", *(logs for _i, _d, logs in SHOPS.values())):
            for root, _dirs, files in os.walk(os.path.join(WORK, folder)):
                for f in files:
                    with open(os.path.join(root, f), "rb") as data:
                        check(not holds_secret(data.read()), "%s holds no password" % os.path.join(root, f))
        with open(os.path.join(WORK, "ansible.log"), "rb") as log:
            check(not holds_secret(log.read()), "Ansible's log holds no password")
    finally:
        stop.set()
        follower.join()
    if failures:
        print("%d check(s) failed; the outputs are in %s" % (len(failures), WORK))
        for name in ("check", "first", "second", "refused"):
            path = os.path.join(WORK, name + ".out")
            if os.path.exists(path) and not holds_secret(open(path, "rb").read()):
                print("---- %s ----" % name)
                print(open(path, errors="replace").read()[-6000:])
        return 1
    print("ansible lab: all checks passed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
