# SPDX-License-Identifier: GPL-3.0-or-later
"""The table of the controls' places (layout.py) held to the running program: both windows read
over AT-SPI, each control's extents against its row, and every control the windows show has a
row, so that no test aims at a place the program has moved."""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import case  # noqa: E402
import desktop  # noqa: E402
import layout  # noqa: E402
from inifiles import DEFAULT_LINES  # noqa: E402
from waits import wait_for  # noqa: E402

# Labels size themselves to their caption: the designed width, or a little more in a face whose
# letters are wider. Check boxes report the box and caption they are clicked on, not their
# whole place: their corner holds.
EXACT = (layout.PANEL, layout.EDIT, layout.BUTTON, layout.GROUP, layout.LINE, layout.BAR)
CORNER_ONLY = (layout.CHECK,)


def fits(kind, want, got):
    if kind in EXACT:
        return got == want
    if kind == layout.LABEL:
        return (got[:2] == want[:2] and got[3] == want[3]
                and want[2] <= got[2] <= want[2] + want[2] // 10)
    return got[:2] == want[:2]


def window_nodes(nodes, role, name):
    """The objects of one top-level window of the tree (its own node first)."""
    for i, node in enumerate(nodes):
        if node["depth"] == 1 and node["role"] == role and node["name"] == name:
            end = next((j for j in range(i + 1, len(nodes)) if nodes[j]["depth"] <= 1),
                       len(nodes))
            return nodes[i:end]
    return None


def compare(table, place, nodes, origin):
    """Mismatches between a window's table and its accessible objects, as lines: a row with no
    object of its kind at its place, and an object of a kind the table holds with no row."""
    kinds = {row[0] for row in table.values()}
    seen = [(n["role"], tuple(n["extents"]), n["name"]) for n in nodes[1:]
            if n["role"] in kinds and "extents" in n]
    seen = [(role, (x - origin[0], y - origin[1], w, h), name)
            for role, (x, y, w, h), name in seen]
    left = list(seen)
    wrong = []
    for name, row in table.items():
        want = place(name)
        match = next((s for s in left if s[0] == row[0] and fits(row[0], want, s[1])), None)
        if match is None:
            near = [s for s in seen if s[0] == row[0] and s[1][:2] == want[:2]]
            wrong.append("%s (%s) at %s: %s" % (name, row[0], want,
                                                "seen as %s" % (near[0][1],) if near
                                                else "no such object there"))
        else:
            left.remove(match)
    for role, extents, name in left:
        wrong.append("%s %r at %s has no row in the table" % (role, name, extents))
    return wrong, len(seen)


def covering(nodes, origin, spot):
    """Controls (not panels or groups) whose extents hold the middle of a spot."""
    x, y = layout.centre(spot)
    found = []
    for n in nodes[1:]:
        if "extents" not in n or n["role"] in (layout.PANEL, layout.GROUP):
            continue
        ex, ey, ew, eh = n["extents"]
        ex, ey = ex - origin[0], ey - origin[1]
        if ex <= x < ex + ew and ey <= y < ey + eh:
            found.append((n["role"], n["name"]))
    return found


class Layout(case.E2ETestCase):

    def setUp(self):
        super().setUp()
        self.bus = desktop.SessionBus(self.session.env).start()
        self.addCleanup(self.bus.stop)
        self.session.env = desktop.accessibility_env(self.bus.apply(self.session.env))

    def read_window(self, prog, wid, role, title, count):
        """The window's client origin and width, and its objects once all count of the table's
        kinds are in the tree."""
        info = self.session.wininfo(wid)

        def ready():
            nodes = window_nodes(desktop.accessible_tree(self.session.env, prog.proc.pid),
                                 role, title)
            return nodes if nodes and len(nodes) > count else None
        nodes = wait_for(ready, what="the accessible objects of %r" % title)
        return (info["x"], info["y"]), info["w"], nodes

    def test_the_table_holds_both_windows_controls(self):
        prog = self.launch(DEFAULT_LINES)
        main = self.wait_main(prog)
        wait_for(lambda: self.is_viewable(main), what="the main window to map")
        origin, width, nodes = self.read_window(prog, main, layout.PANEL, layout.MAIN_TITLE,
                                                len(layout.MAIN))
        wrong, seen = compare(layout.MAIN, lambda n: layout.main_place(n, width), nodes,
                              origin)
        self.assertEqual(wrong, [], "the main window %d wide" % width)
        self.assertEqual(seen, len(layout.MAIN))
        for spot in layout.MAIN_SPOTS:
            self.assertEqual(covering(nodes, origin, layout.main_place(spot, width)), [], spot)
        # The spot test's positive control: the middle of a control is covered by it.
        self.assertIn((layout.BUTTON, "設定"),
                      covering(nodes, origin, layout.main_place("BtnGoConf", width)))

        dlg = self.open_dialog(prog, main)
        origin, _, nodes = self.read_window(prog, dlg, "dialog", layout.DIALOG_TITLE,
                                            len(layout.DIALOG))
        wrong, seen = compare(layout.DIALOG, layout.dialog_place, nodes, origin)
        self.assertEqual(wrong, [], "the settings dialog")
        self.assertEqual(seen, len(layout.DIALOG))
        self.assertEqual(covering(nodes, origin, layout.dialog_place("Bare")), [])
        self.assertIn((layout.EDIT, "計時開始日時 年"),
                      covering(nodes, origin, layout.dialog_place("EdY")))


if __name__ == "__main__":
    case.main()
