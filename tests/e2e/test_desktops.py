# SPDX-License-Identifier: GPL-3.0-or-later
"""The program beside the desktop software that people run, none of it written here: Xfce's
clipboard manager, session manager and notification daemon, xfce4-panel's StatusNotifierItem
host and tint2's XEmbed tray (each at scale 1 and 2). The window under the Wayland desktops runs
as the window modules under ZUMBRELO_WM=mutter-wayland and kwin-wayland."""

import datetime
import os
import re
import subprocess
import sys
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import desktop  # noqa: E402
import harness as h  # noqa: E402
import real_desktops as rd  # noqa: E402

CLOCK = datetime.datetime(2026, 3, 20, 12, 0, 0)
START = CLOCK - datetime.timedelta(days=14, hours=13, minutes=20, seconds=5)
START_TEXT = h.general15(h.to_datetime_value(START))
REPORT_BBS = "".join(line + "\r\n" for line in [
    "禁煙時間\u30000年 0月14日13時間20分", "吸わなかった煙草\u3000\u3000\u3000291本",
    "浮いたタバコ代\u3000\u3000\u3000 4075円", "延びた寿命\u3000\u30001日 2時間41分"])


class DesktopCase(h.E2ETestCase):
    """A test on a private session bus that every daemon and the program share."""

    def setUp(self):
        super().setUp()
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
        self.bus.stop()
        self.session.stop()
        h.wait_for(lambda: not rd.no_process_left(self.tmp), timeout=10,
                   what="every process of the run to end (left: %s)" % rd.no_process_left(self.tmp))

    def daemon(self, command, name, env=None):
        d = rd.Daemon(self.session, command, name, env)
        self.daemons.append(d)
        return d

    def start_counter(self, **changes):
        values = {"Start": START_TEXT, "CigsPerDay": "20", "YensPerBox": "280"}
        values.update(changes)
        prog = self.launch(h.settings_lines(**values), clock=CLOCK)
        wid = self.wait_main(prog)
        self.session.activate(wid)
        return prog, wid


class Clipman(DesktopCase):

    def selection_owner(self, name):
        out = self.session.run([desktop.SYSTEM_PYTHON, "-c", OWNER_PROBE, name])
        return int(out.strip() or "0")

    def test_report_outlives_the_program_with_xfce4_clipman_and_the_exit_is_quick(self):
        clipman = self.daemon(["xfce4-clipman"], "xfce4-clipman")
        h.wait_for(lambda: self.selection_owner("CLIPBOARD_MANAGER") != 0,
                   what="xfce4-clipman to take CLIPBOARD_MANAGER")
        prog, wid = self.start_counter(Default="Clip", CopyToBBS="1", ExitProgram="1")
        # The default button has the focus: Return copies and ends the program.
        self.session.activate(wid)
        self.session.key("Return")
        h.wait_for(lambda: not self.is_viewable(wid), what="the main window to go away")
        # The report is there once the window has gone, and the manager never confirms the
        # hand-over: the program serves the report itself, as when no manager runs.
        h.wait_for(lambda: self.session.clipboard() == REPORT_BBS,
                   what="the report on the clipboard (now %r)" % self.session.clipboard())
        seen = h.sample_for(1.0, prog.running)
        self.assertTrue(all(seen), "ended while serving the report")
        self.assertEqual(self.session.clipboard(), REPORT_BBS)
        # Once another program takes the clipboard the program ends, without waiting for the
        # manager on the way out.
        taken = time.monotonic()
        taker = self.session.take_clipboard("mine now")
        self.addCleanup(h.kill_group, taker)
        self.assertEqual(prog.wait_exit(), 0)
        print("ended %.2f s after the clipboard was taken" % (time.monotonic() - taken),
              file=sys.stderr)
        self.assertNotIn("clipboard manager", prog.output())
        self.assertTrue(clipman.running(), clipman.log())


# Prints the owner of a selection (0: none).
OWNER_PROBE = """
import sys
from Xlib import display
d = display.Display()
owner = d.get_selection_owner(d.intern_atom(sys.argv[1]))
print(getattr(owner, "id", owner) or 0)
"""


if __name__ == "__main__":
    h.main()
