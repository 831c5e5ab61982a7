# SPDX-License-Identifier: GPL-3.0-or-later
"""The quit date against what real machines do: a file emptied, cut or hand-cut under the running
counter, a byte-order mark, one file by many names, stopped copies, a missing display, a device
named as the settings file, a file name that is not UTF-8, and endings whose status tells the
truth."""

import os
import pwd
import signal
import socket
import subprocess
import sys
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import case  # noqa: E402
from inifiles import ini_bytes, parse_ini, settings_lines  # noqa: E402
from layout import MAIN_TITLE  # noqa: E402
from runner import NOBODY, Program  # noqa: E402
from waits import kill_group, TIMEOUT, wait_for  # noqa: E402

TEXT_SAVE_FAILED = "設定を保存できませんでした。"
TEXT_NOT_REGULAR = "通常のファイルではないため、設定ファイルとして読み込みも書き込みもしません"
BOM = b"\xef\xbb\xbf"
CAPTIONS = '"禁煙中","続いた時間","吸わずに済んだ","浮いたお金","延びた命"'


def claims_folder():
    return os.path.join(pwd.getpwuid(os.geteuid()).pw_dir, ".local", "state", "zumbrelo")


class Accidents(case.E2ETestCase):

    def start(self, prog):
        prog.start()
        self.addCleanup(prog.stop)
        return self.wait_main(prog)

    def end(self, prog, sig=signal.SIGTERM):
        os.kill(prog.proc.pid, sig)
        return prog.wait_exit()

    def command(self, prog, args, env=None, cwd=None, exe=None):
        """Makes prog.start run the copy's command with these arguments; env's None values
        remove a variable. The output goes to a log of its own, read by output_of."""
        exe = exe or os.path.join(prog.folder, "Zumbrelo")

        def start():
            full = dict(self.session.env)
            full["QT_QPA_PLATFORM"] = "xcb"
            for key, value in (env or {}).items():
                if value is None:
                    full.pop(key, None)
                else:
                    full[key] = value
            prog.log = open(os.path.join(self.tmp, "run-%d.log" % time.monotonic_ns()), "wb")
            prog.log_path = prog.log.name
            prog.proc = subprocess.Popen([exe] + args, cwd=cwd or prog.folder, env=full,
                                         stdout=prog.log, stderr=subprocess.STDOUT,
                                         start_new_session=True)
            return prog
        prog.start = start
        prog.output = lambda: self.read_log(prog)
        return prog

    def read_log(self, prog):
        with open(prog.log_path, "rb") as f:
            return f.read().decode(errors="replace")

    def output_of(self, prog):
        return self.stderr_lines(prog)

    def stderr_lines(self, prog):
        """What the program said, without the Qt warning that a missing XDG_RUNTIME_DIR gives."""
        return [line for line in prog.output().splitlines()
                if not line.startswith("QStandardPaths:")]


