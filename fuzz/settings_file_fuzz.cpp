// SPDX-License-Identifier: GPL-3.0-or-later
// Any bytes as a settings file. Checks the INI document against a small model of the file
// format (parse, look up, change, write), that a written document parses back to itself, the
// loaded record against the model's own reading of the values, and that a load followed by a
// save writes the model's own value texts and keeps every line the program does not own in place.
#include <iconv.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/Texts.h"
#include "fuzz/Check.h"
#include "settings/FileStore.h"
#include "settings/History.h"
#include "settings/IniDocument.h"
#include "settings/SettingsFile.h"
#include "settings/ValueSyntax.h"

using namespace zumbrelo;

namespace {

struct Key {
  const char* section;
  const char* key;
};

// Every key the program reads or writes, in the order of the save.
// clang-format off
constexpr Key kKeys[] = {
    {"MainWindow", "X"},          {"MainWindow", "Y"},
    {"MainWindow", "W"},          {"MainWindow", "H"},
    {"Prof", "Start"},            {"Prof", "CigsPerDay"},
    {"Prof", "YensPerBox"},       {"Prof", "LastMilestone"},
    {"Visual", "LabelCaptions"},
    {"Visual", "HideWindow"},     {"Visual", "BackAfter"},
    {"Visual", "StayOnTop"},      {"Visual", "TitleBarSmall"},
    {"Visual", "TaskBarVisualize"}, {"Visual", "TaskBarShowTime"},
    {"Visual", "ShowInPanel"},
    {"Buttons", "Default"},       {"Buttons", "ClipCapt"},
    {"Buttons", "ClipWidth"},     {"ClipBoard", "CopyToBBS"},
    {"ClipBoard", "ExitProgram"}, {"Notifications", "NotifyMilestones"},
};
// clang-format on

// Names compare ASCII letters without regard to case, character by character: a CP932 lead byte
// (0x81-0x9F, 0xE0-0xFC) and the byte after it are one double-byte character, compared exactly,
// though its second byte may lie in the letter range ("[\x83a]" and "[\x83A]" differ).
bool SameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  auto lower = [](unsigned char c) { return c >= 'A' && c <= 'Z' ? c + 32 : c; };
  std::size_t i = 0;
  while (i < a.size()) {
    const unsigned char c = static_cast<unsigned char>(a[i]);
    const bool lead = (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC);
    if (lead && i + 1 < a.size()) {
      if (a.substr(i, 2) != b.substr(i, 2)) return false;
      i += 2;
    } else {
      if (lower(c) != lower(static_cast<unsigned char>(b[i]))) return false;
      ++i;
    }
  }
  return true;
}

// The file format, written out plainly from its rules.
struct Model {
  std::vector<IniDocument::Section> sections;

  static Model Parse(std::string_view bytes) {
    Model m;
    bytes = bytes.substr(0, bytes.find('\0'));
    std::vector<std::string> lines;
    std::string line;
    bool pending = false;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
      char c = bytes[i];
      if (c == '\r' || c == '\n') {
        lines.push_back(line);
        line.clear();
        pending = false;
        if (c == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') ++i;
      } else {
        line += c;
        pending = true;
      }
    }
    if (pending) lines.push_back(line);
    for (const std::string& l : lines) {
      if (l.empty() || l[0] == ';') continue;
      if (l.size() >= 2 && l.front() == '[' && l.back() == ']') {
        m.sections.push_back({l.substr(1, l.size() - 2), {}});
      } else if (!m.sections.empty()) {
        m.sections.back().Lines.push_back(l);
      }
    }
    return m;
  }

  IniDocument::Section* Find(std::string_view name) {
    for (auto& s : sections)
      if (SameName(s.Name, name)) return &s;
    return nullptr;
  }

  static std::string* FindLine(IniDocument::Section& s, std::string_view key) {
    for (std::string& l : s.Lines) {
      std::size_t eq = l.find('=');
      if (eq != std::string::npos && SameName(std::string_view(l).substr(0, eq), key)) return &l;
    }
    return nullptr;
  }

  std::optional<std::string> Get(std::string_view section, std::string_view key) {
    IniDocument::Section* s = Find(section);
    if (!s) return std::nullopt;
    std::string* l = FindLine(*s, key);
    if (!l) return std::nullopt;
    return l->substr(l->find('=') + 1);
  }

