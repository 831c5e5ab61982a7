# SPDX-License-Identifier: GPL-3.0-or-later
"""The counter in the panel: its icon docked in a real XEmbed tray (trayer), the click that brings
the window forward, the icon's menu and its switch, a tray that appears after the program, and
the same icon as a StatusNotifierItem seen by a host on a private session bus."""

import datetime
import json
import os
import re
import subprocess
import sys
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import case  # noqa: E402
import desktop  # noqa: E402
from inifiles import general15, ini_bytes, settings_lines, to_datetime_value  # noqa: E402
from layout import DIALOG_TITLE, main_point  # noqa: E402
from runner import MovableClock  # noqa: E402
from waits import kill_group, read_line, sample_for, TIMEOUT, wait_for  # noqa: E402
from xclients import artifacts_dir  # noqa: E402

CLOCK = datetime.datetime(2026, 3, 20, 12, 0, 0)
START = CLOCK - datetime.timedelta(days=10, hours=3)
START_TEXT = general15(to_datetime_value(START))
# trayer in the top right corner, 22 pixels high, as wide as its icons ask.
TRAYER = ["trayer", "--edge", "top", "--align", "right", "--height", "22", "--widthtype",
          "request", "--SetDockType", "true", "--SetPartialStrut", "false", "--transparent",
          "false", "--tint", "0xdddddd"]
OUTSIDE = (500, 600)
# Qt's double-click interval (QStyleHints: 400 ms, no desktop settings on the test's display),
# with a margin.
DOUBLE_CLICK = 0.5
# The icon's menu counts as open once its first items are drawn: settings, copy, the
# notification switch, the panel switch and the body's recovery.
MENU_ITEMS = 5
# 終了 comes last: after the window's nine other items and the panel switch.
EXIT_PLACE = 10
WATCHER = os.path.join(os.path.dirname(os.path.abspath(__file__)), "sni_watcher.py")


def panel_off(lines):
    """Settings lines with the panel switch off (the key goes at the end of [Visual])."""
    i = next(i for i, line in enumerate(lines) if line.startswith("TaskBarShowTime="))
    return lines[:i + 1] + ["ShowInPanel=0"] + lines[i + 1:]


def tree_windows(session):
    """Every window of the display as (depth, id, name, class, width, height, x, y), from
    xwininfo's tree (absolute positions)."""
    out = session.run(["xwininfo", "-root", "-tree"])
    pattern = re.compile(r'^(\s*)(0x[0-9a-f]+) (?:"(.*)"|\(has no name\)): \((.*)\)\s+'
                         r'(\d+)x(\d+)\+-?\d+\+-?\d+\s+\+(-?\d+)\+(-?\d+)')
    found = []
    for line in out.splitlines():
        m = pattern.match(line)
        if m:
            found.append((len(m.group(1)), int(m.group(2), 16), m.group(3) or "", m.group(4),
                          int(m.group(5)), int(m.group(6)), int(m.group(7)), int(m.group(8))))
    return found


def docked_icons(session):
    """The program windows that sit inside trayer's panel: (id, x, y, w, h)."""
    windows = tree_windows(session)
    icons = []
    for i, (depth, _, _, cls, *_rest) in enumerate(windows):
        if cls != '"panel" "trayer"':
            continue
        for inner in windows[i + 1:]:
            if inner[0] <= depth:
                break
            if inner[3] == '"Zumbrelo" "Zumbrelo"':
                icons.append((inner[1], inner[6], inner[7], inner[4], inner[5]))
    return icons


def tray_panels(session):
    return [w for w in tree_windows(session) if w[3] == '"panel" "trayer"']


class Trayer:
    def __init__(self, session):
        self.session = session
        self.proc = None

    def start(self):
        self.proc = subprocess.Popen(TRAYER, env=self.session.env, stdout=subprocess.DEVNULL,
                                     stderr=subprocess.DEVNULL, start_new_session=True)
        wait_for(self.up, what="trayer's panel")
        return self

    def up(self):
        if self.proc.poll() is not None:
            raise AssertionError("trayer ended (code %s)" % self.proc.returncode)
        return bool(tray_panels(self.session))

    def stop(self):
        kill_group(self.proc)
        self.proc = None


