# SPDX-License-Identifier: GPL-3.0-or-later
"""The base case of the end-to-end tests: each test gets a fresh folder with a copy of the
program and its own X session; message boxes, the main window and the settings dialog as a test
meets them; and the run of a module, where a skip fails unless allowed."""

import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import unittest

import layout
from layout import BOX_TITLE, DIALOG_TITLE
from runner import Program, exe_path
from waits import TIMEOUT, Watch, wait_for
from xclients import XSession

# Texts of the program's message boxes.
TEXT_FILE_CREATED = "設定ファイル {path} を作成しました。"
TEXT_READ_FAILED = "設定ファイルの読み込みに失敗しました。"
TEXT_CAPTION_COUNT = "読み込まれた「ラベルのキャプション」の個数({count})が正しくありませんでした。"
# The integer conversion error, a period appended by the default error display.
TEXT_NOT_INTEGER = "'{text}' は整数ではありません."

# The corner of a message box that holds its icon (the text starts to the right of it).
ICON_AREA = 48


class E2ETestCase(unittest.TestCase):
    """Each test gets a fresh folder with a copy of the program and, unless share_session says
    otherwise, its own X server."""

    # A window manager that a test class needs whatever ZUMBRELO_WM says (None: ZUMBRELO_WM's).
    wm = None

    def setUp(self):
        self.exe_source = exe_path()
        self.tmp = tempfile.mkdtemp(prefix="zumbrelo-e2e-")
        self.addCleanup(shutil.rmtree, self.tmp, True)
        self.addCleanup(self.no_bus_left)
        self.session = XSession(self.tmp, self.wm).start()
        self.addCleanup(self.session.stop)
        # The watch below sees the test's own bus, its positive control.
        if not bus_daemons(self.tmp):
            raise AssertionError("no dbus-daemon of the test's session is seen in /proc")
        # Every message box a test waits for is seen through this watch, so that its "no
        # message box" checks have their positive control.
        self.boxes = Watch(self, "a message box of the program", find_boxes)

    def no_bus_left(self):
        """No dbus-daemon of this test (one autolaunched by a program, a bus a test started)
        outlives it; any found is ended, so that a failing run does not pile them up. A bus
        that the session's end has just signalled may take a moment to go on a loaded machine;
        a leaked one never goes."""
        left = sample_until_gone(lambda: bus_daemons(self.tmp), BUS_EXIT_TIMEOUT)
        for pid in left:
            try:
                os.kill(pid, signal.SIGKILL)
            except ProcessLookupError:
                pass
        if left:
            raise AssertionError("%d dbus-daemon processes of the test outlived it: %s"
                                 % (len(left), left))

    def new_program(self, ini=None, clock=None, sub="app", env=None):
        folder = os.path.join(self.tmp, sub)
        os.makedirs(folder, exist_ok=True)
        exe = os.path.join(folder, "Zumbrelo")
        if not os.path.exists(exe):
            shutil.copy2(self.exe_source, exe)
        prog = Program(self.session, folder, clock, env)
        if ini is not None:
            prog.write_ini(ini)
        return prog

    def launch(self, ini=None, clock=None, sub="app", env=None):
        prog = self.new_program(ini, clock, sub, env).start()
        self.addCleanup(prog.stop)
        return prog

    def start_command(self, prog, log="other.log"):
        """Starts the command in prog.prefix alone (no faked clock, no extra environment) and
        returns its main window."""
        env = dict(self.session.env)
        env["QT_QPA_PLATFORM"] = "xcb"
        prog.log = open(os.path.join(self.tmp, log), "wb")
        prog.proc = subprocess.Popen(prog.prefix, cwd=prog.folder, env=env, stdout=prog.log,
                                     stderr=subprocess.STDOUT, start_new_session=True)
        self.addCleanup(prog.stop)
        return self.wait_main(prog)

    # Message boxes

    def wait_box(self, prog, title=BOX_TITLE, timeout=TIMEOUT):
        """Waits for a message box of the program and returns its window."""
        def found():
            if not prog.running():
                raise AssertionError("the program ended (code %s) while waiting for a message "
                                     "box:\n%s" % (prog.proc.returncode, prog.output()))
            boxes = self.boxes.look(prog, title)
            return boxes[0] if boxes else None
        return wait_for(found, timeout, what="a message box titled %r" % title)

    def see_a_box(self):
        """The box watch's positive control for a test that meets no message box of its own: a
        copy started without a settings file shows its notice that it made one."""
        prog = self.new_program(sub="box-control")
        prog.start()
        try:
            box = self.wait_box(prog)
            self.assertEqual(self.box_text(box),
                             TEXT_FILE_CREATED.format(path=os.path.realpath(prog.ini)))
        finally:
            prog.stop()

    def box_text(self, box, timeout=TIMEOUT):
        """The text of a message box, which the program keeps in the box's _ZUMBRELO_MESSAGE
        property (the box's own label is not visible to X clients)."""
        return wait_for(lambda: self.session.utf8_prop(box, "_ZUMBRELO_MESSAGE"), timeout,
                        what="the text of message box %#x" % box)

    def box_icon(self, box, timeout=TIMEOUT):
        """The kind of icon a message box shows in its top-left corner, from its pixels:
        "error" (red), "information" (blue), None (neither), or the two counts when mixed."""
        def look():
            code, out = self.session.run_bytes(
                ["import", "-window", hex(box), "-crop", "%dx%d+0+0" % (ICON_AREA, ICON_AREA),
                 "+repage", "-depth", "8", "rgb:-"], timeout=20)
            if code != 0 or len(out) != ICON_AREA * ICON_AREA * 3:
                return None
            red = blue = 0
            for i in range(0, len(out), 3):
                r, g, b = out[i], out[i + 1], out[i + 2]
                if r > g + 80 and r > b + 80:
                    red += 1
                elif b > r + 80 and b > g + 20:
                    blue += 1
            # A box not drawn yet is one flat colour.
            return (red, blue) if out != out[:3] * (ICON_AREA * ICON_AREA) else None
        red, blue = wait_for(look, timeout, what="message box %#x to be drawn" % box)
        if red >= 20 and blue == 0:
            return "error"
        if blue >= 20 and red == 0:
            return "information"
        return None if red + blue == 0 else (red, blue)

    def wait_main(self, prog, timeout=TIMEOUT):
        def found():
            if not prog.running():
                raise AssertionError("the program ended (code %s) while waiting for its main "
                                     "window:\n%s" % (prog.proc.returncode, prog.output()))
            return find_main(prog)
        return wait_for(found, timeout, what="the main window")

    def menu_letter(self, windows, main, letter):
        """Shift+F10 in the main window, then an item's letter; returns once the menu has closed.
        windows() lists the program's windows."""
        wait_for(lambda: self.is_viewable(main), what="the main window to map")
        self.session.activate(main)
        before = set(windows())
        self.session.key("shift+F10")
        menu = wait_for(lambda: set(windows()) - before, what="the context menu")
        self.session.key(letter)
        wait_for(lambda: not menu & set(windows()), what="the menu to close")

    def title(self, wid):
        return self.session.utf8_prop(wid, "_NET_WM_NAME")

    def open_dialog(self, prog, main):
        """Return on the main window's default button (the settings button); returns the settings
        dialog once it is mapped and active."""
        wait_for(lambda: self.is_viewable(main), what="the main window to map")
        self.session.activate(main)
        self.session.key("Return")
        dlg = prog.wait_window(DIALOG_TITLE)
        wait_for(lambda: self.is_viewable(dlg), what="the dialog to map")
        self.session.activate(dlg)
        return dlg

    def open_cover(self, dlg):
        """Alt+T in the settings dialog, then waits for the cover's slide to end: the start-time
        fields come free first, and the tab stops and the focus change only at the last step."""
        s = self.session
        left, top, width, _ = layout.dialog_place("EdY")
        probe = (left + width - 4, top + 4)
        covered = s.pixel(dlg, *probe)
        # Alt held down while T goes down and up, as a hand types it.
        s.run(["xdotool", "keydown", "Alt_L", "key", "t", "keyup", "Alt_L"])
        wait_for(lambda: s.pixel(dlg, *probe) != covered, timeout=30,
                 what="the cover to free the start-time fields")
        # The cover's centred caption passes through the band above every control in the last
        # steps of the slide, and leaves it bare once the cover is gone.
        wait_for(lambda: s.flat(dlg, *layout.dialog_place("CoverTopBand")), timeout=30,
                 what="the slide's end")
        # The last step gives the year edit the focus, its text selected: typing may start.
        wait_for(lambda: self.year_selected(dlg), timeout=30,
                 what="the focus in the year edit, its text selected")

    def year_selected(self, dlg):
        """The year edit has the focus with its text selected: selection blue in its text."""
        left, top, _, height = layout.dialog_place("EdY")
        code, data = self.session.run_bytes(
            ["import", "-window", hex(dlg), "-crop", "%dx%d+%d+%d" % (24, height - 6, left + 2,
                                                                      top + 3),
             "+repage", "-depth", "8", "rgb:-"], timeout=20)
        if code != 0 or len(data) != 24 * (height - 6) * 3:
            return False
        return any(data[i + 2] > data[i] + 80 for i in range(0, len(data), 3))

    def wait_title(self, wid, expected, timeout=TIMEOUT):
        wait_for(lambda: self.title(wid) == expected, timeout,
                 what="the title %r (now %r)" % (expected, self.title(wid)))

    def is_viewable(self, wid):
        info = self.session.wininfo(wid)
        return info is not None and info["map"] == "IsViewable"

    def dismiss_box(self, prog, wid):
        self.session.activate(wid)
        self.session.key("Return")
        wait_for(lambda: wid not in prog.windows(), what="the message box to close")

    def close_window(self, prog, wid):
        """A close request as a task bar or the close box sends it."""
        self.session.run(["wmctrl", "-i", "-c", hex(wid)], check=False)

    def run_installed_as_root(self, exe, home):
        """Runs an installed copy as root, with home as root's home folder, through its first
        start and a close; returns the settings file it made (root may write anywhere, yet an
        installed copy keeps its file in the per-user folder)."""
        prog = Program(self.session, self.tmp)
        prog.exe = exe
        prog.ini = os.path.join(home, ".config", "zumbrelo", "zumbrelo.ini")
        prog.env_extra = {"HOME": home, "XDG_CONFIG_HOME": os.path.join(home, ".config")}
        prog.start()
        self.addCleanup(prog.stop)
        box = self.wait_box(prog)
        self.assertEqual(self.box_text(box), TEXT_FILE_CREATED.format(path=prog.ini))
        self.dismiss_box(prog, box)
        main = self.wait_main(prog)
        wait_for(lambda: self.is_viewable(main), what="the main window to map")
        self.close_window(prog, main)
        self.assertEqual(prog.wait_exit(), 0)
        self.assertTrue(os.path.isfile(prog.ini))
        return prog.ini



