// Relation types at hand: each type's definition in the type list's tooltips and in the chooser
// (Ctrl+T), in the window's language, a project's own definitions over the installed ones, and
// Ctrl+1..9 on the nine types the judge used most in a project (the list's first nine outside one).
#include <QListWidget>

#include "core/common/sha256.h"
#include "core/project/project.h"
#include "core/relations/relations.h"
#include "platform/translations.h"
#include "ui/project/projectnavigator.h"
#include "ui/structuring/structuringpage.h"
#include "ui/widgets/typechooser.h"
#include "windowfixture.h"

namespace velnor {
namespace {

// Eleven types: two past the nine keys.
const char* const kTypes[] = {"Identity",    "Equivalence", "Subsumption", "Overlap",  "Contradiction", "Elaboration",
                              "Attribution", "Modality",    "Summary",     "Citation", "Fulfilment"};

class TypeDefinitionsTest : public testing::WindowTest {
 protected:
  void startWithTypes() {
    testing::Resources resources;
    resources.relations.clear();
    for (const char* type : kTypes) resources.relations += std::string(type) + "\r\n";
    start(resources);
    window->show();
  }
  StructuringPage* page() const { return window->findChild<StructuringPage*>(); }
  QString itemTip(int k) const { return list("ComboBox3")->itemData(k, Qt::ToolTipRole).toString(); }
  void keyInPage(int k, Qt::KeyboardModifiers modifiers = {}) {
    QApplication::setActiveWindow(window.get());
    memo("Memo1")->setFocus();
    QTest::keyClick(memo("Memo1"), static_cast<Qt::Key>(k), modifiers);
  }
  // The type each of Ctrl+1..9 chooses.
  QStringList keyedTypes() {
    QStringList chosen;
    for (int k = 0; k < 9; ++k) {
      keyInPage(Qt::Key_1 + k, Qt::ControlModifier);
      chosen << text("ComboBox3");
    }
    return chosen;
  }
  // The chooser's rows as "type|key|definition".
  QStringList chooserRows() {
    keyInPage(Qt::Key_T, Qt::ControlModifier);
    QStringList rows;
    for (QWidget* chooser : window->findChildren<QWidget*>("typeChooser")) {
      if (!chooser->isVisible()) continue;
      auto* items = chooser->findChild<QListWidget*>("typeChooserList");
      for (int k = 0; items && k < items->count(); ++k) {
        const QListWidgetItem* item = items->item(k);
        rows << item->text() + "|" + item->data(TypeChooser::kKeyRole).toString() + "|" +
                    item->data(TypeChooser::kDefinitionRole).toString();
        EXPECT_EQ(item->toolTip(), item->data(TypeChooser::kDefinitionRole).toString());
      }
      chooser->close();
    }
    return rows;
  }
};

TEST_F(TypeDefinitionsTest, TheListAndTheChooserShowEachTypesDefinitionAndKeyOutsideAProject) {
  folder.write(
      "relation-definitions.txt",
      "# ours\r\nIdentity\tThe same text.\r\nFulfilment\tWhat was expected happened.\r\nNone\tNot a type.\r\n");
  startWithTypes();
  EXPECT_EQ(itemTip(0), "The same text.");
  EXPECT_EQ(itemTip(10), "What was expected happened.");
  EXPECT_FALSE(list("ComboBox3")->itemData(1, Qt::ToolTipRole).isValid());  // no definition, no tip
  // The chosen type's definition over what the keys do, which the form's tooltip says.
  QComboBox* types = list("ComboBox3");
  const QString keys = "Ctrl+1 to Ctrl+9: choose the first to ninth type\nCtrl+T: any type by a few of its letters";
  types->setCurrentIndex(0);
  EXPECT_EQ(types->toolTip(), "Identity: The same text.\n\n" + keys);
  types->setCurrentIndex(1);
  EXPECT_EQ(types->toolTip(), keys);

  // Outside a project the keys choose the list's first nine, as ever.
  EXPECT_EQ(keyedTypes(), QStringList(std::begin(kTypes), std::begin(kTypes) + 9));
  const QStringList rows = chooserRows();
  ASSERT_EQ(rows.size(), 11);
  EXPECT_EQ(rows[0], "Identity|Ctrl+1|The same text.");
  EXPECT_EQ(rows[1], "Equivalence|Ctrl+2|");
  EXPECT_EQ(rows[8], "Summary|Ctrl+9|");
  EXPECT_EQ(rows[10], "Fulfilment||What was expected happened.");
}

TEST_F(TypeDefinitionsTest, TheWindowsLanguageChoosesItsDefinitionsAndTheInstalledOnesStandInForNone) {
  // No definitions beside the types: the installed folder's, of the window's language.
  testing::TempFolder installed;
  installed.write("relation-definitions.txt", "Identity\tThe same text.\n");
  installed.write("relation-definitions.pt_BR.txt", "Identity\tO mesmo texto.\n");
  platform.installed = QString::fromStdString(installed.path());
  startWithTypes();
  EXPECT_EQ(itemTip(0), "The same text.");
  ASSERT_TRUE(installTranslations(QLocale("pt_BR")));
  window.reset();
  startWithTypes();
  EXPECT_EQ(itemTip(0), QString::fromUtf8("O mesmo texto."));
  removeTranslations();
}

TEST_F(TypeDefinitionsTest, InAProjectTheKeysFollowTheJudgesUseAndItsDefinitionsWin) {
  folder.write("relation-definitions.txt", "Identity\tThe same text.\nContradiction\tThey conflict.\n");
  startWithTypes();
  // c1: a pair with three candidates; c2: the judge's records of before.
  Project project;
  project.name = "Chuvas";
  const std::vector<std::tuple<std::string, std::string, std::string>> documents = {
      {"c1", "a.seg", "O gato dorme.\r\nA casa caiu.\r\n"},
      {"c1", "b.seg", "Os gatos dormem na casa.\r\nA casa caiu ontem.\r\n"},
      {"c2", "x.seg", "Chuva forte.\r\nVento.\r\n"},
      {"c2", "y.seg", "Chuva forte ontem.\r\nVento forte.\r\n"}};
  for (const auto& [cluster, name, text] : documents) {
    std::filesystem::create_directories(folder.file("corpus/" + cluster + "/relations"));
    folder.write("corpus/" + cluster + "/" + name, text);
    if (project.clusters.empty() || project.clusters.back().name != cluster) project.clusters.push_back({cluster, {}});
    project.clusters.back().documents.push_back({name, sha256Hex(text)});
  }
  const std::string projectFile = folder.write("corpus/velnor-project.json", projectFileText(project));
  std::string records;
  for (const char* type : {"Summary", "Fulfilment", "Contradiction", "Fulfilment", "Summary", "Contradiction",
                           "Contradiction", "Not listed", "Not listed", "Not listed", "Not listed"})
    records += RelationRecord({"x.seg", "1", "y.seg", "1"}, type, "ana") + "\r\n";
  folder.write("corpus/c2/relations/ana.qor", records);
  folder.write("corpus/relation-definitions.txt", "Contradiction\tOurs: they conflict.\nSummary\tOurs: shorter.\n");

  platform.textAnswers = {QString("ana")};
  platform.answerDialog(QString::fromStdString(projectFile));
  keyInPage(Qt::Key_O, Qt::ControlModifier | Qt::ShiftModifier);
  ASSERT_TRUE(page()->navigator());
  // Contradiction 3, then Summary and Fulfilment 2 each in list order, then the rest in list order.
  const QStringList used = {"Contradiction", "Summary", "Fulfilment",  "Identity",   "Equivalence",
                            "Subsumption",   "Overlap", "Elaboration", "Attribution"};
  EXPECT_EQ(keyedTypes(), used);
  EXPECT_EQ(itemTip(4), "Ours: they conflict.");
  EXPECT_EQ(itemTip(0), "The same text.");  // named by the project's file: the installed one stays
  EXPECT_EQ(itemTip(8), "Ours: shorter.");
  const QStringList rows = chooserRows();
  ASSERT_EQ(rows.size(), 11);
  EXPECT_EQ(rows[4], "Contradiction|Ctrl+1|Ours: they conflict.");
  EXPECT_EQ(rows[10], "Fulfilment|Ctrl+3|");
  EXPECT_EQ(rows[7], "Modality||");

  // A key keeps its type while the judge works: Fulfilment twice more stays on Ctrl+3.
  auto* pairs = testing::child<QAbstractItemView>(*page()->navigator(), "projectPairs");
  pairs->setCurrentIndex(pairs->model()->index(0, 0));
  QTest::keyClick(pairs, Qt::Key_Return);
  ASSERT_TRUE(text("Edit4").endsWith("c1/a.seg"));
  for (const int candidate : {0, 1}) {
    list("ComboBox1")->setCurrentIndex(candidate);
    EXPECT_EQ(text("ComboBox3"), "");  // each new pair's type is the judge's to choose
    keyInPage(Qt::Key_3, Qt::ControlModifier);
    ASSERT_EQ(text("ComboBox3"), "Fulfilment");
    keyInPage(Qt::Key_Return, Qt::ControlModifier);
  }
  EXPECT_EQ(keyedTypes(), used);
  // Opened again, the project's keys follow the records as they stand now: Fulfilment 4 first.
  platform.answerDialog(QString::fromStdString(projectFile));
  keyInPage(Qt::Key_O, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_EQ(keyedTypes().mid(0, 4), (QStringList{"Fulfilment", "Contradiction", "Summary", "Identity"}));
}

}  // namespace
}  // namespace velnor
