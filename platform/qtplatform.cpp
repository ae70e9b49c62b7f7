#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFont>
#include <QLocale>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>

#include "platform/platform.h"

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
  dialog.setOptions(QFileDialog::DontUseNativeDialog | QFileDialog::HideNameFilterDetails |
                    QFileDialog::DontConfirmOverwrite);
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
  box.setText(text);
  switch (icon) {
    case MessageIcon::None: box.setIcon(QMessageBox::NoIcon); break;
    case MessageIcon::Error: box.setIcon(QMessageBox::Critical); break;
    case MessageIcon::Warning: box.setIcon(QMessageBox::Warning); break;
    case MessageIcon::Information: box.setIcon(QMessageBox::Information); break;
  }
  box.setStandardButtons(QMessageBox::Ok);
  box.exec();
}

bool QtPlatform::askYesNo(QWidget* parent, const QString& caption, const QString& text) {
  QMessageBox box(parent);
  box.setWindowTitle(caption);
  box.setText(text);
  box.setIcon(QMessageBox::NoIcon);
  box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
  box.setDefaultButton(QMessageBox::Yes);
  return box.exec() == QMessageBox::Yes;
}

ProcessStart QtPlatform::startDetached(const QString& program, const QStringList& arguments) {
  QFileInfo info(program);
  if (!info.exists()) return {false, QStringLiteral("the program does not exist")};
  if (!info.isFile() || !info.isExecutable()) return {false, QStringLiteral("the program is not an executable file")};
  QProcess process;
  process.setProgram(program);
  process.setArguments(arguments);
  process.setStandardInputFile(QProcess::nullDevice());
  process.setStandardOutputFile(QProcess::nullDevice());
  process.setStandardErrorFile(QProcess::nullDevice());
  qint64 pid = 0;
  if (!process.startDetached(&pid)) return {false, process.errorString()};
  return {true, {}};
}

void installFontSubstitutes() {
  QFont::insertSubstitutions("MS Sans Serif", {"Liberation Sans", "Arial", "Helvetica", "DejaVu Sans"});
}

QString QtPlatform::currentDirectory() { return QDir::currentPath(); }

void QtPlatform::setCurrentDirectory(const QString& folder) { QDir::setCurrent(folder); }

QChar QtPlatform::decimalSeparator() {
  QString point = QLocale::system().decimalPoint();
  return point.isEmpty() ? QChar('.') : point.front();
}

}  // namespace velnor
