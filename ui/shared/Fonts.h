// SPDX-License-Identifier: GPL-3.0-or-later
// The faces of the windows.
#pragma once

class QFont;
class QLabel;

namespace zumbrelo {

// The two faces of the windows, each built once: the proportional Gothic (12 pixels) and the
// fixed-pitch one (13 pixels). The named face comes first only where it is installed, since
// asking for a missing family makes Qt search every font again; whether it is installed is read
// from the font list once per process.
const QFont& ProportionalFont();
const QFont& FixedFont();

// A label keeps its designed width but grows to the width of its text: the designed width fits
// the designed face, and a wider substitute face must not cut the text off.
void FitLabelWidth(QLabel* label, int designedWidth);

}  // namespace zumbrelo
