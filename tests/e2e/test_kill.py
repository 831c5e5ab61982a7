"""Forced kills at random moments around closes never leave a half-written settings file."""

import os
import random
import re
import signal
import sys
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import harness as h  # noqa: E402

ROUNDS = int(os.environ.get("ZUMBRELO_KILL_ROUNDS", "200"))
SEED = int(os.environ.get("ZUMBRELO_KILL_SEED", "20260301"))
# The save writes the whole text to "<settings file>.tmp<pid>-<attempt>" and renames it.
TEMP_NAME = re.compile(r"^Zumbrelo\.ini\.tmp\d+-\d+$")


class ForcedKills(h.E2ETestCase):

    def old_file(self, n):
        # The comment makes every old file differ from what a save writes.
        return h.ini_bytes(["; round %d" % n] + h.settings_lines(HideWindow="0"))

    def run_once(self, prog, n, kill_after):
        """Starts the program on round n's file, asks it to close and, unless kill_after is
        None, kills it kill_after seconds after the close request (negative: before it)."""
        prog.write_ini(self.old_file(n))
        prog.start()
        try:
            main = h.wait_for(lambda: prog.running() and h.find_main(prog),
                              what="the main window (round %d)" % n)
            if kill_after is not None and kill_after < 0:
                os.kill(prog.proc.pid, signal.SIGKILL)
            self.close_window(prog, main)
            if kill_after is None:
                prog.wait_exit()
            elif kill_after >= 0:
                time.sleep(kill_after)
                try:
                    os.kill(prog.proc.pid, signal.SIGKILL)
                except ProcessLookupError:
                    pass
            prog.proc.wait(timeout=h.TIMEOUT)
        finally:
            prog.stop()
        return prog.read_ini()

    def test_file_is_always_old_or_new(self):
        prog = self.new_program()
        # An undisturbed close gives the new file that every killed save must either leave
        # alone or complete.
        new = self.run_once(prog, 0, None)
        sections = h.parse_ini(new)
        self.assertEqual(list(sections), ["Version", "MainWindow", "Prof", "Visual", "Buttons",
                                          "ClipBoard"])
        self.assertNotIn(b"; round", new)

        rng = random.Random(SEED)
        # Outcomes of the kills that came after the close request, which the save straddles.
        outcomes = {"old": 0, "new": 0}
        for n in range(1, ROUNDS + 1):
            # Mostly just after the close request, where the save runs; some before it.
            kill_after = rng.uniform(-0.01, 0.05) if rng.random() < 0.9 else -1
            data = self.run_once(prog, n, kill_after)
            if data == self.old_file(n):
                outcome = "old"
            elif data == new:
                outcome = "new"
            else:
                self.fail("round %d (kill %.3f s after the close): the file is neither the old "
                          "nor the new one:\n%r" % (n, kill_after, data))
            if kill_after < 0:
                self.assertEqual(outcome, "old", "round %d: killed before the close" % n)
            else:
                outcomes[outcome] += 1
        print("\nforced kills: %d rounds, seed %d; kills after the close kept the old file %d "
              "times, found the new one %d times" % (ROUNDS, SEED, outcomes["old"],
                                                     outcomes["new"]), file=sys.stderr)
        # Both outcomes must occur after the close request, or no kill landed on either side of
        # the save's last step and the run proved nothing.
        self.assertGreater(outcomes["old"], 0, "no kill landed before the save completed")
        self.assertGreater(outcomes["new"], 0, "no kill came after a completed save")

        # Temporary files of killed saves are judged by age alone (their PIDs prove nothing
        # across namespaces or machines): fresh ones stay, and once older than ten minutes the
        # next undisturbed save removes them all.
        leftovers = sorted(name for name in os.listdir(prog.folder) if TEMP_NAME.match(name))
        self.run_once(prog, ROUNDS + 1, None)
        self.assertEqual(
            sorted(name for name in os.listdir(prog.folder) if TEMP_NAME.match(name)), leftovers)
        old = time.time() - 11 * 60
        for name in leftovers:
            os.utime(os.path.join(prog.folder, name), (old, old))
        self.run_once(prog, ROUNDS + 2, None)
        left = sorted(name for name in os.listdir(prog.folder) if TEMP_NAME.match(name))
        self.assertEqual(left, [], "temporary files of killed saves are left")

if __name__ == "__main__":
    unittest.main(verbosity=2)
