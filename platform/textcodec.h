// Conversion between the bytes of texts (Windows-1252 unless told otherwise) and the widgets'
// Unicode text.
#pragma once

#include <QString>
#include <optional>
#include <string>
#include <string_view>

#include "core/text/encoding.h"

namespace velnor {

QString toQString(std::string_view bytes);
QString toQString(std::string_view text, TextEncoding encoding);

// Bytes for a text; characters the code page cannot hold become "?".
std::string toBytes(const QString& text);
std::string toBytes(const QString& text, TextEncoding encoding);

struct UnwritableCharacter {
  QString character;
  int line = 1;  // 1-based line of the text on which it stands
};

// The first character of the text that the encoding cannot hold, if any (UTF-8 holds all).
std::optional<UnwritableCharacter> firstUnwritable(const QString& text,
                                                   TextEncoding encoding = TextEncoding::Windows1252);

// A multi-line text box's text as bytes (every line or paragraph separator becomes CR LF), and
// back. No byte-order mark either way.
std::string boxTextToBytes(const QString& text, TextEncoding encoding = TextEncoding::Windows1252);
QString bytesToBoxText(std::string_view bytes, TextEncoding encoding = TextEncoding::Windows1252);
// The length in UTF-16 units of the box text of bytes that boxTextToBytes gave (valid UTF-8
// in a UTF-8 encoding).
std::size_t boxTextLength(std::string_view bytes, TextEncoding encoding);

// The operating system's form of a path, and back.
std::string osPath(const QString& path);
QString fromOsPath(const std::string& path);

}  // namespace velnor
