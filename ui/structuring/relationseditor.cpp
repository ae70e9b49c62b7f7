#include "ui/structuring/relationseditor.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextDocument>
#include <cerrno>
#include <utility>

#include "core/common/failure.h"
#include "core/relations/keptfile.h"
#include "core/text/cp1252.h"
#include "core/text/encoding.h"
#include "core/text/textbox.h"
#include "core/text/textfile.h"
#include "platform/textcodec.h"
#include "platform/translations.h"
#include "ui/textboxes/textboxfile.h"
#include "ui/windowservices.h"

namespace velnor {

namespace {

// Characters up to which typing is taken into the document at every key; past them, once
// typing pauses, since taking it in reads the whole text.
constexpr int kTakeAtOnce = 500000;
// How soon a change is saved to a project's file, and how soon a failed save is tried again.
constexpr int kSaveAfterChangeMs = 200;
constexpr int kRetryAfterFailureMs = 2000;

bool isUndoKey(const QKeyEvent* key) { return key->matches(QKeySequence::Undo); }
bool isRedoKey(const QKeyEvent* key) {
  return key->matches(QKeySequence::Redo) ||
         key->keyCombination() == QKeyCombination(Qt::ControlModifier | Qt::ShiftModifier, Qt::Key_Z);
}

}  // namespace

RelationsEditor::~RelationsEditor() {
  // A save under way ends before the window goes: its lock and its file are not left half done.
  if (m_writing.valid()) m_writing.wait();
}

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
  m_keep.setSingleShot(true);
  m_keep.setInterval(kSaveAfterChangeMs);
  connect(&m_keep, &QTimer::timeout, this, &RelationsEditor::autosave);
  // A record kept back while it was typed is saved once the cursor leaves its line.
  connect(box, &QPlainTextEdit::cursorPositionChanged, this, [this] {
    if (m_heldBack && m_box->textCursor().blockNumber() != *m_heldBack && !m_keep.isActive()) m_keep.start();
  });
  connect(this, &RelationsEditor::changed, this, [this] {
    if (keepsSaved() && !m_keep.isActive()) m_keep.start();
  });
}

bool RelationsEditor::keepSavedTo(const QString& path, WindowServices& window, KeptFileGuard* guard) {
  if (!saveKept() && !letUnsavedGo(window)) return false;
  m_keptFile.clear();
  m_guard = guard;
  if (QFileInfo::exists(path)) {
    if (!open(path, window)) return false;
  } else {
    // A new file: UTF-8, so that any name or type a judge writes can be kept.
    flush();
    const std::shared_ptr<const std::string> before = m_document.sharedText();
    const TextEncoding encoding = m_document.encoding();
    show(m_document.open({}, TextEncoding::Utf8, path.toStdString()), before, encoding);
    emit fileChanged();
  }
  m_keptFile = path;
  m_keptWindow = &window;
  m_heldBack.reset();
  knowKeptFile();
  // A project's file may number other segmentations than the text it replaced (another cluster's,
  // or one a remap moved): undo never brings that text back into it.
  if (m_guard) m_document.forgetHistory();
  // Parsed now, with the opening, rather than at the first Include.
  (void)m_document.snapshot();
  return true;
}

bool RelationsEditor::stopKeepingSaved(WindowServices* askIfUnsaved) {
  if (!saveKept() && askIfUnsaved && !letUnsavedGo(*askIfUnsaved)) return false;
  m_keptFile.clear();
  m_keptWindow = nullptr;
  m_guard = nullptr;
  keptSaveSucceeded();  // what failed to be saved there is no longer the box's concern
  return true;
}

bool RelationsEditor::letUnsavedGo(WindowServices& window) {
  return window.ask(m_keptFailure + "\n\n" + tr("Go on anyway and let the unsaved relations go?"), Answer::No) ==
         Answer::Yes;
}

bool RelationsEditor::saveKept() { return saveKept(KeptSave::Whole); }

