/*
 * Feeds two Qt tables from a ReviewState held by reference, which must outlive both models. The
 * candidates table stores only an order: a row is turned into a list index, the index into a pair,
 * and the cell's text is made from the state when a view asks. Sorting, filtering and refreshing
 * meet in one function, which has the new order built first and then swaps it in under a model
 * reset. The relations table stores merged indexes into the state's current reading of the
 * relations text, so refresh() has to follow a change of that text before rows are read again.
 */
#include "ui/review/reviewmodels.h"

#include <QBrush>
#include <QColor>
#include <QCoreApplication>
#include <algorithm>
#include <climits>

#include "core/pass/annotationsession.h"
#include "ui/review/reviewstate.h"
#include "ui/structuring/modelsuggestions.h"

namespace velnor {

namespace {

// A segment as a cell shows it: a segment far longer than a sentence is cut, since the cell and
// its tooltip lay it out at every paint.
QString shownSegment(const QString& segment) {
  constexpr qsizetype kLongest = 2000;
  // The limit counts UTF-16 units: a segment of 2500 becomes its first 2000 and a note of 500
  // more, while one of exactly 2000 passes unchanged.
  if (segment.size() <= kLongest) return segment;
  return segment.left(kLongest) + QCoreApplication::translate("velnor::CandidatesModel", " [... %1 more characters]")
                                      .arg(segment.size() - kLongest);
}

}  // namespace

CandidatesModel::CandidatesModel(const ReviewState& state, OrderBuilder order, QObject* parent)
    : QAbstractTableModel(parent), m_state(state), m_build(std::move(order)) {}

int CandidatesModel::rowCount(const QModelIndex& parent) const {
  if (parent.isValid()) return 0;
  // Qt counts rows in int while the order counts in 64 bits; without the clamp a huge order could
  // turn into a negative row count.
  return static_cast<int>(std::min<std::int64_t>(m_order.size(), INT_MAX));
}

// The columns stand in a fixed sequence: the six of the enum, the likelihood if a model is active,
// one per judge's file, then the disagreement mark. With a model and two files that makes 6 + 1 +
// 2 + 1 = 10.
int CandidatesModel::columnCount(const QModelIndex& parent) const {
  if (parent.isValid()) return 0;
  const int files = m_state.judgeFileCount();
  return firstJudgeColumn() + (files ? files + 1 : 0);
}

// Worked out from the state at each call. When a model becomes active the judges' columns move
// right by one, so column numbers past the enum must be asked for anew and not stored.
int CandidatesModel::likelihoodColumn() const {
  return m_state.suggestions() && m_state.suggestions()->active() ? ColumnCount : -1;
}

int CandidatesModel::firstJudgeColumn() const { return likelihoodColumn() >= 0 ? ColumnCount + 1 : ColumnCount; }

int CandidatesModel::judgeColumn(int k) const {
  return k >= 0 && k < m_state.judgeFileCount() ? firstJudgeColumn() + k : -1;
}

int CandidatesModel::disagreementColumn() const {
  return m_state.judgeFileCount() ? firstJudgeColumn() + m_state.judgeFileCount() : -1;
}

// Takes a list index and not a row, so it also works for an order that is still being built.
QString CandidatesModel::judgeCellText(std::int64_t candidate, int column) const {
  if (candidate < 0 || candidate >= m_state.candidateList().size() || column < firstJudgeColumn()) return {};
  const CandidateList::Pair pair = m_state.candidateList().at(candidate);
  if (column == disagreementColumn()) return m_state.judgesDisagree(pair.i, pair.j) ? tr("differ") : QString();
  // Judge 0 is the relations text, so file k is judge k + 1: with the first judge's column at 7,
  // column 8 is file 1 and asks for judge 2.
  return m_state.judgeTypes(column - firstJudgeColumn() + 1, pair.i, pair.j);
}

std::int64_t CandidatesModel::candidateAt(int row) const { return m_order.indexAt(row); }

int CandidatesModel::rowOf(std::int64_t candidate, int hint) const {
  const std::int64_t row = m_order.rowOf(candidate, hint);
  // A row beyond int cannot be named to a view, so it counts as not shown.
  return row > INT_MAX ? -1 : static_cast<int>(row);
}

QVariant CandidatesModel::data(const QModelIndex& index, int role) const {
  // Views ask for many roles per cell at each paint; those not served here leave before any
  // lookup.
  if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::ToolTipRole && role != Qt::TextAlignmentRole))
    return {};
  const std::int64_t candidate = candidateAt(index.row());
  // Between a new candidate list and refresh(), the order can still hold indexes past the end of
  // the list; such cells stay empty.
  if (candidate < 0 || candidate >= m_state.candidateList().size()) return {};
  const CandidateList::Pair pair = m_state.candidateList().at(candidate);
  // An absent likelihood column is -1, which the column of a valid index never equals, so the
  // comparisons here and below need no extra test.
  if (role == Qt::TextAlignmentRole)
    return index.column() == ScoreColumn || index.column() == likelihoodColumn()
               ? QVariant(Qt::AlignRight | Qt::AlignVCenter)
               : QVariant();
  if (index.column() == likelihoodColumn()) {
    // Null while no likelihoods have come or when they belong to another candidate list; past the
    // test, the list index fits the vector.
    const std::vector<float>* likelihoods = m_state.likelihoods();
    if (!likelihoods) return {};
    const double p = (*likelihoods)[static_cast<std::size_t>(candidate)];
    if (role == Qt::ToolTipRole) return tr("The learned model's probability of some relation: %1").arg(p, 0, 'f', 3);
    return QString::number(p, 'f', 3);
  }
  switch (index.column()) {
    case PairColumn:
      return QString::fromLatin1(PairLabel(pair.i, pair.j));
    case ScoreColumn:
      return QString::number(m_state.scorer().score(pair.i, pair.j), 'f', 3);
    case Text1Column:
      return shownSegment(m_state.segmentText(1, pair.i));
    case Text2Column:
      return shownSegment(m_state.segmentText(2, pair.j));
    case SharedColumn: {
      // Lemmas are the pass's Windows-1252 bytes.
      const PairScorer::Overlap overlap = m_state.scorer().overlap(pair.i, pair.j);
      const QString shared = QString::fromLatin1(joinedWithCommas(overlap.shared));
      if (role == Qt::ToolTipRole)
        return tr("%1 of %2 + %3 content words shared: %4")
            .arg(overlap.matched)
            .arg(overlap.words1)
            .arg(overlap.words2)
            .arg(shared.isEmpty() ? tr("none") : shared);
      return shared;
    }
    case RelationsColumn:
      return m_state.typesOf(pair.i, pair.j);
  }
  return judgeCellText(candidate, index.column());
}

