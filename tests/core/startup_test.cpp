/*
 * Puts a temporary folder with a chosen subset of relations.txt, stoplist.txt and lemmas.txt
 * behind a fresh working state, runs the start-up sequence on it, and checks both the state and
 * the returned result. The threshold text is parsed first, then relations, stop list and lemmas
 * are read in that order. A failure is returned as text in the result, and what earlier steps
 * loaded stays in the state, so each case can tell how far the run got.
 */
#include "core/startup.h"

#include <gtest/gtest.h>

#include "testfiles.h"

namespace velnor {
namespace {

using testing::TempFolder;

struct StartUpFixture {
  TempFolder folder;
  WorkingState state;
  StartUpFixture(bool relations, bool stoplist, bool lemmas) {
    state.StartDir = folder.path();
    // The text mixes a blank line, blanks around a word and a last line without a break, so the
    // expected types show that the reader skips the first, strips leading blanks, keeps trailing
    // ones and accepts the last.
    if (relations) folder.write("relations.txt", "Elaboration\r\n\r\n  Contradiction  \r\nEquivalence");
    if (stoplist) folder.write("stoplist.txt", "o\r\na\r\nde \r\n");
    if (lemmas) folder.write("lemmas.txt", "casas,casa\r\n");
  }
};

TEST(RunStartUp, ReadsEverythingWhenAllIsThere) {
  StartUpFixture f(true, true, true);
  // Both flags start at 1 so that the later checks for 0 prove the run resets them.
  f.state.RelationsModified = f.state.Text1Loaded = 1;
  StartUpResult result = RunStartUp(f.state, "0,12", ',');
  EXPECT_FALSE(result.failure);
  EXPECT_EQ(f.state.Threshold, 0.12);
  EXPECT_EQ(f.state.RelationsModified, 0);
  EXPECT_EQ(f.state.Text1Loaded, 0);
  EXPECT_EQ(result.relationTypes, (std::vector<std::string>{"Elaboration", "Contradiction  ", "Equivalence"}));
  EXPECT_TRUE(result.relationTypesComplete);
  // Entries are numbered from 1, so three words leave the next free index at 4 and the last word
  // at index 3.
  EXPECT_EQ(f.state.StopList.table.NextFree, 4);
  EXPECT_EQ(f.state.StopList.table.Entries[3], "de ");
  EXPECT_TRUE(f.state.StopList.IsStopWord("a"));
  EXPECT_EQ(f.state.LemmaTable.LemmaOf("casas"), "casa");
}

TEST(RunStartUp, AFailureEndsTheSequenceWhereItHappens) {
  struct Case {
    const char* name;
    bool relations, stoplist, lemmas;
    const char* threshold;
    const char* failure;
    double threshold_value;
    std::size_t types;
    bool typesComplete;
    int stopNextFree;
    bool lemmasLoaded;
  };
  // The expected columns grow with the order of the steps: a missing stop list still leaves three
  // relation types, and missing lemmas also leave the stop list filled, with NextFree at 4.
  const std::vector<Case> cases = {
      {"threshold", true, true, true, "0.12", "'0.12' is not a valid floating point value", 0.0, 0, false, 0, false},
      {"relations.txt missing", false, true, true, "0,12", "File not found", 0.12, 0, false, 0, false},
      {"stoplist.txt missing", true, false, true, "0,12", "File not found", 0.12, 3, true, 0, false},
      {"lemmas.txt missing", true, true, false, "0,12", "File not found", 0.12, 3, true, 4, false},
  };
  for (const Case& c : cases) {
    StartUpFixture f(c.relations, c.stoplist, c.lemmas);
    StartUpResult result = RunStartUp(f.state, c.threshold, ',');
    ASSERT_TRUE(result.failure) << c.name;
    EXPECT_EQ(*result.failure, c.failure) << c.name;
    EXPECT_EQ(f.state.Threshold, c.threshold_value) << c.name;
    EXPECT_EQ(result.relationTypes.size(), c.types) << c.name;
    EXPECT_EQ(result.relationTypesComplete, c.typesComplete) << c.name;
    EXPECT_EQ(f.state.StopList.table.NextFree, c.stopNextFree) << c.name;
    EXPECT_EQ(f.state.LemmaTable.LemmaOf("casas"), c.lemmasLoaded ? "casa" : "casas") << c.name;
  }
}

TEST(RunStartUp, ReadsFromTheStartDirectoryOnly) {
  StartUpFixture f(true, true, true);
  TempFolder elsewhere;
  f.state.StartDir = elsewhere.path();
  StartUpResult result = RunStartUp(f.state, "0,12", ',');
  ASSERT_TRUE(result.failure);
  EXPECT_EQ(*result.failure, "File not found");
}

TEST(RunStartUp, CutsAnOversizedStopListAndGoesOn) {
  StartUpFixture f(true, false, true);
  std::string words;
  for (int i = 0; i < 10005; ++i) words += "w" + std::to_string(i) + "\n";
  f.folder.write("stoplist.txt", words);
  StartUpResult result = RunStartUp(f.state, "0,12", ',');
  EXPECT_FALSE(result.failure);
  ASSERT_EQ(result.cuts.size(), 1u);
  EXPECT_EQ(result.cuts[0].fileName, f.folder.file("stoplist.txt"));
  EXPECT_EQ(result.cuts[0].firstLineLeftOut, 10001u);
  EXPECT_EQ(f.state.StopList.table.NextFree, 10001);
  EXPECT_TRUE(f.state.StopList.IsStopWord("w9999"));
  EXPECT_FALSE(f.state.StopList.IsStopWord("w10000"));
  EXPECT_EQ(f.state.LemmaTable.LemmaOf("casas"), "casa");  // the lemmas were still read
}

}  // namespace
}  // namespace velnor
