/*
 * Lists a project's document pairs in a sortable table with the judge's progress on them, and
 * shows the team's pairs instead when a check box asks for it. ProjectPairsModel keeps the rows in
 * project order while a proxy sorts and filters them, so a row number from a view must be mapped
 * back before it indexes the model. The navigator reads the judge's records and finished marks at
 * once and leaves the search for candidates to background work, whose results reach the rows
 * through showCounts. m_records and m_finished hold one entry per cluster and must be filled
 * before that cluster is counted.
 */
#include "ui/project/projectnavigator.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QShortcut>
#include <QSortFilterProxyModel>
#include <QTableView>
#include <QVBoxLayout>
#include <algorithm>
#include <filesystem>
#include <map>
#include <mutex>
#include <tuple>

#include "core/common/failure.h"
#include "core/common/naturalorder.h"
#include "core/learn/suggestions.h"
#include "core/pass/annotationsession.h"
#include "core/pass/candidates.h"
#include "core/project/listingorder.h"
#include "core/project/numbering.h"
#include "core/project/pairprogress.h"
#include "core/project/projectfiles.h"
#include "core/project/remapreview.h"
#include "core/projectio/projectlock.h"
#include "core/text/textfile.h"
#include "platform/platform.h"
#include "platform/textcodec.h"
#include "ui/project/passlexicon.h"
#include "ui/project/projectpairsproxy.h"
#include "ui/project/teamprogressmodel.h"
#include "ui/widgets/headerfit.h"

namespace velnor {

namespace {
// Sorting and filtering both ask data() for this role, so the text shown in a cell can change
// without moving its row or hiding it.
constexpr int kSortRole = Qt::UserRole;
}  // namespace

// The rows are never rearranged after this: a cluster's rows are one unbroken run in the order
// documentPairs gives, and counts that come back from the pool are matched to rows by position
// alone.
ProjectPairsModel::ProjectPairsModel(const Project& project, QObject* parent)
    : QAbstractTableModel(parent), m_project(project) {
  for (std::size_t c = 0; c < project.clusters.size(); ++c) {
    // Noted before the cluster's rows are added, so a cluster without pairs gets the same start as
    // the next one and a run of length zero.
    m_clusterStart.push_back(static_cast<int>(m_rows.size()));
    for (const auto& [a, b] : documentPairs(project.clusters[c]))
      m_rows.push_back({{static_cast<int>(c), static_cast<int>(a), static_cast<int>(b)}});
  }
  // One closing entry past the last cluster lets clusterRows subtract neighbours without a special
  // case. Clusters of 3 and 1 pairs give 0, 3, 4, so cluster 1 starts at row 3 and has 4 - 3 = 1
  // row.
  m_clusterStart.push_back(static_cast<int>(m_rows.size()));
  listInNaturalOrder();
}

// Works out two fixed places for each row, one in the natural listing and one by label, so that
// sorting a column compares integers instead of names. Names changed later would need this run
// again.
void ProjectPairsModel::listInNaturalOrder() {
  // The rows stay in the project's order (a cluster's rows in the order of its pairs, as the
  // passes come); what is sorted by is each row's place in natural order.
  std::map<std::tuple<int, int, int>, std::size_t> rowOfPair;
  // The listing names pairs by cluster and document numbers, not by row, so this finds the row of
  // each. The key is ordered: (0, 1, 2) and (0, 2, 1) are different pairs.
  for (std::size_t r = 0; r < m_rows.size(); ++r)
    rowOfPair.emplace(std::tuple(m_rows[r].pair.cluster, m_rows[r].pair.first, m_rows[r].pair.second), r);
  m_listRank.assign(m_rows.size(), 0);
  int rank = 0;
  // Hands out 0, 1, 2 and so on in the listed order. The lookup throws for a pair that has no row,
  // so the listing must give the same pairs as documentPairs, each with its documents in the same
  // order.
  for (const std::size_t c : listedClusters(m_project))
    for (const auto& [a, b] : listedDocumentPairs(m_project.clusters[c]))
      m_listRank[rowOfPair.at({static_cast<int>(c), static_cast<int>(a), static_cast<int>(b)})] = rank++;
  // By the pair's label, then as listed.
  std::vector<std::size_t> byLabel(m_rows.size());
  for (std::size_t r = 0; r < byLabel.size(); ++r) byLabel[r] = r;
  // Returns references into m_project, so the many comparisons of the sort copy no names.
  auto label = [&](std::size_t r) {
    const ProjectCluster& cluster = m_project.clusters[static_cast<std::size_t>(m_rows[r].pair.cluster)];
    return std::pair<const std::string&, const std::string&>(
        cluster.documents[static_cast<std::size_t>(m_rows[r].pair.first)].name,
        cluster.documents[static_cast<std::size_t>(m_rows[r].pair.second)].name);
  };
  // Compares the first document, then the second, then the place in the listing. Since no two rows
  // share a listing place, pairs with equal names in different clusters still have a fixed order.
  std::sort(byLabel.begin(), byLabel.end(), [&](std::size_t x, std::size_t y) {
    const auto [x1, x2] = label(x);
    const auto [y1, y2] = label(y);
    if (const auto first = naturalCompare(x1, y1); first != 0) return first < 0;
    if (const auto second = naturalCompare(x2, y2); second != 0) return second < 0;
    return m_listRank[x] < m_listRank[y];
  });
  m_labelRank.assign(m_rows.size(), 0);
  // Turns the sorted list round, from the row at each place to the place of each row. With byLabel
  // 2, 0, 1 the ranks of rows 0, 1, 2 become 1, 2, 0.
  for (std::size_t k = 0; k < byLabel.size(); ++k) m_labelRank[byLabel[k]] = static_cast<int>(k);
}

// A valid parent means a cell, and cells of a table have no children. Qt's item models expect 0
// for them, in columnCount too.
int ProjectPairsModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
}