QVariant CandidatesModel::headerData(int section, Qt::Orientation orientation, int role) const {
  // A first click puts the highest scores, and the pairs with relations, first.
  if (role == Qt::InitialSortOrderRole && orientation == Qt::Horizontal)
    return section == ScoreColumn || section == RelationsColumn || section == likelihoodColumn() ? Qt::DescendingOrder
                                                                                                 : Qt::AscendingOrder;
  if (role != Qt::DisplayRole) return {};
  if (orientation == Qt::Vertical) return section + 1;
  static const char* const titles[] = {QT_TR_NOOP("Pair"),   QT_TR_NOOP("Score"),        QT_TR_NOOP("Text 1"),
                                       QT_TR_NOOP("Text 2"), QT_TR_NOOP("Shared words"), QT_TR_NOOP("Relations")};
  // These tests must come before the lookup: titles holds just the enum's columns, so a section of
  // 6 or more would read past its end.
  if (section == likelihoodColumn()) return tr("Likelihood");
  if (section == disagreementColumn()) return tr("Judges");
  if (section >= firstJudgeColumn()) return m_state.judgeFileName(section - firstJudgeColumn());
  return section >= 0 ? tr(titles[section]) : QVariant();
}

// sort(), setFilter() and refresh() end here. False means that the builder was cancelled and the
// rows, column, direction and filter are as before, since they are stored together after the build
// succeeds.
bool CandidatesModel::rebuild(int column, Qt::SortOrder order, CandidateFilter filter) {
  if (column < 0 || column >= columnCount()) column = PairColumn;  // a judge's column that went
  // An empty list skips the builder, so it cannot be cancelled. The build runs before
  // beginResetModel(), and the model goes on answering from the old order meanwhile.
  std::optional<CandidateOrder> built =
      m_state.candidateList().empty() ? CandidateOrder() : m_build(column, order == Qt::DescendingOrder, filter);
  if (!built) {  // cancelled: the view keeps the order it had
    // A clicked header shows its new arrow before sort() runs; a listener can put it back from
    // sortColumn() and sortOrder().
    emit orderKept();
    return false;
  }
  beginResetModel();
  m_order = std::move(*built);
  m_column = column;
  m_sortOrder = order;
  m_filter = filter;
  endResetModel();
  return true;
}

void CandidatesModel::sort(int column, Qt::SortOrder order) { rebuild(column, order, m_filter); }

void CandidatesModel::setFilter(CandidateFilter filter) { rebuild(m_column, m_sortOrder, filter); }

// From here until refresh(), the getters already tell the wanted column, direction and filter
// while the rows still follow the old order.
void CandidatesModel::wantOrder(int column, Qt::SortOrder order, CandidateFilter filter) {
  m_column = column;
  m_sortOrder = order;
  m_filter = filter;
}

void CandidatesModel::refresh() {
  // On a cancelled build orderKept() has already been sent when the fallback below resets column,
  // direction and filter, so a listener that reads them in that signal sees the values from
  // before.
  if (!rebuild(m_column, m_sortOrder, m_filter)) {
    // The old order names candidates that are gone: fall back to list order, which costs nothing.
    beginResetModel();
    m_order = CandidateOrder(m_state.candidateList().size());
    m_column = PairColumn;
    m_sortOrder = Qt::AscendingOrder;
    m_filter = CandidateFilter::All;
    endResetModel();
  }
}

