// The curator's queue: opened from the main window under a name no judge has, disagreements
// first, a judge's records taken, no relation, relations of the curator's own, notes; the
// curated file and the notes written as decisions are made, the judges' files untouched.
#include <QAbstractItemView>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTableWidget>

#include "core/common/sha256.h"
#include "core/project/curation.h"
#include "core/project/project.h"
#include "core/relations/relations.h"
#include "ui/project/curatorwindow.h"
#include "ui/structuring/structuringpage.h"
#include "windowfixture.h"

namespace velnor {
namespace {

using testing::readBytes;

// Builds the exact bytes expected in a relations file, line end included. The argument order
// carries the direction: the first document and sentence are the relation's source, so a record
// from b.seg to a.seg shows as "<--" on a unit of a and b.
std::string Record(const std::string& sd, int ss, const std::string& td, int ts, const std::string& type,
                   const std::string& judge) {
  return RelationRecord({sd, std::to_string(ss), td, std::to_string(ts)}, type, judge) + "\r\n";
}

// Fixture that works the queue as a curator would, through shortcuts and widgets found by object
// name, and then reads the files back from the project folder. Its corpus yields three units, two
// of them disagreements.
class CuratorTest : public testing::WindowTest {
 protected:
  // The path that the open dialog is answered with, and the judges' files as first written, kept
  // so that a test can compare them afterwards or add to them.
  std::string projectFile, ana, rui;

  // c1: a and b, which ana and rui finished. They agree on 1 - 1; on 2 - 1 only rui saw a
  // relation; on 2 - 2 they chose other types.
  void SetUp() override {
    start();
    window->show();
    Project project;
    project.name = "Chuvas";
    project.relationTypes = {"Elaboration", "Summary"};
    project.clusters = {{"c1", {}}};
    std::filesystem::create_directories(folder.file("corpus/c1/relations"));
    for (const auto& [name, text] : {std::pair{"a.seg", "O gato dorme.\r\nA casa caiu.\r\n"},
                                     std::pair{"b.seg", "Os gatos dormem.\r\nA casa caiu ontem.\r\n"}}) {
      folder.write(std::string("corpus/c1/") + name, text);
      // The hash is taken from the same text that was just written, so project and file match.
      project.clusters[0].documents.push_back({name, sha256Hex(text)});
    }
    projectFile = folder.write("corpus/velnor-project.json", projectFileText(project));
    ana = Record("a.seg", 1, "b.seg", 1, "Elaboration", "ana") + Record("a.seg", 2, "b.seg", 2, "Elaboration", "ana");
    // The Summary record runs from b to a, so rui differs from ana on 2 - 2 in direction as well
    // as type. His third record has no counterpart in ana's file. Nobody relates 1 - 2, and it
    // makes no unit.
    rui = Record("a.seg", 1, "b.seg", 1, "Elaboration", "rui") + Record("b.seg", 2, "a.seg", 2, "Summary", "rui") +
          Record("a.seg", 2, "b.seg", 1, "Elaboration", "rui");
    folder.write("corpus/c1/relations/ana.qor", ana);
    folder.write("corpus/c1/relations/rui.qor", rui);
    // Both judges mark the pair of documents as finished. Ana has no record on 2 - 1, and the
    // judges' table shows that as "no relation".
    for (const char* judge : {"ana", "rui"})
      folder.write(std::string("corpus/c1/relations/") + judge + ".progress.json",
                   progressFileText({{{"a.seg", "b.seg"}}}));
  }

