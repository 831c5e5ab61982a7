#include "settings/SettingsFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string_view>
#include <type_traits>
#include <utility>

#include "settings/CaptionList.h"
#include "settings/Cp932.h"
#include "settings/IniDocument.h"
#include "settings/SettingsKeys.h"
#include "settings/Texts.h"
#include "settings/ValueSyntax.h"

namespace zumbrelo {
namespace {

// The system's text for errno `err`, with the path; CP932 like every text of the core.
SettingsError SystemError(const std::string& path, int err) {
  return SettingsError(Utf8ToCp932(path + ": " + std::strerror(err)));
}

class FdCloser {
 public:
  explicit FdCloser(int fd) : fd_(fd) {}
  ~FdCloser() {
    if (fd_ >= 0) ::close(fd_);
  }
  FdCloser(const FdCloser&) = delete;
  FdCloser& operator=(const FdCloser&) = delete;
  // Closes now and reports the error, if any.
  int Close() {
    int rc = ::close(fd_);
    fd_ = -1;
    return rc == 0 ? 0 : errno;
  }

 private:
  int fd_;
};

// Exists and is no directory.
bool FileExists(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

// The file's bytes up to the first NUL, which ends the text anyway; stopping there also keeps a
// device such as /dev/zero from being read forever. Non-blocking, so a FIFO without a writer
// reads as empty instead of hanging the program.
std::string ReadText(const std::string& path) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) throw SystemError(path, errno);
  FdCloser closer(fd);
  std::string text;
  char buffer[65536];
  for (;;) {
    ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0) {
      if (errno == EINTR) continue;
      if (errno == EAGAIN) break;
      throw SystemError(path, errno);
    }
    if (n == 0) break;
    auto size = static_cast<std::size_t>(n);
    const void* nul = std::memchr(buffer, '\0', size);
    if (nul) {
      text.append(buffer, static_cast<std::size_t>(static_cast<const char*>(nul) - buffer));
      break;
    }
    text.append(buffer, size);
  }
  return text;
}

void WriteDefaultFile(const std::string& path) {
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) throw SystemError(path, errno);
  FdCloser closer(fd);
  const std::string& text = DefaultSettingsText();
  std::size_t done = 0;
  while (done < text.size()) {
    ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      throw SystemError(path, errno);
    }
    if (n == 0) throw SystemError(path, ENOSPC);
    done += static_cast<std::size_t>(n);
  }
  if (int err = closer.Close()) throw SystemError(path, err);
}

std::string ParentOf(const std::string& path) {
  std::string parent = std::filesystem::path(path).parent_path().string();
  return parent.empty() ? "." : parent;
}

