#include "core/text/textbox.h"

namespace velnor {

std::string normaliseLineBreaks(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size() + bytes.size() / 32);  // room for a CR added to short LF lines
  for (std::size_t k = 0; k < bytes.size(); ++k) {
    const char c = bytes[k];
    if (c == '\r' && k + 1 < bytes.size() && bytes[k + 1] == '\n') {
      out += "\r\n";
      ++k;
    } else if (c == '\r' || c == '\n') {
      out += "\r\n";
    } else {
      out += c;
    }
  }
  return out;
}

}  // namespace velnor
