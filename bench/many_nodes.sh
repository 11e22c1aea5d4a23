#!/usr/bin/env bash
# Measures the shared player and score files under load: starts NODES doors (default 8)
# in one scratch game folder, each a remote visit with its caller on a pseudo-terminal
# named as COM1 and no local screen, and has every caller fire SHOTS shots (default 150)
# at once, each node at a fleet of its own in the one player file. Prints the shots stored
# per second and the longest wait for a file lock: a probe takes the player file's and the
# score file's lock in turn, as a door's step does, every 2 ms while the nodes fire, and
# times each wait. Not a test: it only prints the figures.
# Usage: bench/many_nodes.sh [NODES [SHOTS]]   (NODES 1 to 15, SHOTS 1 to 190)
set -euo pipefail
cd "$(dirname "$0")/.."

binary="$PWD/build/korvane"
[ -x "$binary" ] || { echo "build the door first (./test.sh or ./play.sh)" >&2; exit 1; }
nodes="${1:-8}"
shots="${2:-150}"
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT

python3 - "$binary" "$scratch" "$nodes" "$shots" <<'PYTHON'
import fcntl, os, pty, select, signal, sys, threading, time

binary, game, nodes, shots = sys.argv[1], sys.argv[2], int(sys.argv[3]), int(sys.argv[4])
if not (1 <= nodes <= 15 and 1 <= shots <= 190):
    sys.exit("NODES must be 1 to 15 and SHOTS 1 to 190")

def crlf_lines(path, lines):
    with open(path, "wb") as f:
        f.write("".join(line + "\r\n" for line in lines).encode())

# Records 1 to NODES: empty seas to fire at (no ship, so none is ever sunk); records
# NODES+1 to 2*NODES: the shooters, visited today with SHOTS shots left.
today = time.strftime("%m%d%y")
count = 2 * nodes
players, scores = b"", b""
for n in range(1, count + 1):
    name = f"TARGET {n:02}" if n <= nodes else f"SHOOTER {n - nodes:02}"
    left = 0 if n <= nodes else shots
    players += (str(count).ljust(3) + name.ljust(20) + "0" * 225 + today).encode() + bytes([65 + left])
    scores += (str(count if n == 1 else n).rjust(3) + name.rjust(20) + "0".rjust(13)).encode()
with open(os.path.join(game, "KORVANE.PLR"), "wb") as f:
    f.write(players)
with open(os.path.join(game, "KORVANE.SCR"), "wb") as f:
    f.write(scores)

# One node: NODEn.CFG and NODEn/DOOR.SYS, the caller on a pseudo-terminal as COM1.
callers = []
for i in range(1, nodes + 1):
    node = f"NODE{i}"
    os.makedirs(os.path.join(game, node))
    crlf_lines(os.path.join(game, node + ".CFG"),
               ["Bench Sysop", "Bench BBS", "3", node, "NO", node, "KORVANE.BLT", "KORVANE.ANS",
                str(shots), ""])
    door_sys = [""] * 20
    door_sys[0], door_sys[1], door_sys[9], door_sys[18], door_sys[19] = (
        "COM1:", "2400", f"SHOOTER {i:02}", "60", "GR")
    crlf_lines(os.path.join(game, node, "DOOR.SYS"), door_sys)
    master, slave = pty.openpty()
    os.set_blocking(master, False)
    pid = os.fork()
    if pid == 0:
        os.chdir(game)
        null = os.open("/dev/null", os.O_RDWR)
        os.dup2(null, 0)
        os.dup2(null, 1)
        os.execv(binary, [binary, "--port", f"COM1={os.ttyname(slave)}", node + ".CFG"])
    callers.append({"pid": pid, "master": master, "slave": slave, "seen": b""})

def pump(seconds):
    """Reads what every door has sent its caller, for up to `seconds`."""
    ready, _, _ = select.select([c["master"] for c in callers], [], [], seconds)
    for c in callers:
        if c["master"] in ready:
            try:
                c["seen"] += os.read(c["master"], 65536)
            except BlockingIOError:
                pass

def wait_for(text, limit=60):
    deadline = time.monotonic() + limit
    while not all(text in c["seen"] for c in callers):
        if time.monotonic() > deadline:
            sys.exit(f"not every node showed {text!r} within {limit} s")
        pump(0.05)

def stored_shots():
    with open(os.path.join(game, "KORVANE.PLR"), "rb") as f:
        data = f.read()
    return sum(data[255 * n + 23 : 255 * n + 248].count(b"2") for n in range(nodes))

wait_for(b"continue...")
for c in callers:
    os.write(c["master"], b"\r")
wait_for(b"CHOOSE AN OPPONENT")

# The lock probe: waits for an exclusive lock like a door's step, lets go at once.
waits = {"KORVANE.PLR": [], "KORVANE.SCR": []}
probing = True
def probe():
    files = {name: os.open(os.path.join(game, name), os.O_RDWR) for name in waits}
    while probing:
        for name, fd in files.items():
            start = time.monotonic()
            fcntl.lockf(fd, fcntl.LOCK_EX)
            waits[name].append(time.monotonic() - start)
            fcntl.lockf(fd, fcntl.LOCK_UN)
            time.sleep(0.001)
prober = threading.Thread(target=probe)

# Shooter i moves the marker to record i and sweeps its sea row by row: "6" steps right,
# "3" at a row's end steps down and wraps to column 1.
start = time.monotonic()
prober.start()
for i, c in enumerate(callers):
    keys = "2" * i + "5"
    for k in range(shots):
        keys += "5" + ("3" if k % 15 == 14 else "6")
    os.write(c["master"], (keys + "!").encode())
expected = nodes * shots
deadline = start + 300
while (got := stored_shots()) < expected and time.monotonic() < deadline:
    pump(0.005)
elapsed = time.monotonic() - start
probing = False
prober.join()

wait_for(b"Venmark")
for c in callers:
    os.write(c["master"], b"\r")
for c in callers:
    os.waitpid(c["pid"], 0)

print(f"{nodes} nodes, {shots} shots each, each at its own fleet in one player file")
print(f"shots stored: {got} of {expected} in {elapsed:.2f} s = {got / elapsed:.0f} shots per second")
for name, times in waits.items():
    times.sort()
    print(f"lock waits on {name}: {len(times)} probes, longest {1000 * times[-1]:.1f} ms, "
          f"99th percentile {1000 * times[int(0.99 * (len(times) - 1))]:.1f} ms, "
          f"median {1000 * times[len(times) // 2]:.2f} ms")
if os.path.exists(os.path.join(game, "REPORT.ERR")):
    print("REPORT.ERR was written:")
    print(open(os.path.join(game, "REPORT.ERR"), "rb").read().decode(errors="replace"))
PYTHON
