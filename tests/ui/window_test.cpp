// The main window as it starts: every control in its place with its caption, the tab order,
// the start values, and what start-up does with missing or odd resource files.
#include <sys/stat.h>
#include <QGroupBox>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabWidget>

#include <cerrno>

#include "windowfixture.h"

namespace velnor {
namespace {

using testing::WindowTest;

// A control's rectangle on its page (or in its group box), wherever it sits in the widget tree.
QRect placeOn(QWidget* control, const char* container) {
  // The search starts at the parent, so a control is not taken for its own container. It climbs
  // until an object name matches, which lets a control sit inside further layout or helper widgets
  // without changing the place that is measured.
  QWidget* frame = control->parentWidget();
  while (frame && frame->objectName() != container) frame = frame->parentWidget();
  // With no ancestor of that name the result is a null rectangle of size 0 x 0, so a control that
  // moved to another page or group box fails the comparison with its designed place instead of
  // crashing the test.
  if (!frame) return {};
  // mapTo needs an ancestor of the control as its target; the walk above guarantees that. The
  // offsets of the widgets in between are added up, so the position is relative to the container,
  // not to the direct parent.
  return QRect(control->mapTo(frame, QPoint(0, 0)), control->size());
}

// Checks the design against a window that has been started but not shown, so sizes and places must
// hold before the first show. The table carries the geometry and captions; behaviour such as
// read-only state, wrapping and start values is checked after it.
TEST_F(WindowTest, StartsWithEveryControlInPlaceAndTheStructuringPageInFront) {
  start();
  EXPECT_EQ(window->windowTitle(), "Velnor");
  EXPECT_EQ(window->size(), QSize(854, 564));
  // Equal minimum and maximum sizes are what pins the window here. The scrolling test below relies
  // on fitInto still being able to make it smaller.
  EXPECT_EQ(window->minimumSize(), window->maximumSize());  // cannot be resized
  EXPECT_FALSE(window->windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
  EXPECT_TRUE(window->windowFlags().testFlag(Qt::WindowMinimizeButtonHint));

  auto* notebook = control<QTabWidget>("TabbedNotebook1");
  ASSERT_EQ(notebook->count(), 2);
  EXPECT_EQ(notebook->tabText(0), "Text Segmentation");
  EXPECT_EQ(notebook->tabText(1), "QOR Structuring");
  EXPECT_EQ(notebook->currentIndex(), 1);
  // The notebook covers the whole client area, 854 x 564 from the origin, so page coordinates in
  // the table start from the notebook's pages and not from a margin in the window.
  EXPECT_EQ(notebook->geometry(), QRect(0, 0, 854, 564));

  // Not each field is compared for each control. A label's width and height stand as 0, 0 and are
  // not checked, because they depend on the font; an empty caption on an edit, memo or combo box
  // is only a filler, as no caption is compared for those.
  struct Place {
    const char* name;
    const char* container;  // the page or group box the place is measured in
    QRect geometry;
    QString caption;  // of buttons and labels; group boxes: their title
  };
  // These are object names that placeOn looks for among the ancestors, so renaming a page widget
  // makes its rows fail with a null rectangle. Controls in a group box name the box instead, and
  // the box itself names its page.
  const char* const seg = "segmentationPage";
  const char* const str = "structuringPage";
  const std::vector<Place> places = {
      {"Label8",
       seg,
       {8, 16, 0, 0},
       "You may choose to segment the text automatically or not. If you decide to do it automatically, you may still "
       "revise/correct it in the text box for manual segmentation."},
      {"GroupBox2", seg, {8, 48, 833, 97}, " Automatic segmentation "},
      {"Label1", "GroupBox2", {16, 24, 0, 0}, "Select the file you want to segment"},
      {"Edit1", "GroupBox2", {16, 40, 721, 21}, ""},
      {"Button1", "GroupBox2", {742, 38, 75, 25}, "Open"},
      {"Button2", "GroupBox2", {372, 64, 89, 25}, "Segment file"},
      {"GroupBox3", seg, {8, 152, 833, 377}, " Manual segmentation "},
      {"Label4", "GroupBox3", {16, 24, 0, 0}, "Text you want to segment (put one sentence per line for segmenting it)"},
      {"Memo3", "GroupBox3", {16, 40, 801, 297}, ""},
      {"Button7", "GroupBox3", {16, 344, 75, 25}, "Open text"},
      {"Button8", "GroupBox3", {96, 344, 129, 25}, "Save segmented text"},
      {"Button10", "GroupBox3", {630, 344, 107, 25}, "Do not wrap lines"},
      {"Button9", "GroupBox3", {742, 344, 75, 25}, "Clear"},
      {"Label9",
       str,
       {8, 16, 0, 0},
       "Open the texts (already segmented) that you want to analyze and put the relations among their segments using "
       "the box in the bottom. Do not forget to identify yourself."},
      {"Label2", str, {8, 56, 0, 0}, "Text 1"},
      {"Edit4", str, {48, 48, 217, 21}, ""},
      {"Button3", str, {280, 48, 75, 22}, "Open Text 1"},
      {"Button5", str, {360, 48, 57, 22}, "Clear"},
      {"Memo1", str, {8, 72, 409, 249}, ""},
      {"Label3", str, {432, 56, 0, 0}, "Text 2"},
      {"Edit5", str, {472, 48, 217, 21}, ""},
      {"Button4", str, {704, 48, 75, 22}, "Open Text 2"},
      {"Button6", str, {784, 48, 57, 22}, "Clear"},
      {"Memo2", str, {432, 72, 409, 249}, ""},
      {"GroupBox1",
       str,
       {8, 328, 833, 201},
       " Select relations and their directionality among the segment pairs that you judge appropriate (you do not "
       "need to put relations among all segment pairs) "},
      {"Label6", "GroupBox1", {16, 24, 0, 0}, "Threshold"},
      {"Edit6", "GroupBox1", {16, 40, 49, 21}, ""},
      {"Label5", "GroupBox1", {96, 24, 0, 0}, "Segment pairs"},
      {"ComboBox1", "GroupBox1", {96, 40, 185, 21}, ""},
      {"Label7", "GroupBox1", {288, 24, 0, 0}, "QOR relation"},
      {"ComboBox3", "GroupBox1", {288, 40, 105, 21}, ""},
      {"Label12", "GroupBox1", {400, 24, 0, 0}, "Directionality"},
      {"ComboBox4", "GroupBox1", {400, 40, 65, 21}, ""},
      {"BitBtn1", "GroupBox1", {472, 38, 73, 25}, "Include"},
      {"Label10", "GroupBox1", {576, 24, 0, 0}, "New relation"},
      {"Edit2", "GroupBox1", {576, 40, 73, 21}, ""},
      {"Button11", "GroupBox1", {656, 38, 41, 25}, "Add"},
      {"Label13", "GroupBox1", {744, 24, 0, 0}, "Your name"},
      {"Edit3", "GroupBox1", {736, 40, 81, 21}, ""},
      {"Label11",
       "GroupBox1",
       {16, 72, 0, 0},
       "Relations that you included (you may also edit this text box directly if you wish)"},
      {"Memo4", "GroupBox1", {16, 88, 737, 105}, ""},
      {"Button14", "GroupBox1", {760, 88, 59, 25}, "Open"},
      {"Button12", "GroupBox1", {760, 128, 59, 25}, "Save"},
      {"Button13", "GroupBox1", {760, 168, 59, 25}, "Clear"},
  };
  for (const Place& p : places) {
    QWidget* widget = control(p.name);
    const QRect place = placeOn(widget, p.container);
    if (auto* label = qobject_cast<QLabel*>(widget)) {
      // Labels size themselves to their caption, as in the design.
      EXPECT_EQ(place.topLeft(), p.geometry.topLeft()) << p.name;
      // The size must equal the size hint, so a label that is cut off or stretched fails even
      // though the table gives no width for it.
      EXPECT_EQ(label->size(), label->sizeHint()) << p.name;
      EXPECT_EQ(label->text(), p.caption) << p.name;
    } else {
      EXPECT_EQ(place, p.geometry) << p.name;
      // The kind of the widget decides where its caption is read. A control that is neither a
      // group box nor a push button, such as Edit1 or Memo1, has only its rectangle compared.
      if (auto* box = qobject_cast<QGroupBox*>(widget)) {
        EXPECT_EQ(box->title(), p.caption) << p.name;
      } else if (auto* button = qobject_cast<QPushButton*>(widget)) {
        EXPECT_EQ(button->text(), p.caption) << p.name;
      }
    }
  }
  EXPECT_FALSE(control<QPushButton>("BitBtn1")->icon().isNull());
  EXPECT_EQ(control<QPushButton>("BitBtn1")->layoutDirection(), Qt::RightToLeft);  // the glyph right of the caption

  for (const char* name : {"Edit4", "Edit5"}) EXPECT_TRUE(edit(name)->isReadOnly()) << name;
  for (const char* name : {"Memo1", "Memo2"}) EXPECT_TRUE(memo(name)->isReadOnly()) << name;
  for (const char* name : {"Memo3", "Memo4"}) EXPECT_FALSE(memo(name)->isReadOnly()) << name;
  // Since Tab moves the focus on rather than typing a tab character, the memos can be members of
  // the tab order that the next test walks.
  for (const char* name : {"Memo1", "Memo2", "Memo3", "Memo4"}) {
    EXPECT_EQ(memo(name)->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn) << name;
    EXPECT_TRUE(memo(name)->tabChangesFocus()) << name;
  }
  // Memo4 is left out because it is the opposite case: its lines do not wrap, so it needs the
  // horizontal scroll bar that the wrapping memos have switched off.
  for (const char* name : {"Memo1", "Memo2", "Memo3"}) {
    EXPECT_EQ(memo(name)->lineWrapMode(), QPlainTextEdit::WidgetWidth) << name;
    EXPECT_EQ(memo(name)->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff) << name;
  }
  EXPECT_EQ(memo("Memo4")->lineWrapMode(), QPlainTextEdit::NoWrap);
  EXPECT_EQ(memo("Memo4")->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);

  // Start values of the controls.
  EXPECT_EQ(text("Edit3"), "");
  // Aqua marks the name field as empty; the judge name test below follows the colour as text comes
  // and goes.
  EXPECT_EQ(edit("Edit3")->palette().color(QPalette::Base), QColor(0, 255, 255));
  // The comma comes from the separator that start() uses by default; the threshold test below
  // passes a point and gets "0.12" from the same start value.
  EXPECT_EQ(text("Edit6"), "0,12");
  EXPECT_EQ(items("ComboBox4"), (QStringList{"None", "-->", "<--"}));
  EXPECT_EQ(list("ComboBox4")->currentIndex(), 0);
  EXPECT_EQ(items("ComboBox3"), (QStringList{"Elaboration", "Contradiction", "Equivalence"}));
  EXPECT_EQ(list("ComboBox3")->currentIndex(), 0);
  // No texts are open yet, so there are no segment pairs to list.
  EXPECT_EQ(list("ComboBox1")->count(), 0);
  EXPECT_EQ(text("ComboBox1"), "");
  EXPECT_TRUE(platform.messages.empty());
}

// The order is checked through Qt's focus chain and not by sending Tab keys, so it needs neither a
// shown window nor keyboard focus. Each page is walked on its own.
TEST_F(WindowTest, TabOrderFollowsTheDesign) {
  start();
  const QStringList order = {"Edit4", "Button3",   "Button5",   "Memo1",     "Edit5",    "Button4", "Button6",
                             "Memo2", "ComboBox1", "ComboBox3", "ComboBox4", "BitBtn1",  "Edit2",   "Button11",
                             "Edit3", "Memo4",     "Button14",  "Button12",  "Button13", "Edit6"};
  const QStringList segmentationOrder = {"Edit1",   "Button1", "Button2",  "Memo3",
                                         "Button7", "Button8", "Button10", "Button9"};
  // Walk the focus chain from the first control and keep the named controls in the order met.
  auto walk = [&](const char* first, const QStringList& names) {
    QStringList met;
    QWidget* w = control(first);
    // The focus chain is a ring that also holds pages, labels and inner widgets, so names not
    // asked for are skipped and a name met twice in a row counts once. The walk ends when enough
    // names are met. If one is missing from the chain, a further lap adds earlier names again or
    // the limit of 500 steps stops the loop; either way the result differs from the expected list.
    for (int steps = 0; steps < 500 && met.size() < names.size(); ++steps, w = w->nextInFocusChain())
      if (names.contains(w->objectName()) && (met.isEmpty() || met.back() != w->objectName())) met << w->objectName();
    return met;
  };
  EXPECT_EQ(walk("Edit4", order), order);
  EXPECT_EQ(walk("Edit1", segmentationOrder), segmentationOrder);
}

TEST_F(WindowTest, TheDefaultThresholdFollowsTheUsersDecimalSeparator) {
  // The empty braces keep the usual resource files; only the decimal separator differs from the
  // other tests.
  start({}, '.');
  EXPECT_EQ(text("Edit6"), "0.12");
  EXPECT_TRUE(platform.messages.empty());
  EXPECT_EQ(list("ComboBox3")->count(), 3);  // the rest of start-up ran
}

TEST_F(WindowTest, AStartUpFailureIsReportedAndTheWindowWorksWithWhatWasRead) {
  folder.write("stoplist.txt", "o\r\n");
  startWithoutFiles();  // no relations.txt: start-up ends there
  ASSERT_EQ(platform.messages.size(), 1u);
  EXPECT_EQ(platform.messages[0].caption, "Velnor");
  EXPECT_EQ(platform.messages[0].text, "File not found.\n" + path("relations.txt"));  // which file, below
  EXPECT_EQ(platform.messages[0].icon, MessageIcon::Error);
  EXPECT_EQ(list("ComboBox3")->count(), 0);
  EXPECT_EQ(text("ComboBox3"), "");

  // The threshold was read and the stop list was not: "o" counts as a content word.
  testing::TempFolder texts;
  // Both texts hold just "o". Counted as a content word it is shared, giving 2 * 1 / (1 + 1) = 1,
  // above the threshold of 0.12, so the single pair is listed.
  openWith("Button3", QString::fromStdString(texts.write("one.seg", "o\r\n")));
  openWith("Button4", QString::fromStdString(texts.write("two.seg", "o\r\n")));
  EXPECT_EQ(text("Label5"), "Segment pairs (1 out of 1)");
}

// On Linux /proc/self/mem counts as a regular file and the process may open its own, but reading
// from offset 0 fails with EIO because nothing is mapped there. That reaches the read failure
// itself, not the missing file or the file type refusal covered by other tests.
TEST_F(WindowTest, ARelationsFileThatCannotBeReadChoosesNoType) {
  // A relations.txt that opens but cannot be read.
  std::filesystem::create_symlink("/proc/self/mem", folder.file("relations.txt"));
  folder.write("stoplist.txt", "o\r\n");
  startWithoutFiles();
  ASSERT_EQ(platform.messages.size(), 1u);
  // The number is the system's errno, taken from the EIO constant rather than written out, and the
  // path follows on a line of its own as it does for a missing file.
  EXPECT_EQ(platform.messages[0].text, "I/O error " + QString::number(EIO) + ".\n" + path("relations.txt"));
  // A normal start chooses item 0; after a failed read there must be no choice at all, so that no
  // empty or partial type can be included by mistake.
  EXPECT_EQ(list("ComboBox3")->currentIndex(), -1);
  EXPECT_EQ(text("ComboBox3"), "");
}

TEST_F(WindowTest, OnAScreenTooSmallForTheDesignedSizeThePagesScroll) {
  start();
  // The window has to be shown before the scroll bar ranges and the frame geometry mean anything,
  // as Qt lays the widgets out at that point.
  window->show();
  auto* scroller = control<QScrollArea>("pageScroller");
  EXPECT_EQ(window->size(), QSize(854, 564));                // the desktop's screen has room
  EXPECT_EQ(scroller->horizontalScrollBar()->maximum(), 0);  // nothing to scroll
  EXPECT_EQ(scroller->verticalScrollBar()->maximum(), 0);
  // A 1600 x 1000 screen at a scale factor of 2.
  window->fitInto(QSize(800, 500));
  // The frame is measured, not just the client area, because the title bar and borders have to fit
  // on the screen too. The pages need 854 x 564, more than 800 x 500 in both directions, so both
  // scroll bars get a range.
  EXPECT_LE(window->frameGeometry().width(), 800);
  EXPECT_LE(window->frameGeometry().height(), 500);
  EXPECT_GT(scroller->verticalScrollBar()->maximum(), 0);
  EXPECT_GT(scroller->horizontalScrollBar()->maximum(), 0);
  // The relations' Save button, at the bottom right, is brought into view.
  QWidget* save = control("Button12");
  // The button's place in the viewport depends on the scroll position, so it must be mapped after
  // the scrolling. The whole button has to be inside, not just a corner.
  scroller->ensureWidgetVisible(save);
  const QRect shown(save->mapTo(scroller->viewport(), QPoint()), save->size());
  EXPECT_TRUE(scroller->viewport()->rect().contains(shown));
  EXPECT_EQ(control("TabbedNotebook1")->size(), QSize(854, 564));  // the pages keep their design
  // Given room again, the window returns to its designed size, so a fit to a small screen is not
  // permanent.
  window->fitInto(QSize(1920, 1200));
  EXPECT_EQ(window->size(), QSize(854, 564));
}

// Three starts in one test: only installed files, then both sets, then neither. The platform
// object lives through all of them, while the window is destroyed before the next start so that
// the resources are read afresh.
TEST_F(WindowTest, AStartFolderWithoutResourceFilesTakesTheInstalledOnesAndItsOwnFilesWin) {
  testing::TempFolder installed;
  installed.write("relations.txt", "Installed\r\n");
  installed.write("stoplist.txt", "o\r\n");
  installed.write("lemmas.txt", "gatos,gato\r\n");
  platform.installed = QString::fromStdString(installed.path());
  startWithoutFiles();  // a folder with no resource files, as a terminal's often is
  EXPECT_TRUE(platform.messages.empty());
  EXPECT_EQ(items("ComboBox3"), QStringList{"Installed"});
  // The segmenter is the installed one too.
  edit("Edit1")->setText(QString::fromStdString(folder.write("text.txt", "Uma frase.")));
  QTest::mouseClick(control<QPushButton>("Button2"), Qt::LeftButton);
  ASSERT_FALSE(platform.runs.empty());
  // The installed folder here holds three text files and no program, so what is checked is the
  // path chosen for the run, not a result of it.
  EXPECT_EQ(platform.runs.back().program, QString::fromStdString(installed.path() + "/KALDER_Por.exe"));
  window.reset();
  start();  // the start folder's own files
  EXPECT_EQ(items("ComboBox3"), (QStringList{"Elaboration", "Contradiction", "Equivalence"}));
  // Without installed files either, the start folder's missing file is named.
  platform.installed = QString::fromStdString(folder.path() + "/nowhere");
  // The start before this one left its own files in the start folder; without removing them the
  // next start would find them and report nothing.
  for (const char* name : {"relations.txt", "stoplist.txt", "lemmas.txt"}) std::filesystem::remove(folder.file(name));
  window.reset();
  startWithoutFiles();
  ASSERT_FALSE(platform.messages.empty());
  // The path is the start folder's, not that of the installed folder that was tried as a
  // substitute, so the user is told where a file is expected.
  EXPECT_EQ(platform.messages.back().text, "File not found.\n" + path("relations.txt"));
}

TEST_F(WindowTest, AResourceThatIsNotARegularFileIsRefusedWithoutWaiting) {
  // Opening a pipe for reading normally blocks until something opens it for writing, so a start-up
  // that opened the file before checking its type would hang here instead of failing an
  // expectation.
  ASSERT_EQ(::mkfifo(folder.file("relations.txt").c_str(), 0600), 0);  // no writer would ever come
  startWithoutFiles();
  ASSERT_EQ(platform.messages.size(), 1u);
  EXPECT_EQ(platform.messages[0].text, "Not a regular file.\n" + path("relations.txt"));
}

TEST_F(WindowTest, AnOversizedStopListIsCutWithOneNoticeAndStartUpGoesOn) {
  testing::Resources resources;
  resources.stoplist.clear();
  // The words run from w0 to w9999, which is exactly 10000 lines, so w9999 is the last one inside
  // the limit and the line added next is the first one outside it.
  for (int i = 0; i < 10000; ++i) resources.stoplist += "w" + std::to_string(i) + "\r\n";
  resources.stoplist += "gato\r\n";  // line 10001: left out
  start(resources);
  ASSERT_EQ(platform.messages.size(), 1u);
  EXPECT_EQ(platform.messages[0].icon, MessageIcon::Warning);
  EXPECT_EQ(platform.messages[0].text, "The file " + path("stoplist.txt") +
                                           " holds more than 10000 lines. Only the first 10000 were loaded; "
                                           "everything from line 10001 on was left out.");

  // "w9999" was read as a stop word, "gato" was not, and the lemmas were still read.
  testing::TempFolder texts;
  openWith("Button3", QString::fromStdString(texts.write("one.seg", "w9999 gatos\r\n")));
  openWith("Button4", QString::fromStdString(texts.write("two.seg", "gato\r\n")));
  EXPECT_EQ(text("Label5"), "Segment pairs (1 out of 1)");
  // A threshold of 1 makes the second check strict. With w9999 as a stop word and "gatos" reduced
  // to "gato", each text has one content word and they match: 2 * 1 / (1 + 1) = 1, and a value
  // equal to the threshold is kept. Had w9999 counted, 2 * 1 / (2 + 1) = 0.67 would drop the pair;
  // had the lemmas been missing, nothing would match.
  edit("Edit6")->setText("1");
  leave("Edit6");
  EXPECT_EQ(text("Label5"), "Segment pairs (1 out of 1)");  // 2 * 1 / (1 + 1)
}

// Five values are left out (9, 10, 13, 26 and 32), and the other 251, the zero byte among them,
// form one line without a line ending. A count of 1 shows that none of them splits the line, and
// converting the item back must give the same bytes, even where they are not valid UTF-8.
TEST_F(WindowTest, ResourceBytesOfEveryValueSurviveIntoTheRelationTypeList) {
  testing::Resources resources;
  resources.relations.clear();
  for (int b = 0; b < 256; ++b)
    if (b != 9 && b != 10 && b != 13 && b != 32 && b != 26) resources.relations += static_cast<char>(b);
  start(resources);
  ASSERT_EQ(list("ComboBox3")->count(), 1);
  EXPECT_EQ(toBytes(list("ComboBox3")->itemText(0)), resources.relations);
}

TEST_F(WindowTest, TheJudgeNameFieldIsAquaWhileEmpty) {
  start();
  const QColor aqua(0, 255, 255);
  // The colours are read from the application's palette, so the test does not depend on one style.
  const QColor face = QApplication::palette().color(QPalette::Button),
               base = QApplication::palette().color(QPalette::Base);
  // The expected colour is the midpoint of button and base colour, channel by channel, with
  // integer division rounding down: 240 and 255 would give 247.
  const QColor light((face.red() + base.red()) / 2, (face.green() + base.green()) / 2, (face.blue() + base.blue()) / 2);
  QLineEdit* judge = edit("Edit3");
  QTest::keyClicks(judge, "J");
  EXPECT_EQ(judge->palette().color(QPalette::Base), light);
  QTest::keyClick(judge, Qt::Key_Backspace);
  EXPECT_EQ(judge->palette().color(QPalette::Base), aqua);
  // A single space already counts as a name, so the test for empty does not trim. Setting the text
  // from code must change the colour just as typing does.
  judge->setText(" ");
  EXPECT_EQ(judge->palette().color(QPalette::Base), light);
  // Fields other than the judge's name have the light colour from the start, without being
  // touched.
  EXPECT_EQ(edit("Edit6")->palette().color(QPalette::Base), light);
  EXPECT_EQ(edit("Edit2")->palette().color(QPalette::Base), light);
}

// The title is the file name without its folder, cut at the first dot, so "Velnor.tool.bin" loses
// both endings. The first letter keeps its case and the rest become lower case: "VELNOR" gives
// "Velnor", "vELNOR" gives "velnor".
TEST(ApplicationTitle, ComesFromTheExecutableName) {
  EXPECT_EQ(applicationTitleFor("/usr/bin/velnor"), "velnor");
  EXPECT_EQ(applicationTitleFor("/opt/VELNOR.EXE"), "Velnor");
  EXPECT_EQ(applicationTitleFor("/x/Velnor.tool.bin"), "Velnor");
  EXPECT_EQ(applicationTitleFor("relative/vELNOR"), "velnor");
}

}  // namespace
}  // namespace velnor
