// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/SettingsKeeper.h"

#include <exception>
#include <utility>

#include "base/Cp932.h"
#include "settings/FileStore.h"

namespace zumbrelo {

// Keeps a snapshot of the settings and bounds beside the settings file, so an unchanged state need
// not be written again. Loads and saves go through file_ and then refresh the snapshot. A failed
// save leaves it alone, so SaveIfChanged tries again while the values still differ.
SettingsKeeper::SettingsKeeper(SettingsPathSource path, IMessages& messages, char decimalSeparator)
    : messages_(messages), file_(std::move(path), messages, decimalSeparator) {}

bool SettingsKeeper::Load(TSettings& settings, WindowBounds& bounds) {
  const bool read = file_.Load(settings, bounds);
  // Also reached when Load returns false; only an exception skips it.
  Remember(settings, bounds);
  return read;
}

bool SettingsKeeper::Save(const TSettings& settings, const WindowBounds& bounds) {
  const bool saved = file_.Save(settings, bounds);
  if (saved) Remember(settings, bounds);
  return saved;
}

bool SettingsKeeper::SaveQuietly(const TSettings& settings, const WindowBounds& bounds) {
  class Silent : public IMessages {
   public:
    void MsgBox(const std::string&, char) override {}
  } silent;
  // silent dies with this call, so messages_ must be put back before returning; the catches let a
  // failed save get there.
  file_.SetMessages(silent);
  bool saved = false;
  quietFailure_.clear();
  try {
    saved = file_.Save(settings, bounds);
    if (!saved) quietFailure_ = file_.SaveFailure();
  } catch (const SettingsError& error) {
    // SettingsError text is CP932, but QuietFailure() promises UTF-8.
    quietFailure_ = Cp932ToUtf8(error.what());
  } catch (const std::exception& error) {
    quietFailure_ = error.what();
  }
  file_.SetMessages(messages_);
  if (saved) Remember(settings, bounds);
  return saved;
}

void SettingsKeeper::SaveIfChanged(const TSettings& settings, const WindowBounds& bounds) {
  // Drops an older failure even when no save is needed.
  quietFailure_.clear();
  if (ChangedSinceSaved(settings, bounds)) SaveQuietly(settings, bounds);
}

bool SettingsKeeper::ChangedSinceSaved(const TSettings& settings,
                                       const WindowBounds& bounds) const {
  // The empty check comes first because it guards the dereference.
  return !savedSettings_ || *savedSettings_ != settings || savedBounds_ != bounds;
}

void SettingsKeeper::Remember(const TSettings& settings, const WindowBounds& bounds) {
  savedSettings_ = settings;
  savedBounds_ = bounds;
}

}  // namespace zumbrelo
