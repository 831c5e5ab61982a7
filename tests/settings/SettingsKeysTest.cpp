// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/SettingsKeys.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>

#include "settings/ValueSyntax.h"

namespace zumbrelo {
namespace {

// A row's value texts must read under its kind: an ill-formed one would silently give zero.
bool WellFormed(KeyKind kind, std::string_view text) {
  switch (kind) {
    case KeyKind::Integer: return ParseInteger(text).has_value();
    case KeyKind::Boolean: return ParseBoolean(text).has_value();
    case KeyKind::Start: return ParseStart(text, ',').kind == StartValue::Ok;
    case KeyKind::Captions: return text.empty();  // the default captions stand in for it
    case KeyKind::String: return true;
  }
  return false;
}

TEST(SettingsKeys, EveryValueTextReadsUnderItsKind) {
  for (const SettingsKey& key : kSettingsKeys) {
    SCOPED_TRACE(std::string(key.Section) + "/" + std::string(key.Key));
    EXPECT_TRUE(WellFormed(key.Kind, key.FileValue));
    if (IsRead(key)) {
      EXPECT_TRUE(WellFormed(key.Kind, key.MissingValue));
    }
  }
}

// One header per section in the new file, and no key that the load would read twice.
TEST(SettingsKeys, KeysAreUniqueAndSectionsContiguous) {
  std::set<std::pair<std::string_view, std::string_view>> keys;
  std::set<std::string_view> closed;
  std::string_view section;
  for (const SettingsKey& key : kSettingsKeys) {
    EXPECT_TRUE(keys.emplace(key.Section, key.Key).second) << key.Section << "/" << key.Key;
    if (key.Section != section) {
      EXPECT_FALSE(closed.contains(key.Section)) << key.Section;
      closed.insert(section);
      section = key.Section;
    }
  }
}

}  // namespace
}  // namespace zumbrelo
