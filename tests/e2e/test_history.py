# SPDX-License-Identifier: GPL-3.0-or-later
"""A fresh start that keeps the history (禁煙をやり直す, its question, the file, a kill -9 and
the 禁煙の記録 window read over AT-SPI), the [History] section's bytes and its damaged entries,
the autostart entry started by dex, and the about box's version."""

import datetime
import os
import re
import signal
import subprocess
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import case  # noqa: E402
import desktop  # noqa: E402
from inifiles import (  # noqa: E402
    counting_lines, general15, ini_bytes, parse_ini, to_datetime_value)
from layout import MAIN_TITLE  # noqa: E402
from waits import wait_for  # noqa: E402
from xclients import artifacts_dir  # noqa: E402

START = datetime.datetime(2026, 3, 13, 12, 0, 0)
START_TEXT = general15(to_datetime_value(START))
CLOCK = START + datetime.timedelta(days=3, minutes=30)
HISTORY_TITLE = "禁煙の記録"
RESTART_ASK = "今の禁煙を記録に残して、今から数え直しますか？"
ENTRY = "io.github.zumbrelo.Zumbrelo.desktop"


def counting(**changes):
    return counting_lines(START_TEXT, **changes)


class HistoryCase(case.E2ETestCase):

    def setUp(self):
        super().setUp()
        self.bus = desktop.SessionBus(self.session.env).start()
        self.addCleanup(self.bus.stop)
        self.session.env = desktop.accessibility_env(self.bus.apply(self.session.env))

    def tree(self, prog):
        return desktop.accessible_tree(self.session.env, prog.proc.pid)

    def answer(self, prog, yes):
        box = self.wait_box(prog)
        self.assertEqual(self.box_text(box), RESTART_ASK)
        self.session.activate(box)
        # いいえ has the focus; Tab moves it to はい.
        self.session.key(*(["Tab", "space"] if yes else ["space"]))
        wait_for(lambda: box not in prog.windows(), what="the question to close")


class FreshStart(HistoryCase):

    def test_yes_records_the_attempt_and_both_survive_a_kill(self):
        prog = self.launch(counting(), clock=CLOCK)
        main = self.wait_main(prog)
        self.menu_letter(prog.windows, main, "n")
        self.answer(prog, yes=True)

        def saved():
            ini = parse_ini(prog.read_ini())
            return ini if "History" in ini else None
        ini = wait_for(saved, what="the history in the file")
        new_start = float(ini["Prof"]["Start"])
        old_start = to_datetime_value(START)
        entries = list(ini["History"].items())
        self.assertEqual(len(entries), 1, entries)
        key, value = entries[0]
        self.assertEqual(key, "1")
        start_text, end_text = value.split(";")
        self.assertEqual(float(start_text), float(START_TEXT))
        self.assertEqual(end_text, ini["Prof"]["Start"])
        # The new start is the moment of the answer: three days and half an hour on, give or
        # take the seconds the test took.
        self.assertAlmostEqual(new_start - old_start, 3 + 30 / 1440, delta=60 / 86400)

        os.kill(prog.proc.pid, signal.SIGKILL)
        prog.wait_exit()
        prog.stop()
        prog.clock = CLOCK + datetime.timedelta(days=1, minutes=5)
        prog.start()
        main = self.wait_main(prog)
        self.menu_letter(prog.windows, main, "r")
        wid = prog.wait_window(HISTORY_TITLE)
        wait_for(lambda: self.is_viewable(wid), what="the history window to map")

        def listed():
            nodes = self.tree(prog)
            cells = [n["name"] for n in nodes if n["role"] == "table cell"]
            labels = [n["name"] for n in nodes if n["role"] == "label"]
            return (cells, labels) if len(cells) == 10 else None
        cells, labels = wait_for(listed, what="two attempts in the list")
        current, old = cells[:5], cells[5:]
        self.assertEqual(current[1], "継続中")
        self.assertRegex(current[2], r"^1日 0時間 [45]分$")
        self.assertEqual(old[0], "2026/03/13 12:00")
        self.assertRegex(old[1], r"^2026/03/16 12:3[01]$")
        self.assertRegex(old[2], r"^3日 0時間 3[01]分$")
        self.assertRegex(old[3], r"^60\.[0-9]{4}本$")
        self.assertIn("記録の数: 2回", labels)
        self.assertTrue(any(re.match(r"^禁煙した時間の合計: 4日 0時間 3[56]分$", l)
                            for l in labels), labels)
        self.assertTrue(any(re.match(r"^最長の記録: 3日 0時間 3[01]分$", l) for l in labels),
                        labels)
        self.screenshot(wid, "history-window.png")
        self.session.activate(wid)
        self.session.key("Escape")
        wait_for(lambda: not prog.windows(HISTORY_TITLE), what="the window to close")

    def test_no_changes_nothing(self):
        prog = self.launch(counting(), clock=CLOCK)
        main = self.wait_main(prog)
        before = prog.read_ini()
        self.menu_letter(prog.windows, main, "n")
        self.answer(prog, yes=False)
        self.assertEqual(prog.read_ini(), before)
        self.assertTrue(prog.running())

    def screenshot(self, wid, name):
        d = artifacts_dir()
        if d is None:
            return
        self.session.run(["import", "-window", hex(self.session.frame_window(wid)),
                          os.path.join(d, name)], timeout=30)


