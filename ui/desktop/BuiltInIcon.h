// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>

namespace zumbrelo {

// One size of the icon built into the program: size × size premultiplied ARGB pixels, row by
// row, made from the rendered PNGs at build time (tools/icon_pixels).
struct BuiltInPicture {
  int size;
  const std::uint32_t* pixels;
};

// At each of the window icon's sizes, in the order of kWindowIconSizes.
extern const BuiltInPicture kBuiltInIcon[4];

}  // namespace zumbrelo
