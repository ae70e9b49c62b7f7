#include "ui/textboxfile.h"

#include <QPlainTextEdit>
#include <QTextDocument>

#include "core/failure.h"
#include "core/textbox.h"
#include "core/textfile.h"
#include "platform/textcodec.h"
#include "ui/windowservices.h"

namespace velnor {

namespace {

// The raw text keeps no-break spaces, which the plain text would turn into blanks.
QString memoText(const QPlainTextEdit* box) { return box->document()->toRawText(); }

}  // namespace

std::string memoBytes(const QPlainTextEdit* box) { return boxTextToBytes(memoText(box)); }

void LoadTextBox(QPlainTextEdit* box, const QString& path) {
  FileBytes file;
  try {
    file = readWholeFile(osPath(path));
  } catch (const Failure&) {
    failWith("Cannot open file " + path);
  }
  file.end.throwIfFailed();
  const std::string text = NormaliseLineBreaks(file.bytes);
  if (text == memoBytes(box)) return;
  // One edit replacing the whole text, so that undo brings the old text back.
  QTextCursor all(box->document());
  all.beginEditBlock();
  all.select(QTextCursor::Document);
  all.insertText(bytesToBoxText(text));
  all.endEditBlock();
  box->moveCursor(QTextCursor::Start);
}

void SaveTextBox(const QPlainTextEdit* box, const QString& path) {
  const QString text = memoText(box);
  if (std::optional<UnwritableCharacter> bad = firstUnwritable(text)) {
    const char32_t code = bad->character.toUcs4().value(0);
    failWith(QString("Nothing was saved: the character \"%1\" (U+%2) on line %3 cannot be written in the "
                     "Windows-1252 code page of this file. Replace it and save again")
                 .arg(bad->character)
                 .arg(QString::number(static_cast<uint>(code), 16).toUpper().rightJustified(4, '0'))
                 .arg(bad->line));
  }
  const WriteResult result = writeFileReplacing(osPath(path), boxTextToBytes(text));
  if (!result) {
    if (result.stage == WriteStage::Create) failWith("Cannot create file " + path);
    throw Failure("Stream write error", osPath(path));
  }
}

}  // namespace velnor