  StructuringPage* page() const { return window->findChild<StructuringPage*>(); }
  // Looked up at each call instead of being kept, because opening the queue again can replace the
  // window. It is null while no queue is open, which the tests assert before going on.
  CuratorWindow* curator() const { return page()->curator(); }
  // Opens the queue through the main window's shortcut. Both answers are set before the key is
  // pressed, since the questions come up while it is handled. The main window is activated first
  // because a curator window from an earlier call may be the active one.
  void curate(const QString& name) {
    platform.answerDialog(QString::fromStdString(projectFile));
    // Assigned, not appended, so a name left unused by an earlier call cannot answer this one.
    platform.textAnswers = {name};
    QApplication::setActiveWindow(window.get());
    memo("Memo1")->setFocus();
    QTest::keyClick(memo("Memo1"), Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier);
  }
  template <typename T = QWidget>
  T* in(const char* name) const {
    // Dereferences curator(), so a queue must be open; tests check that with ASSERT_TRUE first.
    return testing::child<T>(*curator(), name);
  }
  // A key pressed in the curator's window, where its shortcuts work.
  void key(int k, Qt::KeyboardModifiers modifiers = {}) {
    QApplication::setActiveWindow(curator());
    // Focus goes to the queue so that the key does not land in the note field, where typeNote()
    // leaves it.
    QWidget* queue = in("curatorQueue");
    queue->setFocus();
    QTest::keyClick(queue, static_cast<Qt::Key>(k), modifiers);
  }
  QString unit() const { return in<QLabel>("curatorUnit")->text(); }
  // Replaces the field's note with real key strokes. Unlike setText(), these also emit textEdited,
  // as a user's typing does. The note is left in the field: the test decides what happens next, a
  // decision, a move to another unit or a close.
  void typeNote(const QString& note) {
    auto* field = in<QLineEdit>("curatorNote");
    field->setFocus();
    field->selectAll();
    QTest::keyClicks(field, note);
  }
  std::string curatedFile() const { return readBytes(folder.file("corpus/c1/relations/curated.qor")); }
};

TEST_F(CuratorTest, DecisionsGoToTheCuratedFileAndTheNotesUnitByUnitDisagreementsFirst) {
  curate("cur");
  ASSERT_TRUE(curator()) << (platform.messages.empty() ? std::string("no message")
                                                       : platform.messages.back().text.toStdString());
  EXPECT_EQ(curator()->windowTitle(), QString::fromUtf8("Curation of Chuvas \u2014 cur"));
  EXPECT_EQ(in<QLabel>("curatorProgress")->text(),
            QString::fromUtf8("0 of 3 units decided \u00b7 disagreements left: 2"));
  // The queue: the two disagreements, then the agreed unit.
  auto* queue = in<QAbstractItemView>("curatorQueue");
  ASSERT_EQ(queue->model()->rowCount(), 3);
  // Column 2 holds the two sentence numbers, column 3 the state and column 5 the note.
  EXPECT_EQ(queue->model()->index(0, 2).data().toString(), "2 - 1");
  EXPECT_EQ(queue->model()->index(1, 2).data().toString(), "2 - 2");
  EXPECT_EQ(queue->model()->index(2, 3).data().toString(), "agree");
  EXPECT_EQ(unit(), QString::fromUtf8("c1: a.seg 2 - b.seg 1 \u00b7 types differ"));
  EXPECT_EQ(in<QLabel>("curatorFirstSentence")->text(), "2  A casa caiu.");
  EXPECT_EQ(in<QLabel>("curatorSecondSentence")->text(), "1  Os gatos dormem.");
  auto* judges = in<QTableWidget>("curatorJudges");
  ASSERT_EQ(judges->rowCount(), 2);
  // The judges come in name order, ana in row 0 and rui in row 1; Ctrl+1 and Ctrl+2 take the
  // record of the first and second row.
  EXPECT_EQ(judges->item(0, 2)->text(), "no relation");
  EXPECT_EQ(judges->item(1, 1)->text(), "rui");
  EXPECT_EQ(judges->item(1, 2)->text(), "Elaboration -->");

  // Rui's record taken, with a note; the next unit comes.
  typeNote("the cat sleeps in the house");
  key(Qt::Key_2, Qt::ControlModifier);
  // The record taken is rui's in everything but the judge's name, which becomes the curator's.
  const std::string taken = Record("a.seg", 2, "b.seg", 1, "Elaboration", "cur");
  EXPECT_EQ(curatedFile(), taken);
  EXPECT_EQ(unit(), QString::fromUtf8("c1: a.seg 2 - b.seg 2 \u00b7 types differ"));
  EXPECT_EQ(in<QLineEdit>("curatorNote")->text(), "");
  EXPECT_EQ(judges->item(1, 2)->text(), "Summary <--");

  // No relation here; then the agreed unit gets relations of the curator's own.
  key(Qt::Key_0, Qt::ControlModifier);
  // Deciding for no relation adds no record, so the curated file stays as it was; the decision is
  // found only in the notes file.
  EXPECT_EQ(curatedFile(), taken);
  EXPECT_EQ(unit(), QString::fromUtf8("c1: a.seg 1 - b.seg 1 \u00b7 agree"));
  in<QComboBox>("curatorType")->setCurrentText("Summary");
  // The direction is a toggle that keeps its state between relations: this press turns it to
  // "<--", and the next Ctrl+D turns it back to "-->".
  key(Qt::Key_D, Qt::ControlModifier);  // <--
  key(Qt::Key_Return, Qt::ControlModifier);
  in<QComboBox>("curatorType")->setCurrentText("Elaboration");
  key(Qt::Key_D, Qt::ControlModifier);  // -->
  key(Qt::Key_Return, Qt::ControlModifier | Qt::ShiftModifier);
  // Summary was entered first, yet Elaboration stands first in the file and in the label below, so
  // the relations of one unit do not follow the order of entry. Between units the earlier
  // decision, 2 - 1, stays ahead.
  EXPECT_EQ(curatedFile(), taken + Record("a.seg", 1, "b.seg", 1, "Elaboration", "cur") +
                               Record("b.seg", 1, "a.seg", 1, "Summary", "cur"));
  EXPECT_EQ(in<QLabel>("curatorDecision")->text(), "Elaboration -->, Summary <--");
  EXPECT_EQ(in<QLabel>("curatorProgress")->text(),
            QString::fromUtf8("3 of 3 units decided \u00b7 disagreements left: 0"));

  // A note added afterwards to the unit with no relation, kept when the curator moves on.
  key(Qt::Key_F3, Qt::ShiftModifier);
  EXPECT_EQ(unit(), QString::fromUtf8("c1: a.seg 2 - b.seg 2 \u00b7 types differ"));
  typeNote("neither fits");
  // Moving to another unit is enough to store the note of a decided one; no further decision is
  // needed.
  key(Qt::Key_F3);
  EXPECT_EQ(queue->model()->index(1, 5).data().toString(), "neither fits");

  const CurationNotes notes = parseCurationNotes(readBytes(folder.file("corpus/c1/relations/curated.notes.json")));
  // A unit's key names a.seg first even where a record runs from b to a. The judge's name is
  // filled in only for a decision that took one judge's record; the curator's name, "cur", stands
  // in all three.
  EXPECT_EQ(
      notes,
      (CurationNotes{
          {{"a.seg", "b.seg", 1, 1}, {CurationDecision::Kind::Custom, "", "cur", ""}},
          {{"a.seg", "b.seg", 2, 1}, {CurationDecision::Kind::Judge, "rui", "cur", "the cat sleeps in the house"}},
          {{"a.seg", "b.seg", 2, 2}, {CurationDecision::Kind::None, "", "cur", "neither fits"}},
      }));
  // The judges' files stay as they were, and the curated file is no judge's.
  EXPECT_EQ(readBytes(folder.file("corpus/c1/relations/ana.qor")), ana);
  EXPECT_EQ(readBytes(folder.file("corpus/c1/relations/rui.qor")), rui);
  EXPECT_EQ(JudgesOf(folder.file("corpus/c1/relations")), (std::set<std::string>{"ana", "rui"}));
  // The streamed text is evaluated only if the check fails, so back() is not called on an empty
  // list.
  EXPECT_TRUE(platform.messages.empty()) << platform.messages.back().text.toStdString();
}

TEST_F(CuratorTest, NamesTheJudgesFilesThatHoldLinesOfNoRecord) {
  curate("cur");
  ASSERT_TRUE(curator());
  EXPECT_TRUE(in<QLabel>("curatorStrayLines")->isHidden());

  // What a kill while typing leaves in rui's file: a record cut short after his records.
  folder.write("corpus/c1/relations/rui.qor", rui + "<R SDID=\"a.seg\" SSENT=\"7\"\r\nstray\r\n");
  // The judges' files are read when the queue opens, so the change on disk shows only after
  // opening it again.
  curate("cur");  // opened again, read again
  ASSERT_TRUE(curator());
  EXPECT_FALSE(in<QLabel>("curatorStrayLines")->isHidden());
  EXPECT_EQ(in<QLabel>("curatorStrayLines")->text(),
            "c1/relations/rui.qor holds lines of no relation record, not counted: 10, 11");
  EXPECT_EQ(in<QAbstractItemView>("curatorQueue")->model()->rowCount(), 3);  // the queue as before
}

TEST_F(CuratorTest, UnitsARemapLeftToLookAtAreMarkedUntilTheirListIsSeen) {
  // An open list with rui's record on 2 - 1 and a decision on 1 - 1; a list marked seen names
  // 2 - 2, which stays unmarked.
  std::filesystem::create_directories(folder.file("corpus/.velnor"));
  // This list has no "seen" date and so is still open. It names one unit through a judge's record,
  // 2 - 1, and another through the curator's notes, 1 - 1; both ways must lead to a mark.
  folder.write("corpus/.velnor/remap-review-20261218T010000Z.json", R"({"remapped": ["c1/b.seg"],
    "records": [{"file": "c1/relations/rui.qor", "line": 9, "document": "c1/b.seg", "before": "", "after": "",
                 "cluster": "c1", "judge": "rui", "pair": ["a.seg", "b.seg"], "segments": [2, 1]}],
    "units": [{"file": "c1/relations/curated.notes.json", "unit": "", "cluster": "c1", "pair": ["a.seg", "b.seg"],
               "segments": [1, 1]}],
    "date": "20261218T010000Z"})");
  // The "seen" date closes this list, so the unit its record names, 2 - 2, gets no mark.
  folder.write("corpus/.velnor/remap-review-20261218T000000Z.json", R"({"remapped": ["c1/b.seg"],
    "records": [{"file": "c1/relations/ana.qor", "line": 5, "document": "c1/b.seg", "before": "", "after": "",
                 "cluster": "c1", "judge": "ana", "pair": ["a.seg", "b.seg"], "segments": [2, 2]}],
    "units": [], "date": "20261218T000000Z", "seen": "20261218T003000Z"})");
  curate("cur");
  ASSERT_TRUE(curator());
  auto* queue = in<QAbstractItemView>("curatorQueue");
  ASSERT_EQ(queue->model()->rowCount(), 3);
  const QString mark = QString::fromUtf8("  \u26A0");
  EXPECT_EQ(queue->model()->index(0, 2).data().toString(), "2 - 1" + mark);
  EXPECT_TRUE(queue->model()->index(0, 2).data(Qt::ToolTipRole).toString().contains("remap"));
  EXPECT_EQ(queue->model()->index(1, 2).data().toString(), "2 - 2");  // its list was seen
  EXPECT_FALSE(queue->model()->index(1, 2).data(Qt::ToolTipRole).toString().contains("remap"));
  // The agreed unit comes last in the queue, so 1 - 1 is row 2.
  EXPECT_EQ(queue->model()->index(2, 2).data().toString(), "1 - 1" + mark);
}

