# SPDX-License-Identifier: GPL-3.0-or-later
"""Settings files as the program writes and reads them: the default file, changed lines, the
CP932 bytes with CRLF endings, the sections read back, and Start values as the file spells them."""

import datetime
import re

# --- date-times as the program counts them -------------------------------------------------------

EPOCH = datetime.datetime(1899, 12, 30)


def to_datetime_value(dt):
    """Days since 1899-12-30 as a Double."""
    delta = dt - EPOCH
    return delta.days + (delta.seconds + delta.microseconds / 1e6) / 86400.0


def general15(x):
    """A Start value as the settings file writes it: 15 significant digits, no trailing zeros."""
    text = "%.15g" % x
    if "e" in text:
        raise ValueError("dates never need an exponent")
    return text


# --- the settings file -----------------------------------------------------------------------------

DEFAULT_CAPTIONS = '"禁煙カウンター","禁煙継続時間","吸わなかった煙草","浮いたタバコ代","延びた寿命"'

DEFAULT_LINES = [
    "[Version]", "Exe=104", "",
    "[MainWindow]", "X=200", "Y=100", "W=346", "H=110", "",
    "[Prof]", "Start=36892", "CigsPerDay=20", "YensPerBox=280", "",
    "[Visual]", "LabelCaptions=" + DEFAULT_CAPTIONS, "HideWindow=0", "BackAfter=5",
    "StayOnTop=0", "TitleBarSmall=0", "TaskBarVisualize=1", "TaskBarShowTime=0", "",
    "[Buttons]", "Default=Conf", "ClipCapt=0", "ClipWidth=-1", "",
    "[ClipBoard]", "CopyToBBS=1", "ExitProgram=0", "",
]


def ini_bytes(lines):
    return "".join(line + "\r\n" for line in lines).encode("cp932")


DEFAULT_INI = ini_bytes(DEFAULT_LINES)


def settings_lines(**changes):
    """The default file's lines with some values replaced: changes maps key to value text (the
    first line of that key wins, as the program reads it)."""
    lines = list(DEFAULT_LINES)
    for key, value in changes.items():
        for i, line in enumerate(lines):
            if line.split("=", 1)[0] == key and "=" in line:
                lines[i] = "%s=%s" % (key, value)
                break
        else:
            raise KeyError(key)
    return lines


def counting_lines(start_text, **changes):
    """The default file's lines counting from a start (the Start key's text), 20 cigarettes a
    day at 280 yen a box, with further values replaced."""
    values = {"Start": start_text, "CigsPerDay": "20", "YensPerBox": "280"}
    values.update(changes)
    return settings_lines(**values)


def parse_ini(data):
    """Sections of a settings file as the program reads them: {name: {key: value}} (first wins)."""
    result = {}
    current = None
    for line in re.split(r"\r\n|\r|\n", data.decode("cp932")):
        if not line or line.startswith(";"):
            continue
        if line.startswith("[") and line.endswith("]"):
            current = result.setdefault(line[1:-1], {})
            continue
        if current is not None and "=" in line:
            key, value = line.split("=", 1)
            current.setdefault(key, value)
    return result

