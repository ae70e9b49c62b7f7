// Multi-line text boxes to and from files, each file in its own encoding.
#pragma once

#include <QString>
#include <optional>
#include <string>

#include "core/text/encoding.h"

class QPlainTextEdit;
class QWidget;

namespace velnor {
class Platform;
}

namespace velnor {

// The box's text as bytes in the encoding (no byte-order mark), line breaks CR LF.
std::string memoBytes(const QPlainTextEdit* box, TextEncoding encoding = TextEncoding::Windows1252);

struct LoadedFile {
  TextEncoding encoding;    // which a save of the box keeps
  int firstBrokenLine = 0;  // of a file marked UTF-8 that holds bytes that are not UTF-8; 0: none
};

// A file read for a box: its text with line breaks as the box holds them, and its encoding.
struct BoxFileText {
  QString text;
  TextEncoding encoding = TextEncoding::Windows1252;
  int firstBrokenLine = 0;  // as in LoadedFile
};

// Reads a file in its own encoding, off the window's thread with a progress box after half a
// second; nothing when the judge cancelled.
std::optional<BoxFileText> ReadTextForBox(const QString& path, Platform& platform, QWidget* parent);

// Replaces the box's whole text as one edit, in steps with a progress box after half a second;
// false when the judge cancelled, and then the box holds its old text again.
bool FillTextBox(QPlainTextEdit* box, const QString& text, Platform& platform, const QString& progressText);

// Fills the box from the file, read in its own encoding, with every lone CR and LF made CR LF,
// as one edit that undo takes back; leaves the box untouched (and raises no change) when that
// equals its text. Bytes that are not UTF-8 in a file with a UTF-8 byte-order mark show as
// U+FFFD.
// Reading runs off the window's thread and filling the box in steps, each with a progress box
// after half a second; nothing when the judge cancelled, and then the box is as it was.
std::optional<LoadedFile> LoadTextBox(QPlainTextEdit* box, const QString& path, Platform& platform);

// The warning for such a file: a save would write U+FFFD in place of those bytes.
QString brokenUtf8Warning(const QString& path, int line);

// Empties the box as one edit that undo takes back; false when it was empty already.
bool ClearTextBox(QPlainTextEdit* box);

// Writes the box's text to the file in the encoding (a byte-order mark first when it has
// one), replacing the file only once the whole text is written. A character that the encoding
// cannot hold is refused before anything is written.
// The work runs off the window's thread, with a progress box after half a second; false when
// the judge cancelled, and then the file is as it was.
bool SaveTextBox(const QPlainTextEdit* box, const QString& path, Platform& platform,
                 TextEncoding encoding = TextEncoding::Windows1252);

}  // namespace velnor
