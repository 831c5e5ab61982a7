# SPDX-License-Identifier: GPL-3.0-or-later
"""The body's recovery: the 健康の回復 window read over AT-SPI, the next step in the panel item's
tooltip, the notification of a step crossed while running (through dunst), and the milestone
reached while the program was not running, told once at the next start."""

import datetime
import json
import os
import re
import subprocess
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import case  # noqa: E402
import desktop  # noqa: E402
from inifiles import counting_lines, general15, to_datetime_value  # noqa: E402
from runner import MovableClock  # noqa: E402
from waits import kill_group, read_line, sample_for, TIMEOUT, wait_for, Watch  # noqa: E402
from xclients import artifacts_dir  # noqa: E402

START = datetime.datetime(2026, 3, 13, 12, 0, 0)
START_TEXT = general15(to_datetime_value(START))
# Three days and half an hour on: 20 minutes to 72 hours are reached, 2 weeks is next.
THREE_DAYS_ON = START + datetime.timedelta(days=3, minutes=30)
HEALTH_TITLE = "健康の回復"
REACHED = [("20分", "2026/03/13 12:20 に達成"), ("8時間", "2026/03/13 20:00 に達成"),
           ("12時間", "2026/03/14 00:00 に達成"), ("48時間", "2026/03/15 12:00 に達成"),
           ("72時間", "2026/03/16 12:00 に達成")]
WATCHER = os.path.join(os.path.dirname(os.path.abspath(__file__)), "sni_watcher.py")
STEP_72 = "72時間: 気管支がゆるんで呼吸が楽になり、体力が高まります。"


def counting(**changes):
    return counting_lines(START_TEXT, **changes)


class HealthCase(case.E2ETestCase):

    def setUp(self):
        super().setUp()
        self.bus = desktop.SessionBus(self.session.env).start()
        self.addCleanup(self.bus.stop)
        self.session.env = self.bus.apply(self.session.env)


class HealthWindow(HealthCase):

    def setUp(self):
        super().setUp()
        self.session.env = desktop.accessibility_env(self.session.env)

    def cells(self, prog):
        nodes = desktop.accessible_tree(self.session.env, prog.proc.pid)
        return [n["name"] for n in nodes if n["role"] == "table cell"]

    def test_reached_steps_with_their_dates_and_two_weeks_with_the_time_to_go(self):
        prog = self.launch(counting(), clock=THREE_DAYS_ON)
        main = self.wait_main(prog)
        self.menu_letter(prog.windows, main, "h")
        wid = prog.wait_window(HEALTH_TITLE)
        wait_for(lambda: self.is_viewable(wid), what="the window to map")

        def filled():
            cells = self.cells(prog)
            return cells if len(cells) == 33 and cells[2] else None
        cells = wait_for(filled, what="the steps' cells")
        rows = [cells[i:i + 3] for i in range(0, 33, 3)]
        self.assertEqual([(r[0], r[2]) for r in rows[:5]], REACHED)
        self.assertEqual(rows[5][0], "2～12週間")
        self.assertRegex(rows[5][2], r"^あと 10日 23時間 (29|30)分$")
        self.assertEqual(rows[10][0], "15年")
        self.assertTrue(rows[10][2].startswith("あと 14年 11か月"), rows[10][2])
        names = [n["name"] for n in desktop.accessible_tree(self.session.env, prog.proc.pid)]
        self.assertIn(HEALTH_TITLE, names)
        self.screenshot(wid, "health-window.png")
        # Modeless: the main window still counts behind it; Escape closes it.
        self.session.activate(wid)
        self.session.key("Escape")
        wait_for(lambda: not prog.windows(HEALTH_TITLE), what="the window to close")
        self.assertTrue(prog.running())

    def screenshot(self, wid, name):
        d = artifacts_dir()
        if d is None:
            return
        self.session.run(["import", "-window", hex(self.session.frame_window(wid)),
                          os.path.join(d, name)], timeout=30)


