# SPDX-License-Identifier: GPL-3.0-or-later
"""The Debian package: built with cpack from the build tree, checked by lintian and
hardening-check, installed with dpkg into a private root with its own package database (so a
zumbrelo that the machine has installed neither stops the test nor is touched by it), its
command, copyright and manual page checked there, a run as root that writes nothing beside the
installed command, and removed again whatever happened."""

import os
import re
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import case  # noqa: E402
import manpage  # noqa: E402

APP_ID = "io.github.zumbrelo.Zumbrelo"
PACKAGED = [
    "/usr/bin/zumbrelo",
    "/usr/share/applications/%s.desktop" % APP_ID,
    "/usr/share/icons/hicolor/scalable/apps/%s.svg" % APP_ID,
    "/usr/share/metainfo/%s.metainfo.xml" % APP_ID,
    "/usr/share/man/man1/zumbrelo.1.gz",
    "/usr/share/doc/zumbrelo/copyright",
    "/usr/share/doc/zumbrelo/changelog.gz",
] + ["/usr/share/icons/hicolor/%dx%d/apps/%s.png" % (s, s, APP_ID)
     for s in (16, 22, 24, 32, 48, 64, 128, 256)]
MACHINE_ADMIN = "/var/lib/dpkg"
# What hardening-check must answer yes to for the packaged program.
HARDENED = ["Position Independent Executable", "Stack protected", "Read-only relocations",
            "Immediate binding"]
FORTIFY = "Fortify Source functions"
# hardening-check's answer when every fortifiable call was proved safe by the compiler, so that
# none needs the checked form (a false alarm its manual names).
ONLY_PROVED_SAFE = "no, only unprotected functions found!"


def run(*args, **kwargs):
    return subprocess.run(list(args), capture_output=True, timeout=600, **kwargs)


def text(res):
    return res.stdout.decode(errors="replace") + res.stderr.decode(errors="replace")


def stanzas_without(status, package):
    """The status file's text with the stanzas of `package` left out."""
    kept = [s for s in status.split("\n\n")
            if not re.match(r"Package: %s\n" % re.escape(package), s.lstrip("\n"))]
    return "\n\n".join(kept)


def machine_state():
    """What the machine's own dpkg knows of zumbrelo and which of its files exist, to show that
    the test leaves both as they were."""
    res = run("dpkg-query", "--admindir=" + MACHINE_ADMIN, "-W", "-f=${Status} ${Version}",
              "zumbrelo")
    known = res.stdout.decode() if res.returncode == 0 else "unknown"
    files = {}
    for path in PACKAGED:
        try:
            st = os.lstat(path)
            files[path] = (st.st_ino, st.st_mtime_ns, st.st_size)
        except FileNotFoundError:
            files[path] = None
    return known, files


class PrivateRoot:
    """A root folder with its own dpkg database, whose status starts as the machine's (without
    zumbrelo), so dependencies are checked against what the machine has installed."""

    def __init__(self, top):
        self.root = os.path.join(top, "root")
        self.admin = os.path.join(self.root, "var/lib/dpkg")
        self.log = os.path.join(top, "dpkg.log")
        for sub in ("info", "updates", "triggers"):
            os.makedirs(os.path.join(self.admin, sub))
        with open(os.path.join(MACHINE_ADMIN, "status"), encoding="utf-8") as f:
            status = f.read()
        with open(os.path.join(self.admin, "status"), "w", encoding="utf-8") as f:
            f.write(stanzas_without(status, "zumbrelo"))
        open(os.path.join(self.admin, "available"), "w").close()

    def dpkg(self, *args):
        return run("dpkg", "--root=" + self.root, "--admindir=" + self.admin, "--log=" + self.log,
                   *args, env=dict(os.environ, DEBIAN_FRONTEND="noninteractive"))

    def status(self):
        res = run("dpkg-query", "--admindir=" + self.admin, "-W", "-f=${Status}", "zumbrelo")
        return res.stdout.decode().strip() if res.returncode == 0 else ""

    def path(self, path):
        return os.path.join(self.root, path.lstrip("/"))


