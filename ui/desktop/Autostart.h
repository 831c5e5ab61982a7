// SPDX-License-Identifier: GPL-3.0-or-later
// ログイン時に起動する: the user's autostart entry for this copy.
#pragma once

#include <string>

#include <QString>

namespace zumbrelo {

class Autostart {
 public:
  // The entry at `path` starts this executable on this settings file.
  Autostart(std::string path, std::string executable, std::string settingsPath, bool installed);
  // The entry of this process's user, executable and installation.
  static Autostart ForThisCopy(const std::string& settingsPath);

  // The entry exists and is not Hidden=true.
  bool Active() const;
  // Creates the entry (the installed desktop entry, its Exec naming this copy) or removes it.
  // False, with the reason in `error`, when it cannot.
  bool Set(bool on, QString& error) const;
  const std::string& Path() const { return path_; }

 private:
  std::string path_, executable_, settingsPath_;
  bool installed_;
};

}  // namespace zumbrelo