bool RelationsEditor::saveKept(KeptSave how) {
  m_keep.stop();
  if (!keepsSaved()) return true;
  if (how == KeptSave::Whole) {
    m_saves.finish();  // the save under way ends first: saves go one at a time, in order
  } else if (m_saving) {
    m_saveWhenDone = true;  // the window never waits for the disk: saved again once that save ends
    return true;
  }
  for (bool again = false;; again = true) {
    const SaveStart started = startSave(how);
    if (started != SaveStart::Started) return started == SaveStart::Nothing;
    if (how == KeptSave::ButLineBeingTyped) return true;  // its end is delivered later
    m_saves.finish();
    // A file that was not as known is read and saved again, once.
    if (m_lastSave != SaveEnd::NotAsKnown || again) return m_lastSave == SaveEnd::Saved;
  }
}

RelationsEditor::SaveStart RelationsEditor::startSave(KeptSave how) {
  m_keep.stop();
  flush();
  if (!m_document.isModified()) {
    keptSaveSucceeded();
    return SaveStart::Nothing;
  }
  const std::string path = osPath(m_keptFile);
  m_waiting = false;
  KeptFileGuard::Turn turn;  // holds the project's lock, for a project's file, until the save ends
  if (m_guard) {
    try {
      turn = m_guard->beginSave();
    } catch (const Failure& failure) {
      keptSaveRefused(translateCoreMessage(QString::fromStdString(failure.what())));
      return SaveStart::Failed;
    }
    if (!turn.wait.isEmpty()) {
      keptSaveWaits(turn.wait);
      return SaveStart::Failed;
    }
    if (turn.renumber) renumberKept(turn.renumber);
  }
  // Never over a version this window did not read: records another writer appended are taken
  // in first; anything else stops the save.
  if (!takeInOtherWriters(path)) return SaveStart::Failed;
  const std::shared_ptr<const RelationsSnapshot> now = m_document.snapshot();
  // A record the judge is typing is kept back (it stays in the box and the recovery file)
  // until it is complete or the cursor leaves it.
  m_heldBack.reset();
  std::optional<ByteRange> typing;
  if (how == KeptSave::ButLineBeingTyped) {
    typing = lineBeingTyped(now->bytes(), now->parsed.malformed, m_box->textCursor().blockNumber() + 1);
    if (typing) m_heldBack = m_box->textCursor().blockNumber();
  }
  // The bytes to save: the byte-order mark, then the text (without a line kept back). Compared
  // with what the file holds as they stand: an append copies only what it adds.
  const std::string_view bom = byteOrderMarkOf(m_document.encoding());
  std::string withoutTyping;
  std::string_view text(now->bytes());
  if (typing) {
    withoutTyping.reserve(text.size());
    withoutTyping += text.substr(0, typing->begin);
    withoutTyping += text.substr(typing->end);
    text = withoutTyping;
  }
  const std::size_t size = bom.size() + text.size();
  const auto beginsThem = [&](std::string_view bytes) {
    if (bytes.size() > size) return false;
    const std::size_t inMark = std::min(bytes.size(), bom.size());
    return bytes.substr(0, inMark) == bom.substr(0, inMark) && text.starts_with(bytes.substr(inMark));
  };
  const bool knownBegins = m_keptKnown && beginsThem(*m_keptKnown);
  if (knownBegins && m_keptKnown->size() == size) {
    savedAs(now, m_heldBack.has_value());
    return SaveStart::Nothing;
  }
  QDir().mkpath(QFileInfo(m_keptFile).absolutePath());
  std::function<void()> beside;
  if (m_guard) try {
      beside = m_guard->beforeWrite();
    } catch (const Failure& failure) {
      keptSaveFailed(failure);
      return SaveStart::Failed;
    }
  // What the file holds gains bytes at its end only: they are appended; anything else replaces
  // it whole, here, as every save did, so that a kill in the middle leaves the file as it was.
  const bool heldBack = m_heldBack.has_value();
  if (!knownBegins || !m_keptStamp.exists) {
    try {
      if (beside) beside();
    } catch (const Failure& failure) {
      keptSaveFailed(failure);
      return SaveStart::Failed;
    }
    std::string whole(bom);
    whole += text;
    if (const WriteResult written = writeFileReplacing(path, whole); !written) {
      keptSaveFailed(written.osError);
      return SaveStart::Failed;
    }
    m_keptKnown = std::move(whole);
    m_keptStamp = stampOf(path);
    savedAs(now, heldBack);
    return SaveStart::Nothing;
  }
  // An append: what is kept beside the file (the progress file, replaced whole and synced) is
  // written on the saving thread first, holding the turn's lock; then the bytes are appended and
  // synced once that is done, and the window takes in the file as it is then, at that moment.
  Append append;
  append.knownSize = m_keptKnown->size();
  append.knownTail =
      m_keptKnown->substr(append.knownSize - std::min<std::size_t>(kAppendTailCompared, append.knownSize));
  append.added = append.knownSize < bom.size() ? std::string(bom.substr(append.knownSize)) + std::string(text)
                                               : std::string(text.substr(append.knownSize - bom.size()));
  append.knownStamp = m_keptStamp;
  append.lock = std::make_shared<std::optional<ProjectLock>>(std::move(turn.lock));
  append.saved = now;
  append.sayFailure = how == KeptSave::ButLineBeingTyped;
  append.heldBack = heldBack;
  auto ended = std::make_shared<std::promise<void>>();
  m_writing = ended->get_future().share();
  m_saving = true;
  m_saveWhenDone = false;
  auto shared = std::make_shared<const Append>(std::move(append));
  m_saves.start(
      [beside, ended](const std::atomic<bool>&) {
        struct AtEnd {
          const std::shared_ptr<std::promise<void>>& ended;
          ~AtEnd() { ended->set_value(); }
        } atEnd{ended};
        std::optional<Failure> failed;
        try {
          if (beside) beside();
        } catch (const Failure& failure) {
          failed = failure;
        }
        return failed;
      },
      [this, shared](std::optional<Failure> failed) { appendAfterBeside(*shared, failed); },
      [this, shared](std::exception_ptr) { appendAfterBeside(*shared, Failure(fileErrorMessage(ENOMEM))); });
  return SaveStart::Started;
}

