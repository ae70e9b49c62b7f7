// What the window keeps from one run to the next: the judge's name, the threshold typed last,
// each dialog's folder and filter, the main window's place, and the review window's order and
// filter.
#include <QHeaderView>

#include "reviewfixture.h"

namespace velnor {
namespace {

class RememberedTest : public testing::ReviewFixture {
 protected:
  // Closes the window as the judge does and starts the program again in the same folder.
  void restart() {
    ASSERT_TRUE(window->close());
    window.reset();
    startWithoutFiles();
    window->show();
  }
};

TEST_F(RememberedTest, TheFirstRunStartsWithTheDesignedValues) {
  start();
  EXPECT_EQ(text("Edit3"), "");
  EXPECT_EQ(text("Edit6"), "0,12");
  window->findChild<StructuringPage*>()->showReview();
  EXPECT_EQ(list("reviewFilter")->currentIndex(), 0);
  EXPECT_EQ(candidates()->header()->sortIndicatorSection(), 0);
}

TEST_F(RememberedTest, TheNextRunStartsWhereTheJudgeLeftOff) {
  start();
  window->show();
  for (const char* made : {"texts", "saved"}) std::filesystem::create_directory(folder.file(made));
  openWith("Button3", QString::fromStdString(folder.write("texts/one.seg", "O gato dorme.\r\nA casa caiu.\r\n")));
  openWith("Button4",
           QString::fromStdString(folder.write("texts/two.seg", "Os gatos dormem na casa.\r\nA casa caiu ontem.\r\n")));
  QTest::keyClicks(edit("Edit3"), "Ana");
  edit("Edit6")->setText("0,2");
  leave("Edit6");
  platform.answerDialog(path("saved/rel.qor"), 1);  // the "*.*" filter
  click("Button12");
  window->move(QPoint(10, 20));
  const QPoint place = window->pos();
  window->findChild<StructuringPage*>()->showReview();
  candidates()->sortByColumn(1, Qt::DescendingOrder);
  chooseFilter(1);  // not yet annotated
  review()->close();

  restart();
  EXPECT_TRUE(platform.messages.empty());
  EXPECT_EQ(text("Edit3"), "Ana");
  EXPECT_EQ(text("Edit6"), "0,2");
  EXPECT_EQ(window->pos(), place);
  // Each dialog opens in its own folder with its own filter; one never used has none.
  platform.cancelDialog();
  click("Button12");
  EXPECT_EQ(platform.dialogs.back().objectName, "SaveDialog2");
  EXPECT_EQ(platform.dialogs.back().lastFolder, path("saved"));
  EXPECT_EQ(platform.dialogs.back().lastFilter, 1);
  platform.cancelDialog();
  click("Button3");
  EXPECT_EQ(platform.dialogs.back().lastFolder, path("texts"));
  platform.cancelDialog();
  click("Button14");
  EXPECT_EQ(platform.dialogs.back().lastFolder, "");
  // The review window comes back in the order and filter it was left in.
  openWith("Button3", path("texts/one.seg"));
  openWith("Button4", path("texts/two.seg"));
  window->findChild<StructuringPage*>()->showReview();
  EXPECT_EQ(list("reviewFilter")->currentIndex(), 1);
  EXPECT_EQ(candidates()->header()->sortIndicatorSection(), 1);
  EXPECT_EQ(candidates()->header()->sortIndicatorOrder(), Qt::DescendingOrder);
  EXPECT_EQ(cell("candidatesTable", 0, 0), "2 - 2");  // the highest score first
}

}  // namespace
}  // namespace velnor
