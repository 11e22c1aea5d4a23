#!/usr/bin/env bash
# A game server's load: starts CALLERS doors (default 100) at once in one scratch game
# folder, each as a BBS starts a node's door: its caller on a pseudo-terminal of its own
# (--stdio) and a DOOR.SYS of its own (--drop-file), one configuration for all. Every
# caller then fires SHOTS shots (default 150), each at a fleet of its own in the one player
# file, a key at a time: it sends the next key 100 ms after the door has answered the one
# before (ten keys a second, faster than a caller aims).
# Prints the shots stored per second; every shot accounted for (the shots each caller's
# screen confirmed beside the shots found in the player file and charged to the shooters
# afterwards); the median, 99th-percentile and longest lock waits on the player and score
# files (a probe process takes each file's lock in turn, as a door's step does, every 2 ms
# while the callers fire); and the time from a caller's key to the first byte back (median
# and worst over every key of every caller). Each figure stands beside its goal for a
# two-core machine, with met or NOT met. Not a test: it only prints the figures.
# Usage: bench/many_nodes.sh [CALLERS [SHOTS]]   (CALLERS 1 to 400, SHOTS 1 to 190)
#   BENCH_CPUS=LIST     run the doors on those cores only (taskset -c LIST, e.g. 0,1), the
#                       driver and the probe on the others
#   BENCH_THINK_MS=N    a caller's pause between an answer and its next key (default 100;
#                       0 drives the doors flat out, as fast as they answer)
#   BENCH_SECONDS=N     no new key after N seconds of firing (default 120)
set -euo pipefail
cd "$(dirname "$0")/.."

binary="$PWD/build/korvane"
[ -x "$binary" ] || { echo "build the door first (./test.sh or ./play.sh)" >&2; exit 1; }
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT

python3 - "$binary" "$scratch" "${1:-100}" "${2:-150}" <<'PYTHON'
import fcntl, heapq, json, math, os, pty, re, resource, selectors, statistics, struct
import subprocess, sys, termios, time

binary, game, callers_wanted, shots = sys.argv[1], sys.argv[2], int(sys.argv[3]), int(sys.argv[4])
if not (1 <= callers_wanted <= 400 and 1 <= shots <= 190):
    sys.exit("CALLERS must be 1 to 400 and SHOTS 1 to 190")
think = float(os.environ.get("BENCH_THINK_MS", "100")) / 1000
firing_limit = float(os.environ.get("BENCH_SECONDS", "120"))
cpus = os.environ.get("BENCH_CPUS", "")

# Room for a pseudo-terminal per caller, and a descriptor per caller (and some) in here.
def read_number(path):
    with open(path) as f:
        return int(f.read())
free_ptys = read_number("/proc/sys/kernel/pty/max") - read_number("/proc/sys/kernel/pty/nr")
if free_ptys < callers_wanted:
    sys.exit(f"only {free_ptys} pseudo-terminals free (/proc/sys/kernel/pty/max)")
soft, hard = resource.getrlimit(resource.RLIMIT_NOFILE)
needed = 2 * callers_wanted + 64
if soft < needed:
    if hard != resource.RLIM_INFINITY and hard < needed:
        sys.exit(f"{needed} file descriptors needed, ulimit -n allows {hard}")
    resource.setrlimit(resource.RLIMIT_NOFILE, (needed, hard))

# The doors on BENCH_CPUS; this driver and the probe on the cores left, so that they do
# not take the doors' time.
door_prefix, all_cores = [], sorted(os.sched_getaffinity(0))
if cpus:
    door_cores = set()
    for part in cpus.split(","):
        first, _, last = part.partition("-")
        door_cores.update(range(int(first), int(last or first) + 1))
    door_prefix = ["taskset", "-c", cpus]
    where = f"doors on cores {cpus} (of {len(all_cores)})"
    if set(all_cores) - door_cores:
        os.sched_setaffinity(0, set(all_cores) - door_cores)
        where += ", driver and probe on the others"
else:
    where = f"doors, driver and probe on all {len(all_cores)} cores"

def crlf_lines(path, lines):
    with open(path, "wb") as f:
        f.write("".join(line + "\r\n" for line in lines).encode())