class DamagedFiles(Accidents):

    def test_an_emptied_cut_or_hand_cut_file_gets_the_users_values_back(self):
        loaded = settings_lines(Start="46000.5", CigsPerDay="7")
        lines_to_prof = loaded[:loaded.index("[Prof]") + 1]
        without_prof = [line for line in loaded
                        if line not in ("[Prof]", "Start=46000.5", "CigsPerDay=7",
                                        "YensPerBox=280")]
        cases = [
            ("emptied", b""),
            ("cut after its [Prof] line", ini_bytes(lines_to_prof)),
            ("[Prof] removed by hand", ini_bytes(without_prof)),
        ]
        for name, damaged in cases:
            with self.subTest(case=name):
                prog = self.new_program(loaded, sub=name.replace(" ", "-").replace("[", "")
                                        .replace("]", ""))
                main = self.start(prog)
                with open(prog.ini, "wb") as f:  # in place, as an editor or a sync tool does
                    f.write(damaged)
                x, y, _, _ = self.session.move(main, 330, 240)
                self.assertEqual(self.end(prog), 0, prog.output())
                saved = parse_ini(prog.read_ini())
                self.assertEqual(saved["Prof"]["Start"], "46000.5")
                self.assertEqual(saved["Prof"]["CigsPerDay"], "7")
                self.assertEqual((saved["MainWindow"]["X"], saved["MainWindow"]["Y"]),
                                 (str(x), str(y)))
                prog.stop()

    def test_a_byte_order_mark_is_no_content(self):
        # A size of its own, kept as it is (the default file's would open with the designed
        # client area and be saved as the outer size that gives).
        lines = settings_lines(Start="46000.5", LabelCaptions=CAPTIONS, W="340", H="120")
        utf8 = BOM + "".join(line + "\r\n" for line in lines).encode("utf-8")
        prog = self.new_program(sub="bom")
        prog.write_ini(utf8)
        main = self.start(prog)
        # The captions read as the Japanese they are: the first one is the window's title.
        self.wait_title(main, "禁煙中")
        self.assertEqual(self.end(prog), 0, prog.output())
        saved = prog.read_ini()
        self.assertFalse(saved.startswith(BOM), saved[:8])
        self.assertEqual(saved, ini_bytes(lines))
        # The next start reads the Shift-JIS file as the same settings.
        again = Program(self.session, prog.folder)
        self.wait_title(self.start(again), "禁煙中")

    def test_a_utf8_file_with_what_shift_jis_lacks_is_left_as_it_is(self):
        lines = settings_lines(Start="46000.5")
        utf8 = BOM + "".join(line + "\r\n" for line in lines + ["[Note]", "x=\u2603"]
                             ).encode("utf-8")
        prog = self.new_program(sub="snowman")
        prog.write_ini(utf8)
        prog.start()
        self.addCleanup(prog.stop)
        box = self.wait_box(prog)
        text = self.box_text(box)
        self.assertIn(os.path.realpath(prog.ini), text)
        self.assertIn("U+2603", text)
        self.dismiss_box(prog, box)
        self.wait_main(prog)
        self.assertEqual(self.end(prog), 0, prog.output())
        self.assertEqual(prog.read_ini(), utf8)

    def test_a_device_or_fifo_is_refused_at_the_start_and_never_written(self):
        fifo = os.path.join(self.tmp, "settings.fifo")
        os.mkfifo(fifo)
        # A reader on the FIFO sees anything the program would write into it.
        reader = os.open(fifo, os.O_RDONLY | os.O_NONBLOCK)
        self.addCleanup(os.close, reader)
        for path in ("/dev/null", fifo):
            with self.subTest(path=path):
                prog = self.command(self.new_program(sub="device-%d" % len(path)),
                                    ["--settings", path])
                prog.start()
                self.addCleanup(prog.stop)
                box = self.wait_box(prog)
                self.assertEqual(self.box_text(box), "%s: %s." % (path, TEXT_NOT_REGULAR))
                self.dismiss_box(prog, box)
                main = self.wait_main(prog)
                self.session.move(main, 320, 250)
                self.close_window(prog, main)
                self.assertEqual(prog.wait_exit(), 0, prog.output())
                self.assertEqual(os.listdir(prog.folder), ["Zumbrelo"])
        try:
            got = os.read(reader, 4096)
        except BlockingIOError:
            got = b""
        self.assertEqual(got, b"")
        self.assertTrue(os.path.exists("/dev/null") and not os.path.isfile("/dev/null"))

    def test_a_latin1_file_name_opens_that_file(self):
        folder = os.path.join(self.tmp, "latin1")
        os.makedirs(folder)
        name = os.path.join(os.fsencode(folder), b"caf\xe9.ini")
        with open(name, "wb") as f:
            f.write(ini_bytes(settings_lines(Start="46000.5")))
        prog = self.command(self.new_program(sub="latin1-prog"),
                            ["--settings", os.fsdecode(name)])
        main = self.start(prog)
        x, y, _, _ = self.session.move(main, 340, 230)
        self.assertEqual(self.end(prog), 0, prog.output())
        self.assertEqual(os.listdir(os.fsencode(folder)), [b"caf\xe9.ini"])
        with open(name, "rb") as f:
            saved = parse_ini(f.read())
        self.assertEqual(saved["Prof"]["Start"], "46000.5")
        self.assertEqual((saved["MainWindow"]["X"], saved["MainWindow"]["Y"]), (str(x), str(y)))


