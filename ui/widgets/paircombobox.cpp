#include "ui/widgets/paircombobox.h"

#include "ui/widgets/uniformrowview.h"

#include <QLineEdit>
#include <QPainter>
#include <QStyledItemDelegate>

namespace velnor {

void PairListModel::setCandidates(std::shared_ptr<const CandidateList> candidates) {
  beginResetModel();
  m_candidates = std::move(candidates);
  endResetModel();
}

int PairListModel::rowCount(const QModelIndex& parent) const {
  if (parent.isValid() || !m_candidates) return 0;
  return static_cast<int>(m_candidates->size());
}

QVariant PairListModel::data(const QModelIndex& index, int role) const {
  if (!m_candidates || !index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole)) return {};
  const CandidateList::Pair pair = m_candidates->at(index.row());
  return QString::fromLatin1(PairLabel(pair.i, pair.j));
}

namespace {

// Draws an item as usual, then a small green tick at its right end when its pair has a
// relation.
class AnnotatedPairDelegate : public QStyledItemDelegate {
 public:
  AnnotatedPairDelegate(const std::function<bool(std::int64_t)>& annotated, QObject* parent)
      : QStyledItemDelegate(parent), m_annotated(annotated) {}

  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    QStyledItemDelegate::paint(painter, option, index);
    if (!m_annotated || !m_annotated(index.row())) return;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(QPen(QColor(0, 140, 60), 2));
    const QRect r = option.rect;
    const int h = r.height();
    const QPointF a(r.right() - h * 0.85, r.top() + h * 0.55), b(r.right() - h * 0.6, r.top() + h * 0.78),
        c(r.right() - h * 0.2, r.top() + h * 0.25);
    painter->drawPolyline(QList<QPointF>{a, b, c});
    painter->restore();
  }

 private:
  const std::function<bool(std::int64_t)>& m_annotated;
};

}  // namespace

PairComboBox::PairComboBox(QWidget* parent) : CompletingComboBox(parent), m_model(new PairListModel(this)) {
  // A view that keeps nothing per row: the list may hold 10^8 pairs.
  auto* list = new UniformRowView(this);
  list->setItemDelegate(new AnnotatedPairDelegate(m_annotated, list));
  setView(list);
  setModel(m_model);
  // Never measure every item to size the box.
  setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  setMinimumContentsLength(12);  // a size hint only: the box has its fixed width from the form
}

void PairComboBox::setCandidates(std::shared_ptr<const CandidateList> candidates) {
  m_model->setCandidates(std::move(candidates));
  if (count() == 0) {
    setCurrentIndex(-1);
    setEditText({});
  }
}

void PairComboBox::setAnnotatedTest(std::function<bool(std::int64_t)> test) { m_annotated = std::move(test); }

void PairComboBox::clearItems() { setCandidates(nullptr); }

std::optional<CandidateList::Pair> PairComboBox::chosenCandidate() const {
  const CandidateList* list = m_model->candidates();
  const int index = currentIndex();
  if (!list || index < 0 || index >= list->size()) return std::nullopt;
  const CandidateList::Pair pair = list->at(index);
  // Text set or typed after the choice names a pair of its own.
  if (currentText() != QLatin1String(PairLabel(pair.i, pair.j))) return std::nullopt;
  return pair;
}

int PairComboBox::findCompletion(const QString& prefix) const {
  const CandidateList* list = m_model->candidates();
  if (!list) return -1;
  for (QChar c : prefix)
    if (c.unicode() > 0x7F) return -1;  // labels hold only digits, blanks and hyphens
  return static_cast<int>(list->findLabelPrefix(prefix.toLatin1().toStdString()));
}

}  // namespace velnor
