#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Writes the seed corpora under fuzz/corpus/ from the tables of the unit tests and the
settings file's documented cases. Run from the repository root; the output is committed."""
import hashlib
import pathlib
import re
import struct
from datetime import date, datetime

ROOT = pathlib.Path(__file__).resolve().parent.parent
CORPUS = ROOT / "fuzz" / "corpus"

LITERAL = re.compile(r'R"\((.*?)\)"|"((?:[^"\\\n]|\\.)*)"', re.S)


def unescape(body):
    out = bytearray()
    i = 0
    while i < len(body):
        c = body[i]
        if c != "\\":
            out += c.encode("utf-8")
            i += 1
            continue
        n = body[i + 1]
        if n == "x":
            m = re.match(r"[0-9a-fA-F]+", body[i + 2:])
            out.append(int(m.group(0), 16) & 0xFF)
            i += 2 + len(m.group(0))
        elif n in "01234567":
            m = re.match(r"[0-7]{1,3}", body[i + 1:])
            out.append(int(m.group(0), 8))
            i += 1 + len(m.group(0))
        else:
            out += {"n": b"\n", "r": b"\r", "t": b"\t", "0": b"\0"}.get(n, n.encode())
            i += 2
    return bytes(out)


def literals(path):
    text = path.read_text(encoding="utf-8") if path.exists() else ""
    for m in LITERAL.finditer(text):
        yield m.group(1).encode("utf-8") if m.group(1) is not None else unescape(m.group(2))


def write(target, data):
    folder = CORPUS / target
    folder.mkdir(parents=True, exist_ok=True)
    (folder / hashlib.sha1(data).hexdigest()[:16]).write_bytes(data)


def sjis(s):
    return s.encode("cp932")


tests = ROOT / "tests"

# Settings file: every test literal that looks like INI text, and the documented cases.
default_lines = [
    "[Version]", "Exe=104", "", "[MainWindow]", "X=200", "Y=100", "W=346", "H=110", "",
    "[Prof]", "Start=36892", "CigsPerDay=20", "YensPerBox=280", "", "[Visual]",
    'LabelCaptions="禁煙カウンター","禁煙継続時間","吸わなかった煙草","浮いたタバコ代","延びた寿命"',
    "HideWindow=0", "BackAfter=5", "StayOnTop=0", "TitleBarSmall=0", "TaskBarVisualize=1",
    "TaskBarShowTime=0", "", "[Buttons]", "Default=Conf", "ClipCapt=0", "ClipWidth=-1", "",
    "[ClipBoard]", "CopyToBBS=1", "ExitProgram=0", "",
]
default_file = sjis("\r\n".join(default_lines) + "\r\n")
assert len(default_file) == 420, len(default_file)
write("fuzz_settings_file", default_file)
for case in [
    b"[MainWindow]",
    b"[mainwindow]\r\nx=300\r\n",
    b"[MainWindow]\r\nX = 300\r\n",
    b"[MainWindow]\r\nX= 300\r\nY=300 \r\nW=0x12C\r\nH=$12C\r\n",
    b"[Visual]\nHideWindow=2\nStayOnTop=-1\nTitleBarSmall=true\n",
    b"[Buttons]\nDefault=\n[Visual]\nLabelCaptions=\n",
    b"[Prof]\nStart=38355,5\n",
    b"[Prof]\nStart=1E400\nCigsPerDay=5\n",
    b"[Prof]\r\nStart=38355.5208333333\r\n;comment\r\n\r\nfree line\r\n[Own]\r\nk=v\r\n",
    b"[Prof]\nStart=1\n[Prof]\nStart=2\n",
    b"[A]\n [Prof]\nStart=38000\n[Prof] \n#x=1\n",
    b"\xef\xbb\xbf[Prof]\nStart=38000\n[Visual]\nStayOnTop=1\n",
    "\ufeff[Prof]\nStart=38000\n[Visual]\nLabelCaptions=\"禁煙\",\"時間\"\n".encode("utf-8"),
    "\ufeff[Prof]\nStart=38000\n[Visual]\nLabelCaptions=\"☃\"\n".encode("utf-8"),
    b"\xef\xbb\xbf[Prof]\nStart=38000\n[Visual]\nLabelCaptions=\x8b\xd6\n",
    b"[Prof]\nStart=38000\0\n[Visual]\nStayOnTop=1\n",
    b"[Prof]\rStart=38000\r\r[Visual]\n\rStayOnTop=1",
    b"[Prof]\r\nStart=45003.5\r\nLastMilestone=1\r\n[History]\r\n1=45000;45003.5\r\n2=oops\r\n",
    b"[history]\n1=38355,5;38386,75\nA=1E400;2\na=44000;44010\n3=44010;44000\nfree\n",
    b"[History]\n1=36892;38000\n2=0;1\n06=40000.5;40001.25\n[History]\n9=41000;41001\n",
]:
    write("fuzz_settings_file", case)