void RelationsEditor::appendAfterBeside(const Append& append, const std::optional<Failure>& failed) {
  m_saving = false;
  const bool saveAgain = std::exchange(m_saveWhenDone, false);
  if (!keepsSaved()) return;
  AppendResult appended;
  if (!failed)
    appended =
        appendToKeptFile(osPath(m_keptFile), append.knownSize, append.knownTail, append.knownStamp, append.added);
  append.lock->reset();  // both files written: other writers may go on
  m_lastSave = SaveEnd::Failed;
  if (failed) {
    keptSaveFailed(*failed);
  } else if (appended.kind == AppendResult::Kind::Appended) {
    m_lastSave = SaveEnd::Saved;
    if (m_keptKnown && m_keptKnown->size() == append.knownSize)
      *m_keptKnown += append.added;
    else
      m_readKeptAgain = true;  // known otherwise meanwhile: the next save reads the file
    m_keptStamp = appended.stamp;
    savedAs(append.saved, append.heldBack);
    if (saveAgain || m_document.isModified()) m_keep.start(saveAgain ? 0 : kSaveAfterChangeMs);
    return;
  } else if (appended.kind == AppendResult::Kind::NotAsKnown) {
    // Read again at the next save, which takes in what another writer appended.
    m_lastSave = SaveEnd::NotAsKnown;
    m_readKeptAgain = true;
    m_keep.start(0);
    return;
  } else {
    keptSaveFailed(appended.osError);
  }
  // Said once in a box; the status line keeps saying it until a save succeeds.
  if (append.sayFailure && !m_failureShown && m_keptWindow && !m_waiting) {
    m_failureShown = true;
    m_keptWindow->showMessage(m_keptFailure, MessageIcon::Warning);
  }
}

void RelationsEditor::savedAs(const std::shared_ptr<const RelationsSnapshot>& saved, bool heldBack) {
  keptSaveSucceeded();
  if (!heldBack) {
    m_document.markSaved(m_keptFile.toStdString(), saved->text, saved->encoding);
    emit fileChanged();
  }  // else the text is not all in the file yet: still modified
  emit keptSaved();
}

void RelationsEditor::finishSaving() { m_saves.finish(); }

