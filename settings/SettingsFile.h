// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>
#include <bitset>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/WindowBounds.h"
#include "settings/FileStore.h"
#include "settings/IniDocument.h"
#include "settings/Settings.h"
#include "settings/SettingsKeys.h"
#include "settings/SettingsPathSource.h"

namespace zumbrelo {

// Where the settings code reports to the user: text as CP932 bytes, kind 'i' or 'e'.
class IMessages {
 public:
  virtual ~IMessages() = default;
  virtual void MsgBox(const std::string& text, char kind) = 0;
  // A line for standard error (UTF-8) about a part of the file that was skipped, not fatal.
  virtual void Warn(const std::string& line);
};

// The executable's path with the file name's extension replaced by ".ini".
std::string SettingsPathFor(std::string_view executablePath);
// SettingsPathFor(the resolved /proc/self/exe).
std::string SettingsPath();
// SettingsPath() of this moment, so a renamed folder is followed; `atStart` where the executable
// reads as deleted (replaced by another file) or cannot be resolved.
std::string SettingsPathNow(const std::string& atStart);

// SettingsPathNow() with the path of the moment of this call as the fallback.
SettingsPathSource ExecutableSettingsPath();

// The 420 bytes written when no settings file exists.
const std::string& DefaultSettingsText();
// "設定ファイル " + path + " を作成しました。", the UTF-8 path converted to CP932 like the rest.
std::string FileCreatedMessage(std::string_view path);

// The text of a settings file's bytes `bytes` (as read from `path`) for the document: a leading
// UTF-8 byte-order mark is skipped, and what follows it is converted from UTF-8 to CP932 when it
// is well-formed UTF-8 (an editor that writes the mark writes UTF-8) and taken as CP932
// otherwise. Bytes without the mark are taken as they are. Throws SettingsError naming the path,
// the character and its line when the UTF-8 holds a character that CP932 lacks: such a file is
// neither read nor written.
std::string SettingsText(const std::string& path, std::string_view bytes);

// Load and save of one run. Every save merges with the file as it is on disk at that moment: a
// key the user changed in this run (a confirmed dialog or switch, a move or resize) takes the
// user's value; a key whose text another writer changed to another text since this copy's last
// load or save keeps the other writer's value; every other key, one missing from the file (an
// emptied or cut file, a removed section) among them, is written as after a completed load. After a
// failed load only the keys that the load read and those the user changed are written: every other
// key keeps its bytes, so a damaged or unreadable file never loses the user's values to the zeros
// in memory.
class SettingsFile {
 public:
  SettingsFile(std::string path, IMessages& messages, char decimalSeparator);
  SettingsFile(SettingsPathSource path, IMessages& messages, char decimalSeparator);

  // Creates the default file when missing, then reads every value. Returns true when all values
  // were read; false after the read-failure message. Throws SettingsError when the file cannot
  // be created or read, when it is no regular file (a device, a FIFO, a folder) and when
  // SettingsText refuses it; nothing is then read, and no save writes the file unless the user
  // confirms a change.
  bool Load(TSettings& settings, WindowBounds& bounds);
  // Returns true when the file was written (or deliberately left alone); false after the
  // save-failure message. Throws SettingsError when the existing file cannot be read.
  bool Save(const TSettings& settings, const WindowBounds& bounds);

  // The settings dialog was confirmed with the user's changes to these fields: from now on the
  // keys of these fields hold the user's own values.
  void Confirmed(const std::vector<SettingsField>& changed);
  // The whole in-memory record is the user's own.
  void Confirmed() {
    loadCompleted_ = true;
    confirmed_.set();
  }
  // Every key is written at a save (the load completed or everything was confirmed).
  bool SaveAllowed() const { return loadCompleted_; }

  // Why the last save returned false: the file's path and the system's reason, in UTF-8 for
  // standard error; empty after a save that succeeded.
  const std::string& SaveFailure() const { return saveFailure_; }

  // The path of this moment.
  std::string Path() const { return path_(); }
  void SetSaveSteps(std::unique_ptr<SaveSteps> steps);
  // Where the messages go from now on (a save that must not wait for the user passes a silent
  // one).
  void SetMessages(IMessages& messages) { messages_ = &messages; }

 private:
  SettingsPathSource path_;
  IMessages* messages_;
  char separator_;
  bool loadCompleted_ = false;
  // Records the file's texts and the in-memory values as of a load or a save.
  void Synced(const IniDocument& doc, const TSettings& settings, const WindowBounds& bounds);

  std::bitset<kSettingsKeyCount> known_;  // keys whose in-memory value is the file's or the user's
  std::bitset<kSettingsKeyCount> confirmed_;  // changed by the user since the last save
  std::bitset<kSettingsKeyCount> theirs_;     // the file holds another writer's value, not ours
  // Per key, the file's text and the in-memory value text at the last load or save.
  std::array<std::optional<std::string>, kSettingsKeyCount> lastFile_;
  std::array<std::string, kSettingsKeyCount> lastValue_;
  std::unique_ptr<SaveSteps> steps_;
  std::string saveFailure_;
  // The history in memory at the last load or save: what this run added or deleted since.
  std::vector<TAttempt> lastHistory_;
};

}  // namespace zumbrelo
