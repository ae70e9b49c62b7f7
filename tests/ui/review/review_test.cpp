// The pair review window and the keyboard loop: the candidates and relations tables for a
// known pair of texts and relations text, choosing pairs both ways, delete and undo, the
// filter, the similarity map, and recording relations with shortcuts only.
#include <QHeaderView>
#include <QMenu>
#include <QPainter>
#include <QScopeGuard>

#include "reviewfixture.h"
#include "ui/structuring/relationseditor.h"

#include <future>
#include <thread>

namespace velnor {
namespace {

using testing::readBytes;
using testing::record;

class ReviewTest : public testing::ReviewFixture {
 protected:
  // Scores at threshold 0,12: 1 - 1 shares gato (2/7), 2 - 1 casa (2/7), 2 - 2 casa and caiu (4/5).
  const std::string relations = record("one.seg", 2, "two.seg", 2, "Elaboration") +   // line 1
                                record("two.seg", 1, "one.seg", 1, "Follow-up") +     // line 4: pair 1 - 1
                                "oops\r\n" +                                          // line 7
                                record("one.seg", 2, "two.seg", 2, "Elaboration") +   // line 8: a duplicate
                                record("one.seg", 1, "other.seg", 1, "Elaboration");  // line 11: other texts

  void SetUp() override {
    start();
    window->show();
    openWith("Button3",
             QString::fromStdString(folder.write("one.seg", "O gato dorme.\r\nA casa caiu.\r\nNada aqui.\r\n")));
    openWith("Button4",
             QString::fromStdString(folder.write("two.seg", "Os gatos dormem na casa.\r\nA casa caiu ontem.\r\n")));
    paste("Memo4", QString::fromStdString(relations));
    QApplication::setActiveWindow(window.get());  // shortcuts go to the active window
    QTest::keyClick(memo("Memo1"), Qt::Key_F2);
    ASSERT_TRUE(review());
  }
};

TEST_F(ReviewTest, TablesExplainTheCandidatesAndListTheRelationsText) {
  EXPECT_EQ(review()->windowTitle(), "Pair review");
  EXPECT_EQ(window->windowTitle(), "Velnor");
  EXPECT_EQ(row("candidatesTable", 0),
            QStringList({"1 - 1", "0.286", "O gato dorme.", "Os gatos dormem na casa.", "gato", "Follow-up"}));
  EXPECT_EQ(row("candidatesTable", 1),
            QStringList({"2 - 1", "0.286", "A casa caiu.", "Os gatos dormem na casa.", "casa", ""}));
  EXPECT_EQ(row("candidatesTable", 2),
            QStringList({"2 - 2", "0.800", "A casa caiu.", "A casa caiu ontem.", "casa, caiu", "Elaboration"}));
  EXPECT_EQ(table("candidatesTable")->model()->rowCount(), 3);
  EXPECT_EQ(text("annotatedCount"), "2 of 3 annotated");

  // Records and broken lines in line order; a repeated record is marked, a broken line red.
  EXPECT_EQ(column("relationsTable", 7), QStringList({"1", "4", "7", "8", "11"}));
  EXPECT_EQ(row("relationsTable", 1),
            QStringList({"two.seg", "1", "one.seg", "1", "<--", "Follow-up", "Ana", "4", ""}));
  EXPECT_EQ(column("relationsTable", 4), QStringList({"-->", "<--", "", "-->", ""}));  // the last names other texts
  QStringList headers;
  for (int c = 0; c < 5; ++c) headers << table("relationsTable")->model()->headerData(c, Qt::Horizontal).toString();
  EXPECT_EQ(headers, QStringList({"Source", "Source segment", "Target", "Target segment", "Direction"}));
  EXPECT_EQ(cell("relationsTable", 2, 0), "oops");
  EXPECT_EQ(cell("relationsTable", 2, 8), "not a relation record");
  EXPECT_EQ(table("relationsTable")->model()->index(2, 0).data(Qt::ForegroundRole).value<QBrush>().color(),
            QColor(200, 0, 0));
  EXPECT_EQ(cell("relationsTable", 3, 8), "duplicate of line 1");
  EXPECT_EQ(cell("relationsTable", 0, 8), "");

  // Sorting by score, highest first; ties keep list order. The table follows the relations text as it is edited.
  candidates()->sortByColumn(1, Qt::DescendingOrder);
  EXPECT_EQ(column("candidatesTable", 0), QStringList({"2 - 2", "1 - 1", "2 - 1"}));
  paste("Memo4", QString::fromStdString(record("one.seg", 2, "two.seg", 1, "Contradiction")));
  EXPECT_EQ(column("candidatesTable", 5), QStringList({"", "", "Contradiction"}));
  EXPECT_EQ(text("annotatedCount"), "1 of 3 annotated");
  EXPECT_EQ(table("relationsTable")->model()->rowCount(), 1);
}

TEST_F(ReviewTest, TheWindowComesBackWithItsSize) {
  review()->resize(712, 488);
  review()->close();
  // A new run of the program.
  platform.questionAnswers.push_back(Answer::No);
  window.reset();
  startWithoutFiles();
  window->show();
  EXPECT_FALSE(review());  // not shown at start
  control<StructuringPage>("structuringPage")->showReview();
  ASSERT_TRUE(review());
  EXPECT_EQ(review()->size(), QSize(712, 488));
}

TEST_F(ReviewTest, TheTextViewsAndThePairListOfferTheWindowInTheirContextMenus) {
  for (QWidget* widget : {static_cast<QWidget*>(memo("Memo1")), static_cast<QWidget*>(memo("Memo2")),
                          static_cast<QWidget*>(list("ComboBox1")->lineEdit())}) {
    review()->hide();
    emit widget->customContextMenuRequested(QPoint(5, 5));
    QAction* action = nullptr;
    for (QWidget* top : QApplication::topLevelWidgets())
      if (auto* menu = qobject_cast<QMenu*>(top); menu && menu->isVisible())
        if (QAction* found = menu->findChild<QAction*>("pairReviewAction")) action = found;
    ASSERT_TRUE(action) << widget->objectName().toStdString();
    EXPECT_EQ(action->shortcut(), QKeySequence(Qt::Key_F2));
    action->trigger();
    EXPECT_TRUE(review()->isVisible());
    for (QWidget* top : QApplication::topLevelWidgets())
      if (qobject_cast<QMenu*>(top)) top->close();
  }
}

TEST_F(ReviewTest, ThePairListMarksThePairsWithARelation) {
  // Each item drawn as the drop-down draws it: an annotated pair has green pixels, the others none.
  QAbstractItemView* view = list("ComboBox1")->view();
  view->resize(200, 200);
  auto greenPixels = [&](int row) {
    QImage image(200, 20, QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    QStyleOptionViewItem option;
    option.rect = QRect(0, 0, 200, 20);
    option.font = view->font();
    option.palette = view->palette();
    view->itemDelegate()->paint(&painter, option, view->model()->index(row, 0));
    painter.end();
    int green = 0;
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x) {
        const QColor c = image.pixelColor(x, y);
        green += c.green() > 100 && c.red() < 80 && c.blue() < 120;
      }
    return green;
  };
  EXPECT_GT(greenPixels(0), 0);  // 1 - 1
  EXPECT_EQ(greenPixels(1), 0);  // 2 - 1
  EXPECT_GT(greenPixels(2), 0);  // 2 - 2
  EXPECT_EQ(items("ComboBox1"), QStringList({"1 - 1", "2 - 1", "2 - 2"}));
}

TEST_F(ReviewTest, ChoosingAPairInEitherWindowChoosesItInTheOther) {
  chooseRow("candidatesTable", 2);
  EXPECT_EQ(text("ComboBox1"), "2 - 2");
  list("ComboBox1")->setCurrentIndex(0);
  EXPECT_EQ(table("candidatesTable")->currentIndex().row(), 0);
  candidates()->sortByColumn(1, Qt::DescendingOrder);
  EXPECT_EQ(table("candidatesTable")->currentIndex().row(), 1);  // 1 - 1 stays chosen where it now stands

  // A record chooses its pair, whichever its direction, and puts the relations text's cursor on it.
  QAbstractItemView* relationsView = table("relationsTable");
  emit relationsView->activated(relationsView->model()->index(1, 0));
  EXPECT_EQ(text("ComboBox1"), "1 - 1");
  EXPECT_EQ(memo("Memo4")->textCursor().blockNumber(), 3);
  chooseRow("candidatesTable", 0);
  emit relationsView->activated(relationsView->model()->index(4, 0));  // another document: the pair stays
  EXPECT_EQ(text("ComboBox1"), "2 - 2");
  EXPECT_EQ(memo("Memo4")->textCursor().blockNumber(), 10);
}

TEST_F(ReviewTest, DeleteRemovesTheChosenRecordsAndLinesOfNoRecordAsOneEdit) {
  QAbstractItemView* view = table("relationsTable");
  view->selectionModel()->select(view->model()->index(0, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
  view->selectionModel()->select(view->model()->index(2, 0),
                                 QItemSelectionModel::Select | QItemSelectionModel::Rows);  // "oops": no record
  view->selectionModel()->select(view->model()->index(3, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
  QApplication::setActiveWindow(review());
  view->setFocus();
  QTest::keyClick(view, Qt::Key_Delete);
  EXPECT_EQ(bytesOf("Memo4"),
            record("two.seg", 1, "one.seg", 1, "Follow-up") + record("one.seg", 1, "other.seg", 1, "Elaboration"));
  EXPECT_EQ(column("relationsTable", 7), QStringList({"1", "4"}));
  EXPECT_EQ(text("annotatedCount"), "1 of 3 annotated");
  QTest::keyClick(memo("Memo4"), Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(bytesOf("Memo4"), relations);
  EXPECT_EQ(text("annotatedCount"), "2 of 3 annotated");
}

TEST_F(ReviewTest, DeleteRemovesARecordCutShortLineByLine) {
  // What a kill while typing leaves: the first line of a record, then one with its first two lines.
  const std::string cut = "<R SDID=\"one.seg\" SSENT=\"7\"\r\n";
  const std::string half = "<R SDID=\"one.seg\" SSENT=\"2\" TDID=\"two.seg\" TSENT=\"2\">\r\n<RELATION TYPE=\"Elab\r\n";
  paste("Memo4", QString::fromStdString(record("one.seg", 1, "two.seg", 1, "Follow-up") + cut + half));
  QAbstractItemView* view = table("relationsTable");
  ASSERT_TRUE(QTest::qWaitFor([&] { return view->model()->rowCount() == 4; }, 5000));
  EXPECT_EQ(column("relationsTable", 7), QStringList({"1", "4", "5", "6"}));
  for (int row = 1; row < 4; ++row)
    view->selectionModel()->select(view->model()->index(row, 0),
                                   QItemSelectionModel::Select | QItemSelectionModel::Rows);
  QApplication::setActiveWindow(review());
  view->setFocus();
  QTest::keyClick(view, Qt::Key_Delete);
  EXPECT_EQ(bytesOf("Memo4"), record("one.seg", 1, "two.seg", 1, "Follow-up"));
  EXPECT_EQ(column("relationsTable", 7), QStringList({"1"}));
}

TEST_F(ReviewTest, ALongRelationsTextIsReadAgainWhenTypingPausesAndBeforeADelete) {
  std::string big = record("one.seg", 2, "two.seg", 1, "Contradiction");
  while (big.size() < 600000) big += record("one.seg", 1, "other.seg", 1, "Elaboration");
  paste("Memo4", QString::fromStdString(big));
  EXPECT_EQ(text("annotatedCount"), "2 of 3 annotated");  // as it was read last
  QAbstractItemView* view = table("relationsTable");
  QApplication::setActiveWindow(review());
  view->setFocus();
  view->selectionModel()->select(view->model()->index(0, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
  QTest::keyClick(view, Qt::Key_Delete);  // reads the text again first, deleting nothing
  EXPECT_EQ(bytesOf("Memo4"), big);
  EXPECT_EQ(text("annotatedCount"), "1 of 3 annotated");
  EXPECT_EQ(cell("relationsTable", 0, 5), "Contradiction");
  view->selectionModel()->select(view->model()->index(0, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
  QTest::keyClick(view, Qt::Key_Delete);
  EXPECT_EQ(bytesOf("Memo4"), big.substr(record("one.seg", 2, "two.seg", 1, "Contradiction").size()));
}

TEST_F(ReviewTest, ASortOnASecondThreadKeepsTheRelationsItBeganWithWhileTheyChange) {
  // A long text, typed in but not yet read again, then a record included while the sort runs
  // on its own thread: the sort orders by the relations it began with, and the views follow
  // the new ones once it stands.
  std::string big = relations;
  while (big.size() < 600000) big += record("one.seg", 1, "other.seg", 1, "Elaboration");
  paste("Memo4", QString::fromStdString(big));
  candidates()->sortByColumn(1, Qt::DescendingOrder);  // by score, which needs the worker
  platform.threadedWork = true;
  RelationsEditor& editor = window->findChild<StructuringPage*>()->relations();
  platform.whileWorking = [&] {
    platform.whileWorking = nullptr;
    editor.appendRecords({RelationRecord({"one.seg", "2", "two.seg", "1"}, "Contradiction", "Ana")});
  };
  chooseFilter(1);  // not yet annotated
  ASSERT_EQ(platform.workThreads.size(), 1u);
  EXPECT_NE(platform.workThreads[0], std::this_thread::get_id());
  EXPECT_EQ(column("candidatesTable", 0), QStringList({"2 - 1"}));  // as the text stood when the sort began
  EXPECT_EQ(bytesOf("Memo4"), big + record("one.seg", 2, "two.seg", 1, "Contradiction"));
  // Once the order stands, the views read the text as it is now.
  QTRY_COMPARE_WITH_TIMEOUT(table("candidatesTable")->model()->rowCount(), 0, 5000);
  EXPECT_EQ(text("annotatedCount"), "3 of 3 annotated");
  EXPECT_EQ(platform.workThreads.size(), 2u);
}

// With the order made on the pool and delivered later, as the real platform does: the table
// keeps its order until the new one comes, and relations changed meanwhile are followed once
// it has come.
TEST_F(ReviewTest, AnOrderFromThePoolShowsWhenItComesAndThenFollowsTheRelationsChangedMeanwhile) {
  platform.workOnLane = true;
  candidates()->sortByColumn(1, Qt::DescendingOrder);
  EXPECT_EQ(column("candidatesTable", 0), QStringList({"1 - 1", "2 - 1", "2 - 2"}));  // not come yet
  // Polled with gtest's own checks: a QTRY macro's failure would not reach gtest.
  const QStringList byScore{"2 - 2", "1 - 1", "2 - 1"};
  ASSERT_TRUE(QTest::qWaitFor([&] { return column("candidatesTable", 0) == byScore; }, 5000))
      << column("candidatesTable", 0).join(", ").toStdString();
  EXPECT_EQ(candidates()->header()->sortIndicatorSection(), 1);

  // Only pairs not yet annotated; the one left is annotated while that order is being made.
  std::promise<void> begin;
  platform.laneGate = begin.get_future().share();
  chooseFilter(1);
  paste("Memo4", QString::fromStdString(relations + record("one.seg", 2, "two.seg", 1, "Contradiction")));
  EXPECT_EQ(column("candidatesTable", 0), byScore);  // not come yet
  begin.set_value();
  ASSERT_TRUE(QTest::qWaitFor([&] { return table("candidatesTable")->model()->rowCount() == 0; }, 5000))
      << column("candidatesTable", 0).join(", ").toStdString();
  EXPECT_EQ(text("reviewFilter"), "Not yet annotated");
  EXPECT_EQ(text("annotatedCount"), "3 of 3 annotated");
  EXPECT_EQ(candidates()->header()->sortIndicatorSection(), 1);
}

TEST_F(ReviewTest, FilterShowsAnnotatedOrNotYetAnnotatedPairs) {
  chooseFilter(1);
  EXPECT_EQ(column("candidatesTable", 0), QStringList({"2 - 1"}));
  chooseFilter(2);
  EXPECT_EQ(column("candidatesTable", 0), QStringList({"1 - 1", "2 - 2"}));
  // A relation included now leaves the not-yet-annotated list.
  chooseFilter(1);
  list("ComboBox1")->setCurrentIndex(1);
  list("ComboBox3")->setCurrentIndex(0);  // the judge chooses the type
  edit("Edit3")->setText("Ana");
  click("BitBtn1");
  EXPECT_EQ(table("candidatesTable")->model()->rowCount(), 0);
  EXPECT_EQ(text("annotatedCount"), "3 of 3 annotated");
}

TEST_F(ReviewTest, TheMapChoosesThePairUnderAClickAndSavesItsPicture) {
  review()->resize(900, 600);
  QApplication::processEvents();
  EXPECT_EQ(map()->pairAt(map()->pointOf(2, 2)), std::make_optional(std::pair(2, 2)));
  EXPECT_EQ(map()->pairAt(map()->pointOf(3, 1)), std::nullopt);  // no candidate, no record
  EXPECT_EQ(map()->pairAt(QPoint(-5, -5)), std::nullopt);
  QTest::mouseClick(map(), Qt::LeftButton, {}, map()->pointOf(2, 1));
  EXPECT_EQ(text("ComboBox1"), "2 - 1");
  EXPECT_EQ(table("candidatesTable")->currentIndex().row(), 1);
  EXPECT_NE(map()->typeColour("Elaboration"), map()->typeColour("Follow-up"));
  EXPECT_FALSE(map()->typeColour("Contradiction").isValid());  // not recorded between these texts

  platform.answerDialog(path("map"));
  click("savePicture");
  QImage picture;
  ASSERT_TRUE(picture.load(path("map.png"), "PNG"));
  // The map with its labels around it: titles and the across axis above, the down axis at the left.
  ASSERT_GT(picture.width(), map()->width());
  ASSERT_GT(picture.height(), map()->height());
  const int left = picture.width() - map()->width(), top = picture.height() - map()->height();
  auto ink = [&](const QRect& area) {
    int dark = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
      for (int x = area.left(); x <= area.right(); ++x) dark += picture.pixelColor(x, y).lightness() < 100;
    return dark;
  };
  EXPECT_GT(ink(QRect(0, 0, picture.width(), top)), 50);            // the titles and the across axis
  EXPECT_GT(ink(QRect(0, top, left, picture.height() - top)), 10);  // the down axis
  EXPECT_EQ(picture.pixelColor(left + map()->width() / 2, picture.height() - 1),
            map()->grab().toImage().pixelColor(map()->width() / 2, map()->height() - 1));
  EXPECT_EQ(readBytes(folder.file("map.png")).substr(1, 3), "PNG");
}

TEST_F(ReviewTest, ShortcutsRecordARelationFromAnyControl) {
  paste("Memo4", "");
  edit("Edit3")->setText("Ana");
  memo("Memo4")->setFocus();
  // The pass chose the first pair. Ctrl+2: the second type; Ctrl+Enter: Include, which walks
  // on to the next pair without a relation.
  EXPECT_EQ(text("ComboBox1"), "1 - 1");
  QTest::keyClick(memo("Memo4"), Qt::Key_2, Qt::ControlModifier);
  QTest::keyClick(memo("Memo4"), Qt::Key_Return, Qt::ControlModifier);
  EXPECT_EQ(text("ComboBox1"), "2 - 1");
  // The same from the judge's name field and from the pair list's edit field.
  edit("Edit3")->setFocus();
  QTest::keyClick(edit("Edit3"), Qt::Key_3, Qt::ControlModifier);
  QLineEdit* pairField = list("ComboBox1")->lineEdit();
  pairField->setFocus();
  QTest::keyClick(pairField, Qt::Key_Return, Qt::ControlModifier);
  EXPECT_EQ(bytesOf("Memo4"),
            record("one.seg", 1, "two.seg", 1, "Contradiction") + record("one.seg", 2, "two.seg", 1, "Equivalence"));
  // The next without a relation follows the review window's order: by score, 2 - 2 is first.
  candidates()->sortByColumn(1, Qt::DescendingOrder);
  list("ComboBox1")->setFocus();
  QTest::keyClick(list("ComboBox1"), Qt::Key_F4, Qt::ShiftModifier);  // none before 2 - 2 in this order is free
  EXPECT_EQ(text("ComboBox1"), "2 - 2");
  QTest::keyClick(list("ComboBox1"), Qt::Key_F3, Qt::ShiftModifier);
  EXPECT_EQ(text("ComboBox1"), "2 - 2");  // the first: no previous
  review()->close();
  QTest::keyClick(list("ComboBox1"), Qt::Key_F3, Qt::ShiftModifier);  // list order again
  EXPECT_EQ(text("ComboBox1"), "2 - 1");
}

TEST_F(ReviewTest, ATypeKeepsItsColourWhateverTypesComeBeforeIt) {
  const QColor elaboration = map()->typeColour("Elaboration"), followUp = map()->typeColour("Follow-up");
  // New types recorded first, in the text and in the program's run: the colours stay.
  paste("Memo4", QString::fromStdString(record("two.seg", 2, "one.seg", 1, "Zeta") +
                                        record("one.seg", 2, "two.seg", 1, "Alpha") + relations));
  EXPECT_EQ(map()->typeColour("Elaboration"), elaboration);
  EXPECT_EQ(map()->typeColour("Follow-up"), followUp);
  // A listed type has its place's colour, so the first few listed never share one.
  paste("Memo4", QString::fromStdString(record("one.seg", 1, "two.seg", 1, "Contradiction") +
                                        record("one.seg", 2, "two.seg", 1, "Equivalence") + relations));
  const QColor listed[] = {map()->typeColour("Elaboration"), map()->typeColour("Contradiction"),
                           map()->typeColour("Equivalence")};
  EXPECT_NE(listed[0], listed[1]);
  EXPECT_NE(listed[1], listed[2]);
  EXPECT_NE(listed[0], listed[2]);
}

TEST_F(ReviewTest, TheSortArrowPointsUpWhileTheSmallestValuesComeFirst) {
  review()->show();
  candidates()->resize(800, 300);
  // The rows where the arrow has ink, and how wide it is at its top and bottom.
  auto arrowWidths = [this]() -> std::pair<int, int> {
    QHeaderView* header = candidates()->header();
    const QImage image = header->grab().toImage();
    const int right = header->sectionViewportPosition(1) - 2, left = right - 24;
    const QColor background = image.pixelColor(left, 1);
    std::vector<int> widths;
    for (int y = 0; y < image.height(); ++y) {
      int ink = 0;
      for (int x = left; x < right; ++x) {
        const QColor c = image.pixelColor(x, y);
        if (std::abs(c.lightness() - background.lightness()) > 60) ++ink;
      }
      if (ink > 0 && ink < (right - left) / 2) widths.push_back(ink);  // not the header's border lines
    }
    if (widths.size() < 2) return {0, 0};
    return {widths.front(), widths.back()};
  };
  candidates()->sortByColumn(0, Qt::AscendingOrder);
  const auto [ascendingTop, ascendingBottom] = arrowWidths();
  EXPECT_LT(ascendingTop, ascendingBottom);  // ▲
  candidates()->sortByColumn(0, Qt::DescendingOrder);
  const auto [descendingTop, descendingBottom] = arrowWidths();
  EXPECT_GT(descendingTop, descendingBottom);  // ▼
}

TEST_F(ReviewTest, UnderADarkPaletteTheHighlightedSegmentAndTheMapsLegendStayReadable) {
  const QPalette light = QApplication::palette();
  QPalette dark = light;
  for (QPalette::ColorRole role : {QPalette::Window, QPalette::Base, QPalette::Button})
    dark.setColor(role, QColor(30, 30, 30));
  for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
    dark.setColor(role, Qt::white);
  QApplication::setPalette(dark);
  const auto restore = qScopeGuard([&] { QApplication::setPalette(light); });
  window->show();
  review()->show();
  // Dark ink on the pale highlight of the chosen segment, and in the map's white legend.
  auto darkInk = [](const QImage& image, const QRect& area) {
    int dark = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
      for (int x = area.left(); x <= area.right(); ++x)
        if (image.pixelColor(x, y).lightness() < 90) ++dark;
    return dark;
  };
  QPlainTextEdit* view = memo("Memo1");
  const QRect line = view->cursorRect();  // the highlighted segment's line
  const QImage text = view->viewport()->grab().toImage();
  const QRect band(0, line.top() + 1, view->viewport()->width() / 2, std::max(1, line.height() - 2));
  ASSERT_GT(text.pixelColor(band.right(), band.center().y()).lightness(), 180);  // the pale yellow
  EXPECT_GT(darkInk(text, band), 10);
  // The map draws nothing else near black: its dots are blue, its ring red.
  const QImage picture = map()->grab().toImage();
  int black = 0;
  for (int y = 0; y < picture.height(); ++y)
    for (int x = 0; x < picture.width(); ++x) {
      const QColor c = picture.pixelColor(x, y);
      if (std::max({c.red(), c.green(), c.blue()}) < 70) ++black;
    }
  EXPECT_GT(black, 10);
}

TEST_F(ReviewTest, TheLoopsKeysWorkInTheReviewWindowToo) {
  paste("Memo4", "");
  edit("Edit3")->setText("Ana");
  QApplication::setActiveWindow(review());
  // From the filter: F4 goes to the next pair without a relation, not into the drop-down.
  QComboBox* filter = list("reviewFilter");
  filter->setFocus();
  QTest::keyClick(filter, Qt::Key_F4);
  EXPECT_FALSE(filter->view()->isVisible());
  EXPECT_EQ(text("ComboBox1"), "2 - 1");
  QTest::keyClick(filter, Qt::Key_F3, Qt::ShiftModifier);
  EXPECT_EQ(text("ComboBox1"), "1 - 1");
  // From the table: type, direction, Include, and undo and redo of the record.
  candidates()->setFocus();
  QTest::keyClick(candidates(), Qt::Key_3, Qt::ControlModifier);
  QTest::keyClick(candidates(), Qt::Key_D, Qt::ControlModifier);
  QTest::keyClick(candidates(), Qt::Key_Return, Qt::ControlModifier);
  const std::string recorded = record("one.seg", 1, "two.seg", 1, "Equivalence");
  EXPECT_EQ(bytesOf("Memo4"), recorded);
  QTest::keyClick(candidates(), Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(bytesOf("Memo4"), "");
  QTest::keyClick(candidates(), Qt::Key_Y, Qt::ControlModifier);
  EXPECT_EQ(bytesOf("Memo4"), recorded);
  QTest::keyClick(candidates(), Qt::Key_Z, Qt::ControlModifier);
  QTest::keyClick(candidates(), Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_EQ(bytesOf("Memo4"), recorded);
  EXPECT_TRUE(platform.messages.empty());
}

TEST_F(ReviewTest, AnotherJudgesFileShowsTheirTypesTheirAgreementAndGivesTheirRecords) {
  // Rui agrees on 2 - 2, has another type on 1 - 1, and a relation on 2 - 1 where the relations text has none.
  const std::string rui = record("one.seg", 2, "two.seg", 2, "Elaboration", "Rui") +
                          record("one.seg", 1, "two.seg", 1, "Elaboration", "Rui") +
                          record("two.seg", 1, "one.seg", 2, "Contradiction", "Rui");
  candidates()->sortByColumn(1, Qt::DescendingOrder);
  platform.answerDialog(QString::fromStdString(folder.write("rui.qor", rui)));
  click("compareJudges");
  EXPECT_EQ(column("candidatesTable", 0), QStringList({"2 - 2", "1 - 1", "2 - 1"}));  // still by score
  candidates()->sortByColumn(0, Qt::AscendingOrder);
  QAbstractItemModel* model = table("candidatesTable")->model();
  EXPECT_EQ(model->headerData(6, Qt::Horizontal).toString(), "rui.qor");
  EXPECT_EQ(model->headerData(7, Qt::Horizontal).toString(), "Judges");
  EXPECT_EQ(column("candidatesTable", 6), QStringList({"Elaboration", "Contradiction", "Elaboration"}));
  EXPECT_EQ(column("candidatesTable", 7), QStringList({"differ", "differ", ""}));
  const QString agreement = text("agreementTable");
  EXPECT_TRUE(agreement.contains("rui.qor")) << agreement.toStdString();
  EXPECT_TRUE(agreement.contains("any type")) << agreement.toStdString();

  chooseFilter(3);
  EXPECT_EQ(column("candidatesTable", 0), QStringList({"1 - 1", "2 - 1"}));
  candidates()->sortByColumn(6, Qt::AscendingOrder);  // by Rui's types
  EXPECT_EQ(column("candidatesTable", 0), QStringList({"2 - 1", "1 - 1"}));

  // Taking Rui's record on 2 - 1: one edit, after which the judges agree there.
  chooseRow("candidatesTable", 0);
  ASSERT_EQ(text("ComboBox1"), "2 - 1");
  list("takeFrom")->setCurrentIndex(0);
  click("takeRecord");
  EXPECT_EQ(bytesOf("Memo4"), relations + record("two.seg", 1, "one.seg", 2, "Contradiction", "Rui"));
  EXPECT_EQ(column("candidatesTable", 0), QStringList({"1 - 1"}));
  QTest::keyClick(memo("Memo4"), Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(bytesOf("Memo4"), relations);
  EXPECT_EQ(column("candidatesTable", 0).size(), 2);

  click("clearJudges");
  EXPECT_EQ(table("candidatesTable")->model()->columnCount(), 6);
}

TEST_F(ReviewTest, JudgesWhoDifferOnlyInDirectionDisagreeAndDisagreementsOffTheCandidatesAreCounted) {
  // Rui: 2 - 2 with the same type the other way round, 1 - 1 as the relations text has it, and
  // 3 - 2, which is no candidate ("Nada aqui." shares no word with text 2).
  const std::string rui = record("two.seg", 2, "one.seg", 2, "Elaboration", "Rui") +
                          record("two.seg", 1, "one.seg", 1, "Follow-up", "Rui") +
                          record("one.seg", 3, "two.seg", 2, "Contradiction", "Rui");
  platform.answerDialog(QString::fromStdString(folder.write("rui.qor", rui)));
  click("compareJudges");
  candidates()->sortByColumn(0, Qt::AscendingOrder);
  EXPECT_EQ(column("candidatesTable", 0), QStringList({"1 - 1", "2 - 1", "2 - 2"}));
  EXPECT_EQ(column("candidatesTable", 7), QStringList({"", "", "differ"}));
  chooseFilter(3);
  EXPECT_EQ(column("candidatesTable", 0), QStringList({"2 - 2"}));
  EXPECT_EQ(text("annotatedCount"), "2 of 3 annotated; judges disagree on 1 pair that is no candidate");
}

TEST_F(ReviewTest, OnceTheRelationsTextHoldsTheJudgesRecordsTheAgreementIsTheJudgesAlone) {
  const std::string rui = record("one.seg", 2, "two.seg", 1, "Contradiction", "Rui") +
                          record("one.seg", 2, "two.seg", 2, "Elaboration", "Rui");
  platform.answerDialog(QString::fromStdString(folder.write("rui.qor", rui)));
  click("compareJudges");
  EXPECT_TRUE(text("agreementTable").contains("(relations text)"));  // Ana's own text against Rui's

  // A curator takes Rui's record: the text now holds two judges' records.
  QApplication::setActiveWindow(window.get());
  list("ComboBox1")->setEditText("2 - 1");
  list("takeFrom")->setCurrentIndex(0);
  click("takeRecord");
  ASSERT_EQ(bytesOf("Memo4"), relations + record("one.seg", 2, "two.seg", 1, "Contradiction", "Rui"));
  QString agreement = text("agreementTable");
  EXPECT_FALSE(agreement.contains("(relations text)")) << agreement.toStdString();
  EXPECT_TRUE(agreement.contains("Load a second judge's file")) << agreement.toStdString();
  // With a second judge, the two files against each other.
  platform.answerDialog(
      QString::fromStdString(folder.write("eva.qor", record("one.seg", 2, "two.seg", 2, "Elaboration", "Eva"))));
  click("compareJudges");
  agreement = text("agreementTable");
  EXPECT_FALSE(agreement.contains("(relations text)")) << agreement.toStdString();
  EXPECT_TRUE(agreement.contains("rui.qor") && agreement.contains("eva.qor")) << agreement.toStdString();
  // Undoing the take makes it Ana's text again.
  QTest::keyClick(memo("Memo4"), Qt::Key_Z, Qt::ControlModifier);
  EXPECT_TRUE(text("agreementTable").contains("(relations text)"));
}

TEST_F(ReviewTest, AProjectsCuratedFileAsTheRelationsTextIsLeftOutOfTheAgreement) {
  platform.answerDialog(
      QString::fromStdString(folder.write("rui.qor", record("one.seg", 2, "two.seg", 2, "Elaboration", "Rui"))));
  click("compareJudges");
  EXPECT_TRUE(text("agreementTable").contains("(relations text)"));
  std::filesystem::create_directories(folder.file("c1/relations"));
  platform.questionAnswers = {Answer::No};  // the pasted text is let go
  openWith("Button14", QString::fromStdString(folder.write("c1/relations/curated.qor",
                                                           record("one.seg", 2, "two.seg", 2, "Elaboration", "cur"))));
  ASSERT_EQ(bytesOf("Memo4"), record("one.seg", 2, "two.seg", 2, "Elaboration", "cur"));
  const QString agreement = text("agreementTable");
  EXPECT_FALSE(agreement.contains("(relations text)")) << agreement.toStdString();
  EXPECT_TRUE(agreement.contains("Load a second judge's file")) << agreement.toStdString();
}

}  // namespace
}  // namespace velnor
