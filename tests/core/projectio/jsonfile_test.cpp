// Every JSON file of a project goes through one reader: nesting that would exhaust the stack, a
// key given twice and a number out of range are refused with the file's name, in each of them.
#include "core/projectio/jsonfile.h"

#include <gtest/gtest.h>

#include <functional>

#include "core/common/failure.h"
#include "core/project/curation.h"
#include "core/project/project.h"
#include "core/project/projectfiles.h"
#include "tempfolder.h"

namespace velnor {
namespace {

using testing::TempFolder;

// A file of each kind with room for one more key ("@" stands for it), and how the project reads it.
struct JsonFileKind {
  const char* name;
  std::string text;
  std::function<void(const TempFolder&, const std::string&)> read;  // throws Failure naming the file
};

std::vector<JsonFileKind> kinds() {
  return {
      {"project file",
       R"({"format": "velnor-project 1", "name": "p", "threshold": 0.12, "relation_types": [], @
           "clusters": [{"name": "c", "documents": [{"name": "a.seg", "sha256": "00"}]}]})",
       [](const TempFolder& folder, const std::string& text) {
         folder.write("velnor-project.json", text);
         (void)readProject(folder.path());
       }},
      {"progress file", R"({@ "finished": [["a.seg", "b.seg"]]})",
       [](const TempFolder& folder, const std::string& text) {
         (void)readProgressFile(folder.write("ana.progress.json", text));
       }},
      {"notes file", R"({@ "decisions": []})",
       [](const TempFolder& folder, const std::string& text) {
         (void)parseCurationNotesFile(text, folder.file("curated.notes.json"));
       }},
  };
}

std::string withKey(std::string text, const std::string& key) { return text.replace(text.find('@'), 1, key); }

TEST(ProjectJson, EveryFileRefusesDeepNestingRepeatedKeysAndHugeNumbersNamingItself) {
  const std::string deep = std::string(150'000, '[') + std::string(150'000, ']');  // 300 KB
  const struct {
    const char* fault;
    std::string key, message;
  } faults[] = {
      {"deep nesting in an unused key", "\"unused\": " + deep + ",", "nested deeper than"},
      {"a key twice", "\"unused\": 1, \"unused\": 2,", "the key \"unused\" is given twice"},
      {"a number out of range", "\"unused\": 1e400,", "a number out of range"},
  };
  for (const JsonFileKind& kind : kinds()) {
    TempFolder folder;
    ASSERT_NO_THROW(kind.read(folder, withKey(kind.text, ""))) << kind.name;
    ASSERT_NO_THROW(kind.read(folder, withKey(kind.text, "\"unused\": [[{\"x\": 1}]],"))) << kind.name;
    for (const auto& fault : faults) {
      SCOPED_TRACE(std::string(kind.name) + ", " + fault.fault);
      try {
        kind.read(folder, withKey(kind.text, fault.key));
        ADD_FAILURE() << "accepted";
      } catch (const Failure& error) {
        const std::string message = error.what();
        EXPECT_NE(message.find(fault.message), std::string::npos) << message;
        const std::string file = kind.name == std::string("project file")    ? "velnor-project.json"
                                 : kind.name == std::string("progress file") ? "ana.progress.json"
                                                                             : "curated.notes.json";
        EXPECT_NE(message.find(file), std::string::npos) << message;
      }
    }
  }
}

TEST(ProjectJson, AnEmptyProgressFileIsReadAsAnEmptyNotesFileIs) {
  TempFolder folder;
  for (const char* empty : {"", " \r\n"}) {
    EXPECT_TRUE(readProgressFile(folder.write("ana.progress.json", empty)).finished.empty());
    EXPECT_TRUE(parseCurationNotesFile(empty, folder.file("curated.notes.json")).empty());
  }
}

}  // namespace
}  // namespace velnor
