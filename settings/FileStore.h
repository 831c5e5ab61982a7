// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <stdexcept>
#include <string>

struct stat;

namespace zumbrelo {

// A file-system error that the load or the save does not report itself; what() is the path and
// the system's error text, as CP932 bytes like every text of the core, for the window's error
// display.
class SettingsError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The system's text for errno `err`, with the path.
SettingsError SystemError(const std::string& path, int err);

// The file steps of creating and storing the settings file, replaceable by tests to make each of
// them fail.
class SaveSteps {
 public:
  virtual ~SaveSteps() = default;
  // Each returns 0 on success or an errno value.
  // Creates a new file (never opens an existing one).
  virtual int Open(const std::string& path, unsigned mode, int& fd);
  // Opens an existing file for writing in place, without truncating it.
  virtual int OpenExisting(const std::string& path, int& fd);
  virtual int Write(int fd, const char* data, std::size_t size, std::size_t& written);
  virtual int Truncate(int fd, off_t size);
  virtual int Sync(int fd);
  virtual int Close(int fd);
  virtual int Rename(const std::string& from, const std::string& to);
};

// The file's bytes up to the first NUL. Throws SettingsError.
std::string ReadText(const std::string& path);

// Follows a chain of symbolic links to the file that a write must reach, so that the links stay
// links. A dangling link gives the path that it names. Throws SettingsError.
std::string ResolveLinks(const std::string& path);

// Creates `path` holding `text`; false when a file appeared there meanwhile (it is left alone).
// A creation that fails part-way removes what it wrote and throws SettingsError.
bool CreateNewFile(const std::string& path, const std::string& text, SaveSteps& steps);

// Stores `text` as the whole file `target` (no link; `existing` is its stat, nullptr when there
// is none). Replaces the file through a temporary one beside it, keeping its permission bits,
// owner, group, ACL and other extended attributes; rewrites it in place when it has more than one
// hard link, when no temporary file can be made or given the old owner there, or when the
// rename is refused. False when the file could not be stored.
bool StoreFile(const std::string& target, const struct stat* existing, const std::string& text,
               SaveSteps& steps);

// Removes temporary files of the save's naming beside `target` older than ten minutes, which no
// running save can still own, whatever process or machine made them.
void RemoveStaleTemporaries(const std::string& target);

}  // namespace zumbrelo
