# SPDX-License-Identifier: GPL-3.0-or-later
"""The program under test: a copy in a fresh folder, started on the test's display, under a
faked clock when the test asks for one.

Environment:
  ZUMBRELO_EXE        the built program (required)
"""

import datetime
import os
import subprocess
import time
import unittest

import inifiles
from layout import MAIN_TITLE
from waits import TIMEOUT, kill_group, wait_for

FAKETIME_LIBS = (
    "/usr/lib/x86_64-linux-gnu/faketime/libfaketime.so.1",
    "/usr/lib/aarch64-linux-gnu/faketime/libfaketime.so.1",
    "/usr/lib/faketime/libfaketime.so.1",
)

# A command prefix that runs what follows as another user, nobody, with no groups.
NOBODY = ["setpriv", "--reuid=nobody", "--regid=nogroup", "--clear-groups", "--"]


def needs_root(why):
    """Marks a test that only root can run (another user, a mount): for anyone else it skips
    with the reason, as a contributor's run allows (ZUMBRELO_ALLOW_SKIPS=1)."""
    return unittest.skipUnless(os.geteuid() == 0, "needs root " + why)


def exe_path():
    exe = os.environ.get("ZUMBRELO_EXE", "")
    if not exe or not os.path.isfile(exe):
        raise AssertionError("ZUMBRELO_EXE does not name the built program: %r" % exe)
    return exe


class MovableClock:
    """A faked clock that a test moves while the program runs: libfaketime reads its offset
    from the real clock out of a file at every call (FAKETIME_NO_CACHE), so a test can start the
    program at any time and move the clock only once the window is up. Times are UTC, as the
    session's TZ."""

    def __init__(self, folder, at):
        self.path = os.path.join(folder, "faketime.offset")
        self.set(at)

    def set(self, at):
        """From now on the faked clock reads at, to the microsecond: a whole-second offset
        could leave it up to half a second before a minute the test waits for."""
        offset = (at - datetime.datetime(1970, 1, 1)).total_seconds() - time.time()
        with open(self.path + ".new", "w", encoding="ascii") as f:
            f.write("%+.6fs\n" % offset)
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
        pid = self.proc.pid if self.proc is not None else None
        kill_group(self.proc)
        self.proc = None
        if pid is not None and self.clock is not None:
            # libfaketime keeps a semaphore and a counter in /dev/shm named after the process,
            # which only a normal exit removes.
            for name in ("sem.faketime_sem_%d" % pid, "faketime_shm_%d" % pid):
                try:
                    os.unlink(os.path.join("/dev/shm", name))
                except OSError:
                    pass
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
            data = inifiles.ini_bytes(data)
        with open(self.ini, "wb") as f:
            f.write(data)


