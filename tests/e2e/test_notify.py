# SPDX-License-Identifier: GPL-3.0-or-later
"""Milestone notifications, sent to a real notification daemon (dunst) on a private session bus,
and the main window's context menu that switches them off."""

import datetime
import os
import signal
import subprocess
import sys
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import case  # noqa: E402
import desktop  # noqa: E402
from inifiles import general15, parse_ini, settings_lines, to_datetime_value  # noqa: E402
from runner import MovableClock  # noqa: E402
from waits import sample_for, wait_for, Watch  # noqa: E402
from xclients import artifacts_dir  # noqa: E402

START = datetime.datetime(2026, 3, 13, 12, 0, 0)
ONE_WEEK = START + datetime.timedelta(days=7)
START_TEXT = general15(to_datetime_value(START))

SUMMARY = "禁煙 1週間"
# 20 cigarettes a day at 280 yen a box, one week: the figures the window shows at that refresh.
BODY = "吸わなかった煙草 140.0000本\n浮いたタバコ代 1960.000円"
# The title at the refresh that reaches one week, with the elapsed time shown in it.
TITLE_AT_ONE_WEEK = "０：００  [7d]"
TITLE_A_MINUTE_PAST = "０：０１  [7d]"
# An hour before one week, when the title next shows the time.
AN_HOUR_BEFORE = ONE_WEEK - datetime.timedelta(hours=1)
TITLE_AN_HOUR_BEFORE = "２３：００  [6d]"


