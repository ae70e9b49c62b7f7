#include "ui/project/projectcontroller.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QScreen>
#include <QSettings>
#include <filesystem>

#include <QPointer>
#include <QTimer>
#include <algorithm>

#include "core/common/threshold.h"
#include "core/pass/annotationsession.h"
#include "core/project/curation.h"
#include "core/project/numbering.h"
#include "core/project/projectfiles.h"
#include "core/projectio/projectchange.h"
#include "core/relations/keptfile.h"
#include "core/relations/relations.h"
#include "core/text/textfile.h"
#include "platform/controlmap.h"
#include "platform/textcodec.h"
#include "ui/project/curatorwindow.h"
#include "ui/project/projectnavigator.h"
#include "ui/structuring/relationseditor.h"
#include "ui/structuring/relationspanel.h"
#include "ui/structuring/structuringpage.h"
#include "ui/widgets/windowplacement.h"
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

const ProjectCluster* clusterNamed(const Project& project, const std::string& name) {
  for (const ProjectCluster& cluster : project.clusters)
    if (cluster.name == name) return &cluster;
  return nullptr;
}

// A Windows-1252 relations text's records with their values in UTF-8: the same records as the
// text converted would give, since the conversion keeps every ASCII byte, which alone make a
// record's form. Their places (line, bytes) stay those of the text.
RelationsText inUtf8(const RelationsText& text) {
  RelationsText converted;
  converted.records.reserve(text.records.size());
  auto utf8 = [](std::string& value) {
    if (std::any_of(value.begin(), value.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; }))
      value = fromWindows1252(value, TextEncoding::Utf8);
  };
  for (ParsedRecord record : text.records) {
    for (std::string* value : {&record.sourceDocument, &record.sourceSegment, &record.targetDocument,
                               &record.targetSegment, &record.type, &record.judge})
      utf8(*value);
    converted.records.push_back(std::move(record));
  }
  for (MalformedLine line : text.malformed) {
    utf8(line.text);
    converted.malformed.push_back(std::move(line));
  }
  return converted;
}

const ProjectDocument* documentNamed(const ProjectCluster& cluster, const std::string& name) {
  for (const ProjectDocument& document : cluster.documents)
    if (document.name == name) return &document;
  return nullptr;
}

}  // namespace

ProjectController::ProjectController(StructuringPage& page, WindowServices& window)
    : QObject(&page),
      m_page(page),
      m_window(window),
      m_projectDialog(
          {"OpenProjectDialog", FileDialogSettings::Mode::Open, {"velnor-project.json", "*.*"}, {}, {}, 0}) {
  connect(&page.relationsPanel().relations(), &RelationsEditor::changed, this, &ProjectController::relationsChanged);
  connect(&page.relationsPanel().relations(), &RelationsEditor::keptFileRenumbered, this,
          &ProjectController::keptFileRenumbered);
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
    // No name opens the project for the coordinator: the team's progress, nothing to annotate.
    if (!judge.isEmpty() && !isJudgeName(judge.toStdString()))
      failWith(tr("\"%1\" cannot name a judge's files: use letters, digits, \"-\", \"_\" and \".\"").arg(judge));
    if (!judge.isEmpty()) settings.setValue(key, judge);
  }
  // The judge's relations of another project are saved first; if they cannot be, nothing changes.
  if (!relations.stopKeepingSaved(&m_window)) return false;
  m_kept.reset();
  delete m_navigator;
  m_navigator =
      new ProjectNavigator(folder, std::move(project), judge, m_window.session(), m_window.platform(), &m_page);
  connect(m_navigator, &ProjectNavigator::pairActivated, this, [this](const ProjectPair& pair) {
    m_window.runHandler([&] { openProjectPair(pair); });
    // The judge goes on in the main window, with its keys, as soon as the pair is open.
    if (m_navigator && m_navigator->currentPair() == pair) activateMainWindow();
  });
  connect(m_navigator, &ProjectNavigator::nextUnfinishedRequested, this,
          [this] { m_window.runHandler([this] { openNextUnfinishedPair(); }); });
  connect(m_navigator, &ProjectNavigator::finishedToggleRequested, this,
          [this] { m_window.runHandler([this] { toggleFinished(); }); });
  if (!judge.isEmpty()) panel.setJudgeName(judge);
  // The judge's keys follow the judge's own use of the types in this project, as it stood when
  // the project was opened: a key keeps its type while the judge works, and the order is
  // brought up to date at the next opening.
  if (judge.isEmpty()) {
    panel.setTypeUses({});
  } else {
    const std::map<std::string, int> uses = m_navigator->typeUses();
    panel.setTypeUses([uses] { return uses; });
  }
  m_page.loadRelationDefinitions(folder);
  writeControlMapWhenShown(*m_navigator, ".project");  // for the end-to-end test
  showBesideWindow(*m_navigator, "navigator", {360, 240});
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
  const ProjectCluster* named = clusterNamed(project, cluster.toStdString());
  if (!named) return;
  const ProjectDocument* a = documentNamed(*named, first.toStdString());
  const ProjectDocument* b = documentNamed(*named, second.toStdString());
  if (a && b)
    openProjectPair({static_cast<int>(named - project.clusters.data()), static_cast<int>(a - named->documents.data()),
                     static_cast<int>(b - named->documents.data())});
}

