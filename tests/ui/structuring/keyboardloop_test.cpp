// The judge's keyboard loop: a key for each direction and the type's default direction, no
// record from a type nobody chose, the walk to the candidates left after Include and F8,
// Ctrl+L, Escape in the review window, and the tab order of the relations box.
#include <QHeaderView>
#include <algorithm>
#include <iostream>
#include <map>
#include <numeric>

#include "core/common/sha256.h"
#include "core/project/project.h"
#include "reviewfixture.h"
#include "ui/structuring/relationseditor.h"
#include "ui/structuring/relationspanel.h"
#include "ui/structuring/structuringpage.h"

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
  for (const char* shown : {"Alt+Right: -->", "Alt+Left: <--", "Alt+Down: None", "Ctrl+D"})
    EXPECT_TRUE(direction->toolTip().contains(shown)) << shown;
  for (const char* shown : {"F8:", "Ctrl+L:"}) EXPECT_TRUE(list("ComboBox1")->toolTip().contains(shown)) << shown;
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

TEST_F(LoopTest, ABoxComesUpOverTheWindowTheJudgeWorksIn) {
  // Include from the review window with no type chosen: the box is the review window's.
  showReview();
  QApplication::setActiveWindow(review());
  list("reviewFilter")->setFocus();
  key(Qt::Key_Return, Qt::ControlModifier);
  ASSERT_FALSE(platform.messages.empty());
  EXPECT_EQ(platform.messages.back().parent, review());
  // From the main window, the main window's.
  QApplication::setActiveWindow(window.get());
  key(Qt::Key_Return, Qt::ControlModifier);
  EXPECT_EQ(platform.messages.back().parent, window.get());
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

// The loop the judge's guide teaches, measured: a project of three document pairs, twelve
// relation types, twenty relations, every key press counted.
class MeasuredLoopTest : public testing::WindowTest {
 protected:
  const std::vector<std::string> types = {
      "Identity",  "Equivalence", "Subsumption",     "Overlap", "Contradiction", "Elaboration", "Historical background",
      "Follow-up", "Attribution", "Indirect speech", "Summary", "Citation"};
  std::string projectFile;
  int keys = 0;

  void SetUp() override {
    testing::Resources resources;
    resources.relations.clear();
    for (const std::string& type : types) resources.relations += type + "\r\n";
    start(resources);  // the window's type list
    window->show();
    const std::vector<const char*> first = {"O gato dorme na casa.", "A casa caiu ontem.", "Chuva forte na cidade.",
                                            "O rio subiu na noite."};
    const std::vector<const char*> second = {"Os gatos dormem na casa velha.", "A casa velha caiu na rua.",
                                             "Chuva forte ontem na cidade.", "O rio subiu com a chuva na noite."};
    Project project;
    project.name = "Medida";
    project.threshold = 0.12;
    project.relationTypes = types;
    for (const char* cluster : {"c1", "c2", "c3"}) {
      project.clusters.push_back({cluster, {}});
      std::filesystem::create_directories(folder.file(std::string("corpus/") + cluster));
      for (const auto& [name, lines] : {std::pair{"a.seg", &first}, std::pair{"b.seg", &second}}) {
        std::string text;
        for (const char* line : *lines) text += std::string(line) + "\r\n";
        folder.write(std::string("corpus/") + cluster + "/" + name, text);
        project.clusters.back().documents.push_back({name, sha256Hex(text)});
      }
    }
    projectFile = folder.write("corpus/velnor-project.json", projectFileText(project));
  }
  // One key press, where the focus is, counted.
  void press(int k, Qt::KeyboardModifiers modifiers = {}) {
    QWidget* at = QApplication::focusWidget();
    ASSERT_TRUE(at);
    QTest::keyClick(at, static_cast<Qt::Key>(k), modifiers);
    ++keys;
  }
  void typeLetters(const QString& letters) {
    for (QChar letter : letters) {
      QWidget* at = QApplication::focusWidget();
      ASSERT_TRUE(at);
      QTest::keyClick(at, letter.toLatin1());
      ++keys;
    }
  }
  // The fewest first letters of a type that the chooser lists it first for.
  QString firstLetters(const std::string& type) const {
    const QString name = QString::fromStdString(type);
    const QStringList listed = items("ComboBox3");
    for (int n = 1; n < name.size(); ++n) {
      const auto first = std::find_if(listed.begin(), listed.end(), [&](const QString& other) {
        return other.startsWith(name.left(n), Qt::CaseInsensitive);
      });
      if (first != listed.end() && *first == name) return name.left(n);
    }
    return name;
  }
  // The candidate's segment numbers, from the pair list's item.
  std::pair<int, int> candidate(int index) const {
    const QStringList numbers = list("ComboBox1")->itemText(index).split(" - ");
    return {numbers.value(0).toInt(), numbers.value(1).toInt()};
  }
};

TEST_F(MeasuredLoopTest, TwentyRelationsTakeAMedianOfAtMostThreeKeysAndNoneIsWrong) {
  using Direction = RelationDirection;
  struct Relation {
    int candidate;  // in list order
    const char* type;
    Direction direction;
  };
  // What the judge means to record on each document pair: candidates skipped, two relations on
  // one pair, both directions, types past the ninth.
  const std::vector<std::vector<Relation>> plan = {
      {{0, "Elaboration", Direction::Forward},
       {1, "Summary", Direction::Backward},
       {1, "Equivalence", Direction::None},
       {2, "Citation", Direction::Forward},
       {4, "Overlap", Direction::None},
       {5, "Follow-up", Direction::Backward},
       {6, "Identity", Direction::None}},
      {{0, "Subsumption", Direction::Forward},
       {1, "Contradiction", Direction::None},
       {2, "Elaboration", Direction::Backward},
       {3, "Indirect speech", Direction::Forward},
       {4, "Attribution", Direction::Forward},
       {6, "Historical background", Direction::Forward},
       {7, "Equivalence", Direction::None}},
      {{0, "Overlap", Direction::None},
       {1, "Elaboration", Direction::Forward},
       {2, "Follow-up", Direction::Forward},
       {2, "Summary", Direction::Backward},
       {3, "Identity", Direction::None},
       {5, "Contradiction", Direction::None}},
  };
  // Letters for the quick type chooser that pick the type first.
  const std::map<std::string, QString> letters = {{"Indirect speech", "ind"}, {"Summary", "summ"}, {"Citation", "cit"}};

  platform.answerDialog(QString::fromStdString(projectFile));
  platform.textAnswers = {QString("ana")};
  QApplication::setActiveWindow(window.get());
  memo("Memo1")->setFocus();
  QTest::keyClick(memo("Memo1"), Qt::Key_O, Qt::ControlModifier | Qt::ShiftModifier);  // the project, once
  ASSERT_EQ(text("Edit3"), "ana");

  std::vector<int> perRelation;
  for (std::size_t d = 0; d < plan.size(); ++d) {
    QApplication::setActiveWindow(window.get());
    if (d > 0) press(Qt::Key_F7);  // the pair before is finished
    press(Qt::Key_F6);             // the next pair not finished
    ASSERT_TRUE(text("Edit4").endsWith(QString("c%1/a.seg").arg(d + 1))) << text("Edit4").toStdString();
    if (d == 0) press(Qt::Key_L, Qt::ControlModifier);  // the focus to the loop's controls
    ASSERT_GE(list("ComboBox1")->count(), 8);
    std::string intended;
    for (const Relation& relation : plan[d]) {
      // To the pair: Include walked on to the next without a relation; F3 / Shift+F3 from there.
      for (int at = list("ComboBox1")->currentIndex(); at != relation.candidate;) {
        const int before = at;
        press(Qt::Key_F3, at < relation.candidate ? Qt::NoModifier : Qt::ShiftModifier);
        at = list("ComboBox1")->currentIndex();
        ASSERT_NE(at, before);
      }
      // The type: Ctrl+1 ... Ctrl+9 on the nine the judge used most in the project, else the
      // chooser's letters and Enter.
      const QStringList keyed = window->findChild<StructuringPage*>()->relationsPanel().keyedTypes();
      const int k = static_cast<int>(keyed.indexOf(QString::fromUtf8(relation.type)));
      if (k >= 0) {
        press(Qt::Key_1 + k, Qt::ControlModifier);
      } else {
        press(Qt::Key_T, Qt::ControlModifier);
        typeLetters(letters.count(relation.type) ? letters.at(relation.type) : firstLetters(relation.type));
        press(Qt::Key_Return);
      }
      ASSERT_EQ(text("ComboBox3"), relation.type)
          << items("ComboBox3").join("|").toStdString() << " focus "
          << (QApplication::focusWidget() ? QApplication::focusWidget()->objectName().toStdString() : "none");
      // The direction, when the type's is not the one meant.
      if (relation.direction != defaultDirection(relation.type))
        press(relation.direction == Direction::Backward  ? Qt::Key_Left
              : relation.direction == Direction::Forward ? Qt::Key_Right
                                                         : Qt::Key_Down,
              Qt::AltModifier);
      press(Qt::Key_Return, Qt::ControlModifier);
      perRelation.push_back(keys);
      keys = 0;
      const auto [i, j] = candidate(relation.candidate);
      intended +=
          RelationRecord(orientRelation(relation.direction, "a.seg", "b.seg", {std::to_string(i), std::to_string(j)}),
                         relation.type, "ana") +
          "\r\n";
    }
    EXPECT_TRUE(platform.messages.empty()) << platform.messages.back().text.toStdString();
    // Every record in the judge's file is the one meant, and nothing else is there.
    const std::string file = folder.file("corpus/c" + std::to_string(d + 1) + "/relations/ana.qor");
    QTRY_COMPARE_WITH_TIMEOUT(testing::readBytes(file), intended, 3000);
  }
  ASSERT_EQ(perRelation.size(), 20u);
  std::vector<int> sorted = perRelation;
  std::sort(sorted.begin(), sorted.end());
  const double median = (sorted[9] + sorted[10]) / 2.0;
  const double mean = std::accumulate(sorted.begin(), sorted.end(), 0.0) / 20;
  std::cout << "keys per relation: median " << median << ", mean " << mean << ", from " << sorted.front() << " to "
            << sorted.back() << "\n";
  EXPECT_LE(median, 3.0);
}

}  // namespace
}  // namespace velnor
