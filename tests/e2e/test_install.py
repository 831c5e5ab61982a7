# SPDX-License-Identifier: GPL-3.0-or-later
"""The installed program: `cmake --install` into a staging prefix, the desktop files validated,
the manual page held against --help, and the installed command run as an unprivileged user, whose settings then live in
$XDG_CONFIG_HOME/zumbrelo/ (a folder beside the command that the user cannot write), or beside a
copy of the command in a folder the user can write."""

import gzip
import os
import re
import shutil
import stat
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import case  # noqa: E402
from inifiles import DEFAULT_INI, DEFAULT_LINES, ini_bytes, settings_lines  # noqa: E402
from runner import Program  # noqa: E402
from waits import wait_for  # noqa: E402
import manpage  # noqa: E402

APP_ID = "io.github.zumbrelo.Zumbrelo"
INSTALLED = [
    "bin/zumbrelo",
    "share/applications/%s.desktop" % APP_ID,
    "share/icons/hicolor/scalable/apps/%s.svg" % APP_ID,
    "share/metainfo/%s.metainfo.xml" % APP_ID,
    "share/man/man1/zumbrelo.1.gz",
    "share/doc/zumbrelo/copyright",
    "share/doc/zumbrelo/changelog.gz",
]
# The sizes that desktops look for, rendered from the SVG at build time.
ICON_SIZES = [16, 22, 24, 32, 48, 64, 128, 256]
INSTALLED += ["share/icons/hicolor/%dx%d/apps/%s.png" % (s, s, APP_ID) for s in ICON_SIZES]
USER = "nobody"
USER_UID = 65534
USER_GID = 65534

_stage = None


def stage():
    """The staging prefix, installed once for the module from the build tree."""
    global _stage
    if _stage is None:
        build = os.environ.get("ZUMBRELO_BUILD_DIR")
        if not build:
            raise AssertionError("ZUMBRELO_BUILD_DIR does not name the build tree")
        top = tempfile.mkdtemp(prefix="zumbrelo-stage-")
        os.chmod(top, 0o755)
        prefix = os.path.join(top, "usr")
        res = subprocess.run([os.environ.get("ZUMBRELO_CMAKE", "cmake"), "--install", build,
                              "--prefix", prefix], capture_output=True, timeout=120)
        if res.returncode != 0:
            raise AssertionError("cmake --install failed:\n" + res.stderr.decode(errors="replace"))
        _stage = (top, prefix)
    return _stage[1]


def tearDownModule():
    if _stage is not None:
        shutil.rmtree(_stage[0], True)


def version():
    v = os.environ.get("ZUMBRELO_VERSION")
    if not v:
        raise AssertionError("ZUMBRELO_VERSION is not set")
    return v