void RelationsEditor::knowKeptFile() {
  const std::string path = osPath(m_keptFile);
  m_readKeptAgain = false;
  m_keptStamp = stampOf(path);
  try {
    m_keptKnown = readFileIfThere(path);
  } catch (const std::exception&) {
    m_keptKnown.reset();  // unreadable now: the first save will say what is wrong
  }
}

bool RelationsEditor::takeInOtherWriters(const std::string& path) {
  // The stamp is taken before the bytes are read: a change made between the two is then seen at
  // the next save, never taken for what was read.
  const auto stamp = stampOf(path);
  if (!std::exchange(m_readKeptAgain, false) && stamp == m_keptStamp) return true;
  std::optional<std::string> disk;
  try {
    disk = readFileIfThere(path);
  } catch (const Failure& failure) {
    keptSaveFailed(failure.osError());
    return false;
  }
  const DiskChange change = compareWithDisk(m_keptKnown, disk);
  if (change.kind == DiskChange::Kind::Other) {
    keptSaveConflict();
    return false;
  }
  if (change.kind == DiskChange::Kind::Appended) {
    std::string_view added = change.appended;
    if (!m_keptKnown && added.starts_with(kUtf8Bom)) added.remove_prefix(kUtf8Bom.size());
    // A writer that took the file for the other encoding (one that held ASCII alone reads as
    // Windows-1252) appended its bytes in that one: they come in as the same characters in the
    // text's encoding, which the save then writes the whole file in.
    std::string converted;
    if (isUtf8(detectEncoding(added)) != isUtf8(m_document.encoding())) {
      std::size_t replaced = 0;
      converted = isUtf8(m_document.encoding()) ? cp1252ToUtf8(added) : utf8ToCp1252(added, &replaced);
      if (replaced > 0) {
        keptSaveConflict();  // characters this text's encoding cannot hold: nothing is written over
        return false;
      }
      added = converted;
    }
    // Their records go where they stand in the file, after what both knew, so that the other
    // writer finds its own version at the start of the file when it saves next.
    const std::string& ours = m_document.text();
    const std::string_view known =
        m_keptKnown ? TextOf(*m_keptKnown, detectEncoding(*m_keptKnown)) : std::string_view();
    const std::size_t at = std::string_view(ours).starts_with(known) ? known.size() : ours.size();
    std::string inserted = withAppendedLines(std::string(std::string_view(ours).substr(0, at)), added).substr(at);
    if (at < ours.size() && !inserted.ends_with('\n') && !inserted.ends_with('\r')) inserted += "\r\n";
    edit([&] { return m_document.replace(at, 0, inserted); });
  }
  m_keptKnown = std::move(disk);
  m_keptStamp = stamp;
  return true;
}

void RelationsEditor::renumberKept(const std::function<RemapResult(const std::string&, TextEncoding)>& renumber) {
  // What the file held as this window knew it, moved, is what the other writer made of it; the
  // text here, moved the same way, is an edit of that, so that nothing undoes it back to the
  // old numbers.
  int lookedAtBefore = 0;
  std::string base;
  TextEncoding baseEncoding = m_document.encoding();
  if (m_keptKnown) {
    const EncodedText known = FileText(*m_keptKnown);
    RemapResult moved = renumber(std::string(known.text), known.encoding);
    for (const RemappedRecord& record : moved.records) lookedAtBefore += record.needsLook;
    m_keptKnown = std::string(byteOrderMarkOf(*m_keptKnown, known)) + moved.text;
    base = normaliseLineBreaks(moved.text);
    baseEncoding = known.encoding;
  }
  const TextEncoding encoding = m_document.encoding();
  const RemapResult ours = renumber(m_document.text(), encoding);
  int toLook = -lookedAtBefore;
  for (const RemappedRecord& record : ours.records) toLook += record.needsLook;
  const QTextCursor cursor = m_box->textCursor();
  const int line = cursor.blockNumber(), column = cursor.positionInBlock();
  putInBox(bytesToBoxText(base, baseEncoding));
  m_document.open(boxTextToBytes(m_shown, baseEncoding), baseEncoding, m_document.path());
  m_document.forgetHistory();
  putInBox(bytesToBoxText(ours.text, encoding));
  m_document.replaceAll(boxTextToBytes(m_shown, encoding), encoding);
  // The cursor stays where it was: the lines are the same ones, only their numbers moved.
  if (const QTextBlock block = m_box->document()->findBlockByNumber(line); block.isValid()) {
    QTextCursor back(block);
    back.setPosition(block.position() + std::min(column, block.length() - 1));
    m_box->setTextCursor(back);
  }
  emit changed();
  emit keptFileRenumbered(std::max(toLook, 0));
}

