// The SHA-256 fingerprint of bytes, by which a project knows the segmented text its records
// number.
#pragma once

#include <string>
#include <string_view>

namespace velnor {

// Lower-case hex, 64 characters.
std::string sha256Hex(std::string_view bytes);

}  // namespace velnor
