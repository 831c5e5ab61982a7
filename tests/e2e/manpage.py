# SPDX-License-Identifier: GPL-3.0-or-later
"""Reading the manual page as man shows it, and the options that it and --help name."""

import os
import re
import subprocess

# groff's hyphens and minus signs in UTF-8 output, read as the ASCII the user types.
DASHES = str.maketrans({"\u2010": "-", "\u2011": "-", "\u2212": "-"})

# The settings file's places, in the order the page must give them.
PLACES = ["FILE of --settings", "Beside the executable", "$XDG_CONFIG_HOME/zumbrelo/zumbrelo.ini",
          "~/.config/zumbrelo/zumbrelo.ini"]
# Qt's options, which --help hides but the page names.
QT_OPTIONS = {"-display": "DISPLAY", "-platform": "NAME"}


def render(page):
    """The page as `man -l` prints it, plain text at 80 columns; fails when man fails."""
    env = dict(os.environ, LANG="C.UTF-8", LC_ALL="C.UTF-8", MANWIDTH="80")
    env.pop("MAN_KEEP_FORMATTING", None)
    res = subprocess.run(["man", "-P", "cat", "-l", page], env=env, capture_output=True,
                         timeout=60)
    err = res.stderr.decode(errors="replace")
    if res.returncode != 0 or err.strip():
        raise AssertionError("man -l %s: status %d\n%s" % (page, res.returncode, err))
    text = res.stdout.decode().translate(DASHES)
    if not text.startswith("ZUMBRELO(1)"):
        raise AssertionError("man -l %s printed no page:\n%s" % (page, text[:500]))
    return text


def sections(text):
    """The page's sections by heading, each the text below it."""
    parts = re.split(r"^([A-Z][A-Z ]+)$", text, flags=re.M)
    return {parts[i]: parts[i + 1] for i in range(1, len(parts) - 1, 2)}


def page_options(text):
    """{option: argument or None} of the OPTIONS section's tagged entries, the line `-h, --help`
    giving both spellings."""
    options = {}
    for line in sections(text)["OPTIONS"].split("\n"):
        m = re.match(r"^ {7}(-[^ ].*?)\s*$", line)
        if not m:
            continue
        for spelling in m.group(1).split(", "):
            words = spelling.split(" ")
            options[words[0]] = words[1] if len(words) > 1 else None
    return options


def help_options(help_text):
    """{option: argument or None} of --help's option lines, `--settings <FILE>` giving FILE."""
    options = {}
    for line in help_text.split("\n"):
        m = re.match(r"^  (-\S.*?)(?:\s{2,}|$)", line)
        if not m:
            continue
        for spelling in m.group(1).split(", "):
            words = spelling.split(" ")
            options[words[0]] = words[1].strip("<>") if len(words) > 1 else None
    return options
