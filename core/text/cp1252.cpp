/*
 * Converts text between Windows-1252 and UTF-8 by way of code points. One table covers the bytes
 * 0x80 to 0x9F, where the two numberings part, and serves both directions: indexed by byte one
 * way, searched the other way. A strict UTF-8 decoder feeds both the validity check and the
 * conversion to Windows-1252, so the two agree on what is well formed.
 */
#include "core/text/cp1252.h"

#include <array>

namespace velnor {

namespace {

// Indexed by byte - 0x80. Byte 0x80 gives U+20AC, and unicodeToByte(0x20AC) finds it at index 0
// and returns 0x80 again.
constexpr std::array<char16_t, 32> kHighControls = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

}  // namespace

char16_t byteToUnicode(unsigned char byte) {
  if (byte >= 0x80 && byte < 0xA0) return kHighControls[byte - 0x80];
  return byte;
}

int unicodeToByte(char32_t codePoint) {
  // Outside 0x80 to 0x9F the byte and the code point are the same number, so no search is needed.
  if (codePoint < 0x80 || (codePoint >= 0xA0 && codePoint <= 0xFF)) return static_cast<int>(codePoint);
  for (std::size_t i = 0; i < kHighControls.size(); ++i)
    if (kHighControls[i] == codePoint) return static_cast<int>(0x80 + i);
  return -1;
}

namespace {

// Decodes one UTF-8 sequence at p; returns its length, or 0 when it is not valid.
std::size_t decodeUtf8(std::string_view s, std::size_t p, char32_t& out) {
  const auto b0 = static_cast<unsigned char>(s[p]);
  std::size_t length = 0;
  char32_t c = 0;
  if (b0 < 0x80) {
    out = b0;
    return 1;
  }
  // 0xC0 and 0xC1 are left out because they could only begin overlong two-byte forms; the range
  // check at the end therefore looks at lengths 3 and 4 alone.
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    length = 2;
    c = b0 & 0x1F;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    length = 3;
    c = b0 & 0x0F;
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    length = 4;
    c = b0 & 0x07;
  } else
    return 0;
  if (p + length > s.size()) return 0;
  for (std::size_t k = 1; k < length; ++k) {
    const auto b = static_cast<unsigned char>(s[p + k]);
    if ((b & 0xC0) != 0x80) return 0;
    c = (c << 6) | (b & 0x3F);
  }
  // Refuses overlong forms, surrogates and values past U+10FFFF: E0 80 80 decodes to 0, which is
  // below 0x800.
  if ((length == 3 && (c < 0x800 || (c >= 0xD800 && c <= 0xDFFF))) || (length == 4 && (c < 0x10000 || c > 0x10FFFF)))
    return 0;
  out = c;
  return length;
}

}  // namespace

std::string utf8ToCp1252(std::string_view utf8, std::size_t* replaced) {
  std::string out;
  // Enough for the whole result: each step writes one byte and consumes at least one.
  out.reserve(utf8.size());
  std::size_t bad = 0;
  for (std::size_t p = 0; p < utf8.size();) {
    char32_t c = 0;
    std::size_t length = decodeUtf8(utf8, p, c);
    int byte = length ? unicodeToByte(c) : -1;
    if (byte < 0) {
      out += '?';
      ++bad;
    } else {
      out += static_cast<char>(byte);
    }
    // After an invalid sequence only one byte is skipped, so the bytes behind it are tried afresh.
    // E2 82 at the end of the text gives two "?", while a valid character the code page lacks
    // gives one.
    p += length ? length : 1;
  }
  if (replaced) *replaced = bad;
  return out;
}

bool isValidUtf8(std::string_view bytes) {
  for (std::size_t p = 0; p < bytes.size();) {
    if (static_cast<unsigned char>(bytes[p]) < 0x80) {  // the common case, without decoding
      ++p;
      continue;
    }
    char32_t c = 0;
    std::size_t length = decodeUtf8(bytes, p, c);
    if (!length) return false;
    p += length;
  }
  return true;
}

std::string cp1252ToUtf8(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  // Runs of ASCII, the same bytes in both, go over at once.
  for (std::size_t at = 0; at < bytes.size();) {
    std::size_t plain = at;
    while (plain < bytes.size() && static_cast<unsigned char>(bytes[plain]) < 0x80) ++plain;
    out.append(bytes.data() + at, plain - at);
    if (plain == bytes.size()) break;
    appendUtf8(out, byteToUnicode(static_cast<unsigned char>(bytes[plain])));
    at = plain + 1;
  }
  return out;
}

void appendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    // U+20AC becomes E2 82 AC: the top 4 bits, then two groups of 6.
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

}  // namespace velnor
