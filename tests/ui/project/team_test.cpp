// The navigator of a project with assignments: the judge's assigned pairs first and the others
// behind a filter, and the team view of every judge's finished marks, the coordinator's only view.
#include <QAbstractItemView>
#include <QCheckBox>
#include <QLabel>
#include <QTableView>

#include "core/common/sha256.h"
#include "core/project/project.h"
#include "ui/project/projectnavigator.h"
#include "ui/structuring/structuringpage.h"
#include "windowfixture.h"

namespace velnor {
namespace {

using testing::child;
using testing::readBytes;

const QString kCheck = QString::fromUtf8("\u2713");

// c1 holds a, b and c, c2 x and y. ana is assigned a - c and x - y, bia a - b, b - c and x - y.
class TeamTest : public testing::WindowTest {
 protected:
  std::string projectFile;

  void SetUp() override {
    start();
    window->show();
    Project project;
    project.name = "Chuvas";
    project.relationTypes = {"Elaboration"};
    for (const auto& [cluster, name] :
         {std::pair{"c1", "a.seg"}, {"c1", "b.seg"}, {"c1", "c.seg"}, {"c2", "x.seg"}, {"c2", "y.seg"}}) {
      const std::string text = std::string("Frase de ") + name + ".\r\n";
      std::filesystem::create_directories(folder.file(std::string("corpus/") + cluster + "/relations"));
      folder.write(std::string("corpus/") + cluster + "/" + name, text);
      if (project.clusters.empty() || project.clusters.back().name != cluster)
        project.clusters.push_back({cluster, {}});
      project.clusters.back().documents.push_back({name, sha256Hex(text)});
    }
    project.assignments = {{{"c1", "a.seg", "b.seg"}, {"bia"}},
                           {{"c1", "a.seg", "c.seg"}, {"ana"}},
                           {{"c1", "b.seg", "c.seg"}, {"bia"}},
                           {{"c2", "x.seg", "y.seg"}, {"ana", "bia"}}};
    projectFile = folder.write("corpus/velnor-project.json", projectFileText(project));
    // ana finished a - b (not hers); bia a - b and x - y; rui, assigned nothing, has relations only.
    folder.write("corpus/c1/relations/ana.progress.json", R"({"finished": [["a.seg", "b.seg"]]})");
    folder.write("corpus/c1/relations/bia.progress.json", R"({"finished": [["a.seg", "b.seg"]]})");
    folder.write("corpus/c2/relations/bia.progress.json", R"({"finished": [["x.seg", "y.seg"]]})");
    folder.write("corpus/c2/relations/rui.qor", "");
  }
  void openProjectAs(const QString& judge) {
    platform.textAnswers = {judge};
    platform.answerDialog(QString::fromStdString(projectFile));
    QApplication::setActiveWindow(window.get());
    memo("Memo1")->setFocus();
    QTest::keyClick(memo("Memo1"), Qt::Key_O, Qt::ControlModifier | Qt::ShiftModifier);
    ASSERT_TRUE(navigator()) << (platform.messages.empty() ? std::string("no navigator")
                                                           : platform.messages.back().text.toStdString());
  }
  ProjectNavigator* navigator() const { return window->findChild<StructuringPage*>()->navigator(); }
  QAbstractItemView* view(const char* name) const { return child<QAbstractItemView>(*navigator(), name); }
  QCheckBox* box(const char* name) const { return child<QCheckBox>(*navigator(), name); }
  static QString cell(QAbstractItemView* view, int row, int column) {
    return view->model()->index(row, column).data().toString();
  }
  static QStringList column(QAbstractItemView* view, int column) {
    QStringList cells;
    for (int r = 0; r < view->model()->rowCount(); ++r) cells.push_back(cell(view, r, column));
    return cells;
  }
  static QStringList headers(QAbstractItemView* view) {
    QStringList titles;
    for (int c = 0; c < view->model()->columnCount(); ++c)
      titles.push_back(view->model()->headerData(c, Qt::Horizontal).toString());
    return titles;
  }
};

TEST_F(TeamTest, TheCoordinatorSeesEveryJudgesFinishedMarksAndWhoIsAssigned) {
  openProjectAs("");
  EXPECT_EQ(navigator()->windowTitle(), QString::fromUtf8("Project Chuvas \u2014 the team"));
  QAbstractItemView* team = view("teamPairs");
  EXPECT_FALSE(team->isHidden());
  EXPECT_TRUE(view("projectPairs")->isHidden());
  EXPECT_TRUE(box("teamToggle")->isHidden());
  EXPECT_EQ(headers(team), QStringList({"Cluster", "Document pair", "Assigned to", "ana", "bia", "rui"}));
  EXPECT_EQ(column(team, 1), QStringList({"a.seg - b.seg", "a.seg - c.seg", "b.seg - c.seg", "x.seg - y.seg"}));
  EXPECT_EQ(column(team, 2), QStringList({"bia", "ana", "bia", "ana, bia"}));
  EXPECT_EQ(column(team, 3), QStringList({kCheck, "", "", ""}));      // ana
  EXPECT_EQ(column(team, 4), QStringList({kCheck, "", "", kCheck}));  // bia
  EXPECT_EQ(column(team, 5), QStringList({"", "", "", ""}));          // rui
  EXPECT_EQ(child<QLabel>(*navigator(), "projectTotals")->text(), "4 pairs, 3 judges");

  // The coordinator annotates nothing: Enter opens no pair, F7 marks none, no judge's name is set.
  team->setCurrentIndex(team->model()->index(1, 0));
  QTest::keyClick(team, Qt::Key_Return);
  QTest::keyClick(team, Qt::Key_F7);
  EXPECT_EQ(text("Edit4"), "");
  EXPECT_EQ(text("Edit3"), "");
  EXPECT_FALSE(std::filesystem::exists(folder.file("corpus/c1/relations/.progress.json")));
  EXPECT_TRUE(platform.messages.empty()) << platform.messages.back().text.toStdString();
}

TEST_F(TeamTest, AJudgesAssignedPairsComeFirstAndTheOthersShowOnlyWhenAskedFor) {
  openProjectAs("ana");
  QAbstractItemView* pairs = view("projectPairs");
  QCheckBox* others = box("showUnassigned");
  EXPECT_FALSE(others->isHidden());
  EXPECT_FALSE(others->isChecked());
  EXPECT_EQ(column(pairs, 1), QStringList({"a.seg - c.seg", "x.seg - y.seg"}));
  EXPECT_EQ(child<QLabel>(*navigator(), "projectTotals")->text(), "0 of 2 assigned pairs finished, 1 of 4 in all");
  // The judge's own columns are the ones without assignments.
  EXPECT_EQ(headers(pairs), QStringList({"Cluster", "Document pair", "Relations", "Annotated", "Finished"}));

  others->setChecked(true);
  EXPECT_EQ(column(pairs, 1), QStringList({"a.seg - c.seg", "x.seg - y.seg", "a.seg - b.seg", "b.seg - c.seg"}));
  // Whichever column sorts them, and either way, the assigned pairs stay first.
  auto* table = static_cast<QTableView*>(pairs);
  table->sortByColumn(ProjectPairsModel::PairColumn, Qt::DescendingOrder);
  EXPECT_EQ(column(pairs, 1), QStringList({"x.seg - y.seg", "a.seg - c.seg", "b.seg - c.seg", "a.seg - b.seg"}));
  table->sortByColumn(ProjectPairsModel::FinishedColumn, Qt::DescendingOrder);
  QStringList assignedFirst = column(pairs, 1).mid(0, 2);
  assignedFirst.sort();
  EXPECT_EQ(assignedFirst, QStringList({"a.seg - c.seg", "x.seg - y.seg"}));
  EXPECT_EQ(column(pairs, 1)[2], "a.seg - b.seg");  // finished, of the others
  table->sortByColumn(ProjectPairsModel::ClusterColumn, Qt::AscendingOrder);

  // Hidden again, F6 goes round the assigned pairs alone.
  others->setChecked(false);
  EXPECT_EQ(pairs->model()->rowCount(), 2);
  EXPECT_EQ(navigator()->nextUnfinished(), (ProjectPair{0, 0, 2}));
  navigator()->setCurrentPair({0, 0, 2});
  EXPECT_EQ(navigator()->nextUnfinished(), (ProjectPair{1, 0, 1}));
  navigator()->setCurrentPair({1, 0, 1});
  EXPECT_EQ(navigator()->nextUnfinished(), (ProjectPair{0, 0, 2}));

  // The team view, with the judge's own mark as soon as it is made.
  navigator()->toggleFinished();  // x - y
  EXPECT_EQ(child<QLabel>(*navigator(), "projectTotals")->text(), "1 of 2 assigned pairs finished, 2 of 4 in all");
  box("teamToggle")->setChecked(true);
  QAbstractItemView* team = view("teamPairs");
  EXPECT_FALSE(team->isHidden());
  EXPECT_TRUE(pairs->isHidden());
  EXPECT_EQ(column(team, 3), QStringList({kCheck, "", "", kCheck}));  // ana
  EXPECT_EQ(column(team, 4), QStringList({kCheck, "", "", kCheck}));  // bia
  box("teamToggle")->setChecked(false);
  EXPECT_FALSE(pairs->isHidden());
  EXPECT_TRUE(team->isHidden());
  EXPECT_EQ(headers(pairs), QStringList({"Cluster", "Document pair", "Relations", "Annotated", "Finished"}));
}

TEST_F(TeamTest, WithoutPairsAssignedToTheJudgeEveryPairShowsAsBefore) {
  openProjectAs("rui");
  EXPECT_TRUE(box("showUnassigned")->isHidden());
  EXPECT_EQ(view("projectPairs")->model()->rowCount(), 4);
  EXPECT_EQ(child<QLabel>(*navigator(), "projectTotals")->text(), "0 of 4 pairs finished");
}

}  // namespace
}  // namespace velnor
