# SPDX-License-Identifier: GPL-3.0-or-later
"""The rescue of a window stored out of reach, decided once the window is mapped and its frame
known: a window stays where it was stored when a piece of at least 40 x 10 pixels of its title
bar (its frame's top, or its top 20 rows where the frame has none that could hold such a piece)
lies on a screen's free area; else it opens at 200,100 with its size. The rule is written out
here, as the unit table of counter/WindowPlace states it, and applied to the frame and free area
that the window manager reports."""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import case  # noqa: E402
from inifiles import settings_lines  # noqa: E402
import layout  # noqa: E402
from waits import sample_for, wait_for  # noqa: E402

# A size of its own (the default file's would open with the designed client area instead).
W, H = 340, 120


def overlap(lo1, hi1, lo2, hi2):
    return max(0, min(hi1, hi2) - max(lo1, lo2))


def title_bar_reachable(x, y, width, frame_top, area):
    rows = frame_top if frame_top >= 10 else 20
    ax, ay, aw, ah = area
    return (overlap(x, x + width, ax, ax + aw) >= 40
            and overlap(y, y + rows, ay, ay + ah) >= 10)


class Rescue(case.E2ETestCase):

    def free_area(self):
        """The first desktop's work area (_NET_WORKAREA), the screen's free area."""
        values = self.session.cardinals(self.session.root(), "_NET_WORKAREA")
        return tuple(values[:4]) if values else (0, 0, 1024, 768)

    def test_a_window_stays_unless_its_title_bar_is_out_of_reach(self):
        area = self.free_area()
        right = area[0] + area[2]
        cases = [
            # (X, Y, kept as the rule says with the window manager's frame)
            ("a row above the screen's top", 300, -1),
            ("thirty rows above it", 300, -30),
            ("40 columns on the screen at its right edge", right - 40, 100),
            ("39 columns", right - 39, 100),
        ]
        decided = []
        for n, (what, x, y) in enumerate(cases):
            with self.subTest(what):
                prog = self.launch(settings_lines(X=str(x), Y=str(y), W=str(W), H=str(H)),
                                   sub="case%d" % n)
                main = self.wait_main(prog)
                wait_for(lambda: self.is_viewable(main), what="the main window to map")
                top = wait_for(lambda: (self.session.cardinals(main, "_NET_FRAME_EXTENTS")
                                        or [0, 0, 0, 0])[2] or None,
                               what="the frame's top")
                kept = title_bar_reachable(x, y, W, top, area)
                decided.append((what, top, kept))
                wanted = (x, y, W, H) if kept else layout.MAIN_DESIGNED_PLACE + (W, H)
                wait_for(lambda: self.session.outer_bounds(main) == wanted,
                         what="the window at %s (now %s)"
                         % (wanted, self.session.outer_bounds(main)))
                # Decided once: it stays there.
                seen = sample_for(0.5, lambda: self.session.outer_bounds(main))
                self.assertEqual(set(seen), {wanted})
                # The file keeps the stored place until the close, which saves where it is.
                self.assertIn(b"X=%d\r\nY=%d\r\n" % (x, y), prog.read_ini())
                self.close_window(prog, main)
                self.assertEqual(prog.wait_exit(), 0)
                self.assertIn(b"X=%d\r\nY=%d\r\n" % wanted[:2], prog.read_ini())
        # The cases meet both sides of the rule: Y=-1 and the 40 columns kept, Y=-30 (a title
        # bar of fewer than 31 rows) and the 39 columns rescued.
        self.assertEqual([kept for _, _, kept in decided], [True, False, True, False], decided)


if __name__ == "__main__":
    case.main()
