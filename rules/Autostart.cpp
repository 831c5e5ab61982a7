// SPDX-License-Identifier: GPL-3.0-or-later
#include "rules/Autostart.h"

#include <sstream>
#include <vector>

namespace zumbrelo {
namespace {

// Splits at "\n" only and keeps empty lines: "A\n\nB\n" gives "A", "", "B". A final newline adds
// no extra line, so AutostartEntry's output ends in one newline whether or not its input did.
std::vector<std::string> Lines(std::string_view text) {
  std::vector<std::string> lines;
  std::string line;
  std::istringstream in{std::string(text)};
  while (std::getline(in, line)) lines.push_back(line);
  return lines;
}

std::string Trimmed(const std::string& s) {
  const std::size_t a = s.find_first_not_of(" \t");
  if (a == std::string::npos) return std::string();
  return s.substr(a, s.find_last_not_of(" \t") - a + 1);
}

// The key of a "key = value" line in the main group, or nullopt outside it.
struct Line {
  // False also for group headers, comments and lines without "=", which carry an empty key and
  // value.
  bool mainGroup;
  std::string key, value;
};

// Calls f once per line in file order with the untrimmed text, so a caller can copy unchanged
// lines exactly.
template <class F>
void ForEachLine(std::string_view text, F f) {
  bool main = false;
  for (const std::string& raw : Lines(text)) {
    const std::string line = Trimmed(raw);
    // Tested before the "=" search, so a header containing "=" is not read as a key. Any other
    // group's header ends the main group.
    if (!line.empty() && line.front() == '[') {
      main = line == "[Desktop Entry]";
      f(raw, Line{false, "", ""});
      continue;
    }
    const std::size_t eq = line.find('=');
    // An empty line has no "=", so the first test keeps front() from being called on it.
    if (eq == std::string::npos || line.front() == '#') {
      f(raw, Line{false, "", ""});
      continue;
    }
    // Split at the first "=" only: "Exec=a --x=1" gives the value "a --x=1".
    f(raw, Line{main, Trimmed(line.substr(0, eq)), Trimmed(line.substr(eq + 1))});
  }
}

}  // namespace

std::string AutostartPath(const std::optional<std::string>& xdgConfigHome, const std::string& home,
                          std::string_view fileName) {
  std::string base;
  if (xdgConfigHome && !xdgConfigHome->empty() && xdgConfigHome->front() == '/')
    base = *xdgConfigHome;
  else if (!home.empty())
    base = home + "/.config";
  else
    return std::string();
  return base + "/autostart/" + std::string(fileName);
}

std::string ExecArgument(std::string_view argument) {
  std::string quoted = "\"";
  for (char c : argument) {
    if (c == '"' || c == '`' || c == '$' || c == '\\') quoted += '\\';
    if (c == '%') quoted += '%';
    quoted += c;
  }
  // The closing quote is added before the second pass, which doubles backslashes alone. So a$b
  // becomes "a\$b" and then "a\\$b", and a single backslash ends up as four.
  quoted += '"';
  std::string value;
  for (char c : quoted) {
    if (c == '\\') value += '\\';
    value += c;
  }
  return value;
}

std::string AutostartEntry(std::string_view entry, bool installed, const std::string& executable,
                           const std::string& settingsPath) {
  std::string out;
  ForEachLine(entry, [&](const std::string& raw, const Line& line) {
    if (!installed && line.mainGroup && line.key == "Exec") {
      out +=
          "Exec=" + ExecArgument(executable) + " --settings " + ExecArgument(settingsPath) + "\n";
      return;
    }
    // A copy that is not installed checks for itself, not for the command on the path.
    if (!installed && line.mainGroup && line.key == "TryExec") return;
    out += raw + "\n";
  });
  return out;
}

bool AutostartActive(const std::optional<std::string>& entry) {
  if (!entry) return false;
  bool hidden = false;
  ForEachLine(*entry, [&](const std::string&, const Line& line) {
    // The last Hidden line in the main group wins, and only the exact lower-case "true" hides the
    // entry.
    if (line.mainGroup && line.key == "Hidden") hidden = line.value == "true";
  });
  return !hidden;
}

}  // namespace zumbrelo
