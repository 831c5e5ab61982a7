# SPDX-License-Identifier: GPL-3.0-or-later
"""The settings dialog as a keyboard and mouse user meets it: fields typed over after the
program moves the focus, releases that must not close the cover, Alt chords, a close during the
slide, and the dialog's place over the main window."""

import datetime
import os
import sys
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import case  # noqa: E402
from inifiles import (  # noqa: E402
    DEFAULT_CAPTIONS, general15, parse_ini, settings_lines, to_datetime_value)
import layout  # noqa: E402
from waits import wait_for, Watch  # noqa: E402

# Started 2025-01-02 12:45.
START_1245 = "45659.53125"
ED_Y = layout.dialog_place("EdY")
BARE = layout.dialog_point("Bare")

class DialogReach(case.E2ETestCase):

    def crop(self, wid, place):
        left, top, width, height = place
        code, out = self.session.run_bytes(
            ["import", "-window", hex(wid), "-crop", "%dx%d+%d+%d" % (width, height, left, top),
             "+repage", "-depth", "8", "rgb:-"], timeout=20)
        return out if code == 0 and len(out) == width * height * 3 else None

    def picture(self, wid, place):
        """A crop that must be taken: a failed one would read as a change of the picture."""
        data = self.crop(wid, place)
        if data is None:
            raise AssertionError("no picture of %#x at %s" % (wid, place))
        return data

    def close_and_read(self, prog, main):
        self.close_window(prog, main)
        prog.wait_exit()
        return parse_ini(prog.read_ini())

    def test_minutes_typed_over_after_the_colon(self):
        prog = self.launch(settings_lines(Start=START_1245))
        main = self.wait_main(prog)
        dlg = self.open_dialog(prog, main)
        self.open_cover(dlg)
        # Tab to the hour; 7, the colon and 9 over 12:45.
        self.session.key("Tab", "Tab", "Tab")
        self.session.type_text("7:9")
        self.session.key("Escape")
        wait_for(lambda: dlg not in prog.windows(), timeout=30, what="the dialog to close")
        ini = self.close_and_read(prog, main)
        self.assertEqual(ini["Prof"]["Start"],
                         general15(to_datetime_value(datetime.datetime(2025, 1, 2, 7, 9))))

    def test_right_press_released_on_a_label_keeps_the_cover_open(self):
        prog = self.launch(settings_lines(Start=START_1245))
        main = self.wait_main(prog)
        dlg = self.open_dialog(prog, main)
        self.open_cover(dlg)
        # The year edit's top border: the cover passes over it, and no text caret blinks there.
        border = (ED_Y[0], ED_Y[1], ED_Y[2], 2)
        open_picture = self.picture(dlg, border)
        info = self.session.wininfo(dlg)
        label = layout.dialog_point("Label11")
        for button in ("3", "2"):
            self.session.run(["xdotool", "mousemove", str(info["x"] + BARE[0]),
                              str(info["y"] + BARE[1]), "mousedown", button,
                              "mousemove", str(info["x"] + label[0]), str(info["y"] + label[1]),
                              "mouseup", button])
        # A closing would cover the year's row within a quarter of a second.
        moved = Watch(self, "the cover over the year's row",
                      lambda: self.picture(dlg, border) != open_picture)
        moved.assert_never(1.0, msg="after the presses released on the label", interval=0.1)
        # The right button released over the bare surface does close it.
        self.session.click(info["x"] + BARE[0], info["y"] + BARE[1], button=3)
        moved.wait(timeout=30, what="the cover to close")

    def test_alt_chords_in_a_caption_edit_store_nothing(self):
        prog = self.launch(settings_lines())
        main = self.wait_main(prog)
        dlg = self.open_dialog(prog, main)
        info = self.session.wininfo(dlg)
        x, y = layout.dialog_point("EdCaptTitle")
        self.session.click(info["x"] + x, info["y"] + y)
        self.session.key("End")
        self.session.run(["xdotool", "keydown", "Alt_L", "keydown", "Shift_L", "key", "t",
                          "keyup", "Shift_L", "keyup", "Alt_L"])
        self.session.run(["xdotool", "keydown", "Alt_L", "key", "x", "keyup", "Alt_L"])
        # The focus is still at the end of the title's edit, and OK applies what it holds: the
        # caption with the one letter typed and nothing from the chords.
        self.session.type_text("z")
        self.session.key("Return")
        wait_for(lambda: dlg not in prog.windows(), what="the dialog to close")
        self.wait_title(main, layout.MAIN_TITLE + "z")
        ini = self.close_and_read(prog, main)
        self.assertEqual(ini["Visual"]["LabelCaptions"],
                         DEFAULT_CAPTIONS.replace(layout.MAIN_TITLE, layout.MAIN_TITLE + "z", 1))

    def test_escape_during_the_slide_closes_after_it_and_return_opens_no_second_dialog(self):
        prog = self.launch(settings_lines())
        main = self.wait_main(prog)
        dlg = self.open_dialog(prog, main)
        # Alt+T, Escape and Return from one client, so that they arrive together.
        self.session.run(["xdotool", "keydown", "Alt_L", "key", "t", "keyup", "Alt_L",
                          "key", "Escape", "key", "Return"])
        began = time.monotonic()
        # The slide takes 90 steps of at least 20 ms: the dialog is still there a second later.
        seen = set()
        while time.monotonic() - began < 1.0:
            shown = prog.windows(layout.DIALOG_TITLE)
            seen.update(shown)
            # A look that a loaded machine answered only after the slide cannot tell.
            if time.monotonic() - began < 1.5:
                self.assertIn(dlg, shown, "the dialog went %.2f s after Alt+T"
                              % (time.monotonic() - began))
            time.sleep(0.05)
        wait_for(lambda: not prog.windows(layout.DIALOG_TITLE), timeout=30,
                 what="the dialog to close once the slide is done")
        ended = time.monotonic()
        while time.monotonic() - ended < 1.5:
            seen.update(prog.windows(layout.DIALOG_TITLE))
            time.sleep(0.05)
        self.assertEqual(seen, {dlg})
        self.assertTrue(prog.running())

    def test_dialog_centred_over_the_main_window_and_kept_on_the_screen(self):
        cases = [
            # (main window's outer place, centred, dialog's outer top)
            (("300", "300"), True, None),
            (("150", "260"), True, None),
            # Centred it would stick out above the screen: it is pushed down to the top edge.
            (("200", "100"), False, 0),
        ]
        for n, ((x, y), centred, top) in enumerate(cases):
            with self.subTest(x=x, y=y):
                prog = self.launch(settings_lines(X=x, Y=y), sub="case%d" % n)
                main = self.wait_main(prog)
                dlg = self.open_dialog(prog, main)
                mx, my, mw, mh = self.session.outer_bounds(main)
                dx, dy, dw, dh = self.session.outer_bounds(dlg)
                if centred:
                    self.assertLessEqual(abs((dx + dw / 2) - (mx + mw / 2)), 1,
                                         (mx, my, mw, mh, dx, dy, dw, dh))
                    self.assertLessEqual(abs((dy + dh / 2) - (my + mh / 2)), 1,
                                         (mx, my, mw, mh, dx, dy, dw, dh))
                else:
                    self.assertEqual(dy, top)
                self.assertTrue(0 <= dx and dx + dw <= 1024 and 0 <= dy and dy + dh <= 768)
                if n == 0:
                    # A focused button: Shift+Tab from the title goes round to Cancel.
                    self.session.key("shift+Tab")
                    time.sleep(0.3)
                    self.session.screenshot(dlg, "dialog-focused-button.png")
                prog.stop()


if __name__ == "__main__":
    case.main()
