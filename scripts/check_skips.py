#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Fails when the CTest run in the given JUnit file skipped a test that tests/allowed-skips.txt
does not name. ZUMBRELO_ALLOW_SKIPS=1 lists the skips and passes.

Usage: scripts/check_skips.py <junit file>
"""

import os
import sys
import xml.etree.ElementTree as ET

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
ALLOW_LIST = os.path.join(ROOT, "tests", "allowed-skips.txt")


def allowed_skips(path=ALLOW_LIST):
    """The names in the allow-list; a line without a reason is a fault of the list."""
    names = set()
    with open(path, encoding="utf-8") as f:
        for number, line in enumerate(f, 1):
            line = line.strip()
            if not line or line.startswith("#"):
                continue
            name, _, reason = line.partition(":")
            if not name.strip() or not reason.strip():
                raise SystemExit("%s:%d: want 'name: reason'" % (path, number))
            names.add(name.strip())
    return names


def skipped_tests(junit):
    """(name, message) of every test that the run skipped or did not run."""
    found = []
    cases = list(ET.parse(junit).getroot().iter("testcase"))
    # A report without tests shows a broken run, not a clean one.
    if not cases:
        raise SystemExit("FAIL skips: %s names no test" % junit)
    for case in cases:
        skipped = case.find("skipped")
        if skipped is not None or case.get("status") in ("notrun", "disabled"):
            message = skipped.get("message", "") if skipped is not None else case.get("status")
            found.append((case.get("name"), message))
    return found


def main(argv):
    if len(argv) != 2:
        raise SystemExit(__doc__)
    allowed = allowed_skips()
    skipped = skipped_tests(argv[1])
    bad = [(name, why) for name, why in skipped if name not in allowed]
    if not bad:
        print("Skips: %d, each named in tests/allowed-skips.txt." % len(skipped))
        return 0
    for name, why in bad:
        print("SKIPPED %s (%s)" % (name, why), file=sys.stderr)
    if os.environ.get("ZUMBRELO_ALLOW_SKIPS") == "1":
        print("%d skipped tests allowed by ZUMBRELO_ALLOW_SKIPS=1" % len(bad), file=sys.stderr)
        return 0
    print("FAIL skips: %d tests did not run; a skip is a failure unless tests/allowed-skips.txt "
          "names it (or ZUMBRELO_ALLOW_SKIPS=1 for a developer's run)" % len(bad), file=sys.stderr)
    return 1


if __name__ == "__main__":
    sys.exit(main(sys.argv))
