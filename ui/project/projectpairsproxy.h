// The navigator's order and filter of the judge's pairs: the pairs assigned to the judge before
// the others whichever column sorts them, and the others hidden unless asked for.
#pragma once

#include <QSortFilterProxyModel>

namespace velnor {

class ProjectPairsModel;

class ProjectPairsProxy : public QSortFilterProxyModel {
  Q_OBJECT
 public:
  explicit ProjectPairsProxy(QObject* parent = nullptr) : QSortFilterProxyModel(parent) {}

  // Whether the pairs not assigned to the judge are left out.
  void setHideUnassigned(bool hide);

 protected:
  bool lessThan(const QModelIndex& left, const QModelIndex& right) const override;
  bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;

 private:
  bool assigned(int sourceRow) const;
  bool m_hideUnassigned = false;
};

}  // namespace velnor
