// The box at the bottom of the structuring page: the threshold and the candidate pairs, the
// relation's type, direction and judge with Include and Add, and the relations text with its
// Open, Save and Clear.
#pragma once

#include <QGroupBox>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/relations/relationdefinitions.h"
#include "core/relations/relations.h"
#include "core/text/encoding.h"
#include "ui/widgets/filedialog.h"

class QLabel;
class QPlainTextEdit;

namespace Ui {
class RelationsPanel;
}

class QComboBox;
class QLineEdit;
class QPushButton;

namespace velnor {

class CandidateList;
class CompletingComboBox;
class PairComboBox;
class CaptionNote;
class RelationsEditor;
class WindowServices;

class RelationsPanel : public QGroupBox {
  Q_OBJECT
 public:
  // What the judge chose for a relation, as the controls show it.
  struct RelationInputs {
    QString pair;
    QString type;
    QString direction;  // the direction list's text, which must not be empty
    RelationDirection directionValue = RelationDirection::None;
    QString judge;
  };

  explicit RelationsPanel(QWidget* parent = nullptr);
  ~RelationsPanel() override;

  // Connects the panel's own handlers, which run through the window's error box.
  void attach(WindowServices& window);

  QString thresholdText() const;
  void setThresholdText(const QString& text);
  // Puts the start-up relation types (UTF-8) into the type list; the first is chosen when the whole
  // file was read.
  void setRelationTypes(const std::vector<std::string>& types, bool chooseFirst);

  // Lists the candidates under their caption and chooses the first, without telling of a
  // changed pair (the page highlights once the list stands).
  void showCandidates(std::shared_ptr<const CandidateList> candidates, const QString& caption);
  // Empties the pair list and puts back the caption "Segment pairs".
  void clearCandidates();
  // Empties the pair list; the caption stays.
  void dropCandidates();
  // The segment numbers the pair list names now; 0 where it names none.
  std::pair<int, int> currentPair() const;

  // Chooses a pair: the candidate at the list index when there is one, else the pair typed.
  void choosePair(int i, int j, std::int64_t candidate);
  // The list index of the pair chosen in the list, or -1.
  std::int64_t chosenCandidate() const;
  // Chooses the k-th relation type (from 0) when the list has it.
  void chooseRelationType(int k);
  // Chooses the relation type with this name, adding it to the list when it is not there.
  void chooseRelationType(const QString& type);
  QStringList relationTypes() const;
  // What each type means: each item's tooltip, and the chosen type's in the list's tooltip.
  void setRelationDefinitions(const RelationDefinitions& definitions);
  // A type's definition; empty when it has none.
  QString definitionOf(const QString& type) const;
  // Inside a project: how often the judge used each type there, which Ctrl+1..9 follow; an empty
  // function (outside a project) keeps them on the list's first nine.
  void setTypeUses(std::function<std::map<std::string, int>()> uses);
  // The types Ctrl+1..9 choose, in key order.
  QStringList keyedTypes() const;
  // Ctrl+1..9: the k-th keyed type (from 0), when there is one.
  void chooseKeyedType(int k);
  // The list's own spelling of a type typed in any letter case; empty when the list lacks it.
  QString listedRelationType(const QString& typed) const;
  // The next direction: None, then -->, then <--, then None again.
  void cycleDirection();
  // The judge's direction, which choosing a type then leaves as it is.
  void chooseDirection(RelationDirection direction);
  // After an Include: the direction is the chosen type's default again, whatever the last
  // record had.
  void resetDirection();
  // Puts the keyboard focus in the pair field with its text selected.
  void focusPairField();
  // Says on the status line what the last Include recorded and shows its record.
  void showRecorded(const QString& what);
  // Shows the learned model's suggestion for the pair beside the fields, never in them: first on
  // the status line beside the relations caption, before what the last Include recorded (a save
  // that failed is said alone), the whole in its tooltip; empty texts take it away.
  void showSuggestion(const QString& shown, const QString& whole);
  // The whole of what the status line says (its tooltip).
  QString statusText() const;
  // Puts a suggestion in the type and direction fields, as if the judge had chosen them.
  void takeSuggestion(const QString& type, RelationDirection direction);
  // Marks the pairs in the pair list's drop-down for which the test is true.
  void setAnnotatedTest(std::function<bool(std::int64_t)> test);
  // The relations text and the pair list, for the review and their context menus.
  QPlainTextEdit* relationsBox() const;
  QWidget* pairList() const;
  // The relations document, shown in the relations text box.
  RelationsEditor& relations() const { return *m_relations; }

