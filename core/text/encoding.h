// The two encodings a text file may have, how a file's encoding is told from its bytes, and
// conversion to and from the Windows-1252 bytes that the pair pass and the records work on.
#pragma once

#include <string>
#include <string_view>

namespace velnor {

enum class TextEncoding { Windows1252, Utf8, Utf8WithBom };

inline constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";

inline bool isUtf8(TextEncoding encoding) { return encoding != TextEncoding::Windows1252; }

// The bytes a file in the encoding begins with before its text: the UTF-8 byte-order mark, or none.
inline std::string_view byteOrderMarkOf(TextEncoding encoding) {
  return encoding == TextEncoding::Utf8WithBom ? kUtf8Bom : std::string_view();
}

// UTF-8 when the bytes start with a UTF-8 byte-order mark, or are valid UTF-8 holding at least
// one multi-byte sequence; otherwise Windows-1252 (a pure ASCII text reads the same either way).
TextEncoding detectEncoding(std::string_view bytes);

// The text of a file's bytes: without the byte-order mark, if it has one.
std::string_view TextOf(std::string_view bytes, TextEncoding encoding);

// A text and the encoding its bytes are in (without a byte-order mark).
struct EncodedText {
  std::string_view text;
  TextEncoding encoding = TextEncoding::Windows1252;
};

// A file's bytes as a text: the encoding told from them, the byte-order mark taken off.
EncodedText FileText(std::string_view fileBytes);
// What FileText took off the front of the file's bytes: the byte-order mark, or nothing.
[[nodiscard]] std::string_view byteOrderMarkOf(std::string_view fileBytes, const EncodedText& text);

// Text in the encoding as Windows-1252 bytes; a character the code page cannot hold becomes
// "?", which no rule of the program takes for a letter.
std::string toWindows1252(std::string_view text, TextEncoding encoding);
// Windows-1252 bytes as text in the encoding.
std::string fromWindows1252(std::string_view bytes, TextEncoding encoding);
// Text in the encoding as UTF-8.
[[nodiscard]] std::string toUtf8(std::string_view text, TextEncoding encoding);

// The columns UTF-8 text takes in a terminal's table: one per code point, none for a combining
// mark (so "S" + U+0303 + "o" is two, as "São" is three).
[[nodiscard]] std::size_t displayWidth(std::string_view utf8);
// The text followed by spaces up to `width` columns (see displayWidth).
[[nodiscard]] std::string paddedTo(std::string_view utf8, std::size_t width);

}  // namespace velnor
