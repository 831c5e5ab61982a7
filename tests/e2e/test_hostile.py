# SPDX-License-Identifier: GPL-3.0-or-later
"""Hostile folders and files: saves as an unprivileged user where the folder is not writable,
hard links and ACLs kept, a failing stat() at start, a damaged Start value, a comma locale's
file under a point locale, a pasted line break, and a full disk at the first start."""

import datetime
import os
import shutil
import signal
import stat
import subprocess
import sys
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import case  # noqa: E402
from inifiles import DEFAULT_INI, ini_bytes, parse_ini, settings_lines  # noqa: E402
import layout  # noqa: E402
from runner import exe_path, needs_root, NOBODY  # noqa: E402
from waits import kill_group, wait_for  # noqa: E402

ED_CIG_PER_DAY = layout.dialog_point("EdCigPerDay")
ED_CAPT_LIFE = layout.dialog_point("EdCaptLife")


def fill_blocks(path):
    """Writes zeros to path until its file system has no block left."""
    fd = os.open(path, os.O_WRONLY | os.O_CREAT, 0o644)
    try:
        while os.write(fd, b"\0" * 4096) > 0:
            pass
    except OSError:
        pass
    finally:
        os.close(fd)


class Hostile(case.E2ETestCase):

    def run_and_close(self, prog, x, y):
        """Starts the program, moves its window, closes it; returns the outer bounds."""
        prog.start()
        self.addCleanup(prog.stop)
        main = self.wait_main(prog)
        bounds = self.session.move(main, x, y)
        self.close_window(prog, main)
        self.assertEqual(prog.wait_exit(), 0, prog.output())
        return bounds

    def expected(self, bounds, **changes):
        x, y, w, hgt = bounds
        return ini_bytes(settings_lines(X=str(x), Y=str(y), W=str(w), H=str(hgt), **changes))

    def dismiss_boxes(self, prog):
        """Dismisses the program's message boxes until its main window is there; returns their
        texts."""
        texts = []
        while True:
            main = case.find_main(prog)
            boxes = case.find_boxes(prog) or case.find_boxes(prog, layout.MAIN_TITLE)
            if boxes:
                texts.append(self.box_text(boxes[0]))
                self.dismiss_box(prog, boxes[0])
                continue
            if main:
                return main, texts
            wait_for(lambda: case.find_main(prog) or case.find_boxes(prog)
                     or case.find_boxes(prog, layout.MAIN_TITLE), what="a window of the program")

    # --- unprivileged saves ---------------------------------------------------------------------

    def nobody_program(self, sub, folder_mode, file_owner):
        prog = self.new_program(settings_lines(), sub=sub)
        runtime = os.path.join(self.tmp, "runtime-nobody")
        os.makedirs(runtime, mode=0o700, exist_ok=True)
        shutil.chown(runtime, "nobody", "nogroup")
        os.chmod(self.tmp, 0o755)
        os.chmod(prog.folder, folder_mode)
        if file_owner == "nobody":
            shutil.chown(prog.ini, "nobody", "nogroup")
            os.chmod(prog.ini, 0o644)
        else:
            os.chmod(prog.ini, 0o666)
        prog.prefix = NOBODY
        prog.env_extra = {"XDG_RUNTIME_DIR": runtime, "HOME": prog.folder}
        return prog

    @needs_root("to run the program as another user (setpriv --reuid=nobody)")
    def test_unprivileged_user_saves_where_the_folder_is_not_writable(self):
        for sub, mode, owner in (("rootdir", 0o755, "nobody"), ("sticky", 0o1777, "root")):
            with self.subTest(folder=sub):
                prog = self.nobody_program(sub, mode, owner)
                before = os.stat(prog.ini)
                bounds = self.run_and_close(prog, 260 + len(sub), 230)
                self.assertEqual(prog.read_ini(), self.expected(bounds))
                after = os.stat(prog.ini)
                self.assertEqual((after.st_uid, after.st_ino), (before.st_uid, before.st_ino))
                self.assertEqual(sorted(os.listdir(prog.folder)),
                                 ["Zumbrelo", "Zumbrelo.ini", "program.log"])

    def test_hard_link_survives_a_save(self):
        prog = self.new_program(settings_lines(), sub="links")
        other = os.path.join(prog.folder, "other.ini")
        os.link(prog.ini, other)
        bounds = self.run_and_close(prog, 250, 220)
        self.assertEqual(prog.read_ini(), self.expected(bounds))
        self.assertTrue(os.path.samefile(prog.ini, other))

    def test_acl_survives_a_save(self):
        prog = self.new_program(settings_lines(), sub="acl")
        subprocess.run(["setfacl", "-m", "u:nobody:rw", prog.ini], check=True)
        before = os.stat(prog.ini).st_ino
        bounds = self.run_and_close(prog, 240, 210)
        self.assertEqual(prog.read_ini(), self.expected(bounds))
        self.assertNotEqual(os.stat(prog.ini).st_ino, before)  # replaced, not rewritten
        acl = subprocess.run(["getfacl", "-c", prog.ini], capture_output=True, text=True).stdout
        self.assertIn("user:nobody:rw-", acl)

    # --- files that cannot be read or are damaged -------------------------------------------------

    def test_failing_stat_at_start_leaves_the_file_byte_for_byte(self):
        shim = os.environ.get("ZUMBRELO_FAIL_STAT_LIB")
        if not shim:
            self.skipTest("ZUMBRELO_FAIL_STAT_LIB is not set")
        original = ini_bytes(["; kept"] + settings_lines(Start="45000"))
        prog = self.new_program(original)
        prog.env_extra = {"LD_PRELOAD": shim, "ZUMBRELO_FAIL_STAT": prog.ini}
        prog.start()
        self.addCleanup(prog.stop)
        main, texts = self.dismiss_boxes(prog)
        self.assertEqual(len(texts), 1, texts)
        self.assertIn(prog.ini, texts[0])
        self.assertIn("Input/output error", texts[0])
        self.close_window(prog, main)
        self.assertEqual(prog.wait_exit(), 0)
        self.assertEqual(prog.read_ini(), original)

    def test_failed_load_then_changed_count_keeps_every_unread_key(self):
        lines = settings_lines(Start="1E400", YensPerBox="$1F", ExitProgram="7")
        prog = self.new_program(lines)
        prog.start()
        self.addCleanup(prog.stop)
        main, texts = self.dismiss_boxes(prog)
        self.assertEqual(texts[0], case.TEXT_READ_FAILED)
        dlg = self.open_dialog(prog, main)
        self.open_cover(dlg)
        info = self.session.wininfo(dlg)
        self.session.click(info["x"] + ED_CIG_PER_DAY[0], info["y"] + ED_CIG_PER_DAY[1])
        self.session.key("ctrl+a")
        self.session.type_text("15")
        self.session.key("Escape")
        wait_for(lambda: dlg not in prog.windows(), what="the dialog to close")
        bounds = self.session.outer_bounds(main)
        self.close_window(prog, main)
        self.assertEqual(prog.wait_exit(), 0)
        x, y, w, hgt = bounds
        self.assertEqual(prog.read_ini(), ini_bytes(settings_lines(
            Start="1E400", YensPerBox="$1F", ExitProgram="7", CigsPerDay="15",
            X=str(x), Y=str(y), W=str(w), H=str(hgt))))

    def test_comma_start_counts_under_a_point_locale(self):
        # 2005-01-03 12:00 is 38355.5; the clock stands 14 days later.
        clock = datetime.datetime(2005, 1, 17, 12, 0, 0)
        reports = []
        for start in ("38355.5", "38355,5"):
            taker = self.session.take_clipboard("before")
            wait_for(lambda: self.session.clipboard() == "before", what="xclip")
            prog = self.new_program(settings_lines(Start=start, Default="Clip"), clock=clock,
                                    sub="c" + start[-2])
            prog.env_extra = {"LC_ALL": "C.UTF-8"}
            prog.start()
            self.addCleanup(prog.stop)
            main = self.wait_main(prog)
            self.session.activate(main)
            self.session.key("Return")
            reports.append(wait_for(lambda: (self.session.clipboard() or "before")
                                    if self.session.clipboard() != "before" else None,
                                    what="the report"))
            prog.stop()
            kill_group(taker)
        self.assertEqual(reports[0], reports[1])
        self.assertIn("0年 0月14日 0時間 0分", reports[1].splitlines()[0])

    def test_caption_pasted_with_a_line_break_stays_one_line(self):
        prog = self.new_program(settings_lines())
        prog.start()
        self.addCleanup(prog.stop)
        main = self.wait_main(prog)
        self.session.activate(main)
        self.session.key("Return")
        dlg = prog.wait_window(layout.DIALOG_TITLE)
        self.session.take_clipboard("延び\r\nた")
        wait_for(lambda: self.session.clipboard() == "延び\r\nた", what="xclip to own it")
        self.session.activate(dlg)
        info = self.session.wininfo(dlg)
        self.session.click(info["x"] + ED_CAPT_LIFE[0], info["y"] + ED_CAPT_LIFE[1])
        self.session.key("ctrl+a", "ctrl+v")
        self.session.key("Escape")
        wait_for(lambda: dlg not in prog.windows(), what="the dialog to close")
        self.close_window(prog, main)
        self.assertEqual(prog.wait_exit(), 0)
        data = prog.read_ini()
        caption_lines = [l for l in data.split(b"\r\n") if b"LabelCaptions" in l]
        self.assertEqual(len(caption_lines), 1, data)
        self.assertTrue(caption_lines[0].endswith('"延び  た"'.encode("cp932")), caption_lines)
        self.assertEqual(list(parse_ini(data)),
                         ["Version", "MainWindow", "Prof", "Visual", "Buttons", "ClipBoard"])
        # The next start shows the five captions without the caption-count message.
        prog.start()
        main = self.wait_main(prog)
        self.boxes.assert_absent(prog, msg="at the start after the pasted caption")
        self.close_window(prog, main)
        prog.wait_exit()
        self.see_a_box()

    # --- a full disk -------------------------------------------------------------------------------

    def test_full_disk_at_first_start_leaves_no_file(self):
        mount = os.path.join(self.tmp, "small")
        os.makedirs(mount)
        size = os.path.getsize(exe_path()) + 64 * 1024
        res = subprocess.run(["mount", "-t", "tmpfs", "-o", "size=%d" % size, "tmpfs", mount],
                             capture_output=True)
        if res.returncode != 0:
            self.skipTest("no tmpfs can be mounted here (the write seam's unit test covers it)")
        self.addCleanup(subprocess.run, ["umount", "-l", mount])
        prog = self.new_program(sub="small")
        open(os.path.join(prog.folder, "program.log"), "wb").close()
        filler = os.path.join(prog.folder, "filler")
        fill_blocks(filler)
        prog.start()
        self.addCleanup(prog.stop)
        main, texts = self.dismiss_boxes(prog)
        self.assertIn("No space left on device", texts[0])
        self.close_window(prog, main)
        self.assertEqual(prog.wait_exit(), 0)
        self.assertFalse(os.path.exists(prog.ini))
        self.assertEqual([n for n in os.listdir(prog.folder) if n.startswith("Zumbrelo.ini")], [])

        os.unlink(filler)
        prog.start()
        box = self.wait_box(prog)
        self.assertEqual(self.box_text(box), case.TEXT_FILE_CREATED.format(path=prog.ini))
        self.dismiss_box(prog, box)
        main = self.wait_main(prog)
        self.assertEqual(prog.read_ini(), DEFAULT_INI)
        self.close_window(prog, main)
        prog.wait_exit()


    @needs_root("to mount a small tmpfs and fill it")
    def test_full_disk_at_the_save_rewrites_in_place(self):
        for full in ("blocks", "inodes"):
            with self.subTest(full=full):
                mount = os.path.join(self.tmp, "full-" + full)
                os.makedirs(mount)
                size = os.path.getsize(exe_path()) + 64 * 1024
                res = subprocess.run(["mount", "-t", "tmpfs", "-o", "size=%d" % size, "tmpfs",
                                      mount], capture_output=True)
                self.assertEqual(res.returncode, 0, res.stderr)
                self.addCleanup(subprocess.run, ["umount", "-l", mount])
                prog = self.new_program(settings_lines(), sub="full-" + full)
                open(os.path.join(prog.folder, "program.log"), "wb").close()
                inode = os.stat(prog.ini).st_ino
                if full == "blocks":
                    fill_blocks(os.path.join(prog.folder, "filler"))
                else:
                    n = 0
                    try:
                        while True:
                            open(os.path.join(prog.folder, "f%d" % n), "wb").close()
                            n += 1
                    except OSError:
                        pass
                # The folder is full: no temporary file can hold the text.
                with self.assertRaises(OSError):
                    with open(os.path.join(prog.folder, "probe"), "wb") as f:
                        f.write(b"x" * 4096)
                        f.flush()
                        os.fsync(f.fileno())
                prog.start()
                self.addCleanup(prog.stop)
                main = self.wait_main(prog)
                # Same digit counts, so the text keeps its length.
                bounds = self.session.move(main, 300, 150)
                os.kill(prog.proc.pid, signal.SIGTERM)
                self.assertEqual(prog.wait_exit(), 0, prog.output())
                self.assertEqual(prog.read_ini(), self.expected(bounds))
                self.assertEqual(os.stat(prog.ini).st_ino, inode)

    def test_leftover_temporary_files_are_removed_by_age_alone(self):
        prog = self.new_program(settings_lines())
        # PIDs that no process here has: another namespace's, another machine's.
        fresh = prog.ini + ".tmp4000001-0"
        stale = prog.ini + ".tmp4000002-0"
        for path in (fresh, stale):
            with open(path, "wb") as f:
                f.write(b"half")
        two_days = time.time() - 2 * 24 * 3600
        os.utime(stale, (two_days, two_days))
        bounds = self.run_and_close(prog, 290, 240)
        self.assertEqual(prog.read_ini(), self.expected(bounds))
        self.assertTrue(os.path.exists(fresh))
        self.assertFalse(os.path.exists(stale))

if __name__ == "__main__":
    case.main()
