// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>

#include "counter/Clock.h"
#include "tests/counter/DateAt.h"

namespace zumbrelo {
namespace {

// A file's time in seconds since 1970 as the local date-time the counter compares it with.
TEST(LocalDateTimeOf, TheLocalDateTimeOfAFilesTime) {
  const char* old = getenv("TZ");
  const std::string saved = old ? old : "";
  setenv("TZ", "UTC", 1);
  EXPECT_EQ(LocalDateTimeOf(0), At(1970, 1, 1));
  EXPECT_EQ(LocalDateTimeOf(1'773'403'200), At(2026, 3, 13, 12, 0));
  setenv("TZ", "Asia/Tokyo", 1);
  EXPECT_EQ(LocalDateTimeOf(1'773'403'200), At(2026, 3, 13, 21, 0));
  EXPECT_EQ(LocalDateTimeOf(-86'400), At(1970, 1, 1, 9, 0) - 1.0);
  if (old)
    setenv("TZ", saved.c_str(), 1);
  else
    unsetenv("TZ");
}

}  // namespace
}  // namespace zumbrelo