  void Set(std::string_view section, std::string_view key, std::string_view value) {
    IniDocument::Section* s = Find(section);
    if (!s) {
      sections.push_back({std::string(section), {}});
      s = &sections.back();
    }
    std::string line = std::string(key) + "=" + std::string(value);
    if (std::string* l = FindLine(*s, key))
      *l = line;
    else
      s->Lines.push_back(line);
  }

  std::string Write() const {
    std::string out;
    for (const auto& s : sections) {
      out += "[" + s.Name + "]\r\n";
      for (const auto& l : s.Lines) out += l + "\r\n";
      out += "\r\n";
    }
    return out;
  }
};

// The model's own reading of the value texts.

// Leading spaces, then a signed decimal in the 32-bit range or a prefixed 32-bit hex pattern.
std::optional<std::int32_t> ReadInteger(std::string_view t) {
  t.remove_prefix(std::min(t.find_first_not_of(' '), t.size()));
  for (std::string_view prefix : {"0x", "0X", "$", "x", "X"}) {
    if (!t.starts_with(prefix)) continue;
    std::string_view hex = t.substr(prefix.size());
    if (hex.empty() || hex.find_first_not_of("0123456789abcdefABCDEF") != std::string_view::npos)
      return std::nullopt;
    hex.remove_prefix(std::min(hex.find_first_not_of('0'), hex.size()));
    if (hex.size() > 8) return std::nullopt;
    std::uint32_t bits =
        hex.empty() ? 0 : static_cast<std::uint32_t>(std::stoul(std::string(hex), nullptr, 16));
    return static_cast<std::int32_t>(bits);
  }
  bool negative = !t.empty() && t[0] == '-';
  if (!t.empty() && (t[0] == '-' || t[0] == '+')) t.remove_prefix(1);
  if (t.empty() || t.find_first_not_of("0123456789") != std::string_view::npos) return std::nullopt;
  t.remove_prefix(std::min(t.find_first_not_of('0'), t.size()));
  if (t.size() > 10) return std::nullopt;
  long long v = t.empty() ? 0 : std::stoll(std::string(t));
  if (negative) v = -v;
  if (v < INT32_MIN || v > INT32_MAX) return std::nullopt;
  return static_cast<std::int32_t>(v);
}

// How a Start text reads: a value, the default, the read failure, or (for texts the rules leave
// open) any of these.
struct StartRead {
  enum Kind { Value, Default, TooLarge, Open } kind = Default;
  double value = 0.0;
};

// Either "." or "," stands for the separator: the program reads a file written under another
// locale, and the syntax has no grouping that the comma could mean.
StartRead ReadStart(std::string_view t) {
  StartRead bad;
  std::size_t i = 0;
  while (i < t.size() && t[i] == ' ') ++i;
  std::string number;
  if (i < t.size() && (t[i] == '+' || t[i] == '-')) number += t[i++];
  bool digit = false, separator = false;
  for (; i < t.size(); ++i) {
    if (t[i] >= '0' && t[i] <= '9') {
      digit = true;
      number += t[i];
    } else if ((t[i] == '.' || t[i] == ',') && !separator) {
      separator = true;
      number += '.';
    } else {
      break;
    }
  }
  if (!digit && !separator) return bad;
  std::size_t exponentDigits = 0;
  if (i < t.size() && (t[i] == 'E' || t[i] == 'e')) {
    number += 'e';
    ++i;
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) number += t[i++];
    for (; i < t.size() && t[i] >= '0' && t[i] <= '9'; ++i, ++exponentDigits) number += t[i];
    if (exponentDigits == 0) return bad;
  }
  while (i < t.size() && t[i] == ' ') ++i;
  if (i != t.size()) return bad;
  StartRead r;
  r.kind = StartRead::Value;
  if (!digit) {  // the separator alone is zero
    r.value = number[0] == '-' ? -0.0 : 0.0;
  } else {
    errno = 0;
    r.value = std::strtod(number.c_str(), nullptr);
    if (errno == ERANGE && std::isinf(r.value)) r.kind = StartRead::TooLarge;
  }
  // Four or more exponent digits are left open: the default or the failure, or the plain reading.
  if (exponentDigits >= 4) r.kind = StartRead::Open;
  return r;
}

