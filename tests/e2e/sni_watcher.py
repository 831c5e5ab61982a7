# SPDX-License-Identifier: GPL-3.0-or-later
"""A StatusNotifierItem host for the tests, on the session bus of DBUS_SESSION_BUS_ADDRESS.

  sni_watcher.py watch            owns org.kde.StatusNotifierWatcher, says it has a host, prints
                                  "ready" and then one JSON line {"service", "path"} for each item
                                  that registers
  sni_watcher.py read SERVICE PATH      prints the item's Title, ToolTip and IconPixmap as JSON
  sni_watcher.py activate SERVICE PATH  calls the item's Activate(0, 0)
"""

import json
import sys

import dbus
import dbus.service
from dbus.mainloop.glib import DBusGMainLoop
from gi.repository import GLib

WATCHER = "org.kde.StatusNotifierWatcher"
ITEM = "org.kde.StatusNotifierItem"
# Written out: dbus-python leaves properties out of the description it makes, and Qt reads
# IsStatusNotifierHostRegistered only where the description declares it.
INTROSPECTION = """<node>
 <interface name="org.kde.StatusNotifierWatcher">
  <method name="RegisterStatusNotifierItem"><arg name="service" type="s" direction="in"/></method>
  <method name="RegisterStatusNotifierHost"><arg name="service" type="s" direction="in"/></method>
  <property name="RegisteredStatusNotifierItems" type="as" access="read"/>
  <property name="IsStatusNotifierHostRegistered" type="b" access="read"/>
  <property name="ProtocolVersion" type="i" access="read"/>
  <signal name="StatusNotifierItemRegistered"><arg type="s"/></signal>
 </interface>
 <interface name="org.freedesktop.DBus.Properties">
  <method name="Get"><arg type="s" direction="in"/><arg type="s" direction="in"/>
   <arg type="v" direction="out"/></method>
  <method name="GetAll"><arg type="s" direction="in"/><arg type="a{sv}" direction="out"/></method>
 </interface>
 <interface name="org.freedesktop.DBus.Introspectable">
  <method name="Introspect"><arg type="s" direction="out"/></method>
 </interface>
</node>
"""


class Watcher(dbus.service.Object):
    def __init__(self, bus):
        super().__init__(bus, "/StatusNotifierWatcher")
        self.items = []

    @dbus.service.method(WATCHER, in_signature="s", out_signature="", sender_keyword="sender")
    def RegisterStatusNotifierItem(self, name, sender=None):
        # An item names either its own service (its path is the usual one) or a path on the
        # caller's connection.
        service, path = (sender, name) if name.startswith("/") else (name, "/StatusNotifierItem")
        self.items.append("%s%s" % (service, path))
        print(json.dumps({"service": service, "path": path}), flush=True)
        self.StatusNotifierItemRegistered("%s%s" % (service, path))

    @dbus.service.method(WATCHER, in_signature="s", out_signature="")
    def RegisterStatusNotifierHost(self, name):
        pass

    @dbus.service.signal(WATCHER, signature="s")
    def StatusNotifierItemRegistered(self, name):
        pass

    def props(self):
        return {"IsStatusNotifierHostRegistered": dbus.Boolean(True),
                "ProtocolVersion": dbus.Int32(0),
                "RegisteredStatusNotifierItems": dbus.Array(self.items, signature="s")}

    @dbus.service.method(dbus.PROPERTIES_IFACE, in_signature="ss", out_signature="v")
    def Get(self, interface, name):
        return self.props()[name]

    @dbus.service.method(dbus.PROPERTIES_IFACE, in_signature="s", out_signature="a{sv}")
    def GetAll(self, interface):
        return self.props()

    @dbus.service.method(dbus.INTROSPECTABLE_IFACE, in_signature="", out_signature="s")
    def Introspect(self):
        return INTROSPECTION


def pixmaps(value):
    return [{"w": int(w), "h": int(h), "bytes": len(data), "sum": sum(bytes(data))}
            for w, h, data in value]


def main():
    mode = sys.argv[1]
    if mode == "watch":
        DBusGMainLoop(set_as_default=True)
        bus = dbus.SessionBus()
        watcher = Watcher(bus)
        name = dbus.service.BusName(WATCHER, bus, do_not_queue=True)
        print("ready", flush=True)
        GLib.MainLoop().run()
        del watcher, name
        return
    bus = dbus.SessionBus()
    item = bus.get_object(sys.argv[2], sys.argv[3])
    if mode == "read":
        props = dbus.Interface(item, dbus.PROPERTIES_IFACE)
        tip = props.Get(ITEM, "ToolTip")
        out = {"title": str(props.Get(ITEM, "Title")),
               "tooltip_title": str(tip[2]), "tooltip_text": str(tip[3]),
               "icon": pixmaps(props.Get(ITEM, "IconPixmap"))}
        json.dump(out, sys.stdout, ensure_ascii=False)
    elif mode == "activate":
        dbus.Interface(item, ITEM).Activate(0, 0)


if __name__ == "__main__":
    main()
