#include "settings/SettingsFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>

#include "settings/CaptionList.h"
#include "settings/Cp932.h"
#include "settings/IniDocument.h"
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
    // clang-format off
    const std::string lines[] = {
        "[Version]", "Exe=104", "",
        "[MainWindow]", "X=200", "Y=100", "W=346", "H=110", "",
        "[Prof]", "Start=36892", "CigsPerDay=20", "YensPerBox=280", "",
        "[Visual]", "LabelCaptions=" + DefaultLabelCaptions(), "HideWindow=0", "BackAfter=5",
        "StayOnTop=0", "TitleBarSmall=0", "TaskBarVisualize=1", "TaskBarShowTime=0", "",
        "[Buttons]", "Default=Conf", "ClipCapt=0", "ClipWidth=-1", "",
        "[ClipBoard]", "CopyToBBS=1", "ExitProgram=0", "",
    };
    // clang-format on
    std::string out;
    for (const std::string& line : lines) out += line + "\r\n";
    return out;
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

  auto integer = [&](const char* section, const char* key, std::int32_t fallback) {
    auto text = doc.Get(section, key);
    auto value = text ? ParseInteger(*text) : std::nullopt;
    return value ? *value : fallback;
  };
  auto boolean = [&](const char* section, const char* key, bool fallback) {
    auto text = doc.Get(section, key);
    auto value = text ? ParseBoolean(*text) : std::nullopt;
    return value ? *value : fallback;
  };
  auto string = [&](const char* section, const char* key, const std::string& fallback) {
    return doc.Get(section, key).value_or(fallback);
  };

  bounds.X = integer("MainWindow", "X", 200);
  bounds.Y = integer("MainWindow", "Y", 100);
  bounds.W = integer("MainWindow", "W", 272);
  bounds.H = integer("MainWindow", "H", 110);

  StartValue start{StartValue::Ok, StartUnset};
  if (auto text = doc.Get("Prof", "Start")) start = ParseStart(*text, separator_);
  if (start.kind == StartValue::OutOfRange) {
    messages_.MsgBox(Sjis(Txt::ReadFailed), 'e');
    return false;
  }
  settings.StartTime = start.kind == StartValue::Ok ? start.value : StartUnset;
  settings.CigsPerDay = integer("Prof", "CigsPerDay", 20);
  settings.YensPerBox = integer("Prof", "YensPerBox", 280);
  settings.LabelCaptions = string("Visual", "LabelCaptions", DefaultLabelCaptions());
  settings.HideWindow = boolean("Visual", "HideWindow", false);
  settings.BackAfter = integer("Visual", "BackAfter", 5);
  settings.StayOnTop = boolean("Visual", "StayOnTop", false);
  settings.TitleBarSmall = boolean("Visual", "TitleBarSmall", false);
  settings.TaskBarVisualize = boolean("Visual", "TaskBarVisualize", true);
  settings.TaskBarShowTime = boolean("Visual", "TaskBarShowTime", false);
  settings.DefaultButton = string("Buttons", "Default", "Conf");
  settings.ClipCapt = integer("Buttons", "ClipCapt", 0);
  settings.CopyToBBS = boolean("ClipBoard", "CopyToBBS", false);
  settings.ExitProgram = boolean("ClipBoard", "ExitProgram", false);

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

  doc.Set("MainWindow", "X", FormatInteger(bounds.X));
  doc.Set("MainWindow", "Y", FormatInteger(bounds.Y));
  doc.Set("MainWindow", "W", FormatInteger(bounds.W));
  doc.Set("MainWindow", "H", FormatInteger(bounds.H));
  doc.Set("Prof", "Start", FormatStart(settings.StartTime, separator_));
  doc.Set("Prof", "CigsPerDay", FormatInteger(settings.CigsPerDay));
  doc.Set("Prof", "YensPerBox", FormatInteger(settings.YensPerBox));
  doc.Set("Visual", "LabelCaptions", settings.LabelCaptions);
  doc.Set("Visual", "HideWindow", FormatBoolean(settings.HideWindow));
  doc.Set("Visual", "BackAfter", FormatInteger(settings.BackAfter));
  doc.Set("Visual", "StayOnTop", FormatBoolean(settings.StayOnTop));
  doc.Set("Visual", "TitleBarSmall", FormatBoolean(settings.TitleBarSmall));
  doc.Set("Visual", "TaskBarVisualize", FormatBoolean(settings.TaskBarVisualize));
  doc.Set("Visual", "TaskBarShowTime", FormatBoolean(settings.TaskBarShowTime));
  doc.Set("Buttons", "Default", settings.DefaultButton);
  doc.Set("Buttons", "ClipCapt", FormatInteger(settings.ClipCapt));
  doc.Set("Buttons", "ClipWidth", FormatInteger(-1));
  doc.Set("ClipBoard", "CopyToBBS", FormatBoolean(settings.CopyToBBS));
  doc.Set("ClipBoard", "ExitProgram", FormatBoolean(settings.ExitProgram));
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
