/*
 * Keeps the encoding of a box in step with undo and redo by noting, in a map keyed by the
 * document's count of undo steps, which encoding holds from that count on. Opening, clearing and
 * replacing change the box first and call set afterwards, because the note belongs to the count
 * that the edit leaves behind. Saving asks current for the encoding.
 */
#include "ui/textboxes/boxencoding.h"

#include <QPlainTextEdit>
#include <QTextCursor>
#include <QTextDocument>

#include "ui/textboxes/textboxfile.h"
#include "ui/windowservices.h"

namespace velnor {

BoxEncoding::BoxEncoding(QPlainTextEdit* box) : QObject(box), m_box(box), m_document(box->document()) {
  // A new edit drops the steps that could have been redone, and what they had set.
  connect(m_document, &QTextDocument::undoCommandAdded, this,
          [this] { m_changes.erase(m_changes.lower_bound(m_document->availableUndoSteps()), m_changes.end()); });
}

TextEncoding BoxEncoding::current() const {
  // With notes at 3 and 8, a count of 5 finds the one at 3; a count of 2 finds none, hence
  // Windows-1252.
  auto after = m_changes.upper_bound(m_document->availableUndoSteps());
  return after == m_changes.begin() ? TextEncoding::Windows1252 : std::prev(after)->second;
}

bool BoxEncoding::open(const QString& path, WindowServices& window) {
  const std::optional<LoadedFile> loaded = LoadTextBox(m_box, path, window.platform());
  if (!loaded) return false;
  set(loaded->encoding);
  if (loaded->firstBrokenLine)
    window.showMessage(brokenUtf8Warning(path, loaded->firstBrokenLine), MessageIcon::Warning);
  return true;
}

bool BoxEncoding::save(const QString& path, Platform& platform) const {
  return SaveTextBox(m_box, path, platform, current());
}

bool BoxEncoding::clear() {
  const bool cleared = ClearTextBox(m_box);
  set(TextEncoding::Windows1252);
  return cleared;
}

void BoxEncoding::replace(const QString& text, TextEncoding encoding) {
  QTextCursor all(m_document);
  all.select(QTextCursor::Document);
  all.insertText(text);
  set(encoding);
}

void BoxEncoding::set(TextEncoding encoding) { m_changes[m_document->availableUndoSteps()] = encoding; }

}  // namespace velnor
