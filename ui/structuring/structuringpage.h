// The "QOR Structuring" page: the two segmented texts side by side, and below them the box
// for the candidate pairs and the relations. Runs the candidate pair pass when both texts
// stand and builds the relation records.
#pragma once

#include <QWidget>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "core/project/project.h"

#include "ui/widgets/filedialog.h"

namespace Ui {
class StructuringPage;
}

class QLabel;

namespace velnor {

class ModelSuggestions;
class PairReviewWindow;
class ProjectController;
class RelationsPanel;
class ProjectNavigator;
class CuratorWindow;
class RelationsEditor;
class ReviewState;
class TextPane;
class WindowServices;

class StructuringPage : public QWidget {
  Q_OBJECT
 public:
  explicit StructuringPage(WindowServices& window, QWidget* parent = nullptr);
  ~StructuringPage() override;

  QString thresholdText() const;
  void setThresholdText(const QString& text);
  void setRelationTypes(const std::vector<std::string>& types, bool chooseFirst);
  // Reads the definitions of the listed types again: the installed file of the window's language
  // beside the relation types (the installed data folder's when that folder has none), and the
  // project's file over it when a project folder is given.
  void loadRelationDefinitions(const QString& projectFolder = {});
  // Offers to save changed relations; false when the window must stay open.
  bool offerToSaveBeforeClose();
  // The relations document and its box.
  RelationsEditor& relations() const;
  // Puts a relations file in the save dialog, as if it had been confirmed there.
  void offerRelationsFileName(const QString& path);

  // Shows the pair review window, made on first use.
  void showReview();
  PairReviewWindow* review() const { return m_review; }
  ProjectNavigator* navigator() const;
  ProjectController& project() const { return *m_project; }
  CuratorWindow* curator() const;
  // The box of the candidate pairs and the relations.
  RelationsPanel& relationsPanel() const;

  // Loads the file into text k's pane; the pass runs when both texts stand.
  void openTextFile(int k, const QString& path);
  void clearText(int k);
  // Where the pass writes its report: a project's pair report for the pair the project opened
  // (ProjectLayout::pairReport), until a text is opened or cleared by hand; nothing: the current
  // folder, as outside a project.
  void setPairReport(std::optional<std::string> path) { m_pairReport = std::move(path); }
  // The project of the pair opened now, whose learned model suggests relations when the project
  // turns that on; texts opened or cleared by hand have none.
  void setSuggestionProject(const std::string& folder, const Project& project);
  ModelSuggestions& suggestions() const { return *m_suggestions; }

 private:
  TextPane& pane(int k) const;
  void openText(int k);
  void applyThreshold();
  // The pass, its report and the list of its candidates, then the highlight of the first;
  // false when the judge cancelled it, which changes nothing.
  bool listCandidatePairs();
  void highlightPair();
  void includeRelation();
  // Chooses the next (step 1) or previous (-1) candidate, in the review window's order while
  // it is open, else in list order; only pairs without a relation when asked.
  void stepCandidate(int step, bool notAnnotated);
  // The candidate the pair field names, or -1.
  std::int64_t currentCandidate() const;
  // The candidate after (step 1) or before (-1) the one given, in the review window's order or
  // the list's; -1 when there is none.
  std::int64_t nextCandidate(std::int64_t from, int step, bool notAnnotated, bool reviewOrder) const;
  // The first candidate with no record after the one given, else from the top; -1 when every
  // other candidate has one.
  std::int64_t unrecordedCandidate(std::int64_t from, bool reviewOrder) const;
  void chooseCandidate(std::int64_t index);
  // F8: the next candidate with no record among all the texts' candidates.
  void walkToUnrecorded();
  void choosePair(int i, int j);
  // The page's keys, made on the owner: the page itself or the review window.
  void addShortcuts(QWidget* owner, Qt::ShortcutContext context);
  // Opens the quick type chooser over the window the keys came from.
  void chooseTypeByLetters(QWidget* from);
  void addReviewToContextMenu(QWidget* widget);
  // The texts changed; candidatesStand: the session's candidates are those of these texts.
  void documentsChanged(bool candidatesStand = true);
  // Shows the model's suggestion for the pair chosen now (nothing without one).
  void showSuggestion();
  // Ctrl+G: the suggestion into the type and direction fields.
  void takeSuggestion();
  // The texts are no project pair's any more.
  void leaveProjectPair();

  // The form's controls, under what they are; their object names (in quotes) stay for the tests.
  QLabel* instructionLabel() const;  // "Label9"

  std::unique_ptr<Ui::StructuringPage> m_ui;
  WindowServices& m_window;
  FileDialog m_textDialog;  // shared by "Open Text 1" and "Open Text 2"
  ProjectController* m_project;
  ReviewState* m_reviewState;
  QString m_lastThresholdText;              // the threshold text the candidates were listed with
  std::optional<std::string> m_pairReport;  // see setPairReport
  PairReviewWindow* m_review = nullptr;
  ModelSuggestions* m_suggestions;
};

}  // namespace velnor
