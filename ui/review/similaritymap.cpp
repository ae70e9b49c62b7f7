#include "ui/review/similaritymap.h"

#include <QFileInfo>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>
#include <cmath>

#include "core/pass/annotationsession.h"
#include "ui/review/reviewstate.h"

namespace velnor {

namespace {

constexpr int kMargin = 8;
constexpr int kLegendLine = 16;
constexpr int kLargestCell = 24;

// From pale (score 0) to deep blue (score 1).
QColor scoreColour(float score) {
  const float s = std::clamp(score, 0.0f, 1.0f);
  auto mix = [s](int from, int to) { return static_cast<int>(std::lround(from + (to - from) * s)); };
  return QColor(mix(200, 10), mix(212, 40), mix(235, 170));
}

}  // namespace

SimilarityMap::SimilarityMap(ReviewState& state, QWidget* parent) : QWidget(parent), m_state(state) {
  setObjectName("similarityMap");
  setCursor(Qt::CrossCursor);
  setToolTip(tr("Text 1 down, text 2 across. Click a dot to choose its pair."));
  connect(&state, &ReviewState::candidatesChanged, this, &SimilarityMap::invalidate);
  connect(&state, &ReviewState::relationsChanged, this, &SimilarityMap::invalidate);
  connect(&state, &ReviewState::currentPairChanged, this, qOverload<>(&QWidget::update));
}

void SimilarityMap::invalidate() {
  m_raster.reset();
  update();
}

void SimilarityMap::resizeEvent(QResizeEvent* event) {
  m_raster.reset();
  QWidget::resizeEvent(event);
}

QRect SimilarityMap::plotArea() const {
  const int legendLines = m_raster ? static_cast<int>(m_raster->types.size()) + 2 : 2;
  QRect area = rect().adjusted(kMargin, kMargin, -kMargin, -kMargin - legendLines * kLegendLine);
  if (area.height() < 10) area.setHeight(10);
  return area;
}

QRect SimilarityMap::plotRect() const {
  // Cells of a few pixels fill the area; larger ones are square and no larger than a big dot,
  // so that a short text pair does not turn into a few giant discs.
  const QRect area = plotArea();
  if (!m_raster || m_raster->rows == 0 || m_raster->columns == 0) return area;
  const int cellWidth = area.width() / m_raster->columns, cellHeight = area.height() / m_raster->rows;
  if (cellWidth < 4 || cellHeight < 4) return area;
  const int side = std::min({cellWidth, cellHeight, kLargestCell});
  return QRect(area.topLeft(), QSize(side * m_raster->columns, side * m_raster->rows));
}

void SimilarityMap::cellSize(double& width, double& height) const {
  const QRect plot = plotRect();
  width = m_raster->columns ? static_cast<double>(plot.width()) / m_raster->columns : 0;
  height = m_raster->rows ? static_cast<double>(plot.height()) / m_raster->rows : 0;
}

int SimilarityMap::rowOf(int i) const {
  return static_cast<int>(static_cast<std::int64_t>(i - 1) * m_raster->rows / std::max(1, m_raster->count1));
}

int SimilarityMap::columnOf(int j) const {
  return static_cast<int>(static_cast<std::int64_t>(j - 1) * m_raster->columns / std::max(1, m_raster->count2));
}

void SimilarityMap::build() const {
  if (m_raster) return;
  m_raster.emplace();
  Raster& r = *m_raster;
  const CandidateList& list = m_state.candidateList();
  r.count1 = m_state.session().text(1).segments.count();
  r.count2 = m_state.session().text(2).segments.count();
  // The relation types first: the legend's height decides the plot's.
  std::vector<std::tuple<int, int, int>> annotated;  // i, j, type
  const RelationsText& relations = m_state.relations();
  m_state.records().forEachPair([&](int i, int j, const std::vector<std::size_t>& records) {
    const QString type = m_state.recordText(relations.records[records.front()].type);
    auto at = std::find(r.types.begin(), r.types.end(), type);
    if (at == r.types.end()) at = r.types.insert(r.types.end(), type);
    annotated.emplace_back(i, j, static_cast<int>(at - r.types.begin()));
  });
  for (const QString& type : r.types) r.colours.push_back(m_state.typeColour(type));
  const QRect plot = plotArea();
  r.rows = std::min(r.count1, std::max(1, plot.height()));
  r.columns = std::min(r.count2, std::max(1, plot.width()));
  r.score.assign(static_cast<std::size_t>(r.rows) * static_cast<std::size_t>(r.columns), -1.0f);
  r.type.assign(r.score.size(), -1);
  if (r.rows == 0 || r.columns == 0) return;
  auto cell = [&](int i, int j) {
    return static_cast<std::size_t>(rowOf(i)) * static_cast<std::size_t>(r.columns) +
           static_cast<std::size_t>(columnOf(j));
  };
  // Every candidate at least scores 0; a row that holds all of text 2 marks its cells at once.
  // Segments the texts do not have are left out, whatever list comes.
  for (int i = 1; i <= r.count1; ++i) {
    float* cells = &r.score[static_cast<std::size_t>(rowOf(i)) * static_cast<std::size_t>(r.columns)];
    if (list.rowHoldsAll(i)) {
      for (int column = 0; column < r.columns; ++column) cells[column] = std::max(cells[column], 0.0f);
    } else {
      list.forEachInRow(i, [&](int j) {
        if (j <= r.count2) cells[columnOf(j)] = std::max(cells[columnOf(j)], 0.0f);
      });
    }
  }
  const PairScorer& scorer = m_state.scorer();
  std::vector<int> matched, touched;
  for (int i = 1; i <= r.count1; ++i)
    scorer.forEachSharing(i, matched, touched, [&](int j, int m) {
      if (list.indexOf(i, j) < 0) return;
      float& s = r.score[cell(i, j)];
      s = std::max(s, static_cast<float>(2.0 * m / (scorer.words1(i) + scorer.words2(j))));
    });
  for (const auto& [i, j, type] : annotated)
    if (i >= 1 && i <= r.count1 && j >= 1 && j <= r.count2) r.type[cell(i, j)] = type;
}

void SimilarityMap::paintEvent(QPaintEvent*) {
  build();
  const Raster& r = *m_raster;
  QPainter painter(this);
  painter.fillRect(rect(), Qt::white);
  const QRect plot = plotRect();
  painter.setPen(QColor(180, 180, 180));
  painter.drawRect(plot.adjusted(-1, -1, 0, 0));
  double cellWidth = 0, cellHeight = 0;
  cellSize(cellWidth, cellHeight);
  const bool dots = cellWidth >= 4 && cellHeight >= 4;
  painter.setRenderHint(QPainter::Antialiasing, dots);
  auto cellRect = [&](int row, int column) {
    return QRectF(plot.left() + column * cellWidth, plot.top() + row * cellHeight, cellWidth, cellHeight);
  };
  painter.setPen(Qt::NoPen);
  for (int row = 0; row < r.rows; ++row)
    for (int column = 0; column < r.columns; ++column) {
      const std::size_t k =
          static_cast<std::size_t>(row) * static_cast<std::size_t>(r.columns) + static_cast<std::size_t>(column);
      const int type = r.type[k];
      if (r.score[k] < 0 && type < 0) continue;
      const QColor colour = type >= 0 ? r.colours[static_cast<std::size_t>(type)] : scoreColour(r.score[k]);
      const QRectF box = cellRect(row, column);
      if (dots) {
        const double size = std::min(box.width(), box.height()) * (type >= 0 ? 0.9 : 0.7);
        painter.setBrush(colour);
        painter.drawEllipse(box.center(), size / 2, size / 2);
      } else {
        painter.fillRect(box, colour);
      }
    }
  // The chosen pair: a red ring and faint guides along its row and column.
  const auto [i, j] = m_state.currentPair();
  if (i >= 1 && i <= r.count1 && j >= 1 && j <= r.count2) {
    const QRectF box = cellRect(rowOf(i), columnOf(j));
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(QPen(QColor(255, 0, 0, 70), 1));
    painter.drawLine(QPointF(plot.left(), box.center().y()), QPointF(plot.right(), box.center().y()));
    painter.drawLine(QPointF(box.center().x(), plot.top()), QPointF(box.center().x(), plot.bottom()));
    painter.setPen(QPen(Qt::red, 2));
    painter.setBrush(Qt::NoBrush);
    const double radius = std::max(5.0, std::min(box.width(), box.height()) * 0.6);
    painter.drawEllipse(box.center(), radius, radius);
  }
  // The legend.
  painter.setRenderHint(QPainter::Antialiasing, false);
  painter.setPen(Qt::black);  // on the map's own white, whatever the palette
  // The legend takes the panel's width, however narrow the cells left the plot.
  const int legendWidth = width() - plot.left() - kMargin;
  int y = plot.bottom() + kMargin;
  auto line = [&](const QColor& swatch, const QString& text) {
    painter.fillRect(QRect(plot.left(), y + 3, 10, 10), swatch);
    painter.drawText(QRect(plot.left() + 16, y, legendWidth - 16, kLegendLine), Qt::AlignVCenter | Qt::AlignLeft, text);
    y += kLegendLine;
  };
  painter.drawText(QRect(plot.left(), y, legendWidth, kLegendLine), Qt::AlignVCenter | Qt::AlignLeft,
                   tr("Text 1 down (%1 segments), text 2 across (%2)").arg(r.count1).arg(r.count2));
  y += kLegendLine;
  // The score scale.
  for (int k = 0; k < 40; ++k) painter.fillRect(QRect(plot.left() + k * 2, y + 3, 2, 10), scoreColour(k / 39.0f));
  painter.drawText(QRect(plot.left() + 86, y, legendWidth - 86, kLegendLine), Qt::AlignVCenter | Qt::AlignLeft,
                   tr("candidate score 0 to 1"));
  y += kLegendLine;
  for (std::size_t k = 0; k < r.types.size(); ++k) line(r.colours[k], r.types[k]);
}

QImage SimilarityMap::picture() {
  build();
  const Raster& r = *m_raster;
  const QFontMetrics metrics(font());
  const int line = metrics.height() + 4;
  auto fileName = [this](int k) {
    const QString path = QString::fromStdString(m_state.session().text(k).path);
    return path.isEmpty() ? tr("(no text)") : QFileInfo(path).fileName();
  };
  const QString title1 = tr("Text 1: %1 (%2 segments), down").arg(fileName(1)).arg(r.count1);
  const QString title2 = tr("Text 2: %1 (%2 segments), across").arg(fileName(2)).arg(r.count2);
  // Room for the two titles and the across axis above, the down axis at the left.
  const int top = 3 * line + kMargin, left = line + kMargin;
  const int width = left + this->width();
  QImage image(width, top + height(), QImage::Format_RGB32);
  image.fill(Qt::white);
  QPainter painter(&image);
  painter.setFont(font());
  painter.setPen(Qt::black);
  // Long file names are cut in the middle, where the folders' common part is least telling.
  const int room = width - 2 * kMargin;
  painter.drawText(QRect(kMargin, kMargin, room, line), Qt::AlignVCenter | Qt::AlignLeft,
                   metrics.elidedText(title1, Qt::ElideMiddle, room));
  painter.drawText(QRect(kMargin, kMargin + line, room, line), Qt::AlignVCenter | Qt::AlignLeft,
                   metrics.elidedText(title2, Qt::ElideMiddle, room));
  render(&painter, QPoint(left, top), QRegion(), QWidget::DrawChildren);
  // The axes: text 2's segments across the top of the plot, text 1's down its left side.
  const QRect plot = plotRect().translated(left, top);
  const QRect across(plot.left(), top - line, plot.width(), line);
  // An axis's name goes between its first and last segment where there is room for it; the
  // titles above say which text runs which way in any case.
  auto axis = [&](const QRect& along, const QString& name, int count) {
    const QString last = QString::number(count);
    painter.drawText(along, Qt::AlignVCenter | Qt::AlignLeft, "1");
    if (count > 1) painter.drawText(along, Qt::AlignVCenter | Qt::AlignRight, last);
    if (metrics.horizontalAdvance(name) + 2 * metrics.horizontalAdvance(last) + 16 <= along.width())
      painter.drawText(along, Qt::AlignVCenter | Qt::AlignHCenter, name);
  };
  axis(across, tr("text 2 →"), r.count2);
  painter.save();
  painter.translate(left - 2, plot.top());
  painter.rotate(90);
  const QRect down(0, 0, plot.height(), line);
  axis(down, tr("text 1 →"), r.count1);
  painter.restore();
  return image;
}

QPoint SimilarityMap::pointOf(int i, int j) const {
  build();
  const QRect plot = plotRect();
  if (m_raster->rows == 0 || m_raster->columns == 0) return {};
  double cellWidth = 0, cellHeight = 0;
  cellSize(cellWidth, cellHeight);
  return QPoint(static_cast<int>(plot.left() + (columnOf(j) + 0.5) * cellWidth),
                static_cast<int>(plot.top() + (rowOf(i) + 0.5) * cellHeight));
}

QColor SimilarityMap::typeColour(const QString& type) const {
  build();
  auto at = std::find(m_raster->types.begin(), m_raster->types.end(), type);
  return at == m_raster->types.end() ? QColor()
                                     : m_raster->colours[static_cast<std::size_t>(at - m_raster->types.begin())];
}

std::optional<std::pair<int, int>> SimilarityMap::pairAt(QPoint point) const {
  build();
  const Raster& r = *m_raster;
  const QRect plot = plotRect();
  if (!plot.contains(point) || r.rows == 0 || r.columns == 0) return std::nullopt;
  const int row = static_cast<int>(static_cast<std::int64_t>(point.y() - plot.top()) * r.rows / plot.height());
  const int column = static_cast<int>(static_cast<std::int64_t>(point.x() - plot.left()) * r.columns / plot.width());
  // The segments the cell covers.
  auto first = [](int cell, int cells, int count) {
    return static_cast<int>((static_cast<std::int64_t>(cell) * count + cells - 1) / cells) + 1;
  };
  const int i0 = first(row, r.rows, r.count1), i1 = first(row + 1, r.rows, r.count1) - 1;
  const int j0 = first(column, r.columns, r.count2), j1 = first(column + 1, r.columns, r.count2) - 1;
  const CandidateList& list = m_state.candidateList();
  const PairRecords& records = m_state.records();
  std::optional<std::pair<int, int>> best;
  double bestScore = -1;
  for (int i = i0; i <= i1; ++i)
    for (int j = j0; j <= j1; ++j) {
      const bool annotated = !records.recordsOf(i, j).empty();
      if (!annotated && list.indexOf(i, j) < 0) continue;
      const double score = m_state.scorer().score(i, j) + (annotated ? 2.0 : 0.0);
      if (score > bestScore) {
        bestScore = score;
        best = std::pair(i, j);
      }
    }
  return best;
}

void SimilarityMap::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
  if (const std::optional<std::pair<int, int>> pair = pairAt(event->position().toPoint()))
    emit m_state.pairRequested(pair->first, pair->second);
}

}  // namespace velnor