class OneFileManyNames(Accidents):

    def later_start(self, first, args, env=None, cwd=None):
        later = self.command(Program(self.session, first.folder), args, env, cwd)
        later.start()
        self.addCleanup(later.stop)
        status = later.wait_exit()
        return status, later

    def test_every_name_of_the_file_and_any_environment_give_one_window(self):
        first = self.new_program(settings_lines(Start="46000.5"))
        main = self.start(first)
        before = first.read_ini()
        names = os.path.join(self.tmp, "names")
        os.makedirs(names)
        hard = os.path.join(names, "hard.ini")
        os.link(first.ini, hard)
        link = os.path.join(names, "link.ini")
        os.symlink(first.ini, link)
        cases = [
            ("the same file beside the program, no XDG_RUNTIME_DIR", [],
             {"XDG_RUNTIME_DIR": None}, None),
            ("another XDG_RUNTIME_DIR", [], {"XDG_RUNTIME_DIR": self.tmp}, None),
            ("a hard link", ["--settings", hard], None, None),
            ("a symbolic link", ["--settings", link], None, None),
            ("a relative path from elsewhere", ["--settings", "../app/Zumbrelo.ini"], None,
             names),
        ]
        if os.geteuid() == 0:
            mount = os.path.join(self.tmp, "mounted")
            os.makedirs(mount)
            res = subprocess.run(["mount", "--bind", first.folder, mount], capture_output=True)
            self.assertEqual(res.returncode, 0, res.stderr)
            self.addCleanup(subprocess.run, ["umount", "-l", mount])
            cases.append(("a bind mount of the folder",
                          ["--settings", os.path.join(mount, "Zumbrelo.ini")], None, None))
        for name, args, env, cwd in cases:
            with self.subTest(case=name):
                self.session.run(["xdotool", "windowminimize", str(main)])
                wait_for(lambda: not self.is_viewable(main), what="the window to minimize")
                status, later = self.later_start(first, args, env, cwd)
                self.assertEqual(status, 0, self.output_of(later))
                self.assertEqual(self.output_of(later), [])
                wait_for(lambda: self.is_viewable(main), what="the window to come back")
                self.assertEqual(self.session.search(name=MAIN_TITLE), [main])
        self.assertEqual(first.read_ini(), before)
        # The positive control: a different file runs a counter of its own.
        other = os.path.join(names, "other.ini")
        with open(other, "wb") as f:
            f.write(before)
        second = self.command(Program(self.session, first.folder), ["--settings", other])
        self.addCleanup(second.stop)
        second.start()
        wait_for(lambda: len(self.session.search(name=MAIN_TITLE)) == 2,
                 what="a second counter on another file")
        self.assertTrue(first.running())

    def test_bind_mount_of_the_file_as_root(self):
        if os.geteuid() != 0:
            self.skipTest("a bind mount needs root")
        first = self.new_program(settings_lines(Start="46000.5"))
        main = self.start(first)
        target = os.path.join(self.tmp, "bound.ini")
        open(target, "wb").close()
        res = subprocess.run(["mount", "--bind", first.ini, target], capture_output=True)
        self.assertEqual(res.returncode, 0, res.stderr)
        self.addCleanup(subprocess.run, ["umount", "-l", target])
        status, later = self.later_start(first, ["--settings", target])
        self.assertEqual(status, 0, self.output_of(later))
        self.assertEqual(self.session.search(name=MAIN_TITLE), [main])

    def test_another_users_squat_makes_no_second_window(self):
        if os.geteuid() != 0:
            self.skipTest("another user's squat needs root to act as nobody")
        first = self.new_program(settings_lines())
        # Before the first start another user takes every place it might have used: the old
        # folder in /tmp and the abstract names of the file's claim.
        squat = "/tmp/zumbrelo-%d" % os.geteuid()
        if not os.path.exists(squat):
            subprocess.run(NOBODY + ["mkdir", "-m", "0700", squat], check=True)
            self.addCleanup(subprocess.run, ["rm", "-rf", squat])
        st = os.stat(first.ini)
        squatter = subprocess.Popen(
            NOBODY + [sys.executable, "-c",
                      "import socket,sys,time\n"
                      "ss=[]\n"
                      "for n in sys.argv[1:]:\n"
                      " s=socket.socket(socket.AF_UNIX); s.bind(b'\\0'+n.encode()); s.listen()\n"
                      " ss.append(s)\n"
                      "print('ready',flush=True); time.sleep(600)\n",
                      "zumbrelo-claim-%d-f-%x-%x" % (os.geteuid(), st.st_dev, st.st_ino)],
            stdout=subprocess.PIPE, start_new_session=True)
        self.addCleanup(kill_group, squatter)
        self.assertEqual(squatter.stdout.readline(), b"ready\n")
        env = {"XDG_RUNTIME_DIR": None}
        self.command(first, [], env)
        main = self.start(first)
        for _ in range(2):
            status, later = self.later_start(first, [], env)
            self.assertEqual(status, 0, self.output_of(later))
        self.assertEqual(self.session.search(name=MAIN_TITLE), [main])

    def test_a_stopped_first_copy_gets_one_line_and_status_3(self):
        first = self.new_program(settings_lines())
        main = self.start(first)
        before = first.read_ini()
        os.kill(first.proc.pid, signal.SIGSTOP)
        self.addCleanup(lambda: first.proc and os.kill(first.proc.pid, signal.SIGCONT))
        later = self.command(Program(self.session, first.folder), [])
        began = time.monotonic()
        later.start()
        self.addCleanup(later.stop)
        status = later.wait_exit(timeout=TIMEOUT)
        took = time.monotonic() - began
        lines = self.output_of(later)
        self.assertEqual(status, 3, lines)
        self.assertEqual(len(lines), 1, lines)
        self.assertTrue(lines[0].startswith("zumbrelo: the running copy did not answer"), lines)
        self.assertNotIn("QLocalSocket", "\n".join(lines))
        print("a later start on a stopped copy ended after %.2f s" % took, file=sys.stderr)
        os.kill(first.proc.pid, signal.SIGCONT)
        self.assertEqual(first.read_ini(), before)
        self.assertEqual(self.session.search(name=MAIN_TITLE), [main])


