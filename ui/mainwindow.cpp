#include "ui/mainwindow.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QScreen>
#include <QScrollArea>
#include <QSettings>
#include <QTabWidget>
#include <cmath>

#include "core/common/resources.h"
#include "core/common/threshold.h"
#include "core/relations/recovery.h"
#include "core/text/cp1252.h"
#include "core/text/textbox.h"
#include "core/text/textfile.h"
#include "platform/textcodec.h"
#include "ui/project/projectcontroller.h"
#include "ui/segmentation/segmentationpage.h"
#include "ui/structuring/relationseditor.h"
#include "ui/structuring/structuringpage.h"
#include "ui/textboxes/recoverykeeper.h"

namespace velnor {

namespace {
constexpr QSize kWindowSize(854, 564);
}  // namespace

QString applicationTitleFor(const QString& executablePath) {
  QString name = QFileInfo(executablePath).fileName();
  const qsizetype dot = name.indexOf('.');
  if (dot >= 0) name.truncate(dot);
  return name.left(1) + name.mid(1).toLower();
}

MainWindow::MainWindow(Platform& platform, QString applicationTitle, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint),
      m_platform(platform),
      m_applicationTitle(std::move(applicationTitle)) {
  setObjectName("MainForm");
  setWindowTitle("Velnor");
  QFont font("MS Sans Serif");
  font.setStyleHint(QFont::SansSerif);
  font.setPointSize(8);
  setFont(font);
  setAutoFillBackground(true);
  QPalette windowPalette = palette();
  windowPalette.setColor(QPalette::Window, palette().color(QPalette::Button));
  setPalette(windowPalette);
  setFixedSize(kWindowSize);

  // The pages keep their designed size; on a screen too small for it (a large scale factor)
  // the window takes what the screen has and the pages scroll inside it.
  m_scroller = new QScrollArea(this);
  m_scroller->setObjectName("pageScroller");
  m_scroller->setFrameShape(QFrame::NoFrame);
  m_scroller->setGeometry(QRect(QPoint(0, 0), kWindowSize));
  m_notebook = new QTabWidget;
  m_notebook->setObjectName("TabbedNotebook1");
  m_notebook->setFixedSize(kWindowSize);
  m_scroller->setWidget(m_notebook);
  // Built inside the notebook, so that their labels size themselves in the window's font.
  m_segmentationPage = new SegmentationPage(*this, m_notebook);
  m_structuringPage = new StructuringPage(*this, m_notebook);
  m_notebook->addTab(m_segmentationPage, tr("Text Segmentation"));
  m_notebook->addTab(m_structuringPage, tr("QOR Structuring"));
  m_notebook->setCurrentWidget(m_structuringPage);
  // The window starts with the focus on the first control of the page in front, so that the
  // page's keys work at once; the scroll area around the pages would take it otherwise.
  if (QWidget* first = m_structuringPage->findChild<QWidget*>("Edit4")) first->setFocus();

  const int separator = unicodeToByte(m_platform.decimalSeparator().unicode());
  m_decimalSeparator = separator > 0 ? static_cast<char>(separator) : '.';
  // The threshold the judge typed last, else the designed one, in the user's separator.
  const QVariant keptThreshold = QSettings().value("structuring/threshold");
  bool isNumber = false;
  const double threshold = keptThreshold.toDouble(&isNumber);
  m_structuringPage->setThresholdText(toQString(isNumber && std::isfinite(threshold)
                                                    ? ThresholdText(threshold, m_decimalSeparator)
                                                    : defaultThresholdText(m_decimalSeparator)));
  start();

  RelationsEditor& relations = m_structuringPage->relations();
  m_relationsKeeper = new RecoveryKeeper(
      relations.box(), "relations",
      {[&relations] { return relations.isModified(); }, [&relations] { return relations.filePath(); },
       [&relations] { return relations.encoding(); }, [&relations] { return relations.boxText(); }},
      m_platform, this);
  SegmentationPage* page = m_segmentationPage;
  m_segmentationKeeper = new RecoveryKeeper(
      page->box(), "segmentation",
      {[page] { return page->isModified(); }, [page] { return page->filePath(); }, [page] { return page->encoding(); }},
      m_platform, this);
  // This window's session holds its lock while it runs: its recovery files are nobody else's.
  QDir().mkpath(RecoveryKeeper::folder(m_platform));
  // Without it (a state folder that cannot be written) another window may take this one's
  // recovery files for left over and offer them; they stay whole either way.
  [[maybe_unused]] const bool locked =
      m_platform.holdLock(RecoveryKeeper::lockFile(m_platform, m_platform.sessionId()));
  // A save or an open settles at once what there is to keep.
  connect(&relations, &RelationsEditor::fileChanged, m_relationsKeeper, &RecoveryKeeper::keepNow);
  connect(page, &SegmentationPage::fileChanged, m_segmentationKeeper, &RecoveryKeeper::keepNow);
  m_relationsKeeper->setObjectName("relationsRecovery");
  m_segmentationKeeper->setObjectName("segmentationRecovery");

  // Where the window was left, when the middle of its title bar is on a screen now; else the
  // primary screen's middle.
  const QSettings settings;
  const QPoint kept = settings.value("window/position").toPoint();
  if (const QScreen* screen = QGuiApplication::primaryScreen()) fitInto(screen->availableGeometry().size());
  if (settings.contains("window/position") && QGuiApplication::screenAt(kept + QPoint(width() / 2, 10)))
    move(kept);
  else if (QScreen* screen = QGuiApplication::primaryScreen())
    move(screen->availableGeometry().center() - rect().center());
}

// The pages use the session and the window's services: they go first.
MainWindow::~MainWindow() { delete m_scroller; }

void MainWindow::fitInto(QSize available) {
  // Room for the title bar and the frame, which the window manager adds.
  const QSize frame = isVisible() ? frameGeometry().size() - size() : QSize(8, 32);
  const QSize size = kWindowSize.boundedTo(available - frame).expandedTo(QSize(320, 240));
  setFixedSize(size);
  m_scroller->setGeometry(QRect(QPoint(0, 0), size));
}

void MainWindow::start() {
  // A start folder without resource files, as a terminal's often is, takes the installed ones.
  const std::string folder =
      resourceFolder(osPath(m_platform.currentDirectory()), osPath(m_platform.installedDataFolder()));
  const StartUpResult result = m_session.start(folder, toBytes(m_structuringPage->thresholdText()), m_decimalSeparator);
  m_structuringPage->setRelationTypes(result.relationTypes, result.relationTypesComplete);
  for (const TableCut& cut : result.cuts) reportTableCut(cut);
  if (result.failure) reportFailure(*result.failure);
}

void MainWindow::runHandler(const std::function<void()>& handler) {
  try {
    handler();
  } catch (const Failure& failure) {
    reportFailure(failure);
  } catch (const std::bad_alloc&) {
    reportFailure(Failure("Out of memory"));
  } catch (const std::exception& error) {
    reportFailure(Failure(error.what()));
  }
}

void MainWindow::reportFailure(const Failure& failure) {
  QString text = QString::fromStdString(errorBoxText(failure.what()));
  // A message that does not name its file gets the file's path on a line of its own.
  const QString file = fromOsPath(failure.file());
  if (!file.isEmpty() && !text.contains(file)) text += '\n' + file;
  showMessage(text, MessageIcon::Error);
}

QWidget* MainWindow::boxParent() {
  // The window the judge works in (the review window, the curator's queue, the navigator: all
  // this window's own), so that a box comes up over it and does not raise this window over it.
  QWidget* active = QApplication::activeWindow();
  for (const QWidget* widget = active; widget; widget = widget->parentWidget())
    if (widget == this) return active;
  return this;
}

void MainWindow::showMessage(const QString& text, MessageIcon icon) {
  m_platform.showMessage(boxParent(), m_applicationTitle, text, icon);
}

Answer MainWindow::ask(const QString& text, Answer defaultButton) {
  return m_platform.ask(boxParent(), m_applicationTitle, text, defaultButton);
}

void MainWindow::reportTableCut(const TableCut& cut) {
  showMessage(tr("The file %1 holds more than %2 lines. Only the first %2 were loaded; everything from line %3 "
                 "on was left out.")
                  .arg(fromOsPath(cut.fileName))
                  .arg(SegmentTable::Capacity)
                  .arg(cut.firstLineLeftOut),
              MessageIcon::Warning);
}

void MainWindow::offerRecoveries() {
  struct Found {
    QString file;
    Recovery recovery;
  };
  std::vector<Found> found;
  const QDir folder(RecoveryKeeper::folder(m_platform));
  const std::string ownSession = m_platform.sessionId().toStdString();
  // A box holds at most what a QString does; a file far larger is no recovery of this program.
  constexpr qint64 kLargest = qint64{1} << 32;
  for (const QFileInfo& entry : folder.entryInfoList({"*.recovery"}, QDir::Files)) {
    if (entry.size() > kLargest) continue;
    std::optional<Recovery> recovery;
    try {
      recovery = parseRecovery(readWholeFile(osPath(entry.filePath())).bytes);
    } catch (const std::exception&) {
      continue;  // unreadable now: left for another start
    }
    // A file of a window that runs now is that window's to keep; one that is no whole recovery
    // file is left as it is.
    if (!recovery || recovery->session == ownSession ||
        m_platform.isLockHeld(RecoveryKeeper::lockFile(m_platform, QString::fromStdString(recovery->session))))
      continue;
    found.push_back({entry.filePath(), std::move(*recovery)});
  }
  // The locks of sessions that ended are of no more use, nor are the temporaries of writes
  // that a crash cut short (a write takes seconds at most).
  for (const QFileInfo& lock : folder.entryInfoList({"*.lock"}, QDir::Files))
    if (lock.completeBaseName() != m_platform.sessionId() && !m_platform.isLockHeld(lock.filePath()))
      QFile::remove(lock.filePath());
  constexpr std::int64_t kStaleSeconds = 600;
  for (const QFileInfo& temp : folder.entryInfoList({".*.tmp"}, QDir::Files | QDir::Hidden))
    if (temp.lastModified().toSecsSinceEpoch() < m_platform.now() - kStaleSeconds) QFile::remove(temp.filePath());
  std::sort(found.begin(), found.end(),
            [](const Found& a, const Found& b) { return a.recovery.savedAt < b.recovery.savedAt; });
  bool restoredRelations = false, restoredSegmentation = false;
  for (const Found& f : found) {
    const Recovery& r = f.recovery;
    const bool relations = r.box == "relations";
    bool& restored = relations ? restoredRelations : restoredSegmentation;
    QString text = tr("Changes to %1 were not saved when Velnor stopped.\n\nFile: %2\nKept at: %3\n\n")
                       .arg(relations ? tr("the relations text") : tr("the text in the segmentation box"),
                            r.path.empty() ? tr("(a new text, not saved to any file)") : QString::fromStdString(r.path),
                            QDateTime::fromSecsSinceEpoch(r.savedAt).toString("yyyy-MM-dd HH:mm:ss"));
    QStringList choices{tr("Restore"), tr("Keep for later"), tr("Discard")};
    // A file written after its changes were kept (by another window, or renumbered by a remap of
    // its project) would be written over by them with the text as it stood then: the judge is
    // told, and keeping them for later is the default.
    const QFileInfo file(QString::fromStdString(r.path));
    const bool changedSince =
        !r.path.empty() && file.exists() && file.lastModified().toSecsSinceEpoch() > r.savedAt + 1;
    if (changedSince)
      text +=
          tr("The file was changed after these changes were kept (by another window, or renumbered by a "
             "remap of its project): restored, they would replace what it holds now with the text as it "
             "stood then.\n\n");
    if (restored) {
      // One box takes one restored text: the others wait for the next start.
      choices.removeFirst();
      text += tr("The box already holds restored changes. Save them, then start Velnor again to restore these.");
    } else {
      text += tr("Restore them now, keep them for later, or discard them?");
    }
    int answer = m_platform.choose(this, m_applicationTitle, text, choices, changedSince && !restored ? 1 : 0);
    if (restored && answer >= 0) ++answer;
    if (answer == 2) {
      QFile::remove(f.file);
      continue;
    }
    if (answer != 0) continue;  // kept for later, also when the box was closed
    runHandler([&] {
      // The file the text belongs to, as it is now; a file that is gone or unreadable gives an
      // empty text, and the recovered text is then all change.
      std::string fileBytes;
      if (!r.path.empty()) {
        try {
          fileBytes = readWholeFile(r.path).bytes;
        } catch (const Failure&) {}
      }
      const QString recovered = bytesToBoxText(r.text, TextEncoding::Utf8);
      RecoveryKeeper* keeper = relations ? m_relationsKeeper : m_segmentationKeeper;
      if (relations) {
        m_structuringPage->relations().restore(r.path, fileBytes, recovered, r.encoding);
        if (!r.path.empty()) m_structuringPage->offerRelationsFileName(QString::fromStdString(r.path));
      } else {
        const TextEncoding encoding = detectEncoding(fileBytes);
        m_segmentationPage->restore(QString::fromStdString(r.path),
                                    bytesToBoxText(normaliseLineBreaks(TextOf(fileBytes, encoding)), encoding),
                                    encoding, recovered, r.encoding);
      }
      restored = true;
      // This window keeps the text from now on, in a file of its own; then the old one goes.
      // The old file goes only once the new one is on the disk.
      keeper->keepNow();
      if (keeper->waitUntilWritten() && keeper->writtenFile() != f.file) QFile::remove(f.file);
    });
  }
}

void MainWindow::offerLastProject() {
  runHandler([this] { m_structuringPage->project().offerLastProject(); });
}

void MainWindow::closeEvent(QCloseEvent* event) {
  bool close = false;
  runHandler([&] { close = m_structuringPage->offerToSaveBeforeClose() && m_segmentationPage->offerToSaveChanges(); });
  if (!close) {
    event->ignore();
    return;
  }
  // Saved or let go: nothing is left to recover, and the session's lock goes with its window.
  m_relationsKeeper->discard();
  m_segmentationKeeper->discard();
  QFile::remove(RecoveryKeeper::lockFile(m_platform, m_platform.sessionId()));
  m_session.releaseLexicon();
  QSettings().setValue("window/position", pos());
  event->accept();
}

}  // namespace velnor
