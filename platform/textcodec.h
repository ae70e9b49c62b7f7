// Conversion between Windows-1252 bytes and the widgets' Unicode text.
#pragma once

#include <QString>
#include <optional>
#include <string>
#include <string_view>

namespace velnor {

QString toQString(std::string_view bytes);

// Bytes for a text; characters the code page cannot hold become "?".
std::string toBytes(const QString& text);

struct UnwritableCharacter {
  QString character;
  int line = 1;  // 1-based line of the text on which it stands
};

// The first character of the text that the code page cannot hold, if any.
std::optional<UnwritableCharacter> firstUnwritable(const QString& text);

// A multi-line text box's text as bytes (every line or paragraph separator becomes CR LF), and
// back.
std::string boxTextToBytes(const QString& text);
QString bytesToBoxText(std::string_view bytes);

// The operating system's form of a path, and back.
std::string osPath(const QString& path);
QString fromOsPath(const std::string& path);

}  // namespace velnor