void ProjectController::showBesideWindow(QWidget& other, const QString& name, QSize minimum) {
  showPlaced(other, *m_page.window(), name, minimum);
}

void ProjectController::activateMainWindow() {
  QWidget* main = m_page.window();
  main->raise();
  main->activateWindow();
  if (!main->focusWidget()) m_page.findChild<QWidget*>("Memo1")->setFocus();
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
  showBesideWindow(*m_curator, "curator", {440, 340});
}

void ProjectController::openProjectPair(const ProjectPair& pair) {
  if (!m_navigator) return;
  const Project& listed = m_navigator->project();
  const ProjectCluster& shown = listed.clusters[static_cast<std::size_t>(pair.cluster)];
  const std::string folder = osPath(m_navigator->folder());
  const std::string judge = m_navigator->judge().toStdString();
  // Read under the project's lock, so that no remap moves the records between the relations file
  // and what says which segmentation they number; the saves made meanwhile hold it already. A
  // save under way holds it until it is on the disk.
  m_page.relationsPanel().relations().finishSaving();
  ProjectLock::Attempt attempt = ProjectLock::tryTake(folder, "velnor (opening a pair of " + judge + ")");
  if (!attempt.lock)
    failWith(tr("The project is being changed by %1; open the pair again once that is done.")
                 .arg(attempt.holder.empty() ? tr("another program") : QString::fromStdString(attempt.holder)));
  m_holdingLock = true;
  const std::unique_ptr<bool, void (*)(bool*)> released(&m_holdingLock, [](bool* holding) { *holding = false; });
  // The fingerprints as the project file stands now: a remap since the navigator read it changed them.
  const Project project = readProjectHoldingLock(folder);
  const ProjectCluster* cluster = clusterNamed(project, shown.name);
  if (!cluster) failWith(tr("The project no longer has a cluster %1.").arg(QString::fromStdString(shown.name)));
  const std::string first = shown.documents[static_cast<std::size_t>(pair.first)].name;
  const std::string second = shown.documents[static_cast<std::size_t>(pair.second)].name;
  // Records number the segmentation the project fingerprinted: a changed one would make them
  // name other sentences, and so would records the judge's progress file says number another.
  const std::string progressFile = ProjectLayout(folder).progressFile(cluster->name, judge);
  const Numbering numbering = numberingOf(*cluster, readProgressFile(progressFile).numberedOn);
  for (const std::string& name : {first, second}) {
    const ProjectDocument* document = documentNamed(*cluster, name);
    if (!document)
      failWith(tr("The project no longer has a document %1/%2.")
                   .arg(QString::fromStdString(cluster->name), QString::fromStdString(name)));
    if (!matchesFingerprint(folder, *cluster, *document))
      failWith(tr("%1/%2 was segmented again after the project was written: its relations may name other "
                  "sentences now. Run velnor-corpus remap on the project before annotating it.")
                   .arg(QString::fromStdString(cluster->name), QString::fromStdString(document->name)));
    if (numbering.at(name) != document->fingerprint)
      failWith(tr("The relations of judge %1 number another segmentation of %2/%3 than the project's (%4 says so): "
                  "they would name other sentences. Run velnor-corpus remap on the project before annotating it.")
                   .arg(m_navigator->judge(), QString::fromStdString(cluster->name), QString::fromStdString(name),
                        QString::fromStdString(ProjectLayout({}).progressFile(cluster->name, judge))));
  }
  RelationsPanel& panel = m_page.relationsPanel();
  RelationsEditor& relations = panel.relations();
  const QString file = m_navigator->relationsFile(pair.cluster);
  // The file is read again when the window's text of it numbers other segmentations than it
  // does now (a remap moved it); a text not saved yet is moved with it by the save first.
  if (!relations.keepsSaved() || relations.filePath() != file || !m_kept || m_kept->numbering != numbering) {
    if (!relations.keepSavedTo(file, m_window, this)) return;
    m_kept = Kept{cluster->name, numberingOf(*cluster, readProgressFile(progressFile).numberedOn), first, second};
  }
  m_kept->first = first;
  m_kept->second = second;
  panel.setJudgeName(m_navigator->judge());
  m_page.loadRelationDefinitions(m_navigator->folder());  // as the coordinator has them now
  // The project's threshold, then text 2 let go so that the pass runs once, when both stand.
  AnnotationSession& session = m_window.session();
  session.restoreThreshold(project.threshold);
  m_page.setThresholdText(toQString(ThresholdText(project.threshold, m_window.decimalSeparator())));
  m_page.clearText(2);
  // The pass's report goes with the pair's, in the cluster's pairs folder, not the current folder.
  const ProjectLayout layout(folder);
  std::error_code error;  // a folder that cannot be made fails the report's write, which says so
  std::filesystem::create_directories(layout.pairsFolder(cluster->name), error);
  m_page.setPairReport(layout.pairReport(cluster->name, first, second));
  m_page.setSuggestionProject(folder, project);
  m_page.openTextFile(1, m_navigator->documentFile(pair.cluster, pair.first));
  m_page.openTextFile(2, m_navigator->documentFile(pair.cluster, pair.second));
  m_navigator->setCurrentPair(pair);
  QSettings settings;
  settings.setValue(kLastCluster, QString::fromStdString(cluster->name));
  settings.setValue(kLastFirst, QString::fromStdString(first));
  settings.setValue(kLastSecond, QString::fromStdString(second));
}

