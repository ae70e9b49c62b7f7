/*
 * Drives the main window through the WindowTest fixture and compares its controls and its state
 * with fixed expectations. A test that needs its own resource files sets them up first, because
 * the window reads them while it starts; after that it types into controls or reads them by name.
 * Start-up problems arrive as entries in platform.messages, so the tests can count them and check
 * their text without a real message box. The last test needs no window and checks how the
 * application title is derived from a path.
 */
#include <QApplication>
#include <QKeyEvent>

#include "windowfixture.h"

namespace velnor {
namespace {

using testing::WindowTest;

TEST_F(WindowTest, StartsWithEveryControlInPlaceAndTheStructuringPageInFront) {
  start();
  EXPECT_EQ(form->windowTitle(), "Velnor");
  EXPECT_EQ(form->size(), QSize(854, 564));
  // Equal minimum and maximum sizes are what fixes the window's size, and so the coordinates below
  // can be exact.
  EXPECT_EQ(form->minimumSize(), form->maximumSize());  // cannot be resized
  EXPECT_FALSE(form->windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
  EXPECT_TRUE(form->windowFlags().testFlag(Qt::WindowMinimizeButtonHint));

  auto* notebook = control<QTabWidget>("TabbedNotebook1");
  ASSERT_EQ(notebook->count(), 2);
  EXPECT_EQ(notebook->tabText(0), "Text Segmentation");
  EXPECT_EQ(notebook->tabText(1), "QOR Structuring");
  EXPECT_EQ(notebook->currentIndex(), 1);

  // Geometry is relative to the parent widget, so controls with different parents can share a
  // position, as Edit1 and Memo3 do at 16, 40. The caption is compared for the buttons only.
  struct Place {
    const char* name;
    QRect geometry;
    QString caption;
  };
  const std::vector<Place> buttons = {
      {"Button1", {742, 38, 75, 25}, "Open"},          {"Button2", {372, 64, 89, 25}, "Segment file"},
      {"Button7", {16, 344, 75, 25}, "Open text"},     {"Button8", {96, 344, 129, 25}, "Save segmented text"},
      {"Button10", {630, 344, 107, 25}, "Do not wrap lines"}, {"Button9", {742, 344, 75, 25}, "Clear"},
      {"Button3", {280, 48, 75, 22}, "Open Text 1"},   {"Button5", {360, 48, 57, 22}, "Clear"},
      {"Button4", {704, 48, 75, 22}, "Open Text 2"},   {"Button6", {784, 48, 57, 22}, "Clear"},
      {"BitBtn1", {472, 38, 73, 25}, "Include"},       {"Button11", {656, 38, 41, 25}, "Add"},
      {"Button14", {760, 88, 59, 25}, "Open"},         {"Button12", {760, 128, 59, 25}, "Save"},
      {"Button13", {760, 168, 59, 25}, "Clear"},
  };
  for (const Place& p : buttons) {
    auto* b = control<QPushButton>(p.name);
    EXPECT_EQ(b->geometry(), p.geometry) << p.name;
    EXPECT_EQ(b->text(), p.caption) << p.name;
  }
  EXPECT_FALSE(control<QPushButton>("BitBtn1")->icon().isNull());

  const std::vector<Place> others = {
      {"Edit1", {16, 40, 721, 21}, ""}, {"Memo3", {16, 40, 801, 297}, ""}, {"Edit4", {48, 48, 217, 21}, ""},
      {"Memo1", {8, 72, 409, 249}, ""}, {"Edit5", {472, 48, 217, 21}, ""}, {"Memo2", {432, 72, 409, 249}, ""},
      {"GroupBox1", {8, 328, 833, 201}, ""}, {"GroupBox2", {8, 48, 833, 97}, ""}, {"GroupBox3", {8, 152, 833, 377}, ""},
      {"Edit6", {16, 40, 49, 21}, ""},  {"ComboBox1", {96, 40, 185, 21}, ""}, {"ComboBox3", {288, 40, 105, 21}, ""},
      {"ComboBox4", {400, 40, 65, 21}, ""}, {"Edit2", {576, 40, 73, 21}, ""}, {"Edit3", {736, 40, 81, 21}, ""},
      {"Memo4", {16, 88, 737, 105}, ""},
  };
  // Looked up as plain QWidget because the table mixes fields, memos, lists and group boxes.
  for (const Place& p : others) EXPECT_EQ(control<QWidget>(p.name)->geometry(), p.geometry) << p.name;

  for (const char* name : {"Label1", "Label2", "Label3", "Label4", "Label5", "Label6", "Label7", "Label8", "Label9",
                           "Label10", "Label11", "Label12", "Label13"})
    EXPECT_FALSE(control<QLabel>(name)->text().isEmpty()) << name;
  EXPECT_EQ(control<QLabel>("Label5")->text(), "Segment pairs");
  EXPECT_EQ(control<QGroupBox>("GroupBox2")->title(), " Automatic segmentation ");

  // The fields and memos of the two opened texts are for display only, while Memo3 and Memo4
  // accept typing.
  EXPECT_TRUE(control<QLineEdit>("Edit4")->isReadOnly());
  EXPECT_TRUE(control<QLineEdit>("Edit5")->isReadOnly());
  EXPECT_TRUE(control<QPlainTextEdit>("Memo1")->isReadOnly());
  EXPECT_TRUE(control<QPlainTextEdit>("Memo2")->isReadOnly());
  EXPECT_FALSE(control<QPlainTextEdit>("Memo3")->isReadOnly());
  EXPECT_FALSE(control<QPlainTextEdit>("Memo4")->isReadOnly());
  EXPECT_EQ(control<QPlainTextEdit>("Memo3")->lineWrapMode(), QPlainTextEdit::WidgetWidth);
  EXPECT_EQ(control<QPlainTextEdit>("Memo4")->lineWrapMode(), QPlainTextEdit::NoWrap);
  EXPECT_EQ(control<QPlainTextEdit>("Memo4")->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
  EXPECT_EQ(control<QPlainTextEdit>("Memo1")->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);

  // Start values of the controls.
  EXPECT_EQ(form->Edit3->text(), "");
  EXPECT_EQ(form->Edit3->palette().color(QPalette::Base), TMainForm::clAqua());
  // The field shows the number with the default decimal comma, while the state checked below holds
  // it parsed, as 0.12.
  EXPECT_EQ(form->Edit6->text(), "0,12");
  EXPECT_EQ(form->ComboBox4->currentText(), "None");
  EXPECT_EQ(form->ComboBox4->currentIndex(), 0);
  EXPECT_EQ(form->ComboBox4->count(), 3);
  EXPECT_EQ(form->ComboBox3->count(), 3);
  EXPECT_EQ(form->ComboBox3->currentText(), "Elaboration");
  // Nothing has been analysed yet, so there are no segment pairs to choose from.
  EXPECT_EQ(form->ComboBox1->count(), 0);
  EXPECT_EQ(form->ComboBox1->currentText(), "");
  EXPECT_TRUE(platform.messages.empty());
  EXPECT_EQ(form->state().Threshold, 0.12);
  EXPECT_EQ(form->state().StartDir, folder.path());
}

TEST_F(WindowTest, TabOrderFollowsTheDesign) {
  start();
  const QStringList order = {"Edit4",    "Button3",  "Button5",   "Memo1",     "Edit5",     "Button4",  "Button6",
                             "Memo2",    "ComboBox1", "ComboBox3", "ComboBox4", "BitBtn1",  "Edit2",    "Button11",
                             "Edit3",    "Memo4",    "Button14",  "Button12",  "Button13",  "Edit6"};
  // Walk the focus chain from the first control and keep the named controls in the order met.
  QStringList met;
  // Starts at the first name of the order, since the focus chain is a ring without a beginning.
  QWidget* w = form->Edit4;
  // The chain also contains widgets that are not in the list, which are stepped over. The limit of
  // 500 steps ends the walk if a listed control is missing; otherwise it would go round for ever.
  for (int steps = 0; steps < 500 && met.size() < order.size(); ++steps, w = w->nextInFocusChain())
    if (order.contains(w->objectName()) && (met.isEmpty() || met.back() != w->objectName())) met << w->objectName();
  EXPECT_EQ(met, order);
}

TEST_F(WindowTest, DefaultThresholdFollowsTheUsersDecimalSeparator) {
  // The same default as in the first test, now written with a point and still read as 0.12. No
  // message means the text was accepted.
  start({}, '.');
  EXPECT_EQ(form->Edit6->text(), "0.12");
  EXPECT_EQ(form->state().Threshold, 0.12);
  EXPECT_TRUE(platform.messages.empty());
  EXPECT_EQ(form->ComboBox3->count(), 3);
}

TEST_F(WindowTest, StartUpFailuresAreReportedAndTheWindowWorksWithWhatWasRead) {
  folder.write("stoplist.txt", "o\r\n");
  startWithoutFiles();  // no relations.txt
  ASSERT_EQ(platform.messages.size(), 1u);
  EXPECT_EQ(platform.messages[0].caption, "Velnor");
  EXPECT_EQ(platform.messages[0].text, "File not found.");
  EXPECT_EQ(platform.messages[0].icon, MessageIcon::Error);
  EXPECT_EQ(form->ComboBox3->count(), 0);
  EXPECT_EQ(form->ComboBox3->currentText(), "");
  // stoplist.txt exists, but its table stays empty: the failure on relations.txt leaves it unread.
  // The threshold does not depend on the files and is set all the same.
  EXPECT_EQ(form->state().StopList.table.NextFree, 0);
  EXPECT_EQ(form->state().Threshold, 0.12);
}

TEST_F(WindowTest, AnUnreadableRelationsFileMidwayKeepsTheTypesReadButSelectsNone) {
  // A relations.txt that is a folder opens but cannot be read.
  std::filesystem::create_directory(folder.file("relations.txt"));
  folder.write("stoplist.txt", "o\r\n");
  startWithoutFiles();
  ASSERT_EQ(platform.messages.size(), 1u);
  EXPECT_EQ(platform.messages[0].text, "File access denied.");
  // With no type selected, the user cannot take one for granted that came from a list cut short.
  EXPECT_EQ(form->ComboBox3->currentIndex(), -1);
}

TEST_F(WindowTest, AnOversizedStopListIsCutWithOneNotice) {
  testing::Resources resources;
  resources.stoplist.clear();
  for (int i = 0; i < 10050; ++i) resources.stoplist += "w\r\n";
  start(resources);
  ASSERT_EQ(platform.messages.size(), 1u);
  // A warning and not an error, since the window goes on with the part that was read.
  EXPECT_EQ(platform.messages[0].icon, MessageIcon::Warning);
  EXPECT_TRUE(platform.messages[0].text.contains(path("stoplist.txt")));
  EXPECT_TRUE(platform.messages[0].text.contains("line 10001"));
  EXPECT_EQ(form->state().StopList.table.NextFree, 10001);
  // Unlike a missing file, the cut does not stop the loading: the lemma file is still read.
  EXPECT_EQ(form->state().LemmaTable.LemmaOf("casas"), "casa");
}

TEST_F(WindowTest, ResourceBytesOfEveryValueSurviveIntoTheRelationTypeList) {
  testing::Resources resources;
  resources.relations.clear();
  // Five values are left out: tab, line feed, carriage return, space and 26. The other 251 bytes,
  // 0 among them, form a single line and so a single type. The counter is an int because an
  // unsigned char would never reach 256.
  for (int b = 0; b < 256; ++b)
    if (b != 9 && b != 10 && b != 13 && b != 32 && b != 26) resources.relations += static_cast<char>(b);
  start(resources);
  ASSERT_EQ(form->ComboBox3->count(), 1);
  // Turned back into bytes for the comparison, so a value lost or merged on the way into the list
  // would show.
  EXPECT_EQ(toBytes(form->ComboBox3->itemText(0)), resources.relations);
}

TEST_F(WindowTest, JudgeNameFieldColour) {
  start();
  QTest::keyClicks(form->Edit3, "J");
  EXPECT_EQ(form->Edit3->palette().color(QPalette::Base), form->cl3DLight());
  QTest::keyClick(form->Edit3, Qt::Key_Backspace);
  EXPECT_EQ(form->Edit3->palette().color(QPalette::Base), TMainForm::clAqua());
  // Set from code instead of typed: the colour follows the text itself, not the keys. A single
  // space already counts as a name.
  form->Edit3->setText(" ");
  EXPECT_EQ(form->Edit3->palette().color(QPalette::Base), form->cl3DLight());
  form->Edit3->setText("");
  EXPECT_EQ(form->Edit3->palette().color(QPalette::Base), TMainForm::clAqua());
}

struct Typing {
  const char* typed;
  const char* text;
  // The part added by the completion, left selected so that the next key replaces it.
  const char* selected;
  // The chosen item, or -1 when no item begins with the text.
  int index;
};

TEST_F(WindowTest, TypingIntoADropDownListCompletesToTheFirstMatchingItem) {
  start();
  // For "NoN", the N gives "None" with "one" selected, the o replaces that and gives "None" with
  // "ne" selected, and the second N gives "NoNe" with "e" selected. For "nx", the x replaces the
  // completion, nothing matches, and the index falls back to -1.
  const std::vector<Typing> cases = {
      // The typed letters stay as typed; the rest comes from the item.
      {"n", "none", "one", 0},   {"N", "None", "one", 0}, {"-", "-->", "->", 1}, {"<", "<--", "--", 2},
      {"x", "x", "", -1},        {"no", "none", "ne", 0}, {"NoN", "NoNe", "e", 0}, {"nx", "nx", "", -1},
      {"None", "None", "", 0},   {"--", "-->", ">", 1},
  };
  for (const Typing& c : cases) {
    // Cleared before each case, so neither the item nor the text of the previous one can affect
    // the completion.
    form->ComboBox4->setCurrentIndex(-1);
    form->ComboBox4->setEditText("");
    QTest::keyClicks(form->ComboBox4, c.typed);
    EXPECT_EQ(form->ComboBox4->currentText(), c.text) << c.typed;
    EXPECT_EQ(form->ComboBox4->lineEdit()->selectedText(), c.selected) << c.typed;
    EXPECT_EQ(form->ComboBox4->currentIndex(), c.index) << c.typed;
  }
}

TEST_F(WindowTest, TypingCompletesAgainstTheWholeTextAndBackspaceUnchoosesTheItem) {
  testing::Resources resources;
  resources.relations = "Elaboration\r\nequivalence\r\nEquivalente\r\n";
  start(resources);
  QWidget* edit = form->ComboBox3;  // keys reach the box that has the focus
  form->ComboBox3->setEditText("");
  // Two items begin with these letters when case is ignored; the first in the list, equivalence,
  // wins.
  QTest::keyClicks(edit, "EQ");
  EXPECT_EQ(form->ComboBox3->currentText(), "EQuivalence");  // the typed letters stay as typed
  EXPECT_EQ(form->ComboBox3->currentIndex(), 1);
  // Up to "EQuivalen" both items still match and the first stays chosen. The final t rules out
  // equivalence and moves the choice to Equivalente.
  QTest::keyClicks(edit, "uivalent");
  EXPECT_EQ(form->ComboBox3->currentText(), "EQuivalente");
  EXPECT_EQ(form->ComboBox3->currentIndex(), 2);
  QTest::keyClick(edit, Qt::Key_Backspace);  // removes the selected rest "e"
  EXPECT_EQ(form->ComboBox3->currentText(), "EQuivalent");
  // The remaining text would still match Equivalente, but Backspace must not complete it again, or
  // the user could never delete the ending.
  EXPECT_EQ(form->ComboBox3->currentIndex(), -1);
}

TEST_F(WindowTest, ClosingReleasesTheLemmaDictionary) {
  start();
  // Makes sure that the dictionary was filled; otherwise the checks after closing would pass
  // without proving anything.
  ASSERT_EQ(form->state().LemmaTable.LemmaOf("casas"), "casa");
  form->show();
  EXPECT_TRUE(form->close());
  EXPECT_EQ(form->state().LemmaTable.size(), 0u);
  // A word without an entry is its own lemma, so lookups still give an answer after the table is
  // emptied.
  EXPECT_EQ(form->state().LemmaTable.LemmaOf("casas"), "casas");
}

// The folders go, as does everything from the first dot on; the first letter keeps its case and
// the rest becomes lower case. "/opt/VELNOR.EXE" is cut to "VELNOR" and gives "Velnor", while
// "vELNOR" gives "velnor".
TEST(ApplicationTitle, ComesFromTheExecutableName) {
  EXPECT_EQ(applicationTitleFor("/usr/bin/velnor"), "velnor");
  EXPECT_EQ(applicationTitleFor("/opt/VELNOR.EXE"), "Velnor");
  EXPECT_EQ(applicationTitleFor("/x/Velnor.tool.bin"), "Velnor");
  EXPECT_EQ(applicationTitleFor("relative/vELNOR"), "velnor");
}

}  // namespace
}  // namespace velnor
