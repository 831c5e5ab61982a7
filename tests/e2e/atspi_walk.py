# SPDX-License-Identifier: GPL-3.0-or-later
"""Prints, as JSON, the accessible tree of the application with the given process id: role,
name, text (for text objects) and value (for value objects) of every object, in tree order."""

import json
import sys

import pyatspi


def node_info(obj):
    info = {"role": obj.getRoleName(), "name": obj.name}
    try:
        text = obj.queryText()
        info["text"] = text.getText(0, -1)
    except NotImplementedError:
        pass
    try:
        info["value"] = obj.queryValue().currentValue
    except NotImplementedError:
        pass
    return info


def walk(obj, out, depth=0):
    if obj is None or depth > 30:
        return
    out.append(node_info(obj))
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
