// velnor-corpus run as a program on small corpora made here: init (raw texts and .seg, UTF-8
// and Windows-1252), its refusals, status figures worked out by hand, a changed segmentation,
// and the reports of pairs against velnor-pairs.
#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>

#include "core/project/curation.h"
#include "core/relations/relations.h"
#include "core/common/sha256.h"
#include "tempfolder.h"
#include "toolrun.h"

namespace velnor {
namespace {

using testing::fileExists;
using testing::readBytes;
using testing::TempFolder;
using testing::ToolRun;
namespace fs = std::filesystem;

std::string rec(const char* source, int s, const char* target, int t, const char* type, const char* judge = "Ana") {
  return RelationRecord({source, std::to_string(s), target, std::to_string(t)}, type, judge) + "\r\n";
}

class CorpusToolTest : public ::testing::Test {
 protected:
  TempFolder folder;
  std::string corpus, resources;

  void SetUp() override {
    resources = folder.file("resources");
    corpus = folder.file("corpus");
    fs::create_directories(resources);
    folder.write("resources/relations.txt", "Elaboration\r\nSummary\r\n");
    folder.write("resources/stoplist.txt", "o\r\na\r\nde\r\n");
    folder.write("resources/lemmas.txt", "casas,casa\r\ngatos,gato\r\n");
  }
  // Scores at 0,12 for a.seg and b.seg: 1 - 1 shares gato, 2 - 1 casa, 2 - 2 casa and caiu.
  void makeCorpus() {
    fs::create_directories(corpus + "/c1");
    fs::create_directories(corpus + "/c2");
    folder.write("corpus/c1/a.seg", "O gato dorme.\r\nA casa caiu.\r\n");
    folder.write("corpus/c1/b.txt", "Os gatos dormem na casa. A casa caiu ontem.\n");  // plain, UTF-8 (ASCII)
    folder.write("corpus/c1/c.txt", "Nada em S\xE3o Paulo.\n");                        // plain, Windows-1252
    folder.write("corpus/c2/x.seg", "Chuva em S\xC3\xA3o Paulo.\nRuas alagadas.\n");   // UTF-8
    folder.write("corpus/c2/y.seg", "As ruas ficaram alagadas.\n");
    folder.write("corpus/notes.txt", "not in any cluster\n");
  }
  ToolRun run(const std::vector<std::string>& arguments) {
    std::vector<std::string> all = arguments;
    all.insert(all.begin() + 1, {"--resources", resources});
    return testing::runTool(VELNOR_CORPUS, folder.path(), all);
  }
  std::string error() const { return readBytes(folder.file("stderr.txt")); }
  nlohmann::json projectFile() const { return nlohmann::json::parse(readBytes(corpus + "/velnor-project.json")); }
};

TEST_F(CorpusToolTest, InitSegmentsThePlainTextsAndFingerprintsEveryDocument) {
  makeCorpus();
  const ToolRun init = run({"init", "--name", "Chuvas", corpus});
  ASSERT_EQ(init.status, 0) << error();
  EXPECT_EQ(init.out, "Chuvas: 2 clusters, 5 documents (2 segmented now), 4 document pairs\n");
  // The segmenter's work: one sentence a line, in the text's own encoding.
  EXPECT_EQ(readBytes(corpus + "/c1/b.seg"), "Os gatos dormem na casa.\r\nA casa caiu ontem.\r\n");
  EXPECT_EQ(readBytes(corpus + "/c1/c.seg"), "Nada em S\xE3o Paulo.\r\n");
  EXPECT_EQ(readBytes(corpus + "/c1/a.seg"), "O gato dorme.\r\nA casa caiu.\r\n");  // left as it was

  const nlohmann::json project = projectFile();
  EXPECT_EQ(project["name"], "Chuvas");
  EXPECT_EQ(project["threshold"], 0.12);
  EXPECT_EQ(project["relation_types"], nlohmann::json({"Elaboration", "Summary"}));
  ASSERT_EQ(project["clusters"].size(), 2u);
  EXPECT_EQ(project["clusters"][0]["name"], "c1");
  const std::vector<std::pair<std::string, std::string>> documents = {
      {"c1", "a.seg"}, {"c1", "b.seg"}, {"c1", "c.seg"}, {"c2", "x.seg"}, {"c2", "y.seg"}};
  std::size_t k = 0;
  for (const auto& cluster : project["clusters"])
    for (const auto& document : cluster["documents"]) {
      ASSERT_LT(k, documents.size());
      EXPECT_EQ(cluster["name"], documents[k].first);
      EXPECT_EQ(document["name"], documents[k].second);
      const std::string bytes = readBytes(corpus + "/" + documents[k].first + "/" + documents[k].second);
      EXPECT_EQ(document["sha256"], Sha256Hex(bytes));
      // The project keeps the segmentation its fingerprint names.
      EXPECT_EQ(readBytes(corpus + "/.velnor/segmentations/" + Sha256Hex(bytes) + ".seg"), bytes);
      ++k;
    }
  EXPECT_EQ(k, documents.size());

  // A second init changes nothing.
  const std::string written = readBytes(corpus + "/velnor-project.json");
  EXPECT_EQ(run({"init", corpus}).status, 1);
  EXPECT_NE(error().find("is a project already"), std::string::npos) << error();
  EXPECT_EQ(readBytes(corpus + "/velnor-project.json"), written);
}

TEST_F(CorpusToolTest, InitRefusesWhatIsNoCorpusAndChangesNothing) {
  const struct {
    const char* what;
    std::vector<std::pair<std::string, std::string>> files;
    std::string message;
  } cases[] = {
      {"no cluster", {{"loose.txt", "Um texto.\n"}}, "holds no cluster"},
      {"a cluster of one text", {{"c1/a.txt", "Um.\n"}, {"c1/b.seg", "Dois.\n"}, {"c2/x.txt", "S\xC3\xB3.\n"}},
       "cluster c2 holds one text only (x.seg)"},
      {"two texts of one document name", {{"c1/a.txt", "Um.\n"}, {"c1/a.TXT", "Outro.\n"}},
       "a.TXT and a.txt would both be the document a.seg"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(corpus);
    for (const auto& [name, bytes] : c.files) {
      fs::create_directories(fs::path(corpus + "/" + name).parent_path());
      folder.write("corpus/" + name, bytes);
    }
    std::size_t before = 0;
    for (auto it = fs::recursive_directory_iterator(corpus); it != fs::recursive_directory_iterator(); ++it) ++before;
    const ToolRun init = run({"init", corpus});
    EXPECT_EQ(init.status, 1);
    EXPECT_NE(error().find(c.message), std::string::npos) << error();
    std::size_t after = 0;
    for (auto it = fs::recursive_directory_iterator(corpus); it != fs::recursive_directory_iterator(); ++it) ++after;
    EXPECT_EQ(after, before);  // nothing segmented, no project file
  }
}

TEST_F(CorpusToolTest, StatusCountsEachJudgesRelationsAnnotationsAndFinishedPairs) {
  makeCorpus();
  ASSERT_EQ(run({"init", corpus}).status, 0) << error();
  fs::create_directories(corpus + "/c1/relations");
  // Ana: 1 - 1 (recorded backwards), 2 - 2 twice, and a - c; a - b finished (named backwards).
  folder.write("corpus/c1/relations/ana.qor", rec("b.seg", 1, "a.seg", 1, "Elaboration") +
                                                  rec("a.seg", 2, "b.seg", 2, "Summary") +
                                                  rec("a.seg", 2, "b.seg", 2, "Elaboration") +
                                                  rec("a.seg", 1, "c.seg", 1, "Summary"));
  folder.write("corpus/c1/relations/ana.progress.json", R"({"finished": [["b.seg", "a.seg"]]})");
  folder.write("corpus/c1/relations/rui.qor", rec("c.seg", 1, "b.seg", 2, "Summary", "Rui"));
  // The curator decided two of the four units someone annotated: one in the curated file, one in the notes.
  folder.write("corpus/c1/relations/curated.qor", rec("a.seg", 1, "b.seg", 1, "Elaboration", "cur"));
  CurationNotes notes;
  notes[{"a.seg", "c.seg", 1, 1}] = {CurationDecision::Kind::None, "", "cur", ""};
  folder.write("corpus/c1/relations/curated.notes.json", CurationNotesText(notes));
  const ToolRun status = run({"status", "--json", corpus});
  ASSERT_EQ(status.status, 0) << error();
  const nlohmann::json figures = nlohmann::json::parse(status.out);
  const nlohmann::json& ab = figures["clusters"][0]["pairs"][0];
  EXPECT_EQ(ab["documents"], nlohmann::json({"a.seg", "b.seg"}));
  EXPECT_EQ(ab["segments"], nlohmann::json({2, 2}));
  EXPECT_EQ(ab["candidates"], 3);
  EXPECT_EQ(ab["judges"]["ana"], nlohmann::json({{"relations", 3}, {"annotated", 2}, {"finished", true}}));
  EXPECT_EQ(ab["judges"]["rui"], nlohmann::json({{"relations", 0}, {"annotated", 0}, {"finished", false}}));
  const nlohmann::json& bc = figures["clusters"][0]["pairs"][2];
  EXPECT_EQ(bc["documents"], nlohmann::json({"b.seg", "c.seg"}));
  EXPECT_EQ(bc["judges"]["rui"]["relations"], 1);
  EXPECT_EQ(figures["clusters"][1]["pairs"][0]["judges"], nlohmann::json::object());  // c2: no judge yet
  EXPECT_EQ(figures["totals"]["document_pairs"], 4);
  EXPECT_EQ(figures["totals"]["judges"]["ana"],
            nlohmann::json({{"relations", 4}, {"annotated", 2}, {"finished_pairs", 1}}));
  EXPECT_EQ(figures["changed"], nlohmann::json::array());
  EXPECT_EQ(figures["totals"]["curation"],
            nlohmann::json({{"units", 4}, {"decided", 2}, {"disagreements", 0}, {"disagreements_decided", 0}}));
  EXPECT_EQ(figures["clusters"][1]["curation"]["units"], 0);

  const ToolRun table = run({"status", corpus});
  ASSERT_EQ(table.status, 0) << error();
  EXPECT_NE(table.out.find("judges: ana, rui"), std::string::npos) << table.out;
  EXPECT_NE(table.out.find("ana: 4 relations, 2 candidates annotated, 1 of 4 document pairs finished"),
            std::string::npos)
      << table.out;
  EXPECT_NE(table.out.find("\ncuration: 2 of 4 units decided, 0 of 0 where judges disagree\n"), std::string::npos)
      << table.out;
}

TEST_F(CorpusToolTest, StatusNamesADocumentWhoseSegmentationChanged) {
  makeCorpus();
  ASSERT_EQ(run({"init", corpus}).status, 0) << error();
  folder.write("corpus/c2/y.seg", "Uma frase nova no alto.\r\nAs ruas ficaram alagadas.\r\n");
  const ToolRun status = run({"status", corpus});
  EXPECT_EQ(status.status, 3);
  EXPECT_NE(error().find("c2/y.seg: the segmented text changed"), std::string::npos) << error();
  EXPECT_EQ(error().find("a.seg"), std::string::npos) << error();
}

TEST_F(CorpusToolTest, PairsWritesTheReportOfVelnorPairsForEachDocumentPair) {
  makeCorpus();
  ASSERT_EQ(run({"init", "--threshold", "0,2", corpus}).status, 0) << error();
  const ToolRun pairs = run({"pairs", corpus});
  ASSERT_EQ(pairs.status, 0) << error();
  EXPECT_NE(pairs.out.find("c1/pairs/a--b.txt: Segment pairs (3 out of 4)"), std::string::npos) << pairs.out;
  EXPECT_NE(pairs.out.find("4 reports written"), std::string::npos) << pairs.out;
  for (const auto& [cluster, a, b] : {std::tuple{"c1", "a", "b"}, std::tuple{"c1", "b", "c"}, std::tuple{"c2", "x", "y"}}) {
    const std::string text1 = corpus + "/" + cluster + "/" + a + ".seg", text2 = corpus + "/" + cluster + "/" + b + ".seg";
    const ToolRun expected = testing::runTool(VELNOR_PAIRS, folder.path(),
                                              {"--threshold", "0.2", "--resources", resources, "--output",
                                               folder.file("expected.txt"), text1, text2});
    ASSERT_EQ(expected.status, 0);
    EXPECT_EQ(readBytes(corpus + "/" + cluster + "/pairs/" + a + "--" + b + ".txt"), readBytes(folder.file("expected.txt")))
        << cluster << " " << a << " - " << b;
  }
}

// One JSON line of export as the test expects it.
nlohmann::json row(const char* cluster, const char* sd, int ss, const std::string& st, const char* td, int ts,
                   const std::string& tt, const char* type, const char* direction, std::vector<std::string> judges) {
  return {{"cluster", cluster}, {"source_document", sd}, {"source_sentence", ss}, {"source_text", st},
          {"target_document", td}, {"target_sentence", ts}, {"target_text", tt}, {"type", type},
          {"direction", direction}, {"judges", judges}};
}

std::vector<nlohmann::json> jsonLines(const std::string& text) {
  std::vector<nlohmann::json> lines;
  for (std::size_t start = 0, end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
    lines.push_back(nlohmann::json::parse(text.substr(start, end - start)));
  return lines;
}

class CorpusExportTest : public CorpusToolTest {
 protected:
  void SetUp() override {
    CorpusToolTest::SetUp();
    makeCorpus();
    ASSERT_EQ(run({"init", corpus}).status, 0) << error();
    fs::create_directories(corpus + "/c1/relations");
    // Three judges on c1: Ana and Eva agree on 1 - 1 (a.seg 1 to b.seg 1), Rui alone on 2 - 2;
    // Ana's last record names a sentence a.seg does not have.
    folder.write("corpus/c1/relations/ana.qor", rec("a.seg", 1, "b.seg", 1, "Elaboration") +
                                                    rec("a.seg", 1, "c.seg", 1, "Summary") +
                                                    rec("a.seg", 9, "b.seg", 1, "Summary"));
    folder.write("corpus/c1/relations/eva.qor", rec("a.seg", 1, "b.seg", 1, "Elaboration", "Eva") +
                                                    rec("a.seg", 1, "b.seg", 1, "Elaboration", "Eva"));
    folder.write("corpus/c1/relations/rui.qor", rec("b.seg", 2, "a.seg", 2, "Summary", "Rui"));
    folder.write("corpus/c1/relations/ana.progress.json", R"({"finished": [["a.seg", "b.seg"]]})");
  }
  const std::string a1 = "O gato dorme.", a2 = "A casa caiu.", b1 = "Os gatos dormem na casa.", b2 = "A casa caiu ontem.",
                    c1 = "Nada em S\xC3\xA3o Paulo.";  // Windows-1252 in its .seg, UTF-8 here
};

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
  EXPECT_EQ(jsonLines(readBytes(folder.file("consensus.jsonl"))),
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
      R"("type":"Elaboration","direction":"forward","judges":["curated"]})" "\n";
  const std::string b2a2 =
      R"({"cluster":"c1","source_document":"b.seg","source_sentence":2,"source_text":"A casa caiu ontem.",)"
      R"("target_document":"a.seg","target_sentence":2,"target_text":"A casa caiu.",)"
      R"("type":"Summary","direction":"backward","judges":["curated"]})" "\n";
  const std::string a2b1 =
      R"({"cluster":"c1","source_document":"a.seg","source_sentence":2,"source_text":"A casa caiu.",)"
      R"("target_document":"b.seg","target_sentence":1,"target_text":"Os gatos dormem na casa.",)"
      R"("type":"","direction":"","judges":["curated"]})" "\n";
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
  folder.write("corpus/c1/relations/eva.qor", rec("a.seg", 1, "b.seg", 1, "Elaboration", "Eva") +
                                                  rec("a.seg", 2, "b.seg", 2, "Summary", "Eva"));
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
            "cluster   document pair  judges  units         alpha\n"
            "c1        a.seg - b.seg       2      3         0.545\n"
            "c1        a.seg - c.seg       0      0  not finished\n"
            "c1        b.seg - c.seg       0      0  not finished\n"
            "c1        (cluster)                  3         0.545\n"
            "c2        x.seg - y.seg       0      0  not finished\n"
            "c2        (cluster)                  0           n/a\n"
            "(corpus)                             3         0.545\n"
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
            "eva        3         2  0.667\n");

  const ToolRun json = run({"agree", "--json", corpus});
  ASSERT_EQ(json.status, 0) << error();
  const nlohmann::json figures = nlohmann::json::parse(json.out);
  EXPECT_EQ(figures["unit_rule"], "project candidates");
  const std::string added = R"("types": [{"type": "Elaboration", "alpha": 1.0}, {"type": "Summary", "alpha": 0.0}],
      "cohen_pairs": [{"judges": ["ana", "eva"], "units": 3, "observed": 0.6667, "expected": 0.3333, "kappa": 0.5}],
      "coverage": [{"judge": "ana", "units": 3, "recorded": 1, "share": 0.3333},
                   {"judge": "eva", "units": 3, "recorded": 2, "share": 0.6667}]})";
  EXPECT_EQ(figures["document_pairs"][0], nlohmann::json::parse(R"({"cluster": "c1", "pair": "a.seg - b.seg",
      "finished": true, "judges": 2, "units": 3, "alpha": 0.5455, )" + added));
  EXPECT_EQ(figures["document_pairs"][1], nlohmann::json::parse(R"({"cluster": "c1", "pair": "a.seg - c.seg",
      "finished": false, "judges": 0, "units": 0, "alpha": null, "types": [], "cohen_pairs": [], "coverage": []})"));
  EXPECT_EQ(figures["clusters"][0], nlohmann::json::parse(R"({"cluster": "c1", "units": 3, "alpha": 0.5455, )" + added));
  EXPECT_EQ(figures["corpus"], nlohmann::json::parse(R"({"units": 3, "alpha": 0.5455, )" + added));
  // The members in the order they are written: those there before, then the added ones.
  const nlohmann::ordered_json ordered = nlohmann::ordered_json::parse(json.out);
  std::vector<std::string> members;
  for (const auto& member : ordered["document_pairs"][0].items()) members.push_back(member.key());
  EXPECT_EQ(members, (std::vector<std::string>{"cluster", "pair", "finished", "judges", "units", "alpha", "types",
                                               "cohen_pairs", "coverage"}));

  // Rui finishing a - b makes him a third rater: no relation on 1 - 1 and 2 - 1, Summary on
  // 2 - 2. Nine ratings, {E} 2, {} 5, {S} 2; pairs within units 2 + 6 + 2 = 10, over the
  // categories 2 + 20 + 2 = 24: alpha = (8*10 - 2*24) / (2 * (9*8 - 24)) = 1/3.
  folder.write("corpus/c1/relations/rui.progress.json", R"({"finished": [["a.seg", "b.seg"]]})");
  const ToolRun three = run({"agree", corpus});
  ASSERT_EQ(three.status, 0) << error();
  EXPECT_NE(three.out.find("\nc1        a.seg - b.seg       3      3         0.333\n"), std::string::npos) << three.out;
}

TEST_F(CorpusExportTest, AgreeGivesKappasCoverageAndAlphaPerTypeAmongTheJudgesWhoRatedEachScope) {
  // c1: Ana and Eva finish a - b (as above); Rui finishes a - c, whose one unit is Ana's
  // annotated 1 - 1, where Rui recorded nothing. c2: Ana and Rui finish x - y, whose units are
  // its candidate x 2 - y 1 and Rui's annotated x 1 - y 1.
  folder.write("corpus/c1/relations/eva.qor", rec("a.seg", 1, "b.seg", 1, "Elaboration", "Eva") +
                                                  rec("a.seg", 2, "b.seg", 2, "Summary", "Eva"));
  folder.write("corpus/c1/relations/eva.progress.json", R"({"finished": [["a.seg", "b.seg"]]})");
  folder.write("corpus/c1/relations/rui.progress.json", R"({"finished": [["a.seg", "c.seg"]]})");
  fs::create_directories(corpus + "/c2/relations");
  folder.write("corpus/c2/relations/ana.qor", rec("x.seg", 2, "y.seg", 1, "Elaboration"));
  folder.write("corpus/c2/relations/rui.qor", rec("x.seg", 2, "y.seg", 1, "Elaboration", "Rui") +
                                                  rec("x.seg", 1, "y.seg", 1, "Summary", "Rui"));
  for (const char* judge : {"ana", "rui"})
    folder.write("corpus/c2/relations/" + std::string(judge) + ".progress.json", R"({"finished": [["x.seg", "y.seg"]]})");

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
                   {"judge": "rui", "units": 2, "recorded": 2, "share": 1.0}]})");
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
                   {"judge": "rui", "units": 3, "recorded": 2, "share": 0.6667}]})"));

  // The table says the same with three decimals.
  const ToolRun table = run({"agree", corpus});
  ASSERT_EQ(table.status, 0) << error();
  EXPECT_NE(table.out.find("\nc1        a.seg - c.seg       1      1           n/a\n"), std::string::npos) << table.out;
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
  EXPECT_EQ(table.out.substr(table.out.find("\n(corpus): ")),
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
  EXPECT_NE(table.out.find("\n(corpus)                             6         0.438\n"), std::string::npos) << table.out;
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

TEST_F(CorpusToolTest, ADocumentSegmentedAgainIsRefusedUntilRemappedThenItsRecordsKeepTheirSentences) {
  makeCorpus();
  ASSERT_EQ(run({"init", corpus}).status, 0) << error();
  fs::create_directories(corpus + "/c1/relations");
  const std::string ana = rec("a.seg", 1, "b.seg", 1, "Elaboration") + "my note\r\n" + rec("a.seg", 2, "b.seg", 2, "Summary");
  folder.write("corpus/c1/relations/ana.qor", ana);
  folder.write("corpus/c1/relations/rui.qor", rec("c.seg", 1, "a.seg", 2, "Summary", "Rui"));  // not on b.seg
  // A headline above, and the second sentence split in two.
  folder.write("corpus/c1/b.seg", "Manchete.\r\nOs gatos dormem na casa.\r\nA casa caiu\r\nontem.\r\n");
  EXPECT_EQ(run({"status", corpus}).status, 3);
  EXPECT_NE(error().find("c1/b.seg"), std::string::npos);

  const ToolRun remap = run({"remap", corpus});
  ASSERT_EQ(remap.status, 0) << error();
  const std::string file = corpus + "/c1/relations/ana.qor";
  EXPECT_NE(remap.out.find(file + ": line 5: <R SDID=\"a.seg\" SSENT=\"2\" TDID=\"b.seg\" TSENT=\"2\"> -> "
                                  "<R SDID=\"a.seg\" SSENT=\"2\" TDID=\"b.seg\" TSENT=\"3\">: its sentence was split"),
            std::string::npos)
      << remap.out;
  EXPECT_NE(remap.out.find("1 documents remapped, 2 records moved or listed, 1 to look at"), std::string::npos) << remap.out;
  EXPECT_EQ(readBytes(file), rec("a.seg", 1, "b.seg", 2, "Elaboration") + "my note\r\n" + rec("a.seg", 2, "b.seg", 3, "Summary"));
  EXPECT_EQ(readBytes(file + ".before-remap-" + Sha256Hex("Os gatos dormem na casa.\r\nA casa caiu ontem.\r\n").substr(0, 12)), ana);
  EXPECT_EQ(readBytes(corpus + "/c1/relations/rui.qor"), rec("c.seg", 1, "a.seg", 2, "Summary", "Rui"));  // untouched

  // The project knows the new segmentation; the record on the unchanged sentence names its text still.
  EXPECT_EQ(run({"status", corpus}).status, 0) << error();
  ASSERT_EQ(run({"export", "--jsonl", folder.file("after.jsonl"), "--judge", "ana", corpus}).status, 0) << error();
  const std::string exported = readBytes(folder.file("after.jsonl"));
  EXPECT_NE(exported.find(R"("target_document":"b.seg","target_sentence":2,"target_text":"Os gatos dormem na casa.")"),
            std::string::npos)
      << exported;
}

TEST_F(CorpusToolTest, TheCuratedFileAndTheCuratorsDecisionsFollowARemap) {
  makeCorpus();
  ASSERT_EQ(run({"init", corpus}).status, 0) << error();
  fs::create_directories(corpus + "/c1/relations");
  const std::string curated = rec("a.seg", 1, "b.seg", 1, "Elaboration", "cur") + rec("b.seg", 2, "a.seg", 2, "Summary", "cur");
  folder.write("corpus/c1/relations/curated.qor", curated);
  CurationNotes notes;
  notes[{"a.seg", "b.seg", 1, 1}] = {CurationDecision::Kind::Judge, "ana", "cur", "fine"};
  notes[{"a.seg", "b.seg", 2, 2}] = {CurationDecision::Kind::Custom, "", "cur", ""};
  notes[{"a.seg", "c.seg", 1, 1}] = {CurationDecision::Kind::None, "", "cur", ""};  // not on b.seg
  const std::string notesText = CurationNotesText(notes);
  folder.write("corpus/c1/relations/curated.notes.json", notesText);
  folder.write("corpus/c1/b.seg", "Manchete.\r\nOs gatos dormem na casa.\r\nA casa caiu\r\nontem.\r\n");

  const ToolRun remap = run({"remap", corpus});
  ASSERT_EQ(remap.status, 0) << error();
  const std::string relations = corpus + "/c1/relations/";
  const std::string backup = ".before-remap-" + Sha256Hex("Os gatos dormem na casa.\r\nA casa caiu ontem.\r\n").substr(0, 12);
  EXPECT_EQ(readBytes(relations + "curated.qor"),
            rec("a.seg", 1, "b.seg", 2, "Elaboration", "cur") + rec("b.seg", 3, "a.seg", 2, "Summary", "cur"));
  EXPECT_EQ(readBytes(relations + "curated.qor" + backup), curated);
  CurationNotes moved;
  moved[{"a.seg", "b.seg", 1, 2}] = notes[{"a.seg", "b.seg", 1, 1}];
  moved[{"a.seg", "b.seg", 2, 3}] = notes[{"a.seg", "b.seg", 2, 2}];
  moved[{"a.seg", "c.seg", 1, 1}] = notes[{"a.seg", "c.seg", 1, 1}];
  EXPECT_EQ(ParseCurationNotes(readBytes(relations + "curated.notes.json")), moved);
  EXPECT_EQ(readBytes(relations + "curated.notes.json" + backup), notesText);
  EXPECT_NE(remap.out.find(relations + "curated.notes.json: a.seg 2 - b.seg 2 -> a.seg 2 - b.seg 3: its sentence was split"),
            std::string::npos)
      << remap.out;
  EXPECT_NE(remap.out.find("1 documents remapped, 2 records moved or listed, 2 to look at"), std::string::npos) << remap.out;
}

TEST_F(CorpusToolTest, ABrokenNotesFileStopsARemapBeforeAnyRecordMoves) {
  makeCorpus();
  ASSERT_EQ(run({"init", corpus}).status, 0) << error();
  fs::create_directories(corpus + "/c1/relations");
  const std::string ana = rec("a.seg", 1, "b.seg", 1, "Elaboration");
  folder.write("corpus/c1/relations/ana.qor", ana);
  folder.write("corpus/c1/relations/curated.qor", rec("a.seg", 1, "b.seg", 1, "Elaboration", "cur"));
  const std::string notes = corpus + "/c1/relations/curated.notes.json";
  folder.write("corpus/c1/relations/curated.notes.json", "{\"decisions\": [");
  folder.write("corpus/c1/b.seg", "Manchete.\r\nOs gatos dormem na casa.\r\nA casa caiu ontem.\r\n");

  EXPECT_EQ(run({"remap", corpus}).status, 1);
  EXPECT_NE(error().find(notes + ": not a notes file"), std::string::npos) << error();
  EXPECT_EQ(readBytes(corpus + "/c1/relations/ana.qor"), ana);
  EXPECT_EQ(readBytes(corpus + "/c1/relations/curated.qor"), rec("a.seg", 1, "b.seg", 1, "Elaboration", "cur"));
  for (const auto& entry : fs::directory_iterator(corpus + "/c1/relations"))
    EXPECT_EQ(entry.path().filename().string().find(".before-remap-"), std::string::npos) << entry.path();

  // Once the notes file is mended, the records move once.
  folder.write("corpus/c1/relations/curated.notes.json", CurationNotesText({}));
  ASSERT_EQ(run({"remap", corpus}).status, 0) << error();
  EXPECT_EQ(readBytes(corpus + "/c1/relations/ana.qor"), rec("a.seg", 1, "b.seg", 2, "Elaboration"));
  EXPECT_EQ(readBytes(corpus + "/c1/relations/curated.qor"), rec("a.seg", 1, "b.seg", 2, "Elaboration", "cur"));
}

TEST_F(CorpusToolTest, AWrongCommandLineOrNoProjectIsRefused) {
  makeCorpus();
  for (const std::vector<std::string>& arguments :
       {std::vector<std::string>{"status"}, {"frobnicate", corpus}, {"status", corpus, corpus}, {"init", "--json", corpus},
        {"status", "--name", "x", corpus}, {"status", "--bogus", corpus}, {"export", corpus},
       {"export", "--csv", "a", "--jsonl", "b", corpus}, {"export", "--csv", "a", "--judge", "ana", "--consensus", corpus},
       {"export", "--csv", "a", "--judge", "ana", "--curated", corpus},
       {"export", "--csv", "a", "--consensus", "--curated", corpus}, {"export", "--csv", "a", "--judge", "curated", corpus},
       {"status", "--negatives", corpus}, {"agree", "--curated", corpus}}) {
    const ToolRun refused = testing::runTool(VELNOR_CORPUS, folder.path(), arguments);
    EXPECT_EQ(refused.status, 2) << arguments[0];
    EXPECT_NE(error().find("usage: velnor-corpus"), std::string::npos);
  }
  EXPECT_EQ(run({"status", corpus}).status, 1);
  EXPECT_NE(error().find("is no project"), std::string::npos) << error();
  const ToolRun version = testing::runTool(VELNOR_CORPUS, folder.path(), {"--version"});
  EXPECT_EQ(version.out.rfind("velnor-corpus ", 0), 0u);
}

}  // namespace
}  // namespace velnor
