#include "counter/Clock.h"

#include <cstdint>
#include <ctime>

#include "counter/DateTime.h"

namespace zumbrelo {

TDateTime CurrentLocalDateTime() {
  // CLOCK_REALTIME, so that a clock faked from outside (libfaketime) is what the counter sees.
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  const std::time_t seconds = now.tv_sec;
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
  const std::int64_t msOfDay = secondOfDay * 1000 + now.tv_nsec / 1'000'000;
  // The date plus the time of day as milliseconds over a day, as the platform composes it.
  return static_cast<double>(days + kUnixEpochDay) +
         static_cast<double>(static_cast<long double>(msOfDay) / 86'400'000.0L);
}

}  // namespace zumbrelo
