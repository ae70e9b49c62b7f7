// The project navigator: a window beside the main one that lists a corpus project's clusters
// and document pairs with the judge's progress on each (relations, candidates annotated,
// finished), and opens a pair in the main window.
#pragma once

#include <QAbstractTableModel>
#include <QString>
#include <QWidget>
#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "core/pass/candidates.h"
#include "core/project/project.h"
#include "core/relations/relations.h"
#include "platform/backgroundwork.h"

class QCheckBox;
class QHBoxLayout;
class QLabel;
class QTableView;
class QVBoxLayout;

namespace velnor {

class AnnotationSession;
struct PassLexicon;
class Platform;
class ProjectPairsProxy;
class TeamProgressModel;

// A document pair of a project: its cluster and its two documents (the first in name order).
struct ProjectPair {
  int cluster = -1;
  int first = -1, second = -1;
  bool operator==(const ProjectPair&) const = default;
};

class ProjectPairsModel : public QAbstractTableModel {
  Q_OBJECT
 public:
  enum Column { ClusterColumn, PairColumn, RelationsColumn, ProgressColumn, FinishedColumn, ColumnCount };
  struct Row {
    ProjectPair pair;
    int relations = 0;
    int annotated = -1;  // -1 until the candidates are counted
    int candidates = -1;
    bool finished = false;
    bool assigned = false;  // to the judge
    int toLook = 0;         // the judge's records on the pair that a remap listed and nobody marked seen yet
    int likely = -1;        // the candidates the learned model finds likely to hold a relation; -1 until counted
  };
  // With the project's learned model (suggestions on), a column of each pair's likely relations
  // follows the others.
  static constexpr int LikelyColumn = ColumnCount;

  ProjectPairsModel(const Project& project, QObject* parent = nullptr);

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

  const std::vector<Row>& rows() const { return m_rows; }
  int rowOf(const ProjectPair& pair) const;
  // The rows of a cluster: from its first row, as many as it has pairs.
  std::pair<int, int> clusterRows(int cluster) const;
  void setRow(int row, const Row& values);
  // Rows from `first` on that differ in their figures only (relations, progress, finished,
  // likely), told to the views as one change.
  void setCounts(int first, const std::vector<Row>& values);
  void showLikelyColumn();

 private:
  const Project& m_project;
  // The sort roles of the cluster and pair columns: each row's place as pairs are listed
  // (listedDocumentPairs) and by its label, both in natural order of the names.
  void listInNaturalOrder();

  std::vector<Row> m_rows;
  bool m_likelyShown = false;
  std::vector<int> m_clusterStart;
  std::vector<int> m_listRank, m_labelRank;
};

// With assignments, the pairs assigned to the judge come first and the others are hidden unless
// asked for. The team view shows every judge's finished marks and who is assigned to each pair; a
// navigator opened with no judge (the coordinator's) shows only that.
class ProjectNavigator : public QWidget {
  Q_OBJECT
 public:
  // lexicon: the stop list and lemmas of the pass, copied for the counting; judge: empty for the
  // coordinator, who annotates nothing.
  ProjectNavigator(QString folder, Project project, QString judge, const AnnotationSession& lexicon, Platform& platform,
                   QWidget* parent = nullptr);
  ~ProjectNavigator() override;

  const QString& folder() const { return m_folder; }
  const Project& project() const { return m_project; }
  const QString& judge() const { return m_judge; }
  // The relations file of the judge in a cluster.
  QString relationsFile(int cluster) const;
  QString documentFile(int cluster, int document) const;

  std::optional<ProjectPair> currentPair() const { return m_current; }
  void setCurrentPair(const ProjectPair& pair);
  // The first pair after the current one, in the table's order, that the judge has not finished;
  // from the top when none is current. Nothing when every pair is finished.
  std::optional<ProjectPair> nextUnfinished() const;
  // Marks the current pair finished, or not finished again, in the judge's progress file.
  void toggleFinished();
  // The judge's relations text of a cluster changed: its counts follow, counted on the pool.
  void relationsChanged(int cluster, RelationsText records);
  // How many of the judge's records in the project use each type: the judge's relations files
  // as read when the navigator opened, each cluster's as changed in the window since.
  std::map<std::string, int> typeUses() const;

