// The judge's keyboard loop: a key for each direction and the type's default direction, no
// record from a type nobody chose, the walk to the candidates left after Include and F8,
// Ctrl+L, Escape in the review window, and the tab order of the relations box.
#include <QHeaderView>

#include "reviewfixture.h"
#include "ui/structuring/relationseditor.h"

namespace velnor {
namespace {

using testing::record;

class LoopTest : public testing::ReviewFixture {
 protected:
  // Candidates at threshold 0,12, in list order: 1 - 1 (gato), 2 - 1 (casa), 2 - 2 (casa, caiu).
  void SetUp() override {
    start();  // types: Elaboration (directed), Contradiction and Equivalence (symmetric)
    window->show();
    openWith("Button3",
             QString::fromStdString(folder.write("one.seg", "O gato dorme.\r\nA casa caiu.\r\nNada aqui.\r\n")));
    openWith("Button4",
             QString::fromStdString(folder.write("two.seg", "Os gatos dormem na casa.\r\nA casa caiu ontem.\r\n")));
    edit("Edit3")->setText("Ana");
    QApplication::setActiveWindow(window.get());
    pairField()->setFocus();
  }
  QLineEdit* pairField() const { return list("ComboBox1")->lineEdit(); }
  // A key pressed where the focus is, in the active window.
  void key(int k, Qt::KeyboardModifiers modifiers = {}) {
    QWidget* at = QApplication::focusWidget();
    ASSERT_TRUE(at);
    QTest::keyClick(at, static_cast<Qt::Key>(k), modifiers);
  }
};

TEST_F(LoopTest, ADirectionHasItsKeyAndATypeItsDefaultWhichNoLastRecordChanges) {
  QComboBox* direction = list("ComboBox4");
  EXPECT_EQ(direction->currentText(), "None");
  // Until the judge gives the direction, it is the type's: --> for Elaboration, None for the
  // symmetric Contradiction.
  key(Qt::Key_1, Qt::ControlModifier);
  EXPECT_EQ(direction->currentText(), "-->");
  key(Qt::Key_2, Qt::ControlModifier);
  EXPECT_EQ(direction->currentText(), "None");
  // Given by key, the direction stays when the type changes.
  key(Qt::Key_Left, Qt::AltModifier);
  EXPECT_EQ(direction->currentText(), "<--");
  key(Qt::Key_1, Qt::ControlModifier);
  EXPECT_EQ(direction->currentText(), "<--");
  QStringList seen;
  for (int k : {Qt::Key_Down, Qt::Key_Right, Qt::Key_Left}) {
    key(k, Qt::AltModifier);
    seen << direction->currentText();
  }
  EXPECT_EQ(seen, (QStringList{"None", "-->", "<--"}));
  EXPECT_EQ(pairField()->text(), "1 - 1");  // the keys moved nothing in the field
  key(Qt::Key_Return, Qt::ControlModifier);
  EXPECT_EQ(text("recordedLabel"), "Recorded: 1 - 1 Elaboration <--");

  // The same keys in the review window, from its table.
  showReview();
  QApplication::setActiveWindow(review());
  candidates()->setFocus();
  EXPECT_EQ(text("ComboBox1"), "2 - 1");  // walked on
  key(Qt::Key_1, Qt::ControlModifier);
  EXPECT_EQ(direction->currentText(), "-->");
  key(Qt::Key_Left, Qt::AltModifier);
  key(Qt::Key_Return, Qt::ControlModifier);
  key(Qt::Key_3, Qt::ControlModifier);  // on 2 - 2 now
  key(Qt::Key_Right, Qt::AltModifier);
  key(Qt::Key_Return, Qt::ControlModifier);
  EXPECT_EQ(bytesOf("Memo4"), record("two.seg", 1, "one.seg", 1, "Elaboration") +
                                  record("two.seg", 1, "one.seg", 2, "Elaboration") +
                                  record("one.seg", 2, "two.seg", 2, "Equivalence"));

  // A pair typed by hand stays after Include, with its type; the direction is the type's
  // default again, not the last record's.
  QApplication::setActiveWindow(window.get());
  pairField()->setFocus();
  pairField()->setText("3 - 2");
  key(Qt::Key_2, Qt::ControlModifier);
  key(Qt::Key_Left, Qt::AltModifier);
  key(Qt::Key_Return, Qt::ControlModifier);
  EXPECT_EQ(pairField()->text(), "3 - 2");
  EXPECT_EQ(text("ComboBox3"), "Contradiction");
  EXPECT_EQ(direction->currentText(), "None");
  key(Qt::Key_1, Qt::ControlModifier);
  EXPECT_EQ(direction->currentText(), "-->");
  // Ctrl+D still cycles.
  key(Qt::Key_D, Qt::ControlModifier);
  EXPECT_EQ(direction->currentText(), "<--");
  EXPECT_TRUE(platform.messages.empty());
}

TEST_F(LoopTest, ATypeNobodyChoseMakesNoRecord) {
  const QString missing = "Error: some information is missing!\nFill in the relation type.";
  // The pass chose the first pair; the list's first type was chosen at start, and goes.
  EXPECT_EQ(text("ComboBox1"), "1 - 1");
  EXPECT_EQ(text("ComboBox3"), "");
  EXPECT_EQ(list("ComboBox3")->currentIndex(), -1);
  // Each way to another pair leaves the type to choose: a key, the drop-down, the review table.
  const std::vector<std::function<void()>> toAnotherPair = {
      [this] { key(Qt::Key_F3); },
      [this] {
        list("ComboBox1")->setCurrentIndex(0);
        emit list("ComboBox1")->activated(0);
      },
      [this] {
        showReview();
        chooseRow("candidatesTable", 2);
        QApplication::setActiveWindow(window.get());
        pairField()->setFocus();
      },
  };
  for (std::size_t way = 0; way < toAnotherPair.size(); ++way) {
    key(Qt::Key_2, Qt::ControlModifier);
    toAnotherPair[way]();
    EXPECT_EQ(text("ComboBox3"), "") << way;
    key(Qt::Key_Return, Qt::ControlModifier);
    ASSERT_FALSE(platform.messages.empty()) << way;
    EXPECT_EQ(platform.messages.back().text, missing);
    platform.messages.clear();
  }
  EXPECT_EQ(bytesOf("Memo4"), "");
  EXPECT_FALSE(closingAsksToSave());
}

TEST_F(LoopTest, IncludeWalksToTheNextCandidateWithNoRecordAndF8FindsWhatIsLeft) {
  paste("Memo4", QString::fromStdString(record("one.seg", 2, "two.seg", 1, "Elaboration")));  // 2 - 1
  key(Qt::Key_3, Qt::ControlModifier);
  key(Qt::Key_Return, Qt::ControlModifier);  // 1 - 1
  EXPECT_EQ(text("ComboBox1"), "2 - 2");     // 2 - 1 has a record
  EXPECT_EQ(text("ComboBox3"), "");
  EXPECT_EQ(text("recordedLabel"), "Recorded: 1 - 1 Equivalence None");  // said after the walk
  // The keys back stay, and take the status line with the pair.
  key(Qt::Key_F3, Qt::ShiftModifier);
  EXPECT_EQ(text("ComboBox1"), "2 - 1");
  EXPECT_EQ(text("recordedLabel"), "");
  // Every candidate has a record after this one: the pair stays.
  key(Qt::Key_F3);
  key(Qt::Key_1, Qt::ControlModifier);
  key(Qt::Key_Return, Qt::ControlModifier);
  EXPECT_EQ(text("ComboBox1"), "2 - 2");
  EXPECT_EQ(text("recordedLabel"), "Recorded: 2 - 2 Elaboration -->");

  // F8: the next candidate with no record among all of them, round from the top, whatever the
  // review window shows; from a record-less list it beeps and stays.
  paste("Memo4", QString::fromStdString(record("one.seg", 2, "two.seg", 2, "Elaboration")));
  showReview();
  chooseFilter(2);  // annotated only: 2 - 2
  QApplication::setActiveWindow(review());
  candidates()->setFocus();
  key(Qt::Key_F8);
  EXPECT_EQ(text("ComboBox1"), "1 - 1");
  key(Qt::Key_F8);
  EXPECT_EQ(text("ComboBox1"), "2 - 1");
  key(Qt::Key_F8);
  EXPECT_EQ(text("ComboBox1"), "1 - 1");

  // While the review window is open, Include walks in its order: by score, 2 - 2 then 1 - 1 then 2 - 1.
  chooseFilter(0);
  candidates()->sortByColumn(1, Qt::DescendingOrder);
  paste("Memo4", "");
  chooseRow("candidatesTable", 0);
  ASSERT_EQ(text("ComboBox1"), "2 - 2");
  key(Qt::Key_1, Qt::ControlModifier);
  key(Qt::Key_Return, Qt::ControlModifier);
  EXPECT_EQ(text("ComboBox1"), "1 - 1");
  key(Qt::Key_1, Qt::ControlModifier);
  key(Qt::Key_Return, Qt::ControlModifier);
  EXPECT_EQ(text("ComboBox1"), "2 - 1");
  EXPECT_TRUE(platform.messages.empty());
}

TEST_F(LoopTest, CtrlLReachesThePairFieldEscapeClosesTheReviewAndTabGoesThroughTheRelation) {
  memo("Memo4")->setFocus();
  key(Qt::Key_L, Qt::ControlModifier);
  EXPECT_EQ(QApplication::focusWidget(), list("ComboBox1"));
  EXPECT_EQ(pairField()->selectedText(), "1 - 1");  // typing replaces it
  // The loop's controls in the order of the loop.
  QStringList order;
  for (int k = 0; k < 3; ++k) {
    key(Qt::Key_Tab);
    order << QApplication::focusWidget()->objectName();
  }
  EXPECT_EQ(order, (QStringList{"ComboBox3", "ComboBox4", "BitBtn1"}));

  showReview();
  QApplication::setActiveWindow(review());
  candidates()->setFocus();
  key(Qt::Key_L, Qt::ControlModifier);
  EXPECT_EQ(window->focusWidget(), list("ComboBox1"));  // the main window's focus, which it is asked to take
  EXPECT_TRUE(review()->isVisible());
  QApplication::setActiveWindow(review());
  list("reviewFilter")->setFocus();
  key(Qt::Key_Escape);
  EXPECT_FALSE(review()->isVisible());
  EXPECT_TRUE(window->isVisible());
}

}  // namespace
}  // namespace velnor
