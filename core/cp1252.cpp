/*
 * Converts single bytes between Windows-1252 and Unicode, lowers letters and writes whole strings
 * as UTF-8. Both directions share one table for 0x80 to 0x9F; outside it byte and code point are
 * the same number.
 */
#include "core/cp1252.h"

#include <array>

namespace velnor {

namespace {

// Positions such as 0x81 that have no character map to themselves, so each byte survives a round
// trip.
constexpr std::array<char16_t, 32> kHighControls = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

}  // namespace

char16_t byteToUnicode(unsigned char byte) {
  if (byte >= 0x80 && byte < 0xA0) return kHighControls[byte - 0x80];
  return byte;
}

int unicodeToByte(char32_t codePoint) {
  if (codePoint < 0x80 || (codePoint >= 0xA0 && codePoint <= 0xFF)) return static_cast<int>(codePoint);
  for (std::size_t i = 0; i < kHighControls.size(); ++i)
    if (kHighControls[i] == codePoint) return static_cast<int>(0x80 + i);
  return -1;
}

unsigned char lowerByte(unsigned char byte) {
  if (byte >= 'A' && byte <= 'Z') return byte + 32;
  // 215 is the multiplication sign, which has no lower case.
  if (byte >= 192 && byte <= 222 && byte != 215) return byte + 32;
  switch (byte) {
    case 138: return 154;  // S caron
    case 140: return 156;  // OE
    case 142: return 158;  // Z caron
    case 159: return 255;  // Y diaeresis
    default: return byte;
  }
}

// Three bytes are the most one input byte needs: 0x80 becomes 0x20AC, written E2 82 AC.
std::string cp1252ToUtf8(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  for (unsigned char b : bytes) {
    char16_t c = byteToUnicode(b);
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else if (c < 0x800) {
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      out += static_cast<char>(0xE0 | (c >> 12));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
}

}  // namespace velnor
