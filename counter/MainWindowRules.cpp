/*
 * Turns the clipboard caption setting into button text by a plain lookup that keeps no state.
 */
#include "counter/ClipCaption.h"

#include "settings/Texts.h"

namespace zumbrelo {

std::optional<std::string> ClipButtonCaption(std::int32_t clipCapt) {
  switch (clipCapt) {
    case 0: return Sjis(Txt::ClipHalfWidth);
    case 1: return Sjis(Txt::ClipFullWidth);
    default: return std::nullopt;
  }
}

}  // namespace zumbrelo
