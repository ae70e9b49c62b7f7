// Multi-line text boxes to and from files.
#pragma once

#include <QString>
#include <string>

class QPlainTextEdit;

namespace velnor {

// The box's text as bytes, line breaks CR LF, every character as the box holds it.
std::string memoBytes(const QPlainTextEdit* box);

// Fills the box from the file with every lone CR and LF made CR LF, as one edit that undo
// takes back; leaves the box untouched (and raises no change) when that equals its text.
void LoadTextBox(QPlainTextEdit* box, const QString& path);

// Writes the box's text to the file byte for byte, replacing the file only once the whole
// text is written. A character that Windows-1252 cannot hold is refused before anything is
// written.
void SaveTextBox(const QPlainTextEdit* box, const QString& path);

}  // namespace velnor