// ColumnCount leaves out the likely column, which counts as one more only after showLikelyColumn.
int ProjectPairsModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : ColumnCount + (m_likelyShown ? 1 : 0);
}

// The column count may change only between the begin and end calls, or attached proxies and views
// lose track of the columns. A second call does nothing, so the column cannot be announced twice.
void ProjectPairsModel::showLikelyColumn() {
  if (m_likelyShown) return;
  beginInsertColumns({}, LikelyColumn, LikelyColumn);
  m_likelyShown = true;
  endInsertColumns();
}

QVariant ProjectPairsModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid()) return {};
  const Row& row = m_rows[static_cast<std::size_t>(index.row())];
  if (role == Qt::ToolTipRole && index.column() == PairColumn && row.toLook > 0)
    return tr("Records a remap moved onto a changed sentence, to look at: %1").arg(row.toLook);
  // Other roles leave here, so the switch below sees just the display and sort roles.
  if (role != Qt::DisplayRole && role != kSortRole && role != Qt::TextAlignmentRole) return {};
  const ProjectCluster& cluster = m_project.clusters[static_cast<std::size_t>(row.pair.cluster)];
  if (role == Qt::TextAlignmentRole)
    return index.column() == RelationsColumn || index.column() == ProgressColumn || index.column() == LikelyColumn
               ? QVariant(Qt::AlignRight | Qt::AlignVCenter)
               : QVariant();
  switch (index.column()) {
    case ClusterColumn:
      // The rank belongs to the pair's row and not to its cluster, so sorting by cluster also puts
      // the pairs inside each cluster in natural order.
      if (role == kSortRole) return m_listRank[static_cast<std::size_t>(index.row())];
      return QString::fromStdString(cluster.name);
    case PairColumn:
      if (role == kSortRole) return m_labelRank[static_cast<std::size_t>(index.row())];
      return QString::fromStdString(cluster.documents[static_cast<std::size_t>(row.pair.first)].name + " - " +
                                    cluster.documents[static_cast<std::size_t>(row.pair.second)].name) +
             (row.toLook > 0 ? QString::fromUtf8("  \u26A0") : QString());
    case RelationsColumn:
      return row.relations;
    case ProgressColumn:
      // Sorted by the share done: 3 of 12 gives 0.25, where integer division would give 0. A pair
      // with no candidates, or not counted yet, gets -1 and sorts below one with nothing
      // annotated.
      if (role == kSortRole) return row.candidates > 0 ? double(row.annotated) / row.candidates : -1.0;
      // A negative count means not counted yet. Zero is a real result and shows as "0 / 0".
      return row.candidates < 0 ? QString("...") : QString("%1 / %2").arg(row.annotated).arg(row.candidates);
    case FinishedColumn:
      if (role == kSortRole) return row.finished ? 1 : 0;
      return row.finished ? QString::fromUtf8("\u2713") : QString();
    case LikelyColumn:
      // Sorted from the most: the unfinished pairs by their count, then the finished ones.
      if (role == kSortRole) return row.finished ? -1 : row.likely;
      return row.likely < 0 ? QString("...") : QString::number(row.likely);
  }
  return {};
}

QVariant ProjectPairsModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (role != Qt::DisplayRole || orientation != Qt::Horizontal) return {};
  static const char* const titles[] = {QT_TR_NOOP("Cluster"), QT_TR_NOOP("Document pair"), QT_TR_NOOP("Relations"),
                                       QT_TR_NOOP("Annotated"), QT_TR_NOOP("Finished")};
  // Tested before the table of titles is read, since that table has no entry for this column.
  if (section == LikelyColumn && m_likelyShown) return tr("Likely relations");
  return section >= 0 && section < ColumnCount ? tr(titles[section]) : QVariant();
}

// Searches the rows of the pair's own cluster only and returns -1 when the pair is not there, as
// for an unknown cluster or a document number of -1. Callers must test for that before indexing
// rows.
int ProjectPairsModel::rowOf(const ProjectPair& pair) const {
  const auto [first, count] = clusterRows(pair.cluster);
  for (int r = first; r < first + count; ++r)
    if (m_rows[static_cast<std::size_t>(r)].pair == pair) return r;
  return -1;
}

// Gives the first row and the number of rows. A cluster out of range gives {0, 0}, so loops over
// the result do nothing.
std::pair<int, int> ProjectPairsModel::clusterRows(int cluster) const {
  if (cluster < 0 || cluster + 1 >= static_cast<int>(m_clusterStart.size())) return {0, 0};
  return {m_clusterStart[static_cast<std::size_t>(cluster)],
          m_clusterStart[static_cast<std::size_t>(cluster) + 1] - m_clusterStart[static_cast<std::size_t>(cluster)]};
}

// Replaces the whole row, its pair included. Callers therefore copy the present row, change the
// fields they mean to and hand it back; a row built afresh would lose the other figures.
void ProjectPairsModel::setRow(int row, const Row& values) {
  m_rows[static_cast<std::size_t>(row)] = values;
  emit dataChanged(index(row, 0), index(row, columnCount() - 1));
}