# Records 1 to CALLERS: empty seas to fire at (no ship, so none is ever sunk); records
# CALLERS+1 to 2*CALLERS: the shooters, visited today with SHOTS shots left.
record_size = 255
today = time.strftime("%m%d%y")
count = 2 * callers_wanted
players, scores = b"", b""
for n in range(1, count + 1):
    name = f"TARGET {n:03}" if n <= callers_wanted else f"SHOOTER {n - callers_wanted:03}"
    left = 0 if n <= callers_wanted else shots
    players += (str(count).ljust(3) + name.ljust(20) + "0" * 225 + today).encode() + bytes([65 + left])
    scores += (str(count if n == 1 else n).rjust(3) + name.rjust(20) + "0".rjust(13)).encode()
with open(os.path.join(game, "KORVANE.PLR"), "wb") as f:
    f.write(players)
with open(os.path.join(game, "KORVANE.SCR"), "wb") as f:
    f.write(scores)
crlf_lines(os.path.join(game, "KORVANE.CFG"),
           ["Bench Sysop", "Bench BBS", "3", ".", "NO", ".", "KORVANE.BLT", "KORVANE.ANS",
            str(shots), ""])

class Caller:
    """One node: its door, the master side of its line, and what its caller has seen."""
    def __init__(self, number):
        self.number = number
        node = os.path.join(game, f"NODE{number}")
        os.makedirs(node)
        door_sys = [""] * 20
        door_sys[0], door_sys[1], door_sys[9], door_sys[18], door_sys[19] = (
            "COM1:", "38400", f"SHOOTER {number:03}", "60", "GR")
        crlf_lines(os.path.join(node, "DOOR.SYS"), door_sys)
        self.master, slave = pty.openpty()
        fcntl.ioctl(self.master, termios.TIOCSWINSZ, struct.pack("HHHH", 25, 80, 0, 0))
        with open(os.path.join(node, "stderr"), "wb") as errors:
            self.door = subprocess.Popen(
                door_prefix + [binary, "--stdio", "--drop-file", f"NODE{number}/DOOR.SYS",
                               "KORVANE.CFG"],
                stdin=slave, stdout=slave, stderr=errors, cwd=game, start_new_session=True)
        os.close(slave)
        os.set_blocking(self.master, False)
        self.seen = b""  # since the last key or the last awaited text
        # The opponent list shows 15 names a page: turn to the target's page, mark it, pick it.
        page, row = divmod(number - 1, 15)
        self.arrival = [(b"continue...", b"\r"), (b"CHOOSE AN OPPONENT", b"N" * page + b"2" * row + b"5"),
                        (b"Open Fire", None)]
        # Fire, step right ("3" at a row's end steps down and wraps to column 1), fire...
        self.keys = []
        for k in range(shots):
            self.keys.append(b"5")
            if k < shots - 1:
                self.keys.append(b"3" if k % 15 == 14 else b"6")
        self.next_key = 0
        self.sent_at = None
        self.first_byte_taken = False
        self.first_byte = []
        self.whole_answer = []
        self.fire_first_byte = []
        self.confirmed = 0  # shots fired, as the caller's screen says (SHOTS LEFT)
        self.fire_keys_sent = 0

    def read(self):
        try:
            chunk = os.read(self.master, 65536)
        except (BlockingIOError, OSError):
            return False
        self.seen += chunk
        return bool(chunk)

    def answered(self):
        """Whether the door has drawn the whole answer to the last key."""
        if self.keys[self.next_key - 1] == b"5":
            found = list(re.finditer(rb"SHOTS LEFT: *(\d+)", self.seen))
            if not found or b"\r\n" not in self.seen[found[-1].end():]:
                return False
            self.confirmed = shots - int(found[-1].group(1))
            return True
        return self.seen.count(b"\r\n") >= 2  # the old cell redrawn, then the cursor's

    def send(self, key):
        self.seen = b""
        os.write(self.master, key)

callers = [Caller(n) for n in range(1, callers_wanted + 1)]
selector = selectors.DefaultSelector()
for c in callers:
    selector.register(c.master, selectors.EVENT_READ, c)

