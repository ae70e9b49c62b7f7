/*
 * Shows a model's rows at one fixed height, working out positions by arithmetic from the scroll
 * bars instead of storing them. The vertical bar's value is the number of the top row; painting,
 * hit testing, selection and scrolling start from it through firstRow() and use m_rowHeight to go
 * between rows and pixels. updateGeometries() sets the bars' ranges and places the header, so
 * changes of the font, model, header or size end in a call to it. Columns take their spans from
 * the header when there is one. setHeaderShown() has to come before setSortingEnabled() and
 * setColumnWidth(), which do nothing without a header.
 */
#include "ui/widgets/uniformrowview.h"

#include <QHeaderView>
#include <QPaintEvent>
#include <QPainter>
#include <QProxyStyle>
#include <QScrollBar>
#include <QStyleOptionHeader>
#include <algorithm>

namespace velnor {

namespace {

// Rows further from the top than this are placed just outside the viewport: their true
// offsets would not fit a QRect.
constexpr int kFarRows = 100000;

// Draws a header's sort arrow as most desktops do: pointing up while the smallest values are
// at the top (ascending), down while the largest are. Qt's own styles differ among themselves.
class SortArrowStyle : public QProxyStyle {
 public:
  using QProxyStyle::QProxyStyle;
  // Changes only the header arrow; other elements, and an arrow whose option is not a header's, go
  // to the base style.
  void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override {
    if (element == PE_IndicatorHeaderArrow) {
      if (const auto* header = qstyleoption_cast<const QStyleOptionHeader*>(option)) {
        if (header->sortIndicator == QStyleOptionHeader::None) return;
        // A header view marks an ascending order SortDown.
        const bool ascending = header->sortIndicator == QStyleOptionHeader::SortDown;
        QStyleOption arrow(*option);
        arrow.rect = option->rect;
        QProxyStyle::drawPrimitive(ascending ? PE_IndicatorArrowUp : PE_IndicatorArrowDown, &arrow, painter, widget);
        return;
      }
    }
    QProxyStyle::drawPrimitive(element, option, painter, widget);
  }
};

}  // namespace

UniformRowView::UniformRowView(QWidget* parent) : QAbstractItemView(parent) {
  setHorizontalScrollMode(ScrollPerPixel);
  setVerticalScrollMode(ScrollPerItem);
  setSelectionBehavior(SelectRows);
  setSelectionMode(SingleSelection);
  setTextElideMode(Qt::ElideRight);
  measureRows();
}

// At least 1, because pixel positions are divided by it; a font 16 pixels high gives rows of 20.
void UniformRowView::measureRows() { m_rowHeight = std::max(1, fontMetrics().height() + 4); }

void UniformRowView::changeEvent(QEvent* event) {
  if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) {
    measureRows();
    updateGeometries();
  }
  QAbstractItemView::changeEvent(event);
}

void UniformRowView::setHeaderShown(bool shown) {
  if (shown == (m_header != nullptr)) return;
  if (!shown) {
    delete m_header;
    m_header = nullptr;
  } else {
    m_header = new QHeaderView(Qt::Horizontal, this);
    auto* arrows = new SortArrowStyle;  // over the application's style, whichever it is
    // setStyle() takes no ownership, so the header is made the style's parent and deletes it.
    arrows->setParent(m_header);
    m_header->setStyle(arrows);
    m_header->setSectionsClickable(true);
    m_header->setHighlightSections(false);
    m_header->setStretchLastSection(true);
    if (model()) m_header->setModel(model());
    connect(m_header, &QHeaderView::sectionResized, viewport(), qOverload<>(&QWidget::update));
    // A new section width changes the total width, and with it the horizontal range.
    connect(m_header, &QHeaderView::sectionResized, this, &UniformRowView::updateGeometries);
    connect(m_header, &QHeaderView::sectionMoved, viewport(), qOverload<>(&QWidget::update));
  }
  updateGeometries();
}

