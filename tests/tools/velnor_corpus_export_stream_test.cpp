// export writes its rows as it goes: rows of megabytes come out as nlohmann's dump wrote them,
// and a refusal, a failure or a full disk leaves the output that was there, a FIFO included.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <unistd.h>

#include "corpusfixture.h"

namespace velnor {
namespace {

using Json = nlohmann::ordered_json;

std::string dumped(const Json& value) { return value.dump(-1, ' ', false, Json::error_handler_t::replace) + "\n"; }

std::string csv(const std::string& field) {
  if (field.find_first_of(",\"\r\n") == std::string::npos) return field;
  std::string out = "\"";
  for (const char c : field) out += c == '"' ? std::string("\"\"") : std::string(1, c);
  return out + "\"";
}

// One cluster of two texts whose sentences all share their words, so that each of the 60 x 60
// pairs is a candidate: with Ana's one relation and her pair finished, rows of a few megabytes,
// each sentence with quotes, a backslash, a tab, a control character and letters beyond ASCII.
class CorpusBigClusterTest : public CorpusToolTest {
 protected:
  static constexpr int kSentences = 60;
  std::vector<std::string> a, b;  // the sentences of a.seg and b.seg, from 1

  void SetUp() override {
    CorpusToolTest::SetUp();
    fs::create_directories(corpus + "/big/relations");
    const std::string common =
        " disse \"basta\" \\ ao\tfim em S\xC3\xA3o Paulo \x01 a c\xC3\xA2mara municipal aprovou o or\xC3\xA7"
        "amento da "
        "cidade para o pr\xC3\xB3ximo ano com os votos da maioria e a oposi\xC3\xA7\xC3\xA3o \xE2\x82\xAC";
    a = {""};
    b = {""};
    std::string textA, textB;
    for (int n = 1; n <= kSentences; ++n) {
      a.push_back("Primeira " + std::to_string(n) + common + " vereadores.");
      b.push_back("Segunda " + std::to_string(n) + common + " deputados.");
      textA += a.back() + "\r\n";
      textB += b.back() + "\r\n";
    }
    folder.write("corpus/big/a.seg", textA);
    folder.write("corpus/big/b.seg", textB);
    ASSERT_EQ(run({"init", corpus}).status, 0) << error();
    folder.write("corpus/big/relations/ana.qor", rec("a.seg", 1, "b.seg", 2, "Elaboration"));
    folder.write("corpus/big/relations/ana.progress.json", R"({"finished": [["a.seg", "b.seg"]]})");
  }
};

TEST_F(CorpusBigClusterTest, RowsOfMegabytesAreTheBytesTheirValuesDump) {
  std::string jsonl, table =
                         "cluster,source_document,source_sentence,source_text,target_document,target_sentence,"
                         "target_text,type,direction,judges\r\n";
  std::string dataset;
  int id = 0;
  for (int i = 1; i <= kSentences; ++i)
    for (int j = 1; j <= kSentences; ++j) {
      const bool recorded = i == 1 && j == 2;
      const std::string type = recorded ? "Elaboration" : "", direction = recorded ? "forward" : "";
      jsonl += dumped(Json{{"cluster", "big"},
                           {"source_document", "a.seg"},
                           {"source_sentence", i},
                           {"source_text", a[i]},
                           {"target_document", "b.seg"},
                           {"target_sentence", j},
                           {"target_text", b[j]},
                           {"type", type},
                           {"direction", direction},
                           {"judges", {"ana"}}});
      table += "big,a.seg," + std::to_string(i) + "," + csv(a[i]) + ",b.seg," + std::to_string(j) + "," + csv(b[j]) +
               "," + type + "," + direction + ",ana\r\n";
      dataset += dumped(Json{{"id", "big:" + std::to_string(++id)},
                             {"sentence1", a[i]},
                             {"sentence2", b[j]},
                             {"label", recorded ? "Elaboration" : "none"},
                             {"direction", direction},
                             {"cluster", "big"},
                             {"document1", "a.seg"},
                             {"document2", "b.seg"},
                             {"segment1", i},
                             {"segment2", j},
                             {"judges", {"ana"}}});
    }
  ASSERT_GT(jsonl.size(), std::size_t{1} << 20) << "rows of more than one megabyte's write";

  const ToolRun json = run({"export", "--jsonl", folder.file("rows.jsonl"), "--negatives", corpus});
  ASSERT_EQ(json.status, 0) << error();
  EXPECT_EQ(json.out, "3600 rows written to " + folder.file("rows.jsonl") + "\n");
  EXPECT_TRUE(readBytes(folder.file("rows.jsonl")) == jsonl);
  ASSERT_EQ(run({"export", "--csv", folder.file("rows.csv"), "--negatives", corpus}).status, 0) << error();
  EXPECT_TRUE(readBytes(folder.file("rows.csv")) == table);
  // Standard output is a pipe, which takes the same bytes.
  const ToolRun piped = run({"export", "--jsonl", "/dev/stdout", "--negatives", corpus});
  ASSERT_EQ(piped.status, 0) << error();
  EXPECT_TRUE(piped.out == jsonl + "3600 rows written to /dev/stdout\n");

  const ToolRun data = run({"export", "--dataset", folder.file("data"), corpus});
  ASSERT_EQ(data.status, 0) << error();
  EXPECT_EQ(data.out, "3600 rows written to " + folder.file("data") + ": train 3600, validation 0, test 0\n");
  EXPECT_TRUE(readBytes(folder.file("data/train.jsonl")) == dataset);

  // Segmented again, with one sentence more: the rows, megabytes of them again, are refused
  // after they were made, and none went to the pipe or the file.
  folder.write("corpus/big/b.seg", readBytes(corpus + "/big/b.seg") + "Mais uma frase.\r\n");
  const ToolRun refused = run({"export", "--jsonl", "/dev/stdout", "--negatives", corpus});
  EXPECT_EQ(refused.status, 3);
  EXPECT_EQ(refused.out.size(), 0u);
  EXPECT_EQ(run({"export", "--jsonl", folder.file("rows.jsonl"), "--negatives", corpus}).status, 3);
  EXPECT_TRUE(readBytes(folder.file("rows.jsonl")) == jsonl);
}

// Each way an export ends without rows, into an output that holds older bytes.
TEST_F(CorpusExportTest, ARefusalOrAFailureLeavesTheOutputThatWasThere) {
  struct Case {
    const char* name;
    std::vector<std::string> options;
    int status;
    const char* message;
  };
  const std::vector<Case> cases = {
      {"no such judge", {"--judge", "nobody"}, 1, "no cluster has a judge nobody"},
      {"no curated file", {"--curated"}, 1, "no cluster has curated relations"},
      {"records on another segmentation",
       {"--negatives"},
       3,
       "the segmented text changed since the project was written; nothing was exported"},
  };
  for (const Case& c : cases) {
    for (const char* form : {"--jsonl", "--csv"}) {
      SCOPED_TRACE(std::string(c.name) + " " + form);
      if (c.status == 3) folder.write("corpus/c1/b.seg", "Uma frase nova.\r\nOs gatos dormem na casa.\r\n");
      const std::string output = folder.write("old.out", "the rows of yesterday\n");
      std::vector<std::string> arguments = {"export", form, output};
      arguments.insert(arguments.end(), c.options.begin(), c.options.end());
      arguments.push_back(corpus);
      EXPECT_EQ(run(arguments).status, c.status);
      EXPECT_NE(error().find(c.message), std::string::npos) << error();
      EXPECT_EQ(readBytes(output), "the rows of yesterday\n");
      // Rows that went to a pipe cannot be taken back: none go before the checks.
      arguments[2] = "/dev/stdout";
      const ToolRun piped = run(arguments);
      EXPECT_EQ(piped.status, c.status);
      EXPECT_EQ(piped.out, "");
    }
  }
  std::vector<std::string> left;
  for (const auto& entry : fs::directory_iterator(folder.path())) left.push_back(entry.path().filename().string());
  EXPECT_EQ(std::count_if(left.begin(), left.end(), [](const std::string& name) { return name.front() == '.'; }), 0)
      << "no temporary file stays behind";
}

// A disk that fills while the rows are written keeps the old output whole and takes nothing else.
TEST_F(CorpusExportTest, AFullDiskLeavesTheOldOutputWhole) {
  const std::string out = folder.file("small");
  fs::create_directories(out);
  if (::mount("tmpfs", out.c_str(), "tmpfs", 0, "size=4k") != 0) GTEST_SKIP() << "no tmpfs may be mounted here";
  folder.write("small/rows.jsonl", "old\n");
  const ToolRun exported = run({"export", "--jsonl", out + "/rows.jsonl", "--negatives", corpus});
  const std::string kept = readBytes(out + "/rows.jsonl");
  std::vector<std::string> left;
  for (const auto& entry : fs::directory_iterator(out)) left.push_back(entry.path().filename().string());
  ::umount2(out.c_str(), MNT_DETACH);
  EXPECT_EQ(exported.status, 1);
  EXPECT_EQ(exported.out, "");
  EXPECT_NE(error().find("rows.jsonl: Disk full"), std::string::npos) << error();
  EXPECT_EQ(kept, "old\n");
  EXPECT_EQ(left, std::vector<std::string>{"rows.jsonl"});
}

}  // namespace
}  // namespace velnor