// The rows are overwritten from first on without a range check, so first plus the number of values
// must stay within the table, and each value must carry the pair of the row it replaces.
void ProjectPairsModel::setCounts(int first, const std::vector<Row>& values) {
  if (values.empty()) return;
  std::copy(values.begin(), values.end(), m_rows.begin() + first);
  // The cluster and the pair stay: the views sort or filter on them again only when they must.
  emit dataChanged(index(first, RelationsColumn),
                   index(first + static_cast<int>(values.size()) - 1, columnCount() - 1));
}

ProjectNavigator::ProjectNavigator(QString folder, Project project, QString judge, const AnnotationSession& lexicon,
                                   Platform& platform, QWidget* parent)
    : QWidget(parent, Qt::Window),
      m_folder(std::move(folder)),
      m_project(std::move(project)),
      m_judge(std::move(judge)),
      m_platform(platform) {
  // The steps below depend on each other: markAssigned sets m_assigned, which addTeamView reads,
  // and addTeamView needs the check box, the proxy, the list and both layouts to be there.
  setObjectName("ProjectNavigator");
  setWindowTitle(tr("Project %1 \u2014 %2").arg(QString::fromStdString(m_project.name), m_judge));
  m_model = new ProjectPairsModel(m_project, this);
  markAssigned();
  m_proxy = new ProjectPairsProxy(this);
  // The source model is attached before the view's column widths are set further down, since a
  // header ignores sizes for sections it does not have yet.
  m_proxy->setSourceModel(m_model);
  m_proxy->setSortRole(kSortRole);
  // The check box filter looks at the finished column through its sort value, 0 or 1, and not
  // through the tick that is shown.
  m_proxy->setFilterKeyColumn(ProjectPairsModel::FinishedColumn);
  m_proxy->setFilterRole(kSortRole);
  m_view = new QTableView;
  m_view->setObjectName("projectPairs");
  m_view->setModel(m_proxy);
  m_view->setSelectionBehavior(QAbstractItemView::SelectRows);
  m_view->setSelectionMode(QAbstractItemView::SingleSelection);
  m_view->setEditTriggers(QAbstractItemView::NoEditTriggers);
  m_view->verticalHeader()->hide();
  m_view->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  m_view->horizontalHeader()->setStretchLastSection(true);
  m_view->setSortingEnabled(true);
  m_view->sortByColumn(ProjectPairsModel::ClusterColumn, Qt::AscendingOrder);
  m_view->setColumnWidth(ProjectPairsModel::ClusterColumn, 120);
  m_view->setColumnWidth(ProjectPairsModel::PairColumn, 220);
  m_view->setColumnWidth(ProjectPairsModel::RelationsColumn, 70);
  m_view->setColumnWidth(ProjectPairsModel::ProgressColumn, 90);
  m_view->horizontalHeader()->resizeSection(ProjectPairsModel::FinishedColumn, 60);
  fitSectionsToTitles(*m_view->horizontalHeader());
  m_onlyUnfinished = new QCheckBox(tr("&Only pairs not finished"));
  m_onlyUnfinished->setObjectName("onlyUnfinished");
  m_totals = new QLabel;
  m_totals->setObjectName("projectTotals");
  auto* top = new QHBoxLayout;
  top->addWidget(m_onlyUnfinished);
  top->addStretch();
  top->addWidget(m_totals);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(top);
  layout->addWidget(m_view);
  auto* keys =
      new QLabel(tr("Enter opens a pair \u00b7 F6 the next pair not finished \u00b7 F7 marks the pair finished"));
  keys->setEnabled(false);
  layout->addWidget(keys);
  addTeamView(*top, *layout);
  resize(620, 520);

  connect(m_onlyUnfinished, &QCheckBox::toggled, this, [this](bool only) {
    // The sort role of the finished column is 1 for a finished pair.
    m_proxy->setFilterFixedString(only ? "0" : "");
  });
  connect(m_view, &QAbstractItemView::activated, this, [this](const QModelIndex& index) {
    // The activated index counts rows as sorted and filtered. Used directly on rows() it would
    // open a different pair as soon as the order differs from the project's.
    const QModelIndex source = m_proxy->mapToSource(index);
    if (source.isValid()) emit pairActivated(m_model->rows()[static_cast<std::size_t>(source.row())].pair);
  });
  // Each key is passed on as a signal, so the navigator decides nothing itself here. A QShortcut
  // works by default while its window is active, which makes the keys work wherever the focus is
  // in this window.
  for (const auto& [key, signal] : {std::pair{Qt::Key_F6, &ProjectNavigator::nextUnfinishedRequested},
                                    std::pair{Qt::Key_F7, &ProjectNavigator::finishedToggleRequested}}) {
    auto* shortcut = new QShortcut(QKeySequence(key), this);
    connect(shortcut, &QShortcut::activated, this, signal);
  }

  // What the judge recorded and finished: read at once, from small files; the candidates are
  // counted afterwards, on the pool.
  m_finished.resize(m_project.clusters.size());
  // Sized before the loop because showCounts reads both lists by cluster number.
  m_records.resize(m_project.clusters.size());
  for (std::size_t c = 0; c < m_project.clusters.size(); ++c) {
    const ProjectLayout layout(m_folder.toStdString());
    m_finished[c] = readProgressFile(layout.progressFile(m_project.clusters[c].name, m_judge.toStdString())).finished;
    m_records[c] = std::make_shared<const RelationsText>(
        readRelationsFile(layout.relationsFile(m_project.clusters[c].name, m_judge.toStdString())));
    // Without candidates only the relations and finished figures are filled in, and the annotated
    // column keeps its "..." until the pool has counted.
    showCounts(static_cast<int>(c), nullptr);
  }
  showTotals();
  markRemapReview();
  // Made before countAll and countLikely, whose background work shares it. A project without
  // clusters leaves it null: countAll then has nothing to start, and countLikely tests for it.
  if (!m_project.clusters.empty()) m_lexiconCopy = std::make_shared<PassLexicon>(lexicon);
  if (!m_judge.isEmpty()) countAll();
  if (!m_judge.isEmpty()) countLikely();
  // Starts with a row selected, so that Enter opens a pair without a first arrow key.
  if (m_proxy->rowCount() > 0) m_view->setCurrentIndex(m_proxy->index(0, 0));
  m_view->setFocus();
}