// The model's own writing of Start: rounded to `digits` significant digits from the double's
// exact decimal expansion. Two texts where the value lies on a tie at the last kept digit, since
// the rounding of a tie is left to the program.
std::vector<std::string> WriteStart(double v, int digits = 15) {
  if (v == 0.0) return {"0"};
  // glibc prints a double's exact decimal expansion (at most 767 significant digits).
  char exact[1024];
  std::snprintf(exact, sizeof exact, "%.800e", std::fabs(v));
  std::string all;
  const char* e = std::strchr(exact, 'e');
  for (const char* c = exact; c != e; ++c)
    if (*c != '.') all += *c;
  const int exponent = std::atoi(e + 1);
  const std::string kept = all.substr(0, static_cast<std::size_t>(digits));
  const std::string rest = all.substr(static_cast<std::size_t>(digits));
  const std::size_t nonzero = rest.find_first_not_of('0', 1);
  const bool tie = rest[0] == '5' && nonzero == std::string::npos;
  const bool up = rest[0] > '5' || (rest[0] == '5' && nonzero != std::string::npos);

  std::vector<std::pair<std::string, int>> rounded;
  if (!up) rounded.emplace_back(kept, exponent);
  if (up || tie) {
    std::string d = kept;
    int x = exponent;
    std::size_t k = d.size();
    while (k > 0 && d[k - 1] == '9') d[--k] = '0';
    if (k == 0) {  // 99…9 carries into a new leading digit
      d.insert(d.begin(), '1');
      d.pop_back();
      ++x;
    } else {
      ++d[k - 1];
    }
    rounded.emplace_back(d, x);
  }

  std::vector<std::string> texts;
  for (auto [d, x] : rounded) {
    // A rounding beyond the largest double would fail the next load: more digits then.
    const std::string scientific = d.substr(0, 1) + "." + d.substr(1) + "e" + std::to_string(x);
    if (digits == 15 && std::isinf(std::strtod(scientific.c_str(), nullptr))) {
      for (const std::string& t : WriteStart(v, 17)) texts.push_back(t);
      continue;
    }
    d.erase(d.find_last_not_of('0') + 1);
    std::string out = v < 0 ? "-" : "";
    // The form follows the magnitude of the rounded number, the one that is written.
    if (x < -4 || x >= 15) {
      out += d.substr(0, 1);
      if (d.size() > 1) out += "." + d.substr(1);
      out += "E" + std::to_string(x);
    } else if (x < 0) {
      out += "0." + std::string(static_cast<std::size_t>(-x - 1), '0') + d;
    } else {
      const std::size_t whole = static_cast<std::size_t>(x) + 1;
      if (d.size() <= whole)
        out += d + std::string(whole - d.size(), '0');
      else
        out += d.substr(0, whole) + "." + d.substr(whole);
    }
    texts.push_back(out);
  }
  return texts;
}

// The model's reading of the history: the first [History] section's entries, each key's first
// line, "start;end" in the Start syntax, a real start, an end not before it. Nullopt when an
// entry holds a text whose reading the rules leave open.
std::optional<std::vector<TAttempt>> ReadHistoryModel(Model& m, std::size_t* damaged = nullptr) {
  std::vector<TAttempt> attempts;
  std::size_t bad = 0;
  if (damaged) *damaged = 0;
  IniDocument::Section* s = m.Find("History");
  if (!s) return attempts;
  std::vector<std::string> keys;
  for (const std::string& l : s->Lines) {
    const std::size_t eq = l.find('=');
    if (eq == std::string::npos) continue;
    const std::string key = l.substr(0, eq);
    bool seen = false;
    for (const std::string& k : keys) seen = seen || SameName(k, key);
    if (seen) continue;
    keys.push_back(key);
    const std::string value = l.substr(eq + 1);
    const std::size_t split = value.find(';');
    ++bad;
    if (split == std::string::npos) continue;
    const StartRead a = ReadStart(std::string_view(value).substr(0, split));
    const StartRead b = ReadStart(std::string_view(value).substr(split + 1));
    if (a.kind == StartRead::Open || b.kind == StartRead::Open) return std::nullopt;
    if (a.kind != StartRead::Value || b.kind != StartRead::Value) continue;
    if (a.value == StartUnset || a.value == 0.0 || !(b.value >= a.value)) continue;
    --bad;
    attempts.push_back({a.value, b.value});
  }
  if (damaged) *damaged = bad;
  return attempts;
}