TEST_F(CuratorTest, OnlyUndecidedUnitsShowAndTheQueueOpensAtTheFirstOfThem) {
  curate("cur");
  ASSERT_TRUE(curator());
  in<QAbstractButton>("curatorOnlyUndecided")->click();
  // Ana has no record here, so taking her answer decides the unit without writing a record. With
  // decided units hidden, its row goes and two remain.
  key(Qt::Key_1, Qt::ControlModifier);  // ana: no relation on 2 - 1; the next unit in the queue comes
  EXPECT_EQ(unit(), QString::fromUtf8("c1: a.seg 2 - b.seg 2 \u00b7 types differ"));
  EXPECT_EQ(in<QAbstractItemView>("curatorQueue")->model()->rowCount(), 2);
  curator()->close();
  ASSERT_EQ(platform.textQuestions.size(), 1u);
  curate("other");  // again: the remembered name, asked no more; the first unit not decided
  ASSERT_TRUE(curator());
  EXPECT_EQ(platform.textQuestions.size(), 1u);
  EXPECT_TRUE(curator()->windowTitle().endsWith("cur")) << curator()->windowTitle().toStdString();
  EXPECT_EQ(unit(), QString::fromUtf8("c1: a.seg 2 - b.seg 2 \u00b7 types differ"));
  EXPECT_EQ(in<QLabel>("curatorProgress")->text(),
            QString::fromUtf8("1 of 3 units decided \u00b7 disagreements left: 1"));
  // The filter did not survive the reopening and has to be set again; the count then falls from 3
  // units to the 2 undecided ones.
  in<QAbstractButton>("curatorOnlyUndecided")->click();
  EXPECT_EQ(in<QAbstractItemView>("curatorQueue")->model()->rowCount(), 2);
  key(Qt::Key_1, Qt::ControlModifier);
  EXPECT_EQ(in<QAbstractItemView>("curatorQueue")->model()->rowCount(), 1);
  EXPECT_EQ(unit(), QString::fromUtf8("c1: a.seg 1 - b.seg 1 \u00b7 agree"));
  // A single record after two decisions: the one on 2 - 1 was for no relation.
  EXPECT_EQ(curatedFile(), Record("a.seg", 2, "b.seg", 2, "Elaboration", "cur"));

  // The agreed unit taken with the others, after a question.
  platform.questionAnswers = {Answer::Yes};
  key(Qt::Key_A, Qt::ControlModifier | Qt::ShiftModifier);
  ASSERT_EQ(platform.questions.size(), 1u);
  EXPECT_EQ(platform.questions[0].text, "Take the judges' records on the 1 agreed units not decided yet?");
  EXPECT_EQ(platform.questions[0].parent, curator());  // over the queue, not the main window
  EXPECT_EQ(platform.questions[0].caption, "Velnor");
  EXPECT_EQ(curatedFile(), Record("a.seg", 2, "b.seg", 2, "Elaboration", "cur") +
                               Record("a.seg", 1, "b.seg", 1, "Elaboration", "cur"));
  // The filter is still on, so with every unit decided the queue is empty.
  EXPECT_EQ(in<QAbstractItemView>("curatorQueue")->model()->rowCount(), 0);
  EXPECT_EQ(in<QLabel>("curatorProgress")->text(),
            QString::fromUtf8("3 of 3 units decided \u00b7 disagreements left: 0"));
}

