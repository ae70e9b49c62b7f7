// Typing into the editable drop-down lists completes to the first item that begins with
// what was typed.
#include "windowfixture.h"

namespace velnor {
namespace {

using testing::WindowTest;

struct Typing {
  const char* typed;
  const char* text;
  const char* selected;
  int index;
};

TEST_F(WindowTest, TypingIntoADropDownListCompletesToTheFirstMatchingItem) {
  testing::Resources resources;
  resources.relations = "None\r\n-->\r\n<--\r\n";
  start(resources);
  QComboBox* direction = list("ComboBox3");
  const std::vector<Typing> cases = {
      // The typed letters stay as typed; the rest comes from the item.
      {"n", "none", "one", 0}, {"N", "None", "one", 0}, {"-", "-->", "->", 1},   {"<", "<--", "--", 2},
      {"x", "x", "", -1},      {"no", "none", "ne", 0}, {"NoN", "NoNe", "e", 0}, {"nx", "nx", "", -1},
      {"None", "None", "", 0}, {"--", "-->", ">", 1},
  };
  for (const Typing& c : cases) {
    direction->setCurrentIndex(-1);
    direction->setEditText("");
    QTest::keyClicks(direction, c.typed);
    EXPECT_EQ(direction->currentText(), c.text) << c.typed;
    EXPECT_EQ(direction->lineEdit()->selectedText(), c.selected) << c.typed;
    EXPECT_EQ(direction->currentIndex(), c.index) << c.typed;
  }
}

TEST_F(WindowTest, TypingCompletesAgainstTheWholeTextAndBackspaceUnchoosesTheItem) {
  testing::Resources resources;
  resources.relations = "Elaboration\r\nequivalence\r\nEquivalente\r\n";
  start(resources);
  QComboBox* type = list("ComboBox3");  // keys reach the box that has the focus
  type->setEditText("");
  QTest::keyClicks(type, "EQ");
  EXPECT_EQ(type->currentText(), "EQuivalence");  // the typed letters stay as typed
  EXPECT_EQ(type->currentIndex(), 1);
  QTest::keyClicks(type, "uivalent");
  EXPECT_EQ(type->currentText(), "EQuivalente");
  EXPECT_EQ(type->currentIndex(), 2);
  QTest::keyClick(type, Qt::Key_Backspace);  // removes the selected rest "e"
  EXPECT_EQ(type->currentText(), "EQuivalent");
  EXPECT_EQ(type->currentIndex(), -1);
}

TEST_F(WindowTest, TypingIntoThePairListCompletesFromTheCandidates) {
  start();
  std::string t1, t2;
  for (int k = 0; k < 12; ++k) t1 += "gato\r\n";
  for (int k = 0; k < 3; ++k) t2 += "gato\r\n";
  openWith("Button3", QString::fromStdString(folder.write("one.seg", t1)));
  openWith("Button4", QString::fromStdString(folder.write("two.seg", t2)));
  QComboBox* pairs = list("ComboBox1");
  pairs->setEditText("");
  QTest::keyClicks(pairs, "11");
  EXPECT_EQ(pairs->currentText(), "11 - 1");
  EXPECT_EQ(pairs->currentIndex(), 30);
  QTest::keyClicks(pairs->lineEdit(), " - 3");  // also when sent to the line edit
  EXPECT_EQ(pairs->currentIndex(), 32);
  EXPECT_EQ(pairs->currentText(), "11 - 3");
}

}  // namespace
}  // namespace velnor
