// The pair review window and the keyboard loop at their edges: a pass running while the window
// paints, the window hidden and shown, line breaks typed within a line, the filter of free
// pairs, two texts of one file name, cancelled orders, keyboard search in a long view, Escape on
// a progress box, no candidates at all, and long texts with odd records.
#include <QAbstractTableModel>
#include <QHeaderView>
#include <QProgressDialog>
#include <QTextBlock>
#include <QTimer>
#include <chrono>
#include <filesystem>
#include <thread>

#include "platform/platform.h"
#include "reviewfixture.h"

namespace velnor {
namespace {

using testing::record;

class ReviewEdgeTest : public testing::ReviewFixture {
 protected:
  void openTexts(const std::string& name1, const std::string& text1, const std::string& name2,
                 const std::string& text2) {
    openWith("Button3", QString::fromStdString(folder.write(name1, text1)));
    openWith("Button4", QString::fromStdString(folder.write(name2, text2)));
  }
};

const std::string kOne = "O gato dorme.\r\nA casa caiu.\r\nNada aqui.\r\n";
const std::string kTwo = "Os gatos dormem na casa.\r\nA casa caiu ontem.\r\n";

// While the pass of a newly opened text runs (the progress box's event loop paints the windows),
// the review window already holds the new text with the old candidates: it lists pairs that
// name segments the new text lacks, and the map writes past its cells for them.
TEST_F(ReviewEdgeTest, WhileThePassRunsTheReviewWindowListsOnlyPairsOfTheOpenTexts) {
  start();
  window->show();
  openTexts("one.seg", kOne, "two.seg",
            "Os gatos dormem na casa.\r\nA casa caiu ontem.\r\nNada mudou.\r\nNada aqui ficou.\r\n");
  showReview();
  ASSERT_TRUE(column("candidatesTable", 0).contains("3 - 4"));
  int checked = 0;
  platform.whileWorking = [&] {
    const int count2 = window->findChild<QPlainTextEdit*>("Memo2")->document()->blockCount();
    for (const QString& pair : column("candidatesTable", 0)) {
      EXPECT_LE(pair.section(" - ", 1).toInt(), count2) << pair.toStdString() << " names a segment text 2 lacks";
    }
    map()->grab();  // paints: an address sanitizer build reports the write past the map's cells
    ++checked;
  };
  openWith("Button4", QString::fromStdString(folder.write("short.seg", "Os gatos.\r\n")));
  EXPECT_EQ(checked, 1);
  EXPECT_EQ(column("candidatesTable", 0), QStringList({"1 - 1"}));
}

// The agreement panel follows the relations text while the window is shown; changes made while
// it was hidden must show when it comes back.
TEST_F(ReviewEdgeTest, TheAgreementTableCatchesUpWhenTheWindowShowsAgain) {
  start();
  window->show();
  openTexts("one.seg", kOne, "two.seg", kTwo);
  paste("Memo4", QString::fromStdString(record("one.seg", 2, "two.seg", 2, "Elaboration")));
  showReview();
  platform.answerDialog(
      QString::fromStdString(folder.write("rui.qor", record("one.seg", 2, "two.seg", 2, "Elaboration", "Rui") +
                                                         record("one.seg", 1, "two.seg", 1, "Elaboration", "Rui"))));
  click("compareJudges");
  const QString before = text("agreementTable");

  review()->close();
  const QString changed = QString::fromStdString(record("one.seg", 2, "two.seg", 2, "Elaboration") +
                                                 record("one.seg", 1, "two.seg", 1, "Elaboration"));
  paste("Memo4", changed);
  review()->show();
  const QString shown = text("agreementTable");
  paste("Memo4", changed);  // the same text again, now with the window shown
  const QString fresh = text("agreementTable");
  EXPECT_NE(before, fresh);
  EXPECT_EQ(shown, fresh);
}

// A line break typed with Shift+Enter is a line separator inside one block of the box; the
// parsed relations count it as a line, the box does not, and Delete removes other lines.
TEST_F(ReviewEdgeTest, DeleteAndActivateFindTheRecordAfterALineBreakTypedWithShiftEnter) {
  start();
  window->show();
  openTexts("one.seg", kOne, "two.seg", kTwo);
  const std::string a = record("one.seg", 1, "two.seg", 1, "Elaboration");
  const std::string b = record("one.seg", 2, "two.seg", 2, "Contradiction");
  paste("Memo4", QString::fromStdString("note\r\n" + a + b));
  QPlainTextEdit* box = memo("Memo4");
  QTextCursor cursor(box->document()->firstBlock());
  cursor.setPosition(2);  // "no|te"
  box->setTextCursor(cursor);
  box->setFocus();
  QTest::keyClick(box, Qt::Key_Return, Qt::ShiftModifier);
  ASSERT_EQ(bytesOf("Memo4"), "no\r\nte\r\n" + a + b);  // what a save writes
  showReview();

  QAbstractItemView* view = table("relationsTable");
  ASSERT_EQ(column("relationsTable", 5), QStringList({"", "", "Elaboration", "Contradiction"}));
  // Enter on the Contradiction record puts the cursor on its first line.
  emit view->activated(view->model()->index(3, 0));
  EXPECT_EQ(box->textCursor().block().text(), QString::fromStdString(b.substr(0, b.find('\r'))));

  view->selectionModel()->select(view->model()->index(2, 0),
                                 QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
  review()->deleteChosenRecords();
  EXPECT_EQ(bytesOf("Memo4"), "no\r\nte\r\n" + b);  // only the Elaboration record went
}

// F4 walks the review window's order to the next pair without a relation. With the filter on
// "Not yet annotated", the pair just annotated leaves the table, and F4 starts again at the top
// instead of going on after it.
TEST_F(ReviewEdgeTest, F4GoesOnAfterThePairJustAnnotatedWhenTheTableShowsOnlyFreePairs) {
  start();
  window->show();
  openTexts("one.seg", kOne, "two.seg", kTwo);  // candidates 1 - 1, 2 - 1, 2 - 2
  showReview();
  chooseFilter(1);  // Not yet annotated
  edit("Edit3")->setText("Ana");
  QWidget* pairs = list("ComboBox1");
  QApplication::setActiveWindow(window.get());
  pairs->setFocus();
  ASSERT_EQ(text("ComboBox1"), "1 - 1");
  QTest::keyClick(pairs, Qt::Key_F4);  // 1 - 1 left for later
  ASSERT_EQ(text("ComboBox1"), "2 - 1");
  QTest::keyClick(pairs, Qt::Key_1, Qt::ControlModifier);
  QTest::keyClick(pairs, Qt::Key_Return, Qt::ControlModifier);  // Include on 2 - 1
  ASSERT_EQ(column("candidatesTable", 0), QStringList({"1 - 1", "2 - 2"}));
  QTest::keyClick(pairs, Qt::Key_F4);
  EXPECT_EQ(text("ComboBox1"), "2 - 2");
}

// Two texts with one file name (two versions, two folders): Include writes the same record for
// "-->" on i - j and "<--" on j - i, and the review window takes every "<--" record for the pair
// turned round.
TEST_F(ReviewEdgeTest, ABackwardRelationBetweenTextsOfOneFileNameStaysOnItsPair) {
  start();
  window->show();
  std::filesystem::create_directory(folder.file("a"));
  std::filesystem::create_directory(folder.file("b"));
  openTexts("a/texto.seg", "O gato dorme.\r\nA casa caiu.\r\n", "b/texto.seg",
            "A casa caiu ontem.\r\nOs gatos dormem na casa.\r\n");
  showReview();
  ASSERT_EQ(column("candidatesTable", 0), QStringList({"1 - 2", "2 - 1", "2 - 2"}));
  list("ComboBox1")->setCurrentIndex(0);  // 1 - 2
  list("ComboBox3")->setCurrentIndex(0);  // the judge chooses the type
  list("ComboBox4")->setCurrentIndex(2);  // <--
  edit("Edit3")->setText("Ana");
  click("BitBtn1");
  ASSERT_EQ(bytesOf("Memo4"), record("texto.seg", 2, "texto.seg", 1, "Elaboration"));
  // "-->" on 2 - 1 would write the same record: it stands on both pairs it may mean, never on another.
  EXPECT_EQ(column("candidatesTable", 5), QStringList({"Elaboration", "Elaboration", ""}));
}

// A cancelled sort or filter leaves the table as it was: its header and its filter must say so.
TEST_F(ReviewEdgeTest, ACancelledOrderLeavesTheHeaderAndTheFilterTellingTheTruth) {
  start();
  window->show();
  openTexts("one.seg", kOne, "two.seg", kTwo);
  showReview();
  QHeaderView* header = candidates()->header();

  // Cancel pressed on "Sorting the candidates..." after a click on Score.
  platform.cancelWork = true;
  header->setSortIndicator(1, Qt::DescendingOrder);  // what a click on the section does
  EXPECT_EQ(column("candidatesTable", 0), QStringList({"1 - 1", "2 - 1", "2 - 2"}));  // list order stays
  EXPECT_EQ(header->sortIndicatorSection(), 0);

  // Sorted by score and showing only free pairs; an Include re-sorts, and that sort is cancelled.
  candidates()->sortByColumn(1, Qt::DescendingOrder);
  chooseFilter(1);
  ASSERT_EQ(column("candidatesTable", 0), QStringList({"2 - 2", "1 - 1", "2 - 1"}));
  edit("Edit3")->setText("Ana");
  list("ComboBox1")->setCurrentIndex(2);
  list("ComboBox3")->setCurrentIndex(0);  // the judge chooses the type
  platform.cancelWork = true;
  click("BitBtn1");
  const QStringList shown = column("candidatesTable", 0);
  // Either the filter still holds (2 - 2 now has a relation) or the combo box says it fell back to All.
  EXPECT_EQ(text("reviewFilter"), shown.contains("2 - 2") ? "All" : "Not yet annotated");
}

// A segment far longer than a sentence is cut in its cell (and tooltip), which a paint lays out.
TEST_F(ReviewEdgeTest, AVeryLongSegmentIsCutInItsCell) {
  start();
  window->show();
  openTexts("one.seg", "gato " + std::string(30000, 'a') + "\r\n", "two.seg", "gato\r\n");
  showReview();
  const QString shown = cell("candidatesTable", 0, 2);
  EXPECT_LT(shown.size(), 2100);
  EXPECT_TRUE(shown.endsWith("[... 28005 more characters]")) << shown.right(40).toStdString();
}

// Typing a letter in a view that keeps nothing per row must not read every row: at 10^8
// candidates Qt's keyboard search walks the whole model, once per key.
class CountingModel : public QAbstractTableModel {
 public:
  explicit CountingModel(int rows) : m_rows(rows) {}
  int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : m_rows; }
  int columnCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : 2; }
  QVariant data(const QModelIndex& index, int role) const override {
    if (role != Qt::DisplayRole) return {};
    ++reads;
    return QString::number(index.row() + 1);
  }
  mutable long long reads = 0;

