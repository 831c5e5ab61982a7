# SPDX-License-Identifier: GPL-3.0-or-later
"""The desktops that people run, started headless for the end-to-end tests: GNOME's mutter and
KDE's KWin as Wayland compositors with the program on their XWayland, and the Xfce pieces
(xfce4-panel's StatusNotifierItem host, xfce4-session, xfce4-clipman, xfce4-notifyd) beside
tint2's XEmbed tray.

Each piece runs in its own process group, on a private session bus where it needs one, and is
ended with its group, so nothing of a run stays behind.
"""

import os
import re
import shutil
import signal
import subprocess
import time

from case import E2ETestCase
from waits import kill_group, wait_for
import xclients

# The Wayland compositors: each brings its own X server (XWayland) and picks its display itself.
COMPOSITORS = xclients.COMPOSITORS

# KWin with the decoration that Plasma ships by default.
KWINRC = """[org.kde.kdecoration2]
library=org.kde.breeze
theme=Breeze
"""


def _base_env(workdir):
    home = os.path.join(workdir, "home")
    os.makedirs(home, exist_ok=True)
    runtime = os.path.join(workdir, "runtime")
    os.makedirs(runtime, mode=0o700, exist_ok=True)
    return xclients.private_env(home, runtime, also_drop=("DISPLAY", "XAUTHORITY"))


def _kwin_binary(workdir):
    """Debian's kwin_wayland carries a file capability (cap_sys_resource, to raise its own
    scheduling limits); where the sandbox's bounding set lacks it, as in CI's container, the exec
    fails with EPERM. A copy without the capability runs the same code."""
    copy = os.path.join(workdir, "kwin_wayland")
    if not os.path.exists(copy):
        # copyfile copies no extended attributes, so the copy has no capability.
        shutil.copyfile(shutil.which("kwin_wayland") or "/usr/bin/kwin_wayland", copy)
        os.chmod(copy, 0o755)
    return copy


def start_compositor(session):
    """Starts session.wm (one of COMPOSITORS) headless on a private session bus and fills in
    session.display and session.env for the program, which runs on the compositor's XWayland."""
    env = _base_env(session.workdir)
    # One private session bus for the compositor and every client of the display, so that no
    # client starts a bus of its own through the X server (dbus-x11's autolaunch), which would
    # outlive the run.
    import desktop
    bus = desktop.SessionBus(env).start()
    session.procs.append(bus.proc)
    env = bus.apply(env)
    log_path = os.path.join(session.workdir, "%s.log" % session.wm)
    log = open(log_path, "wb")
    if session.wm == "mutter-wayland":
        command = ["mutter", "--wayland", "--headless",
                   "--virtual-monitor", "1280x800", "--sm-disable"]
    else:
        config = env["XDG_CONFIG_HOME"]
        os.makedirs(config, exist_ok=True)
        with open(os.path.join(config, "kwinrc"), "w") as f:
            f.write(KWINRC)
        # KWin hands DISPLAY and XAUTHORITY of its XWayland to the session program it starts;
        # that program writes them down and waits.
        facts = os.path.join(session.workdir, "kwin-display")
        script = os.path.join(session.workdir, "kwin-session.sh")
        with open(script, "w") as f:
            f.write("#!/bin/sh\nprintf '%%s\\n%%s\\n' \"$DISPLAY\" \"$XAUTHORITY\" > %s.new\n"
                    "mv %s.new %s\nexec sleep 100000\n" % (facts, facts, facts))
        os.chmod(script, 0o755)
        command = [_kwin_binary(session.workdir), "--virtual",
                   "--xwayland", "--width", "1280", "--height", "800", "--no-lockscreen",
                   "--exit-with-session", script]
    # KWin draws its decorations outside the X server: a picture of a framed window comes from
    # its screenshot interface, which it opens to any client in a test run.
    compositor_env = dict(env, KWIN_SCREENSHOT_NO_PERMISSION_CHECKS="1")
    proc = subprocess.Popen(command, env=compositor_env, stdout=log, stderr=subprocess.STDOUT,
                            start_new_session=True)
    log.close()
    session.procs.append(proc)

    def display_known():
        if proc.poll() is not None:
            raise RuntimeError("%s ended at its start (%d): %s"
                               % (session.wm, proc.returncode, _tail(log_path)))
        if session.wm == "mutter-wayland":
            with open(log_path, "rb") as f:
                found = re.search(rb"Using public X11 display (:\d+)", f.read())
            if not found:
                return None
            display = found.group(1).decode()
            runtime = env["XDG_RUNTIME_DIR"]
            auths = [n for n in os.listdir(runtime) if n.startswith(".mutter-Xwaylandauth")]
            if not auths:
                return None
            return display, os.path.join(runtime, auths[0])
        try:
            with open(os.path.join(session.workdir, "kwin-display")) as f:
                lines = f.read().splitlines()
        except OSError:
            return None
        return (lines[0], lines[1]) if len(lines) >= 2 and lines[0] else None

    display, xauthority = wait_for(display_known, timeout=60,
                                   what="%s to start its XWayland" % session.wm)
    env.update({"DISPLAY": display, "XAUTHORITY": xauthority, "WAYLAND_DISPLAY": "wayland-0"})
    env.pop("KWIN_SCREENSHOT_NO_PERMISSION_CHECKS", None)
    session.display = display
    session.env = env
    # XWayland starts with the compositor's window manager already on it; the program's first
    # map must not come before the X server answers.
    wait_for(lambda: session.run(["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"], check=False)
             .find("window id #") >= 0, timeout=60,
             what="%s to manage its XWayland display" % session.wm)
    return session


