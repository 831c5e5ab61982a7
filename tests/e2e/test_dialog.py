# SPDX-License-Identifier: GPL-3.0-or-later
"""The settings dialog driven from the keyboard, and what the close then writes."""

import datetime
import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import case  # noqa: E402
from inifiles import (  # noqa: E402
    DEFAULT_CAPTIONS, general15, ini_bytes, settings_lines, to_datetime_value)
import layout  # noqa: E402
from waits import wait_for  # noqa: E402

# The title is typed; the Japanese caption is pasted, since typing characters that the keyboard
# map lacks races with the key map change.
NEW_TITLE = 'Zum "Q", 1'
NEW_LIFE = "寿命 +"
NEW_START = datetime.datetime(2026, 3, 5, 22, 39)


class SettingsDialog(case.E2ETestCase):

    def input_lines(self):
        # Started 2025-01-02 12:45: the new minutes are typed over 45.
        lines = settings_lines(Start="45659.53125")
        # A comment before the first section, one inside a section, an unknown key, a line
        # without "=" and an unknown section: the save drops the comments and keeps the rest.
        lines.insert(0, "; written by hand")
        prof = lines.index("CigsPerDay=20")
        lines.insert(prof, "; quit on a Thursday")
        lines.insert(prof + 2, "Note=kept in place")
        buttons = lines.index("[Buttons]")
        lines[buttons:buttons] = ["[Extra]", "free text without equals", "Key=Value", ""]
        return lines

    def test_keyboard_edit_escape_and_save(self):
        prog = self.launch(self.input_lines())
        main = self.wait_main(prog)
        self.session.activate(main)
        # The settings button is the default button and has the focus.
        self.session.key("Return")
        dlg = prog.wait_window(layout.DIALOG_TITLE)
        self.session.activate(dlg)

        # Alt+T slides the cover open; the start-time fields come into view from below.
        self.open_cover(dlg)
        info = self.session.wininfo(dlg)
        x, y = layout.dialog_point("EdY")
        self.session.click(info["x"] + x, info["y"] + y)

        # Year, month and day through the tab order that the open cover sets; the colon in the
        # hour field moves on to the minutes.
        self.session.key("ctrl+a")
        self.session.type_text("2026")
        self.session.key("Tab")
        self.session.type_text("3")
        self.session.key("Tab")
        self.session.type_text("5")
        self.session.key("Tab")
        # The colon selects the minutes that the file gave, so "39" replaces them.
        self.session.type_text("22:39")

        x, y = layout.dialog_point("EdCaptTitle")
        self.session.click(info["x"] + x, info["y"] + y)
        self.session.key("ctrl+a")
        self.session.type_text(NEW_TITLE)
        self.session.take_clipboard(NEW_LIFE)
        wait_for(lambda: self.session.clipboard() == NEW_LIFE, what="xclip to own it")
        x, y = layout.dialog_point("EdCaptLife")
        self.session.click(info["x"] + x, info["y"] + y)
        self.session.key("ctrl+a", "ctrl+v")
        self.session.screenshot(dlg, "settings-dialog.png")

        # A count that is no integer: the default error display, captioned with the current
        # title, and the dialog stays open.
        x, y = layout.dialog_point("EdCigPerDay")
        self.session.click(info["x"] + x, info["y"] + y)
        self.session.key("ctrl+a")
        self.session.type_text("abc")
        self.session.key("Escape")
        box = self.wait_box(prog, title=layout.MAIN_TITLE)
        self.assertEqual(self.box_text(box), case.TEXT_NOT_INTEGER.format(text="abc"))
        self.assertEqual(self.box_icon(box), "error")
        self.dismiss_box(prog, box)
        self.assertIn(dlg, prog.windows())
        self.session.activate(dlg)
        self.session.click(info["x"] + x, info["y"] + y)
        self.session.key("ctrl+a")
        self.session.type_text("20")

        # Escape is OK: it stores, applies and closes.
        self.session.key("Escape")
        wait_for(lambda: dlg not in prog.windows(), what="the dialog to close")
        self.wait_title(main, NEW_TITLE)
        self.assertTrue(prog.running())

        bounds = self.session.outer_bounds(main)
        self.close_window(prog, main)
        prog.wait_exit()

        captions = DEFAULT_CAPTIONS.split(",")
        captions[0] = '"%s"' % NEW_TITLE.replace('"', '""')
        captions[4] = '"%s"' % NEW_LIFE
        expected = [line for line in self.input_lines() if not line.startswith(";")]
        changes = {
            "X": str(bounds[0]), "Y": str(bounds[1]), "W": str(bounds[2]), "H": str(bounds[3]),
            "Start": general15(to_datetime_value(NEW_START)),
            "LabelCaptions": ",".join(captions),
        }
        for key, value in changes.items():
            i = next(i for i, line in enumerate(expected) if line.startswith(key + "="))
            expected[i] = "%s=%s" % (key, value)
        self.assertEqual(prog.read_ini().decode("cp932").split("\r\n"),
                         ini_bytes(expected).decode("cp932").split("\r\n"))
        self.assertEqual(prog.read_ini(), ini_bytes(expected))


if __name__ == "__main__":
    case.main()