ProjectNavigator::~ProjectNavigator() = default;

QString ProjectNavigator::relationsFile(int cluster) const {
  return QString::fromStdString(
      ProjectLayout(m_folder.toStdString())
          .relationsFile(m_project.clusters[static_cast<std::size_t>(cluster)].name, m_judge.toStdString()));
}

QString ProjectNavigator::documentFile(int cluster, int document) const {
  const ProjectCluster& c = m_project.clusters[static_cast<std::size_t>(cluster)];
  return QString::fromStdString(
      DocumentFile(m_folder.toStdString(), c, c.documents[static_cast<std::size_t>(document)]));
}

// Starts one piece of work per cluster, so clusters show their figures as they come and a text
// that cannot be read costs only its own cluster the count.
void ProjectNavigator::countAll() {
  for (int c = 0; c < static_cast<int>(m_project.clusters.size()); ++c) {
    const std::size_t pairs = documentPairs(m_project.clusters[static_cast<std::size_t>(c)]).size();
    m_counting.start(
        passesOf(c),
        [this, c, pairs](Passes passes) {
          // Counted against the records on the pool too: a cluster of many pairs holds no window.
          if (passes.size() == pairs) showCountsLater(c, std::make_shared<const Passes>(std::move(passes)));
        },
        [](std::exception_ptr) {
          // A text that cannot be read now keeps its "..."; opening its pair says why.
        });
  }
}

// Builds the work that finds the candidates of a cluster's pairs. What it needs is copied or
// shared into the lambda here, so on the pool it reads no member of the navigator. It returns one
// list per pair in documentPairs order, or an empty result when cancelled, which callers detect by
// comparing sizes.
std::function<ProjectNavigator::Passes(const std::atomic<bool>&)> ProjectNavigator::passesOf(int c) const {
  const ProjectCluster& cluster = m_project.clusters[static_cast<std::size_t>(c)];
  std::vector<std::string> paths;
  for (const ProjectDocument& document : cluster.documents)
    paths.push_back(DocumentFile(m_folder.toStdString(), cluster, document));
  return [paths = std::move(paths), pairs = documentPairs(cluster), lexicon = m_lexiconCopy,
          threshold = m_project.threshold](const std::atomic<bool>& cancel) {
    // Called before the stop list and lemmas are used below; the constructor only made the shared
    // copy.
    lexicon->read();
    // Given its full size at once and never grown, because the pass below keeps pointers to the
    // segment tables inside these texts.
    std::vector<AnnotationSession::Text> texts(paths.size());
    // A text that cannot be read whole fails the cluster's count, which keeps its "...".
    for (std::size_t d = 0; d < paths.size() && !cancel; ++d)
      AnnotationSession::readText(texts[d], paths[d], paths[d]).end.throwIfFailed();
    // A cancelled loop may have left some texts unread, so nothing is computed from them.
    if (cancel) return Passes();
    // Each text's words found once for all the cluster's pairs.
    std::vector<const SegmentTable*> segments;
    for (const AnnotationSession::Text& text : texts) segments.push_back(&text.segments);
    const TextsPass pass(std::move(segments), lexicon->stopList, lexicon->lemmas);
    Passes passes;
    for (const auto& [a, b] : pairs) {
      if (cancel) return Passes();  // of no use: dropped
      passes.push_back(pass.run(a, b, threshold, 1, &cancel).candidates);
    }
    return passes;
  };
}

