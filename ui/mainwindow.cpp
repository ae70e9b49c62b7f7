#include "ui/mainwindow.h"

#include <QCloseEvent>
#include <QFileInfo>
#include <QGuiApplication>
#include <QScreen>
#include <QTabWidget>

#include "core/cp1252.h"
#include "core/threshold.h"
#include "platform/textcodec.h"
#include "ui/segmentationpage.h"
#include "ui/structuringpage.h"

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
    : QWidget(parent, Qt::Window | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint),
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

  m_notebook = new QTabWidget(this);
  m_notebook->setObjectName("TabbedNotebook1");
  m_notebook->setGeometry(QRect(QPoint(0, 0), kWindowSize));
  // Built inside the notebook, so that their labels size themselves in the window's font.
  m_segmentationPage = new SegmentationPage(*this, m_notebook);
  m_structuringPage = new StructuringPage(*this, m_notebook);
  m_notebook->addTab(m_segmentationPage, "Text Segmentation");
  m_notebook->addTab(m_structuringPage, "QOR Structuring");
  m_notebook->setCurrentWidget(m_structuringPage);

  const int separator = unicodeToByte(m_platform.decimalSeparator().unicode());
  m_decimalSeparator = separator > 0 ? static_cast<char>(separator) : '.';
  m_structuringPage->setThresholdText(toQString(defaultThresholdText(m_decimalSeparator)));
  start();

  if (QScreen* screen = QGuiApplication::primaryScreen()) move(screen->availableGeometry().center() - rect().center());
}

// The pages use the session and the window's services: they go first.
MainWindow::~MainWindow() { delete m_notebook; }

void MainWindow::start() {
  const StartUpResult result = m_session.start(osPath(m_platform.currentDirectory()),
                                               toBytes(m_structuringPage->thresholdText()), m_decimalSeparator);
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

void MainWindow::showMessage(const QString& text, MessageIcon icon) {
  m_platform.showMessage(this, m_applicationTitle, text, icon);
}

Answer MainWindow::ask(const QString& text, Answer defaultButton) {
  return m_platform.ask(this, m_applicationTitle, text, defaultButton);
}

void MainWindow::reportTableCut(const TableCut& cut) {
  showMessage(QString("The file %1 holds more than %2 lines. Only the first %2 were loaded; everything from line %3 "
                      "on was left out.")
                  .arg(fromOsPath(cut.fileName))
                  .arg(SegmentTable::Capacity)
                  .arg(cut.firstLineLeftOut),
              MessageIcon::Warning);
}

void MainWindow::closeEvent(QCloseEvent* event) {
  bool close = false;
  runHandler([&] { close = m_structuringPage->offerToSaveBeforeClose(); });
  if (!close) {
    event->ignore();
    return;
  }
  m_session.releaseLexicon();
  event->accept();
}

}  // namespace velnor
