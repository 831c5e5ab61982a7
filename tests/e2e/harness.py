# SPDX-License-Identifier: GPL-3.0-or-later
"""Shared machinery of the end-to-end tests: a private X server with a window manager, the
program started from a copy in a fresh folder under a faked clock, and the X clients that read
what a user and a task bar see.

Environment:
  ZUMBRELO_EXE        the built program (required)
  ZUMBRELO_ARTIFACTS  folder for screenshots (optional)
  ZUMBRELO_WM         the window manager: openbox (default), xfwm4, mutter or metacity, or a
                      Wayland desktop with the program on its XWayland: mutter-wayland or
                      kwin-wayland
"""

import datetime
import os
import re
import select
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import unittest

MAIN_TITLE = "禁煙カウンター"
DIALOG_TITLE = "Zumbrelo の設定"
# Places in the dialog (client coordinates: left, top, width, height): the year edit, and rows 8
# to 17, where only the cover's centred caption ever shows, in the last steps of its slide.
DIALOG_YEAR_EDIT = (116, 18, 35, 20)
DIALOG_COVER_TOP_BAND = (100, 8, 300, 10)
BOX_TITLE = "Zumbrelo"

# Texts of the program's message boxes.
TEXT_FILE_CREATED = "設定ファイル {path} を作成しました。"
TEXT_READ_FAILED = "設定ファイルの読み込みに失敗しました。"
TEXT_CAPTION_COUNT = "読み込まれた「ラベルのキャプション」の個数({count})が正しくありませんでした。"
# The integer conversion error, a period appended by the default error display.
TEXT_NOT_INTEGER = "'{text}' は整数ではありません."

FAKETIME_LIBS = (
    "/usr/lib/x86_64-linux-gnu/faketime/libfaketime.so.1",
    "/usr/lib/aarch64-linux-gnu/faketime/libfaketime.so.1",
    "/usr/lib/faketime/libfaketime.so.1",
)

# The corner of a message box that holds its icon (the text starts to the right of it).
ICON_AREA = 48

# Every wait polls against a deadline; this is the default patience for anything the program
# should do in well under a second on an idle machine (two loaded cores make it slower).
TIMEOUT = 20.0


def exe_path():
    exe = os.environ.get("ZUMBRELO_EXE", "")
    if not exe or not os.path.isfile(exe):
        raise AssertionError("ZUMBRELO_EXE does not name the built program: %r" % exe)
    return exe


def artifacts_dir():
    d = os.environ.get("ZUMBRELO_ARTIFACTS")
    if not d:
        return None
    os.makedirs(d, exist_ok=True)
    return d


def wait_for(predicate, timeout=TIMEOUT, interval=0.05, what="condition"):
    """Polls predicate until it returns a true value, which is returned; fails at the deadline."""
    deadline = time.monotonic() + timeout
    last = None
    while True:
        last = predicate()
        if last:
            return last
        if time.monotonic() > deadline:
            raise AssertionError("timed out after %.1f s waiting for %s (last: %r)"
                                 % (timeout, what, last))
        time.sleep(interval)


def sample_for(duration, probe, interval=0.05):
    """Reads probe() repeatedly over duration seconds (at least twice) and returns every value
    seen, so that a watch for something that must not happen can report what it saw."""
    deadline = time.monotonic() + duration
    samples = [probe()]
    while True:
        time.sleep(interval)
        samples.append(probe())
        if time.monotonic() >= deadline:
            return samples


class Watch:
    """The probe behind a negative check. That something did not happen proves nothing unless
    the same probe, in the same test, is seen to report it when it does happen (a positive
    control, before or after the denial): a watch remembers whether it ever saw its thing, and a
    test in which it denied the thing without ever seeing it fails at its end."""

    def __init__(self, test, what, probe):
        self.test = test
        self.what = what
        self.probe = probe
        self.seen = False
        self.denials = []
        self.failures = self._failures()
        test.addCleanup(self._controlled)

    def _failures(self):
        result = getattr(getattr(self.test, "_outcome", None), "result", None)
        return None if result is None else len(result.failures) + len(result.errors)

    def look(self, *args):
        """The probe's answer; a true one counts as the positive control."""
        found = self.probe(*args)
        if found:
            self.seen = True
        return found

    def wait(self, *args, timeout=TIMEOUT, interval=0.05, what=None):
        return wait_for(lambda: self.look(*args), timeout, interval, what=what or self.what)

    def assert_absent(self, *args, msg=""):
        """The thing is not there now."""
        found = self.look(*args)
        if found:
            raise self.test.failureException("%s: %r %s" % (self.what, found, msg))
        self.denials.append(msg or "now")

    def assert_never(self, duration, *args, msg="", interval=0.05):
        """The thing does not happen over duration seconds."""
        samples = sample_for(duration, lambda: self.look(*args), interval)
        hits = [s for s in samples if s]
        if hits:
            raise self.test.failureException("%s in %d of %d samples over %.1f s %s: %r"
                                             % (self.what, len(hits), len(samples), duration,
                                                msg, hits[0]))
        self.denials.append(msg or "for %.1f s" % duration)

    def _controlled(self):
        # A test that failed already may have stopped before its control.
        failures = self._failures()
        if failures is not None and self.failures is not None and failures > self.failures:
            return
        if self.denials and not self.seen:
            raise AssertionError("no positive control: %s was denied %d times (%s) but never "
                                 "seen by the same watch in this test, so the denials prove "
                                 "nothing" % (self.what, len(self.denials),
                                              "; ".join(dict.fromkeys(self.denials))))


