/*
 * Runs the platform's file dialog and keeps the chosen path and filter in the settings that the
 * next run hands to it.
 */
#include "ui/filedialog.h"

#include <QFileInfo>

namespace velnor {

std::optional<QString> FileDialog::run(Platform& platform, QWidget* parent) {
  std::optional<FileChoice> choice = platform.runFileDialog(parent, m_settings);
  if (!choice || choice->path.isEmpty()) return std::nullopt;
  QString path = choice->path;
  // Any dot in the file name counts as a suffix: "notes" gets the default one, "notes.v2" stays.
  if (m_settings.mode == FileDialogSettings::Mode::Save && !m_settings.defaultSuffix.isEmpty() &&
      !QFileInfo(path).fileName().contains('.'))
    path += "." + m_settings.defaultSuffix;
  m_settings.lastPath = path;
  m_settings.lastFilter = choice->filter;
  platform.setCurrentDirectory(QFileInfo(path).absolutePath());
  return path;
}

}  // namespace velnor
