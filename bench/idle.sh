#!/usr/bin/env bash
# What the door costs while a caller thinks. Runs build/korvane in pseudo-terminals: the
# caller on standard I/O (--stdio, a pseudo-terminal line) and the sysop's console on a
# terminal of its own (--sysop-terminal), in a scratch copy of demo/ where a local visit
# has placed the sysop's fleet first. It stops at each kind of wait (title, placement,
# opponent list, targeting, chat, top-ten pause) and reads from /proc, over
# IDLE_SECONDS (default 10) seconds, the processor time and the wake-ups (context
# switches) of all the door's threads. Then it times key-to-first-byte on the caller's
# line (40 keys at the targeting grid) beside `cat` on a pseudo-terminal, and prints the
# goals. Not a test: it only prints figures.
# Usage: bench/idle.sh   (after a build; needs python3)
#   IDLE_SECONDS=N      measuring time at each wait (default 10)
#   IDLE_SERIAL=DEVICE  also the title wait with the caller on that serial port
#   KORVANE_BINARY=PATH another build of the door, to compare
#   DOOR_WRAPPER="..."  a command to run the caller's door under (strace, perf record)
#   KEEP=1              keep the scratch folder (its path goes to standard error)
set -euo pipefail
cd "$(dirname "$0")/.."

binary="${KORVANE_BINARY:-$PWD/build/korvane}"
[ -x "$binary" ] || { echo "build the door first (./test.sh or ./play.sh)" >&2; exit 1; }
scratch="$(mktemp -d)"
if [ -n "${KEEP:-}" ]; then echo "$scratch" >&2; else trap 'rm -rf "$scratch"' EXIT; fi
cp -r demo/. "$scratch"

python3 - "$binary" "$scratch" "${IDLE_SECONDS:-10}" <<'PYTHON'
import fcntl, glob, os, pty, select, signal, statistics, struct, subprocess, sys, termios, time, tty

binary, directory, seconds = sys.argv[1], sys.argv[2], float(sys.argv[3])
os.chdir(directory)

def set_size(fd):
    fcntl.ioctl(fd, termios.TIOCSWINSZ, struct.pack("HHHH", 25, 80, 0, 0))

class Terminal:
    """A pseudo-terminal whose master the script holds; everything that arrives is kept."""
    def __init__(self):
        self.master, self.slave = pty.openpty()
        set_size(self.master)
        self.received = b""
    def drain(self, timeout=0.0):
        got = False
        while select.select([self.master], [], [], timeout)[0]:
            try:
                chunk = os.read(self.master, 65536)
            except OSError:
                return got
            if not chunk:
                return got
            self.received += chunk
            got, timeout = True, 0.0
        return got
    def send(self, keys):
        os.write(self.master, keys.encode("latin-1"))

def wait_for(terminals, watched, text, limit=30):
    end = time.monotonic() + limit
    start = len(watched.received)
    while time.monotonic() < end:
        for t in terminals:
            t.drain(0.02)
        if text.encode() in watched.received[start:] or text.encode() in watched.received:
            return
    ended = ""
    if door is not None and door.poll() is not None:
        ended = f" (the door ended: {door.returncode} {door.stderr.read()!r})"
    sys.exit(f"never saw {text!r}{ended}; the last bytes were {watched.received[-300:]!r}")

def threads(pid):
    return glob.glob(f"/proc/{pid}/task/*")

def cpu_nanoseconds(pid):
    total = 0
    for task in threads(pid):
        with open(f"{task}/schedstat") as f:
            total += int(f.read().split()[0])
    return total

def wake_ups(pid):
    total = 0
    for task in threads(pid):
        with open(f"{task}/status") as f:
            for line in f:
                if line.startswith(("voluntary_ctxt_switches", "nonvoluntary_ctxt_switches")):
                    total += int(line.split()[1])
    return total

def measure(pid, terminals):
    """CPU share (%) and wake-ups per second over the measuring time, reading both ends."""
    for t in terminals:
        t.drain(0.5)
    cpu0, wakes0, t0 = cpu_nanoseconds(pid), wake_ups(pid), time.monotonic()
    while time.monotonic() - t0 < seconds:
        for t in terminals:  # nothing should arrive; read it if it does, as a terminal would
            t.drain(0.1)
    elapsed = time.monotonic() - t0
    cpu = (cpu_nanoseconds(pid) - cpu0) / 1e9
    return 100 * cpu / elapsed, (wake_ups(pid) - wakes0) / elapsed

door = None
# The sysop's fleet, placed in a local visit, so that the caller has an opponent.
place_five_ships = "56" "256" "256" "256" "256"
sysop_pid, sysop_master = pty.fork()
if sysop_pid == 0:
    os.environ["TERM"] = "xterm-256color"
    os.execv(binary, [binary, "LOCAL"])
local = Terminal.__new__(Terminal)
local.master, local.received = sysop_master, b""
set_size(sysop_master)
for shown, keys in (("continue...", "\r" + place_five_ships + "!"), ("Venmark", "\r")):
    wait_for([local], local, shown)
    local.send(keys)
os.waitpid(sysop_pid, 0)

