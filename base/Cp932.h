// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace zumbrelo {

// The one conversion between the program's CP932 bytes and UTF-8 (used by the UI edge and to
// build the text table). Characters that have no counterpart become '?' (to CP932) or U+FFFD
// (to UTF-8). Throws std::runtime_error only on a system that has no CP932 converter.
std::string Utf8ToCp932(std::string_view utf8);
std::string Cp932ToUtf8(std::string_view cp932);

// Whether the bytes are well-formed UTF-8 (no overlong forms, surrogates or cut sequences).
bool IsUtf8(std::string_view bytes);
// Well-formed UTF-8 in CP932 with nothing replaced; nullopt when a character has no CP932 form,
// with the byte offset of the first such character in *unconvertibleAt.
std::optional<std::string> Utf8ToCp932Exactly(std::string_view utf8,
                                              std::size_t* unconvertibleAt = nullptr);

}  // namespace zumbrelo
