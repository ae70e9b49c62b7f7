// JSON text written straight into a string, without building a value first: strings take the
// very bytes nlohmann's dump() gives them with ensure_ascii off and invalid UTF-8 replaced, so
// that a writer can stream what it used to dump row by row.
#pragma once

#include <string>
#include <string_view>

namespace velnor {

// Appends the text as a JSON string, quotes included. The quote, the backslash and the control
// characters below 0x20 are escaped (\b \t \n \f \r, the others as \u00xx in lower-case hex);
// every well-formed UTF-8 sequence, DEL among them, stands as it is; each maximal ill-formed
// subsequence (a stray byte, a sequence cut short, an overlong form, a surrogate, a code point
// past U+10FFFF) becomes one U+FFFD.
void appendJsonText(std::string& out, std::string_view text);
[[nodiscard]] std::string jsonText(std::string_view text);

}  // namespace velnor