// Follows a chain of symbolic links to the file that the save must replace, so that the links
// stay links. A dangling link gives the path that it names.
std::string ResolveLinks(const std::string& path) {
  std::string current = path;
  for (int hops = 0; hops < 40; ++hops) {
    struct stat st;
    if (::lstat(current.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return current;
    std::error_code ec;
    std::filesystem::path target = std::filesystem::read_symlink(current, ec);
    if (ec) throw SystemError(current, ec.value());
    current = target.is_absolute() ? target.string()
                                   : (std::filesystem::path(ParentOf(current)) / target).string();
  }
  throw SystemError(path, ELOOP);
}

void SyncDirectory(const std::string& dir) {
  int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

// The value text of a key in a new file, and in place of a missing or ill-formed one.
std::string FileValue(const SettingsKey& key) {
  return key.Kind == KeyKind::Captions ? DefaultLabelCaptions() : std::string(key.FileValue);
}
std::string MissingValue(const SettingsKey& key) {
  return key.Kind == KeyKind::Captions ? DefaultLabelCaptions() : std::string(key.MissingValue);
}

template <class T>
void Store(const SettingsField& field, TSettings& settings, WindowBounds& bounds, T value) {
  if (auto* member = std::get_if<T TSettings::*>(&field)) settings.*(*member) = std::move(value);
  if constexpr (std::is_same_v<T, std::int32_t>) {
    if (auto* member = std::get_if<T WindowBounds::*>(&field)) bounds.*(*member) = value;
  }
}

template <class T>
T Fetch(const SettingsField& field, const TSettings& settings, const WindowBounds& bounds) {
  if (auto* member = std::get_if<T TSettings::*>(&field)) return settings.*(*member);
  if constexpr (std::is_same_v<T, std::int32_t>) {
    if (auto* member = std::get_if<T WindowBounds::*>(&field)) return bounds.*(*member);
  }
  return T{};
}

// Reads one key's value (nullopt: the key is missing) into its field, the default in place of a
// missing or ill-formed value. False when the value cannot be read at all: a Start beyond the
// double range.
bool ReadValue(const SettingsKey& key, const std::optional<std::string>& text, char separator,
               TSettings& settings, WindowBounds& bounds) {
  switch (key.Kind) {
    case KeyKind::Integer: {
      std::optional<std::int32_t> value = text ? ParseInteger(*text) : std::nullopt;
      if (!value) value = ParseInteger(MissingValue(key));
      Store(key.Field, settings, bounds, value.value_or(0));
      return true;
    }
    case KeyKind::Boolean: {
      std::optional<bool> value = text ? ParseBoolean(*text) : std::nullopt;
      if (!value) value = ParseBoolean(MissingValue(key));
      Store(key.Field, settings, bounds, value.value_or(false));
      return true;
    }
    case KeyKind::Start: {
      StartValue value{StartValue::Bad, 0.0};
      if (text) value = ParseStart(*text, separator);
      if (value.kind == StartValue::OutOfRange) return false;
      if (value.kind == StartValue::Bad) value = ParseStart(MissingValue(key), separator);
      Store(key.Field, settings, bounds, TDateTime{value.value});
      return true;
    }
    case KeyKind::Captions:
    case KeyKind::String:
      Store(key.Field, settings, bounds, text.value_or(MissingValue(key)));
      return true;
  }
  return true;
}

// A key's value text as the save writes it.
std::string ValueText(const SettingsKey& key, const TSettings& settings, const WindowBounds& bounds,
                      char separator) {
  switch (key.Kind) {
    case KeyKind::Integer: return FormatInteger(Fetch<std::int32_t>(key.Field, settings, bounds));
    case KeyKind::Boolean: return FormatBoolean(Fetch<bool>(key.Field, settings, bounds));
    case KeyKind::Start:
      return FormatStart(Fetch<TDateTime>(key.Field, settings, bounds), separator);
    case KeyKind::Captions:
    case KeyKind::String: return Fetch<std::string>(key.Field, settings, bounds);
  }
  return std::string();
}

}  // namespace

int SaveSteps::Open(const std::string& path, unsigned mode, int& fd) {
  fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, static_cast<mode_t>(mode));
  return fd < 0 ? errno : 0;
}

int SaveSteps::Write(int fd, const char* data, std::size_t size, std::size_t& written) {
  written = 0;
  for (;;) {
    ssize_t n = ::write(fd, data, size);
    if (n >= 0) {
      written = static_cast<std::size_t>(n);
      return 0;
    }
    if (errno != EINTR) return errno;
  }
}

int SaveSteps::Sync(int fd) {
  return ::fsync(fd) == 0 ? 0 : errno;
}

int SaveSteps::Close(int fd) {
  return ::close(fd) == 0 ? 0 : errno;
}

int SaveSteps::Rename(const std::string& from, const std::string& to) {
  return ::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}

std::string SettingsPathFor(std::string_view executablePath) {
  std::size_t slash = executablePath.rfind('/');
  std::size_t nameStart = slash == std::string_view::npos ? 0 : slash + 1;
  std::size_t dot = executablePath.rfind('.');
  std::string path(executablePath);
  if (dot != std::string_view::npos && dot >= nameStart) path.resize(dot);
  return path + ".ini";
}

std::string SettingsPath() {
  std::error_code ec;
  std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) throw SystemError("/proc/self/exe", ec.value());
  return SettingsPathFor(exe.string());
}

const std::string& DefaultSettingsText() {
  static const std::string text = [] {
    std::string out;
    std::string_view section;
    for (const SettingsKey& key : kSettingsKeys) {
      if (key.Section != section) {
        if (!section.empty()) out += "\r\n";
        section = key.Section;
        out += "[" + std::string(section) + "]\r\n";
      }
      out += std::string(key.Key) + "=" + FileValue(key) + "\r\n";
    }
    return out + "\r\n";
  }();
  return text;
}

std::string FileCreatedMessage(std::string_view path) {
  // File names on this system are UTF-8; the message, like every text of the core, is CP932.
  return Sjis(Txt::FileCreatedBefore) + Utf8ToCp932(path) + Sjis(Txt::FileCreatedAfter);
}

