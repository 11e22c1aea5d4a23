"""Plays the same scripted visits with two builds of the door and compares, per visit,
the bytes the caller and the sysop's console received, the exit status and the game
files afterwards. Each visit runs in its own scratch copy of one prepared game folder,
under a frozen faked clock (libfaketime reading its time from a file that a visit may
step forward), so both builds see the same time.
Usage: python3 scripts/compare_visits.py BINARY-A BINARY-B GAME-FOLDER SCRATCH-FOLDER
Prints one line per visit and exits 1 when any visit differs or did not go as scripted.
       python3 scripts/compare_visits.py --add-players BINARY GAME-FOLDER SCRATCH-FOLDER
adds twelve players with fleets to a game, so that the opponent list has two pages."""
import concurrent.futures, datetime, fcntl, glob, os, pty, re, select, shutil, struct
import subprocess, sys, termios, time, tty

START_TIME = "2025-03-14 12:00:00"
QUIET_SECONDS = 0.08   # no byte on any terminal for this long: the door waits for a key
WAIT_LIMIT = 20        # seconds to wait for a text before the visit is given up
UP, DOWN, F7, F8, F10 = "\x1b[A", "\x1b[B", "\x1b[18~", "\x1b[19~", "\x1b[21~"
# Five ships from the top left corner, each one row below the one before, going right.
PLACE_FLEET = "56" + "256" * 4
CALLER, CONSOLE = "the caller's bytes", "the console's bytes"
GAME_FILES = ("KORVANE.PLR", "KORVANE.NAM", "KORVANE.SCR", "KORVANE.BLT", "KORVANE.ANS",
              "KORVANE.LOG", "REPORT.ERR")


def faketime_library():
    found = sorted(glob.glob("/usr/lib/*/faketime/libfaketimeMT.so.1"))
    if not found:
        sys.exit("libfaketime is missing: scripts/install_packages.sh faketime")
    return found[0]


class Terminal:
    """A pseudo-terminal whose master the script holds; everything that arrives is kept."""

    def __init__(self):
        self.master, self.slave = pty.openpty()
        fcntl.ioctl(self.master, termios.TIOCSWINSZ, struct.pack("HHHH", 25, 80, 0, 0))
        self.received = bytearray()
        self.seen = 0  # where the next wait for a text starts looking

    def drain(self, timeout):
        got = False
        while self.master is not None and select.select([self.master], [], [], timeout)[0]:
            try:
                chunk = os.read(self.master, 65536)
            except OSError:
                chunk = b""
            if not chunk:
                break
            self.received += chunk
            got, timeout = True, 0.0
        return got

    def hang_up(self):
        os.close(self.master)
        self.master = None


def door_sys(name, minutes="60", graphics="GR"):
    lines = ["COM1:", "19200", "8", "1", "19200", "Y", "Y", "Y", "Y", name, "", "", "", "",
             "10", "10", "01/01/25", "3600", minutes, graphics]
    return "\r\n".join(lines) + "\r\n"


CONFIG = "\r\n".join(["Demo Sysop", "Korvane Demo BBS", "1", ".\\", "19200", ".\\",
                      "KORVANE.BLT", "KORVANE.ANS", "25", "unused"]) + "\r\n"


class Visit:
    """One scripted visit: how the door is started and the steps that drive it. A step is
    ("wait", TEXT), ("keys", KEYS), either with "console" added to act on the sysop's
    terminal instead of the caller's, ("clock", "YYYY-MM-DD HH:MM:SS") or ("hang_up", None).
    A local visit's console is its own terminal; without a console it has none at all."""

    def __init__(self, name, steps, drop=None, options=(), local=False, console=True,
                 prepare=None):
        self.name, self.steps, self.drop, self.options = name, steps, drop, list(options)
        self.local, self.console, self.prepare = local, console, prepare


