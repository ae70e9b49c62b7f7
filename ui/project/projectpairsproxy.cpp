/*
 * Sorts the pairs assigned to the judge ahead of the others and can filter those others out,
 * reading the flag straight from the source rows.
 */
#include "ui/project/projectpairsproxy.h"

#include "ui/project/projectnavigator.h"

namespace velnor {

void ProjectPairsProxy::setHideUnassigned(bool hide) {
  if (hide == m_hideUnassigned) return;
  m_hideUnassigned = hide;
  invalidateFilter();
}

bool ProjectPairsProxy::assigned(int sourceRow) const {
  // The cast is unchecked: the source model must be a ProjectPairsModel, and sourceRow counts its
  // rows, not the proxy's.
  const auto* model = static_cast<const ProjectPairsModel*>(sourceModel());
  return model->rows()[static_cast<std::size_t>(sourceRow)].assigned;
}

bool ProjectPairsProxy::lessThan(const QModelIndex& left, const QModelIndex& right) const {
  const bool a = assigned(left.row()), b = assigned(right.row());
  // A descending sort asks with the two sides swapped: the assigned pairs stay first either way.
  if (a != b) return a == (sortOrder() == Qt::AscendingOrder);
  // Within one group the base class compares by its sort role.
  return QSortFilterProxyModel::lessThan(left, right);
}

bool ProjectPairsProxy::filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const {
  if (m_hideUnassigned && !assigned(sourceRow)) return false;
  return QSortFilterProxyModel::filterAcceptsRow(sourceRow, sourceParent);
}

}  // namespace velnor