TEST_F(CuratorTest, HidingTheDecidedUnitsWhileOneShowsMovesToAUnitTheQueueShows) {
  curate("cur");
  ASSERT_TRUE(curator());
  key(Qt::Key_0, Qt::ControlModifier);  // 2 - 1 decided; 2 - 2 comes
  key(Qt::Key_F3, Qt::ShiftModifier);   // back to 2 - 1
  ASSERT_EQ(unit(), QString::fromUtf8("c1: a.seg 2 - b.seg 1 \u00b7 types differ"));
  // Hides the very unit on show, 2 - 1, which is decided, so the window has to move to another
  // one.
  in<QAbstractButton>("curatorOnlyUndecided")->click();
  // The unit shown is the one the queue marks, so that Ctrl+1 decides what the curator sees marked.
  auto* queue = in<QAbstractItemView>("curatorQueue");
  EXPECT_EQ(unit(), QString::fromUtf8("c1: a.seg 2 - b.seg 2 \u00b7 types differ"));
  // The current cell may be in any column; column 2 of its row names the pair.
  EXPECT_EQ(queue->currentIndex().siblingAtColumn(2).data().toString(), "2 - 2");
  key(Qt::Key_1, Qt::ControlModifier);
  // The notes tell which unit Ctrl+1 reached: 2 - 2 has ana's record, and 2 - 1 keeps its earlier
  // decision.
  EXPECT_EQ(parseCurationNotes(readBytes(folder.file("corpus/c1/relations/curated.notes.json"))),
            (CurationNotes{{{"a.seg", "b.seg", 2, 1}, {CurationDecision::Kind::None, "", "cur", ""}},
                           {{"a.seg", "b.seg", 2, 2}, {CurationDecision::Kind::Judge, "ana", "cur", ""}}}));
}