# How long a signalled dbus-daemon may take to exit.
BUS_EXIT_TIMEOUT = 5.0


def sample_until_gone(probe, timeout):
    """Polls probe until it returns nothing or the time is up; returns its last answer."""
    deadline = time.monotonic() + timeout
    while True:
        found = probe()
        if not found or time.monotonic() > deadline:
            return found
        time.sleep(0.05)


def bus_daemons(folder):
    """Process ids of the dbus-daemons whose home folder lies in folder (every program of a
    test has its home there)."""
    home = b"HOME=" + os.fsencode(folder)
    found = []
    for pid in os.listdir("/proc"):
        if not pid.isdigit():
            continue
        try:
            with open("/proc/%s/cmdline" % pid, "rb") as f:
                command = f.read().split(b"\0")[0]
            if os.path.basename(command) != b"dbus-daemon":
                continue
            with open("/proc/%s/environ" % pid, "rb") as f:
                environ = f.read().split(b"\0")
        except OSError:
            continue
        if any(v.startswith(home) for v in environ):
            found.append(int(pid))
    return found


def find_main(prog):
    """The program's main window: its visible top-level that is neither a message box nor the
    settings dialog."""
    s = prog.session
    for wid in prog.windows():
        types = s.atoms(wid, "_NET_WM_WINDOW_TYPE")
        # The panel icon's window (docked in an XEmbed tray) is an override type.
        if "_NET_WM_WINDOW_TYPE_DIALOG" in types or "_KDE_NET_WM_WINDOW_TYPE_OVERRIDE" in types:
            continue
        if s.utf8_prop(wid, "_NET_WM_NAME") == DIALOG_TITLE:
            continue
        return wid
    return None


