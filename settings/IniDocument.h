// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zumbrelo {

// The in-memory INI document on raw bytes: an ordered list of sections, each a name and its
// lines in file order. Comments, empty lines and lines before the first header are not kept.
class IniDocument {
 public:
  struct Section {
    std::string Name;
    std::vector<std::string> Lines;
    friend bool operator==(const Section&, const Section&) = default;
  };

  IniDocument() = default;
  // Parses file contents: cut at the first NUL, lines end at CR LF, CR or LF.
  static IniDocument Parse(std::string_view bytes);

  // The value text after the first "=" of the key's line in the first section of that name
  // (ASCII letters compared without case); nullopt when the section or key is missing.
  std::optional<std::string> Get(std::string_view section, std::string_view key) const;
  // Replaces the key's line or appends "key=value" to the section, appending the section at the
  // end of the document when it is missing. Refuses (false, nothing changed) a value with CR or
  // LF, which the file cannot hold in one line.
  bool Set(std::string_view section, std::string_view key, std::string_view value);
  // Removes the key's line (the one Get reads); false when there is none.
  bool Remove(std::string_view section, std::string_view key);
  // Whether two section or key names are the same name (ASCII letters without case).
  static bool SameName(std::string_view a, std::string_view b);
  // "[name]" CR LF, each line CR LF, then one empty line CR LF, for every section.
  std::string Write() const;

  const std::vector<Section>& Sections() const { return sections_; }
  friend bool operator==(const IniDocument&, const IniDocument&) = default;

 private:
  std::vector<Section> sections_;
};

}  // namespace zumbrelo