def kill_group(proc, sig=signal.SIGKILL):
    """Ends a process started with start_new_session=True together with its children."""
    if proc is None:
        return
    try:
        os.killpg(proc.pid, sig)
    except (ProcessLookupError, PermissionError):
        pass
    try:
        proc.wait(timeout=10)
    except subprocess.TimeoutExpired:
        pass


# --- date-times as the program counts them -------------------------------------------------------

EPOCH = datetime.datetime(1899, 12, 30)


def to_datetime_value(dt):
    """Days since 1899-12-30 as a Double."""
    delta = dt - EPOCH
    return delta.days + (delta.seconds + delta.microseconds / 1e6) / 86400.0


def general15(x):
    """A Start value as the settings file writes it: 15 significant digits, no trailing zeros."""
    text = "%.15g" % x
    if "e" in text:
        raise ValueError("dates never need an exponent")
    return text


# --- the settings file -----------------------------------------------------------------------------

DEFAULT_CAPTIONS = '"禁煙カウンター","禁煙継続時間","吸わなかった煙草","浮いたタバコ代","延びた寿命"'

DEFAULT_LINES = [
    "[Version]", "Exe=104", "",
    "[MainWindow]", "X=200", "Y=100", "W=346", "H=110", "",
    "[Prof]", "Start=36892", "CigsPerDay=20", "YensPerBox=280", "",
    "[Visual]", "LabelCaptions=" + DEFAULT_CAPTIONS, "HideWindow=0", "BackAfter=5",
    "StayOnTop=0", "TitleBarSmall=0", "TaskBarVisualize=1", "TaskBarShowTime=0", "",
    "[Buttons]", "Default=Conf", "ClipCapt=0", "ClipWidth=-1", "",
    "[ClipBoard]", "CopyToBBS=1", "ExitProgram=0", "",
]


def ini_bytes(lines):
    return "".join(line + "\r\n" for line in lines).encode("cp932")


DEFAULT_INI = ini_bytes(DEFAULT_LINES)


def settings_lines(**changes):
    """The default file's lines with some values replaced: changes maps key to value text (the
    first line of that key wins, as the program reads it)."""
    lines = list(DEFAULT_LINES)
    for key, value in changes.items():
        for i, line in enumerate(lines):
            if line.split("=", 1)[0] == key and "=" in line:
                lines[i] = "%s=%s" % (key, value)
                break
        else:
            raise KeyError(key)
    return lines


def parse_ini(data):
    """Sections of a settings file as the program reads them: {name: {key: value}} (first wins)."""
    result = {}
    current = None
    for line in re.split(r"\r\n|\r|\n", data.decode("cp932")):
        if not line or line.startswith(";"):
            continue
        if line.startswith("[") and line.endswith("]"):
            current = result.setdefault(line[1:-1], {})
            continue
        if current is not None and "=" in line:
            key, value = line.split("=", 1)
            current.setdefault(key, value)
    return result


# --- the X session -----------------------------------------------------------------------------------

# Each window manager as its desktop starts it. xfwm4 and the GNOME ones talk to a session bus
# (xfwm4 reads its settings through xfconf, which xfsettingsd serves), so they get a private one
# that ends with them. No session manager: the tests run their own where they need one.
WINDOW_MANAGERS = {
    "openbox": ["openbox", "--sm-disable"],
    "xfwm4": ["dbus-run-session", "--", "sh", "-c",
              "xfsettingsd --no-daemon --sm-client-disable & exec xfwm4 --sm-client-disable"],
    "mutter": ["dbus-run-session", "--", "mutter", "--x11", "--replace", "--sm-disable"],
    "metacity": ["dbus-run-session", "--", "metacity", "--replace", "--sm-disable"],
}


# Window managers that take the task-bar entry from every utility window; there a main window
# with a task-bar entry stays a normal window, whatever its title bar.
UTILITY_LOSES_ENTRY = ("mutter", "metacity", "mutter-wayland")


# The Wayland desktops, whose compositors bring their own X server (real_desktops.py).
COMPOSITORS = ("mutter-wayland", "kwin-wayland")


def window_manager():
    name = os.environ.get("ZUMBRELO_WM") or "openbox"
    if name not in WINDOW_MANAGERS and name not in COMPOSITORS:
        raise RuntimeError("ZUMBRELO_WM=%s: not one of %s" % (name, ", ".join(WINDOW_MANAGERS)))
    return name