class HistoryFile(case.E2ETestCase):

    def run_and_close(self, data):
        prog = self.new_program(sub="bytes")
        prog.write_ini(data)
        prog.start()
        self.addCleanup(prog.stop)
        main = self.wait_main(prog)
        wait_for(lambda: self.is_viewable(main), what="the main window to map")
        self.close_window(prog, main)
        self.assertEqual(prog.wait_exit(), 0)
        return prog

    def test_without_the_section_byte_for_byte_with_a_damaged_entry_kept_and_named(self):
        # The file as the program writes it for a window that stays where the file says.
        prog = self.new_program(sub="probe")
        plain = ini_bytes(counting())
        prog.write_ini(plain)
        prog.start()
        self.addCleanup(prog.stop)
        main = self.wait_main(prog)
        wait_for(lambda: self.is_viewable(main), what="the main window to map")
        self.close_window(prog, main)
        self.assertEqual(prog.wait_exit(), 0)
        written = prog.read_ini()
        self.assertNotIn(b"History", written)
        self.assertNotIn(b"LastMilestone", written)
        again = self.run_and_close(written)
        self.assertEqual(again.read_ini(), written)

        damaged = written + b"[History]\r\n1=45000;45003.5\r\n2=not a date\r\n\r\n"
        third = self.run_and_close(damaged)
        self.assertEqual(third.read_ini(), damaged)
        self.assertRegex(third.output(),
                         r"zumbrelo: .*Zumbrelo\.ini: \[History\] 2=not a date: damaged entry "
                         r"skipped")


class Desktop(HistoryCase):

    def test_the_autostart_item_makes_the_entry_that_dex_starts_and_removes_it(self):
        config = os.path.join(self.tmp, "config")
        env = {"XDG_CONFIG_HOME": config}
        prog = self.launch(counting(), clock=CLOCK, env=env)
        main = self.wait_main(prog)
        entry = os.path.join(config, "autostart", ENTRY)
        self.menu_letter(prog.windows, main, "l")
        wait_for(lambda: os.path.exists(entry), what="the autostart entry")
        with open(entry, encoding="utf-8") as f:
            text = f.read()
        self.assertIn('\nExec="%s" --settings "%s"\n' % (prog.exe, os.path.realpath(prog.ini)),
                      text)
        self.close_window(prog, main)
        self.assertEqual(prog.wait_exit(), 0)
        prog.stop()

        # dex starts the entry as a session would: this copy on its own file.
        ini = os.path.realpath(prog.ini)
        # The started copy keeps dex's output open: none is taken.
        dex = subprocess.Popen(["dex", entry],
                               env=dict(self.session.env, QT_QPA_PLATFORM="xcb", **env),
                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                               start_new_session=True)
        self.assertEqual(dex.wait(timeout=60), 0)

        def started():
            out = subprocess.run(["pgrep", "-f", "--", "--settings " + ini],
                                 capture_output=True, text=True).stdout.split()
            return int(out[0]) if out else None
        pid = wait_for(started, what="the copy that dex started")
        self.addCleanup(lambda: subprocess.run(["kill", "-9", str(pid)], capture_output=True))
        wid = wait_for(lambda: (self.session.search(pid=pid, name=MAIN_TITLE) or [None])[0],
                       what="its main window")
        # The item is ticked there; choosing it removes the entry.
        self.menu_letter(lambda: self.session.search(pid=pid), wid, "l")
        wait_for(lambda: not os.path.exists(entry), what="the entry to go")
        self.close_window(None, wid)
        wait_for(lambda: started() is None, what="the started copy to end")

    def test_the_about_box_shows_the_version(self):
        prog = self.launch(counting(), clock=CLOCK)
        main = self.wait_main(prog)
        self.menu_letter(prog.windows, main, "a")
        box = prog.wait_window("バージョン情報")
        wait_for(lambda: self.is_viewable(box), what="the about box to map")
        version = subprocess.run([prog.exe, "--version"], capture_output=True, text=True,
                                 timeout=30).stdout.split()[-1]
        self.assertRegex(version, r"^\d+\.\d+")

        def text():
            labels = [n["name"] for n in desktop.accessible_tree(self.session.env,
                                                                 prog.proc.pid)]
            return next((l for l in labels if "バージョン " in l), None)
        shown = wait_for(text, what="the about text")
        self.assertIn("バージョン " + version, shown)
        self.assertIn("GPL-3.0-or-later", shown)
        self.assertIn("無保証", shown)


if __name__ == "__main__":
    case.main()
