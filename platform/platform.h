// What the window needs from the desktop and the operating system: dialogs, message boxes,
// starting a process, the current directory and the locale. Tests replace it with a fake.
#pragma once

#include <QChar>
#include <QString>
#include <QStringList>
#include <optional>

class QWidget;

namespace velnor {

struct FileDialogSettings {
  enum class Mode { Open, Save };
  QString objectName;     // "OpenDialog1", ... so fakes and tests can tell the dialogs apart
  Mode mode = Mode::Open;
  QStringList filters;    // shown patterns in order, e.g. "*.seg", "*.txt", "*.*"
  QString defaultSuffix;  // without the dot; empty for none
  QString lastPath;       // full path confirmed last, empty before the first confirmation
  int lastFilter = 0;     // index of the filter confirmed last
};

struct FileChoice {
  QString path;    // full path as the user confirmed it
  int filter = 0;  // index of the chosen filter
};

enum class MessageIcon { None, Error, Warning, Information };

struct ProcessStart {
  bool started = false;
  QString error;  // why it could not be started
};

class Platform {
 public:
  virtual ~Platform() = default;

  // Shows a modal file dialog; nothing when cancelled.
  virtual std::optional<FileChoice> runFileDialog(QWidget* parent, const FileDialogSettings& dialog) = 0;
  // A modal box with one OK button.
  virtual void showMessage(QWidget* parent, const QString& caption, const QString& text, MessageIcon icon) = 0;
  // A modal box with Yes and No, Yes the default, no icon; true for Yes.
  virtual bool askYesNo(QWidget* parent, const QString& caption, const QString& text) = 0;
  // Starts a program with the given arguments, detached, with no shell and no console.
  virtual ProcessStart startDetached(const QString& program, const QStringList& arguments) = 0;

  virtual QString currentDirectory() = 0;
  virtual void setCurrentDirectory(const QString& folder) = 0;
  virtual QChar decimalSeparator() = 0;
};

// Where the window's design font ("MS Sans Serif") is missing, a sans-serif face of the same
// metrics class stands in. Call once, after the application object exists.
void installFontSubstitutes();

// The real implementation over Qt and POSIX.
class QtPlatform : public Platform {
 public:
  std::optional<FileChoice> runFileDialog(QWidget* parent, const FileDialogSettings& dialog) override;
  void showMessage(QWidget* parent, const QString& caption, const QString& text, MessageIcon icon) override;
  bool askYesNo(QWidget* parent, const QString& caption, const QString& text) override;
  ProcessStart startDetached(const QString& program, const QStringList& arguments) override;
  QString currentDirectory() override;
  void setCurrentDirectory(const QString& folder) override;
  QChar decimalSeparator() override;
};

}  // namespace velnor