  // The type counts as empty while it is the one the start chose and nobody has touched it.
  RelationInputs relationInputs() const;
  // Empties the type list's field when it shows the start's type, which nobody chose.
  void dropUnchosenType();
  QString judgeName() const;
  void setJudgeName(const QString& name);

  // Open and Save of the relations text, as their buttons do (through the window's error box).
  void openRelationsFile();
  void saveRelationsFile();
  // Offers to save changed relations before the window closes or another file replaces
  // them: true when the judge saved them or let them go, false when the judge kept them (a
  // failed save is raised).
  bool offerToSaveChanges();
  // Puts the file named last in the save dialog, as if it had been confirmed there.
  void offerFileName(const QString& path);

 signals:
  void thresholdLeft();
  void pairChanged();
  void includeRequested();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void addRelationType();
  void openRelations();
  void saveRelations();
  // Checks the records, asks for the file and writes it; false when the judge stopped it.
  bool saveRelationsAs();
  void clearRelations();
  void showJudgeColour();
  // Shows the pairs caption whole where it fits, else smaller, so that it never runs into the
  // next label.
  void showPairsCaption(const QString& caption);
  // Another pair is chosen: its type is the judge's to choose, and so is its direction; the
  // last record's status line goes.
  void startNewPair();
  // Puts the status line's texts on it.
  void sayStatus();
  void followPairText();
  void followType();
  // The list's tooltip: the chosen type's definition over what the keys do.
  void showTypeToolTip();
  void showDefinitionOfItem(int index);

  // The form's controls, under what they are; their object names (in quotes) stay for the tests.
  QLineEdit* thresholdField() const;          // "Edit6"
  QLabel* pairsLabel() const;                 // "Label5"
  QLabel* typeLabel() const;                  // "Label7"
  PairComboBox* pairBox() const;              // "ComboBox1"
  CompletingComboBox* typeBox() const;        // "ComboBox3"
  QComboBox* directionBox() const;            // "ComboBox4"
  QPushButton* includeButton() const;         // "BitBtn1"
  QLineEdit* newTypeField() const;            // "Edit2"
  QPushButton* addTypeButton() const;         // "Button11"
  QLineEdit* judgeField() const;              // "Edit3"
  QLabel* relationsLabel() const;             // "Label11"
  QPushButton* openRelationsButton() const;   // "Button14"
  QPushButton* saveRelationsButton() const;   // "Button12"
  QPushButton* clearRelationsButton() const;  // "Button13"

  std::unique_ptr<Ui::RelationsPanel> m_ui;
  CaptionNote* m_status;        // the status line beside the relations text's caption
  QString m_said;               // what the status line says of its own: what was recorded, or a failed save
  bool m_problemShown = false;  // m_said is a failed save
  QString m_suggestionShown, m_suggestionWhole;  // the learned model's suggestion, short and whole
  WindowServices* m_window = nullptr;
  QString m_pairsCaption;  // the pair list's caption while no pass stands
  FileDialog m_openDialog;
  FileDialog m_saveDialog;
  RelationsEditor* m_relations;        // the relations text: the document and its box
  std::int64_t m_shownCandidate = -1;  // the candidate the pair field named last, or -1
  bool m_directionChosen = false;      // the judge gave the direction since the pair or the last Include
  bool m_recordedShown = false;        // the status line says what the last Include recorded
  bool m_typeUnchosen = false;         // the type shown is the list's first, chosen at start
  RelationDefinitions m_definitions;   // by type, UTF-8
  std::function<std::map<std::string, int>()> m_typeUses;  // see setTypeUses
  QString m_keysToolTip;                                   // the form's tooltip of the type list
};

}  // namespace velnor
