#!/usr/bin/env bash
# Measures the door's CPU use while it waits for a key: runs build/korvane LOCAL in a
# pseudo-terminal in a scratch copy of demo/, waits until it sits at the title screen's
# Enter prompt (or, failing that, until its screen output has been quiet for two
# seconds), then reads its CPU time from /proc over 10 seconds and prints the share of one
# core. Not a test: it only prints the figure.
set -euo pipefail
cd "$(dirname "$0")/.."

binary="$PWD/build/korvane"
[ -x "$binary" ] || { echo "build the door first (./test.sh or ./play.sh)" >&2; exit 1; }
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
cp -r demo/. "$scratch"

python3 - "$binary" "$scratch" <<'PYTHON'
import os, pty, select, signal, struct, sys, time, fcntl, termios

binary, directory = sys.argv[1], sys.argv[2]
pid, master = pty.fork()
if pid == 0:
    os.chdir(directory)
    os.environ["TERM"] = "xterm-256color"
    os.execv(binary, [binary, "LOCAL"])

fcntl.ioctl(master, termios.TIOCSWINSZ, struct.pack("HHHH", 25, 80, 0, 0))
output = b""
last_output = time.monotonic()

def read_for(seconds):
    global output, last_output
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        ready, _, _ = select.select([master], [], [], 0.05)
        if ready:
            try:
                chunk = os.read(master, 65536)
            except OSError:
                return
            output += chunk
            last_output = time.monotonic()

def cpu_ticks():
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return int(fields[11]) + int(fields[12])  # utime + stime

deadline = time.monotonic() + 30
while time.monotonic() < deadline:
    read_for(0.2)
    if b"ENTER" in output or time.monotonic() - last_output > 2:
        break
waiting_at = "the Enter prompt" if b"ENTER" in output else "its first wait"
read_for(0.5)

ticks_per_second = os.sysconf("SC_CLK_TCK")
start_ticks, start = cpu_ticks(), time.monotonic()
read_for(10)  # keeps draining the terminal, as a sysop's terminal would
used = (cpu_ticks() - start_ticks) / ticks_per_second
elapsed = time.monotonic() - start
os.kill(pid, signal.SIGTERM)
os.waitpid(pid, 0)
print(f"waiting at {waiting_at}: {used:.2f} s CPU in {elapsed:.1f} s "
      f"= {100 * used / elapsed:.2f} % of one core")
PYTHON