def arrive(limit=120):
    """Takes every caller through the title and the opponent list to the targeting grid."""
    deadline = time.monotonic() + limit
    waiting = set(callers)
    while waiting:
        if time.monotonic() > deadline:
            sys.exit(f"{len(waiting)} callers never reached the targeting grid in {limit} s")
        for key, _ in selector.select(0.1):
            c = key.data
            if not c.read() or c not in waiting:
                continue
            text, keys = c.arrival[0]
            if text in c.seen:
                c.arrival.pop(0)
                if keys is None:
                    waiting.discard(c)
                else:
                    c.send(keys)

arrive()
# The rest of the grid screen after "Open Fire": read until every line has been quiet 0.3 s.
while events := selector.select(0.3):
    for key, _ in events:
        key.data.read()

# The lock probe, a process of its own: takes each file's exclusive lock as a door's step
# waits for it, lets go at once, every 2 ms, until its standard input closes; then prints
# every wait in seconds. It says "ready" once it has the files open.
PROBE = r"""
import fcntl, json, os, select, sys, time
names = ["KORVANE.PLR", "KORVANE.SCR"]
files = {name: os.open(os.path.join(sys.argv[1], name), os.O_RDWR) for name in names}
waits = {name: [] for name in names}
print("ready", flush=True)
while not select.select([sys.stdin], [], [], 0.002)[0]:
    for name, fd in files.items():
        start = time.perf_counter()
        fcntl.lockf(fd, fcntl.LOCK_EX)
        waits[name].append(time.perf_counter() - start)
        fcntl.lockf(fd, fcntl.LOCK_UN)
json.dump(waits, sys.stdout)
"""
probe = subprocess.Popen([sys.executable, "-c", PROBE, game], stdin=subprocess.PIPE,
                         stdout=subprocess.PIPE)
probe.stdout.readline()

def doors_cpu():
    """Seconds of processor time all doors' threads have used so far."""
    total = 0
    for c in callers:
        for task in os.listdir(f"/proc/{c.door.pid}/task"):
            with open(f"/proc/{c.door.pid}/task/{task}/schedstat") as f:
                total += int(f.read().split()[0])
    return total / 1e9

# Every caller fires at once, a key at a time.
driver_cpu = resource.getrusage(resource.RUSAGE_SELF)
doors_cpu_before = doors_cpu()
start = time.monotonic()
due = []  # (time, caller number) of the next key after a caller's pause
def send_next(c):
    key = c.keys[c.next_key]
    c.next_key += 1
    c.fire_keys_sent += key == b"5"
    c.first_byte_taken = False
    c.sent_at = time.perf_counter()
    c.send(key)
for c in callers:
    send_next(c)
busy = set(callers)  # a key sent and not yet answered, or a pause before the next
stopped = False
while busy:
    now = time.monotonic()
    if not stopped and now - start > firing_limit:
        stopped = True  # no new key; the answers under way still count
        due.clear()
        busy = {c for c in busy if c.sent_at is not None}
    if now - start > firing_limit + 10:
        break
    timeout = max(0, due[0][0] - now) if due else 0.5
    events = selector.select(timeout)
    arrived = time.perf_counter()
    for key, _ in events:
        c = key.data
        if not c.read() or c.sent_at is None:
            continue
        if not c.first_byte_taken:
            c.first_byte_taken = True
            c.first_byte.append(arrived - c.sent_at)
            if c.keys[c.next_key - 1] == b"5":
                c.fire_first_byte.append(arrived - c.sent_at)
        if c.answered():
            c.whole_answer.append(arrived - c.sent_at)
            c.sent_at = None
            if c.next_key == len(c.keys) or stopped:
                busy.discard(c)
            elif think:
                heapq.heappush(due, (time.monotonic() + think, c.number))
            else:
                send_next(c)
    while due and due[0][0] <= time.monotonic():
        send_next(callers[heapq.heappop(due)[1] - 1])
elapsed = time.monotonic() - start
doors_cpu_used = doors_cpu() - doors_cpu_before
driver_after = resource.getrusage(resource.RUSAGE_SELF)
driver_share = 100 * (driver_after.ru_utime + driver_after.ru_stime
                      - driver_cpu.ru_utime - driver_cpu.ru_stime) / elapsed
probe.stdin.close()
waits = json.loads(probe.stdout.read())
probe.wait()

