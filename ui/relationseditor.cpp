#include "ui/relationseditor.h"

#include <QAction>
#include <QKeyEvent>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextDocument>

#include "core/encoding.h"
#include "core/textbox.h"
#include "platform/textcodec.h"
#include "ui/textboxfile.h"
#include "ui/windowservices.h"

namespace velnor {

namespace {

// Characters up to which typing is taken into the document at every key; past them, once
// typing pauses, since taking it in reads the whole text.
constexpr int kTakeAtOnce = 500000;

bool isUndoKey(const QKeyEvent* key) { return key->matches(QKeySequence::Undo); }
bool isRedoKey(const QKeyEvent* key) {
  return key->matches(QKeySequence::Redo) ||
         key->keyCombination() == QKeyCombination(Qt::ControlModifier | Qt::ShiftModifier, Qt::Key_Z);
}

}  // namespace

RelationsEditor::RelationsEditor(QPlainTextEdit* box, QObject* parent) : QObject(parent), m_box(box) {
  // The document keeps the history: the box's own would undo typing but not Include.
  box->document()->setUndoRedoEnabled(false);
  box->installEventFilter(this);
  box->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(box, &QWidget::customContextMenuRequested, this, &RelationsEditor::showContextMenu);
  connect(box->document(), &QTextDocument::contentsChanged, this, &RelationsEditor::boxEdited);
  m_pause.setSingleShot(true);
  m_pause.setInterval(300);
  connect(&m_pause, &QTimer::timeout, this, [this] {
    takeHandEdit();
    emit changed();
  });
}

const RelationsDocument& RelationsEditor::document() {
  flush();
  return m_document;
}

QString RelationsEditor::filePath() const { return QString::fromStdString(m_document.path()); }

bool RelationsEditor::flush() {
  if (!m_pause.isActive()) return false;
  m_pause.stop();
  takeHandEdit();
  emit changed();
  return true;
}

void RelationsEditor::boxEdited() {
  if (m_showing) return;
  if (m_box->document()->characterCount() > kTakeAtOnce) {
    m_pause.start();
    return;
  }
  m_pause.stop();
  takeHandEdit();
  emit changed();
}

void RelationsEditor::takeHandEdit() {
  const std::string now = memoBytes(m_box, m_document.encoding());
  const std::string& was = m_document.text();
  // The edit is what lies between the common beginning and the common end.
  const std::size_t shorter = std::min(now.size(), was.size());
  std::size_t head = 0;
  while (head < shorter && now[head] == was[head]) ++head;
  std::size_t tail = 0;
  while (tail < shorter - head && now[now.size() - 1 - tail] == was[was.size() - 1 - tail]) ++tail;
  // A CR LF is one character of the box: never cut one in two.
  if (head > 0 && head < was.size() && was[head - 1] == '\r' && was[head] == '\n') --head;
  if (tail > 0 && was.size() - tail > head && was[was.size() - tail - 1] == '\r' && was[was.size() - tail] == '\n')
    --tail;
  if (head == now.size() && head == was.size()) return;
  m_document.replace(head, was.size() - head - tail, now.substr(head, now.size() - head - tail));
}

void RelationsEditor::show(const std::vector<TextChange>& changes, std::shared_ptr<const std::string> before) {
  if (changes.empty()) {
    emit changed();  // the encoding alone may have changed
    return;
  }
  const TextEncoding encoding = m_document.encoding();
  m_showing = true;
  QTextDocument* text = m_box->document();
  // The box holds the text the changes were made to; each change is found in it by counting
  // the units of the bytes before it.
  std::string bytes = before ? *before : std::string();
  for (const TextChange& change : changes) {
    QTextCursor cursor(text);
    const int end = text->characterCount() - 1;
    if (!before || change.offset >= bytes.size()) {
      cursor.setPosition(end);  // at the end, where Include appends: nothing to count
    } else {
      const std::string_view all(bytes);
      const auto at = static_cast<int>(boxTextLength(all.substr(0, change.offset), encoding));
      const auto removed = static_cast<int>(boxTextLength(all.substr(change.offset, change.removed), encoding));
      cursor.setPosition(std::min(at, end));
      cursor.setPosition(std::min(at + removed, end), QTextCursor::KeepAnchor);
    }
    cursor.insertText(bytesToBoxText(change.inserted, encoding));
    if (before) bytes.replace(change.offset, change.removed, change.inserted);
  }
  m_showing = false;
  emit changed();
}

bool RelationsEditor::open(const QString& path, WindowServices& window) {
  flush();
  Platform& platform = window.platform();
  std::optional<BoxFileText> read = ReadTextForBox(path, platform, m_box->window());
  if (!read) return false;
  // The document holds the text as the box shows it (a byte that is not UTF-8 as U+FFFD).
  std::string bytes = boxTextToBytes(read->text, read->encoding);
  if (bytes != m_document.text()) {
    m_showing = true;
    const bool filled = FillTextBox(m_box, read->text, platform,
                                    QString("Opening %1...").arg(QString::fromStdString(DocumentName(path.toStdString()))));
    m_showing = false;
    if (!filled) return false;
  }
  m_document.open(std::move(bytes), read->encoding, path.toStdString());
  emit changed();
  emit fileChanged();
  if (read->firstBrokenLine)
    window.showMessage(brokenUtf8Warning(path, read->firstBrokenLine), MessageIcon::Warning);
  return true;
}

bool RelationsEditor::save(const QString& path, Platform& platform) {
  flush();
  if (!SaveTextBox(m_box, path, platform, m_document.encoding())) return false;
  m_document.markSaved(path.toStdString());
  emit fileChanged();
  return true;
}

void RelationsEditor::restore(const std::string& path, const std::string& fileText, const QString& recovered,
                              TextEncoding encoding) {
  flush();
  const TextEncoding fileEncoding = DetectEncoding(fileText);
  const std::string opened =
      boxTextToBytes(bytesToBoxText(NormaliseLineBreaks(TextOf(fileText, fileEncoding)), fileEncoding), fileEncoding);
  std::shared_ptr<const std::string> before = m_document.sharedText();
  show(m_document.open(opened, fileEncoding, path), before);
  before = m_document.sharedText();
  show(m_document.replaceAll(boxTextToBytes(recovered, encoding), encoding), before);
}

void RelationsEditor::appendRecords(const std::vector<std::string>& records) {
  flush();
  show(m_document.appendRecords(records), nullptr);  // at the end: no text to count in
}

void RelationsEditor::deleteRecords(const std::vector<std::size_t>& lines) {
  flush();
  std::shared_ptr<const std::string> before = m_document.sharedText();
  show(m_document.deleteRecords(lines), before);
}

void RelationsEditor::clear() {
  flush();
  std::shared_ptr<const std::string> before = m_document.sharedText();
  show(m_document.clear(), before);
}

void RelationsEditor::undo() {
  flush();
  std::shared_ptr<const std::string> before = m_document.sharedText();
  show(m_document.undo(), before);
}

void RelationsEditor::redo() {
  flush();
  std::shared_ptr<const std::string> before = m_document.sharedText();
  show(m_document.redo(), before);
}

bool RelationsEditor::eventFilter(QObject* watched, QEvent* event) {
  if (watched == m_box && (event->type() == QEvent::ShortcutOverride || event->type() == QEvent::KeyPress)) {
    const auto* key = static_cast<QKeyEvent*>(event);
    const bool undoKey = isUndoKey(key), redoKey = isRedoKey(key);
    if (undoKey || redoKey) {
      if (event->type() == QEvent::ShortcutOverride) {
        event->accept();  // the box's key, not a shortcut of the window
      } else if (!m_box->isReadOnly()) {
        undoKey ? undo() : redo();
      }
      return true;
    }
  }
  return QObject::eventFilter(watched, event);
}

void RelationsEditor::showContextMenu(const QPoint& at) {
  QMenu* menu = m_box->createStandardContextMenu(at);
  // The box's own Undo and Redo would find an empty history: they go to the document's.
  const RelationsDocument& doc = document();
  for (QAction* action : menu->actions()) {
    if (action->objectName() != "edit-undo" && action->objectName() != "edit-redo") continue;
    const bool isUndo = action->objectName() == "edit-undo";
    action->disconnect();
    action->setEnabled(isUndo ? doc.canUndo() : doc.canRedo());
    connect(action, &QAction::triggered, this, isUndo ? &RelationsEditor::undo : &RelationsEditor::redo);
  }
  menu->setAttribute(Qt::WA_DeleteOnClose);
  menu->popup(m_box->mapToGlobal(at));
}

}  // namespace velnor
