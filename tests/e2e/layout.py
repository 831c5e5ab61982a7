# SPDX-License-Identifier: GPL-3.0-or-later
"""The program's two windows as the tests meet them: their titles and one table of where their
controls stand. Every module takes a control's place from here; test_layout reads the running
program's windows over AT-SPI and holds this table to them."""

MAIN_TITLE = "禁煙カウンター"
DIALOG_TITLE = "Zumbrelo の設定"
BOX_TITLE = "Zumbrelo"

# The kinds of control, as AT-SPI names their roles.
PANEL, LABEL, EDIT, BUTTON, CHECK, GROUP, LINE, BAR = (
    "filler", "label", "text", "push button", "check box", "panel", "frame", "progress bar")
# The dialog's cover is a framed panel, as its lines are.
COVER = LINE

# name: (kind, parent, left, top, width, height), the place in the parent's coordinates as the
# window lays it out (parent None: the window's client area).
MAIN = {
    "Panel1": (PANEL, None, 1, 1, 340, 21),
    "LblByeTimes": (LABEL, "Panel1", 0, 3, 72, 12),
    "Label1": (LABEL, "Panel1", 108, 4, 12, 12),
    "Label2": (LABEL, "Panel1", 140, 4, 12, 12),
    "Label3": (LABEL, "Panel1", 176, 4, 12, 12),
    "Label4": (LABEL, "Panel1", 216, 4, 12, 12),
    "Label5": (LABEL, "Panel1", 252, 4, 12, 12),
    "Label6": (LABEL, "Panel1", 292, 4, 12, 12),
    "EdtPastY": (EDIT, "Panel1", 86, 0, 21, 18),
    "EdtPastM": (EDIT, "Panel1", 122, 0, 19, 18),
    "EdtPastD": (EDIT, "Panel1", 156, 0, 19, 18),
    "EdtPastH": (EDIT, "Panel1", 196, 0, 19, 18),
    "EdtPastN": (EDIT, "Panel1", 232, 0, 19, 18),
    "EdtPastS": (EDIT, "Panel1", 272, 0, 19, 18),
    "Panel2": (PANEL, None, 1, 22, 204, 40),
    "LblFreeCigs": (LABEL, "Panel2", 0, 4, 92, 12),
    "Label7": (LABEL, "Panel2", 188, 4, 12, 12),
    "LblFreeYens": (LABEL, "Panel2", 0, 24, 77, 12),
    "Label8": (LABEL, "Panel2", 188, 24, 12, 12),
    "EdtFreeCigs": (EDIT, "Panel2", 108, 0, 77, 20),
    "EdtFreeYens": (EDIT, "Panel2", 108, 20, 77, 20),
    "Panel3": (PANEL, None, 1, 64, 340, 20),
    "LblLongerLife": (LABEL, "Panel3", 0, 4, 59, 12),
    "Label9": (LABEL, "Panel3", 131, 5, 12, 12),
    "Label10": (LABEL, "Panel3", 176, 5, 24, 12),
    "Label11": (LABEL, "Panel3", 236, 5, 12, 12),
    "Label12": (LABEL, "Panel3", 291, 5, 12, 12),
    "EdtLifeD": (EDIT, "Panel3", 100, 0, 29, 19),
    "EdtLifeH": (EDIT, "Panel3", 148, 0, 25, 19),
    "EdtLifeN": (EDIT, "Panel3", 208, 0, 26, 19),
    "EdtLifeS": (EDIT, "Panel3", 263, 0, 26, 19),
    "EdtLifeL": (EDIT, "Panel3", 307, 0, 30, 19),
    "Panel4": (PANEL, None, 278, 22, 62, 40),
    "BtnGoConf": (BUTTON, "Panel4", 2, 0, 50, 19),
    "BtnClip": (BUTTON, "Panel4", 2, 19, 50, 20),
    "Progress1D": (BAR, None, 0, 88, 338, 9),
    "Progress3Ds": (BAR, None, 0, 101, 338, 11),
}

# The designed client area and place of the main window. Panel4 (the two buttons) follows the
# right edge and the bars the width, when the window is wider than designed.
MAIN_CLIENT = (338, 83)
MAIN_DESIGNED_PLACE = (200, 100)
MAIN_RIGHT_ANCHORED = ("Panel4",)
MAIN_STRETCHED = ("Progress1D", "Progress3Ds")