def run(binary, folder, visit, clock_file):
    """Runs one visit in folder; returns what it produced, as named byte strings."""
    binary = os.path.abspath(binary)
    with open(os.path.join(folder, "KORVANE.CFG"), "w", newline="") as f:
        f.write(CONFIG)
    if visit.drop is not None:
        with open(os.path.join(folder, "DOOR.SYS"), "w", newline="", encoding="latin-1") as f:
            f.write(visit.drop)
    if visit.prepare:
        visit.prepare(folder)
    set_clock(clock_file, START_TIME)
    environment = dict(os.environ, TERM="xterm-256color", TZ="UTC", LANG="C.UTF-8",
                       LC_ALL="C.UTF-8", LD_PRELOAD=faketime_library(),
                       FAKETIME_TIMESTAMP_FILE=clock_file, FAKETIME_NO_CACHE="1",
                       DONT_FAKE_MONOTONIC="1")
    environment.pop("FAKETIME", None)
    caller, console = Terminal(), Terminal()
    terminals = [caller, console]
    stderr_path = clock_file + ".stderr"
    stderr = open(stderr_path, "wb")
    if visit.local:
        # The console is the door's own terminal; there is no caller line.
        door_input = door_output = console.slave if visit.console else subprocess.DEVNULL
        arguments = [binary] + visit.options + ["LOCAL"]
        with open(os.path.join(folder, "LOCAL"), "w", newline="") as f:
            f.write(CONFIG)
    else:
        tty.setraw(console.slave)
        door_input = door_output = caller.slave
        arguments = ([binary, "--stdio", "--sysop-terminal", os.ttyname(console.slave),
                      "--drop-file", "DOOR.SYS"] + visit.options + ["KORVANE.CFG"])
    door = subprocess.Popen(arguments, cwd=folder, stdin=door_input, stdout=door_output,
                            stderr=stderr, env=environment, start_new_session=True)
    problem = b""

    def settle():
        while any([t.drain(QUIET_SECONDS) for t in terminals]):
            pass

    for step in visit.steps:
        kind, argument = step[0], step[1]
        terminal = console if (len(step) > 2 and step[2] == "console") else caller
        if kind == "wait":
            end = time.monotonic() + WAIT_LIMIT
            while argument.encode() not in terminal.received[terminal.seen:]:
                if time.monotonic() > end or door.poll() is not None:
                    break
                for t in terminals:
                    t.drain(0.02)
            found = terminal.received.find(argument.encode(), terminal.seen)
            if found < 0:
                problem = f"never saw {argument!r}".encode()
                break
            terminal.seen = found + len(argument)
        elif kind == "keys":
            # One key at a time (a terminal key's sequence whole), each taken and answered
            # before the next: the bytes sent then do not depend on how fast the door reads.
            for key in re.findall(r"\x1b\[[0-9;]*[~A-Za-z]|.", argument, re.DOTALL):
                settle()
                os.write(terminal.master, key.encode("latin-1"))
            settle()
        elif kind == "clock":
            set_clock(clock_file, argument)
        elif kind == "hang_up":
            settle()
            caller.hang_up()
    # The door's last pause waits for the clock to change a few times: the frozen clock
    # now steps a second at a time until the door has ended.
    now = datetime.datetime.fromisoformat(read_clock(clock_file))
    end = time.monotonic() + WAIT_LIMIT
    while door.poll() is None and time.monotonic() < end:
        for t in terminals:
            t.drain(0.05)
        now += datetime.timedelta(seconds=1)
        set_clock(clock_file, now.isoformat(sep=" "))
    if door.poll() is None:
        os.killpg(door.pid, 9)
        door.wait()
        problem += b" (killed: still running)"
    for t in terminals:
        t.drain(0.1)
        os.close(t.slave)
        if t.master is not None:
            os.close(t.master)
    stderr.close()
    with open(stderr_path, "rb") as f:
        error_output = f.read()
    os.remove(stderr_path)
    result = {CALLER: bytes(caller.received), CONSOLE: bytes(console.received),
              "exit status": str(door.returncode).encode(), "standard error": error_output,
              "script": problem}
    for name in GAME_FILES:
        path = os.path.join(folder, name)
        if os.path.isfile(path):
            with open(path, "rb") as f:
                content = f.read()
            if name == "KORVANE.LOG":
                content = mask_log_times(content)
            result[name] = content
        else:
            result[name] = b"(absent)"
    return result


def set_clock(clock_file, text):
    # Written whole under another name first: the door never reads half a time.
    with open(clock_file + ".new", "w") as f:
        f.write(text + "\n")
    os.replace(clock_file + ".new", clock_file)