TEST_F(CuratorTest, NotesTypedOnAgreedUnitsGoWithThemWhenTheyAreTaken) {
  curate("cur");
  ASSERT_TRUE(curator());
  // Two steps pass the two disagreements and reach the agreed unit, which is last.
  key(Qt::Key_F3);
  key(Qt::Key_F3);
  ASSERT_EQ(unit(), QString::fromUtf8("c1: a.seg 1 - b.seg 1 \u00b7 agree"));
  typeNote("all saw the cat");
  key(Qt::Key_F3, Qt::ShiftModifier);  // the note waits for the decision
  platform.questionAnswers = {Answer::Yes};
  key(Qt::Key_A, Qt::ControlModifier | Qt::ShiftModifier);
  // Units taken together are stored as agreed with no judge's name, and the waiting note is
  // written along with the decision.
  EXPECT_EQ(
      parseCurationNotes(readBytes(folder.file("corpus/c1/relations/curated.notes.json"))),
      (CurationNotes{{{"a.seg", "b.seg", 1, 1}, {CurationDecision::Kind::Agreed, "", "cur", "all saw the cat"}}}));
  // Nothing waits any more: closing asks nothing.
  EXPECT_TRUE(curator()->close());
  // The one question counted is the one about taking the agreed units.
  EXPECT_EQ(platform.questions.size(), 1u);
}

