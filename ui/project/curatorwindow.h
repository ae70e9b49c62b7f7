// The curator's queue: a window beside the main one that goes through a project's units where
// judges disagree first, one document pair after the other, shows the two sentences and each
// judge's records, and takes the curator's decision on each: one judge's records, no relation,
// or relations of the curator's own, with a note.
#pragma once

#include <QAbstractTableModel>
#include <QWidget>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <utility>

#include "core/project/curation.h"
#include "platform/platform.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSortFilterProxyModel;
class QTableView;
class QTableWidget;

namespace velnor {

class WindowServices;

class CurationQueueModel : public QAbstractTableModel {
  Q_OBJECT
 public:
  enum Column { ClusterColumn, PairColumn, SegmentsColumn, JudgesColumn, DecisionColumn, NoteColumn, ColumnCount };
  static constexpr int DecidedRole = Qt::UserRole;  // "1" for a decided unit, else "0"

  explicit CurationQueueModel(const Curation& curation, QObject* parent = nullptr);
  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
  void unitChanged(int unit);
  // The units a remap left to look at (see remapreview.h), by cluster: marked in the segments
  // column, with a tip.
  void setToLook(std::set<std::pair<int, CurationKey>> units);

  static QString standingText(UnitStanding standing);

 private:
  const Curation& m_curation;
  std::set<std::pair<int, CurationKey>> m_toLook;
};

class CuratorWindow : public QWidget {
  Q_OBJECT
 public:
  CuratorWindow(std::unique_ptr<Curation> curation, WindowServices& window, QWidget* parent = nullptr);
  ~CuratorWindow() override;

  const Curation& curation() const { return *m_curation; }
  // The unit shown, by index in the queue.
  std::optional<int> currentUnit() const { return m_current; }
  void showUnit(int unit);
  // The decisions on the unit shown; each moves on to the next unit not decided.
  void acceptJudge(int judge);  // by row of the judges' table
  void acceptNone();
  // The type and direction chosen below the judges: the unit's only relation, or one more.
  void recordOwn(bool add);
  // The next unit after the one shown, in the queue's order, that is not decided.
  void showNextUndecided();
  void stepUnit(int step);
  // Asks, then takes the judges' records on every agreed unit not decided yet.
  void takeAgreed();

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  // The main window's caption, and a question asked over this window.
  QString caption() const;
  Answer ask(const QString& text, Answer defaultButton);
  void decide(CurationDecision::Kind kind, const std::string& judge, const std::vector<CuratedRelation>& relations);
  // Keeps the note typed for the unit shown: in the notes file once the unit is decided.
  void keepNote();
  void showProgress();
  // Marks the units on which a remap's list, not marked seen, holds a record or a decision.
  void markRemapReview();
  // Filters the queue again (change does it) keeping the unit shown as it is.
  void refilter(const std::function<void()>& change);
  QString relationsText(const std::vector<CuratedRelation>& relations) const;

  std::unique_ptr<Curation> m_curation;
  WindowServices& m_window;
  CurationQueueModel* m_model;
  QSortFilterProxyModel* m_proxy;
  QTableView* m_queue;
  QCheckBox* m_onlyUndecided;
  QLabel* m_progress;
  QLabel* m_strayLines;  // the judges' files holding lines of no record, if any
  QLabel* m_unit;
  QLabel* m_firstSentence;
  QLabel* m_secondSentence;
  QTableWidget* m_judges;
  QLabel* m_decision;
  QComboBox* m_type;
  QComboBox* m_direction;
  QLineEdit* m_note;
  std::optional<int> m_current;
  bool m_refiltering = false;
  std::map<int, QString> m_pendingNotes;  // notes typed on units not decided yet, by unit
};

}  // namespace velnor
