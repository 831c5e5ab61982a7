# SPDX-License-Identifier: GPL-3.0-or-later
"""Auto-hide: the main window gets out of the pointer's way over its routed controls."""

import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import case  # noqa: E402
from inifiles import settings_lines  # noqa: E402
from layout import main_point  # noqa: E402
from waits import sample_for, wait_for, Watch  # noqa: E402

OUTSIDE = (900, 650)
# Controls whose mouse moves hide the window, and controls whose moves do not.
ROUTED = ["LblByeTimes", "EdtPastY", "LblFreeCigs", "EdtLifeD", "BareForm"]
NOT_ROUTED = ["BtnGoConf", "BtnClip", "EdtFreeCigs", "EdtFreeYens", "EdtPastS"]
# How long a window that should stay is watched after the pointer arrived.
STAY_WATCH = 1.0
SKIP_TASKBAR = "_NET_WM_STATE_SKIP_TASKBAR"


class AutoHide(case.E2ETestCase):

    def setUp(self):
        super().setUp()
        self.session.mouse_move(*OUTSIDE)
        # The watches of "it stays" and "it stays hidden"; each test also sees what they deny.
        self.hidden = Watch(self, "the main window hidden", lambda w: not self.is_viewable(w))
        self.shown = Watch(self, "the main window shown", self.is_viewable)

    def start(self, hide):
        prog = self.launch(settings_lines(HideWindow=hide))
        wid = self.wait_main(prog)
        wait_for(lambda: self.is_viewable(wid), what="the main window to map")
        # KWin maps the window where Qt first puts the client; the place is the file's only once
        # the frame is known and the window moved.
        wait_for(lambda: self.session.outer_bounds(wid)[:2] == (200, 100),
                 what="the window at the file's place (now %r)"
                 % (self.session.outer_bounds(wid),))
        return prog, wid

    def point(self, wid, control):
        info = self.session.wininfo(wid)
        x, y = main_point(control, info["w"])
        # A taller title bar (mutter's) leaves a shorter client area in the same outer bounds,
        # which cuts the bottom row short: aim at what is left of it.
        return info["x"] + x, info["y"] + min(y, info["h"] - 3)

    def assert_stays(self, wid, what):
        self.hidden.assert_never(STAY_WATCH, wid, msg="over %s" % what)

    def test_routed_controls_hide_until_pointer_leaves(self):
        prog, wid = self.start("1")
        bounds = self.session.outer_bounds(wid)
        for control in NOT_ROUTED:
            with self.subTest(stays_over=control):
                self.session.mouse_move(*self.point(wid, control))
                self.assert_stays(wid, control)
        # The title bar never starts it either.
        x, y, w, _ = bounds
        info = self.session.wininfo(wid)
        self.session.mouse_move(info["x"] + info["w"] // 2, (y + info["y"]) // 2)
        self.assert_stays(wid, "the title bar")

        for control in ROUTED:
            with self.subTest(hides_over=control):
                self.session.mouse_move(*OUTSIDE)
                self.shown.wait(wid, what="the window to be shown")
                target = self.point(wid, control)
                self.session.mouse_move(*target)
                self.hidden.wait(wid, what="the window to hide over %s" % control)
                # Inside the window's place it stays hidden, one pixel past the right edge too.
                self.session.mouse_move(x + w, target[1])
                self.shown.assert_never(0.3, wid, msg="inside its old place")
                self.session.mouse_move(*OUTSIDE)
                self.shown.wait(wid, what="the window to come back")
                self.assertEqual(self.session.outer_bounds(wid), bounds,
                                 "the window came back elsewhere")
        self.assertTrue(prog.running())

    def test_task_bar_entry_stays_off_after_the_return(self):
        prog = self.launch(settings_lines(HideWindow="1", TaskBarVisualize="0"))
        wid = self.wait_main(prog)
        wait_for(lambda: self.is_viewable(wid), what="the main window to map")
        wait_for(lambda: SKIP_TASKBAR in self.session.atoms(wid, "_NET_WM_STATE"),
                 what="the task-bar entry to go")
        self.session.mouse_move(*self.point(wid, "LblByeTimes"))
        wait_for(lambda: not self.is_viewable(wid), what="the window to hide")
        self.session.mouse_move(*OUTSIDE)
        wait_for(lambda: self.is_viewable(wid), what="the window to come back")
        back = self.wait_main(prog)
        seen = sample_for(1.0, lambda: self.session.atoms(back, "_NET_WM_STATE"))
        bad = [states for states in seen if SKIP_TASKBAR not in states]
        self.assertEqual(bad, [], "a task-bar entry after the return in %d of %d samples"
                         % (len(bad), len(seen)))

    def test_off_by_default(self):
        prog, wid = self.start("0")
        for control in ["LblByeTimes", "BareForm"]:
            self.session.mouse_move(*self.point(wid, control))
            self.assert_stays(wid, control)
        # The same watch sees the window go when it does go: unmapped on the X server, which
        # every window manager must follow (not all of them iconify on request).
        self.session.run(["xdotool", "windowunmap", str(wid)])
        self.hidden.wait(wid, what="the unmapped window to be hidden")


if __name__ == "__main__":
    case.main()