# Every caller leaves: "!" ends the game, Enter leaves the top ten.
for c in callers:
    c.send(b"!")
leaving = set(callers)
deadline = time.monotonic() + 60
while leaving and time.monotonic() < deadline:
    for key, _ in selector.select(0.1):
        c = key.data
        c.read()
        if c in leaving and b"Venmark" in c.seen:
            leaving.discard(c)
            c.send(b"\r")
statuses = {}
for c in callers:
    try:
        status = c.door.wait(timeout=max(1, deadline - time.monotonic()))
    except subprocess.TimeoutExpired:
        c.door.kill()
        c.door.wait()
        status = "killed after 60 s"
    statuses[status] = statuses.get(status, 0) + 1
    if status != 0 and statuses[status] == 1:
        with open(os.path.join(game, f"NODE{c.number}", "stderr"), "rb") as f:
            print(f"node {c.number} ended with {status}: {f.read().decode(errors='replace')}")
    os.close(c.master)

# What the player file holds: the misses on each caller's target, the shots each shooter
# has left.
with open(os.path.join(game, "KORVANE.PLR"), "rb") as f:
    data = f.read()
def record(n):
    return data[record_size * (n - 1) : record_size * n]
stored = [record(c.number)[23:248].count(b"2") for c in callers]
charged = [shots - (record(callers_wanted + c.number)[254] - 65) for c in callers]
confirmed = [c.confirmed for c in callers]
sent = [c.fire_keys_sent for c in callers]
mismatched = sum(1 for row in zip(stored, charged, confirmed, sent) if len(set(row)) > 1)

def ms(seconds):
    return f"{1000 * seconds:.1f} ms"
def nearest_rank(values, share):
    ordered = sorted(values)
    return ordered[max(0, math.ceil(share * len(ordered)) - 1)]
def verdict(ok):
    return "met" if ok else "NOT met"

print(f"{callers_wanted} callers at once, each a door on a pseudo-terminal of its own (--stdio, "
      f"a DOOR.SYS each), {shots} shots each at a fleet of its own in one player file")
print(f"{where}; pause between an answer and the next key: {1000 * think:g} ms")
print(f"shots stored: {sum(stored)} in {elapsed:.2f} s = {sum(stored) / elapsed:.0f} shots per second"
      + (f" (stopped after {firing_limit:g} s)" if stopped else ""))
print(f"goal 100 callers at once: {callers_wanted} -> {verdict(callers_wanted >= 100)}")
print(f"goal every shot accounted for: {sum(sent)} fired, {sum(confirmed)} confirmed on the "
      f"callers' screens, {sum(stored)} stored in the player file, {sum(charged)} charged to "
      f"the shooters; {mismatched} callers differ -> {verdict(mismatched == 0)}")
for name, times in waits.items():
    print(f"goal longest lock wait on {name} under 50 ms: {len(times)} probes, median "
          f"{ms(statistics.median(times))}, 99th percentile {ms(nearest_rank(times, 0.99))}, "
          f"longest {ms(max(times))} -> {verdict(max(times) < 0.05)}")
first = [t for c in callers for t in c.first_byte]
fire = [t for c in callers for t in c.fire_first_byte]
whole = [t for c in callers for t in c.whole_answer]
print(f"goal key to first byte back worst under 100 ms: {len(first)} keys, median "
      f"{ms(statistics.median(first))}, 99th percentile {ms(nearest_rank(first, 0.99))}, worst "
      f"{ms(max(first))} -> {verdict(max(first) < 0.1)}")
print(f"  fire keys only: median {ms(statistics.median(fire))}, worst {ms(max(fire))}; key to "
      f"the whole answer: median {ms(statistics.median(whole))}, worst {ms(max(whole))}")
print(f"  (the doors used {1000 * doors_cpu_used / len(first):.2f} ms of processor time a key, "
      f"{100 * doors_cpu_used / elapsed:.0f} % of one core in all; the driver {driver_share:.0f} %)")
print("doors' exit statuses: " + ", ".join(f"{n} x {s}" for s, n in statuses.items()))
if os.path.exists(os.path.join(game, "REPORT.ERR")):
    print("REPORT.ERR was written:")
    print(open(os.path.join(game, "REPORT.ERR"), "rb").read().decode(errors="replace"))
PYTHON
