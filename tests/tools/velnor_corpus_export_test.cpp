// velnor-corpus export and agree on a corpus with three judges: each judge's relations with
// both sentences, the consensus, the curated relations, the candidates no relation names, and
// the agreement figures of finished pairs, worked out by hand.
#include <gtest/gtest.h>

#include "corpusfixture.h"

namespace velnor {
namespace {

TEST_F(CorpusExportTest, EachJudgesRelationsWithBothSentencesAsTheirLinesStand) {
  const ToolRun exported = run({"export", "--jsonl", folder.file("all.jsonl"), corpus});
  ASSERT_EQ(exported.status, 0) << error();
  EXPECT_EQ(exported.out, "4 rows written to " + folder.file("all.jsonl") + "\n");
  EXPECT_NE(error().find("ana.qor: line 7: the record names no sentence"), std::string::npos) << error();
  const std::vector<nlohmann::json> expected = {
      row("c1", "a.seg", 1, a1, "b.seg", 1, b1, "Elaboration", "forward", {"ana"}),
      row("c1", "a.seg", 1, a1, "b.seg", 1, b1, "Elaboration", "forward", {"eva"}),  // Eva's repeat is one relation
      row("c1", "b.seg", 2, b2, "a.seg", 2, a2, "Summary", "backward", {"rui"}),
      row("c1", "a.seg", 1, a1, "c.seg", 1, c1, "Summary", "forward", {"ana"}),
  };
  EXPECT_EQ(jsonLines(readBytes(folder.file("all.jsonl"))), expected);

  ASSERT_EQ(run({"export", "--csv", folder.file("rui.csv"), "--judge", "rui", corpus}).status, 0) << error();
  EXPECT_EQ(readBytes(folder.file("rui.csv")),
            "cluster,source_document,source_sentence,source_text,target_document,target_sentence,target_text,type,"
            "direction,judges\r\nc1,b.seg,2,A casa caiu ontem.,a.seg,2,A casa caiu.,Summary,backward,rui\r\n");
  EXPECT_EQ(run({"export", "--csv", folder.file("x.csv"), "--judge", "nobody", corpus}).status, 1);
}

TEST_F(CorpusExportTest, TheConsensusAndTheCandidatesNoRelationNames) {
  // More than half of three judges: only Ana's and Eva's 1 - 1.
  ASSERT_EQ(run({"export", "--jsonl", folder.file("consensus.jsonl"), "--consensus", corpus}).status, 0) << error();
  EXPECT_EQ(
      jsonLines(readBytes(folder.file("consensus.jsonl"))),
      std::vector<nlohmann::json>{row("c1", "a.seg", 1, a1, "b.seg", 1, b1, "Elaboration", "forward", {"ana", "eva"})});

  // Ana finished a - b: its candidates 2 - 1 and 2 - 2 are hers without a relation; nobody
  // finished a - c, so none of its candidates are.
  ASSERT_EQ(run({"export", "--jsonl", folder.file("ana.jsonl"), "--judge", "ana", "--negatives", corpus}).status, 0)
      << error();
  EXPECT_EQ(jsonLines(readBytes(folder.file("ana.jsonl"))),
            (std::vector<nlohmann::json>{row("c1", "a.seg", 1, a1, "b.seg", 1, b1, "Elaboration", "forward", {"ana"}),
                                         row("c1", "a.seg", 2, a2, "b.seg", 1, b1, "", "", {"ana"}),
                                         row("c1", "a.seg", 2, a2, "b.seg", 2, b2, "", "", {"ana"}),
                                         row("c1", "a.seg", 1, a1, "c.seg", 1, c1, "Summary", "forward", {"ana"})}));
  // In the consensus a pair counts as finished only when every judge finished it.
  ASSERT_EQ(run({"export", "--jsonl", folder.file("c.jsonl"), "--consensus", "--negatives", corpus}).status, 0);
  EXPECT_EQ(jsonLines(readBytes(folder.file("c.jsonl"))).size(), 1u);
}

TEST_F(CorpusExportTest, TheCuratedRelationsOfTheClustersThatHaveThem) {
  // c1 has a curated file: 1 - 1 (recorded twice, one relation) and 2 - 2 backward; c2 has none.
  const std::string curated = corpus + "/c1/relations/curated.qor";
  folder.write("corpus/c1/relations/curated.qor", rec("a.seg", 1, "b.seg", 1, "Elaboration", "Curator") +
                                                      rec("b.seg", 2, "a.seg", 2, "Summary", "Curator") +
                                                      rec("a.seg", 1, "b.seg", 1, "Elaboration", "Curator"));
  const std::string header =
      "cluster,source_document,source_sentence,source_text,target_document,target_sentence,target_text,type,"
      "direction,judges\r\n";
  const ToolRun csv = run({"export", "--csv", folder.file("curated.csv"), "--curated", corpus});
  ASSERT_EQ(csv.status, 0) << error();
  EXPECT_EQ(csv.out, "2 rows written to " + folder.file("curated.csv") + "\n");
  EXPECT_EQ(error(), "velnor-corpus: 1 of 2 clusters have no relations/curated.qor and add nothing: c2\n");
  EXPECT_EQ(readBytes(folder.file("curated.csv")),
            header +
                "c1,a.seg,1,O gato dorme.,b.seg,1,Os gatos dormem na casa.,Elaboration,forward,curated\r\n"
                "c1,b.seg,2,A casa caiu ontem.,a.seg,2,A casa caiu.,Summary,backward,curated\r\n");

  // With --negatives, the candidates of the pairs every judge finished that no curated record
  // names: none while only Ana finished a - b; its 2 - 1 once Eva and Rui finished it too.
  const std::string jsonl = folder.file("curated.jsonl");
  const std::string a1b1 =
      R"({"cluster":"c1","source_document":"a.seg","source_sentence":1,"source_text":"O gato dorme.",)"
      R"("target_document":"b.seg","target_sentence":1,"target_text":"Os gatos dormem na casa.",)"
      R"("type":"Elaboration","direction":"forward","judges":["curated"]})"
      "\n";
  const std::string b2a2 =
      R"({"cluster":"c1","source_document":"b.seg","source_sentence":2,"source_text":"A casa caiu ontem.",)"
      R"("target_document":"a.seg","target_sentence":2,"target_text":"A casa caiu.",)"
      R"("type":"Summary","direction":"backward","judges":["curated"]})"
      "\n";
  const std::string a2b1 =
      R"({"cluster":"c1","source_document":"a.seg","source_sentence":2,"source_text":"A casa caiu.",)"
      R"("target_document":"b.seg","target_sentence":1,"target_text":"Os gatos dormem na casa.",)"
      R"("type":"","direction":"","judges":["curated"]})"
      "\n";
  ASSERT_EQ(run({"export", "--jsonl", jsonl, "--curated", "--negatives", corpus}).status, 0) << error();
  EXPECT_EQ(readBytes(jsonl), a1b1 + b2a2);
  folder.write("corpus/c1/relations/eva.progress.json", R"({"finished": [["a.seg", "b.seg"]]})");
  folder.write("corpus/c1/relations/rui.progress.json", R"({"finished": [["a.seg", "b.seg"]]})");
  ASSERT_EQ(run({"export", "--jsonl", jsonl, "--curated", "--negatives", corpus}).status, 0) << error();
  EXPECT_EQ(readBytes(jsonl), a1b1 + a2b1 + b2a2);

  // The curated file is no judge's: the judges' rows stay as they were.
  ASSERT_EQ(run({"export", "--jsonl", folder.file("all.jsonl"), corpus}).status, 0) << error();
  EXPECT_EQ(jsonLines(readBytes(folder.file("all.jsonl"))).size(), 4u);

  // No cluster with a curated file: a failure, and no file written.
  fs::remove(curated);
  const ToolRun none = run({"export", "--csv", folder.file("none.csv"), "--curated", corpus});
  EXPECT_EQ(none.status, 1);
  EXPECT_EQ(none.out, "");
  EXPECT_EQ(error(), "velnor-corpus: no cluster has curated relations (CLUSTER/relations/curated.qor)\n");
  EXPECT_FALSE(fileExists(folder.file("none.csv")));
}

TEST_F(CorpusExportTest, AgreeMeasuresFinishedPairsOnTheirCandidatesWithUnfinishedJudgesMissing) {
  // Eva finishes a - b too and adds Summary on 2 - 2; Rui finished nothing and is missing.
  folder.write("corpus/c1/relations/eva.qor",
               rec("a.seg", 1, "b.seg", 1, "Elaboration", "Eva") + rec("a.seg", 2, "b.seg", 2, "Summary", "Eva"));
  folder.write("corpus/c1/relations/eva.progress.json", R"({"finished": [["a.seg", "b.seg"]]})");
  // a - b is finished by Ana and Eva: its units are its candidates 1 - 1, 2 - 1 and 2 - 2 (Ana's
  // a.seg 9 names no sentence). Sets of types: {E}{E}, {}{}, {}{S}; Rui's Summary on 2 - 2 does
  // not count, he is missing there. Six ratings, {E} 2, {} 3, {S} 1; pairs within units
  // 2 + 2 + 0 = 4, over the categories 2 + 6 + 0 = 8: alpha = (5*4 - 8) / (6*5 - 8) = 12/22.
  // Counted as "no relation" instead, Rui would make it nine ratings and another figure.
  // Nobody finished the other pairs: no units.
  const ToolRun result = run({"agree", corpus});
  ASSERT_EQ(result.status, 0) << error();
  EXPECT_EQ(result.out,
            "unit rule: candidates of each finished document pair at threshold 0.12 and every annotated pair; a judge "
            "who has not finished a pair is missing on its units\n"
            "\n"
            "Krippendorff's alpha (nominal) over the sets of types:\n"
            "cluster   document pair  judges  units  alpha\n"
            "c1        a.seg - b.seg       2      3  0.545\n"
            "c1        (cluster)                  3  0.545\n"
            "c2        (cluster)                  0    n/a\n"
            "(corpus)                             3  0.545\n"
            "\n"
            // The pairs nobody finished are counted, not listed: three of the four; Ana and Eva
            // finished one of c1's three, Rui none.
            "document pairs not finished (no units, not in the table):\n"
            "judge          not finished\n"
            "(every judge)        3 of 4\n"
            "ana                  2 of 3\n"
            "eva                  2 of 3\n"
            "rui                  3 of 3\n"
            "\n"
            // Elaboration: both judges on 1 - 1, neither elsewhere. Summary: Eva alone on 2 - 2,
            // (5*4 - 5*4) / (6*5 - 5*4) = 0.
            "per type over the corpus (recorded it or not):\n"
            "type         alpha\n"
            "Elaboration  1.000\n"
            "Summary      0.000\n"
            "\n"
            // The same two judges rated every unit of a - b, of c1 and of the corpus. Ana's sets
            // {E}{}{}, Eva's {E}{}{S}: the same on 2 of 3 units, po = 2/3; by chance
            // pe = ({E} 1*1 + {} 2*1 + {S} 0*1) / 3^2 = 1/3, kappa = (2/3 - 1/3) / (1 - 1/3) = 0.5.
            // Ana recorded something on 1 unit of 3, Eva on 2.
            "per document pair, per cluster and over the corpus, among the judges who rated its units:\n"
            "\n"
            "c1  a.seg - b.seg: 2 judges, 3 units\n"
            "Cohen's kappa of each pair of judges, over the sets of types, on the units both rated:\n"
            "       ana    eva\n"
            "ana      -  0.500\n"
            "eva  0.500      -\n"
            "coverage:\n"
            "judge  units  recorded  share\n"
            "ana        3         1  0.333\n"
            "eva        3         2  0.667\n"
            "alpha per type (recorded it or not):\n"
            "type         alpha\n"
            "Elaboration  1.000\n"
            "Summary      0.000\n"
            "\n"
            "c1  (cluster): 2 judges, 3 units\n"
            "Cohen's kappa of each pair of judges, over the sets of types, on the units both rated:\n"
            "       ana    eva\n"
            "ana      -  0.500\n"
            "eva  0.500      -\n"
            "coverage:\n"
            "judge  units  recorded  share\n"
            "ana        3         1  0.333\n"
            "eva        3         2  0.667\n"
            "alpha per type (recorded it or not):\n"
            "type         alpha\n"
            "Elaboration  1.000\n"
            "Summary      0.000\n"
            "\n"
            "(corpus): 2 judges, 3 units\n"
            "Cohen's kappa of each pair of judges, over the sets of types, on the units both rated:\n"
            "       ana    eva\n"
            "ana      -  0.500\n"
            "eva  0.500      -\n"
            "coverage:\n"
            "judge  units  recorded  share\n"
            "ana        3         1  0.333\n"
            "eva        3         2  0.667\n"
            "\n"
            // Only 1 - 1 has one type from both finishers, in one direction.
            "direction, among the judges who finished each document pair, on the units where each of them "
            "recorded the same single type:\n"
            "cluster   document pair  units  agreeing  direction\n"
            "c1        a.seg - b.seg      1         1      1.000\n"
            "c1        (cluster)          1         1      1.000\n"
            "c2        (cluster)          0         0        n/a\n"
            "(corpus)                     1         1      1.000\n");

  const ToolRun json = run({"agree", "--json", corpus});
  ASSERT_EQ(json.status, 0) << error();
  const nlohmann::json figures = nlohmann::json::parse(json.out);
  EXPECT_EQ(figures["unit_rule"], "project candidates");
  const std::string added = R"("types": [{"type": "Elaboration", "alpha": 1.0}, {"type": "Summary", "alpha": 0.0}],
      "cohen_pairs": [{"judges": ["ana", "eva"], "units": 3, "observed": 0.6667, "expected": 0.3333, "kappa": 0.5}],
      "coverage": [{"judge": "ana", "units": 3, "recorded": 1, "share": 0.3333},
                   {"judge": "eva", "units": 3, "recorded": 2, "share": 0.6667}],
      "direction": {"units": 1, "agreeing": 1, "share": 1.0}})";
  EXPECT_EQ(figures["document_pairs"][0], nlohmann::json::parse(R"({"cluster": "c1", "pair": "a.seg - b.seg",
      "finished": true, "judges": 2, "units": 3, "alpha": 0.5455, )" +
                                                                added));
  EXPECT_EQ(figures["document_pairs"][1], nlohmann::json::parse(R"({"cluster": "c1", "pair": "a.seg - c.seg",
      "finished": false, "judges": 0, "units": 0, "alpha": null, "types": [], "cohen_pairs": [], "coverage": [],
      "direction": {"units": 0, "agreeing": 0, "share": null}})"));
  EXPECT_EQ(figures["clusters"][0],
            nlohmann::json::parse(R"({"cluster": "c1", "units": 3, "alpha": 0.5455, )" + added));
  EXPECT_EQ(figures["corpus"], nlohmann::json::parse(R"({"units": 3, "alpha": 0.5455, )" + added));
  // The members in the order they are written: those there before, then the added ones.
  const nlohmann::ordered_json ordered = nlohmann::ordered_json::parse(json.out);
  std::vector<std::string> members;
  for (const auto& member : ordered["document_pairs"][0].items()) members.push_back(member.key());
  EXPECT_EQ(members, (std::vector<std::string>{"cluster", "pair", "finished", "judges", "units", "alpha", "types",
                                               "cohen_pairs", "coverage", "direction"}));
  EXPECT_EQ(figures["not_finished"], nlohmann::json::parse(R"({"pairs": 3, "of": 4, "judges": [
      {"judge": "ana", "pairs": 2, "of": 3}, {"judge": "eva", "pairs": 2, "of": 3},
      {"judge": "rui", "pairs": 3, "of": 3}]})"));

  // Rui finishing a - b makes him a third rater: no relation on 1 - 1 and 2 - 1, Summary on
  // 2 - 2. Nine ratings, {E} 2, {} 5, {S} 2; pairs within units 2 + 6 + 2 = 10, over the
  // categories 2 + 20 + 2 = 24: alpha = (8*10 - 2*24) / (2 * (9*8 - 24)) = 1/3.
  folder.write("corpus/c1/relations/rui.progress.json", R"({"finished": [["a.seg", "b.seg"]]})");
  const ToolRun three = run({"agree", corpus});
  ASSERT_EQ(three.status, 0) << error();
  EXPECT_NE(three.out.find("\nc1        a.seg - b.seg       3      3  0.333\n"), std::string::npos) << three.out;
}