KeptFileGuard::Turn ProjectController::beginSave() {
  Turn turn;
  if (!m_navigator || !m_kept) return turn;
  const std::string folder = osPath(m_navigator->folder());
  const std::string judge = m_navigator->judge().toStdString();
  if (!m_holdingLock) {
    ProjectLock::Attempt attempt = ProjectLock::tryTake(folder, "velnor (saving the relations of " + judge + ")");
    if (!attempt.lock) {
      turn.wait = tr("The project is being changed by %1: the relations wait in the box and in the recovery file, "
                     "and are saved once that is done.")
                      .arg(attempt.holder.empty() ? tr("another program") : QString::fromStdString(attempt.holder));
      return turn;
    }
    turn.lock = std::move(attempt.lock);
  }
  // The project file is parsed again only when it changed since the last save read it: a
  // project of thousands of clusters would take that time at every save.
  (void)finishInterruptedChange(folder);
  const std::string projectFile = ProjectLayout(folder).projectFile();
  if (const FileStamp stamp = stampOf(projectFile); !m_projectRead || m_projectRead->stamp != stamp || !stamp.exists)
    m_projectRead = ProjectRead{stamp, parseProjectFile(readWholeFileOrFail(projectFile))};
  const Project& project = m_projectRead->project;
  const ProjectCluster* cluster = clusterNamed(project, m_kept->cluster);
  if (!cluster) failWith(tr("The project no longer has a cluster %1.").arg(QString::fromStdString(m_kept->cluster)));
  const Numbering now =
      numberingOf(*cluster, readProgressFile(ProjectLayout(folder).progressFile(cluster->name, judge)).numberedOn);
  // Never into a pair whose records the file says number another segmentation than the project's.
  for (const std::string& name : {m_kept->first, m_kept->second})
    if (const ProjectDocument* document = documentNamed(*cluster, name);
        !document || now.at(name) != document->fingerprint)
      failWith(tr("the relations of judge %1 number another segmentation of %2/%3 than the project's now; open the "
                  "pair again after velnor-corpus remap.")
                   .arg(m_navigator->judge(), QString::fromStdString(cluster->name), QString::fromStdString(name)));
  if (now != m_kept->numbering) {
    // A remap moved the file's records: the text here is moved by the same alignments, from the
    // segmentations it numbers to those the file numbers now.
    std::vector<std::pair<std::string, std::shared_ptr<const SegmentMap>>> moves;
    for (const auto& [name, from] : m_kept->numbering) {
      const auto to = now.find(name);
      if (to == now.end() || to->second == from) continue;
      try {
        moves.emplace_back(name, std::make_shared<const SegmentMap>(alignKeptSegmentations(folder, from, to->second)));
      } catch (const Failure&) {
        failWith(tr("the relations were moved to another segmentation of %1/%2 while the pair was open, and the "
                    "project no longer keeps the one they number here, so they cannot be moved with them; open the "
                    "pair again.")
                     .arg(QString::fromStdString(cluster->name), QString::fromStdString(name)));
      }
    }
    turn.renumber = [moves](const std::string& text, TextEncoding encoding) {
      RemapResult result{text, {}};
      for (const auto& [document, map] : moves) {
        RemapResult moved = remapRecordsOn(result.text, encoding, document, *map);
        result.text = std::move(moved.text);
        result.records.insert(result.records.end(), moved.records.begin(), moved.records.end());
      }
      return result;
    };
    m_kept->numbering = now;
  }
  m_keptCluster = *cluster;
  return turn;
}