// The five default captions in their list form, converted to CP932 by the C library.
const std::string& DefaultCaptions() {
  static const std::string bytes = [] {
    std::string utf8 =
        "\"禁煙カウンター\",\"禁煙継続時間\",\"吸わなかった煙草\",\"浮いたタバコ代\","
        "\"延びた寿命\"";
    iconv_t cd = iconv_open("CP932", "UTF-8");
    CHECK(cd != reinterpret_cast<iconv_t>(-1));
    std::string out(utf8.size(), '\0');
    char* in = utf8.data();
    char* o = out.data();
    std::size_t inLeft = utf8.size(), outLeft = out.size();
    CHECK(iconv(cd, &in, &inLeft, &o, &outLeft) != static_cast<std::size_t>(-1));
    iconv_close(cd);
    out.resize(out.size() - outLeft);
    CHECK(out.size() == 80);
    return out;
  }();
  return bytes;
}

class CountingMessages : public IMessages {
 public:
  void MsgBox(const std::string& text, char kind) override { shown.emplace_back(text, kind); }
  void Warn(const std::string&) override { ++warned; }
  std::vector<std::pair<std::string, char>> shown;
  std::size_t warned = 0;
};

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteAll(const std::string& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  CHECK(out.good());
}

const std::string& TempIniPath() {
  static const std::string path = [] {
    std::string dir = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
    std::string tmpl = dir + "/zumbrelo-fuzz-XXXXXX";
    CHECK(mkdtemp(tmpl.data()) != nullptr);
    static std::string scratch = tmpl;
    std::atexit([] {
      unlink((scratch + "/Zumbrelo.ini").c_str());
      rmdir(scratch.c_str());
    });
    return tmpl + "/Zumbrelo.ini";
  }();
  return path;
}

// The in-memory document against the model.
void CheckDocument(std::string_view bytes) {
  IniDocument doc = IniDocument::Parse(bytes);
  Model model = Model::Parse(bytes);
  CHECK(doc.Sections() == model.sections);

  // Look up every key the program knows, and the keys that stand in the file.
  for (const Key& k : kKeys) CHECK(doc.Get(k.section, k.key) == model.Get(k.section, k.key));
  CHECK(doc.Get("Version", "Exe") == model.Get("Version", "Exe"));
  int lookups = 0;
  for (const auto& s : model.sections) {
    for (const auto& l : s.Lines) {
      std::size_t eq = l.find('=');
      if (eq == std::string::npos) continue;
      std::string key = l.substr(0, eq);
      CHECK(doc.Get(s.Name, key) == model.Get(s.Name, key));
      if (++lookups == 64) break;
    }
    if (lookups == 64) break;
  }

  // Change every key: replaced where it stands, appended where it is missing.
  for (std::size_t i = 0; i < std::size(kKeys); ++i) {
    auto old = model.Get(kKeys[i].section, kKeys[i].key);
    std::string value = old ? *old + "1" : std::to_string(i);
    doc.Set(kKeys[i].section, kKeys[i].key, value);
    model.Set(kKeys[i].section, kKeys[i].key, value);
  }
  CHECK(doc.Sections() == model.sections);

  std::string written = doc.Write();
  CHECK(written == model.Write());
  CHECK(IniDocument::Parse(written) == doc);
}

// What SaveSettings must write over a file that the load read completely.
std::string ExpectedSave(std::string_view original, const TSettings& s, const WindowBounds& b,
                         const std::string& start) {
  Model m = Model::Parse(original);
  // The model's own texts: decimal integers with a leading "-" only, and "1" or "0".
  auto i = [](std::int64_t v) {
    const std::uint64_t magnitude = v < 0 ? 0 - static_cast<std::uint64_t>(v) : v;
    std::string digits;
    for (std::uint64_t m = magnitude; digits.empty() || m != 0; m /= 10)
      digits.insert(digits.begin(), static_cast<char>('0' + m % 10));
    return (v < 0 ? "-" : "") + digits;
  };
  auto flag = [](bool v) { return std::string(v ? "1" : "0"); };
  m.Set("MainWindow", "X", i(b.X));
  m.Set("MainWindow", "Y", i(b.Y));
  m.Set("MainWindow", "W", i(b.W));
  m.Set("MainWindow", "H", i(b.H));
  m.Set("Prof", "Start", start);
  m.Set("Prof", "CigsPerDay", i(s.CigsPerDay));
  m.Set("Prof", "YensPerBox", i(s.YensPerBox));
  // Absent from earlier files: written only once known or already there.
  if (s.LastMilestone != kMilestoneUnknown || m.Get("Prof", "LastMilestone"))
    m.Set("Prof", "LastMilestone", i(s.LastMilestone));
  m.Set("Visual", "LabelCaptions", s.LabelCaptions);
  m.Set("Visual", "HideWindow", flag(s.HideWindow));
  m.Set("Visual", "BackAfter", i(s.BackAfter));
  m.Set("Visual", "StayOnTop", flag(s.StayOnTop));
  m.Set("Visual", "TitleBarSmall", flag(s.TitleBarSmall));
  m.Set("Visual", "TaskBarVisualize", flag(s.TaskBarVisualize));
  m.Set("Visual", "TaskBarShowTime", flag(s.TaskBarShowTime));
  if (!s.ShowInPanel || m.Get("Visual", "ShowInPanel"))
    m.Set("Visual", "ShowInPanel", flag(s.ShowInPanel));
  m.Set("Buttons", "Default", s.DefaultButton);
  m.Set("Buttons", "ClipCapt", i(s.ClipCapt));
  m.Set("Buttons", "ClipWidth", i(-1));
  m.Set("ClipBoard", "CopyToBBS", flag(s.CopyToBBS));
  m.Set("ClipBoard", "ExitProgram", flag(s.ExitProgram));
  // Absent from earlier files: written only when off or already there.
  if (!s.NotifyMilestones || m.Get("Notifications", "NotifyMilestones"))
    m.Set("Notifications", "NotifyMilestones", flag(s.NotifyMilestones));
  return m.Write();
}

