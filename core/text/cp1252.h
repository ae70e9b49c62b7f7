// Windows-1252 byte <-> Unicode mapping, and the code page's lower-casing of single bytes.
#pragma once

#include <array>
#include <string>
#include <string_view>

namespace velnor {

// Every byte maps to a distinct code point; the five bytes the code page leaves undefined
// map to the C1 control characters of the same value, so the mapping is a bijection.
char16_t byteToUnicode(unsigned char byte);

// The byte for a code point, or -1 when the code page cannot hold it.
int unicodeToByte(char32_t codePoint);

namespace detail {
constexpr unsigned char lowerOf(int byte) {
  if (byte >= 'A' && byte <= 'Z') return static_cast<unsigned char>(byte + 32);
  if (byte >= 192 && byte <= 222 && byte != 215) return static_cast<unsigned char>(byte + 32);
  switch (byte) {
    case 138:
      return 154;  // S caron
    case 140:
      return 156;  // OE
    case 142:
      return 158;  // Z caron
    case 159:
      return 255;  // Y diaeresis
    default:
      return static_cast<unsigned char>(byte);
  }
}
constexpr std::array<unsigned char, 256> makeLower() {
  std::array<unsigned char, 256> table{};
  for (int b = 0; b < 256; ++b) table[static_cast<std::size_t>(b)] = lowerOf(b);
  return table;
}
inline constexpr std::array<unsigned char, 256> kLower = makeLower();
}  // namespace detail

// Lower-casing of one byte as the code page defines it (A-Z, the accented capitals, Y diaeresis).
inline unsigned char lowerByte(unsigned char byte) { return detail::kLower[byte]; }

// Converts UTF-8 to Windows-1252; characters the code page cannot hold, and bytes that are no
// valid UTF-8, become "?". The count of such replacements goes to *replaced when given.
std::string utf8ToCp1252(std::string_view utf8, std::size_t* replaced = nullptr);

// Whether the bytes are valid UTF-8.
bool isValidUtf8(std::string_view bytes);

// Converts Windows-1252 bytes to UTF-8 (used for OS paths and messages on standard streams).
std::string cp1252ToUtf8(std::string_view bytes);

// Appends a code point (not above U+10FFFF) in UTF-8.
void appendUtf8(std::string& out, char32_t c);

}  // namespace velnor
