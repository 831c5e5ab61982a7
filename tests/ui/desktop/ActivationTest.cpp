// SPDX-License-Identifier: GPL-3.0-or-later
// The launch time that a startup id carries.
#include <gtest/gtest.h>

#include <QByteArray>

#include <cstdint>
#include <optional>

#include "ui/desktop/Activation.h"

namespace zumbrelo {
namespace {

TEST(StartupId, TheTimeIsTheNumberAfterTheLastTimeMark) {
  struct Case {
    QByteArray id;
    std::optional<std::uint32_t> time;
  };
  const Case cases[] = {
      {"launcher/app/1-0-host_TIME81517", 81517u},
      {"a_TIME007", 7u},
      {"a_TIME4294967295", 4294967295u},
      {"a_TIME1_TIME2", 2u},
      {"_TIME5", 5u},
      {"a_TIME4294967296", std::nullopt},  // beyond X's 32-bit time
      {"a_TIME0", std::nullopt},           // CurrentTime is no launch time
      {"a_TIME", std::nullopt},
      {"a_TIME12x", std::nullopt},
      {"a_TIME+12", std::nullopt},
      {"a_TIME-12", std::nullopt},
      {"a_TIME1_TIMEx", std::nullopt},  // the last mark counts
      {"a_time12", std::nullopt},
      {"no-time-here", std::nullopt},
      {"", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(StartupTime(c.id), c.time) << c.id.toStdString();
}

}  // namespace
}  // namespace zumbrelo