std::function<void()> ProjectController::beforeWrite() {
  if (!m_navigator || !m_kept) return {};
  // The judge's progress file names what the records number and a revision one higher, so that
  // a later save is never taken for an earlier one; written first, so that it never says less.
  return [folder = osPath(m_navigator->folder()), cluster = m_keptCluster, judge = m_navigator->judge().toStdString()] {
    (void)rewriteProgressFile(folder, cluster, judge);
  };
}

void ProjectController::keptFileRenumbered(int toLook) {
  // Opened again once the save is done, on the texts the records number now.
  QTimer::singleShot(0, this, [this, toLook] {
    m_window.runHandler([this, toLook] {
      if (!m_navigator || !m_navigator->currentPair()) return;
      openProjectPair(*m_navigator->currentPair());
      QString said =
          tr("The project was remapped while this pair was open: its relations now number the new "
             "segmentation of its texts, which were opened again, and the relations added here since the "
             "last save were moved with them.");
      if (toLook > 0)
        said += " " + tr("Records added here that sit on sentences that were split, merged, changed or removed: %1; "
                         "look at them.")
                          .arg(toLook);
      m_window.showMessage(said, MessageIcon::Information);
    });
  });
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
  // The save under way holds the project's lock: the mark is written once it is on the disk.
  m_page.relationsPanel().relations().finishSaving();
  if (m_navigator) m_navigator->toggleFinished();
}

void ProjectController::relationsChanged() {
  if (!m_navigator || !m_navigator->currentPair()) return;
  RelationsEditor& relations = m_page.relationsPanel().relations();
  if (!relations.keepsSaved()) return;
  // The navigator's counts follow on the pool: a judge's file of many records is read there,
  // never at every Include on the window's thread. The latest text wins. The text is taken once
  // the change's other followers let go of the one before, which its records then move from.
  const int cluster = m_navigator->currentPair()->cluster;
  if (m_countsAsked) return;
  m_countsAsked = true;
  QMetaObject::invokeMethod(
      this,
      [this, cluster, navigator = QPointer<ProjectNavigator>(m_navigator)] {
        m_countsAsked = false;
        if (navigator && navigator == m_navigator && m_page.relationsPanel().relations().keepsSaved())
          countRelations(cluster);
      },
      Qt::QueuedConnection);
}

void ProjectController::countRelations(int cluster) {
  RelationsEditor& relations = m_page.relationsPanel().relations();
  m_counted.supersede();
  m_counted.start(
      [text = relations.snapshotAsTaken()](const std::atomic<bool>&) {
        // The project names its documents in UTF-8.
        return isUtf8(text->encoding) ? text->parsed : inUtf8(text->parsed);
      },
      [this, cluster, navigator = QPointer<ProjectNavigator>(m_navigator)](RelationsText records) {
        if (navigator && navigator == m_navigator) m_navigator->relationsChanged(cluster, std::move(records));
      },
      [](std::exception_ptr) {});
}

}  // namespace velnor