TEST_F(CorpusToolTest, AgreeGivesTheDirectionAmongTheJudgesWhoFinishedEachPairAsVelnorAgreeCountsIt) {
  makeCorpus();
  ASSERT_EQ(run({"init", corpus}).status, 0) << error();
  fs::create_directories(corpus + "/c1/relations");
  fs::create_directories(corpus + "/c2/relations");
  // a - b, finished by Ana and Eva:
  //   1 - 1  Elaboration a1 -> b1 from both: one type each, the same directions: agreeing;
  //   2 - 2  Summary, Ana a2 -> b2, Eva b2 -> a2: one type each, directions differ;
  //   1 - 2  Summary, Ana both ways, Eva a1 -> b2 only: directions differ;
  //   2 - 1  Ana Elaboration and Summary, Eva Elaboration: not one single type, not counted.
  //   3 units, 1 agreeing: 1/3.
  // a - c, finished by Ana alone: no two judges, no units (Eva's record there goes the other way
  // but she did not finish it). Rui finished nothing: his 1 - 1 backwards counts nowhere.
  // c2 x - y, finished by both: Summary x2 -> y1 from both: 1 of 1.
  // c1: 1 of 3 = 0.333; c2: 1.000; the corpus: 2 of 4 = 0.500.
  folder.write("corpus/c1/relations/ana.qor",
               rec("a.seg", 1, "b.seg", 1, "Elaboration") + rec("a.seg", 2, "b.seg", 2, "Summary") +
                   rec("a.seg", 1, "b.seg", 2, "Summary") + rec("b.seg", 2, "a.seg", 1, "Summary") +
                   rec("a.seg", 2, "b.seg", 1, "Elaboration") + rec("a.seg", 2, "b.seg", 1, "Summary") +
                   rec("a.seg", 1, "c.seg", 1, "Summary"));
  folder.write("corpus/c1/relations/eva.qor",
               rec("a.seg", 1, "b.seg", 1, "Elaboration", "Eva") + rec("b.seg", 2, "a.seg", 2, "Summary", "Eva") +
                   rec("a.seg", 1, "b.seg", 2, "Summary", "Eva") + rec("a.seg", 2, "b.seg", 1, "Elaboration", "Eva") +
                   rec("c.seg", 1, "a.seg", 1, "Summary", "Eva"));
  folder.write("corpus/c1/relations/rui.qor", rec("b.seg", 1, "a.seg", 1, "Elaboration", "Rui"));
  folder.write("corpus/c1/relations/ana.progress.json", R"({"finished": [["a.seg", "b.seg"], ["a.seg", "c.seg"]]})");
  folder.write("corpus/c1/relations/eva.progress.json", R"({"finished": [["a.seg", "b.seg"]]})");
  folder.write("corpus/c2/relations/ana.qor", rec("x.seg", 2, "y.seg", 1, "Summary"));
  folder.write("corpus/c2/relations/eva.qor", rec("x.seg", 2, "y.seg", 1, "Summary", "Eva"));
  folder.write("corpus/c2/relations/ana.progress.json", R"({"finished": [["x.seg", "y.seg"]]})");
  folder.write("corpus/c2/relations/eva.progress.json", R"({"finished": [["x.seg", "y.seg"]]})");

  const ToolRun result = run({"agree", corpus});
  ASSERT_EQ(result.status, 0) << error();
  const std::size_t at = result.out.find("\ndirection, among");
  ASSERT_NE(at, std::string::npos) << result.out;
  EXPECT_EQ(result.out.substr(at),
            "\ndirection, among the judges who finished each document pair, on the units where each of them "
            "recorded the same single type:\n"
            "cluster   document pair  units  agreeing  direction\n"
            "c1        a.seg - b.seg      3         1      0.333\n"
            "c1        a.seg - c.seg      0         0        n/a\n"
            "c1        (cluster)          3         1      0.333\n"
            "c2        x.seg - y.seg      1         1      1.000\n"
            "c2        (cluster)          1         1      1.000\n"
            "(corpus)                     4         2      0.500\n");
  // Only b - c is finished by nobody; Rui has no file in c2.
  EXPECT_NE(result.out.find("judge          not finished\n"
                            "(every judge)        1 of 4\n"
                            "ana                  1 of 4\n"
                            "eva                  2 of 4\n"
                            "rui                  3 of 3\n"),
            std::string::npos)
      << result.out;

  const ToolRun json = run({"agree", "--json", corpus});
  ASSERT_EQ(json.status, 0) << error();
  const nlohmann::json figures = nlohmann::json::parse(json.out);
  EXPECT_EQ(figures["document_pairs"][0]["direction"],
            nlohmann::json::parse(R"({"units": 3, "agreeing": 1, "share": 0.3333})"));
  EXPECT_EQ(figures["clusters"][1]["direction"], nlohmann::json::parse(R"({"units": 1, "agreeing": 1, "share": 1.0})"));
  EXPECT_EQ(figures["corpus"]["direction"], nlohmann::json::parse(R"({"units": 4, "agreeing": 2, "share": 0.5})"));
}

