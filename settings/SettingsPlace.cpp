// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/SettingsPlace.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include "settings/FileStore.h"
#include "settings/SettingsFile.h"

namespace zumbrelo {
namespace {

std::string WithoutTrailingSlashes(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

std::string FolderOf(const std::string& path) {
  std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string NameOf(const std::string& path) {
  std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::optional<std::string> Environment(const char* name) {
  const char* value = std::getenv(name);
  if (!value) return std::nullopt;
  return std::string(value);
}

std::string HomeFolder() {
  if (auto home = Environment("HOME"); home && !home->empty() && home->front() == '/') return *home;
  if (const passwd* entry = ::getpwuid(::getuid()); entry && entry->pw_dir) return entry->pw_dir;
  return {};
}

}  // namespace

SettingsPlace ChooseSettingsPlace(const PlaceFacts& facts) {
  if (facts.settingsOption) {
    const std::string& file = *facts.settingsOption;
    if (!file.empty() && file.front() == '/') return {file, {}};
    // Named outright: no folder is made for it, and the first-start notice names it in full.
    return {WithoutTrailingSlashes(facts.workingFolder) + "/" + file, {}};
  }

  const std::string& beside = facts.besideExecutable;
  // An installed copy is shared by every user: a run as root must not claim the folder for all.
  if (!facts.installed && (facts.exists(beside) || facts.folderWritable(FolderOf(beside))))
    return {beside, {}};

  std::string config;
  if (facts.xdgConfigHome && !facts.xdgConfigHome->empty() && facts.xdgConfigHome->front() == '/')
    config = WithoutTrailingSlashes(*facts.xdgConfigHome);
  else if (!facts.home.empty())
    config = WithoutTrailingSlashes(facts.home) + "/.config";
  else
    return {beside, {}};  // No home to write to: the file beside fails as it always did.
  if (config == "/") config.clear();
  const std::string folder = config + "/zumbrelo";
  return {folder + "/" + NameOf(beside), folder};
}

bool InstalledLayout(const std::string& executable,
                     const std::function<bool(const std::string& path)>& exists) {
  const std::string folder = FolderOf(executable);
  if (NameOf(folder) != "bin") return false;
  const std::string prefix = FolderOf(folder);
  return exists((prefix == "/" ? std::string() : prefix) + "/share/applications/" +
                ZUMBRELO_APP_ID ".desktop");
}

PlaceFacts CurrentPlaceFacts(std::optional<std::string> settingsOption) {
  PlaceFacts facts;
  facts.besideExecutable = SettingsPath();
  facts.settingsOption = std::move(settingsOption);
  std::error_code ec;
  facts.workingFolder = std::filesystem::current_path(ec).string();
  facts.xdgConfigHome = Environment("XDG_CONFIG_HOME");
  facts.home = HomeFolder();
  facts.exists = [](const std::string& path) {
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0;
  };
  facts.folderWritable = [](const std::string& folder) {
    return ::access(folder.c_str(), W_OK | X_OK) == 0;
  };
  std::error_code exeError;
  const std::string executable = std::filesystem::read_symlink("/proc/self/exe", exeError).string();
  facts.installed = !exeError && InstalledLayout(executable, [](const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
  });
  return facts;
}

void CreateSettingsFolder(const std::string& folder) {
  // The missing folders, innermost last.
  std::vector<std::string> missing;
  for (std::string current = WithoutTrailingSlashes(folder);; current = FolderOf(current)) {
    struct stat st;
    if (::stat(current.c_str(), &st) == 0) break;
    if (errno != ENOENT) break;  // mkdir below reports what is wrong with it
    missing.push_back(current);
    if (current == "/" || current == ".") break;
  }
  for (auto it = missing.rbegin(); it != missing.rend(); ++it) {
    if (::mkdir(it->c_str(), 0700) != 0) {
      if (errno == EEXIST) continue;  // made meanwhile by someone else: theirs to keep as is
      throw SystemError(*it, errno);
    }
    // Exactly 0700 whatever the umask: the folder must stay usable and private.
    if (::chmod(it->c_str(), 0700) != 0) throw SystemError(*it, errno);
  }
  struct stat st;
  if (::stat(folder.c_str(), &st) != 0) throw SystemError(folder, errno);
  if (!S_ISDIR(st.st_mode)) throw SystemError(folder, ENOTDIR);
}

}  // namespace zumbrelo
