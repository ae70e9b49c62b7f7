/*
 * Loads and saves a text box's file in one go on the calling thread. Loading detects the encoding,
 * makes the line breaks uniform, looks for bytes that are not UTF-8 and replaces the box's text
 * only when it differs; saving checks the whole text before it writes. Failures leave as
 * exceptions, so a caller gets past either call only when it succeeded.
 */
#include "ui/textboxfile.h"

#include <QPlainTextEdit>
#include <QTextDocument>

#include "core/cp1252.h"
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

std::string memoBytes(const QPlainTextEdit* box, TextEncoding encoding) {
  return boxTextToBytes(memoText(box), encoding);
}

QString brokenUtf8Warning(const QString& path, int line) {
  return QString("%1 starts as UTF-8 but holds bytes that are not UTF-8, from line %2 on. They are shown as "
                 "\uFFFD, and saving writes that character in their place.")
      .arg(path)
      .arg(line);
}

LoadedFile LoadTextBox(QPlainTextEdit* box, const QString& path) {
  FileBytes file;
  try {
    file = readWholeFile(osPath(path));
  } catch (const Failure&) {
    failWith("Cannot open file " + path);
  }
  file.end.throwIfFailed();
  const TextEncoding encoding = DetectEncoding(file.bytes);
  const std::string text = NormaliseLineBreaks(TextOf(file.bytes, encoding));
  LoadedFile loaded{encoding, 0};
  if (isUtf8(encoding) && !isValidUtf8(text)) {
    // With no broken line before the last CR LF, the loop runs out with the count on the last
    // line, which must then be the broken one: two sound lines and a broken third without a break
    // give 3.
    loaded.firstBrokenLine = 1;
    for (std::size_t start = 0, end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2, ++loaded.firstBrokenLine)
      if (!isValidUtf8(std::string_view(text).substr(start, end - start))) break;
  }
  // memoBytes gives CR LF breaks, as the normalised text has, so the two can be compared byte for
  // byte.
  if (text == memoBytes(box, encoding)) return loaded;
  // One edit replacing the whole text, so that undo brings the old text back.
  QTextCursor all(box->document());
  all.beginEditBlock();
  all.select(QTextCursor::Document);
  all.insertText(bytesToBoxText(text, encoding));
  all.endEditBlock();
  box->moveCursor(QTextCursor::Start);
  return loaded;
}

bool ClearTextBox(QPlainTextEdit* box) {
  if (box->document()->isEmpty()) return false;
  QTextCursor all(box->document());
  all.select(QTextCursor::Document);
  all.removeSelectedText();
  return true;
}

void SaveTextBox(const QPlainTextEdit* box, const QString& path, TextEncoding encoding) {
  const QString text = memoText(box);
  if (std::optional<UnwritableCharacter> bad = firstUnwritable(text, encoding)) {
    const char32_t code = bad->character.toUcs4().value(0);
    failWith(QString("Nothing was saved: the character \"%1\" (U+%2) on line %3 cannot be written in the "
                     "Windows-1252 code page of this file. Replace it and save again")
                 .arg(bad->character)
                 .arg(QString::number(static_cast<uint>(code), 16).toUpper().rightJustified(4, '0'))
                 .arg(bad->line));
  }
  std::string bytes = boxTextToBytes(text, encoding);
  // boxTextToBytes adds no byte-order mark, so it is put in front here when the encoding calls for
  // one.
  if (encoding == TextEncoding::Utf8WithBom) bytes.insert(0, kUtf8Bom);
  const WriteResult result = writeFileReplacing(osPath(path), bytes);
  if (!result) {
    if (result.stage == WriteStage::Create) failWith("Cannot create file " + path);
    throw Failure("Stream write error", osPath(path));
  }
}

}  // namespace velnor
