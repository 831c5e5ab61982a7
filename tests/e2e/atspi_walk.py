# SPDX-License-Identifier: GPL-3.0-or-later
"""Prints, as JSON, the accessible tree of the application with the given process id: role,
name, depth, text (for text objects), value (for value objects) and extents (screen
coordinates: x, y, width, height) of every object, in tree order."""

import json
import sys

import pyatspi


def node_info(obj, depth):
    info = {"role": obj.getRoleName(), "name": obj.name, "depth": depth}
    try:
        text = obj.queryText()
        info["text"] = text.getText(0, -1)
    except NotImplementedError:
        pass
    try:
        info["value"] = obj.queryValue().currentValue
    except NotImplementedError:
        pass
    try:
        info["extents"] = list(obj.queryComponent().getExtents(pyatspi.DESKTOP_COORDS))
    except NotImplementedError:
        pass
    return info


def walk(obj, out, depth=0):
    if obj is None or depth > 30:
        return
    out.append(node_info(obj, depth))
    for i in range(obj.childCount):
        walk(obj.getChildAtIndex(i), out, depth + 1)


def main():
    pid = int(sys.argv[1])
    desktop = pyatspi.Registry.getDesktop(0)
    out = []
    for app in desktop:
        if app is not None and app.get_process_id() == pid:
            walk(app, out)
    json.dump(out, sys.stdout, ensure_ascii=False)


if __name__ == "__main__":
    main()
