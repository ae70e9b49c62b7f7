/*
 * Runs a file dialog through the platform and keeps its folder and filter in QSettings. They are
 * read at construction and written after a confirmed choice, under keys built from the dialog's
 * object name, so dialogs sharing a name share the entries.
 */
#include "ui/widgets/filedialog.h"

#include <QFileInfo>
#include <QSettings>

namespace velnor {

namespace {
QString settingsKey(const FileDialogSettings& settings, const char* what) {
  return "dialogs/" + settings.objectName + "/" + what;
}
}  // namespace

FileDialog::FileDialog(FileDialogSettings settings) : m_settings(std::move(settings)) {
  const QSettings kept;
  m_settings.lastFolder = kept.value(settingsKey(m_settings, "folder")).toString();
  const int filter = kept.value(settingsKey(m_settings, "filter"), m_settings.lastFilter).toInt();
  // A stored index outside the present filter list is ignored.
  if (filter >= 0 && filter < m_settings.filters.size()) m_settings.lastFilter = filter;
}

std::optional<QString> FileDialog::run(Platform& platform, QWidget* parent) {
  std::optional<FileChoice> choice = platform.runFileDialog(parent, m_settings);
  if (!choice || choice->path.isEmpty()) return std::nullopt;
  QString path = choice->path;
  // With suffix "txt", "notes" becomes "notes.txt" but "notes.v2" stays; dots in folder names
  // don't count.
  if (m_settings.mode == FileDialogSettings::Mode::Save && !m_settings.defaultSuffix.isEmpty() &&
      !QFileInfo(path).fileName().contains('.'))
    path += "." + m_settings.defaultSuffix;
  m_settings.lastPath = path;
  m_settings.lastFilter = choice->filter;
  platform.setCurrentDirectory(QFileInfo(path).absolutePath());
  QSettings kept;
  kept.setValue(settingsKey(m_settings, "folder"), QFileInfo(path).absolutePath());
  kept.setValue(settingsKey(m_settings, "filter"), choice->filter);
  return path;
}

}  // namespace velnor
