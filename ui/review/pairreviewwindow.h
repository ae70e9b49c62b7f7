// The pair review window: the candidates table (sorted, filtered, with why each pair is a
// candidate and what it is annotated with), the relations table read from the relations
// text as it stands, and the similarity map. Choosing a pair in any of them chooses it in
// the main window, and the other way round.
#pragma once

#include <QWidget>
#include <memory>
#include <optional>

#include "core/pass/candidateorder.h"
#include "platform/backgroundwork.h"

class QComboBox;
class QPlainTextEdit;
class QLabel;
class QTableView;
class QSplitter;

namespace velnor {

class CandidatesModel;
class Platform;
class RelationsModel;
class ReviewState;
class SimilarityMap;
class UniformRowView;

class PairReviewWindow : public QWidget {
  Q_OBJECT
 public:
  PairReviewWindow(ReviewState& state, Platform& platform, QWidget* parent = nullptr);
  ~PairReviewWindow() override;

  // The list index of the candidate after (step 1) or before (step -1) the given one in the
  // table's order, only those not yet annotated when asked; -1 when there is none. From -1
  // the first (or last).
  std::int64_t stepCandidate(std::int64_t from, int step, bool notAnnotated) const;

  // Removes the records of the chosen rows of the relations table from the relations text,
  // as one edit.
  void deleteChosenRecords();
  // Asks for a file and writes the map's picture to it as PNG.
  void saveMapPicture();

 protected:
  void closeEvent(QCloseEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  // Keeps the window's size, place and panel sizes for the next run.
  void keepPlace() const;
  void showCount();
  void compareWithJudge();
  void judgesChanged();
  void takeJudgeRecord();
  void followCurrentPair();
  void candidateChosen();
  void recordActivated(const QModelIndex& index);
  void candidatesChanged();
  void relationsChanged();
  std::optional<CandidateOrder> buildOrder(int column, bool descending, CandidateFilter filter);
  // The candidates by the learned model's likelihood of some relation, likeliest first when
  // descending; in list order until the likelihoods came.
  CandidateOrder learnedOrder(bool descending, CandidateFilter filter) const;
  // The model's likelihoods came or went: the column and, unless the judge sorted by another
  // column, the order follow.
  void likelihoodsChanged();
  // A sort asked of the pool: what it orders by, and the relations it read.
  struct SortRequest {
    int column;
    bool descending;
    CandidateFilter filter;
    std::uint64_t relations;  // m_relationsGeneration when it was asked for
    bool operator==(const SortRequest&) const = default;
  };
  void sortArrived(const SortRequest& request, std::optional<CandidateOrder> order, std::exception_ptr failure);
  // Gives the model the order that arrived, unless it was taken already.
  void showSorted();

  ReviewState& m_state;
  Platform& m_platform;
  CandidatesModel* m_candidates;
  RelationsModel* m_relations;
  UniformRowView* m_candidatesView;
  QTableView* m_relationsView;
  QComboBox* m_filter;
  QWidget* m_agreementBox;
  QPlainTextEdit* m_agreement;
  QComboBox* m_takeFrom;
  QLabel* m_count;
  SimilarityMap* m_map;
  QSplitter* m_splitter;
  QSplitter* m_tables;
  bool m_following = false;                 // choosing the main window's pair in the views, not the other way
  bool m_stale = false;                     // the candidates or relations changed while the window was hidden
  int m_lastRow = -1;                       // the row of the pair chosen last, for going on when it left the table
  std::uint64_t m_relationsGeneration = 0;  // grows with every change of the relations
  std::optional<SortRequest> m_sorting;     // the sort under way on the pool
  // An order that came from the pool, until the model takes it.
  std::optional<std::pair<SortRequest, CandidateOrder>> m_sorted;
  bool m_takingSorted = false;  // the model builds again to take m_sorted
  BackgroundWork m_sorts;       // last, so that it goes first: no order comes to a window half gone
};

}  // namespace velnor