// The real save steps without the flush to the disk: what is fuzzed is the text, and a flush
// under a busy disk can take longer than the time-out for one input.
class NoSync : public SaveSteps {
 public:
  int Sync(int) override { return 0; }
};

// Load and save through the real file code.
void CheckFileRoundTrip(std::string_view original) {
  const std::string& path = TempIniPath();
  WriteAll(path, original);

  CountingMessages messages;
  SettingsFile file(path, messages, '.');
  file.SetSaveSteps(std::make_unique<NoSync>());
  TSettings settings;
  WindowBounds bounds;
  // A leading byte-order mark is no content: the model reads the text after it, as the program
  // does. A UTF-8 text with a character that CP932 lacks is refused, and the file stays.
  std::string text(original);
  try {
    // The program reads up to the first NUL.
    if (original.starts_with("\xEF\xBB\xBF"))
      text = SettingsText(path, original.substr(0, original.find('\0')));
  } catch (const SettingsError&) {
    bool refused = false;
    try {
      file.Load(settings, bounds);
    } catch (const SettingsError&) {
      refused = true;
    }
    CHECK(refused);
    // The close's save after it may fail or do nothing, never write.
    try {
      file.Save(settings, bounds);
    } catch (const SettingsError&) {}
    CHECK(ReadAll(path) == original);
    return;
  }
  const std::string_view bytes = text;
  bool loaded = file.Load(settings, bounds);

  // The record against the model's own reading of the file.
  Model m = Model::Parse(bytes);
  auto integer = [&m](const char* section, const char* key, std::int32_t missing) {
    auto text = m.Get(section, key);
    return text ? ReadInteger(*text).value_or(missing) : missing;
  };
  auto flag = [&m](const char* section, const char* key, bool missing) {
    auto text = m.Get(section, key);
    auto v = text ? ReadInteger(*text) : std::nullopt;
    return v ? *v != 0 : missing;
  };
  WindowBounds readBounds{integer("MainWindow", "X", 200), integer("MainWindow", "Y", 100),
                          integer("MainWindow", "W", 272), integer("MainWindow", "H", 110)};
  CHECK(bounds == readBounds);
  auto startText = m.Get("Prof", "Start");
  StartRead start = startText ? ReadStart(*startText) : StartRead{StartRead::Default, 0.0};
  if (start.kind == StartRead::Default) start.value = StartUnset;
  if (start.kind != StartRead::Open) CHECK(loaded != (start.kind == StartRead::TooLarge));
  if (loaded) {
    TSettings read;
    read.StartTime = settings.StartTime;
    if (start.kind != StartRead::Open) CHECK(settings.StartTime == start.value);
    CHECK(settings.StartTime == start.value || settings.StartTime == StartUnset);
    read.CigsPerDay = integer("Prof", "CigsPerDay", 20);
    read.YensPerBox = integer("Prof", "YensPerBox", 280);
    read.LabelCaptions = m.Get("Visual", "LabelCaptions").value_or(DefaultCaptions());
    read.HideWindow = flag("Visual", "HideWindow", false);
    read.BackAfter = integer("Visual", "BackAfter", 5);
    read.StayOnTop = flag("Visual", "StayOnTop", false);
    read.TitleBarSmall = flag("Visual", "TitleBarSmall", false);
    read.TaskBarVisualize = flag("Visual", "TaskBarVisualize", true);
    read.TaskBarShowTime = flag("Visual", "TaskBarShowTime", false);
    read.ShowInPanel = flag("Visual", "ShowInPanel", true);
    read.DefaultButton = m.Get("Buttons", "Default").value_or("Conf");
    read.ClipCapt = integer("Buttons", "ClipCapt", 0);
    read.CopyToBBS = flag("ClipBoard", "CopyToBBS", false);
    read.ExitProgram = flag("ClipBoard", "ExitProgram", false);
    read.NotifyMilestones = flag("Notifications", "NotifyMilestones", true);
    read.LastMilestone = integer("Prof", "LastMilestone", kMilestoneUnknown);
    std::size_t damaged = 0;
    const std::optional<std::vector<TAttempt>> history = ReadHistoryModel(m, &damaged);
    read.History = history.value_or(settings.History);
    // Each damaged entry is named once.
    if (history) CHECK(messages.warned == damaged);
    CHECK(settings == read);
  } else {
    // Everything from Start on keeps what the record held.
    CHECK(settings == TSettings{});
  }

  if (!loaded) {
    CHECK(messages.shown.size() == 1);
    CHECK(messages.shown[0].first == Sjis(Txt::ReadFailed) && messages.shown[0].second == 'e');
    // A load that did not complete must never cost the user the file.
    CHECK(file.Save(settings, bounds));
    CHECK(ReadAll(path) == original);
    return;
  }
  CHECK(messages.shown.empty());
  CHECK(file.Save(settings, bounds));
  std::string saved = ReadAll(path);
  bool savedAsExpected = false;
  for (const std::string& written : WriteStart(settings.StartTime)) {
    const std::string expected = ExpectedSave(bytes, settings, bounds, written);
    // A save that changes nothing leaves the file as it was, a mark included.
    savedAsExpected =
        savedAsExpected || saved == expected || (expected == bytes && saved == original);
  }
  CHECK(savedAsExpected);

  // What was saved reads back as the same values and saves to the same bytes.
  CountingMessages again;
  SettingsFile second(path, again, '.');
  second.SetSaveSteps(std::make_unique<NoSync>());
  TSettings reread;
  WindowBounds rebounds;
  CHECK(second.Load(reread, rebounds));
  CHECK(rebounds == bounds);
  TSettings a = settings, b = reread;
  double diff = a.StartTime - b.StartTime;
  CHECK(!(std::abs(diff) > std::abs(a.StartTime) * 1e-14));
  a.StartTime = b.StartTime = 0;
  CHECK(a == b);
  CHECK(second.Save(reread, rebounds));
  CHECK(ReadAll(path) == saved);

  // One attempt deleted and one added: only their lines change.
  Model before = Model::Parse(saved);
  std::size_t damagedBefore = 0, damagedAfter = 0;
  const std::optional<std::vector<TAttempt>> old = ReadHistoryModel(before, &damagedBefore);
  const TAttempt added{40000.5, 40001.25};
  if (!old) return;
  for (const TAttempt& attempt : *old)
    if (HistoryValue(attempt, '.') == HistoryValue(added, '.')) return;
  std::vector<TAttempt> expected;
  if (!reread.History.empty()) {
    // The first of the attempt's entries goes; an equal one later stays.
    const std::string gone = HistoryValue(reread.History.front(), '.');
    bool removed = false;
    for (const TAttempt& attempt : *old) {
      if (!removed && HistoryValue(attempt, '.') == gone) {
        removed = true;
        continue;
      }
      expected.push_back(attempt);
    }
    reread.History.erase(reread.History.begin());
  } else {
    expected = *old;
  }
  expected.push_back(added);
  reread.History.push_back(added);
  CHECK(second.Save(reread, rebounds));
  Model after = Model::Parse(ReadAll(path));
  const std::optional<std::vector<TAttempt>> now = ReadHistoryModel(after, &damagedAfter);
  CHECK(now.has_value());
  CHECK(now->size() == expected.size());
  for (std::size_t k = 0; k < expected.size(); ++k)
    CHECK(HistoryValue((*now)[k], '.') == HistoryValue(expected[k], '.'));
  CHECK(damagedAfter == damagedBefore);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  CheckDocument(bytes);
  CheckFileRoundTrip(bytes);
  return 0;
}