// Adds the likely relations column when the project has a model to predict with. Unlike countAll
// this is one task for the whole project, and its figures are shown together at the end.
void ProjectNavigator::countLikely() {
  std::shared_ptr<const UnitPredictor> predictor;
  try {
    if (std::optional<UnitPredictor> read = projectPredictor(m_folder.toStdString(), m_project))
      predictor = std::make_shared<const UnitPredictor>(std::move(*read));
  } catch (const Failure&) {
    // A model file that cannot be read suggests nothing; the window says why when a pair opens.
  }
  // The column is added only past this point, so a project without a usable model never shows a
  // column of dots.
  if (!predictor || !m_lexiconCopy) return;
  m_model->showLikelyColumn();
  // Shared by the work, which fills it, and the closing callback, which reads it. It holds one
  // list per cluster and in it one figure per pair.
  auto counts = std::make_shared<std::vector<std::vector<int>>>();
  m_platform.startInBackground(
      m_likely,
      [counts, predictor, lexicon = m_lexiconCopy, folder = m_folder.toStdString(),
       project = m_project](const std::atomic<bool>& cancel) {
        lexicon->read();
        // An empty result ends the work with no counts stored, and the size test in the callback
        // then leaves the column as it is.
        const std::optional<IdfTable> idf = projectIdf(folder, project, lexicon->stopList, lexicon->lemmas, cancel);
        if (!idf) return;
        CandidatePairFinder finder;
        for (const ProjectCluster& cluster : project.clusters) {
          // Each text is described once here and used for all its pairs: a cluster of 4 documents
          // with 6 pairs needs 4 descriptions rather than 12.
          std::vector<std::vector<SentenceSide>> sides;
          std::vector<AnnotationSession::Text> texts(cluster.documents.size());
          for (std::size_t d = 0; d < texts.size(); ++d) {
            const std::string path = DocumentFile(folder, cluster, cluster.documents[d]);
            AnnotationSession::readText(texts[d], path, path).end.throwIfFailed();
            sides.push_back(describeText(texts[d].segments, lexicon->stopList, lexicon->lemmas));
          }
          // The list is added before its pairs are counted, so a run cut short can leave a last
          // list with too few figures.
          std::vector<int>& out = counts->emplace_back();
          for (const auto& [a, b] : documentPairs(cluster)) {
            if (cancel) return;
            const CandidateList candidates = finder
                                                 .run(texts[a].segments, texts[b].segments, lexicon->stopList,
                                                      lexicon->lemmas, project.threshold, 1, &cancel)
                                                 .candidates;
            const std::optional<std::vector<float>> likelihoods =
                candidateLikelihoods(*predictor, *idf, sides[a], sides[b], candidates, cancel);
            if (!likelihoods) return;
            out.push_back(static_cast<int>(likelyUnits(*likelihoods)));
          }
        }
      },
      [this, counts](std::exception_ptr failure) {
        // A text that cannot be read keeps every "..."; opening its pair says why.
        if (failure || counts->size() != m_project.clusters.size()) return;
        for (std::size_t c = 0; c < counts->size(); ++c) {
          const auto [first, count] = m_model->clusterRows(static_cast<int>(c));
          // Such a short list passes the test on the number of clusters above, but its figures
          // could not be matched to rows, so the cluster is skipped.
          if (static_cast<int>((*counts)[c].size()) != count) continue;
          for (int r = first; r < first + count; ++r) {
            // Copied now and not when the work began, so relations and marks changed in the
            // meantime are kept and only the likely figure is replaced.
            ProjectPairsModel::Row row = m_model->rows()[static_cast<std::size_t>(r)];
            row.likely = (*counts)[c][static_cast<std::size_t>(r - first)];
            m_model->setRow(r, row);
          }
        }
      });
}

// Touches no state of the navigator, which lets the pool run it on copies. When passes are given
// they must hold one list per pair, since the loop indexes them without a test.
std::vector<ProjectNavigator::Counts> ProjectNavigator::countsOf(const ProjectCluster& cluster,
                                                                 const RelationsText& records,
                                                                 const FinishedPairs& finished,
                                                                 const std::vector<ProjectPair>& pairs,
                                                                 const Passes* passes) {
  // The judge's records grouped by document pair once: each pair reads its own.
  std::vector<std::string> documents;
  for (const ProjectDocument& document : cluster.documents) documents.push_back(document.name);
  const DocumentPairRecords byPair(records, std::move(documents));
  std::vector<Counts> counts;
  counts.reserve(pairs.size());
  for (std::size_t k = 0; k < pairs.size(); ++k) {
    // The rows of a cluster stand in the order of its pairs.
    const CandidateList* candidates = passes ? &(*passes)[k] : nullptr;
    const JudgePairProgress progress = judgeProgressOnPair(byPair, finished, static_cast<std::size_t>(pairs[k].first),
                                                           static_cast<std::size_t>(pairs[k].second), candidates);
    Counts pair;
    pair.relations = static_cast<int>(progress.relations);
    pair.finished = progress.finished;
    // The annotated figure is read only when candidates were given. Otherwise both fields keep
    // their starting values, and showCounts takes a negative candidate count as "leave what is
    // shown".
    if (candidates) {
      pair.candidates = static_cast<int>(candidates->size());
      pair.annotated = static_cast<int>(*progress.annotated);
    }
    counts.push_back(pair);
  }
  return counts;
}

void ProjectNavigator::showCounts(int c, const std::vector<Counts>& counts) {
  const auto [first, count] = m_model->clusterRows(c);
  // Figures are matched by position, so a list of another length is dropped whole.
  if (static_cast<int>(counts.size()) != count) return;
  // Only the rows whose figures moved are told to the views (an Include moves one), all in one.
  std::vector<ProjectPairsModel::Row> rows(m_model->rows().begin() + first, m_model->rows().begin() + first + count);
  // These starting values mean that nothing changed: high stays below low and no signal is sent.
  // If rows 1 and 3 of 5 change, low is 1 and high 3, and rows 1 to 3 are sent together, row 2
  // with its old values.
  int low = count, high = -1;
  for (int k = 0; k < count; ++k) {
    ProjectPairsModel::Row& row = rows[static_cast<std::size_t>(k)];
    const Counts& now = counts[static_cast<std::size_t>(k)];
    // Counts made without candidates must not wipe out the figures of an earlier full count, so
    // they neither compare nor store those two fields.
    const bool withCandidates = now.candidates >= 0;
    if (row.relations == now.relations && row.finished == now.finished &&
        (!withCandidates || (row.candidates == now.candidates && row.annotated == now.annotated)))
      continue;
    row.relations = now.relations;
    row.finished = now.finished;
    if (withCandidates) {
      row.candidates = now.candidates;
      row.annotated = now.annotated;
    }
    low = std::min(low, k);
    high = k;
  }
  if (high >= low)
    m_model->setCounts(first + low, std::vector<ProjectPairsModel::Row>(rows.begin() + low, rows.begin() + high + 1));
}

