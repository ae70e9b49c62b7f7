/*
 * Moves text between a box and its file, with the slow work off the window's thread. Loading reads
 * and decodes the file in the background, compares the result with the box and, if they differ,
 * fills the box in steps inside one edit block; saving copies the text first, then checks, encodes
 * and writes it in the background. A cancel comes back as an empty optional or false, while a file
 * that cannot be read or written, or a character that the encoding lacks, comes back as an
 * exception.
 */
#include "ui/textboxes/textboxfile.h"

#include <QCoreApplication>
#include <QPlainTextEdit>
#include <QTextDocument>
#include <algorithm>

#include "core/relations/relations.h"

#include "core/common/failure.h"
#include "core/text/cp1252.h"
#include "core/text/textbox.h"
#include "core/text/textfile.h"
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
  return QCoreApplication::translate("velnor::TextBoxFile",
                                     "%1 starts as UTF-8 but holds bytes that are not UTF-8, from line %2 on. "
                                     "They are shown as \uFFFD, and saving writes that character in their place.")
      .arg(path)
      .arg(line);
}

namespace {

// Whether the box holds exactly the text (line breaks as LF), without converting either.
bool holdsText(const QPlainTextEdit* box, const QString& text) {
  const QString raw = memoText(box);
  if (raw.size() != text.size()) return false;
  for (qsizetype k = 0; k < raw.size(); ++k) {
    const QChar a = raw[k], b = text[k];
    if (a == b) continue;
    // The raw text marks a line break with U+2029 or U+2028 where the decoded text has LF, so
    // these count as equal; a difference of another kind ends the comparison.
    const bool aBreak = a == QChar::ParagraphSeparator || a == QChar::LineSeparator;
    if (!(aBreak && b == QChar('\n'))) return false;
  }
  return true;
}

// Characters the box takes at a time while a text goes in: a step short enough to keep the
// window answering.
constexpr qsizetype kCharactersPerStep = 1 << 20;

}  // namespace

std::optional<BoxFileText> ReadTextForBox(const QString& path, Platform& platform, QWidget* parent) {
  BoxFileText read;
  const QString name = QString::fromStdString(DocumentName(path.toStdString()));
  if (!platform.runInBackground(
          parent, QCoreApplication::translate("velnor::TextBoxFile", "Reading %1...").arg(name),
          [&](const std::atomic<bool>&) {
            FileBytes file;
            try {
              file = readWholeFile(osPath(path));
            } catch (const Failure&) {
              failWith(QCoreApplication::translate("velnor::TextBoxFile", "Cannot open file %1").arg(path));
            }
            // An error in the middle of reading is kept in file.end and thrown here, outside the
            // catch above, so that its own message is not replaced by the one about opening.
            file.end.throwIfFailed();
            const TextEncoding encoding = detectEncoding(file.bytes);
            std::string bytes = normaliseLineBreaks(TextOf(file.bytes, encoding));
            // The normalised text is a string of its own, so the file's bytes are freed before the
            // conversion adds another copy of a long text.
            file.bytes = std::string();
            read.encoding = encoding;
            if (isUtf8(encoding) && !isValidUtf8(bytes)) {
              // Counting starts at 1 and goes up past each sound line. If no line ended by CR LF
              // is broken, the bad bytes lie after the last break and the count already names that
              // line: a sound line, CR LF and a lone byte FF give 2.
              read.firstBrokenLine = 1;
              for (std::size_t start = 0, end; (end = bytes.find("\r\n", start)) != std::string::npos;
                   start = end + 2, ++read.firstBrokenLine)
                if (!isValidUtf8(std::string_view(bytes).substr(start, end - start))) break;
            }
            read.text = bytesToBoxText(bytes, encoding);
          }))
    return std::nullopt;
  return read;
}

