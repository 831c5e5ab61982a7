# SPDX-License-Identifier: GPL-3.0-or-later
"""The program beside the desktop software that people run, none of it written here: Xfce's
clipboard manager, session manager and notification daemon, xfce4-panel's StatusNotifierItem
host and tint2's XEmbed tray (each at scale 1 and 2). The window under the Wayland desktops runs
as the window modules under ZUMBRELO_WM=mutter-wayland and kwin-wayland."""

import datetime
import os
import re
import subprocess
import sys
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import case  # noqa: E402
import desktop  # noqa: E402
from inifiles import general15, settings_lines, to_datetime_value  # noqa: E402
from layout import MAIN_TITLE  # noqa: E402
from runner import MovableClock  # noqa: E402
from waits import kill_group, wait_for, Watch  # noqa: E402
import real_desktops as rd  # noqa: E402

CLOCK = datetime.datetime(2026, 3, 20, 12, 0, 0)
START = CLOCK - datetime.timedelta(days=14, hours=13, minutes=20, seconds=5)
START_TEXT = general15(to_datetime_value(START))
REPORT_BBS = "".join(line + "\r\n" for line in [
    "禁煙時間\u30000年 0月14日13時間20分", "吸わなかった煙草\u3000\u3000\u3000291本",
    "浮いたタバコ代\u3000\u3000\u3000 4075円", "延びた寿命\u3000\u30001日 2時間41分"])


class DesktopCase(rd.DesktopCase):
    # Xfce's own window manager beside its pieces.
    wm = "xfwm4"

    def start_counter(self, **changes):
        values = {"Start": START_TEXT, "CigsPerDay": "20", "YensPerBox": "280"}
        values.update(changes)
        prog = self.launch(settings_lines(**values), clock=CLOCK)
        wid = self.wait_main(prog)
        self.session.activate(wid)
        return prog, wid


class Clipman(DesktopCase):
    # xfce4-clipman alone, without Xfce's settings daemon: it takes CLIPBOARD_MANAGER but never
    # answers a hand-over (beside xfsettingsd it answers).
    wm = "openbox"

    def selection_owner(self, name):
        out = self.session.run([desktop.SYSTEM_PYTHON, "-c", OWNER_PROBE, name])
        return int(out.strip() or "0")

    def test_report_outlives_the_program_with_xfce4_clipman_and_the_exit_is_quick(self):
        clipman = self.daemon(["xfce4-clipman"], "xfce4-clipman")
        wait_for(lambda: self.selection_owner("CLIPBOARD_MANAGER") != 0,
                 what="xfce4-clipman to take CLIPBOARD_MANAGER")
        prog, wid = self.start_counter(Default="Clip", CopyToBBS="1", ExitProgram="1")
        # The default button has the focus: Return copies and ends the program.
        self.session.activate(wid)
        self.session.key("Return")
        wait_for(lambda: not self.is_viewable(wid), what="the main window to go away")
        # The report is there once the window has gone: served by the program while the
        # manager has not confirmed the hand-over (xfce4-clipman never does), or by the manager
        # once it has taken the clipboard over.
        wait_for(lambda: self.session.clipboard() == REPORT_BBS,
                 what="the report on the clipboard (now %r)" % self.session.clipboard())
        if prog.running():
            # Once another program takes the clipboard the program ends, without waiting for
            # the manager on the way out.
            taken = time.monotonic()
            taker = self.session.take_clipboard("mine now")
            self.addCleanup(kill_group, taker)
            self.assertEqual(prog.wait_exit(), 0)
            print("ended %.2f s after the clipboard was taken" % (time.monotonic() - taken),
                  file=sys.stderr)
        else:
            self.assertEqual(prog.wait_exit(), 0)
            self.assertEqual(self.session.clipboard(), REPORT_BBS)
            print("xfce4-clipman took the report over", file=sys.stderr)
        self.assertNotIn("clipboard manager", prog.output())
        self.assertTrue(clipman.running(), clipman.log())


NOTIFYD = "/usr/lib/x86_64-linux-gnu/xfce4/notifyd/xfce4-notifyd"