class XSession:
    """A private Xvfb display with a window manager (ZUMBRELO_WM, openbox by default)."""

    def __init__(self, workdir, wm=None):
        self.workdir = workdir
        self.wm = wm
        self.procs = []
        self.display = None
        self.env = None

    def start(self):
        self.wm = self.wm or window_manager()
        if self.wm in COMPOSITORS:
            import real_desktops
            return real_desktops.start_compositor(self)
        home = os.path.join(self.workdir, "home")
        os.makedirs(home, exist_ok=True)
        runtime = os.path.join(self.workdir, "runtime")
        os.makedirs(runtime, mode=0o700, exist_ok=True)
        read_fd, write_fd = os.pipe()
        xvfb = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_fd), "-screen", "0", "1024x768x24", "-nolisten",
             "tcp", "-noreset"],
            pass_fds=(write_fd,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
            start_new_session=True)
        os.close(write_fd)
        self.procs.append(xvfb)
        number = b""
        deadline = time.monotonic() + TIMEOUT
        while not number.endswith(b"\n"):
            left = deadline - time.monotonic()
            if left <= 0 or xvfb.poll() is not None:
                os.close(read_fd)
                raise RuntimeError("Xvfb did not report its display")
            ready, _, _ = select.select([read_fd], [], [], left)
            if ready:
                chunk = os.read(read_fd, 64)
                if not chunk:
                    break
                number += chunk
        os.close(read_fd)
        self.display = ":" + number.decode().strip()

        env = {k: v for k, v in os.environ.items()
               if not k.startswith(("QT_", "XDG_", "WAYLAND", "FAKETIME", "LD_PRELOAD"))}
        env.update({
            "DISPLAY": self.display,
            "HOME": home,
            "XDG_RUNTIME_DIR": runtime,
            "XDG_CONFIG_HOME": os.path.join(home, ".config"),
            "LANG": "C.UTF-8",
            "LC_ALL": "C.UTF-8",
            "TZ": "UTC",
            "NO_AT_BRIDGE": "1",
        })
        env.pop("SESSION_MANAGER", None)
        self.env = env

        self.wm = self.wm or window_manager()
        wm = subprocess.Popen(
            WINDOW_MANAGERS[self.wm], env=env, stdout=subprocess.DEVNULL,
            stderr=subprocess.DEVNULL, start_new_session=True)
        self.procs.append(wm)
        wait_for(lambda: self._wm_ready(wm), what="%s to manage the display" % self.wm)
        return self

    def _wm_ready(self, wm):
        if wm.poll() is not None:
            raise RuntimeError("%s ended at its start (%d)" % (self.wm, wm.returncode))
        out = self.run(["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"], check=False)
        return "window id #" in out

    def stop(self):
        for proc in reversed(self.procs):
            kill_group(proc, signal.SIGTERM)
            kill_group(proc)
        self.procs = []

    # X clients

    def run(self, args, check=True, timeout=10, input_bytes=None):
        """Runs an X client on this display and returns its standard output as text."""
        try:
            res = subprocess.run(args, env=self.env, input=input_bytes, capture_output=True,
                                 timeout=timeout)
        except subprocess.TimeoutExpired:
            if check:
                raise
            return ""
        if check and res.returncode != 0:
            raise AssertionError("%s failed (%d): %s" % (" ".join(args), res.returncode,
                                                         res.stderr.decode(errors="replace")))
        return res.stdout.decode("utf-8", errors="replace")

    def query(self, args, tries=3):
        """Runs an X client that reads the display: its output, or "" when it found nothing or
        the window is gone; raises when the client itself failed, so that "nothing there" never
        stands for "could not look"."""
        asked = int(args[args.index("-id") + 1], 0) if "-id" in args else None
        for attempt in range(tries):
            res = subprocess.run(args, env=self.env, capture_output=True, timeout=10)
            if res.returncode == 0:
                return res.stdout.decode("utf-8", errors="replace")
            err = res.stderr.decode(errors="replace")
            if not err.strip() or "No such window" in err:
                return ""
            # xprop says "BadWindow", xwininfo "Bad Window", each with the id that was gone.
            bad = re.search(r"Bad ?Window.*?(0x[0-9a-fA-F]+)", err, re.S)
            if bad is None:
                break
            # A window the client met on its way (a frame the window manager dropped as the
            # window unmapped) went away under it: the asked one may still be there.
            if asked is not None and int(bad.group(1), 16) != asked and attempt + 1 < tries:
                time.sleep(0.05)
                continue
            return ""
        raise AssertionError("%s failed (%d): %s" % (" ".join(args), res.returncode, err))

    def run_bytes(self, args, timeout=10):
        res = subprocess.run(args, env=self.env, capture_output=True, timeout=timeout)
        return res.returncode, res.stdout

    def pixel(self, wid, x, y):
        """One pixel of a window (client coordinates) as ImageMagick's text line, or None."""
        code, out = self.run_bytes(
            ["import", "-window", hex(wid), "-crop", "1x1+%d+%d" % (x, y), "-depth", "8",
             "txt:-"], timeout=20)
        return out.decode(errors="replace").strip().splitlines()[-1] if code == 0 else None

    def flat(self, wid, left, top, width, height):
        """Whether a band of a window (client coordinates) is one flat colour."""
        code, out = self.run_bytes(
            ["import", "-window", hex(wid), "-crop", "%dx%d+%d+%d" % (width, height, left, top),
             "+repage", "-depth", "8", "rgb:-"], timeout=20)
        return code == 0 and len(out) == width * height * 3 and out == out[:3] * (width * height)

    def open_cover(self, dlg):
        """Alt+T in the settings dialog, then waits for the cover's slide to end: the start-time
        fields come free first, and the tab stops and the focus change only at the last step."""
        probe = (DIALOG_YEAR_EDIT[0] + DIALOG_YEAR_EDIT[2] - 4, DIALOG_YEAR_EDIT[1] + 4)
        covered = self.pixel(dlg, *probe)
        # Alt held down while T goes down and up, as a hand types it.
        self.run(["xdotool", "keydown", "Alt_L", "key", "t", "keyup", "Alt_L"])
        wait_for(lambda: self.pixel(dlg, *probe) != covered, timeout=30,
                 what="the cover to free the start-time fields")
        # The cover's centred caption passes through the band above every control in the last
        # steps of the slide, and leaves it bare once the cover is gone.
        wait_for(lambda: self.flat(dlg, *DIALOG_COVER_TOP_BAND), timeout=30,
                 what="the slide's end")

    def search(self, pid=None, name=None, visible=True):
        """Window ids of top-level windows that match (xdotool search)."""
        args = ["xdotool", "search", "--all"]
        if visible:
            args.append("--onlyvisible")
        if pid is not None:
            args += ["--pid", str(pid)]
        args += ["--name", "^" + re.escape(name) + "$" if name is not None else ""]
        out = self.query(args)
        return [int(w) for w in out.split()]

    def prop(self, wid, name):
        """The raw xprop line of one property, or '' when it is not set."""
        out = self.query(["xprop", "-id", str(wid), name])
        if "not found" in out or "no such atom" in out:
            return ""
        return out.strip()

    def utf8_prop(self, wid, name):
        out = self.prop(wid, name)
        m = re.search(r'= "(.*)"$', out)
        if not m:
            return None
        return decode_xprop_string(m.group(1))

    def atoms(self, wid, name):
        out = self.prop(wid, name)
        if "=" not in out:
            return []
        return [a.strip() for a in out.split("=", 1)[1].split(",")]

    def cardinals(self, wid, name):
        out = self.prop(wid, name)
        if "=" not in out:
            return None
        return [int(a.strip()) for a in out.split("=", 1)[1].split(",")]

    def wininfo(self, wid):
        """xwininfo of a window: absolute position, size, map state; None when it is gone."""
        out = self.query(["xwininfo", "-id", str(wid)])
        if "Absolute upper-left X" not in out:
            return None

        def num(label):
            return int(re.search(label + r":\s+(-?\d+)", out).group(1))

        state = re.search(r"Map State:\s+(\w+)", out)
        return {"x": num("Absolute upper-left X"), "y": num("Absolute upper-left Y"),
                "w": num("Width"), "h": num("Height"),
                "map": state.group(1) if state else "?"}

    def parent(self, wid):
        out = self.query(["xwininfo", "-children", "-id", str(wid)])
        m = re.search(r"Parent window id: (0x[0-9a-f]+)", out)
        return int(m.group(1), 16) if m else None

    def root(self):
        out = self.query(["xwininfo", "-root"])
        return int(re.search(r"Window id: (0x[0-9a-f]+)", out).group(1), 16)

    def outer_bounds(self, wid):
        """The window's outer bounds (frame included) from its client geometry and
        _NET_FRAME_EXTENTS: (x, y, w, h)."""
        info = self.wininfo(wid)
        ext = self.cardinals(wid, "_NET_FRAME_EXTENTS") or [0, 0, 0, 0]
        left, right, top, bottom = ext
        return (info["x"] - left, info["y"] - top, info["w"] + left + right,
                info["h"] + top + bottom)

    def frame_window(self, wid):
        """The window manager's frame around a client: its top-level ancestor below the root."""
        root = self.root()
        current = wid
        while True:
            up = self.parent(current)
            if up is None or up == root:
                return current
            current = up

    def active_window(self):
        out = self.prop(self.root(), "_NET_ACTIVE_WINDOW")
        m = re.search(r"window id # (0x[0-9a-f]+)", out)
        return int(m.group(1), 16) if m else None

    def key(self, *keys, window=None):
        args = ["xdotool", "key", "--delay", "60"]
        if window is not None:
            args += ["--window", str(window)]
        self.run(args + list(keys))

    def type_text(self, text):
        self.run(["xdotool", "type", "--delay", "60", text], timeout=60)

    def mouse_move(self, x, y):
        self.run(["xdotool", "mousemove", str(x), str(y)], check=False)

    def click(self, x, y, button=1):
        self.run(["xdotool", "mousemove", str(x), str(y)], check=False)
        self.run(["xdotool", "click", str(button)])

    def activate(self, wid):
        """Activates a window and waits until the window manager reports it active; a lost
        activation fails here, naming the window, rather than as a later time-out."""
        try:
            res = subprocess.run(["xdotool", "windowactivate", "--sync", str(wid)],
                                 env=self.env, capture_output=True, timeout=15)
        except subprocess.TimeoutExpired:
            raise AssertionError("activating window %#x (%r) timed out"
                                 % (wid, self.utf8_prop(wid, "_NET_WM_NAME"))) from None
        if res.returncode != 0:
            raise AssertionError("activating window %#x (%r) failed (%d): %s"
                                 % (wid, self.utf8_prop(wid, "_NET_WM_NAME"), res.returncode,
                                    res.stderr.decode(errors="replace").strip()))
        seen = []

        def active():
            seen[:] = [self.active_window()]
            return seen[0] == wid
        try:
            wait_for(active, timeout=5)
        except AssertionError:
            raise AssertionError("window %#x (%r) did not become active (active: %s)"
                                 % (wid, self.utf8_prop(wid, "_NET_WM_NAME"),
                                    hex(seen[0]) if seen and seen[0] else seen)) from None

    def clipboard(self, timeout=5):
        """The clipboard's text as UTF-8 (xclip), or None when nobody serves it."""
        try:
            code, out = self.run_bytes(["xclip", "-o", "-selection", "clipboard"], timeout)
        except subprocess.TimeoutExpired:
            return None
        if code != 0:
            return None
        return out.decode("utf-8")

    def take_clipboard(self, text):
        """Another program takes the clipboard (xclip keeps serving it until stopped)."""
        proc = subprocess.Popen(["xclip", "-quiet", "-selection", "clipboard", "-i"],
                                env=self.env, stdin=subprocess.PIPE,
                                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                                start_new_session=True)
        self.procs.append(proc)
        proc.stdin.write(text.encode())
        proc.stdin.close()
        return proc

    def start_clipboard_manager(self):
        """Starts the test tree's clipboard manager and waits until it owns CLIPBOARD_MANAGER.
        Its standard output says "saved" after each take-over."""
        exe = os.environ.get("ZUMBRELO_CLIPBOARD_MANAGER", "")
        if not exe or not os.path.isfile(exe):
            raise AssertionError("ZUMBRELO_CLIPBOARD_MANAGER does not name the built helper: %r"
                                 % exe)
        proc = subprocess.Popen([exe], env=self.env, stdout=subprocess.PIPE,
                                stderr=subprocess.DEVNULL, start_new_session=True)
        self.procs.append(proc)
        if read_line(proc.stdout, TIMEOUT) != "ready":
            raise AssertionError("the clipboard manager did not take CLIPBOARD_MANAGER")
        return proc

    def screenshot(self, wid, name):
        d = artifacts_dir()
        if d is None:
            return None
        path = os.path.join(d, name)
        # The frame shows the title bar too; fall back to the client when the frame is gone.
        target = self.frame_window(wid)
        res = subprocess.run(["import", "-window", hex(target), path], env=self.env,
                             capture_output=True, timeout=30)
        if res.returncode != 0:
            res = subprocess.run(["import", "-window", "root", path], env=self.env,
                                 capture_output=True, timeout=30)
        return path if res.returncode == 0 else None