bool FillTextBox(QPlainTextEdit* box, const QString& text, Platform& platform, const QString& progressText) {
  // One edit replacing the whole text, so that undo brings the old text back; a cancel takes
  // the part already in back out.
  QTextDocument* document = box->document();
  const bool undoable = document->isUndoRedoEnabled();
  // Without an undo history a cancel has nothing to undo, so the old text is copied beforehand;
  // with one, the copy is spared.
  const QString old = undoable ? QString() : memoText(box);
  QTextCursor all(document);
  all.beginEditBlock();
  all.select(QTextCursor::Document);
  all.removeSelectedText();
  qsizetype at = 0;
  // A widget is filled on the window's thread only; in steps, so that a long text keeps the
  // progress box answering.
  const bool filled = platform.runInSteps(box->window(), progressText, [&] {
    // A text of 2,500,000 characters goes in as 1,048,576 twice and then 402,848; a step ending on
    // the first half of a surrogate pair takes one more. An empty text takes one step that inserts
    // nothing.
    qsizetype step = std::min(kCharactersPerStep, text.size() - at);
    if (at + step < text.size() && text[at + step - 1].isHighSurrogate()) ++step;  // never half a character
    all.insertText(text.mid(at, step));
    at += step;
    return at < text.size();
  });
  all.endEditBlock();
  if (!filled) {
    if (undoable) {
      document->undo();
      // Otherwise redo would bring the partly filled text back.
      document->clearUndoRedoStacks(QTextDocument::RedoStack);
    } else {
      all.select(QTextCursor::Document);
      all.insertText(old);
    }
    return false;
  }
  box->moveCursor(QTextCursor::Start);
  return true;
}

std::optional<LoadedFile> LoadTextBox(QPlainTextEdit* box, const QString& path, Platform& platform) {
  // Reading and converting run off the window's thread; filling the box runs on it, in steps.
  std::optional<BoxFileText> read = ReadTextForBox(path, platform, box->window());
  if (!read) return std::nullopt;
  const LoadedFile loaded{read->encoding, read->firstBrokenLine};
  // The encoding is handed back even when the box stays untouched, since the same text can come
  // from files in different encodings.
  if (holdsText(box, read->text)) return loaded;
  const QString name = QString::fromStdString(DocumentName(path.toStdString()));
  if (!FillTextBox(box, read->text, platform,
                   QCoreApplication::translate("velnor::TextBoxFile", "Opening %1...").arg(name)))
    return std::nullopt;
  return loaded;
}

bool ClearTextBox(QPlainTextEdit* box) {
  if (box->document()->isEmpty()) return false;
  QTextCursor all(box->document());
  all.select(QTextCursor::Document);
  all.removeSelectedText();
  return true;
}

bool SaveTextBox(const QPlainTextEdit* box, const QString& path, Platform& platform, TextEncoding encoding) {
  // Copied on the calling thread: the background work uses this copy and never touches the widget.
  const QString text = memoText(box);
  struct Cancelled {};
  bool finished = false;
  try {
    finished = platform.runInBackground(
        box->window(),
        QCoreApplication::translate("velnor::TextBoxFile", "Saving %1...")
            .arg(QString::fromStdString(DocumentName(path.toStdString()))),
        [&](const std::atomic<bool>& cancel) {
          if (std::optional<UnwritableCharacter> bad = firstUnwritable(text, encoding)) {
            // toUcs4 joins a surrogate pair into one code point, and the number is padded to four
            // digits: Greek alpha shows as U+03B1.
            const char32_t code = bad->character.toUcs4().value(0);
            failWith(QCoreApplication::translate("velnor::TextBoxFile",
                                                 "Nothing was saved: the character \"%1\" (U+%2) on line %3 cannot be "
                                                 "written in the Windows-1252 code page of this file. Replace it and "
                                                 "save again")
                         .arg(bad->character)
                         .arg(QString::number(static_cast<uint>(code), 16).toUpper().rightJustified(4, '0'))
                         .arg(bad->line));
          }
          std::string bytes(byteOrderMarkOf(encoding));
          bytes += boxTextToBytes(text, encoding);
          // Written in pieces, so that Cancel stops it; the file in place stays as it was.
          const WriteResult result = writeFileReplacing(osPath(path), [&](ByteSink& sink) {
            constexpr std::size_t kPiece = 1 << 20;
            for (std::size_t at = 0; at < bytes.size(); at += kPiece) {
              // The exception leaves the write before the next piece of 1 MiB goes out, and the
              // catch below turns it into false.
              if (cancel) throw Cancelled{};
              sink.write(std::string_view(bytes).substr(at, kPiece));
            }
          });
          if (!result) {
            if (result.stage == WriteStage::Create)
              failWith(QCoreApplication::translate("velnor::TextBoxFile", "Cannot create file %1").arg(path));
            throw Failure(QCoreApplication::translate("velnor::TextBoxFile", "Stream write error").toStdString(),
                          osPath(path));
          }
        });
  } catch (const Cancelled&) {
    return false;
  }
  return finished;
}

}  // namespace velnor