void RelationsEditor::putInBox(const QString& text) {
  m_showing = true;
  QTextCursor all(m_box->document());
  all.select(QTextCursor::Document);
  all.insertText(text);
  m_showing = false;
  m_shown = m_box->document()->toRawText();
}

void RelationsEditor::keptSaveRefused(const QString& message) {
  m_keptFailure = tr("The relations were not saved to %1: %2 They stay in the box and in the recovery file, and "
                     "saving is tried again.")
                      .arg(QDir::toNativeSeparators(m_keptFile), message);
  emit keptSaveProblem(m_keptFailure);
  m_keep.start(kRetryAfterFailureMs);
}

void RelationsEditor::keptSaveWaits(const QString& message) {
  m_waiting = true;
  m_keptFailure = message;
  emit keptSaveProblem(m_keptFailure);
  m_keep.start(kRetryAfterFailureMs);
}

void RelationsEditor::keptSaveConflict() {
  m_keptFailure = tr("%1 was changed by another window or program since it was read here, so the relations were not "
                     "saved over it. They stay in the box and in the recovery file; open the pair again to see the "
                     "file as it is now.")
                      .arg(QDir::toNativeSeparators(m_keptFile));
  emit keptSaveProblem(m_keptFailure);
}

void RelationsEditor::autosave() {
  // A save that waits for another writer is said in the status line only; one that fails on the
  // disk is said when its end is delivered.
  if (saveKept(KeptSave::ButLineBeingTyped) || m_failureShown || !m_keptWindow || m_waiting) return;
  // Said once in a box; the status line keeps saying it until a save succeeds.
  m_failureShown = true;
  m_keptWindow->showMessage(m_keptFailure, MessageIcon::Warning);
}

void RelationsEditor::keptSaveFailed(int osError, const QString& file) {
  m_keptFailure = tr("The relations could not be saved to %1: %2. They stay in the box and in the recovery file, "
                     "and saving is tried again.")
                      .arg(QDir::toNativeSeparators(file.isEmpty() ? m_keptFile : file),
                           translateCoreMessage(QString::fromStdString(fileErrorMessage(osError))));
  emit keptSaveProblem(m_keptFailure);
  // Tried again after a while, whether or not the judge types on.
  m_keep.start(kRetryAfterFailureMs);
}

void RelationsEditor::keptSaveFailed(const Failure& failure) {
  if (failure.osError())
    keptSaveFailed(failure.osError(), QString::fromStdString(failure.file()));
  else
    keptSaveRefused(translateCoreMessage(QString::fromStdString(failure.what())));
}

void RelationsEditor::keptSaveSucceeded() {
  m_keep.setInterval(kSaveAfterChangeMs);
  if (m_keptFailure.isEmpty()) return;
  m_keptFailure.clear();
  m_failureShown = false;
  emit keptSaveProblem({});
}

const RelationsDocument& RelationsEditor::document() {
  flush();
  return m_document;
}

QString RelationsEditor::filePath() const { return QString::fromStdString(m_document.path()); }

