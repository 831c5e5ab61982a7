# SPDX-License-Identifier: GPL-3.0-or-later
"""X helpers for the launch tests, run by the system's Python (python3-xlib is a Debian package).

  startup_watch.py time    prints the X server's time now
  startup_watch.py watch   prints "ready", then each startup-notification message sent to the
                           root window (_NET_STARTUP_INFO_BEGIN and _NET_STARTUP_INFO pieces put
                           together by their window), one JSON string a line, until killed
"""

import json
import sys

from Xlib import X, display


def server_time(d):
    """The time of a property change on a window of our own: the server's clock now."""
    window = d.screen().root.create_window(-10, -10, 1, 1, 0, X.CopyFromParent,
                                           X.InputOnly, X.CopyFromParent,
                                           event_mask=X.PropertyChangeMask)
    atom = d.intern_atom("_ZUMBRELO_TIME_PROBE")
    window.change_property(atom, atom, 8, b"x")
    d.flush()
    while True:
        event = d.next_event()
        if event.type == X.PropertyNotify and event.window.id == window.id:
            window.destroy()
            d.flush()
            return event.time


def watch(d):
    root = d.screen().root
    begin = d.intern_atom("_NET_STARTUP_INFO_BEGIN")
    more = d.intern_atom("_NET_STARTUP_INFO")
    root.change_attributes(event_mask=X.PropertyChangeMask)
    d.sync()
    print("ready", flush=True)
    pieces = {}
    while True:
        event = d.next_event()
        if event.type != X.ClientMessage or event.client_type not in (begin, more):
            continue
        fmt, data = event.data
        if fmt != 8:
            continue
        key = event.window.id
        if event.client_type == begin:
            pieces[key] = b""
        elif key not in pieces:
            continue
        pieces[key] += bytes(data)
        if b"\0" in pieces[key]:
            message = pieces.pop(key).split(b"\0", 1)[0]
            print(json.dumps(message.decode("utf-8", errors="replace")), flush=True)


def main():
    d = display.Display()
    if sys.argv[1:] == ["time"]:
        print(server_time(d), flush=True)
    elif sys.argv[1:] == ["watch"]:
        watch(d)
    else:
        sys.exit("usage: startup_watch.py time|watch")


if __name__ == "__main__":
    main()