with open("ALL.CFG", "w") as f:
    f.write("\r\n".join(["Demo Sysop", "Korvane Demo BBS", "1", ".", "NO", ".",
                         "KORVANE.BLT", "KORVANE.ANS", "25", ""]) + "\r\n")
door_sys = [""] * 20
door_sys[0], door_sys[1], door_sys[9], door_sys[18], door_sys[19] = (
    "COM1:", "19200", "Dana Caller", "60", "GR")
with open("DOOR.SYS", "w") as f:
    f.write("\r\n".join(door_sys) + "\r\n")

caller, sysop = Terminal(), Terminal()
tty.setraw(sysop.slave)
environment = dict(os.environ, TERM="xterm-256color")
door = subprocess.Popen(
    os.environ.get("DOOR_WRAPPER", "").split()
    + [binary, "--stdio", "--sysop-terminal", os.ttyname(sysop.slave), "--drop-file", "DOOR.SYS",
       "ALL.CFG"],
    stdin=caller.slave, stdout=caller.slave, stderr=subprocess.PIPE, env=environment,
    start_new_session=True)
both = [caller, sysop]
results = []

def at_wait(name, shown):
    wait_for(both, caller, shown)
    share, wakes = measure(door.pid, both)
    results.append((name, share, wakes))

f7, f8 = "\x1b[18~", "\x1b[19~"
at_wait("title (Enter prompt)", "continue...")
caller.send("\r")
at_wait("fleet placement", "To Lock")
caller.send(place_five_ships)
at_wait("opponent list", "CHOOSE AN OPPONENT")
caller.send("5")
at_wait("targeting", "Open Fire")

# Key to first byte on the caller's line (a cursor move, right and back), taken in turn
# with cat on a raw pseudo-terminal, so that both meet the same load on the machine.
cat_terminal = Terminal()
tty.setraw(cat_terminal.slave)
cat = subprocess.Popen(["cat"], stdin=cat_terminal.slave, stdout=cat_terminal.slave)
time.sleep(0.2)

def first_byte(master, key):
    # Everything from the key before has arrived: 20 ms without a byte on any terminal.
    while any([t.drain(0.02) for t in both + [cat_terminal]]):
        pass
    start = time.perf_counter()
    os.write(master, key)
    select.select([master], [], [], 5)
    return (time.perf_counter() - start) * 1000

door_latency, cat_latency = [], []
cpu_door = 0
for key in [b"6", b"4"] * 20:
    cpu_before = cpu_nanoseconds(door.pid)
    door_latency.append(first_byte(caller.master, key))
    while any([t.drain(0.02) for t in both]):
        pass
    cpu_door += cpu_nanoseconds(door.pid) - cpu_before
    cat_latency.append(first_byte(cat_terminal.master, key))
cpu_per_key = cpu_door / 40 / 1e6
cat.kill()
cat.wait()
caller.drain(0.5)

sysop.send(f7)
at_wait("sysop chat", "Sysop CHAT active...")
sysop.send(f8)
wait_for(both, caller, "Press <ENTER> to continue")
caller.send("\r!")
at_wait("top-ten pause", "Venmark")
caller.send("\r")
door.wait(timeout=30)

# The title wait with the caller on a serial port, when one is named.
serial = os.environ.get("IDLE_SERIAL")
if serial:
    with open("DOOR.SYS", "w") as f:
        f.write("\r\n".join(door_sys) + "\r\n")
    console = Terminal()
    door = subprocess.Popen(
        [binary, "--port", "COM1=" + serial, "--drop-file", "DOOR.SYS", "ALL.CFG"],
        stdin=console.slave, stdout=console.slave, stderr=subprocess.PIPE, env=environment,
        start_new_session=True)
    wait_for([console], console, "continue...")
    share, wakes = measure(door.pid, [console])
    results.append((f"title on {serial}", share, wakes))
    door.kill()
    door.wait()


print(f"{'while waiting at':<24}{'CPU (% of one core)':>22}{'wake-ups per second':>22}")
for name, share, wakes in results:
    print(f"{name:<24}{share:>22.4f}{wakes:>22.2f}")
print(f"(each over {seconds:g} s; caller on a pseudo-terminal line, console on a sysop terminal)")
print()
print("key to first byte on the caller's line, 40 keys (ms):")
for name, values in (("korvane", door_latency), ("cat", cat_latency)):
    print(f"  {name:<8} median {statistics.median(values):.3f}   worst {max(values):.3f}")
print(f"  (korvane used {cpu_per_key:.3f} ms of CPU per key, drawing the sysop's screen included)")
print()
worst_wakes = max(w for _, _, w in results)
worst_share = max(s for _, s, _ in results)
gap = statistics.median(door_latency) - statistics.median(cat_latency)
def verdict(ok):
    return "met" if ok else "NOT met"
print(f"goal: at most 0.2 wake-ups per second at every prompt: worst {worst_wakes:.2f} -> "
      f"{verdict(worst_wakes <= 0.2)}")
print(f"goal: no CPU share above 0.01 %: worst {worst_share:.4f} % -> "
      f"{verdict(worst_share <= 0.01)}")
print(f"goal: median key-to-first-byte within 0.2 ms of cat's: {gap:+.3f} ms -> "
      f"{verdict(gap <= 0.2)}")
PYTHON
