#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

#include "settings/Settings.h"

namespace zumbrelo {

// Where the settings code reports to the user: text as CP932 bytes, kind 'i' or 'e'.
class IMessages {
 public:
  virtual ~IMessages() = default;
  virtual void MsgBox(const std::string& text, char kind) = 0;
};

// A file-system error that the load or the save does not report itself; what() is the path and
// the system's error text, as CP932 bytes like every text of the core, for the window's error
// display.
class SettingsError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The save's steps, replaceable by tests to make each of them fail.
class SaveSteps {
 public:
  virtual ~SaveSteps() = default;
  // Each returns 0 on success or an errno value.
  virtual int Open(const std::string& path, unsigned mode, int& fd);
  virtual int Write(int fd, const char* data, std::size_t size, std::size_t& written);
  virtual int Sync(int fd);
  virtual int Close(int fd);
  virtual int Rename(const std::string& from, const std::string& to);
};

// The executable's path with the file name's extension replaced by ".ini".
std::string SettingsPathFor(std::string_view executablePath);
// SettingsPathFor(the resolved /proc/self/exe).
std::string SettingsPath();

// The 420 bytes written when no settings file exists.
const std::string& DefaultSettingsText();
// "設定ファイル " + path + " を作成しました。", the UTF-8 path converted to CP932 like the rest.
std::string FileCreatedMessage(std::string_view path);

// Load and save of one run. While this run's load has not completed, and the settings dialog has
// not been confirmed since, a save leaves the file untouched so a damaged or unreadable file
// never loses the user's values.
class SettingsFile {
 public:
  SettingsFile(std::string path, IMessages& messages, char decimalSeparator);

  // Creates the default file when missing, then reads every value. Returns true when all values
  // were read; false after the read-failure message. Throws SettingsError when the file cannot
  // be created or read.
  bool Load(TSettings& settings, WindowBounds& bounds);
  // Returns true when the file was written (or deliberately left alone); false after the
  // save-failure message. Throws SettingsError when the existing file cannot be read.
  bool Save(const TSettings& settings, const WindowBounds& bounds);

  // The settings dialog was confirmed: from now on the in-memory settings are the user's own.
  void Confirmed() { loadCompleted_ = true; }
  bool SaveAllowed() const { return loadCompleted_; }

  const std::string& Path() const { return path_; }
  void SetSaveSteps(std::unique_ptr<SaveSteps> steps);

 private:
  std::string path_;
  IMessages& messages_;
  char separator_;
  bool loadCompleted_ = false;
  std::unique_ptr<SaveSteps> steps_;
};

}  // namespace zumbrelo