def read_clock(clock_file):
    with open(clock_file) as f:
        return f.read().strip()


def mask_log_times(log):
    """The visit log with each line's time of ending and its minutes blanked."""
    lines = []
    for line in log.split(b"\r\n"):
        fields = line.split(b"\t")
        if len(fields) == 9:
            fields[0] = b"<time>"
            fields[8] = b"<minutes>"
        lines.append(b"\t".join(fields))
    return b"\r\n".join(lines)


def first_difference(a, b):
    for offset in range(min(len(a), len(b))):
        if a[offset] != b[offset]:
            return offset
    return min(len(a), len(b)) if len(a) != len(b) else None


def describe(name, a, b):
    offset = first_difference(a, b)
    context = lambda data: repr(data[max(0, offset - 24):offset + 24])
    return (f"{name} differ at offset {offset} (lengths {len(a)} and {len(b)}):\n"
            f"      A: {context(a)}\n      B: {context(b)}")


def unreadable_player_file(folder):
    # A folder where the player file should be: opening it fails, also for root.
    os.remove(os.path.join(folder, "KORVANE.PLR"))
    os.mkdir(os.path.join(folder, "KORVANE.PLR"))


def shots(*cells):
    """Keys that move the grid cursor from the top left corner to each cell and fire."""
    keys, row, column = "", 1, 1
    for target_row, target_column in cells:
        keys += ("2" * (target_row - row) + "8" * (row - target_row)
                 + "6" * (target_column - column) + "4" * (column - target_column) + "5")
        row, column = target_row, target_column
    return keys


# The demo's record 2 (Tobias Wren) has a two-cell ship at row 14, columns 9 and 10.
VISITS = [
    Visit("new player places a fleet (cp437, COLOR)",
          [("wait", "continue..."), ("keys", "\r"), ("wait", "To Lock"),
           ("keys", PLACE_FLEET), ("wait", "CHOOSE AN OPPONENT"), ("keys", "!"),
           ("wait", "continue..."), ("keys", "\r")],
          drop=door_sys("Nina Falk")),
    Visit("shots: hit, miss, sink",
          [("wait", "continue..."), ("keys", "\r"), ("wait", "CHOOSE AN OPPONENT"),
           ("keys", "25"), ("wait", "Open Fire"), ("keys", shots((14, 9), (13, 13), (14, 10))),
           ("keys", "A"), ("wait", "CHOOSE AN OPPONENT"), ("keys", "!"),
           ("wait", "continue..."), ("keys", "\r")],
          drop=door_sys("Ilse Brandt")),
    Visit("opponent list paged",
          [("wait", "continue..."), ("keys", "\r"), ("wait", "CHOOSE AN OPPONENT"),
           ("keys", "2222NP28N8P!"), ("wait", "continue..."), ("keys", "\r")],
          drop=door_sys("Oskar Vale")),
    Visit("sysop hot keys: chat, time added and taken",
          [("wait", "continue..."), ("keys", "\r"), ("wait", "CHOOSE AN OPPONENT"),
           ("keys", UP + UP + DOWN, "console"), ("keys", F7, "console"),
           ("wait", "CHAT active"), ("keys", "Hello there\r", "console"),
           ("keys", "Hi sysop\r"), ("keys", F8, "console"), ("wait", "continue..."),
           ("keys", "\r"), ("keys", DOWN, "console"), ("keys", "!"),
           ("wait", "continue..."), ("keys", "\r")],
          drop=door_sys("Maren Holt")),
    Visit("MONO caller",
          [("wait", "continue..."), ("keys", "\r"), ("wait", "CHOOSE AN OPPONENT"),
           ("keys", "5"), ("wait", "Open Fire"), ("keys", shots((3, 3)) + "A"),
           ("wait", "CHOOSE AN OPPONENT"), ("keys", "!"), ("wait", "continue..."),
           ("keys", "\r")],
          drop=door_sys("Tobias Wren", graphics="NG")),
    Visit("utf-8 caller",
          [("wait", "continue..."), ("keys", "\r"), ("wait", "To Lock"),
           ("keys", PLACE_FLEET), ("wait", "CHOOSE AN OPPONENT"), ("keys", "5"),
           ("wait", "Open Fire"), ("keys", shots((2, 3), (2, 4)) + "A"),
           ("wait", "CHOOSE AN OPPONENT"), ("keys", "!"), ("wait", "continue..."),
           ("keys", "\r")],
          drop=door_sys("J\u00f6rg \u00dcberall".encode("cp437").decode("latin-1")),
          options=["--caller-charset", "utf-8"]),
    Visit("time limit ends the visit",
          [("wait", "continue..."), ("keys", "\r"), ("wait", "CHOOSE AN OPPONENT"),
           ("keys", "5"), ("wait", "Open Fire"), ("clock", "2025-03-14 12:00:45"),
           ("keys", "66"), ("clock", "2025-03-14 12:01:30"), ("keys", "66")],
          drop=door_sys("Oskar Vale", minutes="1")),
    Visit("caller hangs up",
          [("wait", "continue..."), ("keys", "\r"), ("wait", "CHOOSE AN OPPONENT"),
           ("keys", "25"), ("wait", "Open Fire"), ("hang_up", None)],
          drop=door_sys("Maren Holt")),
    Visit("F10 from the console",
          [("wait", "continue..."), ("keys", "\r"), ("wait", "CHOOSE AN OPPONENT"),
           ("keys", F10, "console")],
          drop=door_sys("Ilse Brandt")),
    Visit("unreadable player file",
          [("wait", "continue..."), ("keys", "\r"), ("keys", "\r")],
          drop=door_sys("Maren Holt"), prepare=unreadable_player_file),
    Visit("local visit by the sysop",
          [("wait", "continue...", "console"), ("keys", "\r", "console"),
           ("wait", "To Lock", "console"), ("keys", PLACE_FLEET, "console"),
           ("wait", "CHOOSE AN OPPONENT", "console"), ("keys", "!", "console"),
           ("wait", "continue...", "console"), ("keys", "\r", "console")],
          local=True),
    Visit("local visit without a console (its message changed on purpose)", [],
          local=True, console=False),
]