for path in (tests / "settings").glob("*.cpp"):
    for lit in literals(path):
        if b"[" in lit and b"]" in lit:
            write("fuzz_settings_file", lit)

# Value readers: first byte picks the separator ("." even, "," odd), the rest is the text.
for lit in literals(tests / "settings" / "ValueSyntaxTest.cpp"):
    if len(lit) < 200:
        write("fuzz_value_syntax", b"\x00" + lit)
        write("fuzz_value_syntax", b"\x01" + lit)
for value in [36892.0, 38355.520833333333, 1e15, 1e-5, 2958465.99999, -693593.0]:
    write("fuzz_value_syntax", b"\x00" + struct.pack("<d", value))

# Caption list: the decode table and the encode example.
for lit in literals(tests / "settings" / "CaptionListTest.cpp"):
    write("fuzz_caption_list", lit)
write("fuzz_caption_list", sjis('"禁煙カウンター","禁煙継続時間","吸わなかった煙草","浮いたタバコ代","延びた寿命"'))
write("fuzz_caption_list", b'A\xffB C\xffsay "hi"\xff\xffx,y')


# Counter: start, now, CigsPerDay, YensPerBox, flags.
def dt(y, mo, d, h=0, mi=0, s=0, ms=0):
    days = (date(y, mo, d) - date(1899, 12, 30)).days
    return days + (((h * 60 + mi) * 60 + s) * 1000 + ms) / 86400000.0


def counter(start, now, cigs=20, yens=280, flags=0):
    write("fuzz_counter_texts", struct.pack("<ddiiB", start, now, cigs, yens, flags))


breakdowns = [
    ((2005, 1, 15, 8), (2005, 3, 10, 20, 30, 15)), ((2005, 1, 15, 21), (2005, 3, 10, 20, 30, 15)),
    ((2004, 12, 20, 22), (2005, 1, 5, 6)), ((2003, 5, 10, 9), (2005, 2, 3, 18, 45, 30)),
    ((2005, 2, 28, 23), (2005, 3, 1, 1)), ((2004, 2, 29, 23), (2004, 3, 1, 1)),
    ((2005, 1, 31, 23), (2005, 3, 1, 22)), ((2005, 1, 29, 10), (2005, 3, 1, 9)),
    ((2004, 1, 31, 23), (2004, 3, 1, 22)), ((2005, 3, 31, 23), (2005, 5, 1, 22)),
    ((2005, 1, 1, 12), (2005, 1, 2, 12)), ((2005, 6, 10, 10), (2005, 3, 5, 8)),
    ((2005, 3, 5, 10), (2005, 3, 5, 8)), ((2006, 1, 1), (2005, 12, 31, 23, 59, 30)),
]
for s, n in breakdowns:
    counter(dt(*s), dt(*n))
base = dt(2005, 1, 1)
for cigs, yens, secs in [(20, 280, 5), (1, 20, 3), (20, 280, 86400), (15, 10, 864001),
                         (20, 280, 1257645), (40, 440, 63090367), (-20, 280, 867725),
                         (60, 1000, 946782611), (2**31 - 1, 2**31 - 1, 2**31 + 5),
                         (-2**31, -2**31, 10**10)]:
    counter(base, base + secs / 86400.0, cigs, yens)
    counter(base, base + secs / 86400.0, cigs, yens, 1)
counter(36892.0, 38000.0)
counter(0.0, 38000.0)
counter(dt(2005, 1, 2, 12), dt(2005, 1, 1, 12))
counter(38000.0, dt(2005, 1, 1) - 0.4 / 86400000.0)
counter(float("nan"), 38000.0)
counter(38000.0, float("inf"))
counter(-1e308, 1e308, 2**31 - 1, 2**31 - 1)
counter(9.99995 / 20, 0.0)
