// A picture of the whole text pair: segments of text 1 down, of text 2 across, scaled to the
// panel; candidates as dots shaded by score, annotated pairs in the colour of their relation
// type, the chosen pair ringed. A click chooses the pair under it.
#pragma once

#include <QColor>
#include <QImage>
#include <QWidget>
#include <optional>
#include <vector>

namespace velnor {

class ReviewState;

class SimilarityMap : public QWidget {
  Q_OBJECT
 public:
  explicit SimilarityMap(ReviewState& state, QWidget* parent = nullptr);

  // The pair a click at the point chooses: the best-scoring candidate in the cell under it
  // (an annotated pair first), or nothing where there is none.
  std::optional<std::pair<int, int>> pairAt(QPoint point) const;
  // The centre of the cell that holds the pair, for tests and tools.
  QPoint pointOf(int i, int j) const;
  // The colour that stands for a relation type in the legend.
  QColor typeColour(const QString& type) const;
  // The map as a picture to save: above it the two texts' file names, along its edges the two
  // axes with their first and last segment, below it the legend.
  QImage picture();

  QSize sizeHint() const override { return {360, 360}; }
  QSize minimumSizeHint() const override { return {160, 160}; }

 public slots:
  // The texts, candidates or relations changed.
  void invalidate();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;

 private:
  // Where the cells may go, below it the legend; where they go.
  QRect plotArea() const;
  QRect plotRect() const;
  void cellSize(double& width, double& height) const;
  void build() const;
  // The cell row of segment i, the cell column of segment j.
  int rowOf(int i) const;
  int columnOf(int j) const;

  ReviewState& m_state;
  struct Raster {
    int rows = 0, columns = 0;    // cells
    int count1 = 0, count2 = 0;   // segments
    std::vector<float> score;     // best candidate score per cell, -1 for none
    std::vector<int> type;        // index into types of an annotated pair in the cell, -1 for none
    std::vector<QString> types;   // the relation types recorded between the texts, in text order
    std::vector<QColor> colours;  // of each of those types
  };
  mutable std::optional<Raster> m_raster;
};

}  // namespace velnor