// agree and status set their JSON down cluster by cluster; what they print is still one
// document as dump(2) prints it, every scope in it.
TEST_F(CorpusExportTest, AgreeAndStatusPrintTheirJsonAsOneDocumentDumpedWhole) {
  for (const char* command : {"agree", "status"}) {
    const ToolRun json = run({command, "--json", corpus});
    ASSERT_EQ(json.status, 0) << error();
    const nlohmann::ordered_json document = nlohmann::ordered_json::parse(json.out);
    EXPECT_EQ(json.out, document.dump(2) + "\n") << command;
    EXPECT_EQ(document["clusters"].size(), 2u) << command;
  }
}

TEST_F(CorpusExportTest, AgreeGivesKappasCoverageAndAlphaPerTypeAmongTheJudgesWhoRatedEachScope) {
  // c1: Ana and Eva finish a - b (as above); Rui finishes a - c, whose one unit is Ana's
  // annotated 1 - 1, where Rui recorded nothing. c2: Ana and Rui finish x - y, whose units are
  // its candidate x 2 - y 1 and Rui's annotated x 1 - y 1.
  folder.write("corpus/c1/relations/eva.qor",
               rec("a.seg", 1, "b.seg", 1, "Elaboration", "Eva") + rec("a.seg", 2, "b.seg", 2, "Summary", "Eva"));
  folder.write("corpus/c1/relations/eva.progress.json", R"({"finished": [["a.seg", "b.seg"]]})");
  folder.write("corpus/c1/relations/rui.progress.json", R"({"finished": [["a.seg", "c.seg"]]})");
  fs::create_directories(corpus + "/c2/relations");
  folder.write("corpus/c2/relations/ana.qor", rec("x.seg", 2, "y.seg", 1, "Elaboration"));
  folder.write("corpus/c2/relations/rui.qor",
               rec("x.seg", 2, "y.seg", 1, "Elaboration", "Rui") + rec("x.seg", 1, "y.seg", 1, "Summary", "Rui"));
  for (const char* judge : {"ana", "rui"})
    folder.write("corpus/c2/relations/" + std::string(judge) + ".progress.json",
                 R"({"finished": [["x.seg", "y.seg"]]})");

  const ToolRun json = run({"agree", "--json", corpus});
  ASSERT_EQ(json.status, 0) << error();
  const nlohmann::json figures = nlohmann::json::parse(json.out);
  // x - y: Ana {} on x 1 - y 1 and {E} on x 2 - y 1, Rui {S} and {E}. Cohen: po = 1/2,
  // pe = ({} 1*0 + {E} 1*1 + {S} 0*1) / 2^2 = 1/4, kappa = (1/2 - 1/4) / (3/4) = 1/3. Alpha over
  // the sets: 4 ratings, {E} 2; pairs within units 2, over the categories 2:
  // (3*2 - 2) / (4*3 - 2) = 0.4. Elaboration agrees wholly; Summary: 1 of 4 ratings, pairs
  // within units 2, over the categories 6: (3*2 - 6) / (12 - 6) = 0.
  const nlohmann::json xy = nlohmann::json::parse(R"({"units": 2, "alpha": 0.4,
      "types": [{"type": "Elaboration", "alpha": 1.0}, {"type": "Summary", "alpha": 0.0}],
      "cohen_pairs": [{"judges": ["ana", "rui"], "units": 2, "observed": 0.5, "expected": 0.25, "kappa": 0.3333}],
      "coverage": [{"judge": "ana", "units": 2, "recorded": 1, "share": 0.5},
                   {"judge": "rui", "units": 2, "recorded": 2, "share": 1.0}],
      "direction": {"units": 1, "agreeing": 1, "share": 1.0}})");
  nlohmann::json pair = figures["document_pairs"][3], cluster = figures["clusters"][1];
  EXPECT_EQ(pair["pair"], "x.seg - y.seg");
  for (const char* member : {"cluster", "pair", "finished", "judges"}) pair.erase(member);
  EXPECT_EQ(pair, xy);
  EXPECT_EQ(cluster["cluster"], "c2");
  cluster.erase("cluster");
  EXPECT_EQ(cluster, xy);

  // a - c: Rui alone, on one unit: no pair of judges, no figure.
  EXPECT_EQ(figures["document_pairs"][1]["cohen_pairs"], nlohmann::json::array());
  EXPECT_EQ(figures["document_pairs"][1]["coverage"],
            nlohmann::json::parse(R"([{"judge": "rui", "units": 1, "recorded": 0, "share": 0.0}])"));
  EXPECT_EQ(figures["document_pairs"][1]["alpha"], nullptr);

  // c1: Rui rated no unit that Ana or Eva rated, so neither pair with him has a figure.
  EXPECT_EQ(figures["clusters"][0]["cohen_pairs"], nlohmann::json::parse(R"([
      {"judges": ["ana", "eva"], "units": 3, "observed": 0.6667, "expected": 0.3333, "kappa": 0.5},
      {"judges": ["ana", "rui"], "units": 0, "observed": null, "expected": null, "kappa": null},
      {"judges": ["eva", "rui"], "units": 0, "observed": null, "expected": null, "kappa": null}])"));

  // The corpus: 6 units, 5 of them rated twice. Alpha over the sets: a - b {E}{E}, {}{}, {}{S},
  // x - y {}{S}, {E}{E}: 10 ratings, {E} 4, {} 4, {S} 2; pairs within units 6, over the
  // categories 12 + 12 + 2 = 26: (9*6 - 26) / (90 - 26) = 28/64. Summary: 2 of 10 ratings,
  // pairs within units 6, over the categories 56 + 2: (54 - 58) / (90 - 58) = -1/8. Each judge's
  // units are those of the pairs the judge finished, in both clusters.
  EXPECT_EQ(figures["corpus"], nlohmann::json::parse(R"({"units": 6, "alpha": 0.4375,
      "types": [{"type": "Elaboration", "alpha": 1.0}, {"type": "Summary", "alpha": -0.125}],
      "cohen_pairs": [
        {"judges": ["ana", "eva"], "units": 3, "observed": 0.6667, "expected": 0.3333, "kappa": 0.5},
        {"judges": ["ana", "rui"], "units": 2, "observed": 0.5, "expected": 0.25, "kappa": 0.3333},
        {"judges": ["eva", "rui"], "units": 0, "observed": null, "expected": null, "kappa": null}],
      "coverage": [{"judge": "ana", "units": 5, "recorded": 2, "share": 0.4},
                   {"judge": "eva", "units": 3, "recorded": 2, "share": 0.6667},
                   {"judge": "rui", "units": 3, "recorded": 2, "share": 0.6667}],
      "direction": {"units": 2, "agreeing": 2, "share": 1.0}})"));

  // The table says the same with three decimals.
  const ToolRun table = run({"agree", corpus});
  ASSERT_EQ(table.status, 0) << error();
  EXPECT_NE(table.out.find("\nc1        a.seg - c.seg       1      1    n/a\n"), std::string::npos) << table.out;
  EXPECT_NE(table.out.find("\nc1  a.seg - c.seg: 1 judge, 1 unit\n"
                           "Cohen's kappa: no pair of judges\n"
                           "coverage:\n"
                           "judge  units  recorded  share\n"
                           "rui        1         0  0.000\n"
                           "\n"),
            std::string::npos)
      << table.out;
  EXPECT_NE(table.out.find("\nc2  x.seg - y.seg: 2 judges, 2 units\n"
                           "Cohen's kappa of each pair of judges, over the sets of types, on the units both rated:\n"
                           "       ana    rui\n"
                           "ana      -  0.333\n"
                           "rui  0.333      -\n"
                           "coverage:\n"
                           "judge  units  recorded  share\n"
                           "ana        2         1  0.500\n"
                           "rui        2         2  1.000\n"
                           "alpha per type (recorded it or not):\n"
                           "type         alpha\n"
                           "Elaboration  1.000\n"
                           "Summary      0.000\n"),
            std::string::npos)
      << table.out;
  const std::size_t corpusFigures = table.out.find("\n(corpus): ");
  EXPECT_EQ(table.out.substr(corpusFigures, table.out.find("\n\ndirection, ") + 1 - corpusFigures),
            "\n(corpus): 3 judges, 6 units\n"
            "Cohen's kappa of each pair of judges, over the sets of types, on the units both rated:\n"
            "       ana    eva    rui\n"
            "ana      -  0.500  0.333\n"
            "eva  0.500      -    n/a\n"
            "rui  0.333    n/a      -\n"
            "coverage:\n"
            "judge  units  recorded  share\n"
            "ana        5         2  0.400\n"
            "eva        3         2  0.667\n"
            "rui        3         2  0.667\n");
  EXPECT_NE(table.out.find("\n(corpus)                             6  0.438\n"), std::string::npos) << table.out;
  EXPECT_NE(table.out.find("\nSummary      -0.125\n"), std::string::npos) << table.out;
}

TEST_F(CorpusExportTest, NothingIsExportedFromAChangedSegmentation) {
  folder.write("corpus/c1/b.seg", "Uma frase nova.\r\nOs gatos dormem na casa.\r\nA casa caiu ontem.\r\n");
  EXPECT_EQ(run({"export", "--jsonl", folder.file("none.jsonl"), corpus}).status, 3);
  EXPECT_NE(error().find("c1/b.seg: the segmented text changed since the project was written; nothing was exported"),
            std::string::npos)
      << error();
  EXPECT_FALSE(fileExists(folder.file("none.jsonl")));
}

}  // namespace
}  // namespace velnor
