# SPDX-License-Identifier: GPL-3.0-or-later
"""The main window as a keyboard user and a careful eye meet it: focus without a task-bar
button, figures wider than their edits, long captions, and a window stored out of sight."""

import datetime
import os
import shutil
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import case  # noqa: E402
from inifiles import DEFAULT_CAPTIONS, general15, settings_lines, to_datetime_value  # noqa: E402
import layout  # noqa: E402
from waits import wait_for, Watch  # noqa: E402

# 30 years and 5 days after the quit at 60 a day: 2511 days of life gained.
CLOCK = datetime.datetime(2026, 3, 20, 12, 0, 0)
START_30_YEARS = datetime.datetime(1996, 3, 16, 12, 0, 0)
EDT_LIFE_D = layout.main_place("EdtLifeD")

LONG_CAPTION = "禁煙を始めてからずっと続いている長い長い時間"


def crop_bytes(session, wid, place):
    """Raw RGB bytes of a part of a window's picture."""
    left, top, width, height = place
    code, out = session.run_bytes(
        ["import", "-window", hex(wid), "-crop", "%dx%d+%d+%d" % (width, height, left, top),
         "+repage", "-depth", "8", "rgb:-"], timeout=20)
    if code != 0 or len(out) != width * height * 3:
        raise AssertionError("no picture of %#x (%d bytes)" % (wid, len(out)))
    return out


def ink_columns(data, width, height):
    """Columns of a crop that hold a dark pixel (text), inside a one-pixel frame."""
    cols = []
    for x in range(1, width - 1):
        for y in range(1, height - 1):
            r, g, b = data[(y * width + x) * 3:(y * width + x) * 3 + 3]
            if r + g + b < 3 * 100:
                cols.append(x)
                break
    return cols


def selected(data):
    """Whether a crop shows selection blue."""
    return any(data[i + 2] > data[i] + 80 for i in range(0, len(data), 3))


