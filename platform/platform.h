// What the window needs from the desktop and the operating system: dialogs, message boxes,
// starting a process, the current directory and the locale. Tests replace it with a fake.
#pragma once

#include <QChar>
#include <QString>
#include <QStringList>
#include <atomic>
#include <cstdint>
#include <exception>
#include <functional>
#include <optional>

class QWidget;

namespace velnor {

class BackgroundWork;

struct FileDialogSettings {
  enum class Mode { Open, Save };
  QString objectName;  // "OpenDialog1", ... so fakes and tests can tell the dialogs apart
  Mode mode = Mode::Open;
  QStringList filters;           // shown patterns in order, e.g. "*.seg", "*.txt", "*.*"
  QString defaultSuffix;         // without the dot; empty for none
  QString lastPath;              // full path confirmed last, empty before the first confirmation
  int lastFilter = 0;            // index of the filter confirmed last
  bool confirmOverwrite = true;  // a save dialog asks before it names an existing file
  QString lastFolder{};          // before the first confirmation, the folder confirmed in an earlier run, if any
};

struct FileChoice {
  QString path;    // full path as the user confirmed it
  int filter = 0;  // index of the chosen filter
};

enum class MessageIcon { None, Error, Warning, Information };

// The answer to a question with Yes and No; Escape or the box's close button answer Cancel.
enum class Answer { Yes, No, Cancel };

// How a program that was run and waited for ended.
struct ProcessRun {
  bool started = false;
  QString error;           // why it could not be started
  bool cancelled = false;  // the user stopped it
  bool crashed = false;
  int exitCode = 0;
  QString standardError;  // what it wrote there, decoded as the locale's text
};

class Platform {
 public:
  virtual ~Platform() = default;

  // Shows a modal file dialog; nothing when cancelled.
  virtual std::optional<FileChoice> runFileDialog(QWidget* parent, const FileDialogSettings& dialog) = 0;
  // A modal box with one OK button. Lines of the text that are fixed messages of the core show in
  // the user's language.
  virtual void showMessage(QWidget* parent, const QString& caption, const QString& text, MessageIcon icon) = 0;
  // A modal box with Yes and No and no icon, the given button the default.
  virtual Answer ask(QWidget* parent, const QString& caption, const QString& text, Answer defaultButton) = 0;
  // A modal box that asks for a line of text, filled with the initial text; nothing when cancelled.
  virtual std::optional<QString> askText(QWidget* parent, const QString& caption, const QString& label,
                                         const QString& initial) = 0;
  // A modal box with a button for each choice, the given one the default; the index of the
  // button pressed, or -1 for Escape and the box's close button.
  virtual int choose(QWidget* parent, const QString& caption, const QString& text, const QStringList& choices,
                     int defaultChoice) = 0;
  // Runs a program with the given arguments (no shell, no console) and waits for it, with a
  // busy cursor; when it runs longer than half a second, a progress box with the text shows
  // and can stop it.
  [[nodiscard]] virtual ProcessRun runAndWait(QWidget* parent, const QString& program, const QStringList& arguments,
                                              const QString& progressText) = 0;

  // Work off the window's thread runs on a BackgroundWork lane, its result delivered later
  // (here where tests script the work, else on the lane itself), or is waited for where the
  // handler cannot go on without it (runInBackground, on a lane too). Work that only the
  // window's thread may do runs in steps (runInSteps).

  // Runs work on the lane (see BackgroundWork) and returns at once; done runs on the lane's
  // thread once the work ended, with what it threw (null when nothing), unless a later request
  // on the lane made it stale. No progress box: nobody waits for it. The work must own or share
  // immutably what it reads, and is told to stop through cancel when it was superseded.
  virtual void startInBackground(BackgroundWork& lane, std::function<void(const std::atomic<bool>& cancel)> work,
                                 std::function<void(std::exception_ptr failure)> done) = 0;

  // Runs work off the window's thread and waits for it, with a busy cursor; when it runs
  // longer than half a second, a progress box with the text shows whose Cancel sets the flag
  // the work watches. For handlers that go on with what the work made (a text read for a box,
  // the candidate pass, a project read): the windows do not answer meanwhile, so the work may
  // read them. False when the work was cancelled; what the work throws is raised here.
  [[nodiscard]] virtual bool runInBackground(QWidget* parent, const QString& progressText,
                                             const std::function<void(const std::atomic<bool>& cancel)>& work) = 0;

  // Runs work on the window's thread in steps until step() returns false; past half a
  // second a progress box with the text shows between steps and can cancel. For work that
  // only the window's thread may do, such as putting a long text into a widget. False when
  // cancelled.
  [[nodiscard]] virtual bool runInSteps(QWidget* parent, const QString& progressText,
                                        const std::function<bool()>& step) = 0;

  virtual QString currentDirectory() = 0;
  virtual void setCurrentDirectory(const QString& folder) = 0;
  // Where the package installed the resource files, for a start folder that has none.
  virtual QString installedDataFolder() = 0;
  virtual QChar decimalSeparator() = 0;

  // The program's folder under the user's state folder ($XDG_STATE_HOME/velnor, by default
  // ~/.local/state/velnor), where unsaved work is kept; made when missing.
  virtual QString stateFolder() = 0;
  // A name for this run of the program that no other run has: letters and digits.
  virtual QString sessionId() = 0;
  // Takes an exclusive lock on the file (made when missing) and holds it until the program
  // ends, however it ends; false when it could not, also for a path that is no regular file
  // (never waiting on a pipe of that name).
  [[nodiscard]] virtual bool holdLock(const QString& file) = 0;
  // Whether another program holds the lock on the file now. A path that is no regular file
  // (a folder, a pipe) can hold no lock: false, at once.
  [[nodiscard]] virtual bool isLockHeld(const QString& file) = 0;
  // Seconds since 1970, UTC.
  virtual std::int64_t now() = 0;
};

// Where the window's design font ("MS Sans Serif") is missing, a sans-serif face of the same
// metrics class stands in. Call once, after the application object exists.
void installFontSubstitutes();

// The real implementation over Qt and POSIX.
class QtPlatform : public Platform {
 public:
  std::optional<FileChoice> runFileDialog(QWidget* parent, const FileDialogSettings& dialog) override;
  void showMessage(QWidget* parent, const QString& caption, const QString& text, MessageIcon icon) override;
  Answer ask(QWidget* parent, const QString& caption, const QString& text, Answer defaultButton) override;
  int choose(QWidget* parent, const QString& caption, const QString& text, const QStringList& choices,
             int defaultChoice) override;
  std::optional<QString> askText(QWidget* parent, const QString& caption, const QString& label,
                                 const QString& initial) override;
  ProcessRun runAndWait(QWidget* parent, const QString& program, const QStringList& arguments,
                        const QString& progressText) override;
  void startInBackground(BackgroundWork& lane, std::function<void(const std::atomic<bool>& cancel)> work,
                         std::function<void(std::exception_ptr failure)> done) override;
  bool runInBackground(QWidget* parent, const QString& progressText,
                       const std::function<void(const std::atomic<bool>& cancel)>& work) override;
  bool runInSteps(QWidget* parent, const QString& progressText, const std::function<bool()>& step) override;
  QString currentDirectory() override;
  void setCurrentDirectory(const QString& folder) override;
  QString installedDataFolder() override;
  QChar decimalSeparator() override;
  QString stateFolder() override;
  QString sessionId() override;
  bool holdLock(const QString& file) override;
  bool isLockHeld(const QString& file) override;
  std::int64_t now() override;
};

}  // namespace velnor
