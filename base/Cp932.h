// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <string_view>

namespace zumbrelo {

// The one conversion between the program's CP932 bytes and UTF-8 (used by the UI edge and to
// build the text table). Characters that have no counterpart become '?' (to CP932) or U+FFFD
// (to UTF-8). Throws std::runtime_error only on a system that has no CP932 converter.
std::string Utf8ToCp932(std::string_view utf8);
std::string Cp932ToUtf8(std::string_view cp932);

}  // namespace zumbrelo