// Counts at once in the calling thread and shows the result before returning; showCountsLater does
// the same on the pool.
void ProjectNavigator::showCounts(int c, const std::vector<CandidateList>* passes) {
  // Counts asked for earlier come first, so that none shows over these.
  if (m_recounting.pending()) m_recounting.finish();
  const auto [first, count] = m_model->clusterRows(c);
  std::vector<ProjectPair> pairs;
  for (int r = first; r < first + count; ++r) pairs.push_back(m_model->rows()[static_cast<std::size_t>(r)].pair);
  showCounts(c, countsOf(m_project.clusters[static_cast<std::size_t>(c)], *m_records[static_cast<std::size_t>(c)],
                         m_finished[static_cast<std::size_t>(c)], pairs, passes));
}

// m_recounting serves one cluster at a time. Dropping another cluster's count would lose its
// figures, so that one is finished first, while an older count of the same cluster can go because
// the new one covers the same rows.
void ProjectNavigator::showCountsLater(int c, std::shared_ptr<const Passes> passes) {
  // Another cluster's counts under way are shown first; this cluster's are made stale.
  if (m_recounting.pending() && m_recountingCluster != c)
    m_recounting.finish();
  else
    m_recounting.supersede();
  m_recountingCluster = c;
  const auto [first, count] = m_model->clusterRows(c);
  std::vector<ProjectPair> pairs;
  for (int r = first; r < first + count; ++r) pairs.push_back(m_model->rows()[static_cast<std::size_t>(r)].pair);
  // The work takes its own copy of the cluster and the marks and shares the records. An edit made
  // meanwhile puts a new object into m_records, so the one being read here does not change.
  m_recounting.start(
      [cluster = m_project.clusters[static_cast<std::size_t>(c)], records = m_records[static_cast<std::size_t>(c)],
       finished = m_finished[static_cast<std::size_t>(c)], pairs = std::move(pairs), passes = std::move(passes)](
          const std::atomic<bool>&) { return countsOf(cluster, *records, finished, pairs, passes.get()); },
      [this, c](std::vector<Counts> counts) { showCounts(c, counts); }, [](std::exception_ptr) {});
}

// Adds up the judge's records over all clusters by type. A type that no record uses has no entry,
// so callers should not expect a zero for it.
std::map<std::string, int> ProjectNavigator::typeUses() const {
  std::map<std::string, int> uses;
  for (const std::shared_ptr<const RelationsText>& records : m_records)
    for (const ParsedRecord& record : records->records) ++uses[record.type];
  return uses;
}

// Called when the text of a cluster's records changes. It recounts in two stages: the relations at
// once with whatever candidates are known, then the annotated figures when the cluster's passes
// arrive. The passes of one cluster are kept, so turning to another cluster means finding them
// again.
void ProjectNavigator::relationsChanged(int cluster, RelationsText records) {
  if (cluster < 0 || cluster >= static_cast<int>(m_project.clusters.size())) return;
  // Replaced and not changed in place, because a count on the pool may still be reading the old
  // records.
  m_records[static_cast<std::size_t>(cluster)] = std::make_shared<const RelationsText>(std::move(records));
  // The judge edits one cluster at a time: its passes are made once, on the pool, not at every
  // key. Until they come, the relations show and the candidates' figures stay as they were.
  if (m_passesCluster == cluster) {
    showCountsLater(cluster, m_passes);
    return;
  }
  showCountsLater(cluster, nullptr);
  // The passes are on their way already. Without this test each further change would supersede the
  // search and start it again, and it might not finish while the judge types.
  if (m_passesAsked == cluster) return;
  m_passesAsked = cluster;
  // Passes still being found for the cluster edited before are no longer wanted.
  m_editedPasses.supersede();
  const std::size_t pairs = documentPairs(m_project.clusters[static_cast<std::size_t>(cluster)]).size();
  m_editedPasses.start(
      passesOf(cluster),
      [this, cluster, pairs](Passes passes) {
        // Cleared before the size test, as it is on failure, so that a search that gave nothing
        // usable can be asked for again at the next change.
        m_passesAsked = -1;
        if (passes.size() != pairs) return;
        m_passes = std::make_shared<const Passes>(std::move(passes));
        m_passesCluster = cluster;
        showCountsLater(cluster, m_passes);  // with the records as they are now
      },
      [this](std::exception_ptr) { m_passesAsked = -1; });
}

// The pair is remembered even when its row is filtered out or not found, since nextUnfinished and
// toggleFinished work from m_current and not from the selection.
void ProjectNavigator::setCurrentPair(const ProjectPair& pair) {
  m_current = pair;
  const int row = m_model->rowOf(pair);
  if (row < 0) return;
  const QModelIndex index = m_proxy->mapFromSource(m_model->index(row, 0));
  // A row hidden by the filter has no place in the view, and the selection then stays where it
  // was.
  if (index.isValid()) {
    m_view->setCurrentIndex(index);
    m_view->scrollTo(index);
  }
}

