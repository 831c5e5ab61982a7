# SPDX-License-Identifier: GPL-3.0-or-later
"""The main window as a window manager and a task bar see it: title and window state."""

import datetime
import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import case  # noqa: E402
from inifiles import general15, settings_lines, to_datetime_value  # noqa: E402
import layout  # noqa: E402
from waits import sample_for, TIMEOUT, wait_for, Watch  # noqa: E402
from xclients import UTILITY_LOSES_ENTRY  # noqa: E402

ABOVE = "_NET_WM_STATE_ABOVE"
SKIP_TASKBAR = "_NET_WM_STATE_SKIP_TASKBAR"
UTILITY = "_NET_WM_WINDOW_TYPE_UTILITY"
NORMAL = "_NET_WM_WINDOW_TYPE_NORMAL"

CHK_ON_TOP = "ChkBoxOnTop"
CHK_SMALL_TITLE = "ChkBoxSmallTitle"


class WindowState(case.E2ETestCase):

    def setUp(self):
        super().setUp()
        # The main window is transient for nothing; the settings dialog, transient for the
        # main window, is the watch's control.
        self.transient = Watch(self, "WM_TRANSIENT_FOR",
                               lambda w: self.session.prop(w, "WM_TRANSIENT_FOR"))

    def state(self, wid):
        return self.session.atoms(wid, "_NET_WM_STATE")

    def types(self, wid):
        return self.session.atoms(wid, "_NET_WM_WINDOW_TYPE")

    def expected_type(self, type_wanted, changes):
        """The small title bar's type, unless the window manager would take the entry with it."""
        if (type_wanted == UTILITY and changes.get("TaskBarVisualize", "1") == "1"
            and self.session.wm in UTILITY_LOSES_ENTRY):
            return NORMAL
        return type_wanted

    def test_settings_show_in_title_and_window_state(self):
        cases = [
            # (settings, states wanted, states not wanted, window type wanted, type not wanted)
            ({}, [], [ABOVE, SKIP_TASKBAR], NORMAL, UTILITY),
            ({"StayOnTop": "1"}, [ABOVE], [SKIP_TASKBAR], None, UTILITY),
            ({"TaskBarVisualize": "0"}, [SKIP_TASKBAR], [ABOVE], None, UTILITY),
            # The small title bar must not take the task-bar entry away.
            ({"TitleBarSmall": "1"}, [], [SKIP_TASKBAR, ABOVE], UTILITY, None),
            ({"StayOnTop": "1", "TitleBarSmall": "1", "TaskBarVisualize": "0"},
             [ABOVE, SKIP_TASKBAR], [], UTILITY, None),
        ]
        for n, (changes, wanted, unwanted, type_wanted, type_unwanted) in enumerate(cases):
            with self.subTest(**changes):
                if self.expected_type(type_wanted, changes) != type_wanted:
                    type_wanted, type_unwanted = NORMAL, UTILITY
                prog = self.launch(settings_lines(**changes), sub="case%d" % n)
                wid = self.wait_main(prog)
                self.assertEqual(self.title(wid), layout.MAIN_TITLE)
                self.assertEqual(self.session.utf8_prop(wid, "_NET_WM_ICON_NAME"), layout.MAIN_TITLE)
                # The task-bar entry may be dropped once the event loop runs: poll for it.
                wait_for(lambda: all(s in self.state(wid) for s in wanted)
                         and (type_wanted is None or self.types(wid)[:1] == [type_wanted]),
                         what="states %s and type %s (now %s, %s)"
                         % (wanted, type_wanted, self.state(wid), self.types(wid)))
                # The window has settled once its wanted states are there; a short watch
                # confirms that the unwanted ones do not follow.
                seen = sample_for(0.5, lambda: self.state(wid))
                bad = [states for states in seen if any(s in states for s in unwanted)]
                self.assertEqual(bad, [], "unwanted states %s in %d of %d samples"
                                 % (unwanted, len(bad), len(seen)))
                if type_unwanted:
                    self.assertNotIn(type_unwanted, self.types(wid))
                # Border icons: system menu and minimise box, no maximise box (Motif hints:
                # flags, functions, decorations).
                motif = self.session.prop(wid, "_MOTIF_WM_HINTS")
                flags, functions, decorations = (int(v, 16) for v in
                                                 motif.split("=", 1)[1].split(",")[:3])
                if flags & 1:
                    self.assertEqual(functions & 0x10, 0, "maximise allowed: " + motif)
                    self.assertTrue(functions & 0x08, "minimise not allowed: " + motif)
                self.assertTrue(flags & 2, "no decoration hints: " + motif)
                self.assertEqual(decorations & 0x40, 0, "maximise box: " + motif)
                if "TitleBarSmall" in changes:
                    # A tool window (Qt::Tool) would be transient for nothing and lose its entry.
                    self.transient.assert_absent(wid, msg="on the main window")
                    dlg = self.open_dialog(prog, wid)
                    self.transient.wait(dlg, what="the dialog's WM_TRANSIENT_FOR")
                prog.stop()

    def test_window_state_changed_in_dialog(self):
        # Qt gives the window a new native window when the styles change: the type, the
        # task-bar state and ABOVE must hold on whichever window is mapped afterwards.
        cases = [
            # (settings at start, check boxes clicked, states wanted, states not wanted, type)
            ({}, [CHK_SMALL_TITLE], [], [ABOVE, SKIP_TASKBAR], UTILITY),
            ({"TitleBarSmall": "1"}, [CHK_SMALL_TITLE], [], [ABOVE, SKIP_TASKBAR], NORMAL),
            ({}, [CHK_ON_TOP, CHK_SMALL_TITLE], [ABOVE], [SKIP_TASKBAR], UTILITY),
            ({"TaskBarVisualize": "0"}, [CHK_SMALL_TITLE], [SKIP_TASKBAR], [ABOVE], UTILITY),
            ({"StayOnTop": "1", "TitleBarSmall": "1", "TaskBarVisualize": "0"},
             [CHK_ON_TOP, CHK_SMALL_TITLE], [SKIP_TASKBAR], [ABOVE], NORMAL),
            ({"StayOnTop": "1", "TitleBarSmall": "1"}, [CHK_ON_TOP], [], [ABOVE, SKIP_TASKBAR],
             UTILITY),
            # Topmost is dropped for the dialog and comes back after it: two new windows.
            ({"StayOnTop": "1", "TitleBarSmall": "1", "TaskBarVisualize": "0"}, [],
             [ABOVE, SKIP_TASKBAR], [], UTILITY),
        ]
        for n, (changes, clicks, wanted, unwanted, type_wanted) in enumerate(cases):
            with self.subTest(n=n, clicks=clicks, **changes):
                type_wanted = self.expected_type(type_wanted, changes)
                prog = self.launch(settings_lines(**changes), sub="dialog%d" % n)
                main = self.wait_main(prog)
                wait_for(lambda: self.is_viewable(main), what="the main window to map")
                self.session.activate(main)
                self.session.key("Return")
                dlg = prog.wait_window(layout.DIALOG_TITLE)
                self.transient.wait(dlg, what="the dialog's WM_TRANSIENT_FOR")
                self.session.activate(dlg)
                info = self.session.wininfo(dlg)
                for name in clicks:
                    x, y = layout.dialog_point(name)
                    self.session.click(info["x"] + x, info["y"] + y)
                # Escape is OK: it stores, applies and closes.
                self.session.key("Escape")
                wait_for(lambda: dlg not in prog.windows(), what="the dialog to close")

                def type_ok(types):
                    # The window manager takes the first type it knows; Qt adds NORMAL as the
                    # fallback after UTILITY.
                    return types[:1] == [type_wanted] and (
                        type_wanted == UTILITY or UTILITY not in types)

                seen = []

                def settled():
                    wid = self.wait_main(prog)
                    seen[:] = [wid, self.state(wid), self.types(wid)]
                    ok = (self.is_viewable(wid) and all(s in seen[1] for s in wanted)
                          and type_ok(seen[2]))
                    return wid if ok else None
                try:
                    wid = wait_for(settled, what="states %s and type %s"
                                   % (wanted, type_wanted))
                except AssertionError as e:
                    raise AssertionError("%s; last seen window, states, types: %s"
                                         % (e, seen)) from None
                def look():
                    current = self.wait_main(prog)
                    return current, self.state(current), self.types(current)
                seen = sample_for(0.5, look)
                bad = [sample for sample in seen
                       if any(s in sample[1] for s in unwanted) or not type_ok(sample[2])]
                self.assertEqual(bad, [], "unwanted states %s or a wrong type in %d of %d "
                                 "samples" % (unwanted, len(bad), len(seen)))
                wid = seen[-1][0]
                self.assertEqual(self.title(wid), layout.MAIN_TITLE)
                self.transient.assert_absent(wid, msg="on the main window")
                prog.stop()

    def test_elapsed_time_in_title_at_whole_minute(self):
        clock = datetime.datetime(2026, 3, 20, 12, 0, 0)
        # MARGIN seconds before 14 days 13:20:00 have elapsed: more than the main window may
        # take to come up (wait_main gives up after TIMEOUT), so the plain title is seen.
        margin = TIMEOUT + 10
        start = clock - datetime.timedelta(days=14, hours=13, minutes=20) + \
            datetime.timedelta(seconds=margin)
        lines = settings_lines(Start=general15(to_datetime_value(start)),
                               TaskBarShowTime="1")
        prog = self.launch(lines, clock=clock)
        wid = self.wait_main(prog, timeout=TIMEOUT)
        # Until the next whole minute the title is the first caption; then the elapsed time.
        seen = []

        def changed():
            seen.append(self.title(wid))
            return seen[-1] != layout.MAIN_TITLE
        wait_for(changed, timeout=margin + 30, interval=0.2, what="the title to change")
        self.assertEqual(seen[0], layout.MAIN_TITLE)
        self.assertEqual(set(seen[:-1]), {layout.MAIN_TITLE})
        self.assertEqual(seen[-1], "１３：２０  [14d]")
        self.assertEqual(self.session.utf8_prop(wid, "_NET_WM_ICON_NAME"), "１３：２０  [14d]")

if __name__ == "__main__":
    case.main()
