#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace zumbrelo {

// The clipboard button's caption for Settings.ClipCapt (CP932): 0 the half-width "ｸﾘｯﾌﾟ", 1 the
// full-width "クリップ"; any other value leaves the caption as it is (nullopt).
std::optional<std::string> ClipButtonCaption(std::int32_t clipCapt);

}  // namespace zumbrelo
