#include "counter/Clock.h"

#include <cstdlib>
#include <ctime>
#include <string>

#include "counter/DateTime.h"

namespace zumbrelo {

namespace {

// localtime_r reads the zone rules once per process; tzset() reads them again. With TZ unset it
// stats /etc/localtime each time, over ten times a clock read, so that check runs once a clock
// second, while a change of TZ (a cheap string compare) is followed at once.
void FollowTimeZone(std::time_t second) {
  thread_local bool checked = false;
  thread_local std::time_t checkedSecond = 0;
  thread_local bool hadTz = false;
  thread_local std::string tz;
  const char* env = std::getenv("TZ");
  const bool tzSame = (env != nullptr) == hadTz && (env == nullptr || tz == env);
  if (checked && tzSame && second == checkedSecond) return;
  tzset();
  checked = true;
  checkedSecond = second;
  hadTz = env != nullptr;
  if (env != nullptr) tz = env;
}

}  // namespace

TDateTime LocalDateTime(std::int64_t days, std::int64_t msOfDay) {
  const double timeOfDay = static_cast<double>(static_cast<long double>(msOfDay) / 86'400'000.0L);
  // One rounding to the 64-bit mantissa, one to the double: not the same as a double sum.
  return static_cast<double>(static_cast<long double>(days) +
                             static_cast<long double>(timeOfDay));
}

TDateTime CurrentLocalDateTime() {
  // CLOCK_REALTIME, so that a clock faked from outside (libfaketime) is what the counter sees.
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  const std::time_t seconds = now.tv_sec;
  FollowTimeZone(seconds);
  std::tm local{};
  std::int64_t offset = 0;
  if (localtime_r(&seconds, &local) != nullptr) offset = local.tm_gmtoff;

  constexpr std::int64_t kSecondsPerDay = 86'400;
  const std::int64_t localSeconds = static_cast<std::int64_t>(seconds) + offset;
  std::int64_t days = localSeconds / kSecondsPerDay;
  std::int64_t secondOfDay = localSeconds % kSecondsPerDay;
  if (secondOfDay < 0) {
    secondOfDay += kSecondsPerDay;
    --days;
  }
  return LocalDateTime(days + kUnixEpochDay, secondOfDay * 1000 + now.tv_nsec / 1'000'000);
}

}  // namespace zumbrelo
