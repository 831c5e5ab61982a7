// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "settings/CaptionList.h"

namespace zumbrelo {

// The clipboard button's caption for Settings.ClipCapt (CP932): 0 the half-width "ｸﾘｯﾌﾟ", 1 the
// full-width "クリップ"; any other value leaves the caption as it is (nullopt).
std::optional<std::string> ClipButtonCaption(std::int32_t clipCapt);

// The main window's default button for Settings.DefaultButton: the clipboard button for exactly
// "Clip", the settings button for anything else. (The dialog's choice differs: SettingsToDialog.)
enum class MainButton : std::uint8_t { GoConf, Clip };
MainButton DefaultMainButton(const std::string& defaultButton);

// The captions that ApplySettings shows for Settings.LabelCaptions: the five of the list, or,
// for any other count, nothing and the message naming the count.
struct CaptionsToApply {
  std::optional<CaptionTexts> Texts;
  std::string Message;  // CP932; empty when Texts holds the captions
};
CaptionsToApply CaptionsFor(const std::string& labelCaptions);

}  // namespace zumbrelo