def read_line(stream, timeout):
    """One line from a child's pipe without its end, or None when none comes in time."""
    deadline = time.monotonic() + timeout
    data = b""
    fd = stream.fileno()
    while not data.endswith(b"\n"):
        left = deadline - time.monotonic()
        if left <= 0 or not select.select([fd], [], [], left)[0]:
            return None
        chunk = os.read(fd, 1)
        if not chunk:
            return None
        data += chunk
    return data.decode().rstrip("\n")


def decode_xprop_string(s):
    r"""xprop prints UTF8_STRING values with C escapes (\", \\, \NNN octal)."""
    out = bytearray()
    i = 0
    raw = s.encode("utf-8")
    while i < len(raw):
        c = raw[i]
        if c == 0x5C and i + 1 < len(raw):
            nxt = raw[i + 1]
            if 0x30 <= nxt <= 0x37:
                j = i + 1
                while j < len(raw) and j < i + 4 and 0x30 <= raw[j] <= 0x37:
                    j += 1
                out.append(int(raw[i + 1:j], 8))
                i = j
                continue
            out.append(nxt)
            i += 2
            continue
        out.append(c)
        i += 1
    return out.decode("utf-8", errors="replace")


# --- the program ---------------------------------------------------------------------------------

class MovableClock:
    """A faked clock that a test moves while the program runs: libfaketime reads its offset
    from the real clock out of a file at every call (FAKETIME_NO_CACHE), so a test can start the
    program at any time and move the clock only once the window is up. Times are UTC, as the
    session's TZ."""

    def __init__(self, folder, at):
        self.path = os.path.join(folder, "faketime.offset")
        self.set(at)

    def set(self, at):
        offset = (at - datetime.datetime(1970, 1, 1)).total_seconds() - time.time()
        with open(self.path + ".new", "w", encoding="ascii") as f:
            f.write("%+ds\n" % round(offset))
        os.replace(self.path + ".new", self.path)


