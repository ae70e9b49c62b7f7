// velnor-agree run as a program: three judges' files against figures and a consensus worked
// out by hand, two judges of different encodings with ties, and its failures.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdio>
#include <map>

#include "core/relations/relations.h"
#include "interruptedwrite.h"
#include "tempfolder.h"
#include "toolrun.h"

namespace velnor {
namespace {

using testing::readBytes;
using testing::TempFolder;

using testing::ToolRun;

ToolRun run(const std::string& folder, const std::vector<std::string>& arguments) {
  return testing::runTool(VELNOR_AGREE, folder, arguments);
}

std::string rec(const std::string& sourceDocument, const std::string& sourceSegment, const std::string& targetDocument,
                const std::string& targetSegment, const std::string& type, const std::string& judge) {
  return RelationRecord({sourceDocument, sourceSegment, targetDocument, targetSegment}, type, judge) + "\r\n";
}

class AgreeToolTest : public ::testing::Test {
 protected:
  TempFolder folder;
  // The judges of the example in docs/command-line.md. Rui's file holds a line of no record (line 4), Eva's
  // breaks its lines with LF alone and has none after its last record.
  void SetUp() override {
    folder.write("ana.qor", rec("one.seg", "1", "two.seg", "1", "Elaboration", "Ana") +
                                rec("one.seg", "2", "two.seg", "3", "Equivalence", "Ana") +
                                rec("two.seg", "4", "one.seg", "3", "Summary", "Ana") +
                                rec("one.seg", "10", "two.seg", "5", "Elaboration", "Ana"));
    folder.write("rui.qor", rec("two.seg", "1", "one.seg", "1", "Elaboration", "Rui") +
                                "<R SDID=\"one.seg\" SSENT=\"9\">\r\n" +
                                rec("one.seg", "2", "two.seg", "3", "Equivalence", "Rui") +
                                rec("two.seg", "4", "one.seg", "3", "Summary", "Rui") +
                                rec("one.seg", "4", "two.seg", "6", "Contradiction", "Rui"));
    std::string eva = rec("one.seg", "1", "two.seg", "1", "Elaboration", "Eva") +
                      rec("one.seg", "2", "two.seg", "3", "Elaboration", "Eva") +
                      rec("two.seg", "4", "one.seg", "3", "Summary", "Eva") +
                      rec("one.seg", "10", "two.seg", "5", "Elaboration", "Eva") +
                      rec("one.seg", "10", "two.seg", "5", "Summary", "Eva");
    std::string lf;
    for (char c : eva.substr(0, eva.size() - 2))
      if (c != '\r') lf += c;
    folder.write("eva.qor", lf);
  }
  std::string stderrText() const { return readBytes(folder.file("stderr.txt")); }
  std::map<std::string, std::string> inputs() const {
    std::map<std::string, std::string> bytes;
    for (const char* name : {"ana.qor", "rui.qor", "eva.qor"}) bytes[name] = readBytes(folder.file(name));
    return bytes;
  }
};

TEST_F(AgreeToolTest, ThreeJudgesFiguresAndConsensusWorkedOutByHand) {
  const ToolRun result =
      run(folder.path(), {"--csv", "kappa.csv", "--consensus", "reference.qor", "ana.qor", "rui.qor", "eva.qor"});
  ASSERT_EQ(result.status, 0) << stderrText();
  EXPECT_EQ(stderrText(), "velnor-agree: rui.qor: line 4: not a relation record\n");

  // Units one 1-two 1, one 2-two 3, one 3-two 4, one 4-two 6, one 10-two 5; three judges.
  // Contradiction: Rui alone on one unit: P = (4 + 1/3) / 5 = 13/15, Pe = (1 + 14^2) / 15^2,
  //   kappa = (195 - 197) / (225 - 197) = -0.071.
  // Elaboration: all on the first unit, Eva alone on the second, Ana and Eva on the last:
  //   P = (3 + 2/3) / 5 = 11/15, 6 ones of 15 give Pe = 0.16 + 0.36 = 0.52, kappa = 4/9.
  // Equivalence: Ana and Rui on one unit: P = 13/15, Pe = (4 + 169) / 225, kappa = 22/52.
  // Summary: all on one unit, Eva on another: P = 13/15, Pe = (16 + 121) / 225, kappa = 58/88.
  // Any type: P_i = 1, 1/3, 1, 1/3, 0 (three different sets), P = 8/15; sets of 5, 3, 3, 2, 1
  //   and 1 ratings give Pe = 49/225, kappa = 71/176; each judge recorded something on 4 units.
  EXPECT_EQ(readBytes(folder.file("kappa.csv")),
            "row,type,units,ana.qor,rui.qor,eva.qor,observed,fleiss\r\n"
            "type,Contradiction,5,0,1,0,0.867,-0.071\r\n"
            "type,Elaboration,5,2,1,3,0.733,0.444\r\n"
            "type,Equivalence,5,1,1,0,0.867,0.423\r\n"
            "type,Summary,5,1,1,2,0.867,0.659\r\n"
            "any type,,5,4,4,4,0.533,0.403\r\n"
            // Added after the kappas. Alpha of Elaboration: 15 ratings, 6 ones; the pairs within
            // units sum_u,c n_uc(n_uc - 1) = 6 + 2 + 6 + 6 + 2 = 22, over the categories
            // 6*5 + 9*8 = 102: alpha = (14*22 - 2*102) / (2 * (15*14 - 102)) = 104/216.
            // Contradiction: (14*26 - 2*182) / ... = 0. Ana and Rui on sets of types: the same
            // set on 3 units of 5, chance (2*1 + 1*1 + 1*1 + 1*1) / 25 = 0.2, kappa 0.5.
            "unit rule,annotated\r\n"
            "alpha,Contradiction,5,0.0000\r\n"
            "alpha,Elaboration,5,0.4815\r\n"
            "alpha,Equivalence,5,0.4615\r\n"
            "alpha,Summary,5,0.6818\r\n"
            "alpha any type,,5,0.4432\r\n"
            "cohen,1,2,5,0.6000,0.2000,0.5000\r\n"
            "cohen,1,3,5,0.6000,0.2400,0.4737\r\n"
            "cohen,2,3,5,0.4000,0.1600,0.2857\r\n"
            "coverage,1,5,4,0.8000,4\r\n"
            "coverage,2,5,4,0.8000,4\r\n"
            "coverage,3,5,4,0.8000,5\r\n");

  // Two judges of three make a record; Rui's backward Elaboration and the lone records do not.
  // The unit of segment 10 comes last: segments sort as numbers.
  EXPECT_EQ(readBytes(folder.file("reference.qor")),
            "<R SDID=\"one.seg\" SSENT=\"1\" TDID=\"two.seg\" TSENT=\"1\">\r\n"
            "<RELATION TYPE=\"Elaboration\" JUDGE=\"consensus\"/>\r\n</R>\r\n"
            "<R SDID=\"one.seg\" SSENT=\"2\" TDID=\"two.seg\" TSENT=\"3\">\r\n"
            "<RELATION TYPE=\"Equivalence\" JUDGE=\"consensus\"/>\r\n</R>\r\n"
            "<R SDID=\"two.seg\" SSENT=\"4\" TDID=\"one.seg\" TSENT=\"3\">\r\n"
            "<RELATION TYPE=\"Summary\" JUDGE=\"consensus\"/>\r\n</R>\r\n"
            "<R SDID=\"one.seg\" SSENT=\"10\" TDID=\"two.seg\" TSENT=\"5\">\r\n"
            "<RELATION TYPE=\"Elaboration\" JUDGE=\"consensus\"/>\r\n</R>\r\n");

  // The table as docs/command-line.md shows it. Only units one 1-two 1 and one 3-two 4 have one same
  // type from everyone, and Rui's direction differs on the first.
  EXPECT_EQ(result.out,
            "judge  file     records  skipped lines  JUDGE\n"
            "    1  ana.qor        4              0  Ana\n"
            "    2  rui.qor        4              1  Rui\n"
            "    3  eva.qor        5              0  Eva\n"
            "\n"
            "type           units  judge 1  judge 2  judge 3  observed  Fleiss\n"
            "Contradiction      5        0        1        0     0.867  -0.071\n"
            "Elaboration        5        2        1        3     0.733   0.444\n"
            "Equivalence        5        1        1        0     0.867   0.423\n"
            "Summary            5        1        1        2     0.867   0.659\n"
            "any type           5        4        4        4     0.533   0.403\n"
            "\n"
            "direction: 0.500 (1 of 2 units where every judge recorded the same single type)\n"
            "\n"
            "unit rule: annotated (the segment pairs on which some judge recorded a relation)\n"
            "\n"
            "Krippendorff's alpha (nominal):\n"
            "type           units  alpha\n"
            "Contradiction      5  0.000\n"
            "Elaboration        5  0.481\n"
            "Equivalence        5  0.462\n"
            "Summary            5  0.682\n"
            "any type           5  0.443\n"
            "\n"
            "Cohen's kappa of each pair of judges, over the sets of types each recorded on a unit:\n"
            "         judge 1  judge 2  judge 3\n"
            "judge 1        -    0.500    0.474\n"
            "judge 2    0.500        -    0.286\n"
            "judge 3    0.474    0.286        -\n"
            "\n"
            "coverage:\n"
            "judge  units  recorded  share  records\n"
            "    1      5         4  0.800        4\n"
            "    2      5         4  0.800        4\n"
            "    3      5         4  0.800        5\n"
            "\n"
            "consensus: 4 records written to reference.qor, 0 ties\n");
}

TEST_F(AgreeToolTest, JsonHoldsTheSameFigures) {
  ASSERT_EQ(run(folder.path(), {"--json", "kappa.json", "ana.qor", "rui.qor", "eva.qor"}).status, 0) << stderrText();
  EXPECT_EQ(
      readBytes(folder.file("kappa.json")),
      "{\r\n"
      "  \"judges\": [\r\n"
      "    {\"file\": \"ana.qor\", \"names\": [\"Ana\"], \"records\": 4, \"skipped_lines\": 0},\r\n"
      "    {\"file\": \"rui.qor\", \"names\": [\"Rui\"], \"records\": 4, \"skipped_lines\": 1},\r\n"
      "    {\"file\": \"eva.qor\", \"names\": [\"Eva\"], \"records\": 5, \"skipped_lines\": 0}\r\n"
      "  ],\r\n"
      "  \"types\": [\r\n"
      "    {\"type\": \"Contradiction\", \"units\": 5, \"counts\": [0, 1, 0], \"observed\": 0.867, \"fleiss\": "
      "-0.071},\r\n"
      "    {\"type\": \"Elaboration\", \"units\": 5, \"counts\": [2, 1, 3], \"observed\": 0.733, \"fleiss\": "
      "0.444},\r\n"
      "    {\"type\": \"Equivalence\", \"units\": 5, \"counts\": [1, 1, 0], \"observed\": 0.867, \"fleiss\": "
      "0.423},\r\n"
      "    {\"type\": \"Summary\", \"units\": 5, \"counts\": [1, 1, 2], \"observed\": 0.867, \"fleiss\": 0.659}\r\n"
      "  ],\r\n"
      "  \"any_type\": {\"units\": 5, \"counts\": [4, 4, 4], \"observed\": 0.533, \"fleiss\": 0.403},\r\n"
      "  \"direction\": {\"units\": 2, \"agreeing\": 1, \"share\": 0.500},\r\n"
      "  \"unit_rule\": \"annotated\",\r\n"
      "  \"alpha\": {\"types\": [{\"type\": \"Contradiction\", \"units\": 5, \"alpha\": 0.0000}, "
      "{\"type\": \"Elaboration\", \"units\": 5, \"alpha\": 0.4815}, {\"type\": \"Equivalence\", \"units\": 5, "
      "\"alpha\": 0.4615}, {\"type\": \"Summary\", \"units\": 5, \"alpha\": 0.6818}], "
      "\"any_type\": {\"units\": 5, \"alpha\": 0.4432}},\r\n"
      "  \"cohen_pairs\": [\r\n"
      "    {\"judges\": [1, 2], \"units\": 5, \"observed\": 0.6000, \"expected\": 0.2000, \"kappa\": 0.5000},\r\n"
      "    {\"judges\": [1, 3], \"units\": 5, \"observed\": 0.6000, \"expected\": 0.2400, \"kappa\": 0.4737},\r\n"
      "    {\"judges\": [2, 3], \"units\": 5, \"observed\": 0.4000, \"expected\": 0.1600, \"kappa\": 0.2857}\r\n"
      "  ],\r\n"
      "  \"coverage\": [\r\n"
      "    {\"judge\": 1, \"units\": 5, \"recorded\": 4, \"share\": 0.8000, \"records\": 4},\r\n"
      "    {\"judge\": 2, \"units\": 5, \"recorded\": 4, \"share\": 0.8000, \"records\": 4},\r\n"
      "    {\"judge\": 3, \"units\": 5, \"recorded\": 4, \"share\": 0.8000, \"records\": 5}\r\n"
      "  ]\r\n"
      "}\r\n");
}

TEST_F(AgreeToolTest, UnitsFileSaysWhoRecordedWhatOnEveryUnit) {
  // Rui's Elaboration runs from two 1 to one 1: backward; Eva's two types on the last unit
  // share one cell; nobody's cell is filled by another's, and Ana and Eva left one 4 - two 6
  // empty: no relation.
  ASSERT_EQ(run(folder.path(), {"--units", "units.csv", "ana.qor", "rui.qor", "eva.qor"}).status, 0) << stderrText();
  EXPECT_EQ(readBytes(folder.file("units.csv")),
            "document 1,segment 1,document 2,segment 2,ana.qor,rui.qor,eva.qor,status\r\n"
            "one.seg,1,two.seg,1,Elaboration forward,Elaboration backward,Elaboration forward,direction differs\r\n"
            "one.seg,2,two.seg,3,Equivalence forward,Equivalence forward,Elaboration forward,types differ\r\n"
            "one.seg,3,two.seg,4,Summary backward,Summary backward,Summary backward,agree\r\n"
            "one.seg,4,two.seg,6,,Contradiction forward,,types differ\r\n"
            "one.seg,10,two.seg,5,Elaboration forward,,Elaboration forward; Summary forward,types differ\r\n");
}

TEST_F(AgreeToolTest, CandidatesOfATextPairCountAsUnitsOfNoRelation) {
  // At 0.5 without stop words or lemmas the candidates are 1-1 and 1-3 (Dice 2/3) and 2-2
  // (Dice 1). Both judges on 1-1, only Leo on 2-2, nobody on 1-3: three units, where the
  // default rule sees two. Sets of types: {E}{E}, {}{S}, {}{}: alpha = (5*4 - 8) / (30 - 8).
  folder.write("one.seg", "sol mar\r\nlua rio\r\npedra\r\n");
  folder.write("two.seg", "sol\r\nlua rio\r\nmar\r\n");
  folder.write("stoplist.txt", "");
  folder.write("lemmas.txt", "");
  folder.write("ida.qor", rec("one.seg", "1", "two.seg", "1", "E", "Ida"));
  folder.write("leo.qor",
               rec("two.seg", "1", "one.seg", "1", "E", "Leo") + rec("one.seg", "2", "two.seg", "2", "S", "Leo"));
  const ToolRun result =
      run(folder.path(), {"--csv", "k.csv", "--units", "units.csv", "--candidates", "one.seg", "two.seg", "--threshold",
                          "0,5", "--resources", folder.path(), "ida.qor", "leo.qor"});
  ASSERT_EQ(result.status, 0) << stderrText();
  // The units file has a row for each of the three units, the candidate nobody recorded in its
  // place in unit order; the same whichever text comes first.
  const std::string units =
      "document 1,segment 1,document 2,segment 2,ida.qor,leo.qor,status\r\n"
      "one.seg,1,two.seg,1,E forward,E backward,direction differs\r\n"
      "one.seg,1,two.seg,3,,,agree\r\n"
      "one.seg,2,two.seg,2,,S forward,types differ\r\n";
  EXPECT_EQ(readBytes(folder.file("units.csv")), units);
  ASSERT_EQ(run(folder.path(), {"--units", "swapped.csv", "--candidates", "two.seg", "one.seg", "--threshold", "0.5",
                                "--resources", folder.path(), "ida.qor", "leo.qor"})
                .status,
            0)
      << stderrText();
  EXPECT_EQ(readBytes(folder.file("swapped.csv")), units);
  EXPECT_EQ(readBytes(folder.file("k.csv")),
            "row,type,units,ida.qor,leo.qor,observed,fleiss,cohen\r\n"
            "type,E,3,1,1,1.000,1.000,1.000\r\n"
            "type,S,3,0,1,0.667,-0.200,0.000\r\n"
            "any type,,3,1,2,0.667,0.455,0.500\r\n"
            "unit rule,candidates\r\n"
            "alpha,E,3,1.0000\r\n"
            "alpha,S,3,0.0000\r\n"
            "alpha any type,,3,0.5455\r\n"
            "cohen,1,2,3,0.6667,0.3333,0.5000\r\n"
            "coverage,1,3,1,0.3333,1\r\n"
            "coverage,2,3,2,0.6667,2\r\n");
  EXPECT_NE(
      result.out.find("\nunit rule: candidates (the 3 candidates of one.seg and two.seg at threshold 0,5, and the "
                      "segment pairs on which some judge recorded a relation)\n"),
      std::string::npos)
      << result.out;

  // Without --candidates the same files have two units.
  ASSERT_EQ(run(folder.path(), {"--csv", "k.csv", "ida.qor", "leo.qor"}).status, 0) << stderrText();
  EXPECT_NE(readBytes(folder.file("k.csv")).find("any type,,2,1,2,0.500,"), std::string::npos);

  // Relations files in Windows-1252 name a document "s\xE3o.seg" that the command line names in
  // UTF-8: still the same document, and still three units.
  std::filesystem::rename(folder.file("one.seg"), folder.file("s\xC3\xA3o.seg"));
  folder.write("ida.qor", rec("s\xE3o.seg", "1", "two.seg", "1", "E", "Ida"));
  folder.write("leo.qor",
               rec("two.seg", "1", "s\xE3o.seg", "1", "E", "Leo") + rec("s\xE3o.seg", "2", "two.seg", "2", "S", "Leo"));
  ASSERT_EQ(run(folder.path(), {"--csv", "k.csv", "--units", "units.csv", "--candidates", "s\xC3\xA3o.seg", "two.seg",
                                "--threshold", "0,5", "--resources", folder.path(), "ida.qor", "leo.qor"})
                .status,
            0)
      << stderrText();
  EXPECT_NE(readBytes(folder.file("k.csv")).find("any type,,3,1,2,0.667,"), std::string::npos)
      << readBytes(folder.file("k.csv"));
  // The units file is UTF-8, whatever the records' encoding.
  EXPECT_EQ(readBytes(folder.file("units.csv")),
            "document 1,segment 1,document 2,segment 2,ida.qor,leo.qor,status\r\n"
            "s\xC3\xA3o.seg,1,two.seg,1,E forward,E backward,direction differs\r\n"
            "s\xC3\xA3o.seg,1,two.seg,3,,,agree\r\n"
            "s\xC3\xA3o.seg,2,two.seg,2,,S forward,types differ\r\n");
  std::filesystem::rename(folder.file("s\xC3\xA3o.seg"), folder.file("one.seg"));
  folder.write("ida.qor", rec("one.seg", "1", "two.seg", "1", "E", "Ida"));
  folder.write("leo.qor",
               rec("two.seg", "1", "one.seg", "1", "E", "Leo") + rec("one.seg", "2", "two.seg", "2", "S", "Leo"));

  // A text that cannot be read fails with its name.
  const ToolRun missing =
      run(folder.path(), {"--candidates", "one.seg", "none.seg", "--resources", folder.path(), "ida.qor", "leo.qor"});
  EXPECT_EQ(missing.status, 1);
  EXPECT_EQ(stderrText(), "velnor-agree: none.seg: File not found\n");
}

TEST_F(AgreeToolTest, TwoJudgesInTwoEncodingsWithTies) {
  // The same type and document in Windows-1252 and in UTF-8 are one: the consensus is UTF-8.
  folder.write("a.qor", rec("s\xE3o.seg", "2", "b.seg", "1", "Elabora\xE7\xE3o", "Ana") +
                            rec("s\xE3o.seg", "3", "b.seg", "2", "Summary", "Ana"));
  folder.write("b.qor", "\xEF\xBB\xBF" +
                            rec("b.seg", "1", "s\xC3\xA3o.seg", "2", "Elabora\xC3\xA7\xC3\xA3o", "Jo\xC3\xA3o") +
                            rec("s\xC3\xA3o.seg", "3", "b.seg", "2", "Elabora\xC3\xA7\xC3\xA3o", "Jo\xC3\xA3o"));
  const ToolRun result = run(folder.path(), {"a.qor", "b.qor", "--consensus", "c.qor"});
  ASSERT_EQ(result.status, 0) << stderrText();
  EXPECT_EQ(stderrText(), "");
  // b.seg sorts before s\xE3o.seg: Ana's record is backward, Jo\xE3o's forward; no same direction.
  EXPECT_EQ(readBytes(folder.file("c.qor")), "");
  const std::string out = result.out;
  EXPECT_NE(out.find("\n    2  b.qor        2              0  Jo\xC3\xA3o\n"), std::string::npos) << out;
  EXPECT_NE(out.find("type        units  judge 1  judge 2  observed  Fleiss  Cohen\n"), std::string::npos) << out;
  EXPECT_NE(out.find("direction: 0.000 (0 of 1 units"), std::string::npos) << out;
  EXPECT_NE(out.find("consensus: 0 records written to c.qor, 4 ties\n"
                     "tie: b.seg 1 - s\xC3\xA3o.seg 2, Elabora\xC3\xA7\xC3\xA3o, forward\n"
                     "tie: b.seg 1 - s\xC3\xA3o.seg 2, Elabora\xC3\xA7\xC3\xA3o, backward\n"
                     "tie: b.seg 2 - s\xC3\xA3o.seg 3, Elabora\xC3\xA7\xC3\xA3o, backward\n"
                     "tie: b.seg 2 - s\xC3\xA3o.seg 3, Summary, backward\n"
                     // Both judges chose the type on the first unit, each its own direction.
                     "split: b.seg 1 - s\xC3\xA3o.seg 2, Elabora\xC3\xA7\xC3\xA3o: forward b.qor; backward a.qor; "
                     "both among the ties\n"),
            std::string::npos)
      << out;

  // Three judges: two chose Elaboration on one unit in opposite directions, the third Summary.
  // No record has two judges, yet Elaboration has: both directions stay among the ties, with
  // the judges on each side, where they used to leave the consensus without a word.
  folder.write("c1.qor", rec("one.seg", "1", "two.seg", "1", "Elaboration", "Ana"));
  folder.write("c2.qor", rec("two.seg", "1", "one.seg", "1", "Elaboration", "Rui"));
  folder.write("c3.qor", rec("one.seg", "1", "two.seg", "1", "Summary", "Eva"));
  const ToolRun three = run(folder.path(), {"c1.qor", "c2.qor", "c3.qor", "--consensus", "c.qor"});
  ASSERT_EQ(three.status, 0) << stderrText();
  EXPECT_EQ(readBytes(folder.file("c.qor")), "");
  EXPECT_NE(three.out.find(
                "\nconsensus: 0 records written to c.qor, 2 ties\n"
                "tie: one.seg 1 - two.seg 1, Elaboration, forward\n"
                "tie: one.seg 1 - two.seg 1, Elaboration, backward\n"
                "split: one.seg 1 - two.seg 1, Elaboration: forward c1.qor; backward c2.qor; both among the ties\n"),
            std::string::npos)
      << three.out;

  // Agreed in both directions: written in UTF-8, the type as the UTF-8 file spells it.
  folder.write("a.qor", rec("b.seg", "1", "s\xE3o.seg", "2", "Elabora\xE7\xE3o", "Ana"));
  ASSERT_EQ(run(folder.path(), {"a.qor", "b.qor", "--consensus", "c.qor"}).status, 0) << stderrText();
  EXPECT_EQ(readBytes(folder.file("c.qor")),
            rec("b.seg", "1", "s\xC3\xA3o.seg", "2", "Elabora\xC3\xA7\xC3\xA3o", "consensus"));
}

TEST_F(AgreeToolTest, ConsensusOfWindows1252FilesStaysWindows1252) {
  folder.write("a.qor", rec("s\xE3o.seg", "1", "b.seg", "1", "Elabora\xE7\xE3o", "Ana"));
  folder.write("b.qor", rec("s\xE3o.seg", "1", "b.seg", "1", "Elabora\xE7\xE3o", "Rui"));
  ASSERT_EQ(run(folder.path(), {"--consensus", "c.qor", "a.qor", "b.qor"}).status, 0) << stderrText();
  EXPECT_EQ(readBytes(folder.file("c.qor")), rec("s\xE3o.seg", "1", "b.seg", "1", "Elabora\xE7\xE3o", "consensus"));
}

TEST_F(AgreeToolTest, FailsClearlyAndWritesNothing) {
  std::filesystem::create_directory(folder.file("sub"));
  std::filesystem::create_symlink("rui.qor", folder.file("link.qor"));
  std::filesystem::create_directory(folder.file("real"));
  std::filesystem::create_symlink("real", folder.file("lnk"));
  std::filesystem::create_symlink("made.csv", folder.file("dangling"));
  std::filesystem::create_symlink("loop", folder.file("loop"));
  const std::string longName(256, 'n');
  struct Case {
    std::vector<std::string> arguments;
    int status;
    std::string message;  // what standard error must hold
  };
  const std::vector<Case> cases = {
      {{}, 2, "expected two or more relations files, one per judge, got 0\nusage: velnor-agree"},
      {{"ana.qor"}, 2, "expected two or more relations files, one per judge, got 1"},
      {{"--bogus", "ana.qor", "rui.qor"}, 2, "unknown option --bogus"},
      {{"ana.qor", "rui.qor", "--csv"}, 2, "--csv needs a FILE"},
      {{"--json", "", "ana.qor", "rui.qor"}, 2, "--json needs a FILE"},
      {{"ana.qor", "rui.qor", "--candidates", "one.seg"}, 2, "--candidates needs TEXT1 and TEXT2"},
      {{"--units", "rui.qor", "ana.qor", "rui.qor"}, 2, "the units file rui.qor is the relations file rui.qor"},
      {{"--threshold", "0.5", "ana.qor", "rui.qor"}, 2, "--threshold goes with --candidates"},
      {{"--candidates", "a.seg", "b.seg", "--threshold", "x", "ana.qor", "rui.qor"}, 2, "--threshold: "},
      {{"ana.qor", ""}, 2, "a relations file needs a name"},
      {{"--consensus", "rui.qor", "ana.qor", "rui.qor"},
       2,
       "the consensus file rui.qor is the relations file rui.qor; writing it would overwrite it"},
      {{"--csv", "link.qor", "ana.qor", "rui.qor"}, 2, "the CSV file link.qor is the relations file rui.qor"},
      {{"--csv", "out.txt", "--json", "sub/../out.txt", "ana.qor", "rui.qor"},
       2,
       "the JSON file sub/../out.txt and the CSV file out.txt are one file"},
      {{"--csv", "/dev/null", "--consensus", "/dev/null", "ana.qor", "rui.qor"},
       2,
       "the consensus file /dev/null and the CSV file /dev/null are one file"},
      // One new file by two spellings: through a linked folder, through a link to a file to be.
      {{"--csv", "real/n.csv", "--json", "lnk/n.csv", "ana.qor", "rui.qor"},
       2,
       "the JSON file lnk/n.csv and the CSV file real/n.csv are one file"},
      {{"--csv", "lnk/../real/./n.csv", "--consensus", "real/n.csv", "ana.qor", "rui.qor"},
       2,
       "the consensus file real/n.csv and the CSV file lnk/../real/./n.csv are one file"},
      {{"--json", "dangling", "--consensus", "made.csv", "ana.qor", "rui.qor"},
       2,
       "the consensus file made.csv and the JSON file dangling are one file"},
      {{"--csv", "out.txt", "--json", folder.file("sub/../out.txt"), "ana.qor", "rui.qor"}, 2, "are one file"},
      {{"ana.qor", "missing.qor"}, 1, "velnor-agree: missing.qor: File not found\n"},
      {{"sub", "ana.qor"}, 1, "velnor-agree: sub: Not a regular file\n"},
      {{"--csv", "nowhere/k.csv", "ana.qor", "rui.qor"}, 1, "velnor-agree: nowhere/k.csv: File not found\n"},
      {{"--consensus", "sub", "ana.qor", "rui.qor"}, 1, "velnor-agree: sub: is a folder, not a file\n"},
      {{"--csv", "loop", "ana.qor", "rui.qor"}, 1, "velnor-agree: loop: too many levels of symbolic links\n"},
      {{"--json", longName, "ana.qor", "rui.qor"}, 1, "velnor-agree: " + longName + ": file name too long\n"},
      {{"ana.qor", longName}, 1, "velnor-agree: " + longName + ": file name too long\n"},
  };
  const auto before = inputs();
  for (const Case& c : cases) {
    const ToolRun result = run(folder.path(), c.arguments);
    const std::string name = c.arguments.empty() ? "no arguments" : c.arguments[0];
    EXPECT_EQ(result.status, c.status) << name;
    EXPECT_NE(stderrText().find(c.message), std::string::npos) << stderrText();
    if (c.status == 2) {
      EXPECT_EQ(result.out, "") << name;
    }
    EXPECT_EQ(inputs(), before) << name;
    EXPECT_FALSE(testing::fileExists(folder.file("out.txt"))) << name;
    EXPECT_FALSE(testing::fileExists(folder.file("real/n.csv"))) << name;
    EXPECT_FALSE(testing::fileExists(folder.file("made.csv"))) << name;
  }
}

TEST_F(AgreeToolTest, ShowsControlCharactersInFileNamesEscaped) {
  // A line break, a tab, the escape that starts a terminal's sequences, a C1 control (CSI)
  // and a backslash; no terminal sequence and no broken row reaches the table or the CSV.
  const std::string first = "a\nb\x1B[31m.qor", second = "tab\there\xC2\x9B\\.qor";
  std::filesystem::copy_file(folder.file("ana.qor"), folder.file(first));
  std::filesystem::copy_file(folder.file("eva.qor"), folder.file(second));
  const ToolRun result = run(folder.path(), {"--csv", "k.csv", "--consensus", "c\x1B.qor", first, second});
  ASSERT_EQ(result.status, 0) << stderrText();
  EXPECT_NE(result.out.find("\n    1  a\\nb\\x1B[31m.qor             4              0  Ana\n"
                            "    2  tab\\there\\u009B\\\\.qor        5              0  Eva\n"),
            std::string::npos)
      << result.out;
  EXPECT_NE(result.out.find("consensus: 3 records written to c\\x1B.qor, "), std::string::npos) << result.out;
  EXPECT_EQ(result.out.find_first_of("\t\x1B"), std::string::npos) << result.out;
  EXPECT_EQ(result.out.find("\xC2\x9B"), std::string::npos) << result.out;
  const std::string csv = readBytes(folder.file("k.csv"));
  EXPECT_EQ(csv.substr(0, csv.find("\r\n")),
            "row,type,units,a\\nb\\x1B[31m.qor,tab\\there\\u009B\\\\.qor,observed,fleiss,cohen");
}

TEST_F(AgreeToolTest, EndedWhileWritingItLeavesTheOldFileAndNoTemporaryFile) {
  // Both judges record the same 50,000 units: a consensus of about 6 MB.
  std::string records;
  for (int k = 1; k <= 50000; ++k) records += rec("one.seg", std::to_string(k), "two.seg", "1", "Elaboration", "Ana");
  folder.write("ana.qor", records);
  folder.write("rui.qor", records);
  const std::string old = "<R SDID=\"one.seg\" SSENT=\"1\" TDID=\"two.seg\" TSENT=\"1\">\r\n";
  const struct {
    int signal;
    bool namedTemporary;
  } cases[] = {{SIGINT, true}, {SIGTERM, true}, {SIGINT, false}, {SIGKILL, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << strsignal(c.signal) << (c.namedTemporary ? ", named" : ", unnamed"));
    if (!c.namedTemporary && !testing::hasUnnamedTemporaries(folder.path()))
      GTEST_SKIP() << "no unnamed temporary files on the test folder's file system";
    folder.write("c.qor", old);
    const testing::Interruption run = testing::interruptWhileWriting(
        VELNOR_AGREE, folder.path(), {"--consensus", "c.qor", "ana.qor", "rui.qor"}, c.signal, c.namedTemporary);
    ASSERT_TRUE(run.duringWrite) << "the run ended before its consensus was seen";
    ASSERT_TRUE(WIFSIGNALED(run.status));
    EXPECT_EQ(WTERMSIG(run.status), c.signal);
    EXPECT_EQ(testing::hiddenTemporaries(folder.path()), std::vector<std::string>{});
    EXPECT_EQ(readBytes(folder.file("c.qor")), old);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path()), {}), 6) << "only the files made here";
  }
}

TEST_F(AgreeToolTest, AnswersHelpAndVersion) {
  ToolRun result = run(folder.path(), {"--help"});
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(
      result.out.rfind("usage: velnor-agree [--csv FILE] [--json FILE] [--consensus FILE] QOR1 QOR2 [QOR...]\n", 0),
      0u);
  result = run(folder.path(), {"--version"});
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.out, "velnor-agree " VELNOR_VERSION "\n");
}

}  // namespace
}  // namespace velnor
