// SPDX-License-Identifier: GPL-3.0-or-later
#include "rules/MainWindowRules.h"

#include <vector>

#include "base/Texts.h"

namespace zumbrelo {

std::optional<std::string> ClipButtonCaption(std::int32_t clipCapt) {
  switch (clipCapt) {
    case 0: return Sjis(Txt::ClipHalfWidth);
    case 1: return Sjis(Txt::ClipFullWidth);
    default: return std::nullopt;
  }
}

MainButton DefaultMainButton(const std::string& defaultButton) {
  return defaultButton == "Clip" ? MainButton::Clip : MainButton::GoConf;
}

CaptionsToApply CaptionsFor(const std::string& labelCaptions) {
  std::vector<std::string> decoded = DecodeCaptions(labelCaptions);
  CaptionsToApply out;
  // The count must match before the loop indexes decoded. On a mismatch Texts stays empty, so a
  // list that is too short or too long never yields some of its captions.
  if (decoded.size() != CaptionTexts().size()) {
    out.Message = CaptionCountMessage(decoded.size());
    return out;
  }
  CaptionTexts texts;
  for (std::size_t i = 0; i < texts.size(); ++i) texts[i] = std::move(decoded[i]);
  // Set only after every element is filled, so a caller sees either all captions or none.
  out.Texts = std::move(texts);
  return out;
}

}  // namespace zumbrelo
