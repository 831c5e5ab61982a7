// SPDX-License-Identifier: GPL-3.0-or-later
// What the settings dialog takes from the window it is opened for.
#pragma once

#include <vector>

#include <QString>

#include "base/WindowBounds.h"
#include "settings/Settings.h"
#include "settings/SettingsKeys.h"

class QWidget;

namespace zumbrelo {

// The settings dialog reads and writes only through its owner, so that any window (a test's
// too) can own it.
class DialogOwner {
 public:
  virtual ~DialogOwner() = default;

  // The window that the dialog is modal to.
  virtual QWidget* DialogParent() = 0;
  // The settings record that the dialog shows.
  virtual const TSettings& DialogSettings() const = 0;
  // What the window shows: its caption (0) and its four label captions (1 to 4), and the
  // clipboard button's caption.
  virtual QString ShownCaption(int index) const = 0;
  virtual QString ShownClipCaption() const = 0;
  // The owner's outer bounds (frame included), which the dialog is centred over.
  virtual WindowBounds DialogOwnerBounds() const = 0;
  // The local date-time now, for the current-time button.
  virtual TDateTime Now() const = 0;
  // OK gives the settings that replace the record: the window takes them on. `changed` names
  // the fields whose controls the user changed.
  virtual void DialogConfirmed(const TSettings& settings,
                               const std::vector<SettingsField>& changed) = 0;
  // The dialog has closed after OK.
  virtual void DialogAccepted() {}
};

}  // namespace zumbrelo
