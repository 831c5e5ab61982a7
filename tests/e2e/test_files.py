# SPDX-License-Identifier: GPL-3.0-or-later
"""The settings file: first start, the save at a close, and damaged files."""

import errno
import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import case  # noqa: E402
from inifiles import DEFAULT_INI, DEFAULT_LINES, ini_bytes, parse_ini, settings_lines  # noqa: E402
import layout  # noqa: E402
from waits import wait_for  # noqa: E402


def with_bounds(lines, bounds):
    """The lines with the MainWindow values replaced by the given outer bounds."""
    out = list(lines)
    for key, value in zip("XYWH", bounds):
        i = out.index(next(line for line in out if line.startswith(key + "=")))
        out[i] = "%s=%d" % (key, value)
    return out


class SettingsFile(case.E2ETestCase):

    def test_first_start_creates_default_file(self):
        prog = self.launch()
        box = self.wait_box(prog)
        # The notice names the file's full path.
        self.assertEqual(self.box_text(box),
                         case.TEXT_FILE_CREATED.format(path=os.path.realpath(prog.ini)))
        self.assertEqual(self.box_icon(box), "information")
        # The file is complete while the notice is still open.
        self.assertEqual(prog.read_ini(), DEFAULT_INI)
        self.assertEqual(len(prog.read_ini()), 420)
        self.assertIn("_NET_WM_STATE_ABOVE", self.session.atoms(box, "_NET_WM_STATE"))
        self.dismiss_box(prog, box)
        main = self.wait_main(prog)
        self.wait_title(main, layout.MAIN_TITLE)
        wait_for(lambda: self.is_viewable(main), what="the main window to map")
        # The file's place, outer bounds, with the designed client area under whatever frame the
        # window manager draws. On a loaded machine the frame extents may come only after the
        # map, and the window takes its place then.
        def placed():
            info = self.session.wininfo(main)
            return (self.session.outer_bounds(main)[:2], (info["w"], info["h"]))
        wait_for(lambda: placed() == (layout.MAIN_DESIGNED_PLACE, layout.MAIN_CLIENT),
                 what="the outer place (200, 100) and the client 338 x 83 (now %s)"
                 % (placed(),))
        self.session.screenshot(main, "main-window.png")
        self.boxes.assert_absent(prog, msg="after the notice was dismissed")
        self.assertTrue(prog.running())

        # Closing rewrites the file: the default file with the outer size the window has.
        bounds = self.session.outer_bounds(main)
        self.close_window(prog, main)
        prog.wait_exit()
        self.assertEqual(prog.read_ini(), ini_bytes(with_bounds(DEFAULT_LINES, bounds)))

    def test_close_writes_outer_bounds(self):
        prog = self.launch(settings_lines(X="150", Y="120", W="300", H="120"))
        main = self.wait_main(prog)
        wait_for(lambda: self.is_viewable(main), what="the main window to map")
        self.assertEqual(self.session.outer_bounds(main), (150, 120, 300, 120))
        # Moved and resized by the window manager, as a user would.
        self.session.run(["wmctrl", "-i", "-r", hex(main), "-e", "0,260,210,320,130"])
        wait_for(lambda: self.session.outer_bounds(main)[:2] != (150, 120),
                 what="the window to move")
        bounds = self.session.outer_bounds(main)
        # The window manager's frame agrees with the client and its frame extents.
        frame = self.session.wininfo(self.session.frame_window(main))
        self.assertEqual((frame["x"], frame["y"], frame["w"], frame["h"]), bounds)
        self.close_window(prog, main)
        prog.wait_exit()
        saved = parse_ini(prog.read_ini())["MainWindow"]
        self.assertEqual(tuple(int(saved[k]) for k in "XYWH"), bounds)
        self.assertEqual(prog.read_ini(),
                         ini_bytes(with_bounds(DEFAULT_LINES, bounds)))

    def test_start_too_large_leaves_file_unchanged(self):
        # A size of its own: the default file's size would open with the designed client area.
        data = ini_bytes(settings_lines(Start="1E400", W="340", H="120"))
        prog = self.launch(data)
        # The read-failure message; the reading stopped before the captions, so the empty
        # caption list is refused next and the title stays the application's.
        box = self.wait_box(prog)
        self.assertEqual(self.box_text(box), case.TEXT_READ_FAILED)
        self.assertEqual(self.box_icon(box), "error")
        self.dismiss_box(prog, box)
        box = self.wait_box(prog)
        self.assertEqual(self.box_text(box), case.TEXT_CAPTION_COUNT.format(count=0))
        self.assertEqual(self.box_icon(box), "error")
        self.dismiss_box(prog, box)
        main = self.wait_main(prog)
        wait_for(lambda: self.is_viewable(main), what="the main window to map")
        self.assertEqual(self.title(main), layout.BOX_TITLE)
        self.boxes.assert_absent(prog, msg="after the two messages were dismissed")
        self.assertTrue(prog.running())
        self.close_window(prog, main)
        prog.wait_exit()
        self.assertEqual(prog.read_ini(), data)

    def test_directory_in_place_of_file(self):
        prog = self.new_program()
        os.mkdir(prog.ini)
        prog.start()
        self.addCleanup(prog.stop)
        # The file cannot be created: the default error display (the system's text with a
        # period appended), then the window runs on.
        box = self.wait_box(prog)
        self.assertEqual(self.box_text(box),
                         "%s: %s." % (os.path.realpath(prog.ini), os.strerror(errno.EISDIR)))
        self.assertEqual(self.box_icon(box), "error")
        self.dismiss_box(prog, box)
        main = self.wait_main(prog)
        wait_for(lambda: self.is_viewable(main), what="the main window to map")
        self.assertTrue(prog.running())
        # Nothing was loaded, so the close leaves the place alone and the program ends.
        self.close_window(prog, main)
        prog.wait_exit()
        self.assertTrue(os.path.isdir(prog.ini))


if __name__ == "__main__":
    case.main()