# Asks KWin for a picture of an area of the screen (org.kde.KWin.ScreenShot2 over a pipe) and
# writes its rows as raw BGRA; prints the width and height.
KWIN_SHOT = """
import os, sys, dbus
x, y, w, h, out = [int(a) for a in sys.argv[1:5]] + [sys.argv[5]]
shot = dbus.Interface(dbus.SessionBus().get_object("org.kde.KWin", "/org/kde/KWin/ScreenShot2"),
                      "org.kde.KWin.ScreenShot2")
r, wfd = os.pipe()
meta = shot.CaptureArea(x, y, w, h, {"native-resolution": True}, dbus.types.UnixFd(wfd))
os.close(wfd)
data = b""
while True:
    chunk = os.read(r, 1 << 16)
    if not chunk:
        break
    data += chunk
W, H, S = int(meta["width"]), int(meta["height"]), int(meta["stride"])
with open(out, "wb") as f:
    f.write(b"".join(data[i * S:i * S + W * 4] for i in range(H)))
print(W, H)
"""


def framed_screenshot(session, wid, path):
    """A picture of a window with its frame, as a user sees it; None when none could be made.
    Under KWin the frame exists only in the compositor, elsewhere it is an X window."""
    if session.wm != "kwin-wayland":
        return session.screenshot(wid, os.path.basename(path)) if path else None
    x, y, w, hh = session.outer_bounds(wid)
    raw = os.path.join(session.workdir, "kwin-shot.raw")
    import desktop
    res = subprocess.run([desktop.SYSTEM_PYTHON, "-c", KWIN_SHOT, str(x), str(y), str(w),
                          str(hh), raw], env=session.env, capture_output=True, text=True,
                         timeout=30)
    if res.returncode != 0:
        return None
    width, height = res.stdout.split()[-2:]
    res = subprocess.run(["convert", "-size", "%sx%s" % (width, height), "-depth", "8",
                          "bgra:" + raw, path], capture_output=True, timeout=30)
    return path if res.returncode == 0 else None


def _tail(path, lines=20):
    try:
        with open(path, "rb") as f:
            return b"\n".join(f.read().splitlines()[-lines:]).decode(errors="replace")
    except OSError:
        return ""


class Daemon:
    """One desktop program started beside the program under test, in its own process group,
    ended with it."""

    def __init__(self, session, command, name, env=None):
        self.session = session
        self.name = name
        self.log_path = os.path.join(session.workdir, "%s.log" % name)
        full_env = dict(session.env)
        full_env.update(env or {})
        with open(self.log_path, "wb") as log:
            self.proc = subprocess.Popen(command, env=full_env, stdout=log,
                                         stderr=subprocess.STDOUT, start_new_session=True)

    def running(self):
        return self.proc.poll() is None

    def log(self, lines=200):
        """The last lines of what it printed (None: everything)."""
        if lines is None:
            with open(self.log_path, "rb") as f:
                return f.read().decode(errors="replace")
        return _tail(self.log_path, lines)

    def stop(self):
        if self.proc is not None:
            kill_group(self.proc, signal.SIGTERM)
            try:
                self.proc.wait(timeout=5)
            except subprocess.TimeoutExpired:
                pass
            kill_group(self.proc)
            self.proc = None


