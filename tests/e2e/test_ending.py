# SPDX-License-Identifier: GPL-3.0-or-later
"""Every way the desktop ends the program keeps what the user set: signals, a session manager's
log-out, a kill right after the dialog's OK, and the X server going away."""

import datetime
import os
import re
import signal
import subprocess
import sys
import threading
import queue
import shutil
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import case  # noqa: E402
from inifiles import (  # noqa: E402
    general15, ini_bytes, parse_ini, settings_lines, to_datetime_value)
import layout  # noqa: E402
from runner import needs_root, NOBODY  # noqa: E402
from waits import kill_group, TIMEOUT, wait_for  # noqa: E402

NEW_START = datetime.datetime(2026, 3, 5, 22, 39)
NEW_START_TEXT = general15(to_datetime_value(NEW_START))
ED_Y = layout.dialog_point("EdY")
TEXT_SAVE_FAILED = "設定を保存できませんでした。"
ED_CIGS = layout.dialog_point("EdCigPerDay")


class Ending(case.E2ETestCase):

    def start(self, **env):
        prog = self.new_program(settings_lines())
        prog.env_extra.update(env)
        prog.start()
        self.addCleanup(prog.stop)
        main = self.wait_main(prog)
        return prog, main

    def open_dialog_and_type_date(self, prog, main):
        dlg = self.open_dialog(prog, main)
        self.open_cover(dlg)
        info = self.session.wininfo(dlg)
        self.session.click(info["x"] + ED_Y[0], info["y"] + ED_Y[1])
        self.session.key("ctrl+a")
        self.session.type_text("2026")
        self.session.key("Tab")
        self.session.type_text("3")
        self.session.key("Tab")
        self.session.type_text("5")
        self.session.key("Tab")
        self.session.type_text("22:")
        self.session.key("ctrl+a")
        self.session.type_text("39")
        return dlg

    def expected(self, start, bounds):
        x, y, w, hgt = bounds
        return ini_bytes(settings_lines(Start=start, X=str(x), Y=str(y), W=str(w),
                                        H=str(hgt)))

    def confirm(self, prog, dlg):
        self.session.key("Escape")  # Escape is OK
        wait_for(lambda: dlg not in prog.windows(), interval=0.01,
                 what="the dialog to close (%s)" % prog.output())

    def test_signals_after_a_dialog_change_and_a_move(self):
        for sig in (signal.SIGTERM, signal.SIGHUP, signal.SIGINT):
            with self.subTest(signal=sig.name):
                prog, main = self.start()
                dlg = self.open_dialog_and_type_date(prog, main)
                self.confirm(prog, dlg)
                bounds = self.session.move(main, 300, 250)
                os.kill(prog.proc.pid, sig)
                self.assertEqual(prog.wait_exit(), 0)
                self.assertEqual(prog.read_ini(), self.expected(NEW_START_TEXT, bounds))
                prog.stop()

    def test_a_signal_save_keeps_another_writers_values(self):
        """Another writer (a hand edit, another program) changes the file while the program runs:
        the save at a signal keeps its values and adds only what the user changed here."""
        theirs = {"Start": "46000", "CigsPerDay": "30"}
        for change_cigs in (False, True):
            with self.subTest(dialog_change=change_cigs):
                prog, main = self.start()
                prog.write_ini(settings_lines(**theirs))
                if change_cigs:
                    # The dialog's OK saves at once: the user's count beside the other start.
                    dlg = self.open_dialog(prog, main)
                    self.open_cover(dlg)
                    info = self.session.wininfo(dlg)
                    self.session.click(info["x"] + ED_CIGS[0], info["y"] + ED_CIGS[1])
                    self.session.key("ctrl+a")
                    self.session.type_text("12")
                    self.confirm(prog, dlg)
                    prof = parse_ini(prog.read_ini())["Prof"]
                    self.assertEqual((prof["Start"], prof["CigsPerDay"]), ("46000", "12"))
                bounds = self.session.move(main, 310, 240)
                os.kill(prog.proc.pid, signal.SIGTERM)
                self.assertEqual(prog.wait_exit(), 0)
                x, y, w, hgt = bounds
                want = dict(theirs, X=str(x), Y=str(y), W=str(w), H=str(hgt))
                if change_cigs:
                    want["CigsPerDay"] = "12"
                self.assertEqual(prog.read_ini(), ini_bytes(settings_lines(**want)))
                prog.stop()

    def test_signal_with_the_dialog_open_stores_none_of_its_edits(self):
        prog, main = self.start()
        bounds = self.session.move(main, 320, 260)
        self.open_dialog_and_type_date(prog, main)
        os.kill(prog.proc.pid, signal.SIGTERM)
        self.assertEqual(prog.wait_exit(), 0)
        self.assertEqual(prog.read_ini(), self.expected("36892", bounds))

    def test_kill_right_after_ok_keeps_the_new_start(self):
        prog, main = self.start()
        dlg = self.open_dialog_and_type_date(prog, main)
        self.confirm(prog, dlg)
        os.kill(prog.proc.pid, signal.SIGKILL)
        prog.proc.wait(timeout=TIMEOUT)
        self.assertEqual(parse_ini(prog.read_ini())["Prof"]["Start"], NEW_START_TEXT)

    def session_manager(self):
        """Starts the test session manager; returns a function that sends it a command and one
        that waits for a line of its output, and the list of lines seen since the last clear."""
        manager_exe = os.environ.get("ZUMBRELO_XSMP_MANAGER")
        if not manager_exe:
            raise AssertionError("ZUMBRELO_XSMP_MANAGER does not name the built helper")
        manager = subprocess.Popen([manager_exe], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                   stderr=subprocess.DEVNULL, env=self.session.env,
                                   start_new_session=True)
        self.addCleanup(kill_group, manager)
        lines = queue.Queue()

        def pump():
            for raw in manager.stdout:
                lines.put(raw.decode(errors="replace").rstrip("\n"))
        threading.Thread(target=pump, daemon=True).start()
        seen = []

        def wait_line(predicate, what):
            def found():
                while not lines.empty():
                    seen.append(lines.get())
                    if predicate(seen[-1]):
                        return seen[-1]
                return None
            return wait_for(found, what="%s from the session manager (seen %r)" % (what, seen))

        def send(command):
            manager.stdin.write(command.encode() + b"\n")
            manager.stdin.flush()
        return send, wait_line, seen

    def start_in_session(self):
        send, wait_line, seen = self.session_manager()
        address = wait_line(lambda l: l.startswith("SESSION_MANAGER="), "its address")
        prog, main = self.start(SESSION_MANAGER=address.split("=", 1)[1])
        self.client_id = wait_line(lambda l: l.startswith("registered "),
                                   "the registration").split()[1]
        wait_line(lambda l: l.startswith("done"), "the first save")
        return prog, main, send, wait_line, seen

    def test_logout_from_a_session_manager(self):
        prog, main, send, wait_line, seen = self.start_in_session()
        bounds = self.session.move(main, 280, 240)
        del seen[:]
        send("logout")
        self.assertEqual(wait_line(lambda l: l.startswith("done"), "the save"), "done 1")
        restart = [l for l in seen if l.startswith("property RestartCommand ")]
        hint = [l for l in seen if l.startswith("property RestartStyleHint ")]
        # The program with its session id and key, as Qt's own restart command has them.
        self.assertEqual(len(restart), 1, restart)
        command = restart[0].split(" ", 2)[2].split("\t")
        self.assertEqual(command[:2], [prog.exe, "-session"])
        self.assertRegex(command[2], "^" + re.escape(self.client_id) + "_[^\t ]+$")
        self.assertEqual(len(command), 3, command)
        self.assertEqual(hint, ["property RestartStyleHint 0"])  # SmRestartIfRunning
        # The save is done when the program says so, before the manager ends it.
        self.assertTrue(prog.running())
        self.assertEqual(prog.read_ini(), self.expected("36892", bounds))
        send("die")
        self.assertEqual(prog.wait_exit(), 0)
        self.assertEqual(prog.read_ini(), self.expected("36892", bounds))
        # The restore: the kept command signs on under the old id at once.
        del seen[:]
        prog.args = command[1:]
        prog.start()
        self.assertEqual(wait_line(lambda l: l.startswith("registered "), "the restored copy"),
                         "registered %s again" % self.client_id)

    def test_a_failed_logout_save_asks_to_tell_the_user(self):
        prog, main, send, wait_line, seen = self.start_in_session()
        self.session.move(main, 280, 240)
        # Something that is no file takes the settings file's place: the save cannot be made.
        os.remove(prog.ini)
        os.mkdir(prog.ini)
        send("logout-errors")
        wait_line(lambda l: l == "interact", "the grant to interact")
        box = self.wait_box(prog)
        self.assertEqual(self.box_text(box), TEXT_SAVE_FAILED)
        self.assertEqual(self.box_icon(box), "error")
        self.dismiss_box(prog, box)
        wait_line(lambda l: l == "interact-done", "the end of the interaction")
        wait_line(lambda l: l.startswith("done"), "the save's end")
        self.assertTrue(os.path.isdir(prog.ini))
        send("die")
        prog.wait_exit()

    @needs_root("to run the program as another user (setpriv --reuid=nobody)")
    def test_a_failed_save_at_a_signal_is_reported_and_exits_1(self):
        prog = self.new_program(settings_lines(), sub="locked")
        runtime = os.path.join(self.tmp, "runtime-nobody")
        os.makedirs(runtime, mode=0o700, exist_ok=True)
        shutil.chown(runtime, "nobody", "nogroup")
        os.chmod(self.tmp, 0o755)
        os.chmod(prog.folder, 0o755)
        os.chmod(prog.ini, 0o644)  # root's: nobody may read it, not write it
        prog.prefix = NOBODY
        prog.env_extra = {"XDG_RUNTIME_DIR": runtime, "HOME": prog.folder}
        before = prog.read_ini()
        prog.start()
        self.addCleanup(prog.stop)
        main = self.wait_main(prog)
        self.session.move(main, 300, 260)
        os.kill(prog.proc.pid, signal.SIGTERM)
        self.assertEqual(prog.wait_exit(), 1, prog.output())
        self.assertIn("zumbrelo: %s: Permission denied\n" % prog.ini, prog.output())
        self.assertEqual(prog.read_ini(), before)

    def test_a_signal_at_a_start_up_box_ends_the_program(self):
        # (case, the file's bytes or a folder in its place)
        cases = [
            ("first start", None),
            ("read failure", ini_bytes(settings_lines(Start="1E400"))),
            ("file error", "folder"),
        ]
        for name, contents in cases:
            for sig in (signal.SIGTERM, signal.SIGHUP):
                with self.subTest(case=name, signal=sig.name):
                    prog = self.new_program(sub="box-%s-%s" % (name.replace(" ", "-"), sig.name))
                    if contents == "folder":
                        os.mkdir(prog.ini)
                    elif contents is not None:
                        prog.write_ini(contents)
                    prog.start()
                    self.addCleanup(prog.stop)
                    wait_for(lambda: prog.running() and (
                        case.find_boxes(prog) or case.find_boxes(prog, layout.MAIN_TITLE)),
                             what="the start-up box (%s)" % prog.output())
                    after_box = prog.read_ini() if contents != "folder" else None
                    os.kill(prog.proc.pid, sig)
                    self.assertEqual(prog.wait_exit(timeout=10), 0, prog.output())
                    if contents == "folder":
                        self.assertTrue(os.path.isdir(prog.ini))
                    else:
                        self.assertEqual(prog.read_ini(), after_box)
                        if contents is not None:
                            self.assertEqual(after_box, contents)

    def test_a_hang_up_ignored_at_the_start_stays_ignored(self):
        prog = self.new_program(settings_lines())
        prog.prefix = ["nohup"]
        prog.start()
        self.addCleanup(prog.stop)
        main = self.wait_main(prog)
        os.kill(prog.proc.pid, signal.SIGHUP)
        # The program still answers: its dialog opens and closes after the hang-up.
        dlg = self.open_dialog(prog, main)
        self.session.key("Escape")
        wait_for(lambda: dlg not in prog.windows(), what="the dialog to close")
        self.assertTrue(prog.running())
        os.kill(prog.proc.pid, signal.SIGTERM)
        self.assertEqual(prog.wait_exit(), 0)

    def test_x_server_going_away_saves_the_last_bounds(self):
        prog, main = self.start()
        bounds = self.session.move(main, 310, 270)
        # The X server ends; the window system connection breaks under the program.
        xvfb = self.session.procs[0]
        kill_group(xvfb)
        prog.wait_exit()
        self.assertEqual(prog.read_ini(), self.expected("36892", bounds))


if __name__ == "__main__":
    case.main()