class Notifyd(DesktopCase):

    def test_xfce4_notifyd_shows_a_milestone_with_the_programs_own_icon(self):
        import test_notify as tn
        monitor = self.daemon(["stdbuf", "-oL", "dbus-monitor", "--session",
                               "interface='org.freedesktop.Notifications',member='Notify'"],
                              "dbus-monitor")
        notifyd = self.daemon([NOTIFYD], "xfce4-notifyd")
        wait_for(lambda: PanelIcons.bus_has(self, "org.freedesktop.Notifications"),
                 what="xfce4-notifyd to serve org.freedesktop.Notifications")
        clock = MovableClock(self.tmp, tn.AN_HOUR_BEFORE - datetime.timedelta(minutes=5))
        prog = self.launch(settings_lines(Start=tn.START_TEXT, TaskBarShowTime="1"),
                           clock=clock)
        wid = self.wait_main(prog)
        clock.set(tn.AN_HOUR_BEFORE - datetime.timedelta(seconds=2))
        self.wait_title(wid, tn.TITLE_AN_HOUR_BEFORE)
        clock.set(tn.ONE_WEEK - datetime.timedelta(seconds=2))
        self.wait_title(wid, tn.TITLE_AT_ONE_WEEK)
        # The call carries the icon's pixels: 48 x 48, 4 channels of 8 bits, with alpha.
        call = wait_for(lambda: (lambda log: "member=Notify" in log and log)(monitor.log(None)),
                        what="the program's Notify call")
        self.assertIn('string "image-data"', call)
        hint = call[call.index('string "image-data"'):]
        self.assertRegex(hint, r'struct \{\s*int32 48\s*int32 48\s*int32 192\s*boolean true'
                         r'\s*int32 8\s*int32 4\s*array of bytes')
        # The popup shows the icon: the green of its plate, which no text or frame has.
        popup = wait_for(lambda: (self.session.search(name="xfce4-notifyd") or [None])[0],
                         what="xfce4-notifyd's popup")
        wait_for(lambda: self.greens(popup) > 100, what="the program's icon in the popup")
        self.session.screenshot(popup, "notification-xfce4-notifyd.png")
        self.assertTrue(notifyd.running(), notifyd.log())

    def greens(self, wid):
        code, out = self.session.run_bytes(["import", "-window", hex(wid), "-depth", "8",
                                            "rgb:-"])
        if code != 0:
            return 0
        return sum(1 for i in range(0, len(out) - 2, 3)
                   if out[i + 1] > 120 and out[i + 1] > out[i] + 50 and out[i + 1] > out[i + 2] + 50)


TINT2RC = """panel_items = S
panel_size = 100% 40
panel_position = top center horizontal
systray_padding = 2 2 4
systray_icon_size = 0
"""


