"""The Debian package: built with cpack from the build tree, installed with dpkg, its files
listed, the installed command started, and the package removed again whatever happened."""

import os
import re
import shutil
import subprocess
import tempfile
import time
import unittest

APP_ID = "io.github.zumbrelo.Zumbrelo"
PACKAGED = [
    "/usr/bin/zumbrelo",
    "/usr/share/applications/%s.desktop" % APP_ID,
    "/usr/share/icons/hicolor/scalable/apps/%s.svg" % APP_ID,
    "/usr/share/metainfo/%s.metainfo.xml" % APP_ID,
]
# Other programs may hold the package database for a while.
LOCK_PATIENCE = 300.0


def dpkg(*args):
    """Runs dpkg, waiting while another process holds its lock; returns the finished process."""
    deadline = time.monotonic() + LOCK_PATIENCE
    while True:
        res = subprocess.run(["dpkg"] + list(args), capture_output=True, timeout=300,
                             env=dict(os.environ, DEBIAN_FRONTEND="noninteractive"))
        err = res.stderr.decode(errors="replace")
        if res.returncode == 0 or "lock" not in err or time.monotonic() > deadline:
            return res
        time.sleep(2)


def package_status():
    res = subprocess.run(["dpkg-query", "-W", "-f=${Status}", "zumbrelo"], capture_output=True)
    return res.stdout.decode().strip() if res.returncode == 0 else ""


def installed():
    return package_status().endswith(" installed")


class Package(unittest.TestCase):

    def setUp(self):
        if os.geteuid() != 0 or shutil.which("dpkg") is None:
            self.skipTest("installing a package needs root and dpkg")
        if package_status() not in ("", "unknown ok not-installed"):
            self.skipTest("zumbrelo is already known to dpkg here: %s" % package_status())
        if any(os.path.lexists(p) for p in PACKAGED):
            self.skipTest("files of the package already exist on this machine")
        self.version = os.environ["ZUMBRELO_VERSION"]
        self.tmp = tempfile.mkdtemp(prefix="zumbrelo-deb-")
        self.addCleanup(shutil.rmtree, self.tmp, True)

    def build_package(self):
        build = os.environ["ZUMBRELO_BUILD_DIR"]
        res = subprocess.run([os.environ.get("ZUMBRELO_CPACK", "cpack"), "--config",
                              os.path.join(build, "CPackConfig.cmake"), "-B", self.tmp],
                             capture_output=True, timeout=600)
        self.assertEqual(res.returncode, 0, res.stdout.decode() + res.stderr.decode())
        arch = subprocess.run(["dpkg", "--print-architecture"], capture_output=True,
                              check=True).stdout.decode().strip()
        deb = os.path.join(self.tmp, "zumbrelo_%s_%s.deb" % (self.version, arch))
        self.assertTrue(os.path.isfile(deb), os.listdir(self.tmp))
        return deb

    def remove(self):
        """Takes the package off again, purging what removal keeps, and checks it is gone."""
        if package_status() not in ("", "unknown ok not-installed"):
            res = dpkg("-r", "zumbrelo")
            self.assertEqual(res.returncode, 0, res.stderr.decode(errors="replace"))
        if package_status() not in ("", "unknown ok not-installed"):
            dpkg("-P", "zumbrelo")
        self.assertIn(package_status(), ("", "unknown ok not-installed"))
        for path in PACKAGED:
            self.assertFalse(os.path.lexists(path), path)

    def test_build_install_run_remove(self):
        deb = self.build_package()
        fields = subprocess.run(["dpkg-deb", "-f", deb], capture_output=True,
                                check=True).stdout.decode()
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
        for name in ("libc6", "libqt6widgets6", "libqt6svg6", "libxcb1", "fonts-ipafont-gothic"):
            self.assertIn(name, depends)

        self.addCleanup(self.remove)
        res = dpkg("-i", deb)
        self.assertEqual(res.returncode, 0, res.stderr.decode(errors="replace"))
        self.assertTrue(installed())
        listed = subprocess.run(["dpkg", "-L", "zumbrelo"], capture_output=True,
                                check=True).stdout.decode().split("\n")
        for path in PACKAGED:
            self.assertIn(path, listed)
        env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY")}
        res = subprocess.run(["/usr/bin/zumbrelo", "--version"], env=env, capture_output=True,
                             timeout=30)
        self.assertEqual((res.returncode, res.stdout.decode()),
                         (0, "Zumbrelo %s\n" % self.version))


if __name__ == "__main__":
    unittest.main(verbosity=2)
