// A file dialog that remembers the file and the filter confirmed last, and from one run of the
// program to the next the folder and the filter.
#pragma once

#include <QString>
#include <optional>

#include "platform/platform.h"

class QWidget;

namespace velnor {

class FileDialog {
 public:
  explicit FileDialog(FileDialogSettings settings);

  // Shows the dialog. A confirmed choice (with the default extension added to a name typed
  // without one) is remembered, and its folder becomes the current directory; nothing when
  // the dialog is cancelled.
  std::optional<QString> run(Platform& platform, QWidget* parent);
  // Offers the file next time, as if it had been confirmed.
  void offer(const QString& path) { m_settings.lastPath = path; }

 private:
  FileDialogSettings m_settings;
};

}  // namespace velnor
