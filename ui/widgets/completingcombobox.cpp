/*
 * Completes typing in an editable combo box. A key press arrives through the filter on the line
 * edit or through the box's own handler, and both pass it to completeTyping. True means the text
 * is already updated and the key must go no further; false leaves the key to Qt's normal editing.
 */
#include "ui/widgets/completingcombobox.h"

#include <QKeyEvent>
#include <QLineEdit>

namespace velnor {

CompletingComboBox::CompletingComboBox(QWidget* parent) : QComboBox(parent) {
  setEditable(true);
  setInsertPolicy(QComboBox::NoInsert);
  setCompleter(nullptr);
  setMaxVisibleItems(8);  // the drop-down shows eight items, as the design has it
  lineEdit()->installEventFilter(this);
}

void CompletingComboBox::clearChosenItem() {
  if (currentIndex() < 0) return;
  QLineEdit* edit = lineEdit();
  const QString text = edit->text();
  const int cursor = edit->cursorPosition();
  const int selectionStart = edit->selectionStart();
  const int selectionLength = static_cast<int>(edit->selectedText().size());
  // Changing the index rewrites the edit text, so text, caret and selection are saved first and
  // put back with the edit's signals held.
  const QSignalBlocker blocker(edit);
  setCurrentIndex(-1);
  edit->setText(text);
  if (selectionStart >= 0) {
    // Keep the selection running the same way, so the caret stays where it was.
    if (cursor == selectionStart)
      edit->setSelection(selectionStart + selectionLength, -selectionLength);
    else
      edit->setSelection(selectionStart, selectionLength);
  } else {
    edit->setCursorPosition(cursor);
  }
}

int CompletingComboBox::findCompletion(const QString& prefix) const {
  for (int i = 0; i < count(); ++i)
    if (itemText(i).startsWith(prefix, Qt::CaseInsensitive)) return i;
  return -1;
}

bool CompletingComboBox::eventFilter(QObject* watched, QEvent* event) {
  if (watched != lineEdit() || event->type() != QEvent::KeyPress) return QComboBox::eventFilter(watched, event);
  return completeTyping(static_cast<QKeyEvent*>(event));
}

void CompletingComboBox::keyPressEvent(QKeyEvent* event) {
  if (completeTyping(event)) {
    event->accept();
    return;
  }
  QComboBox::keyPressEvent(event);
}

bool CompletingComboBox::completeTyping(QKeyEvent* key) {
  if (key->key() == Qt::Key_Backspace) {
    clearChosenItem();
    return false;  // the line edit removes the selection or the character before the caret
  }
  const QString typed = key->text();
  if (typed.isEmpty() || key->key() == Qt::Key_Tab || key->key() == Qt::Key_Escape ||
      key->modifiers().testFlag(Qt::ControlModifier))
    return false;
  // Enter, for instance, carries a control character as its text; such keys stay with the default
  // handling.
  for (QChar c : typed)
    if (!c.isPrint()) return false;

  QLineEdit* edit = lineEdit();
  const QString text = edit->text();
  // A selected rest from the last completion is replaced: "Cause" with "use" selected, then "u"
  // typed, gives "Cau".
  const QString candidate = (edit->hasSelectedText() ? text.left(edit->selectionStart()) : text) + typed;
  const int found = findCompletion(candidate);
  if (found < 0) {
    clearChosenItem();
    return false;
  }
  // This puts the item's own text in the edit, so it must come before the typed text is set.
  setCurrentIndex(found);
  const QString item = itemText(found);
  // The typed letter case is kept: "ca" matching "Cause" shows "cause" with "use" selected.
  edit->setText(candidate + item.mid(candidate.size()));
  edit->setSelection(static_cast<int>(candidate.size()), static_cast<int>(item.size() - candidate.size()));
  return true;
}

}  // namespace velnor
