/*
 * Checks how definitions of relation types are read from tab-separated text, how definition files
 * are combined, and how types are ordered by use. The parser is tried on strings first, then the
 * reader on files in a temporary folder, where a language's file is chosen and a project's file is
 * laid over it. The shipped resources are then held against the shipped type list, so a type added
 * there needs a definition in both languages.
 */
#include "core/relations/relationdefinitions.h"

#include <gtest/gtest.h>

#include <sstream>

#include "tempfolder.h"

namespace velnor {
namespace {

// The parser keeps definitions for listed types alone, and the expected results use the spelling
// given here. The last entry has letters outside ASCII, for the rule on letter case.
const std::vector<std::string> kTypes = {"Identity", "Historical background", "Follow-up", "Modalidade ção"};

TEST(parseRelationDefinitions, ReadsTheListedTypesLineByLine) {
  struct Case {
    const char* what;
    std::string text;
    RelationDefinitions definitions;
    // Line numbers, counted from 1 with comments and blank lines included.
    std::vector<std::size_t> malformed;
  };
  const std::vector<Case> cases = {
      {"plain",
       "Identity\tThe same.\nFollow-up\tWhat happened next.\n",
       {{"Identity", "The same."}, {"Follow-up", "What happened next."}},
       {}},
      {"comments and blanks",
       "# about\n\n   \n  # indented comment\nIdentity\tThe same.\n",
       {{"Identity", "The same."}},
       {}},
      {"CR LF, CR and no final break",
       "Identity\tOne.\r\nFollow-up\tTwo.\rHistorical background\tThree.",
       {{"Identity", "One."}, {"Follow-up", "Two."}, {"Historical background", "Three."}},
       {}},
      {"named twice: the later wins", "Identity\tFirst.\nIdentity\tSecond.\n", {{"Identity", "Second."}}, {}},
      {"unknown types left out",
       "Translation\tAnother language.\nIdentity\tThe same.\n",
       {{"Identity", "The same."}},
       {}},
      {"blanks around, ASCII case, tab inside the definition",
       " historical BACKGROUND \t  Past events:\tcontext.  \n",
       {{"Historical background", "Past events:\tcontext."}},
       {}},
      {"byte-order mark and UTF-8",
       "\xEF\xBB\xBFModalidade ção\tSegundo alguém, talvez.\n",
       {{"Modalidade ção", "Segundo alguém, talvez."}},
       {}},
      {"UTF-8 letters match only as spelled", "modalidade ÇÃO\tNo.\n", {}, {}},
      {"malformed lines", "Identity\n\tNo name.\nFollow-up\t  \nIdentity\tKept.\n", {{"Identity", "Kept."}}, {1, 2, 3}},
  };
  for (const Case& c : cases) {
    const DefinitionsText parsed = parseRelationDefinitions(c.text, kTypes);
    EXPECT_EQ(parsed.definitions, c.definitions) << c.what;
    EXPECT_EQ(parsed.malformedLines, c.malformed) << c.what;
  }
}

TEST(readRelationDefinitions, TakesTheLanguagesFileAndTheProjectsOverTheInstalled) {
  testing::TempFolder folder;
  folder.write("relation-definitions.txt", "Identity\tThe same.\nFollow-up\tWhat happened next.\n");
  folder.write("relation-definitions.pt_BR.txt", "Identity\tO mesmo.\n");
  const std::string project = folder.write("project.txt", "# ours\r\nFollow-up\tOur own.\r\n");
  // With no language and no project file, the plain file alone counts.
  EXPECT_EQ(readRelationDefinitions(folder.path(), "", "", kTypes),
            (RelationDefinitions{{"Identity", "The same."}, {"Follow-up", "What happened next."}}));
  // The language's file replaces the English one whole.
  EXPECT_EQ(readRelationDefinitions(folder.path(), "pt_BR", "", kTypes),
            (RelationDefinitions{{"Identity", "O mesmo."}}));
  // A language without a file of its own, or only of its first part, falls back.
  EXPECT_EQ(readRelationDefinitions(folder.path(), "de_DE", "", kTypes).at("Identity"), "The same.");
  // This file is written just before the pt_PT check, which has no file of its own and so takes
  // the one for "pt".
  folder.write("relation-definitions.pt.txt", "Identity\tO mesmo (pt).\n");
  EXPECT_EQ(readRelationDefinitions(folder.path(), "pt_PT", "", kTypes).at("Identity"), "O mesmo (pt).");
  // The project's file wins for the types it names.
  EXPECT_EQ(readRelationDefinitions(folder.path(), "", project, kTypes),
            (RelationDefinitions{{"Identity", "The same."}, {"Follow-up", "Our own."}}));
  // Missing files define nothing, and fail nothing.
  EXPECT_EQ(readRelationDefinitions(folder.file("none"), "", folder.file("none.txt"), kTypes), RelationDefinitions{});
}

TEST(readRelationDefinitions, TheShippedFilesDefineEveryShippedTypeInBothLanguages) {
  std::vector<std::string> types;
  {
    // getline splits at LF, so the CR of a CR LF file is cut off by hand; left in, it would become
    // part of the type's name.
    std::istringstream lines(testing::readBytes(std::string(VELNOR_SHIPPED_RESOURCES) + "/relations.txt"));
    for (std::string line; std::getline(lines, line);)
      if (!line.empty()) types.push_back(line.back() == '\r' ? line.substr(0, line.size() - 1) : line);
  }
  // Without a lower bound, an empty or unread list would let the comparisons below pass with
  // nothing compared.
  ASSERT_GE(types.size(), 16u);
  for (const char* name : {"relation-definitions.txt", "relation-definitions.pt_BR.txt"}) {
    const DefinitionsText parsed =
        parseRelationDefinitions(testing::readBytes(std::string(VELNOR_SHIPPED_RESOURCES) + "/" + name), types);
    // Unknown types are left out and a repeated type counts once, so equal sizes mean that each
    // listed type has its definition.
    EXPECT_EQ(parsed.definitions.size(), types.size()) << name;
    EXPECT_TRUE(parsed.malformedLines.empty()) << name;
  }
}

TEST(typesByUse, PutsTheMostUsedFirstAndKeepsTheListOrderOtherwise) {
  const std::vector<std::string> list = {"A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K"};
  // The list has eleven types and nine come back, so J and K are cut when nothing has been used.
  EXPECT_EQ(typesByUse(list, {}), (std::vector<std::string>{"A", "B", "C", "D", "E", "F", "G", "H", "I"}));
  // K leads with 5, then C and J tie at 2 and keep their list order. Z is not in the list and is
  // ignored despite its 9, and B with 0 counts as unused. A, B, D, E, F and G then fill the nine
  // places.
  EXPECT_EQ(typesByUse(list, {{"K", 5}, {"C", 2}, {"J", 2}, {"Z", 9}, {"B", 0}}),
            (std::vector<std::string>{"K", "C", "J", "A", "B", "D", "E", "F", "G"}));
  EXPECT_EQ(typesByUse({"A", "B"}, {{"B", 1}}), (std::vector<std::string>{"B", "A"}));
}

}  // namespace
}  // namespace velnor