def figure_spans(pixels, width, height):
    """Whether an icon's picture (RGB rows) shows the figure across the whole icon: white strokes
    from the left third to the right third and down into the lower part, on the dark plate that
    reaches the icon's foot."""
    xs, ys = [], []
    for y in range(height):
        for x in range(width):
            r, g, b = pixels[(y * width + x) * 3:(y * width + x) * 3 + 3]
            if min(r, g, b) > 200:
                xs.append(x)
                ys.append(y)
    if not xs:
        return False
    foot = pixels[((height - 2) * width + width // 2) * 3:((height - 2) * width + width // 2) * 3 + 3]
    return (min(xs) < width * 0.35 and max(xs) > width * 0.65 and max(ys) > height * 0.6
            and max(foot) < 64)


class PanelIcons(DesktopCase):
    """The panel icon in a real tray at scale 1 and 2 (QT_SCALE_FACTOR): the figure of ten days
    across the whole icon."""

    def icon_picture(self, wid):
        info = self.session.wininfo(wid)
        if info is None:
            return None
        code, out = self.session.run_bytes(["import", "-window", hex(wid), "-depth", "8", "rgb:-"])
        if code != 0 or len(out) != info["w"] * info["h"] * 3:
            return None
        return out, info["w"], info["h"]

    def test_tint2_shows_the_figure_across_the_icon_at_scale_1_and_2(self):
        import test_tray as tray
        config = os.path.join(self.tmp, "tint2rc")
        with open(config, "w") as f:
            f.write(TINT2RC)
        panel = self.daemon(["tint2", "-c", config], "tint2")
        for scale in ("1", "2"):
            with self.subTest(scale=scale):
                lines = settings_lines(Start=tray.START_TEXT)
                prog = self.launch(lines, clock=tray.CLOCK, sub="scale" + scale,
                                   env={"QT_SCALE_FACTOR": scale})
                self.wait_main(prog)

                def docked():
                    return [w[1] for w in tray.tree_windows(self.session)
                            if w[3] == '"Zumbrelo" "Zumbrelo"' and w[0] > 8 and w[4] < 100]
                icon = wait_for(lambda: (docked() or [None])[0], what="the icon in tint2")
                picture = wait_for(lambda: (lambda p: p if p and figure_spans(*p) else None)(
                    self.icon_picture(icon)), what="the figure across the icon")
                self.session.screenshot(icon, "tray-tint2-scale%s.png" % scale)
                print("tint2 at scale %s: the icon is %dx%d" % (scale, picture[1], picture[2]),
                      file=sys.stderr)
                prog.stop()
                wait_for(lambda: not docked(), what="the icon to leave the tray")
        self.assertTrue(panel.running(), panel.log())


    def test_xfce4_panel_shows_the_item_with_the_figure_across_it_at_scale_1_and_2(self):
        import test_tray as tray
        channel = os.path.join(self.session.env["XDG_CONFIG_HOME"], "xfce4", "xfconf",
                               "xfce-perchannel-xml")
        os.makedirs(channel, exist_ok=True)
        with open(os.path.join(channel, "xfce4-panel.xml"), "w") as f:
            f.write(XFCE4_PANEL_XML)
        panel = self.daemon(["xfce4-panel", "--disable-wm-check"], "xfce4-panel")
        wait_for(lambda: self.bus_has("org.kde.StatusNotifierWatcher"),
                 what="xfce4-panel's systray to serve org.kde.StatusNotifierWatcher (%s)"
                 % panel.log()[-300:])
        window = wait_for(lambda: (self.session.search(name="xfce4-panel", visible=True)
                                   or [None])[0], what="the panel's window")
        empty = wait_for(lambda: self.icon_picture(window), what="the panel's picture")
        for scale in ("1", "2"):
            with self.subTest(scale=scale):
                lines = settings_lines(Start=tray.START_TEXT)
                prog = self.launch(lines, clock=tray.CLOCK, sub="scale" + scale,
                                   env={"QT_SCALE_FACTOR": scale})
                self.wait_main(prog)
                shown = wait_for(lambda: (lambda p: p if p and self.item_shown(p, empty)
                                          else None)(self.icon_picture(window)),
                                 what="the item's figure across its icon in the panel")
                self.session.screenshot(window, "tray-xfce4-panel-scale%s.png" % scale)
                print("xfce4-panel at scale %s: the icon is %dx%d" % (
                    (scale,) + self.item_box(shown, empty)[2:]), file=sys.stderr)
                prog.stop()
                wait_for(lambda: self.icon_picture(window) == empty,
                         what="the item to leave the panel")
        self.assertTrue(panel.running(), panel.log())

    def bus_has(self, name):
        res = subprocess.run(
            ["dbus-send", "--session", "--print-reply=literal", "--dest=org.freedesktop.DBus",
             "/org/freedesktop/DBus", "org.freedesktop.DBus.NameHasOwner", "string:" + name],
            env=self.session.env, capture_output=True, timeout=10)
        return res.returncode == 0 and b"true" in res.stdout

    @staticmethod
    def item_box(picture, empty):
        """Where the panel's picture differs from the empty panel: (left, top, width, height)."""
        data, width, height = picture
        xs, ys = [], []
        for y in range(height):
            for x in range(width):
                i = (y * width + x) * 3
                if data[i:i + 3] != empty[0][i:i + 3]:
                    xs.append(x)
                    ys.append(y)
        if not xs:
            return None
        return min(xs), min(ys), max(xs) - min(xs) + 1, max(ys) - min(ys) + 1

    def item_shown(self, picture, empty):
        if picture[1:] != empty[1:]:
            return False
        box = self.item_box(picture, empty)
        if box is None or box[2] < 12 or box[3] < 12:
            return False
        left, top, width, height = box
        data, full_width, _ = picture
        cut = b"".join(data[((top + y) * full_width + left) * 3:((top + y) * full_width + left
                                                                 + width) * 3]
                       for y in range(height))
        return figure_spans(cut, width, height)


XFCE4_PANEL_XML = """<?xml version="1.0" encoding="UTF-8"?>
<channel name="xfce4-panel" version="1.0">
  <property name="configver" type="int" value="2"/>
  <property name="panels" type="array">
    <value type="int" value="1"/>
    <property name="panel-1" type="empty">
      <property name="position" type="string" value="p=6;x=0;y=0"/>
      <property name="length" type="uint" value="30"/>
      <property name="position-locked" type="bool" value="true"/>
      <property name="size" type="uint" value="40"/>
      <property name="plugin-ids" type="array">
        <value type="int" value="1"/>
      </property>
    </property>
  </property>
  <property name="plugins" type="empty">
    <property name="plugin-1" type="string" value="systray"/>
  </property>
</channel>
"""


class SessionRestore(DesktopCase):
    """xfce4-session saves the program at a log-out and restores it at the next start of the
    session: the restored copy signs on under the id it had, so the manager neither waits for it
    nor drops it from the session."""

    GROUP = "[Session: Default]"

    def main_window(self):
        return wait_for(lambda: (self.session.search(name=MAIN_TITLE) or [None])[0],
                        what="the program's main window")

    def our_ids(self, xfsm):
        return [i for i, program in xfsm.clients().items() if program == self.prog.exe]

    def entry(self, xfsm):
        """The program's entry in the saved session: its key prefix (ClientN) and its values by
        key without the prefix."""
        with open(xfsm.session_file(), encoding="utf-8") as f:
            lines = f.read().splitlines()
        group = lines[lines.index(self.GROUP) + 1:]
        group = group[:next((i for i, l in enumerate(group) if l.startswith("[")), len(group))]
        values = dict(l.split("=", 1) for l in group if "=" in l)
        ours = [k.split("_", 1)[0] for k, v in values.items()
                if k.endswith("_RestartCommand") and v.split(",")[0] == self.prog.exe]
        self.assertEqual(len(ours), 1, values)
        return ours[0], {k.split("_", 1)[1]: v for k, v in values.items()
                         if k.startswith(ours[0] + "_")}

    def write_command(self, xfsm, command):
        """Puts another restart command in the program's entry of the saved session."""
        key = self.entry(xfsm)[0] + "_RestartCommand="
        path = xfsm.session_file()
        with open(path, encoding="utf-8") as f:
            lines = f.read().splitlines()
        lines = [key + ",".join(command) if l.startswith(key) else l for l in lines]
        with open(path, "w", encoding="utf-8") as f:
            f.write("\n".join(lines) + "\n")

    def log_out(self, xfsm, wid):
        """Logs out and returns the program's entry in the saved session, once the manager and
        the program have ended."""
        pid = self.session.cardinals(wid, "_NET_WM_PID")[0]
        xfsm.logout()

        def ended():
            try:
                with open("/proc/%d/stat" % pid) as f:
                    return f.read().rsplit(")", 1)[1].split()[0] == "Z"
            except OSError:
                return True
        wait_for(ended, what="the program to end at the log-out")
        return self.entry(xfsm)[1]

    def test_a_restored_copy_signs_on_at_once_under_its_old_id(self):
        self.prog = self.new_program(settings_lines())
        exe = self.prog.exe
        xfsm = rd.XfceSession(self, [[exe]]).start()
        gave_up = Watch(self, "the session manager giving up on a restored client",
                        lambda: re.findall(r"Client Id = (\S+) failed to register in time",
                                             xfsm.log()))
        # The first session starts the program, which signs on under a new id; the log-out
        # saves its restart command with that id.
        wid = self.main_window()
        (first_id,) = wait_for(lambda: self.our_ids(xfsm), what="the program's registration")
        saved = self.log_out(xfsm, wid)
        self.assertEqual(saved["ClientId"], first_id)
        command = saved["RestartCommand"].split(",")
        self.assertEqual(command[:2], [exe, "-session"], command)
        self.assertRegex(command[2], "^" + re.escape(first_id) + "_[^ ]+$")
        self.assertEqual(len(command), 3, command)

        # The next session starts it with that command: it signs on under the same id, and the
        # manager ends its start-up without waiting for it or giving it up.
        xfsm.start()
        print("xfce4-session restored the program in %.2f s" % xfsm.startup_seconds,
              file=sys.stderr)
        self.assertEqual(re.findall(r"REGISTER CLIENT \[Previous Id = ([^]]*)\]", xfsm.log()),
                         [first_id])
        gave_up.assert_absent(msg="at the end of the start-up")
        self.assertEqual(self.our_ids(xfsm), [first_id])
        wid = self.main_window()
        saved = self.log_out(xfsm, wid)
        self.assertEqual(saved["ClientId"], first_id)
        self.assertEqual(saved["RestartCommand"].split(",")[:2], [exe, "-session"])
        self.assertTrue(saved["RestartCommand"].split(",")[2].startswith(first_id + "_"), saved)

        # The same session with the command as it was before it carried the id: the copy signs
        # on as a new client, and the manager waits for the old one and then gives it up.
        self.write_command(xfsm, [exe])
        xfsm.start()
        print("xfce4-session gave the copy without its id up after %.2f s"
              % xfsm.startup_seconds, file=sys.stderr)
        self.assertEqual(gave_up.look(), [first_id], xfsm.log()[-2000:])
        ids = self.our_ids(xfsm)
        self.assertEqual(len(ids), 1, ids)
        self.assertNotEqual(ids, [first_id])
        self.log_out(xfsm, self.main_window())

# Prints the owner of a selection (0: none).
OWNER_PROBE = """
import sys
from Xlib import display
d = display.Display()
owner = d.get_selection_owner(d.intern_atom(sys.argv[1]))
print(getattr(owner, "id", owner) or 0)
"""


if __name__ == "__main__":
    case.main()
