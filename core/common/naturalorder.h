// Names in the order a person reads them: "C2" before "C10", "d9.seg" before "d10.seg".
#pragma once

#include <compare>
#include <string_view>

namespace velnor {

// Compares two names run by run: a run of ASCII digits against a run of digits by its value
// (leading zeros aside), everything else byte by byte as unsigned bytes, as a plain comparison
// does. Names equal so ("7" and "007") are then ordered by their bytes, so that only equal
// names compare equal.
[[nodiscard]] std::strong_ordering naturalCompare(std::string_view a, std::string_view b);
[[nodiscard]] inline bool naturalLess(std::string_view a, std::string_view b) { return naturalCompare(a, b) < 0; }

}  // namespace velnor
