// SPDX-License-Identifier: GPL-3.0-or-later
#include "counter/Clock.h"

#include <cstdlib>
#include <ctime>
#include <string>

#include "counter/DateTime.h"

namespace zumbrelo {

namespace {

// The offset of local time from UTC at `second`. localtime_r reads the zone rules once per
// process; tzset() reads them again, but with TZ unset it stats /etc/localtime each time, over
// ten times a clock read. So the rules are read again, and the offset worked out, at the first
// reading of each clock second, and at once when TZ has changed (a cheap string compare).
std::int64_t UtcOffset(std::time_t second) {
  thread_local bool known = false;
  thread_local std::time_t knownSecond = 0;
  thread_local std::int64_t offset = 0;
  thread_local bool hadTz = false;
  thread_local std::string tz;
  const char* env = std::getenv("TZ");
  const bool tzSame = (env != nullptr) == hadTz && (env == nullptr || tz == env);
  if (known && tzSame && second == knownSecond) return offset;
  tzset();
  std::tm local{};
  offset = localtime_r(&second, &local) != nullptr ? local.tm_gmtoff : 0;
  known = true;
  knownSecond = second;
  hadTz = env != nullptr;
  if (env != nullptr) tz = env;
  return offset;
}

}  // namespace

TDateTime LocalDateTime(std::int64_t days, std::int64_t msOfDay) {
  const double timeOfDay = static_cast<double>(static_cast<long double>(msOfDay) / 86'400'000.0L);
  // One rounding to the 64-bit mantissa, one to the double: not the same as a double sum.
  return static_cast<double>(static_cast<long double>(days) + static_cast<long double>(timeOfDay));
}

TDateTime CurrentLocalDateTime() {
  // CLOCK_REALTIME, so that a clock faked from outside (libfaketime) is what the counter sees.
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  const std::time_t seconds = now.tv_sec;
  constexpr std::int64_t kSecondsPerDay = 86'400;
  const std::int64_t localSeconds = static_cast<std::int64_t>(seconds) + UtcOffset(seconds);
  std::int64_t days = localSeconds / kSecondsPerDay;
  std::int64_t secondOfDay = localSeconds % kSecondsPerDay;
  if (secondOfDay < 0) {
    secondOfDay += kSecondsPerDay;
    --days;
  }
  return LocalDateTime(days + kUnixEpochDay, secondOfDay * 1000 + now.tv_nsec / 1'000'000);
}

TDateTime LocalDateTimeOf(std::int64_t unixSeconds) {
  constexpr std::int64_t kSecondsPerDay = 86'400;
  const std::int64_t localSeconds = unixSeconds + UtcOffset(static_cast<std::time_t>(unixSeconds));
  std::int64_t days = localSeconds / kSecondsPerDay;
  std::int64_t secondOfDay = localSeconds % kSecondsPerDay;
  if (secondOfDay < 0) {
    secondOfDay += kSecondsPerDay;
    --days;
  }
  return LocalDateTime(days + kUnixEpochDay, secondOfDay * 1000);
}

}  // namespace zumbrelo
