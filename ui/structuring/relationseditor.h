// The relations text box as a view of the relations document, which it owns: what the judge
// types in the box becomes an edit of the document, the document's own edits (Include, a
// deleted or taken record, Clear, Open) and its undo show in the box, and Ctrl+Z in the box
// undoes both kinds in the one order they were made.
#pragma once

#include <QObject>
#include <QString>
#include <QTimer>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/common/failure.h"
#include "core/project/remap.h"
#include "core/projectio/projectlock.h"
#include "core/relations/keptfile.h"
#include "core/relations/relationsdocument.h"
#include "platform/backgroundwork.h"

class QPlainTextEdit;

namespace velnor {

class Platform;
class WindowServices;

// What a project asks of every save to the file a window keeps saved (see keepSavedTo): a save
// waits while another writer holds the project, and follows the file's records when they were
// moved to another segmentation under the window.
class KeptFileGuard {
 public:
  virtual ~KeptFileGuard() = default;
  struct Turn {
    std::optional<ProjectLock> lock;  // held while the save goes on
    // Not empty: another writer is at work; nothing is written, this is said in the status line,
    // and the save is tried again later.
    QString wait;
    // Set when the file's records were moved to another segmentation since the window read it:
    // moves a relations text (bytes in the encoding, without byte-order mark) the same way.
    std::function<RemapResult(const std::string& text, TextEncoding encoding)> renumber;
  };
  // Before a save writes anything. Fails (Failure, its message said) when the save must not be made.
  [[nodiscard]] virtual Turn beginSave() = 0;
  // Just before the file is written: what the project keeps beside it, to be written first. The
  // work returned runs where the file is written, off the window's thread, while the turn's lock
  // is held; it fails (Failure, with the file and the system's error) when that cannot be written.
  [[nodiscard]] virtual std::function<void()> beforeWrite() = 0;
};

class RelationsEditor : public QObject {
  Q_OBJECT
 public:
  explicit RelationsEditor(QPlainTextEdit* box, QObject* parent = nullptr);
  ~RelationsEditor() override;

  QPlainTextEdit* box() const { return m_box; }
  // The document with every edit typed in the box so far.
  const RelationsDocument& document();
  std::shared_ptr<const RelationsSnapshot> snapshot() { return document().snapshot(); }
  // The text as taken in so far: for views, which follow a long text once typing pauses.
  std::shared_ptr<const RelationsSnapshot> snapshotAsTaken() const { return m_document.snapshot(); }
  TextEncoding encoding() { return document().encoding(); }
  bool isModified() { return document().isModified(); }
  // The file the text was opened from or saved to last; empty for a text begun here.
  QString filePath() const;
  // The box's text as it stands (what the box's document gives as raw text), shared: read from
  // the box only while typing into a long text waits to be taken in.
  QString boxText() const;

  // Takes what was typed into a long text since the last pause in typing into the document now;
  // false when nothing was waiting.
  bool flush();

  // Opens the file in its own encoding (warning through the window when bytes that are not
  // UTF-8 show as U+FFFD); false when the judge cancelled, and then nothing changed.
  bool open(const QString& path, WindowServices& window);
  // Writes the text in its encoding; false when the judge cancelled. The document then stands
  // for that file.
  bool save(const QString& path, Platform& platform);
  // Gives the document the text of a file it stands for, with the text recovered from an
  // unsaved session as an edit of it (so that it counts as changed and undo goes back to the
  // file). fileText: the file's bytes as read, empty when it could not be read.
  void restore(const std::string& path, const std::string& fileText, const QString& recovered, TextEncoding encoding);

  // A project's relations file: opened when it exists, else the document becomes a new UTF-8
  // text that stands for it. From then on every change is saved to it as it is made; a save
  // that fails is said once in a box, then in keptSaveProblem until a save succeeds, and is
  // tried again. Changes to the file kept so far are saved first: when that fails the judge is
  // asked whether to let them go. False when nothing changed (the judge kept them, or the
  // file could not be opened). A guard, when given, takes part in every save to the file, and
  // undo goes no further back than the file as opened.
  [[nodiscard]] bool keepSavedTo(const QString& path, WindowServices& window, KeptFileGuard* guard = nullptr);
  // Back to saving by hand, after saving what is not saved yet. When that fails: with a window
  // the judge is asked whether to let it go (false keeps everything as it was); without one
  // (the judge was asked already) it goes.
  [[nodiscard]] bool stopKeepingSaved(WindowServices* askIfUnsaved);
  bool keepsSaved() const { return !m_keptFile.isEmpty(); }
  // Saves a change not yet saved now (a project's file), all of it; false when writing failed
  // or the file changed on disk in a way that cannot be taken in. Waits for the disk; the saves
  // that follow changes write what is kept beside an appended file off the window's thread, one
  // save at a time.
  [[nodiscard]] bool saveKept();
  // Waits until the save under way, if any, is on the disk, and takes in how it ended: before
  // anything else takes the project's lock, which that save holds.
  void finishSaving();
  // Why the last save to the kept file failed; empty when it did not.
  const QString& keptSaveFailure() const { return m_keptFailure; }

  // The document's edits, each one step of undo.
  void appendRecords(const std::vector<std::string>& records);
  // Removes the records that begin on these lines of the text as it stands.
  void deleteRecords(const std::vector<std::size_t>& lines);
  // Deletes the records and the lines of no record that stand on the lines, as one edit.
  void deleteRecordsAndStrayLines(const std::vector<std::size_t>& lines);
  void clear();
  void undo();
  void redo();

