/*
 * Lists a project's document pairs with their assignments and the finished marks of its judges.
 * reload does the file reading and fills m_judges and m_rows; the other methods answer from these
 * and from the project, which is held by reference and must outlive the model. A row's marks stand
 * in the order of m_judges, so a column number less FirstJudgeColumn finds both a judge's name and
 * that judge's mark.
 */
#include "ui/project/teamprogressmodel.h"

#include "core/common/failure.h"
#include "core/project/assignment.h"
#include "core/project/projectfiles.h"

namespace velnor {

TeamProgressModel::TeamProgressModel(QString folder, const Project& project, QObject* parent)
    : QAbstractTableModel(parent), m_folder(std::move(folder)), m_project(project) {}

void TeamProgressModel::reload() {
  // A full reset, since a judge found or gone changes the columns as well as the rows.
  beginResetModel();
  const ProjectLayout layout(m_folder.toStdString());
  // The set merges a judge who is both assigned and found in several clusters, and its order
  // becomes the order of the judge columns.
  std::set<std::string> judges = assignedJudges(m_project.assignments);
  for (const ProjectCluster& cluster : m_project.clusters) {
    const std::set<std::string> found = JudgesOf(layout.relationsFolder(cluster.name));
    judges.insert(found.begin(), found.end());
  }
  m_judges.clear();
  for (const std::string& judge : judges) m_judges.push_back(QString::fromStdString(judge));
  m_rows.clear();
  for (std::size_t c = 0; c < m_project.clusters.size(); ++c) {
    const ProjectCluster& cluster = m_project.clusters[c];
    // A progress file that cannot be read shows nothing finished here; the judge's own view says why.
    std::vector<FinishedPairs> finished;
    for (const std::string& judge : judges) {
      try {
        finished.push_back(readProgressFile(layout.progressFile(cluster.name, judge)).finished);
      } catch (const Failure&) {
        // An empty entry holds the judge's place; without it the marks of later judges would move
        // one column to the left.
        finished.emplace_back();
      }
    }
    for (const auto& [a, b] : documentPairs(cluster)) {
      Row row{{static_cast<int>(c), static_cast<int>(a), static_cast<int>(b)}, {}, {}};
      // Assignments and finished marks are both looked up by document names, in the order
      // documentPairs gives the two, while the row itself keeps positions.
      const std::pair<std::string, std::string> names{cluster.documents[a].name, cluster.documents[b].name};
      if (const auto found = m_project.assignments.find({cluster.name, names.first, names.second});
          found != m_project.assignments.end()) {
        QStringList assigned;
        for (const std::string& judge : found->second) assigned.push_back(QString::fromStdString(judge));
        row.assigned = assigned.join(", ");
      }
      for (const FinishedPairs& marks : finished) row.finished.push_back(marks.count(names) > 0);
      m_rows.push_back(std::move(row));
    }
  }
  endResetModel();
}

int TeamProgressModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
}

int TeamProgressModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : FirstJudgeColumn + static_cast<int>(m_judges.size());
}

QVariant TeamProgressModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || role != Qt::DisplayRole) return {};
  const Row& row = m_rows[static_cast<std::size_t>(index.row())];
  // The row holds positions in the project, so a change to its clusters or documents needs a
  // reload before the rows are read again.
  const ProjectCluster& cluster = m_project.clusters[static_cast<std::size_t>(row.pair.cluster)];
  switch (index.column()) {
    case ClusterColumn:
      return QString::fromStdString(cluster.name);
    case PairColumn:
      return QString::fromStdString(cluster.documents[static_cast<std::size_t>(row.pair.first)].name + " - " +
                                    cluster.documents[static_cast<std::size_t>(row.pair.second)].name);
    case AssignedColumn:
      return row.assigned;
    default:
      // With three columns before the judges, column 4 reads finished[1], the second judge's mark.
      return row.finished[static_cast<std::size_t>(index.column() - FirstJudgeColumn)] ? QString::fromUtf8("\u2713")
                                                                                       : QString();
  }
}

QVariant TeamProgressModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (role != Qt::DisplayRole || orientation != Qt::Horizontal) return {};
  switch (section) {
    case ClusterColumn:
      return tr("Cluster");
    case PairColumn:
      return tr("Document pair");
    case AssignedColumn:
      return tr("Assigned to");
    default:
      // A section past the last judge gets an empty header instead of an index beyond the list.
      return section - FirstJudgeColumn < static_cast<int>(m_judges.size()) ? m_judges[section - FirstJudgeColumn]
                                                                            : QVariant();
  }
}

}  // namespace velnor
