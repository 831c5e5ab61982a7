# SPDX-License-Identifier: GPL-3.0-or-later
"""The counter's clipboard report, as another program reads it from the X clipboard."""

import datetime
import os
import re
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import case  # noqa: E402
from inifiles import general15, parse_ini, settings_lines, to_datetime_value  # noqa: E402
from layout import main_point  # noqa: E402
from runner import MovableClock  # noqa: E402
from waits import kill_group, read_line, sample_for, TIMEOUT, wait_for, Watch  # noqa: E402

# The clock starts 14 days 13:20:05 after the quit: the report shows hours and minutes only, so
# the test has 55 seconds before the minute in the first line moves on.
CLOCK = datetime.datetime(2026, 3, 20, 12, 0, 0)
START = CLOCK - datetime.timedelta(days=14, hours=13, minutes=20, seconds=5)
START_TEXT = general15(to_datetime_value(START))

REPORT_PLAIN = ["禁煙時間  0年 0月14日13時間20分", "吸わなかった煙草      291本",
                "浮いたタバコ代       4075円", "延びた寿命\u3000  1日 2時間41分"]
REPORT_BBS = ["禁煙時間\u30000年 0月14日13時間20分", "吸わなかった煙草\u3000\u3000\u3000291本",
              "浮いたタバコ代\u3000\u3000\u3000 4075円", "延びた寿命\u3000\u30001日 2時間41分"]


# Europe/Berlin leaves CET for CEST on 2026-03-29 at 01:00 UTC: 02:00 local becomes 03:00.
BERLIN = {"TZ": "Europe/Berlin"}
DST_START = datetime.datetime(2026, 3, 28, 12, 0)  # local time, the day before
DST_SWITCH_UTC = datetime.datetime(2026, 3, 29, 1, 0)


def report(lines):
    return "".join(line + "\r\n" for line in lines)


