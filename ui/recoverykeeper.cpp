#include "ui/recoverykeeper.h"

#include <QDir>
#include <QFile>
#include <QPlainTextEdit>
#include <QTextDocument>

#include "core/recovery.h"
#include "core/textfile.h"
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

QString RecoveryKeeper::folder(Platform& platform) { return platform.stateFolder() + "/recovery"; }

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
  recovery.process = m_platform.processId();
  // UTF-8 whatever the file's encoding: a character the file could not hold is kept too.
  recovery.text = boxTextToBytes(m_box->document()->toRawText(), TextEncoding::Utf8);
  const QString dir = folder(m_platform);
  QDir().mkpath(dir);
  const QString file = dir + "/" + QString::fromStdString(RecoveryFileName(recovery.box, recovery.path, recovery.process));
  // Written whole to a temporary and renamed: a kill in the middle leaves the last whole one.
  if (!writeFileReplacing(osPath(file), RecoveryBytes(recovery))) {
    // A full disk or a folder that cannot be written: the judge's text is still in the box, and
    // the next edit tries again.
    return;
  }
  if (!m_written.isEmpty() && m_written != file) QFile::remove(m_written);  // the text moved to another file
  m_written = file;
}

void RecoveryKeeper::discard() {
  m_timer.stop();
  remove();
}

void RecoveryKeeper::remove() {
  if (m_written.isEmpty()) return;
  QFile::remove(m_written);
  m_written.clear();
}

}  // namespace velnor
