// The navigator's team view: for each document pair of a project, who is assigned to it and which
// judges marked it finished, one column per judge. The coordinator's view of the team's progress.
#pragma once

#include <QAbstractTableModel>
#include <QString>
#include <QStringList>
#include <vector>

#include "core/project/project.h"
#include "ui/project/projectnavigator.h"

namespace velnor {

class TeamProgressModel : public QAbstractTableModel {
  Q_OBJECT
 public:
  enum Column { ClusterColumn, PairColumn, AssignedColumn, FirstJudgeColumn };

  // Empty until reload: a judge who never looks at the team's view reads no other judge's files.
  TeamProgressModel(QString folder, const Project& project, QObject* parent = nullptr);

  // Reads the judges' progress files again: the judges are those the assignments name and those
  // with a relations or progress file in some cluster, in byte order of their names.
  void reload();

  const QStringList& judges() const { return m_judges; }
  ProjectPair pairAt(int row) const { return m_rows[static_cast<std::size_t>(row)].pair; }

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

 private:
  struct Row {
    ProjectPair pair;
    QString assigned;            // the names, joined by ", "
    std::vector<bool> finished;  // by judge
  };
  QString m_folder;
  const Project& m_project;
  QStringList m_judges;
  std::vector<Row> m_rows;
};

}  // namespace velnor