def add_players(binary, game, scratch):
    """Adds players to the game in game, each placing a fleet, so that the opponent list
    has a second page."""
    for number in range(12):
        visit = Visit("", VISITS[0].steps, drop=door_sys(f"Extra Captain {number + 1}"))
        result = run(binary, game, visit, os.path.join(scratch, "clock"))
        if result["exit status"] != b"0" or result["script"]:
            sys.exit(f"adding a player failed: {result['exit status']!r} {result['script']!r}")
    for name in ("KORVANE.CFG", "DOOR.SYS", "KORVANE.LOG", "KORVANE.BLT", "KORVANE.ANS"):
        if os.path.exists(os.path.join(game, name)):
            os.remove(os.path.join(game, name))


def main():
    if sys.argv[1] == "--add-players":
        add_players(*sys.argv[2:5])
        return
    binary_a, binary_b, game, scratch = sys.argv[1:5]
    failed = 0
    with concurrent.futures.ThreadPoolExecutor(2) as pool:
        for number, visit in enumerate(VISITS, 1):
            # Both builds play the visit at the same time, each in its own folder and clock.
            runs = []
            for side, binary in (("a", binary_a), ("b", binary_b)):
                folder = os.path.join(scratch, f"visit{number}-{side}")
                shutil.copytree(game, folder)
                runs.append(pool.submit(run, binary, folder, visit,
                                        os.path.join(scratch, f"clock-{side}")))
            a, b = (r.result() for r in runs)
            differences = [describe(name, a[name], b[name]) for name in a if a[name] != b[name]]
            status = a["exit status"].decode()
            if differences:
                failed += 1
                print(f"DIFFERENT  {visit.name} (status {status} / {b['exit status'].decode()})")
                for line in differences:
                    print("    " + line)
            elif a["script"]:
                # Alike, but the visit did not go as scripted: it proves little.
                failed += 1
                print(f"NOT PLAYED {visit.name}: {a['script'].decode()}")
            else:
                print(f"same       {visit.name} (status {status}, caller {len(a[CALLER])} bytes, "
                      f"console {len(a[CONSOLE])} bytes)")
            sys.stdout.flush()
    sys.exit(1 if failed else 0)


if __name__ == "__main__":
    main()
