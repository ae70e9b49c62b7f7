// Every path of a project, from a folder given with and without its slash and from the empty
// folder, which names them within the project; and which file names are a judge's.
#include "core/project/projectlayout.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace velnor {
namespace {

// Compares the strings ProjectLayout builds and takes apart; the tests themselves put nothing on
// disk. The first table pairs a call on a layout with the path it must give, so that one loop can
// try each call on several spellings of the folder. The other two tables go the opposite way, from
// a bare file name to the judge or the date within it, and expect nullopt for a name of another
// shape. Built names are also read back, which ties the writing side to the reading side.
TEST(ProjectLayout, SpellsEveryPathOfAProject) {
  struct Case {
    const char* what;
    std::function<std::string(const ProjectLayout&)> path;
    std::string inCorpus;  // for the folder "corpus" (also given as "corpus/")
  };
  // Its 32 digits show how much of it a name uses: the segmentation copy carries them all, the
  // backup just the first 12, 0123456789ab.
  const std::string fingerprint = "0123456789abcdef0123456789abcdef";
  // The pair report drops one ending from each document, so b.x.seg gives b.x and keeps its inner
  // dot. The last case captures fingerprint by reference, which holds because fingerprint outlives
  // the table.
  const std::vector<Case> cases = {
      {"project file", [](const ProjectLayout& l) { return l.projectFile(); }, "corpus/velnor-project.json"},
      {"cluster folder", [](const ProjectLayout& l) { return l.clusterFolder("c1"); }, "corpus/c1"},
      {"document", [](const ProjectLayout& l) { return l.clusterFile("c1", "a.seg"); }, "corpus/c1/a.seg"},
      {"relations folder", [](const ProjectLayout& l) { return l.relationsFolder("c1"); }, "corpus/c1/relations"},
      {"relations file", [](const ProjectLayout& l) { return l.relationsFile("c1", "ana"); },
       "corpus/c1/relations/ana.qor"},
      {"progress file", [](const ProjectLayout& l) { return l.progressFile("c1", "ana"); },
       "corpus/c1/relations/ana.progress.json"},
      {"curated file", [](const ProjectLayout& l) { return l.curatedFile("c1"); }, "corpus/c1/relations/curated.qor"},
      {"notes file", [](const ProjectLayout& l) { return l.notesFile("c1"); },
       "corpus/c1/relations/curated.notes.json"},
      {"pairs folder", [](const ProjectLayout& l) { return l.pairsFolder("c1"); }, "corpus/c1/pairs"},
      {"pair report", [](const ProjectLayout& l) { return l.pairReport("c1", "a.seg", "b.x.seg"); },
       "corpus/c1/pairs/a--b.x.txt"},
      {"state folder", [](const ProjectLayout& l) { return l.stateFolder(); }, "corpus/.velnor"},
      {"segmentations", [](const ProjectLayout& l) { return l.segmentationsFolder(); }, "corpus/.velnor/segmentations"},
      {"remap's list", [](const ProjectLayout& l) { return l.remapReviewFile("20261218T043000Z-2"); },
       "corpus/.velnor/remap-review-20261218T043000Z-2.json"},
      {"segmentation copy", [&](const ProjectLayout& l) { return l.segmentationCopy(fingerprint); },
       "corpus/.velnor/segmentations/" + fingerprint + ".seg"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.path(ProjectLayout("corpus")), c.inCorpus) << c.what;
    EXPECT_EQ(c.path(ProjectLayout("corpus/")), c.inCorpus) << c.what;
    // Each expected path starts with corpus/, so cutting those 7 characters leaves the path within
    // the project: corpus/c1/a.seg becomes c1/a.seg, with no slash in front.
    EXPECT_EQ(c.path(ProjectLayout("")), c.inCorpus.substr(std::string("corpus/").size())) << c.what;
  }
  EXPECT_EQ(ProjectLayout::curatedFileInCluster(), "relations/curated.qor");
  EXPECT_EQ(ProjectLayout::remapBackup("corpus/c1/relations/ana.qor", fingerprint),
            "corpus/c1/relations/ana.qor.before-remap-0123456789ab");
}

TEST(ProjectLayout, TellsTheJudgeOfARelationsOrProgressFileName) {
  // rui_2.b shows that the known ending is cut off, not everything from the first dot. A backup's
  // name has .qor in its middle, not at its end, so it yields no judge.
  const std::vector<std::pair<std::string, std::optional<std::string>>> cases = {
      {"ana.qor", "ana"},
      {"ana.progress.json", "ana"},
      {relationsFileName("rui-2"), "rui-2"},
      {progressFileName("rui_2.b"), "rui_2.b"},
      {".qor", std::nullopt},         // no name
      {"curated.qor", std::nullopt},  // the curated file is nobody's
      {".hidden.qor", std::nullopt},  // a judge's name starts with no dot
      {"ana.txt", std::nullopt},
      {"a b.qor", std::nullopt},
      {"ana.qor.before-remap-0123456789ab", std::nullopt},
  };
  for (const auto& [name, judge] : cases) EXPECT_EQ(ProjectLayout::judgeOfFileName(name), judge) << name;
}

TEST(ProjectLayout, TellsTheDateOfARemapsListFromItsFileName) {
  const std::vector<std::pair<std::string, std::optional<std::string>>> cases = {
      {"remap-review-20261218T043000Z.json", "20261218T043000Z"},
      {"remap-review-20261218T043000Z-2.json", "20261218T043000Z-2"},
      {"remap-review.json", std::nullopt},                               // no date
      {"remap-review-.json", std::nullopt},                              //
      {".remap-review-20261218T043000Z.json.velnor-new", std::nullopt},  // a list being written
      {"remap-review-../x.json", std::nullopt},
      {"remap-review-20261218T043000Z.json.bak", std::nullopt},
      {"journal.json", std::nullopt},
  };
  // Comparing optionals keeps an empty date apart from no date: an empty string for
  // remap-review-.json would fail.
  for (const auto& [name, date] : cases) EXPECT_EQ(ProjectLayout::remapDateOfFileName(name), date) << name;
  // The name a date gives is read back as that date.
  const std::string file = ProjectLayout("").remapReviewFile("20261218T043000Z");
  // With the empty folder the path is .velnor/remap-review-20261218T043000Z.json; the reader takes
  // a bare name, so everything up to the one slash is cut first.
  EXPECT_EQ(ProjectLayout::remapDateOfFileName(file.substr(file.find('/') + 1)), "20261218T043000Z");
}

}  // namespace
}  // namespace velnor