DIALOG = {
    "Label1": (LABEL, None, 16, 20, 72, 12),
    "Label2": (LABEL, None, 152, 24, 12, 12),
    "Label3": (LABEL, None, 208, 24, 12, 12),
    "Label4": (LABEL, None, 264, 24, 12, 12),
    "Label5": (LABEL, None, 332, 24, 12, 12),
    "Label6": (LABEL, None, 388, 24, 12, 12),
    "Label7": (LABEL, None, 16, 64, 80, 12),
    "Label8": (LABEL, None, 174, 64, 12, 12),
    "Label9": (LABEL, None, 224, 64, 115, 12),
    "Label10": (LABEL, None, 408, 64, 12, 12),
    "Label11": (LABEL, None, 32, 130, 39, 12),
    "Label12": (LABEL, None, 32, 157, 24, 12),
    "Label13": (LABEL, None, 32, 182, 24, 12),
    "Label14": (LABEL, None, 32, 207, 24, 12),
    "Label15": (LABEL, None, 32, 232, 24, 12),
    "ButtonDlgOK": (BUTTON, None, 304, 485, 75, 25),
    "ButtonDlgCancel": (BUTTON, None, 386, 485, 75, 25),
    "EdY": (EDIT, None, 116, 18, 35, 20),
    "EdM": (EDIT, None, 172, 18, 35, 20),
    "EdD": (EDIT, None, 228, 18, 35, 20),
    "EdH": (EDIT, None, 296, 18, 35, 20),
    "EdN": (EDIT, None, 352, 18, 35, 20),
    "BtnNow": (BUTTON, None, 416, 19, 53, 20),
    "EdCigPerDay": (EDIT, None, 116, 60, 53, 20),
    "EdYenPerBox": (EDIT, None, 350, 60, 53, 20),
    "Panel1": (LINE, None, 10, 108, 465, 3),
    "EdCaptTitle": (EDIT, None, 80, 126, 150, 20),
    "EdCaptTime": (EDIT, None, 80, 153, 150, 20),
    "EdCaptCig": (EDIT, None, 80, 178, 150, 20),
    "EdCaptYen": (EDIT, None, 80, 203, 150, 20),
    "EdCaptLife": (EDIT, None, 80, 228, 150, 20),
    "BtSetMaratDef": (BUTTON, None, 272, 224, 105, 22),
    "Panel2": (LINE, None, 44, 268, 391, 2),
    "GroupHide": (GROUP, None, 24, 288, 209, 53),
    "LbShowAgain": (LABEL, "GroupHide", 68, 27, 94, 12),
    "ChkBoxHide": (CHECK, "GroupHide", 12, 0, 141, 17),
    "EdShowAgain": (EDIT, "GroupHide", 36, 22, 29, 20),
    "RadioGroupDefButton": (GROUP, None, 24, 384, 133, 58),
    "CbClip2ch": (CHECK, None, 28, 460, 200, 17),
    "CbCopyAndExit": (CHECK, None, 28, 484, 200, 17),
    "RadioGroupClipBtnCapt": (GROUP, None, 184, 384, 181, 58),
    "ChkBoxOnTop": (CHECK, None, 272, 288, 177, 17),
    "PnlCover": (COVER, None, 8, 8, 471, 90),
    "CoverCaption": (LABEL, "PnlCover", 0, 0, 471, 90),
    "ChkBoxSmallTitle": (CHECK, None, 272, 310, 121, 17),
    "ChkBoxShowTaskBarTime": (CHECK, None, 290, 352, 81, 17),
    "ChkBoxShowTaskBarVis": (CHECK, None, 272, 336, 133, 13),
}

# Spots where no control stands (client coordinates, left, top, width, height).
MAIN_SPOTS = {
    # The form's bare surface between Panel2 and the buttons.
    "BareForm": (206, 40, 60, 20),
}
DIALOG_SPOTS = {
    # The dialog's bare surface right of the caption edits.
    "Bare": (300, 150, 1, 1),
    # Rows 8 to 17, where only the cover's centred caption ever shows, in the last steps of its
    # slide.
    "CoverTopBand": (100, 8, 300, 10),
}


def _absolute(table, name, shift=lambda name: (0, 0)):
    kind, parent, left, top, width, height = table[name]
    dx, dy = shift(name)
    if parent is not None:
        px, py, _, _ = _absolute(table, parent, shift)
        left, top = left + px, top + py
    return left + dx, top + dy, width, height


def main_place(name, client_width=MAIN_CLIENT[0]):
    """A control's (or spot's) place in the main window's client area, (left, top, width,
    height), for a client area client_width wide."""
    if name in MAIN_SPOTS:
        return MAIN_SPOTS[name]
    grow = client_width - MAIN_CLIENT[0]
    left, top, width, height = _absolute(
        MAIN, name, lambda n: (grow, 0) if n in MAIN_RIGHT_ANCHORED else (0, 0))
    if name in MAIN_STRETCHED:
        width = client_width
    return left, top, width, height


def dialog_place(name):
    """A control's (or spot's) place in the settings dialog's client area."""
    if name in DIALOG_SPOTS:
        return DIALOG_SPOTS[name]
    return _absolute(DIALOG, name)


def centre(place):
    left, top, width, height = place
    return left + width // 2, top + height // 2


def main_point(name, client_width=MAIN_CLIENT[0]):
    """The middle of a control of the main window, relative to the client area's origin."""
    return centre(main_place(name, client_width))


def dialog_point(name):
    """The middle of a control of the settings dialog, relative to its client area's origin."""
    return centre(dialog_place(name))


def kind(table, name):
    return table[name][0]
