// What the pages need from the main window: the platform, the session, the user's decimal
// separator, and the one place that runs a handler and shows its failure in the error box.
#pragma once

#include <QString>
#include <functional>

#include "core/common/failure.h"
#include "platform/platform.h"

namespace velnor {

class AnnotationSession;
struct TableCut;

class WindowServices {
 public:
  virtual Platform& platform() = 0;
  virtual AnnotationSession& session() = 0;
  virtual char decimalSeparator() const = 0;

  // Runs a handler; a Failure (or any other exception) ends it and is shown in the error box.
  virtual void runHandler(const std::function<void()>& handler) = 0;
  // A message box captioned with the application title.
  virtual void showMessage(const QString& text, MessageIcon icon) = 0;
  // A question with Yes and No captioned with the application title.
  virtual Answer ask(const QString& text, Answer defaultButton) = 0;
  // The notice that a file held more lines than its table takes.
  virtual void reportTableCut(const TableCut& cut) = 0;

 protected:
  ~WindowServices() = default;
};

// Ends a handler with a message of the window's own.
[[noreturn]] inline void failWith(const QString& message) { throw Failure(message.toStdString()); }

}  // namespace velnor