class Endings(Accidents):

    def test_a_signal_at_the_save_failure_box_ends_with_1_and_the_line(self):
        prog = self.new_program(settings_lines())
        main = self.start(prog)
        self.session.move(main, 300, 260)
        # A folder in the file's place: the save at the close cannot write it.
        os.unlink(prog.ini)
        os.mkdir(prog.ini)
        self.close_window(prog, main)
        box = self.wait_box(prog)
        self.assertEqual(self.box_text(box), TEXT_SAVE_FAILED)
        self.assertEqual(self.end(prog), 1, prog.output())
        self.assertIn("zumbrelo: %s: Is a directory" % os.path.realpath(prog.ini),
                      self.stderr_lines(prog))
        self.assertTrue(os.path.isdir(prog.ini))

    def test_the_x_server_going_away_after_a_move_ends_with_0(self):
        prog = self.new_program(settings_lines())
        main = self.start(prog)
        x, y, _, _ = self.session.move(main, 310, 270)
        kill_group(self.session.procs[0])
        self.assertEqual(prog.wait_exit(), 0, prog.output())
        saved = parse_ini(prog.read_ini())
        self.assertEqual((saved["MainWindow"]["X"], saved["MainWindow"]["Y"]), (str(x), str(y)))

    def test_no_display_or_a_dead_one_gives_one_line_and_status_1(self):
        # A display number that no server serves: its socket is not there.
        dead = 90
        while os.path.exists("/tmp/.X11-unix/X%d" % dead):
            dead += 1
        cases = [
            ("no DISPLAY", None, "zumbrelo: no X display: DISPLAY is not set"),
            ("a dead display", ":%d" % dead,
             'zumbrelo: cannot open the X display ":%d": no X server runs there' % dead),
        ]
        # A display whose socket refuses: a socket file with no listener behind it.
        refusing = os.path.join(self.tmp, "refusing")
        with socket.socket(socket.AF_UNIX) as s:
            s.bind(refusing)
        for name, display, line in cases:
            with self.subTest(case=name):
                prog = self.new_program(sub="display-%s" % (display or "none").strip(":"))
                env = {k: v for k, v in self.session.env.items()
                       if k not in ("DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM")}
                if display:
                    env["DISPLAY"] = display
                res = subprocess.run([prog.exe], cwd=prog.folder, env=env, capture_output=True,
                                     timeout=TIMEOUT)
                self.assertEqual(res.returncode, 1, res)
                self.assertEqual(res.stderr.decode().splitlines(), [line])
                # Nothing of the counter ran: no settings file was made.
                self.assertFalse(os.path.exists(prog.ini))
        # The control: the same command on the live display opens the window.
        prog = self.new_program(settings_lines(), sub="display-live")
        self.start(prog)