class Package(case.E2ETestCase):

    def setUp(self):
        if os.geteuid() != 0:
            self.skipTest("installing a package, even into a private root, needs root")
        super().setUp()
        self.version = os.environ["ZUMBRELO_VERSION"]
        self.machine_before = machine_state()

    def build_package(self):
        build = os.environ["ZUMBRELO_BUILD_DIR"]
        res = run(os.environ.get("ZUMBRELO_CPACK", "cpack"), "--config",
                  os.path.join(build, "CPackConfig.cmake"), "-B", self.tmp)
        self.assertEqual(res.returncode, 0, text(res))
        arch = run("dpkg", "--print-architecture").stdout.decode().strip()
        deb = os.path.join(self.tmp, "zumbrelo_%s_%s.deb" % (self.version, arch))
        self.assertTrue(os.path.isfile(deb), os.listdir(self.tmp))
        return deb

    def check_control(self, deb):
        fields = run("dpkg-deb", "-f", deb).stdout.decode()
        control = dict(re.findall(r"^([A-Za-z-]+): (.*)$", fields, re.M))
        self.assertEqual(control["Package"], "zumbrelo")
        self.assertEqual(control["Version"], self.version)
        self.assertEqual(control["Section"], "utils")
        self.assertRegex(control["Maintainer"], r"^.+ <.+@.+>$")
        self.assertEqual(control["Description"],
                         "quit-smoking counter with a Japanese user interface")
        # The long description follows the synopsis without repeating it.
        self.assertIn("\nDescription: quit-smoking counter with a Japanese user interface\n"
                      " Zumbrelo counts", fields)
        depends = [d.strip().split(" ")[0] for d in control["Depends"].split(",")]
        # Found by dpkg-shlibdeps, and the faces added by hand.
        for name in ("libc6", "libqt6widgets6", "libxcb1", "fonts-ipafont-gothic"):
            self.assertIn(name, depends)
        # The hand-over channel is a plain local socket: no network library comes along.
        self.assertNotIn("libqt6network6", depends)
        # The icons are pictures made at build time: no SVG renderer at run time.
        self.assertNotIn("libqt6svg6", depends)

    def check_lintian(self, deb):
        """lintian passes the package with no error or warning; beside it, the same package
        renamed (so its documentation folder is wrong) shows that lintian did look."""
        control_dir = os.path.join(self.tmp, "control-case")
        self.assertEqual(run("dpkg-deb", "-R", deb, control_dir).returncode, 0)
        control = os.path.join(control_dir, "DEBIAN/control")
        with open(control, encoding="utf-8") as f:
            fields = f.read()
        with open(control, "w", encoding="utf-8") as f:
            f.write(fields.replace("Package: zumbrelo\n", "Package: zumbrelo-control\n"))
        renamed = os.path.join(self.tmp, "zumbrelo-control.deb")
        res = run("dpkg-deb", "--root-owner-group", "-b", control_dir, renamed)
        self.assertEqual(res.returncode, 0, text(res))

        res = run("lintian", "--fail-on", "none", "--tag-display-limit", "0", deb, renamed)
        out = text(res)
        self.assertEqual(res.returncode, 0, out)
        self.assertRegex(out, r"(?m)^E: zumbrelo-control: no-copyright-file$")
        ours = [line for line in out.split("\n") if re.match(r"[A-Z]: zumbrelo( |:)", line)]
        self.assertEqual([line for line in ours if line[:2] in ("E:", "W:")], [], out)

    def hardening(self, exe):
        out = text(run("hardening-check", exe))
        answers = dict(re.findall(r"^ ([A-Za-z -]+): (.*)$", out, re.M))
        # A tool that printed nothing readable must not pass.
        self.assertIn(FORTIFY, answers, out)
        return answers, out

    def check_hardening(self, exe):
        answers, out = self.hardening(exe)
        for name in HARDENED:
            self.assertRegex(answers[name], r"^yes", out)
        if not answers[FORTIFY].startswith("yes"):
            self.assertEqual(answers[FORTIFY], ONLY_PROVED_SAFE, out)
            # Then a probe built with the program's own options shows the fortification.
            probe, probe_out = self.hardening(os.environ["ZUMBRELO_FORTIFY_PROBE"])
            self.assertRegex(probe[FORTIFY], r"^yes", probe_out)

    def check_libraries(self, exe):
        """The libraries the installed program loads: Qt Widgets (so ldd did list them), and no
        network library, Kerberos or SVG renderer."""
        res = run("ldd", exe)
        self.assertEqual(res.returncode, 0, text(res))
        loaded = [line.split()[0] for line in res.stdout.decode().splitlines() if line.strip()]
        self.assertTrue(any(name.startswith("libQt6Widgets.so") for name in loaded), loaded)
        for unwanted in ("libQt6Network.so", "libQt6Svg.so", "libkrb5.so", "libgssapi_krb5.so"):
            self.assertFalse(any(name.startswith(unwanted) for name in loaded),
                             "%s in %s" % (unwanted, loaded))

    def test_build_check_install_run_remove(self):
        deb = self.build_package()
        self.check_control(deb)
        self.check_lintian(deb)

        private = PrivateRoot(self.tmp)
        self.addCleanup(self.remove, private)
        res = private.dpkg("-i", deb)
        self.assertEqual(res.returncode, 0, text(res))
        self.assertTrue(private.status().endswith(" installed"), private.status())
        listed = private.dpkg("-L", "zumbrelo").stdout.decode().split("\n")
        for path in PACKAGED:
            self.assertIn(path, listed)
            self.assertTrue(os.path.isfile(private.path(path)), path)

        exe = private.path("/usr/bin/zumbrelo")
        env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY")}
        res = run(exe, "--version", env=env)
        self.assertEqual((res.returncode, res.stdout.decode()), (0, "Zumbrelo %s\n" % self.version))
        self.check_hardening(exe)
        self.check_libraries(exe)
        self.check_root_run(private, exe)

        with open(private.path("/usr/share/doc/zumbrelo/copyright"), encoding="utf-8") as f:
            copyright_text = f.read()
        self.assertTrue(copyright_text.startswith(
            "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n"))
        self.assertRegex(copyright_text, r"(?m)^Files: \*\nCopyright: .+\nLicense: GPL-3\+$")

        page = manpage.render(private.path("/usr/share/man/man1/zumbrelo.1.gz"))
        options = manpage.page_options(page)
        for option in ("-h", "--help", "-v", "--version", "--settings", "-display"):
            self.assertIn(option, options)
        files = " ".join(manpage.sections(page)["FILES"].split())
        for place in manpage.PLACES:
            self.assertIn(place, files)

    def check_root_run(self, private, exe):
        home = os.path.join(self.tmp, "roothome")
        os.mkdir(home, 0o700)
        self.run_installed_as_root(exe, home)
        self.assertEqual(os.listdir(private.path("/usr/bin")), ["zumbrelo"])

    def remove(self, private):
        """Takes the package off the private root again, purging what removal keeps."""
        if private.status().endswith(" installed"):
            res = private.dpkg("-r", "zumbrelo")
            self.assertEqual(res.returncode, 0, text(res))
        if private.status() not in ("", "unknown ok not-installed"):
            res = private.dpkg("-P", "zumbrelo")
            self.assertEqual(res.returncode, 0, text(res))
        self.assertIn(private.status(), ("", "unknown ok not-installed"))
        for path in PACKAGED:
            self.assertFalse(os.path.lexists(private.path(path)), path)
        # The machine's own database and files are as they were.
        self.assertEqual(machine_state(), self.machine_before)


if __name__ == "__main__":
    case.main()