void UniformRowView::setSortingEnabled(bool enabled) {
  if (!m_header || enabled == m_sorting) return;
  m_sorting = enabled;
  m_header->setSortIndicatorShown(enabled);
  if (enabled) {
    connect(m_header, &QHeaderView::sortIndicatorChanged, this, &UniformRowView::sortByColumn, Qt::UniqueConnection);
  } else {
    disconnect(m_header, &QHeaderView::sortIndicatorChanged, this, &UniformRowView::sortByColumn);
  }
}

void UniformRowView::sortByColumn(int column, Qt::SortOrder order) {
  if (m_header) {
    // With sorting enabled, the new indicator would otherwise signal back into this method and the
    // model would be sorted twice.
    const QSignalBlocker quiet(m_header);
    m_header->setSortIndicator(column, order);
  }
  if (model()) model()->sort(column, order);
}

void UniformRowView::setColumnWidth(int column, int width) {
  if (m_header) m_header->resizeSection(column, width);
}

void UniformRowView::setModel(QAbstractItemModel* model) {
  QAbstractItemView::setModel(model);
  if (m_header) m_header->setModel(model);
  updateGeometries();
}

int UniformRowView::rowCount() const { return model() ? model()->rowCount(rootIndex()) : 0; }

int UniformRowView::columnCount() const { return model() ? model()->columnCount(rootIndex()) : 0; }

int UniformRowView::firstRow() const { return verticalScrollBar()->value(); }

// A viewport of 210 pixels with rows of 20 holds 10 whole rows. The minimum of 1 keeps the page
// keys moving in a view lower than a row.
int UniformRowView::visibleRows() const { return std::max(1, viewport()->height() / m_rowHeight); }

std::pair<int, int> UniformRowView::columnSpan(int column) const {
  if (m_header) return {m_header->sectionViewportPosition(column), m_header->sectionSize(column)};
  // Without a header every column gets the whole viewport's width.
  return {-horizontalScrollBar()->value(), std::max(viewport()->width(), 1)};
}

QRect UniformRowView::visualRect(const QModelIndex& index) const {
  if (!index.isValid() || index.parent() != rootIndex()) return {};
  // At a row height of 20, a row 150,000 below the top one is placed at 100,000 * 20 = 2,000,000
  // pixels.
  const int offset = std::clamp(index.row() - firstRow(), -kFarRows, kFarRows);
  const auto [x, width] = columnSpan(index.column());
  return QRect(x, offset * m_rowHeight, width, m_rowHeight);
}

void UniformRowView::scrollTo(const QModelIndex& index, ScrollHint hint) {
  if (!index.isValid()) return;
  const int row = index.row(), first = firstRow(), rows = visibleRows();
  int top = first;
  switch (hint) {
    case PositionAtTop:
      top = row;
      break;
    case PositionAtBottom:
      top = row - rows + 1;
      break;
    case PositionAtCenter:
      top = row - rows / 2;
      break;
    // Moves no further than needed: with rows 10 to 14 shown, row 17 gives 17 - 5 + 1 = 13 and
    // becomes the last one.
    case EnsureVisible:
      if (row < first)
        top = row;
      else if (row >= first + rows)
        top = row - rows + 1;
      break;
  }
  // The bar holds the value to its range, so a top before the first row or past the last page
  // needs no check here.
  verticalScrollBar()->setValue(top);
  if (m_header && index.column() >= 0) {
    const auto [x, width] = columnSpan(index.column());
    QScrollBar* bar = horizontalScrollBar();
    // A column past the right edge moves in by what sticks out, but never so far that its left
    // edge is lost: at x 50 and 400 wide in a viewport of 300, min(50, 150) scrolls by 50.
    if (x < 0)
      bar->setValue(bar->value() + x);
    else if (x + width > viewport()->width())
      bar->setValue(bar->value() + std::min(x, x + width - viewport()->width()));
  }
}

