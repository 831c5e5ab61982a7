# SPDX-License-Identifier: GPL-3.0-or-later
"""Waits until a client has handled every X event sent to it before now, run by the system's
Python (python3-xlib is a Debian package).

  xping.py WINDOW [SECONDS]   sends the client of WINDOW a _NET_WM_PING and waits for its answer
                              on the root window; exits 0 once it comes, 1 when it does not

The X server hands a client its events in order and the client answers a ping while it reads
them, so the answer shows that the events before the ping (a ConfigureNotify of a move) were
read and handled.
"""

import random
import sys
import time

from Xlib import X, display
from Xlib.protocol import event


def ping(d, wid, seconds):
    root = d.screen().root
    protocols = d.intern_atom("WM_PROTOCOLS")
    net_wm_ping = d.intern_atom("_NET_WM_PING")
    window = d.create_resource_object("window", wid)
    if net_wm_ping not in (window.get_wm_protocols() or []):
        sys.exit("window 0x%x does not take _NET_WM_PING" % wid)
    # The answer goes to the root window, as to a window manager (Qt sends it to the clients
    # that select StructureNotify there); the stamp tells it from the window manager's own.
    root.change_attributes(event_mask=X.SubstructureNotifyMask | X.StructureNotifyMask)
    stamp = random.randrange(1, 1 << 31)
    window.send_event(event.ClientMessage(window=window, client_type=protocols,
                                          data=(32, [net_wm_ping, stamp, wid, 0, 0])))
    d.flush()
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        while d.pending_events():
            e = d.next_event()
            if (e.type == X.ClientMessage and e.client_type == protocols
                    and list(e.data[1][:3]) == [net_wm_ping, stamp, wid]):
                return True
        time.sleep(0.005)
    return False


def main():
    if len(sys.argv) not in (2, 3):
        sys.exit("usage: xping.py WINDOW [SECONDS]")
    seconds = float(sys.argv[2]) if len(sys.argv) == 3 else 10.0
    sys.exit(0 if ping(display.Display(), int(sys.argv[1], 0), seconds) else 1)


if __name__ == "__main__":
    main()
