// Any bytes as a settings file. Checks the INI document against a small model of the file
// format (parse, look up, change, write), that a written document parses back to itself, and
// that a load followed by a save on disk keeps every line the program does not own in its place.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "fuzz/Check.h"
#include "settings/FileStore.h"
#include "settings/IniDocument.h"
#include "settings/SettingsFile.h"
#include "settings/Texts.h"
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
    {"Prof", "YensPerBox"},       {"Visual", "LabelCaptions"},
    {"Visual", "HideWindow"},     {"Visual", "BackAfter"},
    {"Visual", "StayOnTop"},      {"Visual", "TitleBarSmall"},
    {"Visual", "TaskBarVisualize"}, {"Visual", "TaskBarShowTime"},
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

class CountingMessages : public IMessages {
 public:
  void MsgBox(const std::string& text, char kind) override { shown.emplace_back(text, kind); }
  std::vector<std::pair<std::string, char>> shown;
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
std::string ExpectedSave(std::string_view original, const TSettings& s, const WindowBounds& b) {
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
  m.Set("Prof", "Start", FormatStart(s.StartTime, '.'));
  m.Set("Prof", "CigsPerDay", i(s.CigsPerDay));
  m.Set("Prof", "YensPerBox", i(s.YensPerBox));
  m.Set("Visual", "LabelCaptions", s.LabelCaptions);
  m.Set("Visual", "HideWindow", flag(s.HideWindow));
  m.Set("Visual", "BackAfter", i(s.BackAfter));
  m.Set("Visual", "StayOnTop", flag(s.StayOnTop));
  m.Set("Visual", "TitleBarSmall", flag(s.TitleBarSmall));
  m.Set("Visual", "TaskBarVisualize", flag(s.TaskBarVisualize));
  m.Set("Visual", "TaskBarShowTime", flag(s.TaskBarShowTime));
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
void CheckFileRoundTrip(std::string_view bytes) {
  const std::string& path = TempIniPath();
  WriteAll(path, bytes);

  CountingMessages messages;
  SettingsFile file(path, messages, '.');
  file.SetSaveSteps(std::make_unique<NoSync>());
  TSettings settings;
  WindowBounds bounds;
  bool loaded = file.Load(settings, bounds);
  if (!loaded) {
    CHECK(messages.shown.size() == 1);
    CHECK(messages.shown[0].first == Sjis(Txt::ReadFailed) && messages.shown[0].second == 'e');
    // A load that did not complete must never cost the user the file.
    CHECK(file.Save(settings, bounds));
    CHECK(ReadAll(path) == bytes);
    return;
  }
  CHECK(messages.shown.empty());
  CHECK(file.Save(settings, bounds));
  std::string saved = ReadAll(path);
  CHECK(saved == ExpectedSave(bytes, settings, bounds));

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
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  CheckDocument(bytes);
  CheckFileRoundTrip(bytes);
  return 0;
}
