# SPDX-License-Identifier: GPL-3.0-or-later
"""The window as a first start leaves it under the frame that the window manager draws (run
under every ZUMBRELO_WM): the four rows whole, both progress bars in view once the window is
made as tall as it may be, and the outer bounds kept exactly from run to run."""

import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import case  # noqa: E402
from inifiles import parse_ini  # noqa: E402
import layout  # noqa: E402
from waits import wait_for  # noqa: E402
from xclients import artifacts_dir  # noqa: E402
import real_desktops as rd  # noqa: E402

DESIGNED_CLIENT = layout.MAIN_CLIENT
# The tallest client area that the size limits allow, whatever the frame.
TALLEST_CLIENT = 123
# The last row (client coordinates): its label, with two rows above and three below, and its
# five edits.
LIFE_LABEL = tuple(a + b for a, b in zip(layout.main_place("LblLongerLife"), (0, -2, 0, 3)))
LIFE_EDITS = [layout.main_place(name)
              for name in ("EdtLifeD", "EdtLifeH", "EdtLifeN", "EdtLifeS", "EdtLifeL")]
# The progress bars below the designed client area.
BARS = [(0, 88, 338, 9), (0, 101, 338, 11)]


def crop(session, wid, place):
    """RGB pixels of a part of a window's picture, as rows of (r, g, b); None when the window's
    picture does not hold the whole part."""
    left, top, width, height = place
    code, out = session.run_bytes(
        ["import", "-window", hex(wid), "-crop", "%dx%d+%d+%d" % (width, height, left, top),
         "+repage", "-depth", "8", "rgb:-"], timeout=20)
    if code != 0 or len(out) != width * height * 3:
        return None
    return [[tuple(out[(y * width + x) * 3:(y * width + x) * 3 + 3]) for x in range(width)]
            for y in range(height)]


def dark(p):
    return sum(p) < 3 * 100


def white(p):
    return min(p) > 235


class FirstStart(rd.DesktopCase):

    def client_size(self, wid):
        info = self.session.wininfo(wid)
        return (info["w"], info["h"]) if info else None

    def last_row_whole(self, wid):
        """The last row seen whole: the label's glyphs and, in each edit, its digit and its white
        inside down to the row above its lower frame."""
        label = crop(self.session, wid, LIFE_LABEL)
        if label is None:
            return False
        ink = {x for row in label for x, p in enumerate(row) if dark(p)}
        if len(ink) < 35:
            return False
        for left, top, width, height in LIFE_EDITS:
            box = crop(self.session, wid, (left + 2, top + 2, width - 4, height - 4))
            if box is None:
                return False
            if not any(dark(p) for row in box for p in row):
                return False
            # The lowest inner row, just above the frame: white across most of the edit.
            if sum(white(p) for p in box[-1]) < (width - 4) * 0.6:
                return False
        return True

    def test_first_start_shows_the_four_rows_and_grows_to_show_both_bars(self):
        prog = self.new_program()
        prog.start()
        self.addCleanup(prog.stop)
        # The first start makes the default file and says so.
        self.dismiss_box(prog, self.wait_box(prog))
        main = self.wait_main(prog)
        # Seen first, then measured.
        wait_for(lambda: self.last_row_whole(main), what="the last row to show whole")
        wait_for(lambda: self.client_size(main) == DESIGNED_CLIENT,
                 what="the designed client area (now %r)" % (self.client_size(main),))
        folder = artifacts_dir()
        if folder:
            rd.framed_screenshot(self.session, main,
                                 os.path.join(folder, "first-start-%s.png" % self.session.wm))
        extents = self.session.cardinals(main, "_NET_FRAME_EXTENTS")
        print("%s: frame extents (left, right, top, bottom) %s" % (self.session.wm, extents),
              file=sys.stderr)

        # As tall as the window may be: both bars whole.
        self.session.run(["xdotool", "windowsize", str(main), str(DESIGNED_CLIENT[0]), "400"])
        wait_for(lambda: self.client_size(main) == (DESIGNED_CLIENT[0], TALLEST_CLIENT),
                 what="the tallest client area (now %r)" % (self.client_size(main),))
        below = crop(self.session, main, (0, 116, 338, 4))
        self.assertIsNotNone(below)
        background = below[0][200]
        for bar in BARS:
            with self.subTest(bar=bar):
                pixels = wait_for(lambda: crop(self.session, main, bar), what="the bar's picture")
                # Its frame shows along its top and bottom rows.
                for row in (pixels[0], pixels[-1]):
                    self.assertGreater(sum(p != background for p in row), 300, row[:8])
        self.session.screenshot(main, "tallest-%s.png" % self.session.wm)

    def test_a_restart_keeps_the_outer_bounds_exactly(self):
        prog = self.new_program()
        prog.start()
        self.dismiss_box(prog, self.wait_box(prog))
        main = self.wait_main(prog)
        wait_for(lambda: self.client_size(main) == DESIGNED_CLIENT,
                 what="the designed client area (now %r)" % (self.client_size(main),))
        for run in range(2):
            with self.subTest(run=run):
                outer = wait_for(lambda: self.settled(main), what="the window to settle")
                self.close_window(prog, main)
                self.assertEqual(prog.wait_exit(), 0)
                saved = parse_ini(prog.read_ini())["MainWindow"]
                self.assertEqual(tuple(int(saved[k]) for k in "XYWH"), outer)
                prog.start()
                self.addCleanup(prog.stop)
                main = self.wait_main(prog)
                wait_for(lambda: self.settled(main) == outer,
                         what="the outer bounds %r (now %r)" % (outer, self.settled(main)))
                self.assertEqual(self.client_size(main), DESIGNED_CLIENT)

    def settled(self, wid):
        """The outer bounds once two looks in a row agree and the frame is known."""
        first = self.session.outer_bounds(wid)
        if not self.session.cardinals(wid, "_NET_FRAME_EXTENTS"):
            return None
        return first if self.session.outer_bounds(wid) == first else None


if __name__ == "__main__":
    case.main()