void CandidatesModel::relationsChanged() {
  // Unfiltered and sorted by pair, score, text or shared words, no row can move when records
  // change, so repainting one column is enough and spares the view a reset, which would drop its
  // selection. Columns from ColumnCount up are treated as dependent, since the disagreement mark
  // compares the files with the relations text.
  if (m_filter != CandidateFilter::All || m_column == RelationsColumn || m_column >= ColumnCount) {
    refresh();
  } else if (rowCount() > 0) {
    emit dataChanged(index(0, RelationsColumn), index(rowCount() - 1, RelationsColumn));
  }
}

RelationsModel::RelationsModel(const ReviewState& state, QObject* parent)
    : QAbstractTableModel(parent), m_state(state) {}

void RelationsModel::refresh() {
  beginResetModel();
  m_rows.clear();
  const RelationsText& text = m_state.relations();
  std::size_t r = 0, m = 0;
  while (r < text.records.size() || m < text.malformed.size()) {
    // Once one list is used up the other supplies the rest; the sizes are tested before either
    // element is read.
    const bool record =
        m == text.malformed.size() || (r < text.records.size() && text.records[r].line < text.malformed[m].number);
    if (record) {
      m_rows.push_back({text.records[r].line, static_cast<int>(r), -1});
      ++r;
    } else {
      m_rows.push_back({text.malformed[m].number, -1, static_cast<int>(m)});
      ++m;
    }
  }
  endResetModel();
}

int RelationsModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(std::min<std::size_t>(m_rows.size(), INT_MAX));
}

int RelationsModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : ColumnCount; }

int RelationsModel::recordAt(int row) const {
  return row >= 0 && row < rowCount() ? m_rows[static_cast<std::size_t>(row)].record : -1;
}

std::size_t RelationsModel::lineAt(int row) const {
  return row >= 0 && row < rowCount() ? m_rows[static_cast<std::size_t>(row)].line : 0;
}

QVariant RelationsModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= rowCount()) return {};
  const Row& row = m_rows[static_cast<std::size_t>(index.row())];
  const RelationsText& text = m_state.relations();
  // A row has either a record or a malformed index, the other being -1. A broken line has no
  // fields to spread, so its whole text goes into the source column.
  if (row.record < 0) {
    if (role == Qt::ForegroundRole) return QBrush(QColor(200, 0, 0));
    if (role != Qt::DisplayRole && role != Qt::ToolTipRole) return {};
    switch (index.column()) {
      case SourceColumn:
        return m_state.recordText(text.malformed[static_cast<std::size_t>(row.malformed)].text);
      case LineColumn:
        return static_cast<qulonglong>(row.line);
      case NoteColumn:
        return tr("not a relation record");
    }
    return {};
  }
  const ParsedRecord& record = text.records[static_cast<std::size_t>(row.record)];
  // The line of an earlier identical record, or 0 for none, so this one value decides both the
  // colour and the note.
  const std::size_t duplicateOf = m_state.duplicateLines()[static_cast<std::size_t>(row.record)];
  if (role == Qt::ForegroundRole) return duplicateOf ? QBrush(QColor(160, 90, 0)) : QVariant();
  if (role != Qt::DisplayRole && role != Qt::ToolTipRole) return {};
  switch (index.column()) {
    case SourceColumn:
      return m_state.recordText(record.sourceDocument);
    case SourceSegmentColumn:
      return m_state.recordText(record.sourceSegment);
    case TargetColumn:
      return m_state.recordText(record.targetDocument);
    case TargetSegmentColumn:
      return m_state.recordText(record.targetSegment);
    case DirectionColumn:
      return m_state.directionOfRecord(static_cast<std::size_t>(row.record));
    case TypeColumn:
      return m_state.recordText(record.type);
    case JudgeColumn:
      return m_state.recordText(record.judge);
    case LineColumn:
      return static_cast<qulonglong>(row.line);
    case NoteColumn:
      return duplicateOf ? tr("duplicate of line %1").arg(duplicateOf) : QString();
  }
  return {};
}

QVariant RelationsModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (role != Qt::DisplayRole || orientation != Qt::Horizontal) return {};
  static const char* const titles[] = {QT_TR_NOOP("Source"),         QT_TR_NOOP("Source segment"), QT_TR_NOOP("Target"),
                                       QT_TR_NOOP("Target segment"), QT_TR_NOOP("Direction"),      QT_TR_NOOP("Type"),
                                       QT_TR_NOOP("Judge"),          QT_TR_NOOP("Line"),           QT_TR_NOOP("Note")};
  return section >= 0 && section < ColumnCount ? tr(titles[section]) : QVariant();
}

}  // namespace velnor
