// What the segmenter's files share: its constants and the UTF-8 and character tests it reads
// text with. Internal to the segmenter.
#pragma once

#include <unicode/uchar.h>

#include <cstddef>
#include <string>
#include <string_view>

#include "core/text/cp1252.h"
#include "segmenter.h"

namespace velnor::segmenting {

inline constexpr std::size_t kReadBlock = 1 << 16;        // bytes per read() call
inline constexpr std::size_t kConversionChunk = 1 << 16;  // bytes of a long sentence converted at a time
inline constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
inline constexpr char32_t kByteOrderMarkCharacter = 0xFEFF;
inline constexpr char32_t kReplacementCharacter = 0xFFFD;

// UTF-8, by the same rules as isValidUtf8, one byte at a time.
enum class Utf8Step {
  More,          // the sequence goes on
  Done,          // state.codePoint is complete
  Invalid,       // the byte is no UTF-8
  InvalidAgain,  // the sequence broke off before this byte, which starts afresh
};

inline Utf8Step utf8Step(detail::Utf8State& state, unsigned char byte) {
  if (state.need) {
    if (byte < state.low || byte > state.high) {
      state.need = 0;
      return Utf8Step::InvalidAgain;
    }
    state.codePoint = (state.codePoint << 6) | (byte & 0x3F);
    state.low = 0x80;
    state.high = 0xBF;
    return --state.need ? Utf8Step::More : Utf8Step::Done;
  }
  if (byte < 0x80) {
    state.codePoint = byte;
    return Utf8Step::Done;
  }
  state.low = 0x80;
  state.high = 0xBF;
  if (byte >= 0xC2 && byte <= 0xDF) {
    state.need = 1;
    state.codePoint = byte & 0x1F;
  } else if (byte >= 0xE0 && byte <= 0xEF) {
    state.need = 2;
    state.codePoint = byte & 0x0F;
    if (byte == 0xE0) state.low = 0xA0;   // no overlong forms
    if (byte == 0xED) state.high = 0x9F;  // no surrogates
  } else if (byte >= 0xF0 && byte <= 0xF4) {
    state.need = 3;
    state.codePoint = byte & 0x07;
    if (byte == 0xF0) state.low = 0x90;   // no overlong forms
    if (byte == 0xF4) state.high = 0x8F;  // nothing above U+10FFFF
  } else {
    return Utf8Step::Invalid;
  }
  return Utf8Step::More;
}

// What ICU's UnicodeString::trim() removes: the ends of lines and sentences.
inline bool isTrimmed(char32_t c) {
  if (c < 0x80) return c == ' ' || (c >= '\t' && c <= '\r') || (c >= 0x1C && c <= 0x1F);
  return u_isWhitespace(static_cast<UChar32>(c));
}

// What separates words and is trimmed from the ends of lines and sentences. A no-break space
// is one, but inside a sentence it stays as it is.
inline bool isSpace(char32_t c) { return c == 0xA0 || isTrimmed(c); }

// Blanks inside a sentence; a run of them becomes one blank.
inline bool isBlank(char32_t c) { return c == ' ' || c == '\t' || c == '\f' || c == '\v'; }

inline bool isLineBreak(char32_t c) { return c == '\n' || c == '\r' || c == 0x85 || c == 0x2028 || c == 0x2029; }

inline bool isUpper(char32_t c) { return u_isupper(static_cast<UChar32>(c)) || u_istitle(static_cast<UChar32>(c)); }

inline bool isClosingPunctuation(char32_t c) {
  if (c == '"' || c == '\'') return true;
  const auto type = u_charType(static_cast<UChar32>(c));
  return type == U_END_PUNCTUATION || type == U_FINAL_PUNCTUATION;
}

inline bool isSentenceEndMark(char32_t c) { return c == '.' || c == '!' || c == '?' || c == 0x2026; }

// The code point at p of valid UTF-8 text, and where the next one starts.
inline char32_t codePointAt(const char* text, std::size_t p, std::size_t& next) {
  const auto b = static_cast<unsigned char>(text[p]);
  const std::size_t length = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
  char32_t c = length == 1 ? b : length == 2 ? (b & 0x1F) : length == 3 ? (b & 0x0F) : (b & 0x07);
  for (std::size_t k = 1; k < length; ++k) c = (c << 6) | (static_cast<unsigned char>(text[p + k]) & 0x3F);
  next = p + length;
  return c;
}

// The code point that ends at p of valid UTF-8 text, and where it starts.
inline char32_t codePointBefore(const char* text, std::size_t p, std::size_t& start) {
  start = p - 1;
  while (start > 0 && (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80) --start;
  std::size_t next = 0;
  return codePointAt(text, start, next);
}

}  // namespace velnor::segmenting
