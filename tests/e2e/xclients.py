# SPDX-License-Identifier: GPL-3.0-or-later
"""The X session of a test: a private Xvfb display with a window manager (ZUMBRELO_WM, openbox
by default), and the X clients (xprop, xwininfo, xdotool, wmctrl, ImageMagick, xclip) that read
and drive it as a user and a task bar do.

Environment:
  ZUMBRELO_ARTIFACTS  folder for screenshots (optional)
  ZUMBRELO_WM         the window manager: openbox (default), xfwm4, mutter or metacity, or a
                      Wayland desktop with the program on its XWayland: mutter-wayland or
                      kwin-wayland
"""

import os
import re
import select
import signal
import subprocess
import time

from waits import SYSTEM_PYTHON, TIMEOUT, kill_group, read_line, wait_for

XPING = os.path.join(os.path.dirname(os.path.abspath(__file__)), "xping.py")

def artifacts_dir():
    d = os.environ.get("ZUMBRELO_ARTIFACTS")
    if not d:
        return None
    os.makedirs(d, exist_ok=True)
    return d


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


# The test's session bus: a session bus's rules, listening in the abstract namespace, with no
# service directories.
SESSION_BUS_CONFIG = """<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <keep_umask/>
  <listen>unix:tmpdir=/tmp</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
"""


# Window managers that take the task-bar entry from every utility window; there a main window
# with a task-bar entry stays a normal window, whatever its title bar.
UTILITY_LOSES_ENTRY = ("mutter", "metacity", "mutter-wayland")


# The Wayland desktops, whose compositors bring their own X server (real_desktops.py).
COMPOSITORS = ("mutter-wayland", "kwin-wayland")


# Every way xwininfo, xprop and xdotool say that a window went away under them: xwininfo's own
# messages, and the X errors (BadWindow, BadDrawable) in Xlib's and xcb's spellings.
VANISHED = re.compile(r"No such window|Can't get translated coordinates|Can't get window "
                      r"attributes|Can't query window tree|Can't get frame geometry|"
                      r"Bad ?Window|Bad ?Drawable")


def window_manager():
    name = os.environ.get("ZUMBRELO_WM") or "openbox"
    if name not in WINDOW_MANAGERS and name not in COMPOSITORS:
        raise RuntimeError("ZUMBRELO_WM=%s: not one of %s" % (name, ", ".join(WINDOW_MANAGERS)))
    return name


def private_env(home, runtime, also_drop=()):
    """This process's environment without the desktop's own session: a home and runtime folder
    of the test's, UTF-8, UTC, and no bus, display or session manager of the machine's."""
    env = {k: v for k, v in os.environ.items()
           if not k.startswith(("QT_", "XDG_", "WAYLAND", "FAKETIME", "LD_PRELOAD",
                                "DBUS_SESSION_BUS", "SESSION_MANAGER") + tuple(also_drop))}
    env.update({
        "HOME": home,
        "XDG_RUNTIME_DIR": runtime,
        "XDG_CONFIG_HOME": os.path.join(home, ".config"),
        "LANG": "C.UTF-8",
        "LC_ALL": "C.UTF-8",
        "TZ": "UTC",
        "NO_AT_BRIDGE": "1",
    })
    return env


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

        env = private_env(home, runtime)
        env["DISPLAY"] = self.display
        env["DBUS_SESSION_BUS_ADDRESS"] = self._start_bus(env)
        self.env = env

        self.wm = self.wm or window_manager()
        wm = subprocess.Popen(
            WINDOW_MANAGERS[self.wm], env=env, stdout=subprocess.DEVNULL,
            stderr=subprocess.DEVNULL, start_new_session=True)
        self.procs.append(wm)
        wait_for(lambda: self._wm_ready(wm), what="%s to manage the display" % self.wm)
        return self

    def _start_bus(self, env):
        """A session bus of the test's own, as a desktop session gives each of its programs:
        without one, libdbus autolaunches a daemon through X11 (dbus-x11) that nothing ends.
        It activates no service, so that what a machine has installed stays out of the test."""
        config = os.path.join(self.workdir, "session-bus.conf")
        with open(config, "w", encoding="ascii") as f:
            f.write(SESSION_BUS_CONFIG)
        bus = subprocess.Popen(["dbus-daemon", "--config-file=" + config, "--nofork",
                                "--print-address=1"], env=env, stdout=subprocess.PIPE,
                               stderr=subprocess.DEVNULL, start_new_session=True)
        self.procs.append(bus)
        address = read_line(bus.stdout, TIMEOUT)
        bus.stdout.close()
        if not address:
            raise RuntimeError("the session bus reported no address")
        return address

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
        the window it asked about is gone; raises when the client itself failed, so that
        "nothing there" never stands for "could not look". A window that the client met on its
        way (a frame dropped as a window unmapped, a window gone between two requests of a
        search) makes it look again."""
        asked = int(args[args.index("-id") + 1], 0) if "-id" in args else None
        for attempt in range(tries):
            res = subprocess.run(args, env=self.env, capture_output=True, timeout=10)
            err = res.stderr.decode(errors="replace")
            if res.returncode == 0 and not VANISHED.search(err):
                return res.stdout.decode("utf-8", errors="replace")
            if res.returncode != 0 and not err.strip():
                return ""
            if not VANISHED.search(err):
                break
            named = [int(i, 16) for i in re.findall(r"(0x[0-9a-fA-F]+)", err)]
            if asked is not None and (asked in named or self._gone(asked)):
                return ""
            if attempt + 1 < tries:
                time.sleep(0.05)
        raise AssertionError("%s failed (%d): %s" % (" ".join(args), res.returncode, err))

    def _gone(self, wid):
        """Whether the server knows no window wid (asked on its own, so nothing else can vanish
        under the question)."""
        res = subprocess.run(["xprop", "-id", str(wid), "-notype", "WM_STATE"], env=self.env,
                             capture_output=True, timeout=10)
        return res.returncode != 0 and b"BadWindow" in res.stderr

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
                "map": state.group(1) if state else "?",
                "override": "Override Redirect State: yes" in out}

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

    def caught_up(self, wid):
        """Returns once the client of wid has handled every X event sent to it before now."""
        res = subprocess.run([SYSTEM_PYTHON, XPING, str(wid), str(TIMEOUT)], env=self.env,
                             capture_output=True, timeout=TIMEOUT + 10)
        if res.returncode != 0:
            raise AssertionError("the client of 0x%x did not answer a ping: %s"
                                 % (wid, res.stderr.decode(errors="replace")))

    def move(self, wid, x, y):
        """Moves the window as a user would; returns its new outer bounds once its client has
        seen them, so that what the program saves next is the move's."""
        before = self.outer_bounds(wid)[:2]
        self.run(["xdotool", "windowmove", str(wid), str(x), str(y)])
        wait_for(lambda: self.outer_bounds(wid)[:2] != before, what="the window to move")

        def seen():
            bounds = self.outer_bounds(wid)
            self.caught_up(wid)
            return bounds if self.outer_bounds(wid) == bounds else None
        return wait_for(seen, what="the move to settle")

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


