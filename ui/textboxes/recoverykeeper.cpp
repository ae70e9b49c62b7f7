#include "ui/textboxes/recoverykeeper.h"

#include <QDir>
#include <QFile>
#include <QPlainTextEdit>
#include <QTextDocument>

#include "core/relations/recovery.h"
#include "core/text/textfile.h"
#include "platform/platform.h"
#include "platform/textcodec.h"

namespace velnor {

namespace {
constexpr int kAtMostBehindMs = 1000;
}  // namespace

RecoveryKeeper::RecoveryKeeper(QPlainTextEdit* box, QString boxName, Source source, Platform& platform, QObject* parent)
    : QObject(parent), m_box(box), m_boxName(std::move(boxName)), m_source(std::move(source)), m_platform(platform) {
  m_timer.setSingleShot(true);
  m_timer.setInterval(kAtMostBehindMs);
  connect(&m_timer, &QTimer::timeout, this, &RecoveryKeeper::keepNow);
  connect(box->document(), &QTextDocument::contentsChanged, this, &RecoveryKeeper::edited);
}

// What was typed reaches the disk before the window goes.
RecoveryKeeper::~RecoveryKeeper() { m_writes.finish(); }

QString RecoveryKeeper::folder(Platform& platform) { return platform.stateFolder() + "/recovery"; }

QString RecoveryKeeper::lockFile(Platform& platform, const QString& session) {
  return folder(platform) + "/" + session + ".lock";
}

void RecoveryKeeper::edited() {
  // Not restarted by further typing: a judge who types on is never more than a second behind.
  if (!m_timer.isActive()) m_timer.start();
}

void RecoveryKeeper::keepNow() {
  m_timer.stop();
  if (!m_source.modified()) {
    remove();
    return;
  }
  Recovery recovery;
  recovery.box = m_boxName.toStdString();
  recovery.path = m_source.filePath().toStdString();
  recovery.encoding = m_source.encoding();
  recovery.savedAt = m_platform.now();
  recovery.session = m_platform.sessionId().toStdString();
  const QString dir = folder(m_platform);
  QDir().mkpath(dir);
  const QString file =
      dir + "/" + QString::fromStdString(recoveryFileName(recovery.box, recovery.path, recovery.session));
  // The text moved to a file of another name: the old one goes once the new one is written.
  const QString moved = m_written != file ? m_written : QString();
  m_written = file;
  // The box's text as it stands now; converted and written on the pool, after the writes asked
  // for before. UTF-8 whatever the file's encoding: a character the file could not hold is kept too.
  auto write = [text = m_source.text ? m_source.text() : m_box->document()->toRawText(), recovery = std::move(recovery),
                path = osPath(file), moved](const std::atomic<bool>&) mutable {
    // Written whole to a temporary and renamed: a kill in the middle leaves the last whole one.
    // A full disk, a folder that cannot be written or too little memory leave the text in the
    // box only, and the next edit tries again.
    try {
      recovery.text = boxTextToBytes(text, TextEncoding::Utf8);
      if (!writeFileReplacing(path, recoveryBytes(recovery))) return false;
    } catch (const std::exception&) {
      return false;
    }
    if (!moved.isEmpty()) QFile::remove(moved);
    return true;
  };
  m_writes.start(
      std::move(write), [this](bool written) { m_lastWriteOk = written; },
      [this](std::exception_ptr) { m_lastWriteOk = false; });
}

bool RecoveryKeeper::waitUntilWritten() {
  m_writes.finish();
  return m_lastWriteOk;
}

void RecoveryKeeper::discard() {
  m_timer.stop();
  remove();
}

void RecoveryKeeper::remove() {
  m_writes.finish();  // else a write would bring the file back
  if (m_written.isEmpty()) return;
  QFile::remove(m_written);
  m_written.clear();
}

}  // namespace velnor