class InstalledFiles(unittest.TestCase):

    def test_installed_layout(self):
        prefix = stage()
        found = sorted(os.path.relpath(os.path.join(d, f), prefix)
                       for d, _, files in os.walk(prefix) for f in files)
        self.assertEqual(found, sorted(INSTALLED))
        mode = os.stat(os.path.join(prefix, "bin/zumbrelo")).st_mode
        self.assertTrue(mode & stat.S_IXOTH)
        # Each PNG is a picture of its folder's size with an alpha channel (the rounded tile's
        # corners are clear).
        for size in ICON_SIZES:
            path = os.path.join(prefix, "share/icons/hicolor/%dx%d/apps/%s.png" % (size, size, APP_ID))
            with open(path, "rb") as f:
                head = f.read(26)
            self.assertEqual(head[:8], b"\x89PNG\r\n\x1a\n", path)
            self.assertEqual(head[12:16], b"IHDR", path)
            width, height = int.from_bytes(head[16:20], "big"), int.from_bytes(head[20:24], "big")
            self.assertEqual((width, height, head[25]), (size, size, 6), path)

    def test_desktop_entry_validates(self):
        path = os.path.join(stage(), INSTALLED[1])
        res = subprocess.run(["desktop-file-validate", path], capture_output=True, timeout=60)
        self.assertEqual(res.returncode, 0, res.stdout.decode() + res.stderr.decode())
        # desktop-file-validate prints hints and warnings without failing.
        self.assertEqual(res.stdout.decode().strip(), "")
        with open(path, encoding="utf-8") as f:
            entry = dict(line.rstrip("\n").split("=", 1) for line in f if "=" in line)
        self.assertEqual(entry["Name"], "Zumbrelo")
        self.assertEqual(entry["Name[ja]"], "禁煙カウンター")
        self.assertEqual(entry["Exec"], "zumbrelo")
        self.assertEqual(entry["Icon"], APP_ID)
        self.assertEqual(entry["Categories"], "Utility;Qt;")
        self.assertEqual(entry["StartupWMClass"], "Zumbrelo")
        # Every start ends the launcher's startup sequence (the window's map, or the running
        # copy it hands over to), so launchers may pass one and show their busy cursor.
        self.assertEqual(entry["StartupNotify"], "true")

    def test_metainfo_validates(self):
        path = os.path.join(stage(), INSTALLED[3])
        res = subprocess.run(["appstreamcli", "validate", "--no-net", path], capture_output=True,
                             timeout=60)
        self.assertEqual(res.returncode, 0, res.stdout.decode() + res.stderr.decode())
        with open(path, encoding="utf-8") as f:
            text = f.read()
        self.assertIn('<release version="%s"' % version(), text)
        self.assertIn("<id>%s</id>" % APP_ID, text)
        self.assertIn("<project_license>GPL-3.0-or-later</project_license>", text)
        # Each screenshot is the one of this release, not of whatever the branch holds today.
        shots = re.findall(r"<image>(.*?)</image>", text)
        self.assertTrue(shots)
        for url in shots:
            self.assertIn("/v%s/" % version(), url)

    def test_command_line_needs_no_display(self):
        exe = os.path.join(stage(), "bin/zumbrelo")
        env = {k: v for k, v in os.environ.items()
               if k not in ("DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM")}
        res = subprocess.run([exe, "--version"], env=env, capture_output=True, timeout=30)
        self.assertEqual((res.returncode, res.stdout.decode(), res.stderr.decode()),
                         (0, "Zumbrelo %s\n" % version(), ""))
        res = subprocess.run([exe, "--help"], env=env, capture_output=True, timeout=30)
        self.assertEqual(res.returncode, 0)
        self.assertIn("--settings <FILE>", res.stdout.decode())
        res = subprocess.run([exe, "--bogus"], env=env, capture_output=True, timeout=30)
        self.assertEqual(res.returncode, 2)
        self.assertEqual(res.stdout, b"")
        self.assertTrue(res.stderr.decode().startswith("zumbrelo: Unknown option 'bogus'."))
        self.assertIn("Usage: ", res.stderr.decode())


