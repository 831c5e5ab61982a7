"""Forced kills at random moments around closes never leave a half-written settings file."""

import os
import random
import signal
import sys
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import harness as h  # noqa: E402

ROUNDS = int(os.environ.get("ZUMBRELO_KILL_ROUNDS", "200"))
SEED = int(os.environ.get("ZUMBRELO_KILL_SEED", "20260301"))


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
        outcomes = {"old": 0, "new": 0}
        for n in range(1, ROUNDS + 1):
            # Mostly just after the close request, where the save runs; some before it.
            kill_after = rng.uniform(-0.01, 0.05) if rng.random() < 0.9 else -1
            data = self.run_once(prog, n, kill_after)
            if data == self.old_file(n):
                outcomes["old"] += 1
            elif data == new:
                outcomes["new"] += 1
            else:
                self.fail("round %d (kill %.3f s after the close): the file is neither the old "
                          "nor the new one:\n%r" % (n, kill_after, data))
        print("\nforced kills: %d rounds, seed %d, file kept old %d times, new %d times"
              % (ROUNDS, SEED, outcomes["old"], outcomes["new"]), file=sys.stderr)
        leftovers = sorted(set(os.listdir(prog.folder)) - {"Zumbrelo", "Zumbrelo.ini",
                                                          "program.log"})
        if leftovers:
            print("files left beside the settings file: %s" % leftovers, file=sys.stderr)


if __name__ == "__main__":
    unittest.main(verbosity=2)