class MainWindowReach(case.E2ETestCase):

    def test_return_without_task_bar_button_opens_the_dialog_again_and_again(self):
        prog = self.launch(settings_lines(TaskBarVisualize="0"))
        main = self.wait_main(prog)
        # No activation by the test: the program asks for it itself.
        wait_for(lambda: self.session.active_window() == main,
                 what="the main window to become active (now %r)"
                 % self.session.active_window())
        for round_ in range(2):
            with self.subTest(round=round_):
                self.session.key("Return")
                dlg = prog.wait_window(layout.DIALOG_TITLE)
                wait_for(lambda: self.session.active_window() == dlg,
                         what="the dialog to become active")
                self.session.key("Escape")
                wait_for(lambda: dlg not in prog.windows(), what="the dialog to close")
                wait_for(lambda: self.session.active_window() == main,
                         what="_NET_ACTIVE_WINDOW to name the main window (now %r)"
                         % self.session.active_window())

    def test_active_window_is_the_main_window_after_ok_and_cancel(self):
        prog = self.launch(settings_lines(TaskBarVisualize="0", StayOnTop="1"))
        main = self.wait_main(prog)
        wait_for(lambda: self.session.active_window() == main, what="the main window active")
        # OK through the button, then Cancel through its button.
        for place in ((304, 485, 75, 25), (386, 485, 75, 25)):
            with self.subTest(button=place):
                self.session.key("Return")
                dlg = prog.wait_window(layout.DIALOG_TITLE)
                wait_for(lambda: self.session.active_window() == dlg,
                         what="the dialog to become active")
                info = self.session.wininfo(dlg)
                self.session.click(info["x"] + place[0] + place[2] // 2,
                                   info["y"] + place[1] + place[3] // 2)
                wait_for(lambda: dlg not in prog.windows(), what="the dialog to close")
                # With stay-on-top the main window is made anew after the dialog.
                main = wait_for(lambda: (lambda w: w if w and self.session.active_window() == w
                                         else None)(case.find_main(prog)),
                                what="_NET_ACTIVE_WINDOW to name the main window")

    def test_thirty_years_of_life_days_show_whole(self):
        # The tallest window: mutter's title bar leaves the bottom row short at the usual 110.
        lines = settings_lines(Start=general15(to_datetime_value(START_30_YEARS)),
                               CigsPerDay="60", YensPerBox="300", H="150")
        prog = self.launch(lines, clock=CLOCK)
        main = self.wait_main(prog)
        wait_for(lambda: self.is_viewable(main), what="the main window to map")
        width, height = EDT_LIFE_D[2], EDT_LIFE_D[3]
        # The counter has written its texts once the life days are no longer zero.
        # (An edit not yet painted is black through and through: its white counts too.)
        before = wait_for(lambda: (lambda d: d if len(ink_columns(d, width, height)) > 12
                                   and d.count(b"\xff\xff\xff") > width
                                   else None)(crop_bytes(self.session, main, EDT_LIFE_D)),
                          what="the life days to show")
        self.session.screenshot(main, "main-window-2511.png")
        # The edit shows the start of its text: End and Home (which scrolls to the start) and
        # away again give the same picture.
        self.session.activate(main)
        info = self.session.wininfo(main)
        self.session.click(info["x"] + EDT_LIFE_D[0] + 3, info["y"] + EDT_LIFE_D[1] + 9)
        # Each key must arrive: Shift+End selects to the end (the selection shows), Home drops
        # the selection, and after Tab a Shift+End selects nothing in this edit any more.
        selection = Watch(self, "a selection in the life days",
                          lambda: selected(crop_bytes(self.session, main, EDT_LIFE_D)))
        self.session.key("shift+End")
        selection.wait(what="Shift+End to select the life days")
        self.session.key("Home")
        wait_for(lambda: not selected(crop_bytes(self.session, main, EDT_LIFE_D)),
                 what="Home to drop the selection")
        self.session.key("Tab", "shift+End")
        wait_for(lambda: crop_bytes(self.session, main, EDT_LIFE_D) == before,
                 what="the edit to show the start of its text")
        selection.assert_never(0.5, msg="after Tab and Shift+End", interval=0.1)
        # The four digits lie between the frame lines: ink from the left frame's side to at
        # most the column before the right frame, over at least four glyphs' width.
        cols = ink_columns(before, width, height)
        self.assertLessEqual(cols[0], 3, cols)
        self.assertLessEqual(cols[-1], width - 2, cols)
        self.assertGreaterEqual(cols[-1] - cols[0], 22, cols)

    def test_long_caption_is_hidden_under_the_edits(self):
        captions = DEFAULT_CAPTIONS.split(",")
        captions[1] = '"%s"' % LONG_CAPTION
        plain = self.launch(settings_lines(), sub="plain")
        plain_main = self.wait_main(plain)
        wait_for(lambda: self.is_viewable(plain_main), what="the first window to map")
        edits = [layout.main_place(name) for name in ("EdtPastY", "EdtPastM", "EdtPastD")]
        wanted = [crop_bytes(self.session, plain_main, e) for e in edits]
        # Between the designed end of LblByeTimes and EdtPastY only a longer caption leaves
        # ink: none there with the plain caption.
        left, top, width, _ = layout.main_place("LblByeTimes")
        gap = (left + width + 1, top, 12, 14)
        ink = Watch(self, "ink between the first label's place and the edits",
                    lambda wid: ink_columns(crop_bytes(self.session, wid, gap), 12, 14))
        ink.assert_absent(plain_main, msg="with the plain caption")
        plain.stop()
        prog = self.launch(settings_lines(LabelCaptions=",".join(captions)), sub="long")
        main = self.wait_main(prog)
        wait_for(lambda: self.is_viewable(main), what="the window to map")
        ink.wait(main, what="the long caption's ink between its label's place and the edits")
        for place, picture in zip(edits, wanted):
            wait_for(lambda: crop_bytes(self.session, main, place) == picture,
                     what="the edit at %s to hide the caption beneath" % (place,))
        shot = self.session.screenshot(main, "main-window-long-caption.png")
        if shot and os.environ.get("ZUMBRELO_DOCS"):
            shutil.copy(shot, os.path.join(os.environ["ZUMBRELO_DOCS"],
                                           "main-window-long-caption.png"))

    def test_window_stored_out_of_sight_opens_at_the_designed_place(self):
        prog = self.launch(settings_lines(X="5000", Y="4000", W="300", H="120"))
        main = self.wait_main(prog)
        wait_for(lambda: self.is_viewable(main), what="the main window to map")
        wait_for(lambda: self.session.outer_bounds(main) == (200, 100, 300, 120),
                 what="the window at 200,100 with its size (now %s)"
                 % (self.session.outer_bounds(main),))
        # The file keeps the stored place until the window is saved.
        self.assertIn(b"X=5000\r\nY=4000\r\n", prog.read_ini())
        self.close_window(prog, main)
        prog.wait_exit()
        self.assertIn(b"X=200\r\nY=100\r\nW=300\r\nH=120\r\n", prog.read_ini())


if __name__ == "__main__":
    case.main()
