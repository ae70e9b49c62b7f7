#include "core/text/jsontext.h"

namespace velnor {

namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

// The bytes a byte that starts a well-formed sequence must be followed by: how many, and the
// range the first of them must lie in (the others lie in 80..BF).
struct Lead {
  int continuations = -1;  // -1: the byte starts no sequence
  unsigned char low = 0x80, high = 0xBF;
};

constexpr Lead leadOf(unsigned char byte) {
  if (byte >= 0xC2 && byte <= 0xDF) return {1};
  if (byte == 0xE0) return {2, 0xA0, 0xBF};
  if (byte == 0xED) return {2, 0x80, 0x9F};
  if (byte >= 0xE1 && byte <= 0xEF) return {2};
  if (byte == 0xF0) return {3, 0x90, 0xBF};
  if (byte >= 0xF1 && byte <= 0xF3) return {3};
  if (byte == 0xF4) return {3, 0x80, 0x8F};
  return {};
}

// Whether a byte of ASCII goes into the string as it is.
constexpr bool isPlain(unsigned char byte) { return byte >= 0x20 && byte < 0x80 && byte != '"' && byte != '\\'; }

}  // namespace

void appendJsonText(std::string& out, std::string_view text) {
  out += '"';
  const std::size_t size = text.size();
  std::size_t at = 0;
  while (at < size) {
    std::size_t plain = at;
    while (plain < size && isPlain(static_cast<unsigned char>(text[plain]))) ++plain;
    out.append(text.data() + at, plain - at);
    at = plain;
    if (at == size) break;
    const auto byte = static_cast<unsigned char>(text[at]);
    if (byte < 0x80) {
      switch (byte) {
        case '"':
          out += "\\\"";
          break;
        case '\\':
          out += "\\\\";
          break;
        case '\b':
          out += "\\b";
          break;
        case '\t':
          out += "\\t";
          break;
        case '\n':
          out += "\\n";
          break;
        case '\f':
          out += "\\f";
          break;
        case '\r':
          out += "\\r";
          break;
        default: {
          static constexpr char kHex[] = "0123456789abcdef";
          const char escaped[] = {'\\', 'u', '0', '0', kHex[byte >> 4], kHex[byte & 0xF]};
          out.append(escaped, sizeof escaped);
        }
      }
      ++at;
      continue;
    }
    const Lead lead = leadOf(byte);
    if (lead.continuations < 0) {
      out += kReplacement;
      ++at;
      continue;
    }
    // The sequence as far as it is well formed: whole, it stands; cut short, that part is one
    // replacement and the byte that broke it starts afresh.
    std::size_t end = at + 1;
    for (int k = 0; k < lead.continuations; ++k, ++end) {
      if (end == size) break;
      const auto next = static_cast<unsigned char>(text[end]);
      if (next < (k == 0 ? lead.low : 0x80) || next > (k == 0 ? lead.high : 0xBF)) break;
    }
    if (end - at == static_cast<std::size_t>(lead.continuations) + 1)
      out.append(text.data() + at, end - at);
    else
      out += kReplacement;
    at = end;
  }
  out += '"';
}

std::string jsonText(std::string_view text) {
  std::string out;
  out.reserve(text.size() + 2);
  appendJsonText(out, text);
  return out;
}

}  // namespace velnor
