#include "ui/project/projectcontroller.h"

#include <QApplication>
#include <QFileInfo>
#include <QScreen>
#include <QSettings>
#include <filesystem>

#include "core/common/threshold.h"
#include "core/pass/annotationsession.h"
#include "core/project/curation.h"
#include "core/project/projectfiles.h"
#include "core/relations/relations.h"
#include "platform/controlmap.h"
#include "platform/textcodec.h"
#include "ui/project/curatorwindow.h"
#include "ui/project/projectnavigator.h"
#include "ui/structuring/relationseditor.h"
#include "ui/structuring/relationspanel.h"
#include "ui/structuring/structuringpage.h"
#include "ui/windowservices.h"

namespace velnor {

namespace {

// The key under which the user's settings keep a value of one project (by its folder).
QString projectSetting(const QString& folder, const char* name) {
  return "projects/" + QString(folder).replace('/', '|') + "/" + name;
}

}  // namespace

ProjectController::ProjectController(StructuringPage& page, WindowServices& window)
    : QObject(&page),
      m_page(page),
      m_window(window),
      m_projectDialog(
          {"OpenProjectDialog", FileDialogSettings::Mode::Open, {"velnor-project.json", "*.*"}, {}, {}, 0}) {
  connect(&page.relationsPanel().relations(), &RelationsEditor::changed, this, &ProjectController::relationsChanged);
}

void ProjectController::openProject() {
  RelationsPanel& panel = m_page.relationsPanel();
  RelationsEditor& relations = panel.relations();
  // Relations of the two-text way of working are saved or let go first.
  if (!relations.keepsSaved() && !panel.offerToSaveChanges()) return;
  std::optional<QString> file = m_projectDialog.run(m_window.platform(), m_page.window());
  if (!file) return;
  const QString folder = QFileInfo(*file).absolutePath();
  Project project = readProject(osPath(folder));
  // The judge's name is asked once per project and remembered.
  QSettings settings;
  const QString key = projectSetting(folder, "judge");
  QString judge = settings.value(key).toString();
  if (judge.isEmpty()) {
    const std::optional<QString> given = m_window.platform().askText(
        m_page.window(), tr("Open project"), tr("Your name as a judge of this project (letters, digits, - _ .):"),
        panel.judgeName());
    if (!given) return;
    judge = given->trimmed();
    if (!isJudgeName(judge.toStdString()))
      failWith(tr("\"%1\" cannot name a judge's files: use letters, digits, \"-\", \"_\" and \".\"").arg(judge));
    settings.setValue(key, judge);
  }
  // The judge's relations of another project are saved first; if they cannot be, nothing changes.
  if (!relations.stopKeepingSaved(&m_window)) return;
  delete m_navigator;
  m_navigator =
      new ProjectNavigator(folder, std::move(project), judge, m_window.session(), m_window.platform(), &m_page);
  connect(m_navigator, &ProjectNavigator::pairActivated, this,
          [this](const ProjectPair& pair) { m_window.runHandler([&] { openProjectPair(pair); }); });
  connect(m_navigator, &ProjectNavigator::nextUnfinishedRequested, this,
          [this] { m_window.runHandler([this] { openNextUnfinishedPair(); }); });
  connect(m_navigator, &ProjectNavigator::finishedToggleRequested, this,
          [this] { m_window.runHandler([this] { toggleFinished(); }); });
  panel.setJudgeName(judge);
  writeControlMapWhenShown(*m_navigator, ".project");  // for the end-to-end test
  showBesideWindow(*m_navigator);
}

void ProjectController::showBesideWindow(QWidget& other) {
  QWidget* main = m_page.window();
  const QRect frame = main->frameGeometry();
  const QRect screen = main->screen()->availableGeometry();
  int x = frame.right() + 8;
  if (x + other.width() > screen.right()) x = std::max(screen.left(), frame.left() - other.width() - 8);
  other.move(x, frame.top());
  other.show();
  other.raise();
  other.activateWindow();
}

bool ProjectController::closeCurator() {
  // The queue keeps a note being typed, or asks, as when it is closed itself.
  if (m_curator && m_curator->isVisible() && !m_curator->close()) return false;
  return true;
}

void ProjectController::curateProject() {
  std::optional<QString> file = m_projectDialog.run(m_window.platform(), m_page.window());
  if (!file) return;
  const QString folder = QFileInfo(*file).absolutePath();
  Project project = readProject(osPath(folder));
  QSettings settings;
  const QString key = projectSetting(folder, "curator");
  const std::optional<QString> given = m_window.platform().askText(
      m_page.window(), tr("Curate project"),
      tr("Your name as the curator of this project, which no judge of it has (letters, digits, - _ .):"),
      settings.value(key, QString("curator")).toString());
  if (!given) return;
  const QString curator = given->trimmed();
  if (!isJudgeName(curator.toStdString()))
    failWith(tr("\"%1\" cannot name the curator: use letters, digits, \"-\", \"_\" and \".\"").arg(curator));
  // The queue open now goes through its own close handling, which may keep it open.
  if (!closeCurator()) return;
  // Every text and every judge's file of the project is read: a large one takes seconds.
  std::unique_ptr<Curation> curation;
  if (!m_window.platform().runInBackground(
          m_page.window(), tr("Reading the project's texts and relations..."), [&](const std::atomic<bool>& cancel) {
            curation = std::make_unique<Curation>(osPath(folder), std::move(project), curator.toStdString(), &cancel);
          }))
    return;
  settings.setValue(key, curator);
  delete m_curator;
  m_curator = new CuratorWindow(std::move(curation), m_window, &m_page);
  writeControlMapWhenShown(*m_curator, ".curator");  // for the end-to-end test
  showBesideWindow(*m_curator);
}

void ProjectController::openProjectPair(const ProjectPair& pair) {
  if (!m_navigator) return;
  const Project& project = m_navigator->project();
  const ProjectCluster& cluster = project.clusters[static_cast<std::size_t>(pair.cluster)];
  const std::string folder = osPath(m_navigator->folder());
  // Records number the segmentation the project fingerprinted: a changed one would make them
  // name other sentences.
  for (int d : {pair.first, pair.second}) {
    const ProjectDocument& document = cluster.documents[static_cast<std::size_t>(d)];
    if (!matchesFingerprint(folder, cluster, document))
      failWith(tr("%1/%2 was segmented again after the project was written: its relations may name other "
                  "sentences now. Run velnor-corpus remap on the project before annotating it.")
                   .arg(QString::fromStdString(cluster.name), QString::fromStdString(document.name)));
  }
  RelationsPanel& panel = m_page.relationsPanel();
  RelationsEditor& relations = panel.relations();
  const QString file = m_navigator->relationsFile(pair.cluster);
  if (!relations.keepsSaved() || relations.filePath() != file)
    if (!relations.keepSavedTo(file, m_window)) return;
  panel.setJudgeName(m_navigator->judge());
  // The project's threshold, then text 2 let go so that the pass runs once, when both stand.
  AnnotationSession& session = m_window.session();
  session.restoreThreshold(project.threshold);
  m_page.setThresholdText(toQString(ThresholdText(project.threshold, m_window.decimalSeparator())));
  m_page.clearText(2);
  // The pass's report goes with the pair's, in the cluster's pairs folder, not the current folder.
  const ProjectLayout layout(folder);
  std::error_code error;  // a folder that cannot be made fails the report's write, which says so
  std::filesystem::create_directories(layout.pairsFolder(cluster.name), error);
  m_page.setPairReport(layout.pairReport(cluster.name, cluster.documents[static_cast<std::size_t>(pair.first)].name,
                                         cluster.documents[static_cast<std::size_t>(pair.second)].name));
  m_page.openTextFile(1, m_navigator->documentFile(pair.cluster, pair.first));
  m_page.openTextFile(2, m_navigator->documentFile(pair.cluster, pair.second));
  m_navigator->setCurrentPair(pair);
}

void ProjectController::openNextUnfinishedPair() {
  if (!m_navigator) return;
  if (const std::optional<ProjectPair> next = m_navigator->nextUnfinished()) {
    openProjectPair(*next);
  } else {
    QApplication::beep();
  }
}

void ProjectController::toggleFinished() {
  if (m_navigator) m_navigator->toggleFinished();
}

void ProjectController::relationsChanged() {
  if (!m_navigator || !m_navigator->currentPair()) return;
  RelationsEditor& relations = m_page.relationsPanel().relations();
  if (!relations.keepsSaved()) return;
  const std::shared_ptr<const RelationsSnapshot> text = relations.snapshotAsTaken();
  // The project names its documents in UTF-8.
  m_navigator->relationsChanged(
      m_navigator->currentPair()->cluster,
      isUtf8(text->encoding) ? text->parsed : parseRelationsText(fromWindows1252(text->bytes(), TextEncoding::Utf8)));
}

}  // namespace velnor
