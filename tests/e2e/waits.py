# SPDX-License-Identifier: GPL-3.0-or-later
"""Waiting for a state of the display or of a child process: every wait polls against a
deadline, and a negative check keeps its positive control."""

import os
import select
import signal
import subprocess
import sys
import time

# Every wait polls against a deadline; this is the default patience for anything the program
# should do in well under a second on an idle machine (two loaded cores make it slower).
TIMEOUT = 20.0

# The helpers that use pyatspi or python3-xlib, Debian packages, run in the system's own Python.
SYSTEM_PYTHON = "/usr/bin/python3" if os.path.exists("/usr/bin/python3") else sys.executable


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

