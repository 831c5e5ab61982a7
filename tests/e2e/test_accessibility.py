# SPDX-License-Identifier: GPL-3.0-or-later
"""The main window read the way a screen reader reads it: over AT-SPI, through Qt's accessibility
bridge on a private session bus."""

import datetime
import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import case  # noqa: E402
import desktop  # noqa: E402
from inifiles import general15, settings_lines, to_datetime_value  # noqa: E402
from waits import wait_for  # noqa: E402

CLOCK = datetime.datetime(2026, 3, 20, 12, 0, 0)
START = CLOCK - datetime.timedelta(days=14, hours=13, minutes=20, seconds=5)

EDIT_NAMES = [
    "禁煙継続時間 年", "禁煙継続時間 月", "禁煙継続時間 日", "禁煙継続時間 時", "禁煙継続時間 分",
    "禁煙継続時間 秒", "吸わなかった煙草 本", "浮いたタバコ代 円", "延びた寿命 日", "延びた寿命 時間",
    "延びた寿命 分", "延びた寿命 秒", "延びた寿命 ミリ秒",
]
SECONDS_EDIT = "禁煙継続時間 秒"


class AccessibleTree(case.E2ETestCase):

    def setUp(self):
        super().setUp()
        self.bus = desktop.SessionBus(self.session.env).start()
        self.addCleanup(self.bus.stop)
        self.session.env = desktop.accessibility_env(self.bus.apply(self.session.env))

    def test_every_control_is_named_and_the_counter_reads_live(self):
        lines = settings_lines(Start=general15(to_datetime_value(START)), CigsPerDay="20",
                               YensPerBox="280")
        prog = self.launch(lines, clock=CLOCK)
        self.wait_main(prog)

        def edits():
            nodes = desktop.accessible_tree(self.session.env, prog.proc.pid)
            found = [n for n in nodes if n["role"] in ("text", "entry")]
            return (nodes, found) if len(found) == len(EDIT_NAMES) else None

        nodes, found = wait_for(edits, what="the counter's edits")
        self.assertEqual(sorted(n["name"] for n in found), sorted(EDIT_NAMES))
        buttons = [n["name"] for n in nodes if n["role"] == "push button"]
        # ClipCapt 0: the clip button shows the half-width caption.
        self.assertEqual(sorted(buttons), sorted(["設定", "ｸﾘｯﾌﾟ"]))
        bars = {n["name"]: n.get("value") for n in nodes if n["role"] == "progress bar"}
        # A day is long past: the one-day bar is full (288 steps), the three-day bar too (864).
        self.assertEqual(bars, {"禁煙継続時間 1日": 288.0, "禁煙継続時間 3日": 864.0})

        def seconds_text():
            for n in desktop.accessible_tree(self.session.env, prog.proc.pid):
                if n["name"] == SECONDS_EDIT:
                    return n.get("text")
            return None

        first = seconds_text()
        self.assertRegex(first, r"^\d{1,2}$")

        def changed():
            text = seconds_text()
            return text if text != first else None

        second = wait_for(changed, timeout=5.0, interval=0.2, what="the seconds edit to change")
        self.assertRegex(second, r"^\d{1,2}$")


if __name__ == "__main__":
    case.main()