 private:
  int m_rows;
};

TEST(UniformRowViewTest, TypingALetterReadsOnlyTheRowsItMayShow) {
  CountingModel model(2000000);
  UniformRowView view;
  view.setModel(&model);
  view.resize(300, 200);
  view.show();
  view.setCurrentIndex(model.index(0, 0));
  QApplication::processEvents();
  model.reads = 0;
  QTest::keyClick(&view, Qt::Key_X);
  EXPECT_LT(model.reads, 10000);
}

// Escape on the progress box of background work, as on any dialog: the work must stop, or the box
// must stay; it must never go away while the work goes on and the windows answer again.
TEST(QtPlatformProgressTest, EscapeOnTheProgressBoxCancelsTheWork) {
  QWidget parent;
  parent.show();
  bool boxWasShown = false, hiddenWhileWorking = false;
  QTimer poll;
  poll.setInterval(20);
  QObject::connect(&poll, &QTimer::timeout, [&] {
    for (QWidget* top : QApplication::topLevelWidgets())
      if (auto* progress = qobject_cast<QProgressDialog*>(top); progress && progress->isVisible() && !boxWasShown) {
        boxWasShown = true;
        QTest::keyClick(progress, Qt::Key_Escape);
        hiddenWhileWorking = !progress->isVisible();
      }
  });
  poll.start();
  QtPlatform platform;
  const auto limit =
      std::chrono::steady_clock::now() + std::chrono::seconds(5);  // bounded: a fault cannot hang the suite
  bool sawCancel = false;
  const bool finished = platform.runInBackground(&parent, "Sorting...", [&](const std::atomic<bool>& cancel) {
    while (!cancel && std::chrono::steady_clock::now() < limit) std::this_thread::yield();
    sawCancel = cancel;
  });
  ASSERT_TRUE(boxWasShown);
  EXPECT_TRUE(sawCancel || !hiddenWhileWorking) << "the box went away and the work went on";
  EXPECT_FALSE(finished && hiddenWhileWorking);
}

// Probing: the review window with no texts, one text, or empty texts; every column sorted,
// every filter, a click on the map, Delete with nothing chosen, and a picture that cannot be written.
TEST_F(ReviewEdgeTest, TheWindowWithoutCandidatesProbe) {
  struct Case {
    const char* name;
    std::vector<std::pair<const char*, std::string>> texts;  // button, bytes
  };
  const Case cases[] = {
      {"no texts", {}},
      {"one text", {{"Button3", kOne}}},
      {"two empty texts", {{"Button3", ""}, {"Button4", ""}}},
      {"text 2 only words of the stop list", {{"Button3", kOne}, {"Button4", "o a de\r\n"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    window.reset();
    platform.messages.clear();
    start();
    window->show();
    int n = 0;
    for (const auto& [button, bytes] : c.texts)
      openWith(button, QString::fromStdString(folder.write(std::string("t") + std::to_string(++n) + ".seg", bytes)));
    showReview();
    review()->resize(700, 500);
    QApplication::processEvents();
    for (int column = 0; column < 6; ++column)
      for (Qt::SortOrder order : {Qt::AscendingOrder, Qt::DescendingOrder}) candidates()->sortByColumn(column, order);
    for (int k = 0; k < 4; ++k) chooseFilter(k);
    EXPECT_EQ(table("candidatesTable")->model()->rowCount(), 0);
    map()->grab();
    QTest::mouseClick(map(), Qt::LeftButton, {}, QPoint(map()->width() / 2, map()->height() / 3));
    EXPECT_EQ(text("ComboBox1"), "");
    review()->deleteChosenRecords();
    platform.answerDialog(path("no-such-folder/map.png"));
    click("savePicture");
    ASSERT_EQ(platform.messages.size(), 1u);
    EXPECT_TRUE(platform.messages[0].text.contains("could not be saved")) << platform.messages[0].text.toStdString();
  }
}

// Probing: two texts of 10000 segments (the first cut there), a relations text with odd records,
// every sort and filter, and the map's clicks.
TEST_F(ReviewEdgeTest, TenThousandSegmentsProbe) {
  start();
  window->show();
  std::string one, two;
  // Words of a vocabulary of 1000: a few hundred thousand pairs share one.
  unsigned seed = 7;
  auto word = [&] {
    seed = seed * 1103515245u + 12345u;
    return "p" + std::to_string((seed >> 16) % 1000);
  };
  for (int k = 0; k < 10500; ++k) one += word() + " " + word() + " " + word() + ".\r\n";
  for (int k = 0; k < 10000; ++k) two += word() + " " + word() + ".\r\n";
  openTexts("one.seg", one, "two.seg", two);
  paste("Memo4", QString::fromStdString(record("one.seg", 10000, "two.seg", 10000, "Elaboration") +
                                        record("two.seg", 1, "one.seg", 9999, "Summary") +
                                        record("one.seg", 0, "two.seg", 1, "Summary") +
                                        record("one.seg", 1, "one.seg", 1, "Summary") +
                                        "<R SDID=\"one.seg\" SSENT=\"99999999999\" TDID=\"two.seg\" TSENT=\"x\">\r"
                                        "<RELATION TYPE=\"Elaboration\" JUDGE=\"Ana\"/>\r</R>\r" +
                                        record("one.seg", 20000, "two.seg", 5, "Elaboration")));
  showReview();
  review()->resize(900, 700);
  QApplication::processEvents();
  const int rows = table("candidatesTable")->model()->rowCount();
  EXPECT_GT(rows, 100000);
  EXPECT_EQ(column("relationsTable", 7), QStringList({"1", "4", "7", "10", "13", "16"}));
  for (int column = 0; column < 6; ++column)
    for (Qt::SortOrder order : {Qt::AscendingOrder, Qt::DescendingOrder}) {
      candidates()->sortByColumn(column, order);
      EXPECT_EQ(table("candidatesTable")->model()->rowCount(), rows);
    }
  for (int k = 0; k < 4; ++k) chooseFilter(k);
  map()->grab();
  for (int y = 0; y < map()->height(); y += 37)
    for (int x = 0; x < map()->width(); x += 41) map()->pairAt(QPoint(x, y));
  EXPECT_EQ(map()->pairAt(map()->pointOf(10000, 10000)), std::make_optional(std::pair(10000, 10000)));
}

// Opening the review window shows the main window's pair: it never chooses another, also when
// the pair typed is no candidate, which the next Include would otherwise record on the wrong pair.
TEST_F(ReviewEdgeTest, OpeningTheReviewWindowLeavesATypedPairAsItIs) {
  start();
  window->show();
  openTexts("one.seg", kOne, "two.seg", kTwo);
  for (const char* typed : {"3 - 2", "1 - 1"}) {
    SCOPED_TRACE(typed);
    if (review()) review()->close();
    list("ComboBox1")->setEditText(typed);
    showReview();
    QApplication::processEvents();
    EXPECT_EQ(text("ComboBox1"), typed);
  }
}

}  // namespace
}  // namespace velnor