class Notifications(case.E2ETestCase):

    def setUp(self):
        super().setUp()
        self.bus = desktop.SessionBus(self.session.env).start()
        self.addCleanup(self.bus.stop)
        # Everything started from here on (dunst, the program, dunstctl) uses this bus.
        self.session.env = self.bus.apply(self.session.env)
        self.dunst = desktop.Dunst(self.tmp, self.session.env).start()
        self.addCleanup(self.dunst.stop)
        self.notes = Watch(self, "a notification of the program", self.milestones)

    def start_counter(self, clock, **changes):
        values = {"Start": START_TEXT, "CigsPerDay": "20", "YensPerBox": "280"}
        values.update(changes)
        prog = self.launch(settings_lines(**values), clock=clock)
        return prog, self.wait_main(prog)

    def to_one_week(self, clock, wid):
        """Moves the clock, once the window is up, to just before the hour before one week and
        waits for the title that the refresh there writes, so that refreshes have run before the
        milestone; then to just before one week, and waits for the title of the refresh that
        reaches it."""
        clock.set(AN_HOUR_BEFORE - datetime.timedelta(seconds=2))
        self.wait_title(wid, TITLE_AN_HOUR_BEFORE)
        clock.set(ONE_WEEK - datetime.timedelta(seconds=2))
        self.wait_title(wid, TITLE_AT_ONE_WEEK)

    def close_and_wait(self, prog, wid):
        self.close_window(prog, wid)
        self.assertEqual(prog.wait_exit(), 0)

    def milestones(self):
        return [n for n in self.dunst.received() if n.get("appname") == "Zumbrelo"]

    def test_one_week_is_announced_once_and_not_after_a_restart(self):
        # Only a crossing seen between two refreshes counts, so the clock stands far enough
        # before one week that no start-up on a busy machine can eat the margin; the title
        # shows the refresh that reaches it, and the notification follows within 5 seconds.
        clock = MovableClock(self.tmp, AN_HOUR_BEFORE - datetime.timedelta(minutes=5))
        prog, wid = self.start_counter(clock, TaskBarShowTime="1")
        self.to_one_week(clock, wid)
        got = wait_for(self.milestones, timeout=5.0, interval=0.2,
                       what="the one-week notification")
        self.assertEqual([(n["summary"], n["body"]) for n in got], [(SUMMARY, BODY)])
        self.close_and_wait(prog, wid)

        # A restart past the milestone sees no crossing: the first refresh is only a baseline.
        clock.set(ONE_WEEK + datetime.timedelta(seconds=30))
        prog, wid = self.start_counter(clock, TaskBarShowTime="1")
        # The title shows that refreshes, the first of which sets the baseline, have run.
        clock.set(ONE_WEEK + datetime.timedelta(seconds=58))
        self.wait_title(wid, TITLE_A_MINUTE_PAST)
        counts = sample_for(3.0, lambda: len(self.milestones()), interval=0.3)
        self.assertEqual(set(counts), {1}, counts)
        self.close_and_wait(prog, wid)
        self.assertNotIn("Notifications", parse_ini(prog.read_ini()))

    def open_context_menu(self, prog, wid):
        """Shift+F10 in the main window; returns the menu's window."""
        self.session.activate(wid)
        self.session.key("shift+F10")

        def menu():
            # The menu is the program's one window that the window manager does not frame.
            for w in prog.windows():
                out = self.session.run(["xwininfo", "-id", str(w)], check=False)
                if "Override Redirect State: yes" in out:
                    return w
            return None
        return wait_for(menu, what="the context menu")

    def test_switched_off_through_the_context_menu(self):
        clock = MovableClock(self.tmp, AN_HOUR_BEFORE - datetime.timedelta(minutes=5))
        prog, wid = self.start_counter(clock, TaskBarShowTime="1")
        menu = self.open_context_menu(prog, wid)
        # 設定 (active when opened by a key), クリップボードにコピー, 節目を通知する, 終了.
        self.session.key("Down", "Down", "Return")
        wait_for(lambda: menu not in prog.windows(), what="the menu to close")
        # The refresh that reaches one week writes the title; a notification would be sent then.
        self.to_one_week(clock, wid)
        self.notes.assert_never(3.0, msg="with the notifications switched off", interval=0.3)
        # The same watch sees a notification under the program's name when one is sent.
        subprocess.run(["dunstify", "-a", "Zumbrelo", "control"], env=self.session.env,
                       check=True, timeout=10)
        got = self.notes.wait(timeout=5.0, interval=0.2, what="the control")
        self.assertEqual([n["summary"] for n in got], ["control"])
        self.close_and_wait(prog, wid)
        data = prog.read_ini()
        self.assertTrue(data.endswith(b"[Notifications]\r\nNotifyMilestones=0\r\n\r\n"), data)

    def test_a_service_that_never_answers_holds_nothing_up(self):
        # The daemon keeps its name on the bus but answers nothing.
        os.kill(self.dunst.proc.pid, signal.SIGSTOP)
        clock = MovableClock(self.tmp, AN_HOUR_BEFORE - datetime.timedelta(minutes=5))
        prog, wid = self.start_counter(clock, TaskBarShowTime="1")
        # The refresh at one week writes the title and sends the notification; the window still
        # answers the keyboard afterwards (its menu, with the switch on, is the README's picture)
        # and closes with a save.
        self.to_one_week(clock, wid)
        menu = self.open_context_menu(prog, wid)
        self.screenshot_menu(wid, menu)
        self.session.key("Escape")
        wait_for(lambda: menu not in prog.windows(), what="the menu to close")
        self.close_and_wait(prog, wid)

    def screenshot_menu(self, wid, menu):
        d = artifacts_dir()
        if d is None:
            return
        main = self.session.outer_bounds(wid)
        info = self.session.wininfo(menu)
        left = min(main[0], info["x"]) - 4
        top = min(main[1], info["y"]) - 4
        right = max(main[0] + main[2], info["x"] + info["w"]) + 4
        bottom = max(main[1] + main[3], info["y"] + info["h"]) + 4
        path = os.path.join(d, "context-menu.png")
        subprocess.run(["import", "-window", "root", "-crop",
                        "%dx%d+%d+%d" % (right - left, bottom - top, left, top), "+repage", path],
                       env=self.session.env, capture_output=True, timeout=30)


if __name__ == "__main__":
    case.main()
