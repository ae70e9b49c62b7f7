// The project's lock: one holder at a time, told by name to the others; looking never waits or
// makes the file; a lock file that is not a regular file is refused without blocking.
#include "core/projectio/projectlock.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "core/common/failure.h"
#include "tempfolder.h"

namespace velnor {
namespace {

TEST(ProjectLock, OneHolderAtATimeAndReleasedWithItsObject) {
  testing::TempFolder folder;
  EXPECT_EQ(ProjectLock::heldByOther(folder.path()), std::nullopt);
  EXPECT_FALSE(std::filesystem::exists(folder.file(".velnor/lock")));  // looking makes nothing
  {
    ProjectLock::Attempt first = ProjectLock::tryTake(folder.path(), "remap");
    ASSERT_TRUE(first.lock);
    const ProjectLock::Attempt second = ProjectLock::tryTake(folder.path(), "pairs");
    EXPECT_FALSE(second.lock);
    EXPECT_EQ(second.holder.rfind("remap, process ", 0), 0u) << second.holder;
    ASSERT_TRUE(ProjectLock::heldByOther(folder.path()));
    ProjectLock moved = std::move(*first.lock);
    first.lock.reset();  // the moved-from object releases nothing
    EXPECT_TRUE(ProjectLock::heldByOther(folder.path()));
  }
  EXPECT_EQ(ProjectLock::heldByOther(folder.path()), std::nullopt);
  EXPECT_TRUE(ProjectLock::tryTake(folder.path(), "init").lock);
}

TEST(ProjectLock, ALockFileThatIsNoRegularFileIsRefusedWithoutWaiting) {
  testing::TempFolder folder;
  std::filesystem::create_directories(folder.file(".velnor"));
  ASSERT_EQ(::mkfifo(folder.file(".velnor/lock").c_str(), 0600), 0);  // no one reads it: an open would block
  EXPECT_THROW((void)ProjectLock::tryTake(folder.path(), "remap"), Failure);
  EXPECT_THROW((void)ProjectLock::heldByOther(folder.path()), Failure);
  std::filesystem::remove(folder.file(".velnor/lock"));
  std::filesystem::create_symlink(folder.file("elsewhere"), folder.file(".velnor/lock"));
  EXPECT_THROW((void)ProjectLock::tryTake(folder.path(), "remap"), Failure);
  EXPECT_FALSE(std::filesystem::exists(folder.file("elsewhere")));
}

}  // namespace
}  // namespace velnor
