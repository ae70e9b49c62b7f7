// velnor-corpus learn and export --dataset on projects made here: ten clusters of two documents
// whose sentence k of b.seg rewords sentence k of a.seg, every other pair sharing one word, with
// a judge's labels that follow that rule or fall at random.
#include <gtest/gtest.h>
#include <sys/mount.h>

#include <random>
#include <set>

#include "core/projectio/projectlock.h"
#include "corpusfixture.h"

namespace velnor {
namespace {

class CorpusLearnTest : public CorpusToolTest {
 protected:
  static constexpr int kClusters = 10, kSentences = 6;

  // The words of sentence k of a cluster: six drawn from a made-up vocabulary, and "gato",
  // which every sentence has so that every pair is a candidate.
  std::vector<std::string> words(std::mt19937& random) {
    static const char* syllables[] = {"ba", "ce", "di", "fo", "gu", "la", "me", "ni", "po", "ru", "sa", "te"};
    std::vector<std::string> out;
    for (int w = 0; w < 6; ++w) out.push_back(std::string(syllables[random() % 12]) + syllables[random() % 12] + "s");
    return out;
  }
  static std::string sentence(std::vector<std::string> words) {
    std::string text = "O gato";
    for (const std::string& w : words) text += " " + w;
    return text + ".\r\n";
  }
  // The project; label(cluster, i, j) says what ana records on i - j (empty: nothing).
  template <typename Label>
  void makeProject(Label label, const std::vector<std::string>& finishers = {"ana"}) {
    std::mt19937 random(11);
    for (int c = 0; c < kClusters; ++c) {
      const std::string cluster = "corpus/k" + std::to_string(c);
      fs::create_directories(folder.file(cluster + "/relations"));
      std::string a, b;
      for (int k = 0; k < kSentences; ++k) {
        std::vector<std::string> w = words(random);
        a += sentence(w);
        std::reverse(w.begin(), w.end());
        b += sentence(w);
      }
      folder.write(cluster + "/a.seg", a);
      folder.write(cluster + "/b.seg", b);
    }
    ASSERT_EQ(run({"init", corpus}).status, 0) << error();
    for (int c = 0; c < kClusters; ++c) {
      const std::string cluster = "corpus/k" + std::to_string(c);
      std::string records;
      for (int i = 1; i <= kSentences; ++i)
        for (int j = 1; j <= kSentences; ++j) {
          const std::string type = label(c, i, j);
          if (!type.empty()) records += rec("a.seg", i, "b.seg", j, type.c_str(), "ana");
        }
      folder.write(cluster + "/relations/ana.qor", records);
      for (const std::string& judge : finishers)
        folder.write(cluster + "/relations/" + judge + ".progress.json", R"({"finished": [["a.seg", "b.seg"]]})");
    }
  }
  nlohmann::json evaluate(std::vector<std::string> extra = {}) {
    std::vector<std::string> arguments = {"learn", "--evaluate", "--json"};
    arguments.insert(arguments.end(), extra.begin(), extra.end());
    arguments.push_back(corpus);
    const ToolRun evaluated = run(arguments);
    EXPECT_EQ(evaluated.status, 0) << error();
    return nlohmann::json::parse(evaluated.out);
  }
};

TEST_F(CorpusLearnTest, TheModelLearnsARuleTheFeaturesSee) {
  makeProject([](int, int i, int j) { return i == j ? "Elaboration" : ""; });
  const nlohmann::json figures = evaluate();
  EXPECT_EQ(figures["source"], "judges");
  EXPECT_EQ(figures["folds"], 5);
  EXPECT_EQ(figures["examples"], kClusters * kSentences * kSentences);
  EXPECT_EQ(figures["clusters"], kClusters);
  EXPECT_EQ(figures["counts"], (nlohmann::json{{"Elaboration", 60}, {"none", 300}}));
  const double majority = figures["majority"]["accuracy"];
  EXPECT_NEAR(majority, 300.0 / 360, 1e-4);
  EXPECT_EQ(figures["majority"]["any_relation_auc"], 0.5);
  EXPECT_GT(figures["model"]["accuracy"].get<double>(), majority + 0.1);
  EXPECT_GT(figures["model"]["any_relation_auc"].get<double>(), 0.95);
  EXPECT_GT(figures["dice"]["any_relation_auc"].get<double>(), 0.95);
  ASSERT_EQ(figures["model"]["classes"].size(), 2u);
  EXPECT_EQ(figures["model"]["classes"][0]["label"], "Elaboration");
  EXPECT_EQ(figures["model"]["classes"][0]["examples"], 60);
  EXPECT_GT(figures["model"]["classes"][0]["f1"].get<double>(), 0.9);
  // Folds are cut to the clusters.
  EXPECT_EQ(evaluate({"--folds", "3"})["folds"], 3);
  EXPECT_EQ(evaluate({"--folds", "40"})["folds"], kClusters);
  // --evaluate writes nothing.
  EXPECT_FALSE(fileExists(corpus + "/.velnor/model.json"));

  const ToolRun table = run({"learn", "--evaluate", corpus});
  ASSERT_EQ(table.status, 0) << error();
  for (const char* line : {"model", "majority class", "Dice >= 0.12", "AUC of any relation", "Elaboration"})
    EXPECT_NE(table.out.find(line), std::string::npos) << line << "\n" << table.out;

  // Training writes the model with what it was trained on.
  const ToolRun trained = run({"learn", corpus});
  ASSERT_EQ(trained.status, 0) << error();
  EXPECT_NE(trained.out.find("360 examples (Elaboration 60, none 300) of 10 clusters, 10 document pairs"),
            std::string::npos)
      << trained.out;
  const nlohmann::json model = nlohmann::json::parse(readBytes(corpus + "/.velnor/model.json"));
  EXPECT_EQ(model["format"], 1);
  EXPECT_EQ(model["source"], "judges");
  EXPECT_EQ(model["classes"], (nlohmann::json{"Elaboration", "none"}));
  EXPECT_EQ(model["features"].size(), 17u);
  EXPECT_EQ(model["features"][0], "dice");
  EXPECT_EQ(model["scaling"]["means"].size(), 17u);
  EXPECT_EQ(model["weights"]["Elaboration"].size(), 17u);
  EXPECT_GT(model["weights"]["Elaboration"][0].get<double>(), 0.0);  // more Dice, more likely related
  EXPECT_EQ(model["counts"], (nlohmann::json{{"Elaboration", 60}, {"none", 300}}));
  EXPECT_EQ(model["directions"], (nlohmann::json{{"Elaboration", {{"forward", 60}}}}));
  EXPECT_EQ(model["examples"], 360);
  EXPECT_EQ(model["document_pairs"], 10);
  EXPECT_EQ(model["date"].get<std::string>().size(), 20u);
}

TEST_F(CorpusLearnTest, RandomLabelsBeatTheMajorityByNoMoreThanNoise) {
  std::mt19937 random(2026);
  std::map<std::tuple<int, int, int>, bool> related;
  makeProject([&](int c, int i, int j) {
    const bool r = random() % 10 < 3;
    related[{c, i, j}] = r;
    return r ? "Elaboration" : "";
  });
  const nlohmann::json figures = evaluate();
  const double majority = figures["majority"]["accuracy"], model = figures["model"]["accuracy"];
  EXPECT_GT(majority, 0.6);
  EXPECT_LT(model, majority + 0.05) << figures.dump(2);
  EXPECT_LT(figures["model"]["any_relation_auc"].get<double>(), 0.62) << figures.dump(2);
}

TEST_F(CorpusLearnTest, SourcesAndWhatIsRefused) {
  makeProject([](int, int i, int j) { return i == j ? "Elaboration" : i == j + 1 ? "Summary" : ""; }, {"ana", "eva"});
  // Eva finished every pair and recorded only the Summary ones: the consensus of two judges is
  // what both recorded.
  for (int c = 0; c < kClusters; ++c) {
    std::string records;
    for (int j = 1; j < kSentences; ++j) records += rec("a.seg", j + 1, "b.seg", j, "Summary", "eva");
    folder.write("corpus/k" + std::to_string(c) + "/relations/eva.qor", records);
  }
  EXPECT_EQ(evaluate({"--from", "consensus"})["counts"], (nlohmann::json{{"Summary", 50}, {"none", 310}}));
  // Each judge's: a unit per judge who finished the pair.
  EXPECT_EQ(evaluate()["counts"], (nlohmann::json{{"Elaboration", 60}, {"Summary", 100}, {"none", 560}}));

  EXPECT_EQ(run({"learn", "--from", "curated", corpus}).status, 1);
  EXPECT_NE(error().find("no cluster has curated relations"), std::string::npos) << error();
  // One cluster's curated file, backward: the other clusters add nothing.
  folder.write("corpus/k3/relations/curated.qor",
               rec("b.seg", 2, "a.seg", 2, "Summary", "curated") + rec("b.seg", 3, "a.seg", 3, "Summary", "curated"));
  ASSERT_EQ(run({"learn", "--from", "curated", corpus}).status, 0) << error();
  EXPECT_NE(error().find("9 of 10 clusters have no relations/curated.qor"), std::string::npos) << error();
  const nlohmann::json model = nlohmann::json::parse(readBytes(corpus + "/.velnor/model.json"));
  EXPECT_EQ(model["counts"], (nlohmann::json{{"Summary", 2}, {"none", 34}}));
  EXPECT_EQ(model["directions"], (nlohmann::json{{"Summary", {{"backward", 2}}}}));
  EXPECT_EQ(model["source"], "curated");
  // Cross-validation needs two clusters.
  EXPECT_EQ(run({"learn", "--from", "curated", "--evaluate", corpus}).status, 1);

  // Training waits for no other writer; evaluating reads only.
  {
    ProjectLock::Attempt held = ProjectLock::tryTake(corpus, "the window of judge Eva");
    ASSERT_TRUE(held.lock);
    fs::remove(corpus + "/.velnor/model.json");
    EXPECT_EQ(run({"learn", corpus}).status, 4);
    EXPECT_NE(error().find("the window of judge Eva"), std::string::npos) << error();
    EXPECT_FALSE(fileExists(corpus + "/.velnor/model.json"));
    EXPECT_EQ(run({"learn", "--evaluate", corpus}).status, 0) << error();
  }
  EXPECT_EQ(run({"learn", "--from", "everyone", corpus}).status, 2);
  EXPECT_EQ(run({"learn", "--folds", "3", corpus}).status, 2);
  EXPECT_EQ(run({"learn", "--evaluate", "--folds", "1", corpus}).status, 2);
  // Nothing finished: nothing to learn from.
  for (int c = 0; c < kClusters; ++c)
    for (const char* judge : {"ana", "eva"})
      fs::remove(corpus + "/k" + std::to_string(c) + "/relations/" + judge + ".progress.json");
  EXPECT_EQ(run({"learn", corpus}).status, 1);
  EXPECT_NE(error().find("no finished document pair gives examples"), std::string::npos) << error();
  // A document segmented again since the project was written: nothing is trained.
  folder.write("corpus/k0/a.seg", "Outra frase.\r\n");
  EXPECT_EQ(run({"learn", corpus}).status, 3);
  EXPECT_NE(error().find("k0/a.seg: the segmented text changed"), std::string::npos) << error();
  EXPECT_FALSE(fileExists(corpus + "/.velnor/model.json"));
}

// The rows of the data set from the export fixture: ana finished a - b and a - c of c1.
TEST_F(CorpusExportTest, DatasetRowsAreTheUnitsOfFinishedPairs) {
  folder.write("corpus/c1/relations/ana.progress.json", R"({"finished": [["a.seg", "b.seg"], ["a.seg", "c.seg"]]})");
  const std::string out = folder.file("dataset");
  const ToolRun exported = run({"export", "--dataset", out, "--license", "CC-BY-4.0", corpus});
  ASSERT_EQ(exported.status, 0) << error();
  EXPECT_EQ(exported.out, "4 rows written to " + out + ": train 4, validation 0, test 0\n");
  auto line = [](const char* id, const std::string& s1, const std::string& s2, const char* label, const char* direction,
                 const char* d2, int i, int j) {
    return nlohmann::json{
        {"id", id},         {"sentence1", s1},      {"sentence2", s2}, {"label", label}, {"direction", direction},
        {"cluster", "c1"},  {"document1", "a.seg"}, {"document2", d2}, {"segment1", i},  {"segment2", j},
        {"judges", {"ana"}}};
  };
  // The candidates of a - b (1 - 1, 2 - 1, 2 - 2), then a - c's record, its sentence in UTF-8.
  const std::vector<nlohmann::json> expected = {
      line("c1:1", a1, b1, "Elaboration", "forward", "b.seg", 1, 1), line("c1:2", a2, b1, "none", "", "b.seg", 2, 1),
      line("c1:3", a2, b2, "none", "", "b.seg", 2, 2), line("c1:4", a1, c1, "Summary", "forward", "c.seg", 1, 1)};
  EXPECT_EQ(jsonLines(readBytes(out + "/train.jsonl")), expected);
  // Byte for byte: the keys in this order, nothing between them.
  auto bytesOf = [](const char* id, const std::string& s1, const std::string& s2, const char* label,
                    const char* direction, const char* d2, int i, int j) {
    return std::string("{\"id\":\"") + id + "\",\"sentence1\":" + nlohmann::json(s1).dump() +
           ",\"sentence2\":" + nlohmann::json(s2).dump() + ",\"label\":\"" + label + "\",\"direction\":\"" + direction +
           "\",\"cluster\":\"c1\",\"document1\":\"a.seg\",\"document2\":\"" + d2 +
           "\",\"segment1\":" + std::to_string(i) + ",\"segment2\":" + std::to_string(j) + ",\"judges\":[\"ana\"]}\n";
  };
  EXPECT_EQ(readBytes(out + "/train.jsonl"), bytesOf("c1:1", a1, b1, "Elaboration", "forward", "b.seg", 1, 1) +
                                                 bytesOf("c1:2", a2, b1, "none", "", "b.seg", 2, 1) +
                                                 bytesOf("c1:3", a2, b2, "none", "", "b.seg", 2, 2) +
                                                 bytesOf("c1:4", a1, c1, "Summary", "forward", "c.seg", 1, 1));
  EXPECT_EQ(readBytes(out + "/validation.jsonl"), "");
  EXPECT_EQ(readBytes(out + "/test.jsonl"), "");
  const std::string card = readBytes(out + "/README.md");
  EXPECT_EQ(card.rfind("---\nlanguage:\n- pt\nlicense: \"CC-BY-4.0\"\n", 0), 0u) << card;
  EXPECT_NE(card.find("labels:\n  \"Elaboration\": 1\n  \"Summary\": 1\n  \"none\": 2\n---\n"), std::string::npos)
      << card;
  // Rui's record is on a pair Rui did not finish: not a row; the judges' own export is as it was.
  EXPECT_EQ(card.find("Rui"), std::string::npos);

  // Refused: an output within the project, a split that does not add up, dataset options
  // without --dataset, --dataset beside another output.
  EXPECT_EQ(run({"export", "--dataset", corpus + "/c1/out", corpus}).status, 1);
  EXPECT_NE(error().find("lies within the project"), std::string::npos) << error();
  EXPECT_FALSE(fileExists(corpus + "/c1/out"));
  EXPECT_EQ(run({"export", "--dataset", out, "--split", "0.5,0.6,0", corpus}).status, 2);
  EXPECT_EQ(run({"export", "--dataset", out, "--split", "1,0", corpus}).status, 2);
  EXPECT_EQ(run({"export", "--jsonl", folder.file("x.jsonl"), "--seed", "3", corpus}).status, 2);
  EXPECT_EQ(run({"export", "--dataset", out, "--csv", folder.file("x.csv"), corpus}).status, 2);
  EXPECT_EQ(run({"export", "--dataset", out, "--consensus", "--curated", corpus}).status, 2);
}

// A data set that does not fit the disk leaves nothing of itself: here the card does not fit
// beside the rows, on a file system of one page.
TEST_F(CorpusExportTest, ADataSetThatDoesNotFitLeavesNoPartOfItself) {
  folder.write("corpus/c1/relations/ana.progress.json", R"({"finished": [["a.seg", "b.seg"], ["a.seg", "c.seg"]]})");
  const std::string out = folder.file("small");
  fs::create_directories(out);
  if (::mount("tmpfs", out.c_str(), "tmpfs", 0, "size=4k") != 0) GTEST_SKIP() << "no tmpfs may be mounted here";
  const ToolRun exported = run({"export", "--dataset", out, corpus});
  std::vector<std::string> left;
  for (const auto& entry : fs::directory_iterator(out)) left.push_back(entry.path().filename().string());
  ::umount2(out.c_str(), MNT_DETACH);
  EXPECT_EQ(exported.status, 1);
  EXPECT_NE(error().find("Disk full"), std::string::npos) << error();
  EXPECT_TRUE(left.empty()) << left.front();
}

TEST_F(CorpusLearnTest, DatasetSplitsByClusterWithTheSeedAndTellsTheAgreement) {
  makeProject([](int, int i, int j) { return i == j ? "Elaboration" : ""; }, {"ana", "eva"});
  for (int c = 0; c < kClusters; ++c)  // Eva agrees with Ana on the first three sentences
    folder.write("corpus/k" + std::to_string(c) + "/relations/eva.qor",
                 rec("a.seg", 1, "b.seg", 1, "Elaboration", "eva") + rec("a.seg", 2, "b.seg", 2, "Elaboration", "eva") +
                     rec("a.seg", 3, "b.seg", 3, "Elaboration", "eva"));
  auto exportWith = [&](const std::string& out, const char* seed) {
    const ToolRun exported = run({"export", "--dataset", out, "--consensus", "--seed", seed, corpus});
    EXPECT_EQ(exported.status, 0) << error();
  };
  const std::string out = folder.file("seven");
  exportWith(out, "7");
  std::map<std::string, std::string> splitOf;
  std::map<std::string, std::size_t> rows, labels;
  std::set<std::string> ids;
  for (const char* split : {"train", "validation", "test"})
    for (const nlohmann::json& row : jsonLines(readBytes(out + "/" + split + ".jsonl"))) {
      const std::string cluster = row["cluster"];
      EXPECT_TRUE(splitOf.emplace(cluster, split).first->second == split) << cluster << " is in two splits";
      EXPECT_TRUE(ids.insert(row["id"].get<std::string>()).second);
      ++rows[split];
      ++labels[row["label"].get<std::string>()];
      EXPECT_EQ(row["judges"], (nlohmann::json{"ana", "eva"}));
    }
  EXPECT_EQ(splitOf.size(), std::size_t{kClusters});
  EXPECT_EQ(rows["train"], 8u * 36);
  EXPECT_EQ(rows["validation"], 36u);
  EXPECT_EQ(rows["test"], 36u);
  EXPECT_EQ(labels["Elaboration"], 30u);  // the consensus of two judges: what both recorded
  EXPECT_EQ(labels["none"], 330u);

  const std::string card = readBytes(out + "/README.md");
  EXPECT_NE(card.find("license: \"unknown\""), std::string::npos) << card;
  EXPECT_NE(card.find("  train:\n    rows: 288\n    clusters: 8\n  validation:\n    rows: 36\n    clusters: 1\n"),
            std::string::npos)
      << card;
  // The agreement is agree's.
  const ToolRun agreed = run({"agree", "--json", corpus});
  ASSERT_EQ(agreed.status, 0) << error();
  const nlohmann::json corpusFigures = nlohmann::json::parse(agreed.out)["corpus"];
  char alpha[64];
  std::snprintf(alpha, sizeof alpha, "%.3f over %d units", corpusFigures["alpha"].get<double>(),
                corpusFigures["units"].get<int>());
  EXPECT_NE(card.find(alpha), std::string::npos) << alpha << "\n" << card;
  EXPECT_NE(card.find("| ana, eva | 360 |"), std::string::npos) << card;

  // The same seed makes the same files; another seed other splits.
  const std::string again = folder.file("again"), other = folder.file("other");
  exportWith(again, "7");
  exportWith(other, "8");
  for (const char* file : {"train.jsonl", "validation.jsonl", "test.jsonl", "README.md"})
    EXPECT_EQ(readBytes(again + "/" + file), readBytes(out + "/" + file)) << file;
  EXPECT_NE(readBytes(other + "/test.jsonl"), readBytes(out + "/test.jsonl"));
}

}  // namespace
}  // namespace velnor
