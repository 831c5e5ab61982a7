#include "counter/Clock.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>

#include <unistd.h>

namespace zumbrelo {
namespace {

// Sets TZ for one test and puts the old value back.
class TimeZone {
 public:
  explicit TimeZone(const char* tz) {
    if (const char* old = std::getenv("TZ")) saved_ = old;
    had_ = std::getenv("TZ") != nullptr;
    setenv("TZ", tz, 1);
    tzset();
  }
  ~TimeZone() {
    if (had_)
      setenv("TZ", saved_.c_str(), 1);
    else
      unsetenv("TZ");
    tzset();
  }

 private:
  std::string saved_;
  bool had_ = false;
};

double UtcDays() {
  return static_cast<double>(std::time(nullptr)) / 86400.0 + 25569.0;
}

TEST(CurrentLocalDateTime, IsTheLocalClockAsDaysSince1899) {
  const struct {
    const char* tz;
    double offsetHours;
  } zones[] = {{"UTC0", 0}, {"JST-9", 9}, {"<-0330>3:30", -3.5}};
  for (const auto& z : zones) {
    TimeZone tz(z.tz);
    const double before = UtcDays();
    const double local = CurrentLocalDateTime();
    const double after = UtcDays();
    const double offset = z.offsetHours / 24.0;
    // Whole seconds from time() against milliseconds: one second of slack either way.
    EXPECT_GE(local, before + offset - 1.0 / 86400) << z.tz;
    EXPECT_LE(local, after + offset + 1.0 / 86400) << z.tz;
  }
}

// Run under libfaketime by the next test; skipped when run directly.
TEST(CurrentLocalDateTime, FollowsAFakedClockChild) {
  const char* expected = std::getenv("ZUMBRELO_EXPECTED_NOW");
  if (!expected) GTEST_SKIP() << "only under faketime";
  const double now = CurrentLocalDateTime();
  const double want = std::atof(expected);
  EXPECT_GE(now, want);
  EXPECT_LT(now, want + 60.0 / 86400);  // the faked clock runs on from its start
}

TEST(CurrentLocalDateTime, FollowsAFakedClock) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "libfaketime cannot be preloaded before the AddressSanitizer runtime";
#else
  if (std::system("command -v faketime >/dev/null 2>&1") != 0) GTEST_SKIP() << "no faketime";
  // 2005-03-01 18:00:00 UTC is 38412.75.
  const std::string command =
      "TZ=UTC ZUMBRELO_EXPECTED_NOW=38412.75 FAKETIME_DONT_FAKE_MONOTONIC=1 "
      "faketime '2005-03-01 18:00:00' /proc/" +
      std::to_string(getpid()) +
      "/exe --gtest_filter=CurrentLocalDateTime.FollowsAFakedClockChild 2>&1";
  FILE* child = popen(command.c_str(), "r");
  ASSERT_NE(child, nullptr);
  std::string output;
  char buf[512];
  while (std::fgets(buf, sizeof buf, child)) output += buf;
  const int status = pclose(child);
  EXPECT_EQ(status, 0) << output;
  EXPECT_NE(output.find("[  PASSED  ] 1 test"), std::string::npos) << output;
#endif
}

}  // namespace
}  // namespace zumbrelo
