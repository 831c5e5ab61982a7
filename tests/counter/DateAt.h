// SPDX-License-Identifier: GPL-3.0-or-later
// A moment by its calendar date and time of day, for the tests' tables.
#pragma once

#include "counter/DateTime.h"

namespace zumbrelo {

inline TDateTime At(int y, int mo, int d, int h = 0, int mi = 0, int s = 0, int ms = 0) {
  return *EncodeDate(y, mo, d) + *EncodeTime(h, mi, s, ms);
}

}  // namespace zumbrelo
