/*
 * Turns the system clock into UTC text by way of gmtime_r and strftime.
 */
#include "core/common/utctime.h"

#include <ctime>

namespace velnor {

std::string utcTimestampNow() {
  const std::time_t now = std::time(nullptr);
  std::tm utc{};
  gmtime_r(&now, &utc);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc);
  return text;
}

}  // namespace velnor