class ClipboardReport(case.E2ETestCase):

    def start_counter(self, extra_lines=(), **changes):
        values = {"Start": START_TEXT, "CigsPerDay": "20", "YensPerBox": "280"}
        values.update(changes)
        lines = settings_lines(**values) + list(extra_lines)
        prog = self.launch(lines, clock=CLOCK)
        wid = self.wait_main(prog)
        self.session.activate(wid)
        return prog, wid

    def press_clip(self, prog, wid, how):
        if how == "keyboard":
            # The default button has the focus from the start; Return presses it.
            self.session.activate(wid)
            self.session.key("Return")
        else:
            info = self.session.wininfo(wid)
            x, y = main_point("BtnClip", info["w"])
            self.session.click(info["x"] + x, info["y"] + y)

    def wait_report(self, expected):
        return wait_for(lambda: self.session.clipboard() == expected,
                        what="the report on the clipboard (now %r)" % self.session.clipboard())

    def wait_report_briefly(self, expected):
        try:
            return wait_for(lambda: self.session.clipboard() == expected, timeout=1.0)
        except AssertionError:
            return False

    def test_report_by_keyboard_and_by_click(self):
        cases = [
            # (Default, CopyToBBS, pressed by, expected lines)
            ("Clip", "0", "keyboard", REPORT_PLAIN),
            ("Clip", "1", "keyboard", REPORT_BBS),
            ("Conf", "0", "click", REPORT_PLAIN),
            ("Conf", "1", "click", REPORT_BBS),
        ]
        for default, bbs, how, lines in cases:
            with self.subTest(Default=default, CopyToBBS=bbs, pressed=how):
                # Something else owns the clipboard first, so a stale report cannot pass.
                taker = self.session.take_clipboard("before")
                wait_for(lambda: self.session.clipboard() == "before",
                         what="xclip to own the clipboard")
                prog, wid = self.start_counter(Default=default, CopyToBBS=bbs)
                # A press before the first refresh (100 ms after the start) copies a counter
                # that still shows zeros, as it would for a user: press again until the report
                # of the refreshed counter arrives.
                expected = report(lines)
                wait_for(lambda: self.press_clip(prog, wid, how)
                         or self.wait_report_briefly(expected),
                         what="the report on the clipboard (now %r)" % self.session.clipboard())
                # ExitProgram off: the window stays and the program goes on.
                self.assertTrue(prog.running())
                self.assertTrue(self.is_viewable(wid))
                prog.stop()
                kill_group(taker)

    def test_the_count_takes_a_daylight_saving_change_at_the_tick_it_happens(self):
        """The counter counts local wall-clock time: the hour that Europe/Berlin skips at the
        start of summer time shows at the first tick after it, while the program runs."""
        clock = MovableClock(self.tmp, DST_SWITCH_UTC - datetime.timedelta(seconds=30))
        lines = settings_lines(Start=general15(to_datetime_value(DST_START)), CigsPerDay="20",
                               YensPerBox="280")
        prog = self.launch(lines, clock=clock, env=BERLIN)
        wid = self.wait_main(prog)
        self.session.activate(wid)

        def hours_and_minutes():
            text = self.session.clipboard() or ""
            m = re.search(r"(\d+)時間\s*(\d+)分", text.split("\r\n", 1)[0])
            return (int(m.group(1)), int(m.group(2))) if m else None

        def copied(expected):
            """Clicks the copy button and reads the report until it shows expected."""
            self.press_clip(prog, wid, "click")
            try:
                return wait_for(lambda: hours_and_minutes() == expected, timeout=1.5)
            except AssertionError:
                return False
        # 01:59:30 CET: 13 hours 59 minutes since 12:00 the day before.
        wait_for(lambda: copied((13, 59)), what="13時間59分 before the change")
        # 03:00:30 CEST, a minute later by the real clock: an hour more on the wall clock.
        clock.set(DST_SWITCH_UTC + datetime.timedelta(seconds=30))
        wait_for(lambda: copied((15, 0)),
                 what="15時間0分 after the change")

    def test_exit_after_copy_keeps_serving_the_report(self):
        prog, wid = self.start_counter(extra_lines=["; dropped by the save"], Default="Clip",
                                       CopyToBBS="1", ExitProgram="1")
        before = prog.read_ini()
        bounds = self.session.outer_bounds(wid)
        self.press_clip(prog, wid, "keyboard")
        wait_for(lambda: not self.is_viewable(wid), what="the main window to go away")
        # The close saved the settings: the comment is gone, the values are those of the file.
        wait_for(lambda: prog.read_ini() != before, what="the settings file to be saved")
        saved = parse_ini(prog.read_ini())
        self.assertNotIn(b"; dropped", prog.read_ini())
        self.assertEqual(saved["Prof"]["Start"], START_TEXT)
        self.assertEqual(saved["ClipBoard"], {"CopyToBBS": "1", "ExitProgram": "1"})
        self.assertEqual(tuple(int(saved["MainWindow"][k]) for k in "XYWH"), bounds)
        # The report outlives the window.
        self.assertEqual(self.session.clipboard(), report(REPORT_BBS))
        # Once another program takes the clipboard, nothing keeps the program alive.
        self.session.take_clipboard("mine now")
        wait_for(lambda: self.session.clipboard() == "mine now", what="xclip to own it")
        prog.wait_exit()

    def copy_report(self, prog, wid, lines):
        expected = report(lines)
        wait_for(lambda: self.press_clip(prog, wid, "keyboard")
                 or self.wait_report_briefly(expected),
                 what="the report on the clipboard (now %r)" % self.session.clipboard())
        return expected

    def test_copy_then_close_serves_the_report_until_another_program_takes_it(self):
        prog, wid = self.start_counter(extra_lines=["; dropped by the save"], Default="Clip",
                                       CopyToBBS="0")
        before = prog.read_ini()
        expected = self.copy_report(prog, wid, REPORT_PLAIN)
        windows = Watch(self, "a window of the program", prog.windows)
        self.assertIn(wid, windows.look())
        # An ordinary close: the window goes and the settings are saved, but without a
        # clipboard manager the process stays to serve the report.
        self.close_window(prog, wid)
        wait_for(lambda: not self.is_viewable(wid), what="the main window to go away")
        wait_for(lambda: prog.read_ini() != before, what="the settings file to be saved")
        self.assertEqual(parse_ini(prog.read_ini())["Prof"]["Start"], START_TEXT)
        seen = sample_for(1.0, prog.running)
        self.assertTrue(all(seen), "ended while serving the report in %d of %d samples"
                        % (seen.count(False), len(seen)))
        windows.assert_absent(msg="while the closed program serves the report")
        self.assertEqual(self.session.clipboard(), expected)
        self.session.take_clipboard("mine now")
        wait_for(lambda: self.session.clipboard() == "mine now", what="xclip to own it")
        self.assertEqual(prog.wait_exit(), 0)

    def test_clipboard_manager_takes_the_report_and_the_program_ends(self):
        manager = self.session.start_clipboard_manager()
        prog, wid = self.start_counter(Default="Clip", CopyToBBS="1")
        expected = self.copy_report(prog, wid, REPORT_BBS)
        self.close_window(prog, wid)
        # Nobody takes the clipboard: the manager's take-over alone lets the process end.
        self.assertEqual(prog.wait_exit(), 0)
        self.assertEqual(read_line(manager.stdout, TIMEOUT), "saved")
        self.assertNotIn("clipboard manager", prog.output())
        self.assertEqual(self.session.clipboard(), expected)


if __name__ == "__main__":
    case.main()
