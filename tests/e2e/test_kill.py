# SPDX-License-Identifier: GPL-3.0-or-later
"""A kill at any step of a save leaves the settings file either as it was or as the save wrote it,
and the next start reads it. An LD_PRELOAD shim kills the program just before its k-th write,
fsync, rename, ftruncate or fallocate on the file, for every k that a whole save reaches, in the
replacing save and in the in-place rewrite (which a hard link on the file forces)."""

import os
import re
import sys
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import case  # noqa: E402
from inifiles import settings_lines  # noqa: E402
from waits import TIMEOUT, wait_for  # noqa: E402

# The replacing save writes the whole text to "<settings file>.tmp<pid>-<attempt>" and renames it.
TEMP_NAME = re.compile(r"^Zumbrelo\.ini\.tmp\d+-\d+$")

# Old files: a long comment (which no save keeps) makes the save shrink the file; a file without
# its last section makes it grow, so the in-place rewrite reserves the space first.
SHRINKING = ["; round %d", "; " + "=" * 300] + settings_lines()
GROWING = ["; round %d"] + settings_lines()[:settings_lines().index("[ClipBoard]")]

# name, old file, whether a hard link forces the in-place rewrite, the steps it must reach.
KINDS = [
    ("replacing save", SHRINKING, False, {"write", "fsync", "rename", "fsync-folder"}),
    ("in-place rewrite, shrinking", SHRINKING, True, {"write", "ftruncate", "fsync"}),
    ("in-place rewrite, growing", GROWING, True, {"fallocate", "write", "ftruncate", "fsync"}),
]

# A rewrite in place that shrinks the file cannot go from the old bytes to the new ones in one
# step: it writes the new text over the old and then cuts the old tail off, and a kill between
# the two leaves the file at the old length. The text of a settings file ends at its first NUL,
# so the rewrite writes a NUL after the new text in the same write: the file left there is the
# new text, a NUL and whatever of the old tail follows it, which reads as the new file, and the
# next save writes the new bytes. That one step is expected to leave exactly these bytes.
NEW_TEXT_THEN_NUL = {("in-place rewrite, shrinking", "ftruncate")}


class KillAtEveryStep(case.E2ETestCase):

    def setUp(self):
        super().setUp()
        self.shim = os.environ.get("ZUMBRELO_KILL_AT_STEP_LIB")
        if not self.shim:
            raise AssertionError("ZUMBRELO_KILL_AT_STEP_LIB is not set")

    def run_once(self, prog, kill_at=None):
        """Starts the program, asks it to close and waits for it to end, killed by the shim at
        step kill_at or not at all. Returns the exit code and the logged steps."""
        log = os.path.join(self.tmp, "steps.log")
        if os.path.exists(log):
            os.unlink(log)
        prog.env_extra = {"LD_PRELOAD": self.shim, "ZUMBRELO_KILL_LOG": log,
                          "ZUMBRELO_KILL_FILE": os.path.realpath(prog.ini)}
        if kill_at is not None:
            prog.env_extra["ZUMBRELO_KILL_AT"] = str(kill_at)
        prog.start()
        try:
            main = wait_for(lambda: prog.running() and case.find_main(prog),
                            what="the main window")
            self.boxes.assert_absent(prog, msg="at the start")
            self.close_window(prog, main)
            code = prog.proc.wait(timeout=TIMEOUT)
        finally:
            prog.stop()
        steps = []
        if os.path.exists(log):
            with open(log, encoding="ascii") as f:
                steps = [line.split()[1:] for line in f]
        return code, steps

    def prepare(self, prog, old, link, n):
        prog.write_ini([old[0] % n] + old[1:])
        other = os.path.join(prog.folder, "other.ini")
        if os.path.exists(other):
            os.unlink(other)
        if link:
            os.link(prog.ini, other)
        return prog.read_ini()

    def test_a_kill_at_every_step_leaves_the_old_or_the_new_file(self):
        self.see_a_box()
        table = []
        # Printed on failure as well, to show which steps were reached.
        self.addCleanup(lambda: print("\nkills by step:\n  " + "\n  ".join(table),
                                      file=sys.stderr))
        for kind, old, link, wanted in KINDS:
            with self.subTest(kind=kind):
                prog = self.new_program(sub=kind.split()[0].replace(",", "") + str(len(table)))
                self.prepare(prog, old, link, 0)
                code, steps = self.run_once(prog)
                self.assertEqual(code, 0)
                new = prog.read_ini()
                self.assertNotIn(b"; round", new)
                calls = [s[0] for s in steps]
                # A shim that saw nothing, or a save that skipped a step, proves nothing.
                self.assertTrue(wanted <= set(calls), "%s reached only %s" % (kind, calls))
                if "rename" in wanted:
                    # The folder is synced after the replacement, so that the rename lasts.
                    self.assertGreater(len(calls) - calls[::-1].index("fsync-folder"),
                                       len(calls) - calls[::-1].index("rename"), calls)

                for k in range(1, len(calls) + 1):
                    before = self.prepare(prog, old, link, k)
                    code, steps = self.run_once(prog, kill_at=k)
                    self.assertEqual(code, -9, "%s: no kill at step %d" % (kind, k))
                    self.assertEqual(steps[-1], [calls[k - 1], "killed"])
                    data = prog.read_ini()
                    cut_off = new + b"\0" + before[len(new) + 1:]
                    outcome = ("old" if data == before else "new" if data == new else
                               "new text, NUL, old tail" if (kind, calls[k - 1])
                               in NEW_TEXT_THEN_NUL and data == cut_off else None)
                    table.append("%-28s step %d %-10s -> %s" % (kind, k, calls[k - 1],
                                                                outcome or "NEITHER"))
                    self.assertIsNotNone(outcome, "%s, killed at step %d (%s): the file is "
                                         "neither the old nor the new one:\n%r"
                                         % (kind, k, calls[k - 1], data))
                    # The next start reads what the kill left and saves the same new file.
                    code, _ = self.run_once(prog)
                    self.assertEqual(code, 0)
                    self.assertEqual(prog.read_ini(), new,
                                     "%s, after the kill at step %d" % (kind, k))
                # Temporary files of killed saves are judged by age alone (their PIDs prove
                # nothing across namespaces or machines): fresh ones stay, and once older than
                # ten minutes the next undisturbed save removes them all.
                leftovers = sorted(n for n in os.listdir(prog.folder) if TEMP_NAME.match(n))
                if kind == "replacing save":
                    self.assertNotEqual(leftovers, [], "no killed save left its temporary file")
                aged = time.time() - 11 * 60
                for name in leftovers:
                    os.utime(os.path.join(prog.folder, name), (aged, aged))
                code, _ = self.run_once(prog)
                self.assertEqual(code, 0)
                left = sorted(n for n in os.listdir(prog.folder) if TEMP_NAME.match(n))
                self.assertEqual(left, [], "temporary files of killed saves are left")


if __name__ == "__main__":
    case.main()
