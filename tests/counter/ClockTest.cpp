// SPDX-License-Identifier: GPL-3.0-or-later
#include "counter/Clock.h"

#include <gtest/gtest.h>

#include <bit>
#include <chrono>
#include <cstdint>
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

// The real-time clock that the counter reads; time() reads a coarser copy that may still show
// the last second for some milliseconds after the real clock has passed it.
double UtcDays() {
  const auto since = std::chrono::system_clock::now().time_since_epoch();
  return std::chrono::duration<double, std::ratio<86400>>(since).count() + 25569.0;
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
    // Milliseconds against nanoseconds, and a zone's rules read in between: a second of slack.
    EXPECT_GE(local, before + offset - 1.0 / 86400) << z.tz;
    EXPECT_LE(local, after + offset + 1.0 / 86400) << z.tz;
  }
}

// The sum of day and time of day is rounded to the extended mantissa and then to the double:
// for about one in four thousand milliseconds of a day that is one unit in the last place away
// from a plain double sum.
TEST(LocalDateTime, SumsInExtendedPrecisionAndStoresOnce) {
  const struct {
    std::int64_t days, msOfDay;
    std::uint64_t bits;
  } cases[] = {
      {46372, 1509, 0x40E6A4800024A09A},      // 2026-12-16 00:00:01.509 (double sum: ...099)
      {46372, 10832, 0x40E6A4800106EBB4},     // 00:00:10.832 (double sum: ...EBB5)
      {46372, 13850, 0x40E6A48001502CE8},     // 00:00:13.850 (double sum: ...CE7)
      {45000, 1509, 0x40E5F9000024A09A},      // 2023-03-15 00:00:01.509
      {46372, 0, 0x40E6A48000000000},         // midnight
      {46372, 43200000, 0x40E6A49000000000},  // noon
      {46372, 86399999, 0x40E6A49FFFFFF9C9},  // 23:59:59.999
      {25569, 1509, 0x40D8F84000494133},      // 1970-01-01 00:00:01.509, the same either way
  };
  for (const auto& c : cases) {
    EXPECT_EQ(std::bit_cast<std::uint64_t>(LocalDateTime(c.days, c.msOfDay)), c.bits)
        << c.days << " " << c.msOfDay;
  }
}

TEST(CurrentLocalDateTime, FollowsAChangeOfTimeZoneAtTheNextReading) {
  TimeZone utc("UTC0");
  const double before = UtcDays();
  (void)CurrentLocalDateTime();  // the zone is in use before it changes
  // Changed as a running program sees it: the environment only, no tzset() of its own.
  const struct {
    const char* tz;
    double offsetHours;
  } zones[] = {{"JST-9", 9}, {"<-0330>3:30", -3.5}, {"UTC0", 0}, {"JST-9", 9}};
  for (const auto& z : zones) {
    setenv("TZ", z.tz, 1);
    const double local = CurrentLocalDateTime();
    const double after = UtcDays();
    EXPECT_GE(local, before + z.offsetHours / 24.0 - 1.0 / 86400) << z.tz;
    EXPECT_LE(local, after + z.offsetHours / 24.0 + 1.0 / 86400) << z.tz;
  }
}

// Run under libfaketime by the next test (CTest does not list it; run directly, it skips).
TEST(CurrentLocalDateTime, FollowsAFakedClockChild) {
  const char* expected = std::getenv("ZUMBRELO_EXPECTED_NOW");
  if (!expected) GTEST_SKIP() << "only under faketime";
  const double now = CurrentLocalDateTime();
  const double want = std::atof(expected);
  EXPECT_GE(now, want);
  EXPECT_LT(now, want + 60.0 / 86400);  // the faked clock runs on from its start
}

// libfaketime cannot be preloaded before the AddressSanitizer runtime, so only the plain build
// has this test (a skip would fail the test command).
#if !defined(__SANITIZE_ADDRESS__)
TEST(CurrentLocalDateTime, FollowsAFakedClock) {
  // The library itself, not the faketime wrapper: the wrapper's semaphore is named after its
  // process id, so one left by a killed run fails a later run that gets the same id.
  const char* const libraries[] = {"/usr/lib/x86_64-linux-gnu/faketime/libfaketime.so.1",
                                   "/usr/lib/aarch64-linux-gnu/faketime/libfaketime.so.1",
                                   "/usr/lib/faketime/libfaketime.so.1"};
  std::string library;
  for (const char* path : libraries)
    if (access(path, R_OK) == 0) library = path;
  ASSERT_FALSE(library.empty()) << "libfaketime is not installed";
  // 2005-03-01 18:00:00 UTC is 38412.75.
  const std::string command =
      "TZ=UTC ZUMBRELO_EXPECTED_NOW=38412.75 FAKETIME_DONT_FAKE_MONOTONIC=1 "
      "FAKETIME='@2005-03-01 18:00:00' LD_PRELOAD=" +
      library + " /proc/" + std::to_string(getpid()) +
      "/exe --gtest_filter=CurrentLocalDateTime.FollowsAFakedClockChild 2>&1";
  FILE* child = popen(command.c_str(), "r");
  ASSERT_NE(child, nullptr);
  std::string output;
  char buf[512];
  while (std::fgets(buf, sizeof buf, child)) output += buf;
  const int status = pclose(child);
  EXPECT_EQ(status, 0) << output;
  EXPECT_NE(output.find("[  PASSED  ] 1 test"), std::string::npos) << output;
}
#endif

}  // namespace
}  // namespace zumbrelo