class Program:
    """One run of a copy of the program in its own folder."""

    def __init__(self, session, folder, clock=None, env=None):
        self.session = session
        self.extra_env = dict(env or {})
        self.folder = folder
        self.exe = os.path.join(folder, "Zumbrelo")
        self.ini = os.path.join(folder, "Zumbrelo.ini")
        self.clock = clock
        self.proc = None
        self.log = None
        # Extra environment (a preloaded shim, a session manager) and a command that runs the
        # program (setpriv to drop to another user).
        self.env_extra = {}
        self.prefix = []
        # Arguments after the program (a restart command's).
        self.args = []

    def start(self):
        env = dict(self.session.env)
        env["QT_QPA_PLATFORM"] = "xcb"
        env.update(self.extra_env)
        if self.clock is not None:
            lib = next((p for p in FAKETIME_LIBS if os.path.exists(p)), None)
            if lib is None:
                raise AssertionError("libfaketime is not installed")
            env["LD_PRELOAD"] = lib
            if isinstance(self.clock, MovableClock):
                env["FAKETIME_TIMESTAMP_FILE"] = self.clock.path
                env["FAKETIME_NO_CACHE"] = "1"
            else:
                env["FAKETIME"] = "@" + self.clock.strftime("%Y-%m-%d %H:%M:%S")
            env["FAKETIME_DONT_FAKE_MONOTONIC"] = "1"
            env["NO_FAKE_STAT"] = "1"
            env["FAKETIME_DONT_RESET"] = "1"
        env.update(self.env_extra)
        self.log = open(os.path.join(self.folder, "program.log"), "wb")
        self.proc = subprocess.Popen(self.prefix + [self.exe] + self.args, cwd=self.folder, env=env,
                                     stdout=self.log,
                                     stderr=subprocess.STDOUT, start_new_session=True)
        return self

    def stop(self):
        kill_group(self.proc)
        self.proc = None
        if self.log:
            self.log.close()
            self.log = None

    def running(self):
        return self.proc is not None and self.proc.poll() is None

    def output(self):
        try:
            with open(os.path.join(self.folder, "program.log"), "rb") as f:
                return f.read().decode("utf-8", errors="replace")
        except OSError:
            return ""

    def windows(self, name=None, visible=True):
        return self.session.search(pid=self.proc.pid, name=name, visible=visible)

    def wait_window(self, name, timeout=TIMEOUT):
        def found():
            if not self.running():
                raise AssertionError("the program ended (code %s) while waiting for %r:\n%s"
                                     % (self.proc.returncode, name, self.output()))
            ws = self.windows(name)
            return ws[0] if ws else None
        return wait_for(found, timeout, what="window %r" % name)

    def wait_main_window(self, title=MAIN_TITLE, timeout=TIMEOUT):
        return self.wait_window(title, timeout)

    def wait_exit(self, timeout=TIMEOUT):
        def ended():
            return self.proc.poll() is not None
        wait_for(ended, timeout, what="the program to end")
        return self.proc.returncode

    def read_ini(self):
        with open(self.ini, "rb") as f:
            return f.read()

    def write_ini(self, data):
        if isinstance(data, list):
            data = ini_bytes(data)
        with open(self.ini, "wb") as f:
            f.write(data)