TEST_F(CuratorTest, AgreedUnitsTakenBeforeAFailureShowAsDecided) {
  // c2, after c1: ana and rui agree on x 1 - y 1.
  Project project = parseProjectFile(readBytes(projectFile));
  project.clusters.push_back({"c2", {}});
  std::filesystem::create_directories(folder.file("corpus/c2/relations"));
  for (const char* name : {"x.seg", "y.seg"}) {
    folder.write(std::string("corpus/c2/") + name, "Chove.\r\n");
    project.clusters[1].documents.push_back({name, sha256Hex("Chove.\r\n")});
  }
  folder.write("corpus/velnor-project.json", projectFileText(project));
  for (const char* judge : {"ana", "rui"}) {
    folder.write(std::string("corpus/c2/relations/") + judge + ".qor",
                 Record("x.seg", 1, "y.seg", 1, "Summary", judge));
    folder.write(std::string("corpus/c2/relations/") + judge + ".progress.json",
                 progressFileText({{{"x.seg", "y.seg"}}}));
  }
  curate("cur");
  ASSERT_TRUE(curator());
  key(Qt::Key_F3);
  key(Qt::Key_F3);
  ASSERT_EQ(unit(), QString::fromUtf8("c1: a.seg 1 - b.seg 1 \u00b7 agree"));
  typeNote("the cat");
  in<QAbstractButton>("curatorOnlyUndecided")->click();
  // A folder under the notes file's name makes the write for c2 fail. c1 is handled first, so its
  // unit is already stored when the failure comes, and the window must show that half-finished
  // state.
  std::filesystem::create_directories(folder.file("corpus/c2/relations/curated.notes.json"));  // c2 cannot be written
  platform.questionAnswers = {Answer::Yes};
  key(Qt::Key_A, Qt::ControlModifier | Qt::ShiftModifier);
  ASSERT_EQ(platform.messages.size(), 1u);
  EXPECT_NE(platform.messages[0].text.indexOf("curated.notes.json"), -1) << platform.messages[0].text.toStdString();
  // c1's unit was taken, with its note, and the queue says so.
  EXPECT_EQ(curatedFile(), Record("a.seg", 1, "b.seg", 1, "Elaboration", "cur"));
  EXPECT_EQ(parseCurationNotes(readBytes(folder.file("corpus/c1/relations/curated.notes.json"))),
            (CurationNotes{{{"a.seg", "b.seg", 1, 1}, {CurationDecision::Kind::Agreed, "", "cur", "the cat"}}}));
  // c1 has three units and c2 one. Only c1's agreed unit counts as decided, and both disagreements
  // are still left.
  EXPECT_EQ(in<QLabel>("curatorProgress")->text(),
            QString::fromUtf8("1 of 4 units decided \u00b7 disagreements left: 2"));
  auto* queue = in<QAbstractItemView>("curatorQueue");
  // With the decided unit hidden, the two disagreements of c1 remain, followed by the agreed unit
  // of c2.
  ASSERT_EQ(queue->model()->rowCount(), 3);
  EXPECT_EQ(queue->model()->index(2, 0).data().toString(), "c2");
}

TEST_F(CuratorTest, ClosingAsksBeforeNotesOnUndecidedUnitsGo) {
  curate("cur");
  ASSERT_TRUE(curator());
  typeNote("look again");
  // Leaving an undecided unit writes nothing, but the window holds the note and shows it again on
  // return.
  key(Qt::Key_F3);  // the note waits for its unit's decision
  key(Qt::Key_F3, Qt::ShiftModifier);
  EXPECT_EQ(in<QLineEdit>("curatorNote")->text(), "look again");
  key(Qt::Key_F3);
  platform.questionAnswers = {Answer::No};
  // close() returns false when the window refuses to close, here because the answer was No.
  EXPECT_FALSE(curator()->close());
  ASSERT_EQ(platform.questions.size(), 1u);
  EXPECT_TRUE(platform.questions[0].text.startsWith("1 note(s) typed on units not decided yet"))
      << platform.questions[0].text.toStdString();
  EXPECT_EQ(platform.questions[0].parent, curator());
  // Deciding the unit keeps its note; nothing is asked then.
  key(Qt::Key_F3, Qt::ShiftModifier);
  // Deciding turns the waiting note into a stored one, so the close below raises no second
  // question and the count stays at 1.
  key(Qt::Key_0, Qt::ControlModifier);
  EXPECT_TRUE(curator()->close());
  EXPECT_EQ(platform.questions.size(), 1u);
  // at() throws if the unit is missing, so a decision that was not stored fails the test too.
  EXPECT_EQ(parseCurationNotes(readBytes(folder.file("corpus/c1/relations/curated.notes.json")))
                .at({"a.seg", "b.seg", 2, 1})
                .note,
            "look again");
}

