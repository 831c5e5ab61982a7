# SPDX-License-Identifier: GPL-3.0-or-later
"""One running counter per settings file: a later start on the same file brings the running
copy's window forward and ends; its hand-over channel takes one request from the same user only."""

import hashlib
import os
import socket
import subprocess
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import harness as h  # noqa: E402

NOBODY = ["setpriv", "--reuid=nobody", "--regid=nogroup", "--clear-groups", "--"]
REQUEST = b"zumbrelo forward 1\n"


class SingleCopy(h.E2ETestCase):

    def start(self, prog):
        prog.start()
        self.addCleanup(prog.stop)
        return self.wait_main(prog)

    def socket_path(self, prog):
        name = hashlib.sha256(os.path.realpath(prog.ini).encode()).hexdigest()[:32]
        return os.path.join(self.session.env["XDG_RUNTIME_DIR"], "zumbrelo", name + ".sock")

    def second_start(self, folder_prog):
        """Starts the program again on the same file; returns its exit status, which it must
        give within a few seconds."""
        second = h.Program(self.session, folder_prog.folder)
        second.start()
        self.addCleanup(second.stop)
        return second.wait_exit(timeout=10), second

    def test_a_second_start_brings_the_first_forward(self):
        first = self.new_program(h.settings_lines())
        main = self.start(first)
        before = first.read_ini()
        # Another counter on another file runs beside and takes the focus.
        other_ini = os.path.join(self.tmp, "other.ini")
        with open(other_ini, "wb") as f:
            f.write(h.ini_bytes(h.settings_lines(X="500")))
        other = h.Program(self.session, first.folder)
        other.prefix = [first.exe, "--settings", other_ini]
        other_main = self.start_command(other)
        self.session.activate(other_main)

        status, second = self.second_start(first)
        self.assertEqual(status, 0, second.output())
        h.wait_for(lambda: self.session.active_window() == main,
                   what="the first copy's window to become active (active %s)"
                   % self.session.active_window())
        # Two counters' windows on the display, and the file untouched by the second start.
        self.assertEqual(sorted(self.session.search(name=h.MAIN_TITLE)),
                         sorted([main, other_main]))
        self.assertEqual(first.read_ini(), before)
        self.assertTrue(first.running() and other.running())

    def start_command(self, prog):
        """Program.start with the command in prog.prefix alone."""
        env = dict(self.session.env)
        env["QT_QPA_PLATFORM"] = "xcb"
        prog.log = open(os.path.join(self.tmp, "other.log"), "wb")
        prog.proc = subprocess.Popen(prog.prefix, cwd=prog.folder, env=env, stdout=prog.log,
                                     stderr=subprocess.STDOUT, start_new_session=True)
        self.addCleanup(prog.stop)
        return self.wait_main(prog)

    def test_a_killed_copy_does_not_block_the_next_start(self):
        first = self.new_program(h.settings_lines())
        self.start(first)
        first.proc.kill()
        first.proc.wait(timeout=10)
        again = h.Program(self.session, first.folder)
        self.start(again)

    def test_a_closed_copy_serving_the_clipboard_holds_no_claim(self):
        first = self.new_program(h.settings_lines(Default="Clip", ExitProgram="1"))
        main = self.start(first)
        h.wait_for(lambda: self.is_viewable(main), what="the main window to map")
        self.session.activate(main)
        self.session.key("Return")
        h.wait_for(lambda: not self.is_viewable(main), what="the window to close after the copy")
        self.assertTrue(first.running(), "the closed copy serves the clipboard")
        again = h.Program(self.session, first.folder)
        self.start(again)

    def test_the_channel_takes_one_request_from_the_same_user_only(self):
        first = self.new_program(h.settings_lines())
        main = self.start(first)
        before = first.read_ini()
        path = self.socket_path(first)
        self.assertTrue(os.path.exists(path), path)
        probe = ("import socket,sys\n"
                 "s=socket.socket(socket.AF_UNIX)\n"
                 "try:\n s.connect(sys.argv[1])\nexcept OSError as e:\n"
                 " print(e.errno); sys.exit(3)\n"
                 "print('connected')\n")
        # Positive control: the same probe connects as the owner.
        res = subprocess.run([sys.executable, "-c", probe, path], capture_output=True)
        self.assertEqual((res.returncode, res.stdout), (0, b"connected\n"), res.stderr)
        res = subprocess.run(NOBODY + [sys.executable, "-c", probe, path], capture_output=True)
        self.assertEqual(res.returncode, 3, (res.stdout, res.stderr))

        # Another window is active while garbage and an endless stream arrive.
        other = self.new_program(h.settings_lines(), sub="other")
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
        # The one request still works after all that.
        with socket.socket(socket.AF_UNIX) as s:
            s.connect(path)
            s.sendall(REQUEST)
        h.wait_for(lambda: self.session.active_window() == main,
                   what="the window to come forward on the request")


if __name__ == "__main__":
    unittest.main()