QModelIndex UniformRowView::indexAt(const QPoint& point) const {
  if (!model() || point.y() < 0) return {};
  const int row = firstRow() + point.y() / m_rowHeight;
  if (row >= rowCount()) return {};
  int column = 0;
  if (m_header) {
    column = m_header->logicalIndexAt(point.x());
    // The point is beside the sections, where the header finds no column.
    if (column < 0) return {};
  }
  return model()->index(row, column, rootIndex());
}

int UniformRowView::sizeHintForRow(int) const { return m_rowHeight; }

QModelIndex UniformRowView::moveCursor(CursorAction action, Qt::KeyboardModifiers) {
  const int rows = rowCount();
  if (rows == 0) return {};
  const QModelIndex current = currentIndex();
  // With no current index the row starts at -1, so that MoveDown lands on row 0; steps over either
  // end are brought back by the clamp below.
  int row = current.isValid() ? current.row() : -1, column = current.isValid() ? current.column() : 0;
  switch (action) {
    case MoveUp:
    case MovePrevious:
      row = row < 0 ? 0 : row - 1;
      break;
    case MoveDown:
    case MoveNext:
      row = row + 1;
      break;
    case MovePageUp:
      row = row - visibleRows();
      break;
    case MovePageDown:
      row = row < 0 ? visibleRows() - 1 : row + visibleRows();
      break;
    case MoveHome:
      row = 0;
      break;
    case MoveEnd:
      row = rows - 1;
      break;
    case MoveLeft:
      column = std::max(0, column - 1);
      break;
    case MoveRight:
      column = std::min(columnCount() - 1, column + 1);
      break;
  }
  row = std::clamp(row, 0, rows - 1);
  return model()->index(row, std::max(0, column), rootIndex());
}

int UniformRowView::horizontalOffset() const { return horizontalScrollBar()->value(); }

int UniformRowView::verticalOffset() const {
  // Multiplied in 64 bits, because 150,000,000 rows of 20 pixels make 3,000,000,000, more than an
  // int holds.
  return static_cast<int>(std::min<qint64>(qint64(firstRow()) * m_rowHeight, INT_MAX));
}

bool UniformRowView::isIndexHidden(const QModelIndex&) const { return false; }

void UniformRowView::setSelection(const QRect& rect, QItemSelectionModel::SelectionFlags command) {
  if (!model()) return;
  const QRect r = rect.normalized();
  const int rows = rowCount();
  // A drag may leave the viewport or pass the last row, so both ends are held to existing rows.
  // With row 100 at the top and rows of 20, y 45 is row 100 + 2 = 102.
  const int top = std::clamp(firstRow() + std::max(0, r.top()) / m_rowHeight, 0, std::max(0, rows - 1));
  const int bottom = std::clamp(firstRow() + std::max(0, r.bottom()) / m_rowHeight, 0, std::max(0, rows - 1));
  if (rows == 0) return;
  int left = 0, right = columnCount() - 1;
  if (selectionBehavior() != SelectRows && m_header) {
    left = std::max(0, m_header->logicalIndexAt(r.left()));
    right = m_header->logicalIndexAt(r.right());
    // Right of the last section there is no column, so the selection runs to the last one.
    if (right < 0) right = columnCount() - 1;
  }
  // One range given by its two corners, however many rows lie between them.
  const QItemSelection selection(model()->index(top, left, rootIndex()),
                                 model()->index(bottom, std::max(left, right), rootIndex()));
  selectionModel()->select(selection, command);
}

QRegion UniformRowView::visualRegionForSelection(const QItemSelection& selection) const {
  QRegion region;
  // One row more than fit whole, to include a part row at the bottom. Ranges are cut to these
  // rows, so a selection of the whole model gives a region no larger than the page.
  const int first = firstRow(), last = first + visibleRows();
  for (const QItemSelectionRange& range : selection) {
    const int top = std::max(range.top(), first), bottom = std::min(range.bottom(), last);
    if (top > bottom) continue;
    const auto [x1, w1] = columnSpan(range.left());
    const auto [x2, w2] = columnSpan(range.right());
    region += QRect(std::min(x1, x2), (top - first) * m_rowHeight, std::max(x1 + w1, x2 + w2) - std::min(x1, x2),
                    (bottom - top + 1) * m_rowHeight);
  }
  return region;
}