// Searches in the order the list is shown in, so pairs that the filters hide are not offered. It
// begins after the current pair and wraps round: with 5 rows and the current pair at row 3 it
// tries 4, 0, 1, 2, 3.
std::optional<ProjectPair> ProjectNavigator::nextUnfinished() const {
  const int rows = m_proxy->rowCount();
  int start = 0;
  if (m_current) {
    const QModelIndex at = m_proxy->mapFromSource(m_model->index(m_model->rowOf(*m_current), 0));
    // May equal the number of rows when the current pair is last; the remainder below turns that
    // into row 0. A current pair that is hidden starts the search at the top.
    start = at.isValid() ? at.row() + 1 : 0;
  }
  if (m_judge.isEmpty()) return std::nullopt;
  for (int k = 0; k < rows; ++k) {
    const int r = (start + k) % rows;
    const QModelIndex source = m_proxy->mapToSource(m_proxy->index(r, 0));
    const ProjectPairsModel::Row& row = m_model->rows()[static_cast<std::size_t>(source.row())];
    // The current pair is passed over even when unfinished, so the result is a different pair or
    // nothing.
    if (!row.finished && !(m_current && row.pair == *m_current)) return row.pair;
  }
  return std::nullopt;
}

void ProjectNavigator::toggleFinished() {
  if (!m_current || m_judge.isEmpty()) return;
  // Finished before the mark changes; shown afterwards, those counts would put the old mark back
  // into the row.
  if (m_recounting.pending()) m_recounting.finish();  // counted with the marks as they were
  const ProjectCluster& cluster = m_project.clusters[static_cast<std::size_t>(m_current->cluster)];
  const std::pair<std::string, std::string> names{cluster.documents[static_cast<std::size_t>(m_current->first)].name,
                                                  cluster.documents[static_cast<std::size_t>(m_current->second)].name};
  // Written as every writer of the project writes: holding its lock, never waiting for it. What
  // else the file holds is kept as it stands on disk; only the finished mark changes, every
  // document gets its fingerprint (see rewriteProgressFile), and the revision grows.
  const std::string folder = m_folder.toStdString();
  // The attempt lives to the end of the method, so the lock is held while the project is read and
  // the progress file written.
  ProjectLock::Attempt attempt =
      ProjectLock::tryTake(folder, "velnor (marking a pair of " + m_judge.toStdString() + ")");
  // Thrown before anything is written or changed in memory, so the file and the row still agree.
  // The message names the holder when the lock tells who it is.
  if (!attempt.lock)
    throw Failure(
        tr("The project is being changed by %1: the pair's finished mark stays as it was. Try again once that "
           "is done.")
            .arg(attempt.holder.empty() ? tr("another program") : QString::fromStdString(attempt.holder))
            .toStdString());
  // The project may have changed on disk since this window opened, so the file is rewritten for
  // the cluster as it stands there. The window's own cluster serves only when no cluster of that
  // name is found.
  const Project now = readProjectHoldingLock(folder);
  const ProjectCluster* current = &cluster;
  for (const ProjectCluster& other : now.clusters)
    if (other.name == cluster.name) current = &other;
  // The mark is flipped from what the file holds: erase returns 1 if the pair was marked and that
  // ends it, or 0 if it was not, and the pair is added.
  JudgeProgress progress = rewriteProgressFile(folder, *current, m_judge.toStdString(), [&](JudgeProgress& file) {
    if (!file.finished.erase(names)) file.finished.insert(names);
  });
  // Later recounts take their marks from here, so without this the next change of the relations
  // would show the old mark again.
  m_finished[static_cast<std::size_t>(m_current->cluster)] = std::move(progress.finished);
  const int row = m_model->rowOf(*m_current);
  ProjectPairsModel::Row values = m_model->rows()[static_cast<std::size_t>(row)];
  values.finished = !values.finished;
  m_model->setRow(row, values);
  showTotals();
  // A hidden team table needs nothing now, because showTeam loads it again when it is turned to.
  if (!m_teamView->isHidden()) m_team->reload();
}

// Puts the number of records to look at on each pair that a remap left open for this judge. The
// reviews go by names and the rows by numbers, so names are looked up in the project first.
void ProjectNavigator::markRemapReview() {
  std::vector<OpenReviewPair> open;
  try {
    const std::string judge = m_judge.toStdString();
    open = openReviewPairs(readRemapReviews(ProjectLayout(m_folder.toStdString())), &judge);
  } catch (const Failure&) {
    return;  // a list that cannot be read marks nothing here; velnor-corpus seen and status name it
  }
  for (const OpenReviewPair& pair : open) {
    const auto cluster = std::find_if(m_project.clusters.begin(), m_project.clusters.end(),
                                      [&](const ProjectCluster& c) { return c.name == pair.cluster; });
    // A review may name a cluster this project does not have; it is passed over and the others
    // still get their marks.
    if (cluster == m_project.clusters.end()) continue;
    auto document = [&](const std::string& name) {
      const auto found = std::find_if(cluster->documents.begin(), cluster->documents.end(),
                                      [&](const ProjectDocument& d) { return d.name == name; });
      // An unknown document becomes -1, which matches no row, so rowOf returns -1 and the pair is
      // skipped below.
      return found == cluster->documents.end() ? -1 : static_cast<int>(found - cluster->documents.begin());
    };
    const int row = m_model->rowOf(
        {static_cast<int>(cluster - m_project.clusters.begin()), document(pair.first), document(pair.second)});
    if (row < 0) continue;
    ProjectPairsModel::Row values = m_model->rows()[static_cast<std::size_t>(row)];
    values.toLook = static_cast<int>(pair.records);
    m_model->setRow(row, values);
  }
}