def find_boxes(prog, title=BOX_TITLE):
    """Visible message boxes of the program: dialog-type windows with the given title."""
    s = prog.session
    return [w for w in prog.windows(title)
            if "_NET_WM_WINDOW_TYPE_DIALOG" in s.atoms(w, "_NET_WM_WINDOW_TYPE")]


# The exit code of a module whose every test skipped; CTest shows it as skipped
# (SKIP_RETURN_CODE), and the test command fails on a skip that the allow-list does not name.
SKIP_EXIT = 77
ALLOW_LIST = os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))),
                          "allowed-skips.txt")


def allowed_skips():
    with open(ALLOW_LIST, encoding="utf-8") as f:
        return {line.partition(":")[0].strip() for line in f
                if line.strip() and not line.startswith("#")}


def main():
    """Runs the calling module's tests. A module that skipped only some of its tests fails, since
    CTest would show it as passed; ZUMBRELO_ALLOW_SKIPS=1 turns that failure into a skip."""
    import __main__
    module = os.path.splitext(os.path.basename(__main__.__file__))[0]
    result = unittest.main(verbosity=2, exit=False).result
    if not result.wasSuccessful():
        sys.exit(1)
    allowed = allowed_skips()
    skipped = [(test.id().replace("__main__.", module + ".", 1), why)
               for test, why in result.skipped]
    skipped = [(name, why) for name, why in skipped if name not in allowed]
    if not skipped:
        sys.exit(0)
    for name, why in skipped:
        print("SKIPPED %s: %s" % (name, why), file=sys.stderr)
    if len(skipped) == result.testsRun:
        sys.exit(SKIP_EXIT)
    if os.environ.get("ZUMBRELO_ALLOW_SKIPS") == "1":
        print("%d of %d tests skipped (allowed by ZUMBRELO_ALLOW_SKIPS=1)"
              % (len(skipped), result.testsRun), file=sys.stderr)
        sys.exit(SKIP_EXIT)
    print("FAIL: %d of %d tests skipped; a skip is a failure unless tests/allowed-skips.txt "
          "names it" % (len(skipped), result.testsRun), file=sys.stderr)
    sys.exit(1)
