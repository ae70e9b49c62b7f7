// A list or table view of rows of one height that keeps nothing per row, so that a model of
// 10^8 rows opens, scrolls and selects at once. Qt's own views keep a position per row (the
// list view's layout, the table view's vertical header), which costs seconds and gigabytes at
// that size. It scrolls by rows; a table shows a horizontal header of its columns.
#pragma once

#include <QAbstractItemView>

class QHeaderView;

namespace velnor {

class UniformRowView : public QAbstractItemView {
  Q_OBJECT
 public:
  explicit UniformRowView(QWidget* parent = nullptr);

  // A header over the columns, whose clicks sort the model when sorting is enabled.
  void setHeaderShown(bool shown);
  QHeaderView* header() const { return m_header; }
  void setSortingEnabled(bool enabled);
  void sortByColumn(int column, Qt::SortOrder order);
  void setColumnWidth(int column, int width);
  int rowHeight() const { return m_rowHeight; }

  void setModel(QAbstractItemModel* model) override;
  QRect visualRect(const QModelIndex& index) const override;
  void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;
  QModelIndex indexAt(const QPoint& point) const override;
  int sizeHintForRow(int row) const override;
  // Typing does not search the rows: at 10^8 rows Qt's search would read every one per key.
  void keyboardSearch(const QString&) override {}

 protected:
  QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;
  int horizontalOffset() const override;
  int verticalOffset() const override;
  bool isIndexHidden(const QModelIndex& index) const override;
  void setSelection(const QRect& rect, QItemSelectionModel::SelectionFlags command) override;
  QRegion visualRegionForSelection(const QItemSelection& selection) const override;
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void scrollContentsBy(int dx, int dy) override;
  void updateGeometries() override;
  void changeEvent(QEvent* event) override;
  QSize viewportSizeHint() const override;

 private:
  int firstRow() const;
  int visibleRows() const;  // rows that fit whole, at least 1
  int rowCount() const;
  int columnCount() const;
  // The left edge and width of a column in viewport coordinates.
  std::pair<int, int> columnSpan(int column) const;
  void measureRows();

  QHeaderView* m_header = nullptr;
  bool m_sorting = false;
  int m_rowHeight = 20;
};

}  // namespace velnor