// Counts from the model and not from the view, so pairs hidden by a filter are included. Without a
// judge it tells the number of pairs and judges, and with assigned pairs it gives those first and
// then the whole.
void ProjectNavigator::showTotals() {
  int finished = 0, finishedAssigned = 0;
  for (const ProjectPairsModel::Row& row : m_model->rows()) {
    finished += row.finished;
    finishedAssigned += row.finished && row.assigned;
  }
  if (m_judge.isEmpty())
    m_totals->setText(tr("%1 pairs, %2 judges").arg(m_model->rowCount()).arg(m_team ? m_team->judges().size() : 0));
  else if (m_assigned > 0)
    m_totals->setText(tr("%1 of %2 assigned pairs finished, %3 of %4 in all")
                          .arg(finishedAssigned)
                          .arg(m_assigned)
                          .arg(finished)
                          .arg(m_model->rowCount()));
  else
    m_totals->setText(tr("%1 of %2 pairs finished").arg(finished).arg(m_model->rowCount()));
}

// Meant to run once: m_assigned is added to and never set back, so a second run would count the
// pairs twice.
void ProjectNavigator::markAssigned() {
  const std::string judge = m_judge.toStdString();
  for (int r = 0; r < m_model->rowCount(); ++r) {
    ProjectPairsModel::Row row = m_model->rows()[static_cast<std::size_t>(r)];
    const ProjectCluster& cluster = m_project.clusters[static_cast<std::size_t>(row.pair.cluster)];
    const auto found =
        m_project.assignments.find({cluster.name, cluster.documents[static_cast<std::size_t>(row.pair.first)].name,
                                    cluster.documents[static_cast<std::size_t>(row.pair.second)].name});
    // The binary search relies on each pair's list of judges being sorted; in an unsorted list a
    // name could be missed.
    row.assigned =
        found != m_project.assignments.end() && std::binary_search(found->second.begin(), found->second.end(), judge);
    m_assigned += row.assigned;
    m_model->setRow(r, row);
  }
}

// Puts the team's table and two check boxes into the layouts the constructor has begun. The
// positions used count on the box for unfinished pairs being first in the top row and on the list
// being in the layout already.
void ProjectNavigator::addTeamView(QHBoxLayout& top, QVBoxLayout& layout) {
  // The judge's own pairs first; the others behind the check box.
  m_showUnassigned = new QCheckBox(tr("Show pairs &not assigned to me"));
  m_showUnassigned->setObjectName("showUnassigned");
  m_showUnassigned->setVisible(m_assigned > 0);
  // Unassigned pairs are hidden only when the judge has assigned pairs. Otherwise the list would
  // start empty, with the check box that brings them back hidden as well.
  m_proxy->setHideUnassigned(m_assigned > 0);
  connect(m_showUnassigned, &QCheckBox::toggled, this, [this](bool show) { m_proxy->setHideUnassigned(!show); });
  top.insertWidget(1, m_showUnassigned);

  m_team = new TeamProgressModel(m_folder, m_project, this);
  // The team table is sorted through a proxy of its own, so its rows too must be mapped back
  // before pairAt is asked.
  auto* sorted = new QSortFilterProxyModel(this);
  sorted->setSourceModel(m_team);
  m_teamView = new QTableView;
  m_teamView->setObjectName("teamPairs");
  m_teamView->setModel(sorted);
  m_teamView->setSelectionBehavior(QAbstractItemView::SelectRows);
  m_teamView->setSelectionMode(QAbstractItemView::SingleSelection);
  m_teamView->setEditTriggers(QAbstractItemView::NoEditTriggers);
  m_teamView->verticalHeader()->hide();
  m_teamView->setSortingEnabled(true);
  m_teamView->sortByColumn(TeamProgressModel::ClusterColumn, Qt::AscendingOrder);
  m_teamView->setColumnWidth(TeamProgressModel::PairColumn, 220);
  layout.insertWidget(layout.indexOf(m_view) + 1, m_teamView);
  connect(m_teamView, &QAbstractItemView::activated, this, [this, sorted](const QModelIndex& index) {
    // The judge opens a pair from here as from their own list; the coordinator annotates none.
    const QModelIndex source = sorted->mapToSource(index);
    if (source.isValid() && !m_judge.isEmpty()) emit pairActivated(m_team->pairAt(source.row()));
  });

  m_teamToggle = new QCheckBox(tr("&Team"));
  m_teamToggle->setObjectName("teamToggle");
  m_teamToggle->setToolTip(tr("Every judge's finished pairs, and who is assigned to each"));
  connect(m_teamToggle, &QCheckBox::toggled, this, &ProjectNavigator::showTeam);
  top.insertWidget(2, m_teamToggle);
  // Without a judge there is no list of one's own: the window stays on the team, and the boxes
  // that act on the judge's list are hidden.
  if (m_judge.isEmpty()) {
    setWindowTitle(tr("Project %1 \u2014 the team").arg(QString::fromStdString(m_project.name)));
    m_teamToggle->setChecked(true);
    m_teamToggle->hide();
    m_onlyUnfinished->hide();
    m_showUnassigned->hide();
  }
  // Called directly because a box that stays unchecked sends no signal, and both tables would then
  // stand in the window together.
  showTeam(m_teamToggle->isChecked());
}

void ProjectNavigator::showTeam(bool team) {
  // Loaded before the totals below are set, since without a judge they ask the team model for the
  // number of judges.
  if (team) m_team->reload();
  m_view->setVisible(!team);
  m_teamView->setVisible(team);
  // The filters act on the judge's own list, so they are switched off while that list is out of
  // sight.
  m_onlyUnfinished->setEnabled(!team);
  m_showUnassigned->setEnabled(!team);
  (team ? static_cast<QWidget*>(m_teamView) : m_view)->setFocus();
  showTotals();
}

}  // namespace velnor