class ManualPage(unittest.TestCase):

    def test_options_match_help_and_places_are_in_order(self):
        prefix = stage()
        exe = os.path.join(prefix, "bin/zumbrelo")
        env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY")}
        res = subprocess.run([exe, "--help"], env=env, capture_output=True, timeout=30)
        self.assertEqual(res.returncode, 0, res.stderr.decode())
        helped = manpage.help_options(res.stdout.decode())
        # The parse found the options at all: a --help it cannot read must not pass as empty.
        self.assertEqual(helped.get("--settings"), "FILE", res.stdout.decode())

        text = manpage.render(os.path.join(prefix, "share/man/man1/zumbrelo.1.gz"))
        paged = manpage.page_options(text)
        self.assertEqual({k: v for k, v in paged.items() if k not in manpage.QT_OPTIONS}, helped)
        self.assertEqual({k: paged.get(k) for k in manpage.QT_OPTIONS}, manpage.QT_OPTIONS)
        # The Qt options the page names reach Qt instead of failing the command line.
        for option in manpage.QT_OPTIONS:
            res = subprocess.run([exe, option, "value", "--version"], env=env,
                                 capture_output=True, timeout=30)
            self.assertEqual((res.returncode, res.stdout.decode()),
                             (0, "Zumbrelo %s\n" % version()), option)
        self.assertIn("Zumbrelo %s" % version(), text.split("\n")[-2])

        parts = manpage.sections(text)
        for heading in ("NAME", "SYNOPSIS", "DESCRIPTION", "OPTIONS", "FILES", "SIGNALS",
                        "SESSION", "EXIT STATUS", "ENVIRONMENT"):
            self.assertIn(heading, parts)
        files = " ".join(parts["FILES"].split())
        where = [files.find(place) for place in manpage.PLACES]
        self.assertNotIn(-1, where, files)
        self.assertEqual(where, sorted(where), files)
        for signame in ("SIGTERM", "SIGHUP", "SIGINT"):
            self.assertIn(signame, parts["SIGNALS"])
        statuses = re.findall(r"^ {7}(\d+) ", parts["EXIT STATUS"], re.M)
        self.assertEqual(statuses, ["0", "1", "2", "3"])
        for variable in ("XDG_CONFIG_HOME", "HOME", "DISPLAY", "QT_QPA_PLATFORM", "TZ",
                         "DESKTOP_STARTUP_ID"):
            self.assertRegex(parts["ENVIRONMENT"], r"(?m)^ {7}%s( |$)" % variable)

    def test_copyright_and_changelog(self):
        doc = os.path.join(stage(), "share/doc/zumbrelo")
        with open(os.path.join(doc, "copyright"), encoding="utf-8") as f:
            paragraphs = f.read().split("\n\n")
        self.assertEqual(paragraphs[0].split("\n")[0],
                         "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/")
        fields = [dict(re.findall(r"^([A-Za-z-]+): ?(.*)$", p, re.M)) for p in paragraphs]
        self.assertEqual(fields[1].get("Files"), "*")
        self.assertEqual(fields[1].get("License"), "GPL-3+")
        licence = [p for p in paragraphs if p.startswith("License: GPL-3+\n")]
        self.assertEqual(len(licence), 1)
        self.assertIn("either version 3 of the License, or\n (at your option) any later version",
                      licence[0])
        self.assertIn("/usr/share/common-licenses/GPL-3", licence[0])

        with open(os.path.join(doc, "changelog.gz"), "rb") as f:
            raw = f.read()
        # gzip -n: no file name and no time, so builds give the same bytes.
        self.assertEqual((raw[:3], raw[3] & 0x08, raw[4:8]), (b"\x1f\x8b\x08", 0, b"\0\0\0\0"))
        res = subprocess.run(["dpkg-parsechangelog", "-l", "-", "-S", "Version"],
                             input=gzip.decompress(raw), capture_output=True, timeout=60)
        self.assertEqual((res.returncode, res.stdout.decode().strip()), (0, version()),
                         res.stderr.decode())


class UserProgram(Program):
    """The installed command run as an unprivileged user with its own home."""

    def __init__(self, session, folder, exe, ini, home, xdg, args=(), display_option=False):
        super().__init__(session, folder)
        self.exe = exe
        self.ini = ini
        self.home = home
        self.xdg = xdg
        self.args = list(args)
        # The display named by Qt's own -display option instead of $DISPLAY.
        self.display_option = display_option

    def start(self):
        env = dict(self.session.env)
        env.update({"QT_QPA_PLATFORM": "xcb", "HOME": self.home, "XDG_CONFIG_HOME": self.xdg,
                    "USER": USER, "LOGNAME": USER})
        env.pop("XDG_RUNTIME_DIR", None)
        args = list(self.args)
        if self.display_option:
            env.pop("DISPLAY")
            args += ["-display", self.session.display]
        self.log = open(os.path.join(self.folder, "program.log"), "wb")
        self.proc = subprocess.Popen(
            ["setpriv", "--reuid=%d" % USER_UID, "--regid=%d" % USER_GID, "--clear-groups",
             "--", self.exe] + args,
            cwd=self.home, env=env, stdout=self.log, stderr=subprocess.STDOUT,
            start_new_session=True)
        return self