class Install(unittest.TestCase):
    """From a fresh clone, the README's run command builds what the install then copies; an
    install that cannot complete copies nothing."""

    def test_run_command_then_install(self):
        source = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
        top = os.path.join(os.environ.get("TMPDIR", "/tmp"), "zumbrelo-clone-%d" % os.getpid())
        self.addCleanup(subprocess.run, ["rm", "-rf", top])
        cmake = os.environ.get("ZUMBRELO_CMAKE", "cmake")
        clone = os.path.join(top, "clone")
        subprocess.run(["git", "clone", "--quiet", "--no-hardlinks", source, clone], check=True,
                       timeout=120)
        build = os.path.join(clone, "build")
        # scripts/run.sh's build, without its start of the program.
        subprocess.run([cmake, "-S", clone, "-B", build, "-DCMAKE_BUILD_TYPE=RelWithDebInfo",
                        "-DZUMBRELO_BENCH=OFF"], check=True, capture_output=True, timeout=300)
        subprocess.run([cmake, "--build", build, "--target", "Zumbrelo", "-j4"], check=True,
                       capture_output=True, timeout=1800)
        stage = os.path.join(top, "stage")
        res = subprocess.run([cmake, "--install", build, "--prefix", stage], capture_output=True,
                             timeout=120)
        self.assertEqual(res.returncode, 0, res.stderr)
        for path in ("bin/zumbrelo", "share/applications/io.github.zumbrelo.Zumbrelo.desktop",
                     "share/man/man1/zumbrelo.1.gz", "share/doc/zumbrelo/changelog.gz",
                     "share/doc/zumbrelo/copyright",
                     "share/metainfo/io.github.zumbrelo.Zumbrelo.metainfo.xml",
                     "share/icons/hicolor/scalable/apps/io.github.zumbrelo.Zumbrelo.svg"):
            self.assertTrue(os.path.isfile(os.path.join(stage, path)), path)
        # The staged copy knows it is installed: --help needs no display, and no file beside it.
        res = subprocess.run([os.path.join(stage, "bin/zumbrelo"), "--help"],
                             capture_output=True, timeout=20)
        self.assertEqual(res.returncode, 0, res.stderr)
        self.assertFalse(os.path.exists(os.path.join(stage, "bin/zumbrelo.ini")))
        # An install that cannot complete fails before it copies anything.
        os.unlink(os.path.join(build, "data", "zumbrelo.1.gz"))
        empty = os.path.join(top, "empty")
        res = subprocess.run([cmake, "--install", build, "--prefix", empty], capture_output=True,
                             timeout=120)
        self.assertNotEqual(res.returncode, 0)
        # CMake wraps its message at a width, wherever the folder's length puts the break.
        self.assertIn(b"Nothing was installed", b" ".join(res.stderr.split()), res.stderr)
        self.assertFalse(os.path.exists(empty))


if __name__ == "__main__":
    case.main()
