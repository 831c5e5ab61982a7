# SPDX-License-Identifier: GPL-3.0-or-later
"""One running counter per settings file: a later start on the same file brings the running
copy's window forward and ends; its hand-over channel takes one request from the same user only."""

import fcntl
import json
import os
import pwd
import queue
import shutil
import socket
import subprocess
import sys
import threading
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import case  # noqa: E402
from inifiles import ini_bytes, settings_lines  # noqa: E402
from layout import MAIN_TITLE  # noqa: E402
from runner import needs_root, NOBODY, Program  # noqa: E402
from waits import kill_group, SYSTEM_PYTHON, TIMEOUT, wait_for, Watch  # noqa: E402

REQUEST = b"zumbrelo forward 1\nstartup-id=\n"
WATCHER = os.path.join(os.path.dirname(os.path.abspath(__file__)), "startup_watch.py")


class Starts(case.E2ETestCase):
    """Starts of the program on one settings file, and what the launcher sees of them."""

    def start(self, prog):
        prog.start()
        self.addCleanup(prog.stop)
        return self.wait_main(prog)

    def lock_path(self, prog):
        """The claim's first lock file: named after the file's device and inode, in the user's
        own folder under the password entry's home."""
        st = os.stat(prog.ini)
        return os.path.join(pwd.getpwuid(os.geteuid()).pw_dir, ".local", "state", "zumbrelo",
                            "f-%x-%x.lock" % (st.st_dev, st.st_ino))

    def channel(self, prog):
        """The abstract socket address that the running copy wrote into its lock file."""
        with open(self.lock_path(prog), "rb") as f:
            head, name = f.read().split(b"\n")[:2]
        self.assertEqual(head, b"zumbrelo claim 1")
        return b"\0" + name

    def second_start(self, folder_prog, env=None):
        """Starts the program again on the same file; returns its exit status, which it must
        give within a few seconds."""
        second = Program(self.session, folder_prog.folder, env=env)
        second.start()
        self.addCleanup(second.stop)
        return second.wait_exit(timeout=10), second

    def x_time(self):
        out = subprocess.run([SYSTEM_PYTHON, WATCHER, "time"], env=self.session.env,
                             capture_output=True, timeout=10, check=True).stdout
        return int(out)

    def startup_messages(self):
        """Starts the watcher of startup-notification messages; returns a function that waits
        for one that the predicate accepts and returns all seen since the last call."""
        watcher = subprocess.Popen([SYSTEM_PYTHON, WATCHER, "watch"], env=self.session.env,
                                   stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                                   start_new_session=True)
        self.addCleanup(watcher.stderr.close)
        self.addCleanup(watcher.stdout.close)
        self.addCleanup(kill_group, watcher)
        lines = queue.Queue()

        def pump():
            for raw in watcher.stdout:
                lines.put(raw.decode())
        threading.Thread(target=pump, daemon=True).start()
        first = lines.get(timeout=TIMEOUT) if watcher.poll() is None else ""
        if first != "ready\n":
            raise AssertionError("the message watcher did not start: %r %s"
                                 % (first, watcher.stderr.read().decode(errors="replace")))
        seen = []

        def wait(predicate, what):
            def found():
                while not lines.empty():
                    seen.append(json.loads(lines.get()))
                if watcher.poll() is not None:
                    raise AssertionError("the message watcher ended: %s"
                                         % watcher.stderr.read().decode(errors="replace"))
                return any(predicate(m) for m in seen)
            wait_for(found, what="%s (seen %r)" % (what, seen))
            got = list(seen)
            seen.clear()
            return got
        return wait

    def two_counters(self):
        """The first copy and another counter's window, which the user then goes to."""
        first = self.new_program(settings_lines())
        main = self.start(first)
        other = self.new_program(settings_lines(), sub="other")
        other_main = self.start(other)
        return first, main, other_main

    def launch(self, first, startup_id):
        """A second start on the first copy's file from a launcher with this startup id."""
        status, second = self.second_start(first, env={"DESKTOP_STARTUP_ID": startup_id})
        self.assertEqual(status, 0, second.output())
        self.assertEqual(second.output(), "")