QString RelationsEditor::boxText() const { return m_pause.isActive() ? m_box->document()->toRawText() : m_shown; }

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
  // The edit is what lies between the common beginning and the common end of the box's text as
  // the document knew it and as it is now, compared unit by unit: a character never splits.
  const QString now = m_box->document()->toRawText();
  const QString& was = m_shown;
  const qsizetype shorter = std::min(now.size(), was.size());
  qsizetype head = 0;
  while (head < shorter && now[head] == was[head]) ++head;
  if (head == now.size() && head == was.size()) return;
  qsizetype tail = 0;
  while (tail < shorter - head && now[now.size() - 1 - tail] == was[was.size() - 1 - tail]) ++tail;
  if (head > 0 && was[head - 1].isHighSurrogate()) --head;
  if (tail > 0 && was[was.size() - tail].isLowSurrogate()) --tail;
  const TextEncoding encoding = m_document.encoding();
  // The bytes before the edit, counted from whichever end is nearer.
  const std::size_t offset = head <= was.size() / 2
                                 ? boxTextToBytes(was.left(head), encoding).size()
                                 : m_document.text().size() - boxTextToBytes(was.mid(head), encoding).size();
  const std::size_t removed = boxTextToBytes(was.mid(head, was.size() - head - tail), encoding).size();
  m_document.replace(offset, removed, boxTextToBytes(now.mid(head, now.size() - head - tail), encoding));
  m_shown = now;
}

namespace {

// Characters that the box turns into a line break of its own when they are put in.
bool boxMakesBreaks(const QString& text) {
  for (QChar c : text)
    if (c == QChar('\r') || c == QChar(0xFDD0) || c == QChar(0xFDD1)) return true;
  return false;
}

}  // namespace

std::vector<RelationsEditor::Place> RelationsEditor::placesOf(const std::vector<TextChange>& changes,
                                                              const std::string& before, TextEncoding encoding) {
  // Where each change stands in the box as it is when the change comes: units of the bytes
  // before it, and of the bytes it removes. Counted in one pass over the text where the changes
  // come in order from the back (a deletion of records) or from the front (its undo).
  std::vector<Place> places(changes.size());
  const std::string_view text(before);
  auto units = [&](std::size_t from, std::size_t to) {
    return static_cast<qsizetype>(boxTextLength(text.substr(from, to - from), encoding));
  };
  bool fromBack = true, fromFront = true;
  for (std::size_t k = 1; k < changes.size(); ++k) {
    fromBack = fromBack && changes[k].offset + changes[k].removed <= changes[k - 1].offset;
    fromFront = fromFront && changes[k].offset >= changes[k - 1].offset + changes[k - 1].inserted.size();
  }
  if (fromBack) {
    // Each change leaves the text before it as it was: places in the text before them all.
    std::size_t at = 0;
    qsizetype unitsAt = 0;
    for (std::size_t k = changes.size(); k-- > 0;) {
      unitsAt += units(at, changes[k].offset);
      at = changes[k].offset;
      places[k] = {unitsAt, units(at, at + changes[k].removed)};
    }
  } else if (fromFront) {
    // Each change lies past those before it, which moved it by what they added.
    std::size_t at = 0;
    qsizetype unitsAt = 0;
    std::ptrdiff_t movedBytes = 0, movedUnits = 0;
    for (std::size_t k = 0; k < changes.size(); ++k) {
      const std::size_t original =
          static_cast<std::size_t>(static_cast<std::ptrdiff_t>(changes[k].offset) - movedBytes);
      unitsAt += units(at, original);
      at = original;
      const qsizetype removed = units(at, at + changes[k].removed);
      places[k] = {unitsAt + movedUnits, removed};
      at += changes[k].removed;
      unitsAt += removed;
      movedBytes +=
          static_cast<std::ptrdiff_t>(changes[k].inserted.size()) - static_cast<std::ptrdiff_t>(changes[k].removed);
      movedUnits += static_cast<std::ptrdiff_t>(boxTextLength(changes[k].inserted, m_document.encoding())) - removed;
    }
  } else {
    std::string bytes = before;
    for (std::size_t k = 0; k < changes.size(); ++k) {
      const std::string_view all(bytes);
      places[k] = {static_cast<qsizetype>(boxTextLength(all.substr(0, changes[k].offset), encoding)),
                   static_cast<qsizetype>(boxTextLength(all.substr(changes[k].offset, changes[k].removed), encoding))};
      bytes.replace(changes[k].offset, changes[k].removed, changes[k].inserted);
    }
  }
  return places;
}