class E2ETestCase(unittest.TestCase):
    """Each test gets a fresh folder with a copy of the program and, unless share_session says
    otherwise, its own X server."""

    # A window manager that a test class needs whatever ZUMBRELO_WM says (None: ZUMBRELO_WM's).
    wm = None

    def setUp(self):
        self.exe_source = exe_path()
        self.tmp = tempfile.mkdtemp(prefix="zumbrelo-e2e-")
        self.addCleanup(shutil.rmtree, self.tmp, True)
        self.session = XSession(self.tmp, self.wm).start()
        self.addCleanup(self.session.stop)
        # Every message box a test waits for is seen through this watch, so that its "no
        # message box" checks have their positive control.
        self.boxes = Watch(self, "a message box of the program", find_boxes)

    def new_program(self, ini=None, clock=None, sub="app", env=None):
        folder = os.path.join(self.tmp, sub)
        os.makedirs(folder, exist_ok=True)
        exe = os.path.join(folder, "Zumbrelo")
        if not os.path.exists(exe):
            shutil.copy2(self.exe_source, exe)
        prog = Program(self.session, folder, clock, env)
        if ini is not None:
            prog.write_ini(ini)
        return prog

    def launch(self, ini=None, clock=None, sub="app", env=None):
        prog = self.new_program(ini, clock, sub, env).start()
        self.addCleanup(prog.stop)
        return prog

    def start_command(self, prog, log="other.log"):
        """Starts the command in prog.prefix alone (no faked clock, no extra environment) and
        returns its main window."""
        env = dict(self.session.env)
        env["QT_QPA_PLATFORM"] = "xcb"
        prog.log = open(os.path.join(self.tmp, log), "wb")
        prog.proc = subprocess.Popen(prog.prefix, cwd=prog.folder, env=env, stdout=prog.log,
                                     stderr=subprocess.STDOUT, start_new_session=True)
        self.addCleanup(prog.stop)
        return self.wait_main(prog)

    # Message boxes

    def wait_box(self, prog, title=BOX_TITLE, timeout=TIMEOUT):
        """Waits for a message box of the program and returns its window."""
        def found():
            if not prog.running():
                raise AssertionError("the program ended (code %s) while waiting for a message "
                                     "box:\n%s" % (prog.proc.returncode, prog.output()))
            boxes = self.boxes.look(prog, title)
            return boxes[0] if boxes else None
        return wait_for(found, timeout, what="a message box titled %r" % title)

    def see_a_box(self):
        """The box watch's positive control for a test that meets no message box of its own: a
        copy started without a settings file shows its notice that it made one."""
        prog = self.new_program(sub="box-control")
        prog.start()
        try:
            box = self.wait_box(prog)
            self.assertEqual(self.box_text(box),
                             TEXT_FILE_CREATED.format(path=os.path.realpath(prog.ini)))
        finally:
            prog.stop()

    def box_text(self, box, timeout=TIMEOUT):
        """The text of a message box, which the program keeps in the box's _ZUMBRELO_MESSAGE
        property (the box's own label is not visible to X clients)."""
        return wait_for(lambda: self.session.utf8_prop(box, "_ZUMBRELO_MESSAGE"), timeout,
                        what="the text of message box %#x" % box)

    def box_icon(self, box, timeout=TIMEOUT):
        """The kind of icon a message box shows in its top-left corner, from its pixels:
        "error" (red), "information" (blue), None (neither), or the two counts when mixed."""
        def look():
            code, out = self.session.run_bytes(
                ["import", "-window", hex(box), "-crop", "%dx%d+0+0" % (ICON_AREA, ICON_AREA),
                 "+repage", "-depth", "8", "rgb:-"], timeout=20)
            if code != 0 or len(out) != ICON_AREA * ICON_AREA * 3:
                return None
            red = blue = 0
            for i in range(0, len(out), 3):
                r, g, b = out[i], out[i + 1], out[i + 2]
                if r > g + 80 and r > b + 80:
                    red += 1
                elif b > r + 80 and b > g + 20:
                    blue += 1
            # A box not drawn yet is one flat colour.
            return (red, blue) if out != out[:3] * (ICON_AREA * ICON_AREA) else None
        red, blue = wait_for(look, timeout, what="message box %#x to be drawn" % box)
        if red >= 20 and blue == 0:
            return "error"
        if blue >= 20 and red == 0:
            return "information"
        return None if red + blue == 0 else (red, blue)

    def wait_main(self, prog, timeout=TIMEOUT):
        def found():
            if not prog.running():
                raise AssertionError("the program ended (code %s) while waiting for its main "
                                     "window:\n%s" % (prog.proc.returncode, prog.output()))
            return find_main(prog)
        return wait_for(found, timeout, what="the main window")

    def title(self, wid):
        return self.session.utf8_prop(wid, "_NET_WM_NAME")

    def open_dialog(self, prog, main):
        """Return on the main window's default button (the settings button); returns the settings
        dialog once it is mapped and active."""
        wait_for(lambda: self.is_viewable(main), what="the main window to map")
        self.session.activate(main)
        self.session.key("Return")
        dlg = prog.wait_window(DIALOG_TITLE)
        wait_for(lambda: self.is_viewable(dlg), what="the dialog to map")
        self.session.activate(dlg)
        return dlg

    def wait_title(self, wid, expected, timeout=TIMEOUT):
        wait_for(lambda: self.title(wid) == expected, timeout,
                 what="the title %r (now %r)" % (expected, self.title(wid)))

    def is_viewable(self, wid):
        info = self.session.wininfo(wid)
        return info is not None and info["map"] == "IsViewable"

    def dismiss_box(self, prog, wid):
        self.session.activate(wid)
        self.session.key("Return")
        wait_for(lambda: wid not in prog.windows(), what="the message box to close")

    def close_window(self, prog, wid):
        """A close request as a task bar or the close box sends it."""
        self.session.run(["wmctrl", "-i", "-c", hex(wid)], check=False)

    def run_installed_as_root(self, exe, home):
        """Runs an installed copy as root, with home as root's home folder, through its first
        start and a close; returns the settings file it made (root may write anywhere, yet an
        installed copy keeps its file in the per-user folder)."""
        prog = Program(self.session, self.tmp)
        prog.exe = exe
        prog.ini = os.path.join(home, ".config", "zumbrelo", "zumbrelo.ini")
        prog.env_extra = {"HOME": home, "XDG_CONFIG_HOME": os.path.join(home, ".config")}
        prog.start()
        self.addCleanup(prog.stop)
        box = self.wait_box(prog)
        self.assertEqual(self.box_text(box), TEXT_FILE_CREATED.format(path=prog.ini))
        self.dismiss_box(prog, box)
        main = self.wait_main(prog)
        wait_for(lambda: self.is_viewable(main), what="the main window to map")
        self.close_window(prog, main)
        self.assertEqual(prog.wait_exit(), 0)
        self.assertTrue(os.path.isfile(prog.ini))
        return prog.ini