class InstalledProgram(case.E2ETestCase):

    def setUp(self):
        if os.geteuid() != 0:
            self.skipTest("dropping to an unprivileged user needs root")
        super().setUp()
        self.prefix = stage()
        os.chmod(self.tmp, 0o755)
        # The user's scratch home; the configuration folder does not exist yet.
        self.home = os.path.join(self.tmp, "user")
        os.mkdir(self.home)
        os.chown(self.home, USER_UID, USER_GID)
        self.xdg = os.path.join(self.home, "xdg-config")

    def run_as_user(self, exe, ini, args=(), xdg=None, display_option=False):
        prog = UserProgram(self.session, self.home, exe, ini, self.home,
                           xdg or self.xdg, args, display_option)
        prog.start()
        self.addCleanup(prog.stop)
        return prog

    def first_start(self, prog):
        box = self.wait_box(prog)
        self.assertEqual(self.box_text(box), case.TEXT_FILE_CREATED.format(path=prog.ini))
        self.assertEqual(prog.read_ini(), DEFAULT_INI)
        self.assertEqual(len(prog.read_ini()), 420)
        self.assertEqual(os.stat(prog.ini).st_uid, USER_UID)
        self.dismiss_box(prog, box)
        main = self.wait_main(prog)
        wait_for(lambda: self.is_viewable(main), what="the main window to map")
        return main

    def close(self, prog, main):
        self.close_window(prog, main)
        self.assertEqual(prog.wait_exit(), 0)

    def test_settings_in_xdg_config_home_then_beside_a_portable_copy(self):
        exe = os.path.join(self.prefix, "bin/zumbrelo")
        ini = os.path.join(self.xdg, "zumbrelo", "zumbrelo.ini")
        prog = self.run_as_user(exe, ini)
        main = self.first_start(prog)
        # Both folders were made private to the user.
        for folder in (self.xdg, os.path.dirname(ini)):
            st = os.stat(folder)
            self.assertEqual((stat.S_IMODE(st.st_mode), st.st_uid), (0o700, USER_UID), folder)
        # The window carries the icon, and its class is the desktop entry's StartupWMClass.
        sizes = re.findall(r"Icon \((\d+) x (\d+)\)", self.session.prop(main, "_NET_WM_ICON"))
        for size in ("16", "32", "48"):
            self.assertIn((size, size), sizes)
        self.assertEqual(self.session.prop(main, "WM_CLASS"),
                         'WM_CLASS(STRING) = "zumbrelo", "Zumbrelo"')
        bounds = self.session.outer_bounds(main)
        self.close(prog, main)
        self.assertEqual(prog.read_ini(), ini_bytes(with_bounds(DEFAULT_LINES, bounds)))
        self.assertEqual(os.listdir(os.path.join(self.prefix, "bin")), ["zumbrelo"])

        # A copy in a folder that the user can write keeps its file beside it, as always.
        portable = os.path.join(self.home, "portable")
        os.mkdir(portable)
        shutil.copy2(exe, os.path.join(portable, "zumbrelo"))
        os.chown(portable, USER_UID, USER_GID)
        kept = prog.read_ini()
        prog2 = self.run_as_user(os.path.join(portable, "zumbrelo"),
                                 os.path.join(portable, "zumbrelo.ini"))
        main2 = self.first_start(prog2)
        self.close(prog2, main2)
        self.assertTrue(os.path.isfile(os.path.join(portable, "zumbrelo.ini")))
        self.assertEqual(prog.read_ini(), kept)

        # A file beside the installed command (left by someone else) is not the user's: the
        # installed copy keeps using the per-user file and leaves the other alone.
        beside = os.path.join(self.prefix, "bin/zumbrelo.ini")
        with open(beside, "wb") as f:
            f.write(ini_bytes(settings_lines(CigsPerDay="99")))
        self.addCleanup(os.unlink, beside)
        with open(beside, "rb") as f:
            foreign = f.read()
        prog3 = self.run_as_user(exe, ini)
        main3 = self.wait_main(prog3)
        wait_for(lambda: self.is_viewable(main3), what="the main window to map")
        self.boxes.assert_absent(prog3, msg="at a start on an existing per-user file")
        bounds3 = self.session.outer_bounds(main3)
        self.close(prog3, main3)
        self.assertEqual(prog3.read_ini(), ini_bytes(with_bounds(DEFAULT_LINES, bounds3)))
        with open(beside, "rb") as f:
            self.assertEqual(f.read(), foreign)

    def test_a_run_as_root_writes_nothing_beside_the_installed_program(self):
        exe = os.path.join(self.prefix, "bin/zumbrelo")
        root_home = os.path.join(self.tmp, "roothome")
        os.mkdir(root_home, 0o700)
        self.assertEqual(os.geteuid(), 0)
        self.run_installed_as_root(exe, root_home)
        self.assertEqual(os.listdir(os.path.join(self.prefix, "bin")), ["zumbrelo"])
        # The user's run then gets a file of its own.
        ini = os.path.join(self.xdg, "zumbrelo", "zumbrelo.ini")
        prog = self.run_as_user(exe, ini)
        main = self.first_start(prog)
        self.close(prog, main)
        self.assertEqual(os.listdir(os.path.join(self.prefix, "bin")), ["zumbrelo"])

    def test_settings_option(self):
        exe = os.path.join(self.prefix, "bin/zumbrelo")
        # Relative to the working folder (the user's home here), named in full in the notice;
        # Qt's own -display option reaches Qt.
        prog = self.run_as_user(exe, os.path.join(self.home, "mine.ini"),
                                ["--settings", "mine.ini"], display_option=True)
        main = self.first_start(prog)
        self.close(prog, main)
        self.assertFalse(os.path.exists(self.xdg))

        # A folder that does not exist is not made: the file error, and nothing is written.
        missing = os.path.join(self.home, "nowhere", "z.ini")
        prog = self.run_as_user(exe, missing, ["--settings", missing])
        box = self.wait_box(prog)
        self.assertEqual(self.box_text(box), "%s: No such file or directory." % missing)
        self.dismiss_box(prog, box)
        main = self.wait_main(prog)
        self.close(prog, main)
        self.assertFalse(os.path.exists(os.path.dirname(missing)))
        self.assertFalse(os.path.exists(self.xdg))

    def test_unwritable_xdg_config_home(self):
        exe = os.path.join(self.prefix, "bin/zumbrelo")
        xdg = os.path.join(self.tmp, "root-owned")
        os.mkdir(xdg, 0o755)
        ini = os.path.join(xdg, "zumbrelo", "zumbrelo.ini")
        prog = self.run_as_user(exe, ini, xdg=xdg)
        # The folder that could not be made, then the file that could not be created.
        box = self.wait_box(prog)
        self.assertEqual(self.box_text(box), "%s/zumbrelo: Permission denied." % xdg)
        self.dismiss_box(prog, box)
        box = self.wait_box(prog)
        self.assertEqual(self.box_text(box), "%s: No such file or directory." % ini)
        self.dismiss_box(prog, box)
        main = self.wait_main(prog)
        self.close(prog, main)
        self.assertEqual(os.listdir(xdg), [])
        self.assertEqual(os.listdir(self.home), ["program.log"])

    def clients(self):
        """The windows that the window manager manages."""
        return re.findall(r"0x[0-9a-f]+",
                          self.session.prop(self.session.root(), "_NET_CLIENT_LIST"))

    def test_unknown_option_opens_no_window(self):
        exe = os.path.join(self.prefix, "bin/zumbrelo")
        clients = self.clients()
        res = subprocess.run(
            ["setpriv", "--reuid=%d" % USER_UID, "--regid=%d" % USER_GID, "--clear-groups",
             "--", exe, "--bogus"],
            env=dict(self.session.env, HOME=self.home, XDG_CONFIG_HOME=self.xdg),
            capture_output=True, timeout=30)
        self.assertEqual(res.returncode, 2)
        self.assertEqual(res.stdout, b"")
        err = res.stderr.decode()
        self.assertTrue(err.startswith("zumbrelo: Unknown option 'bogus'.\n\nUsage: "), err)
        self.assertIn("--settings <FILE>", err)
        self.assertEqual(self.clients(), clients)
        self.assertFalse(os.path.exists(self.xdg))


def with_bounds(lines, bounds):
    out = list(lines)
    for key, value in zip("XYWH", bounds):
        i = out.index(next(line for line in out if line.startswith(key + "=")))
        out[i] = "%s=%d" % (key, value)
    return out


if __name__ == "__main__":
    case.main()