SettingsFile::SettingsFile(std::string path, IMessages& messages, char decimalSeparator)
    : path_(std::move(path)),
      messages_(messages),
      separator_(decimalSeparator),
      steps_(std::make_unique<SaveSteps>()) {}

void SettingsFile::SetSaveSteps(std::unique_ptr<SaveSteps> steps) {
  steps_ = steps ? std::move(steps) : std::make_unique<SaveSteps>();
}

bool SettingsFile::Load(TSettings& settings, WindowBounds& bounds) {
  loadCompleted_ = false;
  if (!FileExists(path_)) {
    WriteDefaultFile(path_);
    messages_.MsgBox(FileCreatedMessage(path_), 'i');
  }
  const IniDocument doc = IniDocument::Parse(ReadText(path_));
  for (const SettingsKey& key : kSettingsKeys) {
    if (!IsRead(key)) continue;
    if (!ReadValue(key, doc.Get(key.Section, key.Key), separator_, settings, bounds)) {
      messages_.MsgBox(Sjis(Txt::ReadFailed), 'e');
      return false;
    }
  }

  loadCompleted_ = true;
  return true;
}

bool SettingsFile::Save(const TSettings& settings, const WindowBounds& bounds) {
  // The in-memory values are not the user's (zeros or partly read): keep the file as it is.
  if (!loadCompleted_) return true;

  const std::string target = ResolveLinks(path_);
  struct stat st;
  bool exists = true;
  if (::stat(target.c_str(), &st) != 0) {
    // Only a missing file (or the missing target of a link) starts the document empty; any other
    // failure means the existing file cannot be opened for reading.
    if (errno != ENOENT) throw SystemError(target, errno);
    exists = false;
  }
  // A directory, FIFO or device is no settings file: nothing is read from it, and the check
  // below refuses to write over it.
  const bool regular = exists && S_ISREG(st.st_mode);
  IniDocument doc;
  if (regular) doc = IniDocument::Parse(ReadText(target));

  for (const SettingsKey& key : kSettingsKeys) {
    if (!IsSaved(key)) continue;
    doc.Set(key.Section, key.Key,
            IsRead(key) ? ValueText(key, settings, bounds, separator_) : FileValue(key));
  }
  const std::string text = doc.Write();

  auto fail = [&] {
    messages_.MsgBox(Sjis(Txt::SaveFailed), 'e');
    return false;
  };

  // Only a regular file can be replaced whole; a file without write permission (or, since root
  // passes every permission check, without any write bit) is read-only to the user.
  if (exists) {
    if (!S_ISREG(st.st_mode)) return fail();
    if (::access(target.c_str(), W_OK) != 0 || (st.st_mode & 0222) == 0) return fail();
  }

  // The whole text goes to a fresh file beside the target, which then replaces the target in
  // one step: a failure at any point leaves the old file exactly as it was.
  const unsigned mode = exists ? (st.st_mode & 07777) : 0666;
  std::string temp;
  int fd = -1;
  int err = EEXIST;
  for (int attempt = 0; attempt < 100 && err == EEXIST; ++attempt) {
    temp = target + ".tmp" + std::to_string(::getpid()) + "-" + std::to_string(attempt);
    err = steps_->Open(temp, mode, fd);
  }
  if (err != 0) return fail();

  bool open = true;
  auto abandon = [&] {
    if (open) steps_->Close(fd);
    ::unlink(temp.c_str());
    return fail();
  };

  if (exists) {
    // Exactly the old bits, whatever the umask; the owner too where the system lets us.
    if (::fchmod(fd, static_cast<mode_t>(mode)) != 0) return abandon();
    if (st.st_uid != ::geteuid() || st.st_gid != ::getegid()) {
      // Changing the owner needs privileges that a user lacks; the file is then theirs.
      (void)::fchown(fd, st.st_uid, st.st_gid);
    }
  }
  std::size_t done = 0;
  while (done < text.size()) {
    std::size_t written = 0;
    if (steps_->Write(fd, text.data() + done, text.size() - done, written) != 0) return abandon();
    if (written == 0) return abandon();  // a full disk may report no progress and no error
    done += std::min(written, text.size() - done);
  }
  if (steps_->Sync(fd) != 0) return abandon();
  open = false;
  if (steps_->Close(fd) != 0) return abandon();
  if (steps_->Rename(temp, target) != 0) return abandon();
  SyncDirectory(ParentOf(target));
  return true;
}

}  // namespace zumbrelo