void UniformRowView::paintEvent(QPaintEvent* event) {
  if (!model()) return;
  QPainter painter(viewport());
  QStyleOptionViewItem option;
  initViewItemOption(&option);
  const int rows = rowCount(), columns = columnCount(), first = firstRow();
  // Only rows that the exposed rectangle touches are asked of the model, so the cost does not grow
  // with the row count.
  const int from = first + event->rect().top() / m_rowHeight;
  const int to = std::min(rows - 1, first + event->rect().bottom() / m_rowHeight);
  const QModelIndex current = currentIndex();
  const QItemSelectionModel* selection = selectionModel();
  const bool focus = hasFocus() && current.isValid();
  for (int row = from; row <= to; ++row) {
    for (int column = 0; column < columns; ++column) {
      const QModelIndex index = model()->index(row, column, rootIndex());
      option.rect = visualRect(index);
      if (!option.rect.intersects(event->rect())) continue;
      // The option is reused from cell to cell, so the previous cell's flags have to go first.
      option.state &= ~(QStyle::State_Selected | QStyle::State_HasFocus | QStyle::State_MouseOver);
      if (selection && selection->isSelected(index)) option.state |= QStyle::State_Selected;
      if (focus && index == current) option.state |= QStyle::State_HasFocus;
      option.features =
          alternatingRowColors() && row % 2 ? QStyleOptionViewItem::Alternate : QStyleOptionViewItem::None;
      if (alternatingRowColors() && row % 2) painter.fillRect(option.rect, palette().alternateBase());
      itemDelegateForIndex(index)->paint(&painter, option, index);
    }
  }
}

void UniformRowView::resizeEvent(QResizeEvent* event) {
  QAbstractItemView::resizeEvent(event);
  updateGeometries();
}

// The vertical distance is in rows, not pixels, so the viewport is repainted whole instead of
// being shifted by it.
void UniformRowView::scrollContentsBy(int dx, int) {
  if (m_header && dx) m_header->setOffset(horizontalScrollBar()->value());
  viewport()->update();
}

QSize UniformRowView::viewportSizeHint() const {
  const int width = m_header ? m_header->length() : 200;
  return QSize(width, m_rowHeight * std::min(rowCount(), 10));
}

void UniformRowView::updateGeometries() {
  const int headerHeight = m_header ? m_header->sizeHint().height() : 0;
  // Comes first: the margin shrinks the viewport, and both the header's place above it and
  // visibleRows() are read from the result.
  setViewportMargins(0, headerHeight, 0, 0);
  if (m_header) {
    const QRect area = viewport()->geometry();
    m_header->setGeometry(area.left(), area.top() - headerHeight, area.width(), headerHeight);
    m_header->setOffset(horizontalScrollBar()->value());
  }
  const int rows = rowCount(), visible = visibleRows();
  QScrollBar* vertical = verticalScrollBar();
  // The highest value shows the last full page: 1000 rows with 10 visible give 0 to 990, where
  // rows 990 to 999 are seen.
  vertical->setRange(0, std::max(0, rows - visible));
  vertical->setPageStep(visible);
  vertical->setSingleStep(1);
  QScrollBar* horizontal = horizontalScrollBar();
  // Without a header the width is the viewport's own, so the horizontal range is empty.
  const int width = m_header ? m_header->length() : viewport()->width();
  horizontal->setRange(0, std::max(0, width - viewport()->width()));
  horizontal->setPageStep(viewport()->width());
  horizontal->setSingleStep(20);
  QAbstractItemView::updateGeometries();
}

}  // namespace velnor