class TrayCase(case.E2ETestCase):
    """A private session bus, and the counters of the panel tests."""

    def setUp(self):
        super().setUp()
        # A bus of its own with no StatusNotifierItem watcher: Qt docks into the XEmbed tray.
        self.bus = desktop.SessionBus(self.session.env).start()
        self.addCleanup(self.bus.stop)
        self.session.env = self.bus.apply(self.session.env)
        self.session.mouse_move(*OUTSIDE)
        self.last_press = -DOUBLE_CLICK

    def start_tray(self):
        tray = Trayer(self.session).start()
        self.addCleanup(tray.stop)
        return tray

    def start_counter(self, sub="app", off=False, **changes):
        values = {"Start": START_TEXT, "CigsPerDay": "20", "YensPerBox": "280"}
        values.update(changes)
        lines = settings_lines(**values)
        prog = self.launch(panel_off(lines) if off else lines, clock=CLOCK, sub=sub)
        main = self.wait_main(prog)
        wait_for(lambda: self.is_viewable(main), what="the main window to map")
        return prog, main

    def wait_icon(self):
        return wait_for(lambda: (docked_icons(self.session) or [None])[0],
                        what="the icon to dock in trayer")

    def other_window(self):
        """Another counter on a file of its own, without an icon, active."""
        other = self.new_program(None, sub="other")
        other_ini = os.path.join(self.tmp, "other.ini")
        with open(other_ini, "wb") as f:
            f.write(ini_bytes(panel_off(settings_lines(X="600", Y="400"))))
        other.prefix = [other.exe, "--settings", other_ini]
        wid = self.start_command(other)
        wait_for(lambda: self.is_viewable(wid), what="the other window to map")
        self.session.activate(wid)
        return wid

    def click_icon(self, icon, button=1):
        """A click in the icon's middle, never within the double-click interval of the last
        press there: Qt takes such a press for a double click, which opens no menu and
        activates nothing (the cause of a menu that did not open at the third item)."""
        wait = self.last_press + DOUBLE_CLICK - time.monotonic()
        if wait > 0:
            time.sleep(wait)
        _, x, y, w, hgt = icon
        self.session.click(x + w // 2, y + hgt // 2, button)
        # xdotool has ended, so the server has taken the press: its time is before this one.
        self.last_press = time.monotonic()

    def popup(self, prog, icon):
        """The program's menu on the screen: a mapped override-redirect window of it other than
        the icon (Qt may show a menu again in the window it used before)."""
        for wid in prog.windows():
            if wid == icon[0]:
                continue
            info = self.session.wininfo(wid)
            if info and info["override"] and info["map"] == "IsViewable":
                return wid
        return None

    def drawn_rows(self, wid):
        """How many bands of rows of a window's picture hold something other than the row's
        own background (a menu's items, its separator), or None when it cannot be read."""
        info = self.session.wininfo(wid)
        if not info:
            return None
        code, out = self.session.run_bytes(["import", "-window", hex(wid), "-depth", "8",
                                            "rgb:-"], timeout=20)
        width, height = info["w"], info["h"]
        if code != 0 or len(out) != width * height * 3:
            return None
        bands, inked_before = 0, False
        for y in range(height):
            row = out[y * width * 3:(y + 1) * width * 3]
            ground = row[3 * 2:3 * 3]
            inked = any(abs(row[i] - ground[0]) + abs(row[i + 1] - ground[1]) +
                        abs(row[i + 2] - ground[2]) > 120 for i in range(3 * 4, len(row) - 12, 3))
            if inked and not inked_before:
                bands += 1
            inked_before = inked
        return bands

    def open_menu(self, prog, icon):
        """A right click on the icon; returns the menu's window once it is mapped with every
        item drawn, ready for the keyboard."""
        wait_for(lambda: self.popup(prog, icon) is None, what="no menu of the program open")
        self.click_icon(icon, button=3)

        def shown():
            wid = self.popup(prog, icon)
            return wid if wid and (self.drawn_rows(wid) or 0) >= MENU_ITEMS else None
        try:
            return wait_for(shown, what="the icon's menu to open with its %d items drawn"
                            % MENU_ITEMS)
        except AssertionError as e:
            mapped = [(hex(w), self.session.wininfo(w), self.title(w)) for w in prog.windows()]
            raise AssertionError("%s; the program's mapped windows: %s; active: %s"
                                 % (e, mapped, self.session.active_window())) from None

    def choose(self, prog, icon, place):
        """The menu's item at this place, by the keyboard; returns once the menu has closed."""
        menu = self.open_menu(prog, icon)
        self.session.key(*(["Down"] * place + ["Return"]))
        wait_for(lambda: not prog.running() or not self.is_viewable(menu),
                 what="the icon's menu to close")


class PanelIcon(TrayCase):

    def test_the_icon_docks_and_a_click_brings_the_window_forward(self):
        self.start_tray()
        prog, main = self.start_counter()
        icon = self.wait_icon()
        self.assertEqual((icon[3], icon[4]) in ((22, 22), (22, 20), (24, 22), (20, 20)), True,
                         icon)
        other = self.other_window()
        self.assertEqual(self.session.active_window(), other)
        self.click_icon(icon)
        wait_for(lambda: self.session.active_window() == main,
                 what="the main window %#x to become active" % main)
        self.screenshot_icon(icon)

    def screenshot_icon(self, icon):
        d = artifacts_dir()
        if d is None:
            return
        _, x, y, w, hgt = icon
        path = os.path.join(d, "tray-icon.png")
        self.session.run(["import", "-window", "root", "-crop",
                          "%dx%d+%d+%d" % (w + 2, 22, x - 1, 0), "+repage", path])

    def test_a_click_brings_the_window_back_from_the_auto_hide(self):
        self.start_tray()
        # The window lies under the panel's corner, so the pointer on the icon is still over the
        # place that the auto-hide watches: only the click brings it back.
        prog, main = self.start_counter(HideWindow="1", X="700", Y="0", W="346", H="110")
        icon = self.wait_icon()
        _, ix, iy, iw, ih = icon
        bounds = self.session.outer_bounds(main)
        self.assertTrue(bounds[0] <= ix and ix + iw <= bounds[0] + bounds[2] and
                        iy + ih <= bounds[1] + bounds[3], (bounds, icon))
        info = self.session.wininfo(main)
        x, y = main_point("LblFreeCigs", info["w"])
        self.session.mouse_move(info["x"] + x, info["y"] + y)
        wait_for(lambda: not self.is_viewable(main), what="the window to hide")
        # Positive control: the pointer resting on the icon keeps the window away.
        self.session.mouse_move(ix + iw // 2, iy + ih // 2)
        seen = sample_for(1.0, lambda: self.is_viewable(main))
        self.assertFalse(any(seen), "the window came back without a click")
        self.session.run(["xdotool", "click", "1"])
        wait_for(lambda: self.is_viewable(main), what="the window to come back")
        wait_for(lambda: self.session.active_window() == main,
                 what="the main window to become active (active %s)"
                 % self.session.active_window())

    def test_the_menus_switch_removes_the_icon_and_reaches_the_file(self):
        self.start_tray()
        prog, main = self.start_counter()
        icon = self.wait_icon()
        before = prog.read_ini()
        self.assertNotIn(b"ShowInPanel", before)
        # The items and their order are the widget test's; here the fourth is the switch.
        self.open_menu(prog, icon)
        self.session.key("Down", "Down", "Down", "Down", "Return")
        wait_for(lambda: not docked_icons(self.session), what="the icon to leave the panel")
        wait_for(lambda: b"ShowInPanel=0\r\n" in prog.read_ini(),
                 what="the switch to reach the file")
        self.assertTrue(prog.running())
        self.assertTrue(self.is_viewable(main))

    def test_each_of_the_other_four_items_does_its_job(self):
        """The menu's items by their place, each seen at work; the fourth, the panel switch, is
        the test above."""
        self.start_tray()
        prog, main = self.start_counter()
        icon = self.wait_icon()
        self.assertIsNone(self.session.clipboard(timeout=2))
        self.choose(prog, icon, 1)
        dlg = prog.wait_window(DIALOG_TITLE)
        wait_for(lambda: self.is_viewable(dlg), what="the settings dialog to map")
        self.session.activate(dlg)
        self.session.key("Escape")
        wait_for(lambda: not prog.windows(DIALOG_TITLE), what="the settings dialog to close")
        self.choose(prog, icon, 2)
        wait_for(lambda: "円" in (self.session.clipboard() or ""),
                 what="the report on the clipboard")
        self.choose(prog, icon, 3)
        wait_for(lambda: b"NotifyMilestones=0\r\n" in prog.read_ini(),
                 what="the notification switch to reach the file")
        self.choose(prog, icon, EXIT_PLACE)
        wait_for(lambda: not self.is_viewable(main), what="the window to close")
        # The report keeps the program serving the clipboard until another program takes it.
        self.session.take_clipboard("other")
        self.assertEqual(prog.wait_exit(), 0, prog.output())

    def test_without_a_tray_nothing_waits_and_a_later_tray_gets_the_icon(self):
        prog, main = self.start_counter()
        self.session.activate(main)
        self.assertEqual(docked_icons(self.session), [])
        tray = self.start_tray()
        icon = self.wait_icon()
        self.assertTrue(prog.running())
        self.assertEqual(len(docked_icons(self.session)), 1, icon)
        # The panel restarts: the new one gets the icon again.
        tray.stop()
        wait_for(lambda: not tray_panels(self.session), what="the old panel to go")
        self.start_tray()
        self.wait_icon()
        self.assertTrue(prog.running() and self.is_viewable(main))

    def test_a_file_with_the_switch_off_shows_no_icon(self):
        self.start_tray()
        off, main = self.start_counter(sub="off", off=True)
        self.session.activate(main)
        # Positive control: a counter with the switch on, started after it, docks.
        self.start_counter(sub="on")
        self.wait_icon()
        self.assertEqual(len(docked_icons(self.session)), 1)
        self.assertTrue(off.running())
        self.assertIn(b"ShowInPanel=0\r\n", off.read_ini())


class StatusNotifierItem(TrayCase):
    """Qt speaks StatusNotifierItem when a watcher with a host is on the bus at its start."""

    def setUp(self):
        super().setUp()
        self.watcher = subprocess.Popen([desktop.SYSTEM_PYTHON, WATCHER, "watch"],
                                        env=self.session.env, stdout=subprocess.PIPE,
                                        stderr=subprocess.DEVNULL, start_new_session=True)
        self.addCleanup(self.stop_watcher)
        self.assertEqual(read_line(self.watcher.stdout, TIMEOUT), "ready")

    def stop_watcher(self):
        self.watcher.stdout.close()
        kill_group(self.watcher)

    def item(self, what, service, path):
        res = subprocess.run([desktop.SYSTEM_PYTHON, WATCHER, what, service, path],
                             env=self.session.env, capture_output=True, timeout=30)
        if res.returncode != 0:
            raise AssertionError("%s on %s%s failed: %s"
                                 % (what, service, path, res.stderr.decode(errors="replace")))
        return json.loads(res.stdout) if what == "read" else None

    def test_the_item_registers_and_its_activate_brings_the_window_forward(self):
        clock = MovableClock(self.tmp, CLOCK)
        lines = settings_lines(Start=START_TEXT, CigsPerDay="20", YensPerBox="280")
        prog = self.launch(lines, clock=clock)
        main = self.wait_main(prog)
        wait_for(lambda: self.is_viewable(main), what="the main window to map")
        line = read_line(self.watcher.stdout, TIMEOUT)
        self.assertTrue(line, "no item registered")
        item = json.loads(line)
        def counted():
            # The faked clock stands at the hour to the microsecond (MovableClock), so the
            # first counted tooltip already reads it: the check below would see a clock left
            # before the minute.
            r = self.item("read", item["service"], item["path"])
            return r if "禁煙時間" in r["tooltip_title"] + r["tooltip_text"] else None
        first = wait_for(counted, what="the item's tooltip")
        self.assertEqual(first["title"], "Zumbrelo", first)
        self.assertIn("禁煙時間 0年0月10日3時間0分", first["tooltip_title"] + first["tooltip_text"])
        self.assertIn("浮いたタバコ代", first["tooltip_title"] + first["tooltip_text"])
        self.assertTrue(first["icon"], first)
        self.assertTrue(all(p["bytes"] == 4 * p["w"] * p["h"] for p in first["icon"]), first)
        # No icon sits in an XEmbed tray beside it.
        self.assertEqual(docked_icons(self.session), [])

        # The next day: the figure, and with it the icon, changes; the tooltip follows.
        clock.set(CLOCK + datetime.timedelta(days=1))

        def next_day():
            r = self.item("read", item["service"], item["path"])
            text = r["tooltip_title"] + r["tooltip_text"]
            return r if "0年0月11日" in text and r["icon"] != first["icon"] else None
        wait_for(next_day, what="the icon and tooltip of the eleventh day")

        other = self.other_window()
        self.assertEqual(self.session.active_window(), other)
        self.item("activate", item["service"], item["path"])
        wait_for(lambda: self.session.active_window() == main,
                 what="the main window %#x to become active" % main)


if __name__ == "__main__":
    case.main()