class NextStepAndCrossing(HealthCase):

    def test_the_panel_items_tooltip_names_the_next_step(self):
        watcher = subprocess.Popen([desktop.SYSTEM_PYTHON, WATCHER, "watch"],
                                   env=self.session.env, stdout=subprocess.PIPE,
                                   stderr=subprocess.DEVNULL, start_new_session=True)
        self.addCleanup(lambda: (watcher.stdout.close(), kill_group(watcher)))
        self.assertEqual(read_line(watcher.stdout, TIMEOUT), "ready")
        prog = self.launch(counting(), clock=THREE_DAYS_ON)
        self.wait_main(prog)
        item = json.loads(read_line(watcher.stdout, TIMEOUT))

        def tip():
            res = subprocess.run([desktop.SYSTEM_PYTHON, WATCHER, "read", item["service"],
                                  item["path"]], env=self.session.env, capture_output=True,
                                 timeout=30)
            if res.returncode != 0:
                return None
            r = json.loads(res.stdout)
            text = r["tooltip_title"] + "\n" + r["tooltip_text"]
            return text if "次は" in text else None
        text = wait_for(tip, what="the next step in the tooltip")
        self.assertRegex(text, r"次は 2～12週間: あと 10日 23時間 (29|30)分")

    def test_crossing_72_hours_sends_its_text_in_the_notification(self):
        dunst = desktop.Dunst(self.tmp, self.session.env).start()
        self.addCleanup(dunst.stop)

        def mine():
            return [n for n in dunst.received() if n.get("appname") == "Zumbrelo"]
        at72 = START + datetime.timedelta(hours=72)
        clock = MovableClock(self.tmp, at72 - datetime.timedelta(minutes=5))
        prog = self.launch(counting(TaskBarShowTime="1"), clock=clock)
        main = self.wait_main(prog)
        # The title shows a refresh a little before, then the one at 72 hours.
        clock.set(at72 - datetime.timedelta(seconds=62))
        self.wait_title(main, "２３：５９  [2d]")
        clock.set(at72 - datetime.timedelta(seconds=2))
        self.wait_title(main, "０：００  [3d]")
        got = wait_for(mine, timeout=5.0, interval=0.2, what="the notification at 72 hours")
        self.assertEqual([n["summary"] for n in got], ["禁煙 3日"])
        self.assertEqual(got[0]["body"],
                         STEP_72 + "\n吸わなかった煙草 60.0000本\n浮いたタバコ代 840.000円")


class Missed(HealthCase):

    def test_stopped_before_three_days_started_after_tells_it_once(self):
        dunst = desktop.Dunst(self.tmp, self.session.env).start()
        self.addCleanup(dunst.stop)
        notes = Watch(self, "a notification of the program",
                      lambda: [n for n in dunst.received() if n.get("appname") == "Zumbrelo"])
        # One day was told in an earlier run.
        lines = counting(TaskBarShowTime="1")
        i = lines.index("YensPerBox=280")
        lines = lines[:i + 1] + ["LastMilestone=0"] + lines[i + 1:]
        before = START + datetime.timedelta(days=2, hours=23)
        prog = self.launch(lines, clock=before)
        main = self.wait_main(prog)
        self.wait_title(main, "２３：００  [2d]")
        self.close_window(prog, main)
        self.assertEqual(prog.wait_exit(), 0)
        prog.stop()
        notes.assert_absent(msg="before three days")

        after = START + datetime.timedelta(days=3, hours=5)
        prog.clock = after
        prog.start()
        main = self.wait_main(prog)
        got = notes.wait(timeout=10.0, interval=0.2, what="the missed milestone")
        self.assertEqual([n["summary"] for n in got], ["禁煙 3日を達成しました（前回の終了後）"])
        self.assertIn("LastMilestone=1\r\n", prog.read_ini().decode("cp932"))
        self.close_window(prog, main)
        self.assertEqual(prog.wait_exit(), 0)
        prog.stop()

        # A second restart says nothing more, though the refreshes run.
        prog.clock = after + datetime.timedelta(hours=1)
        prog.start()
        main = self.wait_main(prog)
        self.wait_title(main, "６：００  [3d]")
        counts = sample_for(3.0, lambda: len(notes.look()), interval=0.3)
        self.assertEqual(set(counts), {1}, counts)
        self.close_window(prog, main)
        self.assertEqual(prog.wait_exit(), 0)


if __name__ == "__main__":
    case.main()
