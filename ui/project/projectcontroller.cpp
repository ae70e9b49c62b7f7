#include "ui/project/projectcontroller.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QScreen>
#include <QSettings>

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

// Where the user's settings keep the project file and the pair opened last.
constexpr const char* kLastProject = "last/project";
constexpr const char* kLastCluster = "last/cluster";
constexpr const char* kLastFirst = "last/first";
constexpr const char* kLastSecond = "last/second";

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
  (void)openProjectFile(*file);  // not opened: nothing changed, and the user was told why
}

// The caller has offered to save the relations of the two-text way of working.
bool ProjectController::openProjectFile(const QString& file) {
  RelationsPanel& panel = m_page.relationsPanel();
  RelationsEditor& relations = panel.relations();
  const QString folder = QFileInfo(file).absolutePath();
  Project project = readProject(osPath(folder));
  // The judge's name is asked once per project and remembered.
  QSettings settings;
  const QString key = projectSetting(folder, "judge");
  QString judge = settings.value(key).toString();
  if (judge.isEmpty()) {
    const std::optional<QString> given = m_window.platform().askText(
        m_page.window(), tr("Open project"), tr("Your name as a judge of this project (letters, digits, - _ .):"),
        panel.judgeName());
    if (!given) return false;
    judge = given->trimmed();
    if (!isJudgeName(judge.toStdString()))
      failWith(tr("\"%1\" cannot name a judge's files: use letters, digits, \"-\", \"_\" and \".\"").arg(judge));
    settings.setValue(key, judge);
  }
  // The judge's relations of another project are saved first; if they cannot be, nothing changes.
  if (!relations.stopKeepingSaved(&m_window)) return false;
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
  const QString absolute = QFileInfo(file).absoluteFilePath();
  if (settings.value(kLastProject).toString() != absolute) {
    settings.setValue(kLastProject, absolute);
    for (const char* name : {kLastCluster, kLastFirst, kLastSecond}) settings.remove(name);
  }
  return true;
}

void ProjectController::offerLastProject() {
  QSettings settings;
  const QString file = settings.value(kLastProject).toString();
  if (file.isEmpty() || !QFileInfo(file).isFile()) return;
  if (settings.value(projectSetting(QFileInfo(file).absolutePath(), "judge")).toString().isEmpty()) return;
  const QString cluster = settings.value(kLastCluster).toString(), first = settings.value(kLastFirst).toString(),
                second = settings.value(kLastSecond).toString();
  const QString question = cluster.isEmpty() ? tr("Open the project %1 again?").arg(QDir::toNativeSeparators(file))
                                             : tr("Open the project %1 again, at the pair %2: %3 - %4?")
                                                   .arg(QDir::toNativeSeparators(file), cluster, first, second);
  if (m_window.ask(question, Answer::Yes) != Answer::Yes) return;
  // Relations of the two-text way of working (a text restored at this start) are saved or let go first.
  RelationsPanel& panel = m_page.relationsPanel();
  if (!panel.relations().keepsSaved() && !panel.offerToSaveChanges()) return;
  if (!openProjectFile(file) || cluster.isEmpty()) return;
  // The pair by its names, if the project still has it.
  const Project& project = m_navigator->project();
  for (std::size_t c = 0; c < project.clusters.size(); ++c) {
    if (QString::fromStdString(project.clusters[c].name) != cluster) continue;
    const std::vector<ProjectDocument>& documents = project.clusters[c].documents;
    const auto indexOf = [&](const QString& name) {
      for (std::size_t d = 0; d < documents.size(); ++d)
        if (QString::fromStdString(documents[d].name) == name) return static_cast<int>(d);
      return -1;
    };
    const int a = indexOf(first), b = indexOf(second);
    if (a >= 0 && b >= 0) openProjectPair({static_cast<int>(c), a, b});
  }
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
  // Asked once per project, as the judge's name is, and remembered once the queue opens.
  QString curator = settings.value(key).toString();
  if (curator.isEmpty()) {
    const std::optional<QString> given = m_window.platform().askText(
        m_page.window(), tr("Curate project"),
        tr("Your name as the curator of this project, which no judge of it has (letters, digits, - _ .):"),
        QString("curator"));
    if (!given) return;
    curator = given->trimmed();
    if (!isJudgeName(curator.toStdString()))
      failWith(tr("\"%1\" cannot name the curator: use letters, digits, \"-\", \"_\" and \".\"").arg(curator));
  }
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
  m_page.openTextFile(1, m_navigator->documentFile(pair.cluster, pair.first));
  m_page.openTextFile(2, m_navigator->documentFile(pair.cluster, pair.second));
  m_navigator->setCurrentPair(pair);
  QSettings settings;
  settings.setValue(kLastCluster, QString::fromStdString(cluster.name));
  settings.setValue(kLastFirst, QString::fromStdString(cluster.documents[static_cast<std::size_t>(pair.first)].name));
  settings.setValue(kLastSecond, QString::fromStdString(cluster.documents[static_cast<std::size_t>(pair.second)].name));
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
