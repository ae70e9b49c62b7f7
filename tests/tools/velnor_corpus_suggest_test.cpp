// velnor-corpus suggest and learn --suggestions on projects made here: ten clusters of two
// documents whose sentence k of b.seg rewords sentence k of a.seg, every other pair sharing one
// word; a judge relates each k to k, and finished the pair in the first eight clusters only.
#include <gtest/gtest.h>

#include <map>
#include <random>

#include "core/projectio/projectlock.h"
#include "corpusfixture.h"

namespace velnor {
namespace {

// The type the judge records, in Windows-1252 as the judge's file has it, and in UTF-8.
constexpr const char* kType1252 = "Elabora\xE7\xE3o";
constexpr const char* kTypeUtf8 = "Elabora\xC3\xA7\xC3\xA3o";

class CorpusSuggestTest : public CorpusToolTest {
 protected:
  static constexpr int kClusters = 10, kFinished = 8, kSentences = 6;

  std::string cluster(int c) const { return "corpus/k" + std::to_string(c); }
  std::string suggestedFile(int c) const { return folder.file(cluster(c) + "/relations/suggested.qor"); }

  // backward: the judge records each relation from b.seg to a.seg.
  void makeProject(bool backward = false) {
    static const char* syllables[] = {"ba", "ce", "di", "fo", "gu", "la", "me", "ni", "po", "ru", "sa", "te"};
    std::mt19937 random(11);
    for (int c = 0; c < kClusters; ++c) {
      fs::create_directories(folder.file(cluster(c) + "/relations"));
      std::string a, b;
      for (int k = 0; k < kSentences; ++k) {
        std::vector<std::string> w;
        for (int n = 0; n < 6; ++n) w.push_back(std::string(syllables[random() % 12]) + syllables[random() % 12] + "s");
        auto sentence = [](const std::vector<std::string>& words) {
          std::string text = "O gato";
          for (const std::string& word : words) text += " " + word;
          return text + ".\r\n";
        };
        a += sentence(w);
        std::reverse(w.begin(), w.end());
        b += sentence(w);
      }
      folder.write(cluster(c) + "/a.seg", a);
      folder.write(cluster(c) + "/b.seg", b);
    }
    ASSERT_EQ(run({"init", corpus}).status, 0) << error();
    for (int c = 0; c < kClusters; ++c) {
      std::string records;
      for (int k = 1; k <= kSentences; ++k)
        records +=
            backward ? rec("b.seg", k, "a.seg", k, kType1252, "ana") : rec("a.seg", k, "b.seg", k, kType1252, "ana");
      folder.write(cluster(c) + "/relations/ana.qor", records);
      if (c < kFinished)
        folder.write(cluster(c) + "/relations/ana.progress.json", R"({"finished": [["a.seg", "b.seg"]]})");
    }
  }
  // What the model should suggest on an unfinished cluster: the judge's relations, as records of
  // the suggested relations.
  static std::string expectedSuggestions(bool backward) {
    std::string records;
    for (int k = 1; k <= kSentences; ++k)
      records += backward ? rec("b.seg", k, "a.seg", k, kType1252, "suggested")
                          : rec("a.seg", k, "b.seg", k, kType1252, "suggested");
    return records;
  }
  // Every file of the project but the suggested relations, with its bytes.
  std::map<std::string, std::string> projectFiles() const {
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(corpus))
      if (entry.is_regular_file() && entry.path().filename() != "suggested.qor")
        files[entry.path().string()] = readBytes(entry.path().string());
    return files;
  }
};

TEST_F(CorpusSuggestTest, SuggestsTheModelsRelationsOnThePairsNoJudgeFinished) {
  for (const bool backward : {false, true}) {
    SCOPED_TRACE(backward ? "backward" : "forward");
    fs::remove_all(corpus);
    makeProject(backward);
    ASSERT_EQ(run({"learn", corpus}).status, 0) << error();
    const std::map<std::string, std::string> before = projectFiles();
    const std::string rows = folder.file("rows.jsonl");
    const ToolRun suggested = run({"suggest", "--jsonl", rows, corpus});
    ASSERT_EQ(suggested.status, 0) << error();
    EXPECT_EQ(suggested.out, std::string("12 relations suggested (") + kTypeUtf8 +
                                 " 12) on 72 candidates of 2 document pairs no judge finished, in "
                                 "relations/suggested.qor of 2 clusters\n72 rows written to " +
                                 rows + "\n");
    // The judge's relations on the clusters not finished, in the direction the judge gives them,
    // Windows-1252; nothing on the finished pairs, and no other file of the project touched.
    for (int c = 0; c < kClusters; ++c)
      if (c < kFinished)
        EXPECT_FALSE(fileExists(suggestedFile(c))) << c;
      else
        EXPECT_EQ(readBytes(suggestedFile(c)), expectedSuggestions(backward)) << c;
    EXPECT_EQ(projectFiles(), before);

    // A row per candidate: every pair of the two unfinished clusters, with the probabilities of
    // both labels summing to 1 and the most probable one as the type.
    const std::vector<nlohmann::json> lines = jsonLines(readBytes(rows));
    ASSERT_EQ(lines.size(), 72u);
    for (const nlohmann::json& line : lines) {
      const int i = line["segment1"], j = line["segment2"];
      const nlohmann::json& p = line["probabilities"];
      ASSERT_EQ(p.size(), 2u) << line.dump();
      EXPECT_NEAR(p[kTypeUtf8].get<double>() + p["none"].get<double>(), 1.0, 1e-9) << line.dump();
      EXPECT_EQ(line["type"], i == j ? kTypeUtf8 : "") << line.dump();
      EXPECT_EQ(line["direction"], i == j ? (backward ? "backward" : "forward") : "") << line.dump();
      EXPECT_GT(p[i == j ? kTypeUtf8 : "none"].get<double>(), 0.5) << line.dump();
    }
    EXPECT_EQ(lines[0]["cluster"], "k8");
    EXPECT_EQ(lines[0]["document1"], "a.seg");
    EXPECT_EQ(lines[0]["document2"], "b.seg");
    EXPECT_EQ(lines[0]["sentence1"],
              readBytes(corpus + "/k8/a.seg").substr(0, readBytes(corpus + "/k8/a.seg").find('\r')));
    EXPECT_EQ(lines.back()["cluster"], "k9");
  }

  // The whole file is replaced: once the judge finished k8, its suggestions go, k9's stay.
  folder.write(cluster(8) + "/relations/ana.progress.json", R"({"finished": [["a.seg", "b.seg"]]})");
  const ToolRun again = run({"suggest", corpus});
  ASSERT_EQ(again.status, 0) << error();
  EXPECT_NE(again.out.find("on 36 candidates of 1 document pairs"), std::string::npos) << again.out;
  EXPECT_EQ(readBytes(suggestedFile(8)), "");
  EXPECT_EQ(readBytes(suggestedFile(9)), expectedSuggestions(true));
}

TEST_F(CorpusSuggestTest, WhatSuggestRefuses) {
  makeProject();
  const std::map<std::string, std::string> before = projectFiles();
  // No model.
  EXPECT_EQ(run({"suggest", corpus}).status, 1);
  EXPECT_NE(error().find(".velnor/model.json: no model: velnor-corpus learn DIR trains one"), std::string::npos)
      << error();
  ASSERT_EQ(run({"learn", corpus}).status, 0) << error();
  const std::string modelFile = corpus + "/.velnor/model.json";
  const std::string model = readBytes(modelFile);
  // A model of features this program does not compute, a file that is no model.
  nlohmann::json other = nlohmann::json::parse(model);
  other["features"][3] = "words_typed";
  folder.write("corpus/.velnor/model.json", other.dump(2));
  EXPECT_EQ(run({"suggest", corpus}).status, 1);
  EXPECT_NE(error().find("model.json: the model was trained on other features than this program computes"),
            std::string::npos)
      << error();
  EXPECT_NE(error().find("words_typed"), std::string::npos) << error();
  folder.write("corpus/.velnor/model.json", "{\"format\": 1}");
  EXPECT_EQ(run({"suggest", corpus}).status, 1);
  EXPECT_NE(error().find("model.json: "), std::string::npos) << error();
  folder.write("corpus/.velnor/model.json", model);
  // An output that is a file of the project, another writer at work, a wrong command line.
  EXPECT_EQ(run({"suggest", "--jsonl", corpus + "/k0/relations/ana.qor", corpus}).status, 1);
  EXPECT_NE(error().find("is the project's own k0/relations/ana.qor"), std::string::npos) << error();
  EXPECT_EQ(run({"suggest", "--jsonl", corpus + "/k0/relations/rows.jsonl", corpus}).status, 1);
  {
    ProjectLock::Attempt held = ProjectLock::tryTake(corpus, "the window of judge Eva");
    ASSERT_TRUE(held.lock);
    EXPECT_EQ(run({"suggest", corpus}).status, 4);
  }
  EXPECT_EQ(run({"suggest", "--jsonl", corpus}).status, 2);
  EXPECT_EQ(run({"suggest", "--from", "judges", corpus}).status, 2);
  for (int c = 0; c < kClusters; ++c) EXPECT_FALSE(fileExists(suggestedFile(c))) << c;
  std::map<std::string, std::string> after = projectFiles();
  after.erase(modelFile);
  EXPECT_EQ(after, before);
  // A document segmented again: nothing is suggested.
  folder.write("corpus/k9/a.seg", "Outra frase.\r\n");
  EXPECT_EQ(run({"suggest", corpus}).status, 3);
  EXPECT_FALSE(fileExists(suggestedFile(9)));
}

// The suggested relations are no judge's: no reader of the judges' files counts them, nor a
// progress file under that name.
TEST_F(CorpusSuggestTest, TheSuggestedRelationsAreNoJudges) {
  makeProject();
  ASSERT_EQ(run({"learn", corpus}).status, 0) << error();
  ASSERT_EQ(run({"suggest", corpus}).status, 0) << error();
  ASSERT_TRUE(fileExists(suggestedFile(9)));
  folder.write(cluster(9) + "/relations/suggested.progress.json", R"({"finished": [["a.seg", "b.seg"]]})");
  const std::string exported = folder.file("export.jsonl");
  for (const std::vector<std::string>& command : {std::vector<std::string>{"status", "--json", corpus},
                                                  {"status", corpus},
                                                  {"status", "--by-judge", "--json", corpus},
                                                  {"agree", "--json", corpus},
                                                  {"agree", corpus},
                                                  {"export", "--jsonl", exported, "--negatives", corpus}}) {
    const ToolRun ran = run(command);
    EXPECT_EQ(ran.status, 0) << command[0] << error();
    EXPECT_EQ(ran.out.find("suggested"), std::string::npos) << command[0] << "\n" << ran.out;
  }
  EXPECT_EQ(readBytes(exported).find("suggested"), std::string::npos);
  const nlohmann::json status = nlohmann::json::parse(run({"status", "--json", corpus}).out);
  EXPECT_EQ(status["totals"]["judges"].size(), 1u) << status.dump(2);
  // k9 stays unfinished: a progress file of the suggested relations finishes nothing.
  EXPECT_NE(run({"suggest", corpus}).out.find("of 2 document pairs no judge finished"), std::string::npos);
  // Nobody can take the name.
  EXPECT_EQ(run({"assign", "--judges", "ana,suggested", corpus}).status, 2);
}

TEST_F(CorpusSuggestTest, SuggestionsAreTurnedOnAndOffInTheProjectFile) {
  makeProject();
  const std::string projectPath = corpus + "/velnor-project.json";
  const std::string off = readBytes(projectPath);
  EXPECT_EQ(off.find("suggestions"), std::string::npos);
  ToolRun status = run({"status", corpus});
  EXPECT_NE(status.out.find("suggestions: off; model: none (velnor-corpus learn DIR trains one)\n"), std::string::npos)
      << status.out;
  nlohmann::json figures = nlohmann::json::parse(run({"status", "--json", corpus}).out);
  EXPECT_EQ(figures["suggestions"], false);
  EXPECT_EQ(figures["model"], nullptr);
  // On needs a model.
  EXPECT_EQ(run({"learn", "--suggestions", "on", corpus}).status, 1);
  EXPECT_NE(error().find("model.json: no model to suggest with"), std::string::npos) << error();
  EXPECT_EQ(readBytes(projectPath), off);

  ASSERT_EQ(run({"learn", corpus}).status, 0) << error();
  const ToolRun on = run({"learn", "--suggestions", "on", corpus});
  ASSERT_EQ(on.status, 0) << error();
  EXPECT_EQ(on.out.rfind("suggestions are now on", 0), 0u) << on.out;
  EXPECT_EQ(projectFile()["suggestions"], true);
  EXPECT_EQ(run({"learn", "--suggestions", "on", corpus}).out, "suggestions were already on\n");
  const std::string date = nlohmann::json::parse(readBytes(corpus + "/.velnor/model.json"))["date"];
  status = run({"status", corpus});
  EXPECT_NE(status.out.find("suggestions: on; model: .velnor/model.json, trained " + date + " from the judges\n"),
            std::string::npos)
      << status.out;
  figures = nlohmann::json::parse(run({"status", "--json", corpus}).out);
  EXPECT_EQ(figures["suggestions"], true);
  EXPECT_EQ(figures["model"], (nlohmann::json{{"date", date}, {"source", "judges"}}));

  ASSERT_EQ(run({"learn", "--suggestions", "off", corpus}).status, 0) << error();
  EXPECT_EQ(readBytes(projectPath), off);  // off is written as a file that never had it

  // A model that does not read: status says so and goes on.
  folder.write("corpus/.velnor/model.json", "not a model");
  status = run({"status", corpus});
  EXPECT_EQ(status.status, 0) << error();
  EXPECT_NE(status.out.find("suggestions: off; model: .velnor/model.json does not read: "), std::string::npos)
      << status.out;
  EXPECT_EQ(run({"learn", "--suggestions", "on", corpus}).status, 1);
  EXPECT_EQ(readBytes(projectPath), off);
  // --suggestions trains nothing: the training options do not go with it.
  for (const char* flag : {"--evaluate", "--json"})
    EXPECT_EQ(run({"learn", "--suggestions", "on", flag, corpus}).status, 2) << flag;
  EXPECT_EQ(run({"learn", "--suggestions", "yes", corpus}).status, 2);
  {
    ProjectLock::Attempt held = ProjectLock::tryTake(corpus, "the window of judge Eva");
    ASSERT_TRUE(held.lock);
    EXPECT_EQ(run({"learn", "--suggestions", "off", corpus}).status, 4);
  }
}

}  // namespace
}  // namespace velnor