 signals:
  void pairActivated(const ProjectPair& pair);
  void nextUnfinishedRequested();
  void finishedToggleRequested();

 private:
  using Passes = std::vector<CandidateList>;
  // Asks the pool for the candidates of every cluster, one cluster after another, so that the
  // window opens at once and never waits for a cluster.
  void countAll();
  // Work for the pool that makes the candidates of each of a cluster's pairs, in the order of
  // its rows, from copies of what it needs: the documents' paths, the threshold, the lexicon.
  std::function<Passes(const std::atomic<bool>& cancel)> passesOf(int cluster) const;
  // Shows a cluster's counts from the judge's records, and the candidates' when passes are given.
  void showCounts(int cluster, const std::vector<CandidateList>* passes);
  // The same, counted on the pool from copies of what it reads; the latest request wins.
  void showCountsLater(int cluster, std::shared_ptr<const Passes> passes);
  // A pair's figures, in the order of a cluster's rows; candidates -1 without passes.
  struct Counts {
    int relations = 0, candidates = -1, annotated = -1;
    bool finished = false;
  };
  static std::vector<Counts> countsOf(const ProjectCluster& cluster, const RelationsText& records,
                                      const FinishedPairs& finished, const std::vector<ProjectPair>& pairs,
                                      const Passes* passes);
  void showCounts(int cluster, const std::vector<Counts>& counts);
  // With the project's learned model: counts on the pool, for every pair, the candidates it
  // finds likely to hold a relation (p(any) >= 0.5), over the IDF of the project's sentences.
  void countLikely();
  void showTotals();
  // Marks the rows of the pairs assigned to the judge.
  void markAssigned();
  // The filter of the pairs not assigned to the judge, the team view and its toggle.
  void addTeamView(QHBoxLayout& top, QVBoxLayout& layout);
  void showTeam(bool team);
  // Marks the pairs that hold records of the judge's that a remap left to look at (see
  // remapreview.h): a mark after the pair's name, and a tip that says how many.
  void markRemapReview();

  QString m_folder;
  Project m_project;
  QString m_judge;
  Platform& m_platform;
  ProjectPairsModel* m_model;
  ProjectPairsProxy* m_proxy;
  QTableView* m_view;
  QCheckBox* m_onlyUnfinished;
  QCheckBox* m_showUnassigned = nullptr;
  QCheckBox* m_teamToggle = nullptr;
  QTableView* m_teamView = nullptr;
  TeamProgressModel* m_team = nullptr;
  int m_assigned = 0;  // pairs assigned to the judge
  QLabel* m_totals;
  std::vector<FinishedPairs> m_finished;                        // the judge's, by cluster
  std::vector<std::shared_ptr<const RelationsText>> m_records;  // the judge's, by cluster
  int m_passesCluster = -1;  // the cluster whose passes are kept, the one being edited
  std::shared_ptr<const Passes> m_passes;
  int m_passesAsked = -1;  // the cluster whose passes are being made for that
  std::optional<ProjectPair> m_current;
  std::shared_ptr<PassLexicon> m_lexiconCopy;
  // Last, so that they go first: nothing is delivered to a navigator half gone.
  BackgroundWork m_counting;      // every cluster's counts, in order
  BackgroundWork m_editedPasses;  // the passes of the cluster being edited; the latest wins
  BackgroundWork m_likely;        // the likely relations of every pair
  BackgroundWork m_recounting;    // the counts of the cluster being edited; the latest wins
  int m_recountingCluster = -1;   // the cluster of the latest request there
};

}  // namespace velnor
