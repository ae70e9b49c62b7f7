// The two tables of the pair review window: the candidates of the last pass in a sorted and
// filtered order, made row by row only as rows are shown; and the records and broken lines
// of the relations text.
#pragma once

#include <QAbstractTableModel>
#include <functional>

#include "core/pass/candidateorder.h"

namespace velnor {

class ReviewState;

class CandidatesModel : public QAbstractTableModel {
  Q_OBJECT
 public:
  // With other judges' files loaded, a column per file and one that marks disagreements follow.
  enum Column { PairColumn, ScoreColumn, Text1Column, Text2Column, SharedColumn, RelationsColumn, ColumnCount };

  // order: builds an order of the candidates by a column of this model, off the window's
  // thread; nothing when cancelled.
  using OrderBuilder = std::function<std::optional<CandidateOrder>(int column, bool descending, CandidateFilter)>;
  CandidatesModel(const ReviewState& state, OrderBuilder order, QObject* parent = nullptr);

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
  void sort(int column, Qt::SortOrder order) override;

  void setFilter(CandidateFilter filter);
  // The order and filter the next refresh builds, without building them now.
  void wantOrder(int column, Qt::SortOrder order, CandidateFilter filter);
  CandidateFilter filter() const { return m_filter; }
  int sortColumn() const { return m_column; }
  Qt::SortOrder sortOrder() const { return m_sortOrder; }
  // The list index of a row, or -1; the row of a list index, or -1 when filtered out.
  std::int64_t candidateAt(int row) const;
  const CandidateOrder& order() const { return m_order; }
  int rowOf(std::int64_t candidate, int hint = -1) const;
  // Orders the candidates anew (new candidates, or relations that the order depends on).
  void refresh();
  // After the relations changed: orders anew when the order depends on them, else only
  // shows the changed relations column.
  void relationsChanged();

  // Tells that an order asked for was cancelled and the one before stays.
  Q_SIGNAL void orderKept();

  // With the project's learned model, the column of each candidate's likelihood of some relation
  // follows the designed ones (empty until the likelihoods came); -1 without a model.
  int likelihoodColumn() const;
  // The column of file k's judge, and the one that marks disagreements; -1 without files.
  int judgeColumn(int k) const;
  int disagreementColumn() const;
  // The text of a judge's column or of the one that marks disagreements, also for sorting.
  QString judgeCellText(std::int64_t candidate, int column) const;

 private:
  bool rebuild(int column, Qt::SortOrder order, CandidateFilter filter);
  int firstJudgeColumn() const;

  const ReviewState& m_state;
  OrderBuilder m_build;
  CandidateOrder m_order;
  int m_column = PairColumn;
  Qt::SortOrder m_sortOrder = Qt::AscendingOrder;
  CandidateFilter m_filter = CandidateFilter::All;
};

class RelationsModel : public QAbstractTableModel {
  Q_OBJECT
 public:
  enum Column {
    SourceColumn,
    SourceSegmentColumn,
    TargetColumn,
    TargetSegmentColumn,
    DirectionColumn,
    TypeColumn,
    JudgeColumn,
    LineColumn,
    NoteColumn,
    ColumnCount
  };

  explicit RelationsModel(const ReviewState& state, QObject* parent = nullptr);

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

  // Re-reads the relations text.
  void refresh();
  // A row's record (an index into the parsed records), or -1 for a line that is none.
  int recordAt(int row) const;
  // The line a row stands on.
  std::size_t lineAt(int row) const;

 private:
  struct Row {
    std::size_t line;
    int record;     // -1: a line that is no record
    int malformed;  // index into the malformed lines, or -1
  };
  const ReviewState& m_state;
  std::vector<Row> m_rows;
};

}  // namespace velnor
