// Multi-line text boxes to and from files, each file in its own encoding.
#pragma once

#include <QString>
#include <string>

#include "core/encoding.h"

class QPlainTextEdit;

namespace velnor {

// The box's text as bytes in the encoding (no byte-order mark), line breaks CR LF.
std::string memoBytes(const QPlainTextEdit* box, TextEncoding encoding = TextEncoding::Windows1252);

struct LoadedFile {
  TextEncoding encoding;     // which a save of the box keeps
  int firstBrokenLine = 0;   // of a file marked UTF-8 that holds bytes that are not UTF-8; 0: none
};

// Fills the box from the file, read in its own encoding, with every lone CR and LF made CR LF,
// as one edit that undo takes back; leaves the box untouched (and raises no change) when that
// equals its text. Bytes that are not UTF-8 in a file with a UTF-8 byte-order mark show as
// U+FFFD.
LoadedFile LoadTextBox(QPlainTextEdit* box, const QString& path);

// The warning for such a file: a save would write U+FFFD in place of those bytes.
QString brokenUtf8Warning(const QString& path, int line);

// Empties the box as one edit that undo takes back; false when it was empty already.
bool ClearTextBox(QPlainTextEdit* box);

// Writes the box's text to the file in the encoding (a byte-order mark first when it has
// one), replacing the file only once the whole text is written. A character that the encoding
// cannot hold is refused before anything is written.
void SaveTextBox(const QPlainTextEdit* box, const QString& path, TextEncoding encoding = TextEncoding::Windows1252);

}  // namespace velnor