def no_process_left(workdir):
    """The processes that still run with a file of workdir open as their working folder or
    that name it on their command line (a daemon of the run left behind)."""
    left = []
    for pid in os.listdir("/proc"):
        if not pid.isdigit() or int(pid) == os.getpid():
            continue
        try:
            with open("/proc/%s/cmdline" % pid, "rb") as f:
                cmd = f.read().replace(b"\0", b" ").decode(errors="replace")
            with open("/proc/%s/environ" % pid, "rb") as f:
                environ = f.read()
        except OSError:
            continue
        if workdir in cmd or workdir.encode() in environ:
            left.append("%s %s" % (pid, cmd))
    return left


def frame_extents(session, wid):
    """_NET_FRAME_EXTENTS of a window as (left, right, top, bottom), or None."""
    out = session.query(["xprop", "-id", hex(wid), "_NET_FRAME_EXTENTS"])
    found = re.search(r"=\s*(\d+),\s*(\d+),\s*(\d+),\s*(\d+)", out)
    return tuple(int(g) for g in found.groups()) if found else None


def client_geometry(session, wid):
    """The client area's width and height (xwininfo)."""
    out = session.query(["xwininfo", "-id", hex(wid)])
    w = re.search(r"Width:\s*(\d+)", out)
    hh = re.search(r"Height:\s*(\d+)", out)
    return (int(w.group(1)), int(hh.group(1))) if w and hh else None


class DesktopCase(E2ETestCase):
    """A test on a private session bus that every daemon and the program share."""

    def setUp(self):
        super().setUp()
        import desktop
        # A Wayland desktop's display has its private bus already, the compositor's own.
        self.bus = None
        if self.session.wm not in COMPOSITORS:
            self.bus = desktop.SessionBus(self.session.env).start()
            self.addCleanup(self.bus.stop)
            self.session.env = self.bus.apply(self.session.env)
        self.daemons = []
        # Last cleanup to run: nothing of the run may be left.
        self.addCleanup(self.assert_nothing_left)

    def assert_nothing_left(self):
        """Ends the daemons, the bus and the display, then finds no process of the run."""
        for daemon in self.daemons:
            daemon.stop()
        if self.bus is not None:
            self.bus.stop()
        self.session.stop()
        wait_for(lambda: not no_process_left(self.tmp), timeout=10,
                 what="every process of the run to end (left: %s)" % no_process_left(self.tmp))

    def daemon(self, command, name, env=None):
        d = Daemon(self.session, command, name, env)
        self.daemons.append(d)
        return d


# xfce4-session's settings for a test: no ssh or gpg agent (each leaves the manager's process
# group as a daemon, so a manager that is killed would leave it running), no log-out prompt,
# and the session that a start without a saved one runs: the commands given, in the failsafe
# session's place (whose window manager, panel and desktop the harness's own display has no use
# for).
XFCE4_SESSION_XML = """<?xml version="1.0" encoding="UTF-8"?>
<channel name="xfce4-session" version="1.0">
  <property name="general" type="empty">
    <property name="FailsafeSessionName" type="string" value="Test"/>
    <property name="SessionName" type="string" value="Default"/>
    <property name="SaveOnExit" type="bool" value="true"/>
    <property name="PromptOnLogout" type="bool" value="false"/>
  </property>
  <property name="startup" type="empty">
    <property name="ssh-agent" type="empty">
      <property name="enabled" type="bool" value="false"/>
    </property>
    <property name="gpg-agent" type="empty">
      <property name="enabled" type="bool" value="false"/>
    </property>
  </property>
  <property name="sessions" type="empty">
    <property name="Test" type="empty">
      <property name="IsFailsafe" type="bool" value="true"/>
      <property name="Count" type="int" value="%(count)d"/>
%(clients)s
    </property>
  </property>
</channel>
"""

XFCE4_SESSION_CLIENT = """      <property name="Client%(n)d_Command" type="array">
%(values)s
      </property>
      <property name="Client%(n)d_Priority" type="int" value="50"/>
      <property name="Client%(n)d_PerScreen" type="bool" value="false"/>"""


