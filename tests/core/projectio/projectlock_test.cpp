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

TEST(projectLock, OneHolderAtATimeAndReleasedWithItsObject) {
  testing::TempFolder folder;
  EXPECT_EQ(projectLock::heldByOther(folder.path()), std::nullopt);
  EXPECT_FALSE(std::filesystem::exists(folder.file(".velnor/lock")));  // looking makes nothing
  {
    projectLock::Attempt first = projectLock::tryTake(folder.path(), "remap");
    ASSERT_TRUE(first.lock);
    const projectLock::Attempt second = projectLock::tryTake(folder.path(), "pairs");
    EXPECT_FALSE(second.lock);
    EXPECT_EQ(second.holder.rfind("remap, process ", 0), 0u) << second.holder;
    ASSERT_TRUE(projectLock::heldByOther(folder.path()));
    projectLock moved = std::move(*first.lock);
    first.lock.reset();  // the moved-from object releases nothing
    EXPECT_TRUE(projectLock::heldByOther(folder.path()));
  }
  EXPECT_EQ(projectLock::heldByOther(folder.path()), std::nullopt);
  EXPECT_TRUE(projectLock::tryTake(folder.path(), "init").lock);
}

TEST(projectLock, ALockFileThatIsNoRegularFileIsRefusedWithoutWaiting) {
  testing::TempFolder folder;
  std::filesystem::create_directories(folder.file(".velnor"));
  ASSERT_EQ(::mkfifo(folder.file(".velnor/lock").c_str(), 0600), 0);  // no one reads it: an open would block
  EXPECT_THROW((void)projectLock::tryTake(folder.path(), "remap"), Failure);
  EXPECT_THROW((void)projectLock::heldByOther(folder.path()), Failure);
  std::filesystem::remove(folder.file(".velnor/lock"));
  std::filesystem::create_symlink(folder.file("elsewhere"), folder.file(".velnor/lock"));
  EXPECT_THROW((void)projectLock::tryTake(folder.path(), "remap"), Failure);
  EXPECT_FALSE(std::filesystem::exists(folder.file("elsewhere")));
}

}  // namespace
}  // namespace velnor
