// Keeps the unsaved text of a box in a recovery file: within a second of an edit the file holds
// the box's whole text, and once the text is saved, or equals its file again, or the judge
// lets it go, the file is gone.
#pragma once

#include <QObject>
#include <QString>
#include <QTimer>
#include <functional>

#include "core/text/encoding.h"
#include "platform/backgroundwork.h"

class QPlainTextEdit;

namespace velnor {

class Platform;

class RecoveryKeeper : public QObject {
  Q_OBJECT
 public:
  // What the keeper asks of the box's owner: whether the text differs from its file, the file
  // (empty for a new text) and the encoding a save would write.
  struct Source {
    std::function<bool()> modified;
    std::function<QString()> filePath;
    std::function<TextEncoding()> encoding;
    // The box's text, when its owner keeps it at hand (shared, without reading the box, which
    // takes a while for a long text); asked after modified(). None: the box is read.
    std::function<QString()> text = {};
  };

  // box: "relations" or "segmentation", as the files are named.
  RecoveryKeeper(QPlainTextEdit* box, QString boxName, Source source, Platform& platform, QObject* parent = nullptr);
  ~RecoveryKeeper() override;

  // The folder of the recovery files.
  static QString folder(Platform& platform);
  // The lock file a session holds while its window runs.
  static QString lockFile(Platform& platform, const QString& session);

  // Writes or removes the recovery file now, as the text stands. The text is taken at once and
  // written off the window's thread, so that a long text does not hold the window; writes go
  // one at a time, in the order they were asked for.
  void keepNow();
  // Waits until every write asked for is on the disk; false when the last write failed (a
  // full disk, a folder that cannot be written).
  [[nodiscard]] bool waitUntilWritten();
  // The judge let the unsaved text go: its recovery file goes too.
  void discard();
  // The file written last; empty when there is none.
  const QString& writtenFile() const { return m_written; }

 private:
  void edited();
  void remove();

  QPlainTextEdit* m_box;
  QString m_boxName;
  Source m_source;
  Platform& m_platform;
  QTimer m_timer;     // started by the first edit after a write: at most a second behind
  QString m_written;  // the file that holds the text, or will once the write ends
  bool m_lastWriteOk = true;
  BackgroundWork m_writes;  // last, so that it goes first: no write is delivered to a keeper half gone
};

}  // namespace velnor