void RelationsEditor::show(const std::vector<TextChange>& changes, std::shared_ptr<const std::string> before,
                           TextEncoding beforeEncoding) {
  if (changes.empty()) {
    emit changed();  // the encoding alone may have changed
    return;
  }
  // What a change removes is counted in the encoding of the text it was made to; what it puts in
  // is in the document's encoding now.
  const std::vector<Place> places = before ? placesOf(changes, *before, beforeEncoding) : std::vector<Place>();
  const TextEncoding encoding = m_document.encoding();
  QTextDocument* text = m_box->document();
  m_showing = true;
  bool breaksMade = false;
  for (std::size_t k = 0; k < changes.size(); ++k) {
    // Without the text before, the change is at the end, where Include appends: nothing to count.
    const Place place = before ? places[k] : Place{m_shown.size(), 0};
    const QString inserted = bytesToBoxText(changes[k].inserted, encoding);
    QTextCursor cursor(text);
    cursor.setPosition(static_cast<int>(place.at));
    cursor.setPosition(static_cast<int>(place.at + place.removed), QTextCursor::KeepAnchor);
    cursor.insertText(inserted);
    m_shown.replace(place.at, place.removed, inserted);
    breaksMade = breaksMade || boxMakesBreaks(inserted);
  }
  m_showing = false;
  // A lone CR, or a character the box keeps for frames, became a line break: the document
  // follows the box, so that it saves what the box shows.
  if (breaksMade) takeHandEdit();
  emit changed();
}

bool RelationsEditor::open(const QString& path, WindowServices& window) {
  flush();
  Platform& platform = window.platform();
  std::optional<BoxFileText> read = ReadTextForBox(path, platform, m_box->window());
  if (!read) return false;
  std::string bytes = boxTextToBytes(read->text, read->encoding);
  if (bytes != m_document.text()) {
    m_showing = true;
    const bool filled = FillTextBox(m_box, read->text, platform,
                                    tr("Opening %1...").arg(QString::fromStdString(DocumentName(path.toStdString()))));
    m_showing = false;
    if (!filled) return false;
    // The document holds the text as the box shows it: a byte that is not UTF-8 as U+FFFD, any
    // character the box takes for a line break as one.
    m_shown = m_box->document()->toRawText();
    bytes = boxTextToBytes(m_shown, read->encoding);
  }
  m_document.open(std::move(bytes), read->encoding, path.toStdString());
  emit changed();
  emit fileChanged();
  if (read->firstBrokenLine) window.showMessage(brokenUtf8Warning(path, read->firstBrokenLine), MessageIcon::Warning);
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
  // First the file's text, as an open; then the recovered text as an edit of it, put in the box
  // as it was kept (a character the file's code page lacks stays, and Save refuses it as it does
  // a typed one).
  const TextEncoding fileEncoding = detectEncoding(fileText);
  putInBox(bytesToBoxText(normaliseLineBreaks(TextOf(fileText, fileEncoding)), fileEncoding));
  m_document.open(boxTextToBytes(m_shown, fileEncoding), fileEncoding, path);
  putInBox(recovered);
  m_document.replaceAll(boxTextToBytes(m_shown, encoding), encoding);
  emit changed();
  emit fileChanged();
}

void RelationsEditor::appendRecords(const std::vector<std::string>& records) {
  flush();
  show(m_document.appendRecords(records), nullptr, m_document.encoding());  // at the end: nothing to count
}

void RelationsEditor::deleteRecordsAndStrayLines(const std::vector<std::size_t>& lines) {
  edit([&] { return m_document.deleteRecordsAndStrayLines(lines); });
}

void RelationsEditor::deleteRecords(const std::vector<std::size_t>& lines) {
  edit([&] { return m_document.deleteRecords(lines); });
}

void RelationsEditor::clear() {
  edit([&] { return m_document.clear(); });
}

void RelationsEditor::undo() {
  edit([&] { return m_document.undo(); });
}

void RelationsEditor::redo() {
  edit([&] { return m_document.redo(); });
}

void RelationsEditor::edit(const std::function<std::vector<TextChange>()>& change) {
  flush();
  std::shared_ptr<const std::string> before = m_document.sharedText();
  const TextEncoding encoding = m_document.encoding();
  show(change(), std::move(before), encoding);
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
