// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/SettingsFile.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>

#include "base/Cp932.h"
#include "base/Texts.h"
#include "settings/CaptionList.h"
#include "settings/History.h"
#include "settings/IniDocument.h"
#include "settings/SettingsKeys.h"
#include "settings/ValueSyntax.h"

namespace zumbrelo {
namespace {

// The value text of a key in a new file, and in place of a missing or ill-formed one.
std::string FileValue(const SettingsKey& key) {
  return key.Kind == KeyKind::Captions ? DefaultLabelCaptions() : std::string(key.FileValue);
}
std::string MissingValue(const SettingsKey& key) {
  return key.Kind == KeyKind::Captions ? DefaultLabelCaptions() : std::string(key.MissingValue);
}

template <class T>
void Store(const SettingsField& field, TSettings& settings, WindowBounds& bounds, T value) {
  if (auto* member = std::get_if<T TSettings::*>(&field)) {
    settings.*(*member) = std::move(value);
    return;
  }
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

// Whether a key's text in the file (nullopt: missing) reads as the given value text.
bool ReadsAs(const SettingsKey& key, const std::optional<std::string>& text,
             const std::string& value, char separator) {
  TSettings settings;
  WindowBounds bounds;
  return ReadValue(key, text, separator, settings, bounds) &&
         ValueText(key, settings, bounds, separator) == value;
}

// The line (from 1) that the byte at `offset` stands on, with the line ends of the document.
std::size_t LineAt(std::string_view text, std::size_t offset) {
  std::size_t line = 1;
  for (std::size_t i = 0; i < offset && i < text.size(); ++i) {
    if (text[i] == '\n' || (text[i] == '\r' && (i + 1 >= text.size() || text[i + 1] != '\n')))
      ++line;
  }
  return line;
}

// "U+XXXX" of the well-formed UTF-8 character that starts `text`.
std::string CodePoint(std::string_view text) {
  if (text.empty()) return "U+0000";
  const auto lead = static_cast<unsigned char>(text[0]);
  const std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
  std::uint32_t code = length == 1 ? lead : lead & (0x7Fu >> length);
  for (std::size_t i = 1; i < length && i < text.size(); ++i)
    code = (code << 6) | (static_cast<unsigned char>(text[i]) & 0x3Fu);
  char out[16];
  std::snprintf(out, sizeof out, "U+%04X", static_cast<unsigned>(code));
  return out;
}

SettingsError FileRefused(const std::string& path, const std::string& cp932Reason) {
  return SettingsError(Utf8ToCp932(path + ": ") + cp932Reason);
}

}  // namespace

std::string SettingsText(const std::string& path, std::string_view bytes) {
  static constexpr std::string_view kBom = "\xEF\xBB\xBF";
  if (bytes.substr(0, kBom.size()) != kBom) return std::string(bytes);
  const std::string_view rest = bytes.substr(kBom.size());
  if (!IsUtf8(rest)) return std::string(rest);
  std::size_t badAt = 0;
  if (std::optional<std::string> text = Utf8ToCp932Exactly(rest, &badAt)) return *text;
  throw FileRefused(path, Sjis(Txt::NoCp932Before) + CodePoint(rest.substr(badAt)) +
                              Sjis(Txt::NoCp932Line) + std::to_string(LineAt(rest, badAt)) +
                              Sjis(Txt::NoCp932After));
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

std::string SettingsPathNow(const std::string& atStart) {
  std::error_code ec;
  const std::string exe = std::filesystem::read_symlink("/proc/self/exe", ec).string();
  // The kernel marks an executable whose file was removed or replaced.
  static constexpr std::string_view kDeleted = " (deleted)";
  if (ec || exe.empty() ||
      (exe.size() >= kDeleted.size() &&
       exe.compare(exe.size() - kDeleted.size(), kDeleted.size(), kDeleted) == 0))
    return atStart;
  return SettingsPathFor(exe);
}

SettingsPathSource ExecutableSettingsPath() {
  return [atStart = SettingsPath()] { return SettingsPathNow(atStart); };
}

const std::string& DefaultSettingsText() {
  static const std::string text = [] {
    std::string out;
    std::string_view section;
    for (const SettingsKey& key : kSettingsKeys) {
      if (!InNewFile(key)) continue;
      if (key.Section != section) {
        if (!section.empty()) out += "\r\n";
        section = key.Section;
        out.append("[").append(section).append("]\r\n");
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

void IMessages::Warn(const std::string& line) {
  std::fprintf(stderr, "zumbrelo: %s\n", line.c_str());
  std::fflush(stderr);
}

SettingsFile::SettingsFile(std::string path, IMessages& messages, char decimalSeparator)
    : SettingsFile(SettingsPathSource([path = std::move(path)] { return path; }), messages,
                   decimalSeparator) {}

SettingsFile::SettingsFile(SettingsPathSource path, IMessages& messages, char decimalSeparator)
    : path_(std::move(path)),
      messages_(&messages),
      separator_(decimalSeparator),
      steps_(std::make_unique<SaveSteps>()) {}

void SettingsFile::SetSaveSteps(std::unique_ptr<SaveSteps> steps) {
  steps_ = steps ? std::move(steps) : std::make_unique<SaveSteps>();
}

bool SettingsFile::Load(TSettings& settings, WindowBounds& bounds) {
  loadCompleted_ = false;
  known_.reset();
  confirmed_.reset();
  theirs_.reset();
  const std::string path = path_();
  struct stat st;
  // Only a missing file is missing: any other failure to examine it is the file system's error,
  // and the file is left as it is.
  if (::stat(path.c_str(), &st) != 0) {
    if (errno != ENOENT) throw SystemError(path, errno);
    if (CreateNewFile(path, DefaultSettingsText(), *steps_))
      messages_->MsgBox(FileCreatedMessage(path), 'i');
  } else if (S_ISDIR(st.st_mode)) {
    throw SystemError(path, EISDIR);
  } else if (!S_ISREG(st.st_mode)) {
    // A device or FIFO would run the counter on nothing and take the settings nowhere.
    throw FileRefused(path, Sjis(Txt::NotRegularFile));
  }
  const IniDocument doc = IniDocument::Parse(SettingsText(path, ReadText(path)));
  for (std::size_t i = 0; i < kSettingsKeyCount; ++i) {
    const SettingsKey& key = kSettingsKeys[i];
    if (!IsRead(key)) continue;
    if (!ReadValue(key, doc.Get(key.Section, key.Key), separator_, settings, bounds)) {
      Synced(doc, settings, bounds);
      messages_->MsgBox(Sjis(Txt::ReadFailed), 'e');
      return false;
    }
    known_.set(i);
  }
  HistoryRead history = ReadHistory(doc, separator_);
  settings.History = std::move(history.Attempts);
  for (const std::string& line : history.Damaged)
    messages_->Warn(path + ": [" + kHistorySection + "] " + Cp932ToUtf8(line) +
                    ": damaged entry skipped (kept in the file)");

  Synced(doc, settings, bounds);
  loadCompleted_ = true;
  return true;
}

void SettingsFile::Synced(const IniDocument& doc, const TSettings& settings,
                          const WindowBounds& bounds) {
  for (std::size_t i = 0; i < kSettingsKeyCount; ++i) {
    const SettingsKey& key = kSettingsKeys[i];
    lastFile_[i] = doc.Get(key.Section, key.Key);
    lastValue_[i] = IsRead(key) ? ValueText(key, settings, bounds, separator_) : std::string();
  }
  lastHistory_ = settings.History;
}

void SettingsFile::Confirmed(const std::vector<SettingsField>& changed) {
  for (std::size_t i = 0; i < kSettingsKeyCount; ++i) {
    for (const SettingsField& field : changed) {
      if (IsRead(kSettingsKeys[i]) && kSettingsKeys[i].Field == field) {
        known_.set(i);
        confirmed_.set(i);
      }
    }
  }
}

bool SettingsFile::Save(const TSettings& settings, const WindowBounds& bounds) {
  saveFailure_.clear();
  // After a failed load the other in-memory values are zeros, not the user's: their keys keep
  // what the file holds.
  const bool all = loadCompleted_;
  if (!all && known_.none()) return true;

  const std::string target = ResolveLinks(path_());
  struct stat st;
  bool exists = true;
  if (::stat(target.c_str(), &st) != 0) {
    // Only a missing file (or the missing target of a link) starts the document empty; any other
    // failure means the existing file cannot be opened for reading.
    if (errno != ENOENT) throw SystemError(target, errno);
    exists = false;
  }
  // A directory, FIFO or device is no settings file: nothing is read from it, and the store
  // refuses to write over it.
  IniDocument doc;
  if (exists && S_ISREG(st.st_mode))
    doc = IniDocument::Parse(SettingsText(target, ReadText(target)));

  auto fail = [&](int err) {
    saveFailure_ = target + ": " + std::strerror(err);
    messages_->MsgBox(Sjis(Txt::SaveFailed), 'e');
    return false;
  };
  const IniDocument before = doc;
  const bool merging = exists && S_ISREG(st.st_mode);
  std::bitset<kSettingsKeyCount> theirs;
  for (std::size_t i = 0; i < kSettingsKeyCount; ++i) {
    const SettingsKey& key = kSettingsKeys[i];
    if (!IsSaved(key) || !(all || known_[i])) continue;
    const std::string value =
        IsRead(key) ? ValueText(key, settings, bounds, separator_) : FileValue(key);
    // The window's place changes only by the user's moves; every other key by a confirmation.
    const bool mine =
        confirmed_[i] ||
        (std::holds_alternative<std::int32_t WindowBounds::*>(key.Field) && value != lastValue_[i]);
    // A key that another writer (or a hand edit) changed to another text since this copy's last
    // load or save keeps the other writer's value unless the user has changed it since. A key
    // that has gone (an emptied or cut file, a removed section) is no one's value: the one in
    // memory is written back.
    const std::optional<std::string> now = doc.Get(key.Section, key.Key);
    if (IsRead(key) && merging && !mine && now && (theirs_[i] || now != lastFile_[i])) {
      theirs.set(i);
      continue;
    }
    // A key of the damaged file keeps its line, or stays out, while that reads as the value held.
    if (!all && ReadsAs(key, now, value, separator_)) continue;
    // An optional key is added to a file only when it differs from what its absence reads as.
    if (key.Step == KeyStep::Optional && value == MissingValue(key) && !now) continue;
    if (!doc.Set(key.Section, key.Key, value)) return fail(EINVAL);
  }
  MergeHistory(doc, lastHistory_, settings.History, separator_);
  // Nothing known has changed: the damaged file stays byte for byte.
  // The store's failing step leaves its errno; a refusal without one is a denied write.
  errno = 0;
  if (!(!all && exists && doc == before) &&
      !StoreFile(target, exists ? &st : nullptr, doc.Write(), *steps_))
    return fail(errno != 0 ? errno : EACCES);
  Synced(doc, settings, bounds);
  theirs_ = theirs;
  confirmed_.reset();
  return true;
}

}  // namespace zumbrelo
