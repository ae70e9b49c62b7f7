// The time now as people and files of a project write it: UTC, to the second.
#pragma once

#include <string>

namespace velnor {

// "2026-12-18T04:30:00Z".
[[nodiscard]] std::string utcTimestampNow();

}  // namespace velnor
