# SPDX-License-Identifier: GPL-3.0-or-later
"""One whole run under a locale whose decimal separator is ",": the Start read and saved with
",", the counter's figures shown with ","."""

import datetime
import os
import re
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import case  # noqa: E402
from inifiles import parse_ini, settings_lines  # noqa: E402
from layout import main_point  # noqa: E402
from waits import wait_for  # noqa: E402

COMMA = {"LANG": "de_DE.UTF-8", "LC_ALL": "de_DE.UTF-8"}
# 14 days 13:20:05 before the clock: 2026-03-05 22:39:55 written with ",".
CLOCK = datetime.datetime(2026, 3, 20, 12, 0, 0)
START_TEXT = "46086,9443865741"
REPORT = "".join(line + "\r\n" for line in [
    "禁煙時間  0年 0月14日13時間20分", "吸わなかった煙草      291本", "浮いたタバコ代       4075円",
    "延びた寿命\u3000  1日 2時間41分"])


class CommaLocale(case.E2ETestCase):

    def copy_edit(self, wid, control, pattern):
        """The text of one of the counter's edits, copied out as a user would: click into it,
        select all, copy. The refresh each second may drop the selection: try again."""
        info = self.session.wininfo(wid)
        x, y = main_point(control, info["w"])

        def copied():
            self.session.click(info["x"] + x, info["y"] + y)
            self.session.key("ctrl+a", "ctrl+c")
            text = self.session.clipboard()
            return text if text and re.fullmatch(pattern, text) else None
        return wait_for(copied, what="the text of %s (clipboard: %r)"
                        % (control, self.session.clipboard()))

    def test_start_and_figures_use_the_comma(self):
        lines = settings_lines(Start=START_TEXT, CigsPerDay="20", YensPerBox="280",
                               Default="Clip", CopyToBBS="0")
        prog = self.launch(lines, clock=CLOCK, env=COMMA)
        wid = self.wait_main(prog)
        self.session.activate(wid)
        # The Start was read with its ",": the report counts from it.
        wait_for(lambda: self.session.key("Return")
                 or self.session.clipboard() == REPORT,
                 what="the report on the clipboard (now %r)" % self.session.clipboard())

        # 20 cigarettes and 280 yen a day over 14 days 13:20:05 and the seconds since.
        yens = self.copy_edit(wid, "EdtFreeYens", r"\d+,\d{3}")
        self.assertTrue(4075.57 < float(yens.replace(",", ".")) < 4077, yens)
        cigs = self.copy_edit(wid, "EdtFreeCigs", r" *\d+,\d{4}")
        self.assertRegex(cigs, r"^ 291,1\d{3}$")

        self.close_window(prog, wid)
        wait_for(lambda: not self.is_viewable(wid), what="the main window to go away")
        # The program serves the copied figure until another program takes the clipboard.
        self.session.take_clipboard("mine now")
        prog.wait_exit()
        self.assertEqual(parse_ini(prog.read_ini())["Prof"]["Start"], START_TEXT)


if __name__ == "__main__":
    case.main()
