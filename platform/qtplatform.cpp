#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileDialog>
#include <QFileInfo>
#include <QFont>
#include <QInputDialog>
#include <QLineEdit>
#include <QLocale>
#include <QMessageBox>
#include <QProcess>
#include <QProgressDialog>
#include <QPushButton>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <QTimer>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <exception>
#include <memory>
#include <vector>

#include "platform/backgroundwork.h"
#include "platform/platform.h"
#include "platform/translations.h"

#include "core/common/resources.h"
#include "platform/textcodec.h"

namespace velnor {

namespace {

// "*.*" means every file, with or without an extension; the details stay hidden so each
// filter reads exactly as its pattern.
QString qtNameFilter(const QString& pattern) {
  return pattern + " (" + (pattern == "*.*" ? QStringLiteral("*") : pattern) + ")";
}

}  // namespace

std::optional<FileChoice> QtPlatform::runFileDialog(QWidget* parent, const FileDialogSettings& settings) {
  QFileDialog dialog(parent);
  dialog.setObjectName(settings.objectName);
  QFileDialog::Options options = QFileDialog::DontUseNativeDialog | QFileDialog::HideNameFilterDetails;
  if (!settings.confirmOverwrite) options |= QFileDialog::DontConfirmOverwrite;
  dialog.setOptions(options);
  dialog.setAcceptMode(settings.mode == FileDialogSettings::Mode::Open ? QFileDialog::AcceptOpen
                                                                       : QFileDialog::AcceptSave);
  // An open dialog accepts a name that does not exist; opening it then fails in the handler.
  dialog.setFileMode(QFileDialog::AnyFile);
  QStringList filters;
  for (const QString& pattern : settings.filters) filters << qtNameFilter(pattern);
  dialog.setNameFilters(filters);
  if (settings.lastFilter >= 0 && settings.lastFilter < filters.size())
    dialog.selectNameFilter(filters[settings.lastFilter]);
  if (!settings.defaultSuffix.isEmpty()) dialog.setDefaultSuffix(settings.defaultSuffix);
  if (!settings.lastPath.isEmpty()) {
    QFileInfo last(settings.lastPath);
    dialog.setDirectory(last.absolutePath());
    dialog.selectFile(last.fileName());
  } else if (!settings.lastFolder.isEmpty() && QFileInfo(settings.lastFolder).isDir()) {
    dialog.setDirectory(settings.lastFolder);
  } else {
    dialog.setDirectory(QDir::currentPath());
  }
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
  FileChoice choice;
  choice.path = dialog.selectedFiles().first();
  choice.filter = std::max<qsizetype>(0, filters.indexOf(dialog.selectedNameFilter()));
  return choice;
}

void QtPlatform::showMessage(QWidget* parent, const QString& caption, const QString& text, MessageIcon icon) {
  QMessageBox box(parent);
  box.setWindowTitle(caption);
  // Failures arrive with the core's English messages in them.
  box.setText(translateCoreMessage(text));
  switch (icon) {
    case MessageIcon::None:
      box.setIcon(QMessageBox::NoIcon);
      break;
    case MessageIcon::Error:
      box.setIcon(QMessageBox::Critical);
      break;
    case MessageIcon::Warning:
      box.setIcon(QMessageBox::Warning);
      break;
    case MessageIcon::Information:
      box.setIcon(QMessageBox::Information);
      break;
  }
  box.setStandardButtons(QMessageBox::Ok);
  box.exec();
}

Answer QtPlatform::ask(QWidget* parent, const QString& caption, const QString& text, Answer defaultButton) {
  QMessageBox box(parent);
  box.setWindowTitle(caption);
  box.setText(text);
  box.setIcon(QMessageBox::NoIcon);
  QPushButton* yes = box.addButton(QMessageBox::Yes);
  QPushButton* no = box.addButton(QMessageBox::No);
  // Without an escape button of its own, the box would take No for Escape and for its close
  // button: a hidden Cancel takes both, so that neither discards anything.
  QPushButton* cancel = box.addButton(QMessageBox::Cancel);
  cancel->hide();
  box.setEscapeButton(cancel);
  box.setDefaultButton(defaultButton == Answer::No ? no : yes);
  box.exec();
  if (box.clickedButton() == yes) return Answer::Yes;
  if (box.clickedButton() == no) return Answer::No;
  return Answer::Cancel;
}

int QtPlatform::choose(QWidget* parent, const QString& caption, const QString& text, const QStringList& choices,
                       int defaultChoice) {
  QMessageBox box(parent);
  box.setWindowTitle(caption);
  box.setText(text);
  box.setIcon(QMessageBox::Question);
  std::vector<QPushButton*> buttons;
  for (const QString& choice : choices) buttons.push_back(box.addButton(choice, QMessageBox::AcceptRole));
  // Escape and the close button press a hidden button of their own: no choice is made.
  QPushButton* none = box.addButton(QMessageBox::Cancel);
  none->hide();
  box.setEscapeButton(none);
  if (defaultChoice >= 0 && defaultChoice < static_cast<int>(buttons.size()))
    box.setDefaultButton(buttons[defaultChoice]);
  box.exec();
  const auto pressed = std::find(buttons.begin(), buttons.end(), box.clickedButton());
  return pressed == buttons.end() ? -1 : static_cast<int>(pressed - buttons.begin());
}

std::optional<QString> QtPlatform::askText(QWidget* parent, const QString& caption, const QString& label,
                                           const QString& initial) {
  bool ok = false;
  const QString text = QInputDialog::getText(parent, caption, label, QLineEdit::Normal, initial, &ok);
  if (!ok) return std::nullopt;
  return text;
}

namespace {
constexpr int kQuietWaitMs = 500;   // a run shorter than this shows no progress box
constexpr int kStopGraceMs = 3000;  // how long a stopped program may take to clean up
}  // namespace

namespace {

// The progress box of long work: a busy bar and Cancel, shown at once. Its Cancel button,
// Escape and its close button all call stop.
std::unique_ptr<QProgressDialog> showProgress(QWidget* parent, const QString& text, const char* name,
                                              Qt::WindowModality modality, const std::function<void()>& stop) {
  auto progress = std::make_unique<QProgressDialog>(text, QCoreApplication::translate("velnor::QtPlatform", "Cancel"),
                                                    0, 0, parent);
  progress->setObjectName(name);
  progress->setWindowModality(modality);
  progress->setMinimumDuration(0);
  QObject::connect(progress.get(), &QProgressDialog::canceled, stop);
  QObject::connect(progress.get(), &QDialog::rejected, stop);
  progress->show();
  return progress;
}

}  // namespace

ProcessRun QtPlatform::runAndWait(QWidget* parent, const QString& program, const QStringList& arguments,
                                  const QString& progressText) {
  ProcessRun run;
  QFileInfo info(program);
  if (!info.exists()) {
    run.error = QCoreApplication::translate("velnor::QtPlatform", "the program does not exist");
    return run;
  }
  if (!info.isFile() || !info.isExecutable()) {
    run.error = QCoreApplication::translate("velnor::QtPlatform", "the program is not an executable file");
    return run;
  }
  QApplication::setOverrideCursor(Qt::BusyCursor);
  const auto restoreCursor = qScopeGuard([] { QApplication::restoreOverrideCursor(); });
  QProcess process;
  process.setProgram(program);
  process.setArguments(arguments);
  process.setStandardInputFile(QProcess::nullDevice());
  process.setStandardOutputFile(QProcess::nullDevice());
  process.start();
  if (!process.waitForStarted()) {
    run.error = process.errorString();
    return run;
  }
  run.started = true;
  if (!process.waitForFinished(kQuietWaitMs)) {
    QEventLoop loop;
    QObject::connect(&process, &QProcess::finished, &loop, &QEventLoop::quit);
    const auto progress = showProgress(parent, progressText, "segmenterProgress", Qt::WindowModal, [&] {
      run.cancelled = true;
      loop.quit();
    });
    if (process.state() != QProcess::NotRunning) loop.exec();
    if (run.cancelled && process.state() != QProcess::NotRunning) {
      // Asked first, so that it can take its unfinished output away; killed if it does not end.
      process.terminate();
      if (!process.waitForFinished(kStopGraceMs)) {
        process.kill();
        process.waitForFinished();
      }
    }
  }
  run.crashed = process.exitStatus() == QProcess::CrashExit;
  run.exitCode = process.exitCode();
  run.standardError = QString::fromLocal8Bit(process.readAllStandardError()).trimmed();
  return run;
}

void QtPlatform::startInBackground(BackgroundWork& lane, std::function<void(const std::atomic<bool>& cancel)> work,
                                   std::function<void(std::exception_ptr failure)> done) {
  lane.start(
      std::move(work), [done] { done(nullptr); }, [done](std::exception_ptr failure) { done(failure); });
}

bool QtPlatform::runInBackground(QWidget* parent, const QString& progressText,
                                 const std::function<void(const std::atomic<bool>& cancel)>& work) {
  // The caller goes on with what the work made as soon as this returns, so the result is
  // waited for here rather than delivered later: first half a second with the busy cursor, then
  // in an event loop under a modal progress box that keeps every window from answering.
  QApplication::setOverrideCursor(Qt::BusyCursor);
  const auto restoreCursor = qScopeGuard([] { QApplication::restoreOverrideCursor(); });
  BackgroundWork lane;
  QEventLoop loop;
  bool ended = false, cancelled = false;
  std::exception_ptr failure;
  lane.start([&work](const std::atomic<bool>& cancel) { work(cancel); },
             [&] {
               ended = true;
               loop.quit();
             },
             [&](std::exception_ptr thrown) {
               failure = thrown;
               ended = true;
               loop.quit();
             });
  if (!lane.finishWithin(std::chrono::milliseconds(kQuietWaitMs))) {
    // The box stays up until the work has stopped: the windows must not answer while it reads them.
    QProgressDialog* box = nullptr;
    const auto progress = showProgress(parent, progressText, "workProgress", Qt::ApplicationModal, [&] {
      cancelled = true;
      lane.cancel();
      box->setLabelText(QCoreApplication::translate("velnor::QtPlatform", "Stopping..."));
      box->show();
    });
    box = progress.get();
    // The result may have come while the box was made; a quit before exec would be lost.
    while (!ended) loop.exec();
  }
  if (failure) std::rethrow_exception(failure);
  return !cancelled;
}

bool QtPlatform::runInSteps(QWidget* parent, const QString& progressText, const std::function<bool()>& step) {
  QApplication::setOverrideCursor(Qt::BusyCursor);
  const auto restoreCursor = qScopeGuard([] { QApplication::restoreOverrideCursor(); });
  QElapsedTimer clock;
  clock.start();
  std::unique_ptr<QProgressDialog> progress;
  bool cancelled = false;
  while (step()) {
    if (!progress && clock.elapsed() >= kQuietWaitMs)
      progress = showProgress(parent, progressText, "workProgress", Qt::ApplicationModal, [&] { cancelled = true; });
    if (progress) {
      QCoreApplication::processEvents();
      if (cancelled) return false;
    }
  }
  return true;
}

void installFontSubstitutes() {
  QFont::insertSubstitutions("MS Sans Serif", {"Liberation Sans", "Arial", "Helvetica", "DejaVu Sans"});
}

QString QtPlatform::currentDirectory() { return QDir::currentPath(); }

QString QtPlatform::installedDataFolder() { return fromOsPath(InstalledDataFolder()); }

void QtPlatform::setCurrentDirectory(const QString& folder) { QDir::setCurrent(folder); }

QString QtPlatform::stateFolder() {
  // Qt 6.4 has no state location: $XDG_STATE_HOME when it is an absolute path, else ~/.local/state.
  QString base = qEnvironmentVariable("XDG_STATE_HOME");
  if (base.isEmpty() || QDir::isRelativePath(base)) base = QDir::homePath() + "/.local/state";
  const QString folder = base + "/velnor";
  QDir().mkpath(folder);
  QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  return folder;
}

QString QtPlatform::sessionId() {
  // Random rather than the process number, which a later run may be given again.
  static const QString id = QString::number(QRandomGenerator::system()->generate64(), 16).rightJustified(16, '0');
  return id;
}

namespace {

// Opens a lock file without waiting: O_NONBLOCK, since a pipe of that name would otherwise hold
// the window until something wrote to it. -1 when it cannot be opened or is no regular file.
int openLockFile(const QString& file, int flags) {
  const int fd = ::open(QFile::encodeName(file).constData(), flags | O_NONBLOCK | O_CLOEXEC, 0600);
  if (fd < 0) return -1;
  struct stat status {};
  if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
    ::close(fd);
    return -1;
  }
  return fd;
}

}  // namespace

bool QtPlatform::holdLock(const QString& file) {
  // The descriptor stays open for the program's life; the system lets the lock go when the
  // program ends, also when it is killed.
  const int fd = openLockFile(file, O_RDWR | O_CREAT);
  if (fd < 0) return false;
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    ::close(fd);
    return false;
  }
  return true;
}

bool QtPlatform::isLockHeld(const QString& file) {
  const int fd = openLockFile(file, O_RDONLY);
  if (fd < 0) return false;
  const bool held = ::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
  ::close(fd);  // lets go of the lock if it was taken here
  return held;
}

std::int64_t QtPlatform::now() { return QDateTime::currentSecsSinceEpoch(); }

QChar QtPlatform::decimalSeparator() {
  QString point = QLocale::system().decimalPoint();
  return point.isEmpty() ? QChar('.') : point.front();
}

}  // namespace velnor