# --- the main window's layout ------------------------------------------------------------------

# Designed client width; Panel4 (the two buttons) follows the right edge.
DESIGNED_CLIENT_WIDTH = 338


def control_point(name, client_width):
    """The middle of a control of the main window, relative to the client area's origin, from
    the form layout (parent panel offset plus the control's own place)."""
    right = client_width - DESIGNED_CLIENT_WIDTH  # how far right-anchored controls moved
    places = {
        # name: (left, top, width, height) in client coordinates
        "LblByeTimes": (1 + 0, 1 + 3, 72, 12),
        "Label1": (1 + 108, 1 + 4, 12, 12),
        "EdtPastY": (1 + 86, 1 + 0, 21, 18),
        "EdtPastS": (1 + 272, 1 + 0, 19, 18),
        "Label6": (1 + 292, 1 + 4, 12, 12),
        "LblFreeCigs": (1 + 0, 22 + 4, 92, 12),
        "EdtFreeCigs": (1 + 108, 22 + 0, 77, 20),
        "EdtFreeYens": (1 + 108, 22 + 20, 77, 20),
        "Label7": (1 + 188, 22 + 4, 12, 12),
        "EdtLifeD": (1 + 100, 64 + 0, 29, 19),
        "LblLongerLife": (1 + 0, 64 + 4, 59, 12),
        "BareForm": (206, 40, 60, 20),
        "BtnGoConf": (278 + right + 2, 22 + 0, 50, 19),
        "BtnClip": (278 + right + 2, 22 + 19, 50, 20),
    }
    left, top, width, height = places[name]
    return left + width // 2, top + height // 2


