// The small corpus the tests of velnor-corpus run on, and what they read of its output: the
// project made here with plain texts and .seg files (UTF-8 and Windows-1252), and the judges'
// files of the export and agree tests.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>

#include "core/relations/relations.h"
#include "tempfolder.h"
#include "toolrun.h"

namespace velnor {

using testing::fileExists;
using testing::readBytes;
using testing::TempFolder;
using testing::ToolRun;
namespace fs = std::filesystem;

inline std::string rec(const char* source, int s, const char* target, int t, const char* type,
                       const char* judge = "Ana") {
  return RelationRecord({source, std::to_string(s), target, std::to_string(t)}, type, judge) + "\r\n";
}

// Every regular file below a folder and its bytes, by path within the folder; the lock file,
// which every writer leaves, aside.
using Files = std::map<std::string, std::string>;
inline Files filesOf(const std::string& folder) {
  Files files;
  for (auto it = fs::recursive_directory_iterator(folder); it != fs::recursive_directory_iterator(); ++it)
    if (it->is_regular_file() && it->path().filename() != "lock")
      files[it->path().lexically_relative(folder).string()] = readBytes(it->path().string());
  return files;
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

// One JSON line of export as the test expects it.
inline nlohmann::json row(const char* cluster, const char* sd, int ss, const std::string& st, const char* td, int ts,
                          const std::string& tt, const char* type, const char* direction,
                          std::vector<std::string> judges) {
  return {{"cluster", cluster},     {"source_document", sd}, {"source_sentence", ss}, {"source_text", st},
          {"target_document", td},  {"target_sentence", ts}, {"target_text", tt},     {"type", type},
          {"direction", direction}, {"judges", judges}};
}

inline std::vector<nlohmann::json> jsonLines(const std::string& text) {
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
    folder.write("corpus/c1/relations/eva.qor",
                 rec("a.seg", 1, "b.seg", 1, "Elaboration", "Eva") + rec("a.seg", 1, "b.seg", 1, "Elaboration", "Eva"));
    folder.write("corpus/c1/relations/rui.qor", rec("b.seg", 2, "a.seg", 2, "Summary", "Rui"));
    folder.write("corpus/c1/relations/ana.progress.json", R"({"finished": [["a.seg", "b.seg"]]})");
  }
  const std::string a1 = "O gato dorme.", a2 = "A casa caiu.", b1 = "Os gatos dormem na casa.",
                    b2 = "A casa caiu ontem.",
                    c1 = "Nada em S\xC3\xA3o Paulo.";  // Windows-1252 in its .seg, UTF-8 here
};

}  // namespace velnor
