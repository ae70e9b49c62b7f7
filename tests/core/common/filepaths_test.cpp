#include "core/common/filepaths.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "tempfolder.h"

namespace velnor {
namespace {

using testing::TempFolder;

TEST(SameWrittenFile, ComparesWhereTheWritesWouldLandWhetherOrNotTheFileExists) {
  TempFolder folder;
  std::filesystem::create_directory(folder.file("real"));
  std::filesystem::create_symlink("real", folder.file("lnk"));
  std::filesystem::create_symlink("made.csv", folder.file("dangling"));
  std::filesystem::create_symlink("lnk/to-be.csv", folder.file("deep"));
  std::filesystem::create_symlink("loop", folder.file("loop"));
  folder.write("old.csv", "x");
  std::filesystem::create_hard_link(folder.file("old.csv"), folder.file("real/hard.csv"));
  const struct {
    std::string a, b;
    bool same;
  } cases[] = {
      {"real/n.csv", "lnk/n.csv", true},  // a new file through a linked folder
      {"lnk/../real/./n.csv", "real/n.csv", true},
      {"dangling", "made.csv", true},  // a link to a file to be
      {"deep", "real/to-be.csv", true},
      {"old.csv", "real/hard.csv", true},
      {"sub/../n.csv", "n.csv", true},  // no folder sub: the path as written
      {"nowhere/n.csv", "./nowhere/n.csv", true},
      {"real", "lnk", true},
      {"real/n.csv", "real/m.csv", false},
      {"real/n.csv", "n.csv", false},
      {"dangling", "real/made.csv", false},
      {"loop", "loop2", false},
  };
  // Relative paths are taken from the current directory, as a tool takes them.
  const std::filesystem::path previous = std::filesystem::current_path();
  std::filesystem::current_path(folder.path());
  for (const auto& c : cases) {
    EXPECT_EQ(sameWrittenFile(c.a, c.b), c.same) << c.a << " and " << c.b;
    EXPECT_EQ(sameWrittenFile(c.b, c.a), c.same) << c.b << " and " << c.a;
  }
  EXPECT_EQ(writtenPath("lnk/n.csv"), std::filesystem::canonical(folder.path()).string() + "/real/n.csv");
  std::filesystem::current_path(previous);
}

}  // namespace
}  // namespace velnor