class SingleCopy(Starts):

    def test_a_second_start_brings_the_first_forward(self):
        first = self.new_program(settings_lines())
        main = self.start(first)
        before = first.read_ini()
        # Another counter on another file runs beside and takes the focus.
        other_ini = os.path.join(self.tmp, "other.ini")
        with open(other_ini, "wb") as f:
            f.write(ini_bytes(settings_lines(X="500")))
        other = Program(self.session, first.folder)
        other.prefix = [first.exe, "--settings", other_ini]
        other_main = self.start_command(other)
        self.session.activate(other_main)

        status, second = self.second_start(first)
        self.assertEqual(status, 0, second.output())
        wait_for(lambda: self.session.active_window() == main,
                 what="the first copy's window to become active (active %s)"
                 % self.session.active_window())
        # Two counters' windows on the display, and the file untouched by the second start.
        self.assertEqual(sorted(self.session.search(name=MAIN_TITLE)),
                         sorted([main, other_main]))
        self.assertEqual(first.read_ini(), before)
        self.assertTrue(first.running() and other.running())

    def test_a_second_start_hands_over_the_launchers_time_and_id(self):
        first, main, other_main = self.two_counters()
        wait_message = self.startup_messages()
        before = first.read_ini()

        def launch_after_leaving(form):
            """A launch after the user went to the other window: its id is the form with the
            time of the launch."""
            self.session.activate(other_main)
            startup_id = form % self.x_time()
            self.launch(first, startup_id)
            wait_for(lambda: self.session.active_window() == main,
                     what="the first copy's window to become active (active %s)"
                     % self.session.active_window())
            return startup_id

        good = launch_after_leaving("openbox/Zumbrelo/1234-0-host.example_TIME%d")
        # The window names the launch it answers, and the launcher's sequence is removed.
        self.assertEqual(self.session.utf8_prop(main, "_NET_STARTUP_ID"), good)
        self.assertEqual(wait_message(lambda m: m == "remove: ID=" + good,
                                      "the launch's removal"), ["remove: ID=" + good])

        # An id that is not a launcher's is not passed on: the window still comes forward, as
        # without an id. The next good launch is the control: only its removal arrives.
        launch_after_leaving('bad id"\\_TIME%d')
        control = launch_after_leaving("host;1700000000;1;1234_TIME%d")
        self.assertEqual(wait_message(lambda m: "1700000000" in m, "the control's removal"),
                         ["remove: ID=" + control])
        self.assertEqual(self.session.utf8_prop(main, "_NET_STARTUP_ID"), control)
        self.assertEqual(first.read_ini(), before)

    def test_a_start_that_nobody_answers_ends_its_launch_itself(self):
        """A copy that holds the file but never listens (hung at its start): the later start
        gives up, and the launcher's busy cursor does not wait for a window that never comes."""
        first = self.new_program(settings_lines())
        before = first.read_ini()
        lock_path = self.lock_path(first)
        os.makedirs(os.path.dirname(lock_path), mode=0o700, exist_ok=True)
        lock = open(lock_path, "wb")
        self.addCleanup(os.unlink, lock_path)
        self.addCleanup(lock.close)
        fcntl.flock(lock, fcntl.LOCK_EX)
        wait_message = self.startup_messages()
        startup_id = "launcher/Zumbrelo/3-0-host_TIME%d" % self.x_time()
        status, second = self.second_start(first, env={"DESKTOP_STARTUP_ID": startup_id})
        # The status that the manual page gives a copy that did not answer.
        self.assertEqual(status, 3, second.output())
        self.assertIn("the running copy did not answer", second.output())
        self.assertIn(lock_path, second.output())
        self.assertEqual(wait_message(lambda m: startup_id in m, "the launch's removal"),
                         ["remove: ID=" + startup_id])
        self.assertEqual(self.session.search(name=MAIN_TITLE), [])
        self.assertEqual(first.read_ini(), before)

    def test_a_killed_copy_does_not_block_the_next_start(self):
        first = self.new_program(settings_lines())
        self.start(first)
        first.proc.kill()
        first.proc.wait(timeout=10)
        again = Program(self.session, first.folder)
        self.start(again)

    def test_a_closed_copy_serving_the_clipboard_holds_no_claim(self):
        first = self.new_program(settings_lines(Default="Clip", ExitProgram="1"))
        main = self.start(first)
        wait_for(lambda: self.is_viewable(main), what="the main window to map")
        self.session.activate(main)
        self.session.key("Return")
        wait_for(lambda: not self.is_viewable(main), what="the window to close after the copy")
        self.assertTrue(first.running(), "the closed copy serves the clipboard")
        again = Program(self.session, first.folder)
        self.start(again)

    @needs_root("to knock on the channel as another user (setpriv --reuid=nobody)")
    def test_the_channel_takes_one_request_from_the_same_user_only(self):
        first = self.new_program(settings_lines())
        main = self.start(first)
        before = first.read_ini()
        path = self.channel(first)
        # Another user can neither read the channel's name nor, knowing it, get an answer.
        probe = ("import socket,sys\n"
                 "try:\n open(sys.argv[1],'rb').read()\nexcept OSError as e:\n"
                 " print('unreadable'); sys.exit(3)\n"
                 "print('read')\n")
        # Positive control: the same probe reads the file as the owner.
        lock = self.lock_path(first)
        res = subprocess.run([sys.executable, "-c", probe, lock], capture_output=True)
        self.assertEqual((res.returncode, res.stdout), (0, b"read\n"), res.stderr)
        res = subprocess.run(NOBODY + [sys.executable, "-c", probe, lock], capture_output=True)
        self.assertEqual((res.returncode, res.stdout), (3, b"unreadable\n"), res.stderr)
        ask = ("import socket,sys\n"
               "s=socket.socket(socket.AF_UNIX)\n"
               "s.connect(sys.argv[1].encode().replace(b'@',b'\\0',1))\n"
               "s.settimeout(10)\n"
               # The program may close the connection before the request is all sent: a
               # refusal all the same, however quickly it comes.
               "try:\n s.sendall(%r)\n print(repr(s.recv(64)))\n"
               "except (ConnectionResetError, BrokenPipeError):\n"
               " print(repr(b''))\n" % REQUEST)
        at_path = "@" + path[1:].decode()
        other_user = subprocess.run(NOBODY + [sys.executable, "-c", ask, at_path],
                                    capture_output=True, timeout=20)
        self.assertEqual(other_user.stdout, b"b''\n", other_user.stderr)

        # Another window is active while garbage and an endless stream arrive.
        other = self.new_program(settings_lines(), sub="other")
        other_main = self.start(other)
        self.session.activate(other_main)
        # Each of these is dropped: the program closes the connection without effect.
        for junk in (b"x" * 4096, REQUEST[:-1] + b"?", b"\0" * 64, b"", b"y" * (1 << 20)):
            with socket.socket(socket.AF_UNIX) as s:
                s.connect(path)
                s.settimeout(10)
                try:
                    s.sendall(junk)
                    self.assertEqual(s.recv(1), b"")
                except (BrokenPipeError, ConnectionResetError):
                    pass
        # An endless stream ends when the program drops it after its few bytes.
        stream = socket.socket(socket.AF_UNIX)
        self.addCleanup(stream.close)
        stream.connect(path)
        stream.settimeout(10)
        with self.assertRaises((BrokenPipeError, ConnectionResetError)):
            while True:
                stream.send(b"z" * 4096)
        self.assertEqual(self.session.active_window(), other_main)
        self.assertEqual(first.read_ini(), before)
        self.assertTrue(first.running())
        # The one request still works after all that, and is answered.
        with socket.socket(socket.AF_UNIX) as s:
            s.connect(path)
            s.settimeout(10)
            s.sendall(REQUEST)
            self.assertEqual(s.recv(64), b"zumbrelo forwarded\n")
        wait_for(lambda: self.session.active_window() == main,
                 what="the window to come forward on the request")


    @needs_root("to run the program as another user (setpriv --reuid=nobody)")
    def test_a_claims_folder_open_to_group_or_others_is_not_used(self):
        """The claims' folder must be the user's alone: one that group or others may enter
        holds no lock of a start (the claim goes to the abstract socket), and the same folder
        closed to them again does. Run as nobody, whose claims' home is $HOME."""
        home = os.path.join(self.tmp, "nobody-home")
        claims = os.path.join(home, ".local", "state", "zumbrelo")
        os.makedirs(claims)
        for folder in (home, os.path.dirname(os.path.dirname(claims)),
                       os.path.dirname(claims), claims):
            shutil.chown(folder, "nobody", "nogroup")
            os.chmod(folder, 0o755)
        runtime = os.path.join(self.tmp, "runtime-nobody")
        os.makedirs(runtime, mode=0o700)
        shutil.chown(runtime, "nobody", "nogroup")
        os.chmod(self.tmp, 0o755)
        locks = Watch(self, "a lock file in the claims' folder",
                      lambda: [n for n in os.listdir(claims) if n.endswith(".lock")])
        # The folder closed comes first: the watch's positive control.
        for mode in (0o700, 0o750, 0o705, 0o770, 0o707):
            with self.subTest(mode="%o" % mode):
                for name in os.listdir(claims):
                    os.remove(os.path.join(claims, name))
                os.chmod(claims, mode)
                prog = self.new_program(settings_lines(), sub="mode%o" % mode)
                os.chmod(prog.folder, 0o755)
                shutil.chown(prog.folder, "nobody", "nogroup")
                shutil.chown(prog.ini, "nobody", "nogroup")
                prog.prefix = NOBODY
                prog.env_extra = {"HOME": home, "XDG_RUNTIME_DIR": runtime}
                self.start(prog)
                if mode == 0o700:
                    locks.wait(what="the start's lock in the folder of nobody's alone")
                else:
                    locks.assert_absent(msg="with the folder at %o" % mode)
                # Either way the claim holds: a second start hands over.
                second = Program(self.session, prog.folder)
                second.prefix = NOBODY
                second.env_extra = dict(prog.env_extra)
                second.start()
                self.addCleanup(second.stop)
                self.assertEqual(second.wait_exit(timeout=10), 0, second.output())
                prog.stop()


class LaunchTime(Starts):
    """Under a window manager that keeps a window from taking the focus with a request older
    than the user's last action (mutter, GNOME's): a copy that came forward at the time of the
    last event it saw would only ask for attention."""

    wm = "mutter"

    def test_the_launch_time_decides_whether_the_window_comes_forward(self):
        first, main, other_main = self.two_counters()
        # A launch from before the user went to the other window does not take the focus.
        stale = "launcher/Zumbrelo/1-0-host_TIME%d" % self.x_time()
        self.session.activate(other_main)
        self.session.key("Right")
        self.launch(first, stale)
        wait_for(lambda: "_NET_WM_STATE_DEMANDS_ATTENTION" in self.session.atoms(
            main, "_NET_WM_STATE"), what="the window to ask for attention")
        self.assertEqual(self.session.active_window(), other_main)
        # One from after it does.
        self.launch(first, "launcher/Zumbrelo/2-0-host_TIME%d" % self.x_time())
        wait_for(lambda: self.session.active_window() == main,
                 what="the first copy's window to become active (active %s)"
                 % self.session.active_window())


if __name__ == "__main__":
    case.main()