def find_main(prog):
    """The program's main window: its visible top-level that is neither a message box nor the
    settings dialog."""
    s = prog.session
    for wid in prog.windows():
        types = s.atoms(wid, "_NET_WM_WINDOW_TYPE")
        # The panel icon's window (docked in an XEmbed tray) is an override type.
        if "_NET_WM_WINDOW_TYPE_DIALOG" in types or "_KDE_NET_WM_WINDOW_TYPE_OVERRIDE" in types:
            continue
        if s.utf8_prop(wid, "_NET_WM_NAME") == DIALOG_TITLE:
            continue
        return wid
    return None


def find_boxes(prog, title=BOX_TITLE):
    """Visible message boxes of the program: dialog-type windows with the given title."""
    s = prog.session
    return [w for w in prog.windows(title)
            if "_NET_WM_WINDOW_TYPE_DIALOG" in s.atoms(w, "_NET_WM_WINDOW_TYPE")]


# The exit code of a module whose every test skipped; CTest shows it as skipped
# (SKIP_RETURN_CODE), and the test command fails on a skip that the allow-list does not name.
SKIP_EXIT = 77
ALLOW_LIST = os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))),
                          "allowed-skips.txt")


def allowed_skips():
    with open(ALLOW_LIST, encoding="utf-8") as f:
        return {line.partition(":")[0].strip() for line in f
                if line.strip() and not line.startswith("#")}


def main():
    """Runs the calling module's tests. A module that skipped only some of its tests fails, since
    CTest would show it as passed; ZUMBRELO_ALLOW_SKIPS=1 turns that failure into a skip."""
    import __main__
    module = os.path.splitext(os.path.basename(__main__.__file__))[0]
    result = unittest.main(verbosity=2, exit=False).result
    if not result.wasSuccessful():
        sys.exit(1)
    allowed = allowed_skips()
    skipped = [(test.id().replace("__main__.", module + ".", 1), why)
               for test, why in result.skipped]
    skipped = [(name, why) for name, why in skipped if name not in allowed]
    if not skipped:
        sys.exit(0)
    for name, why in skipped:
        print("SKIPPED %s: %s" % (name, why), file=sys.stderr)
    if len(skipped) == result.testsRun:
        sys.exit(SKIP_EXIT)
    if os.environ.get("ZUMBRELO_ALLOW_SKIPS") == "1":
        print("%d of %d tests skipped (allowed by ZUMBRELO_ALLOW_SKIPS=1)"
              % (len(skipped), result.testsRun), file=sys.stderr)
        sys.exit(SKIP_EXIT)
    print("FAIL: %d of %d tests skipped; a skip is a failure unless tests/allowed-skips.txt "
          "names it" % (len(skipped), result.testsRun), file=sys.stderr)
    sys.exit(1)
