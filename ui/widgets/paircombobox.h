// The candidate pair list: a drop-down list over the pass's compact candidate list, making
// each label only when it is shown, so millions of candidates stay responsive.
#pragma once

#include <QAbstractListModel>
#include <functional>
#include <memory>
#include <optional>

#include "core/pass/candidates.h"
#include "ui/widgets/completingcombobox.h"

namespace velnor {

class PairListModel : public QAbstractListModel {
  Q_OBJECT
 public:
  using QAbstractListModel::QAbstractListModel;

  void setCandidates(std::shared_ptr<const CandidateList> candidates);
  const CandidateList* candidates() const { return m_candidates.get(); }

  int rowCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;

 private:
  std::shared_ptr<const CandidateList> m_candidates;
};

class PairComboBox : public CompletingComboBox {
  Q_OBJECT
 public:
  explicit PairComboBox(QWidget* parent = nullptr);

  // Replaces the items; an empty list also empties the edit text.
  void setCandidates(std::shared_ptr<const CandidateList> candidates);
  void clearItems();
  // Pairs for which the test is true get a mark in the drop-down; the texts stay as they are.
  void setAnnotatedTest(std::function<bool(std::int64_t)> test);
  // The candidate chosen in the list, while the edit text still shows it.
  std::optional<CandidateList::Pair> chosenCandidate() const;

 protected:
  int findCompletion(const QString& prefix) const override;

 private:
  PairListModel* m_model;
  std::function<bool(std::int64_t)> m_annotated;
};

}  // namespace velnor