 signals:
  // The text changed. A long text typed into is taken in once typing pauses.
  void changed();
  // The document now stands for another file, or for its file as saved just now.
  void fileChanged();
  // A save to the kept file succeeded (with a record being typed kept back, maybe).
  void keptSaved();
  // A save to the kept file failed (the message), or succeeded again after failing (empty).
  void keptSaveProblem(const QString& message);
  // The file's records were moved to another segmentation under the window (see KeptFileGuard),
  // and the text here was moved the same way; toLook: how many of the records not saved before
  // sit on a sentence that was split, merged, changed or removed.
  void keptFileRenumbered(int toLook);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // The save that follows a change: a failure is said once in a box.
  void autosave();
  enum class KeptSave { Whole, ButLineBeingTyped };
  bool saveKept(KeptSave how);
  // Begins a save: Nothing when there was nothing to write, Failed when it stopped before
  // writing (said), Started when its write went to the saving thread.
  enum class SaveStart { Nothing, Failed, Started };
  SaveStart startSave(KeptSave how);
  // How the last save's write ended.
  enum class SaveEnd { Saved, NotAsKnown, Failed };
  // A save that appends, once what is kept beside the file was written on the saving thread.
  struct Append {
    std::uint64_t knownSize = 0;  // the file as known: its size, its last bytes and its stamp
    std::string knownTail;
    FileStamp knownStamp;
    std::string added;                                 // the bytes appended
    std::shared_ptr<std::optional<ProjectLock>> lock;  // the save's turn, held until the append
    std::shared_ptr<const RelationsSnapshot> saved;    // the text saved
    bool sayFailure = false, heldBack = false;
  };
  // failed: writing what is kept beside the file failed, and nothing is appended.
  void appendAfterBeside(const Append& append, const std::optional<Failure>& failed);
  // The file holds the snapshot's text now (but a line kept back).
  void savedAs(const std::shared_ptr<const RelationsSnapshot>& saved, bool heldBack);
  // Takes what the kept file holds now as the version this window knows.
  void knowKeptFile();
  // Takes in records another writer appended to the kept file; false (said) when the file
  // changed otherwise.
  bool takeInOtherWriters(const std::string& path);
  void keptSaveConflict();
  // Writing failed (the file that failed; none: the kept file).
  void keptSaveFailed(int osError, const QString& file = {});
  void keptSaveFailed(const Failure& failure);
  // The guard refused the save (the message), or made it wait for another writer.
  void keptSaveRefused(const QString& message);
  void keptSaveWaits(const QString& message);
  // Moves the text as the file held it and the text here by the guard's renumbering.
  void renumberKept(const std::function<RemapResult(const std::string&, TextEncoding)>& renumber);
  // Puts a text in the box in place of what it shows, as the document's (no edit of it).
  void putInBox(const QString& text);
  void keptSaveSucceeded();
  // Asks whether changes that could not be saved to the kept file may go.
  bool letUnsavedGo(WindowServices& window);
  // Takes the box's text into the document as a hand edit.
  void takeHandEdit();
  void boxEdited();
  // Shows changes of the document in the box (before: the text they were made to, in its
  // encoding; none for changes at the end) and tells of them.
  void show(const std::vector<TextChange>& changes, std::shared_ptr<const std::string> before,
            TextEncoding beforeEncoding);
  // Makes an edit of the document and shows it.
  void edit(const std::function<std::vector<TextChange>()>& change);
  // Where changes stand in the box, in units: from `at`, `removed` units.
  struct Place {
    qsizetype at = 0;
    qsizetype removed = 0;
  };
  std::vector<Place> placesOf(const std::vector<TextChange>& changes, const std::string& before, TextEncoding encoding);
  void showContextMenu(const QPoint& at);

  QPlainTextEdit* m_box;
  RelationsDocument m_document;
  bool m_showing = false;                  // the box is being changed from the document
  QString m_shown;                         // the box's text as the document knows it
  QTimer m_pause;                          // the pause in typing after which a long text is taken in
  QString m_keptFile;                      // the project file every change is saved to; empty when saving is by hand
  QTimer m_keep;                           // started by a change: the save follows within moments
  WindowServices* m_keptWindow = nullptr;  // where a failed save is said
  QString m_keptFailure;                   // why the last save to the kept file failed; empty when it did not
  bool m_failureShown = false;             // the failure was said in a box since the last good save
  std::optional<std::string> m_keptKnown;  // the kept file's bytes as last read or written here
  FileStamp m_keptStamp;                   // and its stamp then
  bool m_readKeptAgain = false;            // the file was found otherwise than known: read at the next save
  std::optional<int> m_heldBack;           // the box's line (0-based) whose record was kept back being typed
  KeptFileGuard* m_guard = nullptr;        // takes part in the saves to the kept file, when set
  bool m_waiting = false;                  // the last save waits for another writer of the project
  bool m_saving = false;                   // a save's write is under way on the saving thread
  bool m_saveWhenDone = false;             // a change came meanwhile: saved once it ends
  SaveEnd m_lastSave = SaveEnd::Saved;     // how the last write ended
  std::shared_future<void> m_writing;      // ready once the last write ended
  BackgroundWork m_saves;                  // the saving thread's lane; last, so that it goes first
};

}  // namespace velnor