TEST_F(CuratorTest, OpeningTheQueueAgainGoesThroughItsCloseHandling) {
  curate("cur");
  ASSERT_TRUE(curator());
  // Kept to show that answering No leaves the same window in place, not a new one that looks like
  // it.
  CuratorWindow* first = curator();
  typeNote("look again");
  key(Qt::Key_F3);  // the note waits on a unit not decided
  // No keeps the queue open with the note, and no second queue comes.
  platform.questionAnswers = {Answer::No};
  curate("cur");
  ASSERT_EQ(platform.questions.size(), 1u);
  EXPECT_TRUE(platform.questions[0].text.startsWith("1 note(s) typed on units not decided yet"))
      << platform.questions[0].text.toStdString();
  EXPECT_EQ(curator(), first);
  EXPECT_TRUE(first->isVisible());
  key(Qt::Key_F3, Qt::ShiftModifier);
  EXPECT_EQ(in<QLineEdit>("curatorNote")->text(), "look again");
  // Yes lets the note go and opens the queue afresh.
  platform.questionAnswers = {Answer::Yes};
  // The first window may be gone after this call, so the checks go through curator() and no longer
  // touch the kept pointer.
  curate("cur");
  EXPECT_EQ(platform.questions.size(), 2u);
  ASSERT_TRUE(curator());
  EXPECT_TRUE(curator()->isVisible());
}

TEST_F(CuratorTest, ClosingTheMainWindowKeepsANoteBeingTyped) {
  curate("cur");
  ASSERT_TRUE(curator());
  // The unit is decided before the note is typed. The note therefore belongs to a stored decision,
  // and closing must write it without a question, although the curator never left the field or the
  // unit.
  key(Qt::Key_2, Qt::ControlModifier);  // rui's record on 2 - 1
  key(Qt::Key_F3, Qt::ShiftModifier);
  typeNote("rui is right");
  EXPECT_TRUE(window->close());
  EXPECT_EQ(parseCurationNotes(readBytes(folder.file("corpus/c1/relations/curated.notes.json")))
                .at({"a.seg", "b.seg", 2, 1})
                .note,
            "rui is right");
}

TEST_F(CuratorTest, ANoteThatCannotBeWrittenKeepsTheQueueOpen) {
  curate("cur");
  ASSERT_TRUE(curator());
  key(Qt::Key_2, Qt::ControlModifier);
  key(Qt::Key_F3, Qt::ShiftModifier);
  typeNote("rui is right");
  const std::string notes = folder.file("corpus/c1/relations/curated.notes.json");
  // The decision above already created the notes file, so it has to go before a folder can take
  // its name.
  std::filesystem::remove(notes);
  std::filesystem::create_directory(notes);  // no file can be written there now
  // The close is refused because the note would be lost; the field still holds it for another try.
  EXPECT_FALSE(curator()->close());
  EXPECT_TRUE(curator()->isVisible());
  EXPECT_EQ(in<QLineEdit>("curatorNote")->text(), "rui is right");
  ASSERT_EQ(platform.messages.size(), 1u);
  EXPECT_TRUE(platform.messages[0].text.contains("curated.notes.json")) << platform.messages[0].text.toStdString();
}

TEST_F(CuratorTest, AJudgesNameIsRefusedForTheCurator) {
  // One name belongs to a judge of the project, one is the name the curated file itself bears, and
  // one contains a blank.
  for (const char* name : {"ana", "curated", "a b"}) {
    curate(name);
    EXPECT_FALSE(curator()) << name;
    ASSERT_FALSE(platform.messages.empty()) << name;
    // Cleared so that the next name has to bring a message of its own.
    platform.messages.clear();
  }
  // A refused name must leave no trace in the relations folder.
  EXPECT_FALSE(testing::fileExists(folder.file("corpus/c1/relations/curated.qor")));
}

}  // namespace
}  // namespace velnor