class XfceSession:
    """xfce4-session on the test's display and session bus, with a home of the test's own.
    XFSM_VERBOSE makes it write what it does, each client's registration and the end of a wait
    for one ("failed to register in time"), to ~/.xfce4-session.verbose-log, which each start
    begins afresh. Every autostart entry of the system is hidden in the test's own autostart
    folder, so it starts nothing beside the session's own clients."""

    NAME = "org.xfce.SessionManager"
    PATH = "/org/xfce/SessionManager"
    IFACE = "org.xfce.Session.Manager"
    # GetState's answers (XfsmManagerState).
    STARTUP, IDLE = 0, 1

    def __init__(self, case, first_session):
        """first_session: the commands (argument lists) that a start without a saved session
        runs."""
        from xml.sax.saxutils import quoteattr
        self.case = case
        self.env = case.session.env
        self.home = self.env["HOME"]
        self.daemon = None
        self.runs = 0
        channel = os.path.join(self.env["XDG_CONFIG_HOME"], "xfce4", "xfconf",
                               "xfce-perchannel-xml")
        os.makedirs(channel, exist_ok=True)
        clients = "\n".join(XFCE4_SESSION_CLIENT % {
            "n": n, "values": "\n".join('        <value type="string" value=%s/>' % quoteattr(a)
                                        for a in command)}
            for n, command in enumerate(first_session))
        with open(os.path.join(channel, "xfce4-session.xml"), "w") as f:
            f.write(XFCE4_SESSION_XML % {"count": len(first_session), "clients": clients})
        autostart = os.path.join(self.env["XDG_CONFIG_HOME"], "autostart")
        os.makedirs(autostart, exist_ok=True)
        for folder in (self.env.get("XDG_CONFIG_DIRS") or "/etc/xdg").split(":"):
            system = os.path.join(folder, "autostart")
            for name in os.listdir(system) if os.path.isdir(system) else []:
                if name.endswith(".desktop"):
                    with open(os.path.join(autostart, name), "w") as f:
                        f.write("[Desktop Entry]\nType=Application\nName=%s\nHidden=true\n"
                                % name)

    @property
    def log_path(self):
        return os.path.join(self.home, ".xfce4-session.verbose-log")

    def log(self):
        """What this run of the manager has written so far."""
        try:
            with open(self.log_path, "rb") as f:
                return f.read().decode(errors="replace")
        except OSError:
            return ""

    def session_file(self):
        """The saved session of this display, ~/.cache/sessions/xfce4-session-HOST:DISPLAY (the
        save before it is kept beside it as .bak)."""
        import socket
        display = self.env["DISPLAY"].split(".")[0]
        return os.path.join(self.home, ".cache", "sessions",
                            "xfce4-session-%s%s" % (socket.gethostname(), display))

    def start(self):
        """Starts the manager and waits until it has started its session: every client it
        started has registered or been given up on."""
        if os.path.exists(self.log_path):
            os.remove(self.log_path)
        self.runs += 1
        self.daemon = self.case.daemon(
            ["xfce4-session"], "xfce4-session-%d" % self.runs,
            env={"XFSM_VERBOSE": "1"})
        began = time.monotonic()
        wait_for(lambda: self.state() == self.IDLE, timeout=60,
                 what="xfce4-session to start its session")
        self.startup_seconds = time.monotonic() - began
        return self

    def call(self, method, *args, check=True):
        """A method of the manager's D-Bus interface; dbus-send's literal answer."""
        res = subprocess.run(
            ["dbus-send", "--session", "--print-reply=literal", "--dest=" + self.NAME,
             self.PATH, "%s.%s" % (self.IFACE, method)] + list(args),
            env=self.env, capture_output=True, timeout=30)
        if check and res.returncode != 0:
            raise AssertionError("%s failed: %s" % (method, res.stderr.decode(errors="replace")))
        return res.stdout.decode(errors="replace") if res.returncode == 0 else None

    def state(self):
        if not self.daemon.running():
            raise AssertionError("xfce4-session ended (%s): %s"
                                 % (self.daemon.proc.returncode, self.daemon.log()[-500:]))
        out = self.call("GetState", check=False)
        found = re.search(r"uint32 (\d+)", out or "")
        return int(found.group(1)) if found else None

    def clients(self):
        """The clients registered now: {id: its Program property}."""
        found = {}
        for path in re.findall(r"/org/xfce/SessionClients/\S+", self.call("ListClients")):
            answers = []
            for method in ("GetID", "GetAllSmProperties"):
                res = subprocess.run(
                    ["dbus-send", "--session", "--print-reply", "--dest=" + self.NAME, path,
                     "org.xfce.Session.Client." + method],
                    env=self.env, capture_output=True, timeout=30)
                answers.append(res.stdout.decode(errors="replace") if res.returncode == 0
                               else "")
            client_id = re.search(r'string "([^"]+)"', answers[0])
            program = re.search(r'string "Program"\s+variant\s+string "([^"]*)"', answers[1])
            if client_id:
                found[client_id.group(1)] = program.group(1) if program else None
        return found

    def logout(self):
        """A log-out without a dialog that saves the session; returns once the manager, which
        ends every client first, has ended."""
        self.call("Logout", "boolean:false", "boolean:true")
        proc = self.daemon.proc
        wait_for(lambda: proc.poll() is not None, timeout=60,
                 what="xfce4-session to end at the log-out (%s)" % self.log()[-800:])
        self.daemon.stop()
