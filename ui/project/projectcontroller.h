// A corpus project in the window: opening it with the navigator beside the main window, a
// document pair opened from the navigator into the structuring page with the judge's relations
// file kept saved, the next pair not finished, the current pair finished, and the curator's
// queue. The structuring page owns one and routes the project keys to it.
#pragma once

#include <QObject>
#include <QString>
#include <optional>
#include <string>

#include "core/project/numbering.h"
#include "ui/structuring/relationseditor.h"
#include "ui/widgets/filedialog.h"

class QWidget;

namespace velnor {

class CuratorWindow;
class ProjectNavigator;
class StructuringPage;
class WindowServices;
struct ProjectPair;

// Every save of the judge's relations file of a project pair goes through the controller (it is
// the editor's KeptFileGuard): the save takes the project's lock without waiting (and waits for
// a later try while another writer holds it), writes the judge's progress file first (every
// document's fingerprint, the revision one higher), and when a remap moved the file's records
// under the window, moves the text in the box by the same alignment and opens the pair again.
class ProjectController : public QObject, public KeptFileGuard {
  Q_OBJECT
 public:
  ProjectController(StructuringPage& page, WindowServices& window);

  // Asks for a project file and the judge's name (once per project), then shows the navigator.
  void openProject();
  // Opens the project of a project file as openProject does, without the file dialog and with
  // the relations of the two-text way of working saved or let go already; false when it was not
  // opened (the judge's name not given, the judge's relations of another project not saved).
  bool openProjectFile(const QString& file);
  // Offers to open the project and the pair worked on last again, when the judge's name for it
  // is known and its file is still there: one question, Yes the default.
  void offerLastProject();
  // Asks for a project file and the curator's name, reads the project and shows the queue.
  void curateProject();
  void openProjectPair(const ProjectPair& pair);
  void openNextUnfinishedPair();
  void toggleFinished();
  // The relations text of the open pair changed: the navigator's counts follow.
  void relationsChanged();
  // Closes the curator's queue through its own close handling; false when it stays open.
  bool closeCurator();

  ProjectNavigator* navigator() const { return m_navigator; }
  CuratorWindow* curator() const { return m_curator; }

 private:
  // Shows a window beside the main window where the screen has room, else where it leaves the
  // main window's texts and relation fields in view (see windowplacement.h); name: its place's key.
  void showBesideWindow(QWidget& other, const QString& name, QSize minimum);
  // Raises the main window and gives it the focus, back where it was in it.
  void activateMainWindow();
  KeptFileGuard::Turn beginSave() override;
  std::function<void()> beforeWrite() override;
  // The editor moved its text to the segmentation a remap moved the file to: the pair is opened
  // again on it, and the judge told.
  void keptFileRenumbered(int toLook);
  // Gives the navigator the records of the text as it stands, read on the pool, for a cluster.
  void countRelations(int cluster);

  // The relations file the editor keeps saved for the open pair: its cluster, the segmentation
  // its text in the window numbers on each document, and the pair's documents.
  struct Kept {
    std::string cluster;
    Numbering numbering;
    std::string first, second;
  };
  std::optional<Kept> m_kept;
  ProjectCluster m_keptCluster;  // as the project file stood at the last save's start
  struct ProjectRead {
    FileStamp stamp;
    Project project;
  };
  std::optional<ProjectRead> m_projectRead;  // the project file as the last save read it
  bool m_holdingLock = false;                // while a pair is opened: the saves it makes need not take the lock
  bool m_countsAsked = false;                // the navigator's counts follow once the change's other followers are done

  StructuringPage& m_page;
  WindowServices& m_window;
  FileDialog m_projectDialog;
  ProjectNavigator* m_navigator = nullptr;
  CuratorWindow* m_curator = nullptr;
  // The judge's records for the navigator's counts, read on the pool; last, so that it goes first.
  BackgroundWork m_counted;
};

}  // namespace velnor
