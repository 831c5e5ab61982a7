# SPDX-License-Identifier: GPL-3.0-or-later
"""The desktop services that the end-to-end tests of notifications and accessibility need: a
private session bus (dbus-run-session), a real notification daemon (dunst) on the test's X display
and the accessibility bus that Qt and pyatspi meet on.
"""

import json
import os
import subprocess
import time

from waits import kill_group, SYSTEM_PYTHON, TIMEOUT, wait_for


class SessionBus:
    """A session bus of its own: dbus-run-session runs a shell that reports the bus address and
    then waits; ending the shell ends the bus."""

    def __init__(self, env):
        self.env = dict(env)
        self.proc = None
        self.address = None

    def start(self):
        self.proc = subprocess.Popen(
            ["dbus-run-session", "--", "sh", "-c",
             'echo "$DBUS_SESSION_BUS_ADDRESS"; exec sleep 100000'],
            env=self.env, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
            start_new_session=True)
        line = self.proc.stdout.readline().decode().strip()
        if not line:
            raise AssertionError("dbus-run-session reported no bus address")
        self.address = line
        return self

    def stop(self):
        if self.proc is not None:
            self.proc.stdout.close()
        kill_group(self.proc)
        self.proc = None

    def apply(self, env):
        """env with this bus as the session bus."""
        env = dict(env)
        env["DBUS_SESSION_BUS_ADDRESS"] = self.address
        return env


DUNSTRC = """[global]
    history_length = 50
    sticky_history = yes
[urgency_low]
    timeout = 0
[urgency_normal]
    timeout = 0
[urgency_critical]
    timeout = 0
"""


class Dunst:
    """The notification daemon; what it received is read with dunstctl."""

    def __init__(self, workdir, env):
        self.env = dict(env)
        self.config = os.path.join(workdir, "dunstrc")
        self.proc = None

    def start(self):
        with open(self.config, "w") as f:
            f.write(DUNSTRC)
        self.proc = subprocess.Popen(["dunst", "-config", self.config], env=self.env,
                                     stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                                     start_new_session=True)
        wait_for(self._serving, what="dunst to serve org.freedesktop.Notifications")
        return self

    def _serving(self):
        if self.proc.poll() is not None:
            raise AssertionError("dunst ended (code %s)" % self.proc.returncode)
        # Asked without activating the service, which would start a dunst of the bus's own.
        res = subprocess.run(
            ["dbus-send", "--session", "--print-reply=literal", "--dest=org.freedesktop.DBus",
             "/org/freedesktop/DBus", "org.freedesktop.DBus.NameHasOwner",
             "string:org.freedesktop.Notifications"],
            env=self.env, capture_output=True, timeout=10)
        return res.returncode == 0 and b"true" in res.stdout

    def stop(self):
        kill_group(self.proc)
        self.proc = None

    def received(self):
        """Every notification received so far, as dicts with appname, summary, body and icon:
        the shown ones are closed first, since only closed ones are in the history."""
        # A history that cannot be read raises: an empty one would pass "nothing was shown".
        subprocess.run(["dunstctl", "close-all"], env=self.env, capture_output=True, timeout=10,
                       check=True)
        res = subprocess.run(["dunstctl", "history"], env=self.env, capture_output=True,
                             timeout=10)
        if res.returncode != 0:
            raise AssertionError("dunstctl history failed (%d): %s"
                                 % (res.returncode, res.stderr.decode(errors="replace")))
        data = json.loads(res.stdout)
        items = data["data"][0] if data.get("data") else []
        fields = ("appname", "summary", "body", "icon_path")
        return [{k: item[k]["data"] for k in fields if k in item} for item in items]


def accessibility_env(env):
    """The program's environment with Qt's AT-SPI bridge switched on."""
    env = dict(env)
    env.pop("NO_AT_BRIDGE", None)
    env["QT_LINUX_ACCESSIBILITY_ALWAYS_ON"] = "1"
    env["QT_ACCESSIBILITY"] = "1"
    return env


WALKER = os.path.join(os.path.dirname(os.path.abspath(__file__)), "atspi_walk.py")


def accessible_tree(env, pid, timeout=TIMEOUT):
    """The accessible objects of the program with process id pid, read over AT-SPI by a separate
    Python (pyatspi keeps its bus connection for the life of the process): a list of dicts with
    role, name, text and value, in tree order."""
    deadline = time.monotonic() + timeout
    last = None
    while True:
        res = subprocess.run([SYSTEM_PYTHON, WALKER, str(pid)], env=env, capture_output=True,
                             timeout=60)
        if res.returncode == 0:
            nodes = json.loads(res.stdout)
            if nodes:
                return nodes
        last = res.stderr.decode(errors="replace")
        if time.monotonic() > deadline:
            raise AssertionError("no accessible tree of the program: %s" % last)
        time.sleep(0.3)
