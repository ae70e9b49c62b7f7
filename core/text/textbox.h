// The byte rules of loading a multi-line text box from a file.
#pragma once

#include <string>
#include <string_view>

namespace velnor {

// Every CR LF stays; every other CR and every other LF becomes CR LF (so LF CR gives two
// line breaks). No other byte changes.
std::string normaliseLineBreaks(std::string_view bytes);

}  // namespace velnor
