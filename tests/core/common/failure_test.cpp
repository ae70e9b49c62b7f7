// The messages of file errors and the full stop of the error box.
#include "core/common/failure.h"

#include <gtest/gtest.h>

#include <cerrno>

namespace velnor {
namespace {

TEST(FileErrors, MessagesAndFullStopRule) {
  EXPECT_EQ(fileErrorMessage(ENOENT), "File not found");
  EXPECT_EQ(fileErrorMessage(ENOTDIR), "Invalid filename");
  EXPECT_EQ(fileErrorMessage(EMFILE), "Too many open files");
  EXPECT_EQ(fileErrorMessage(EACCES), "File access denied");
  EXPECT_EQ(fileErrorMessage(ENOSPC), "Disk full");
  EXPECT_EQ(fileErrorMessage(EIO), "I/O error " + std::to_string(EIO));

  EXPECT_EQ(errorBoxText("File not found"), "File not found.");
  EXPECT_EQ(errorBoxText("Done!"), "Done!");  // '!' sorts before '.'
  EXPECT_EQ(errorBoxText("ends with."), "ends with.");
  EXPECT_EQ(errorBoxText("a/"), "a/.");  // '/' sorts after '.'
  EXPECT_EQ(errorBoxText("value'"), "value'");
  EXPECT_EQ(errorBoxText("caf\xC3\xA9"), "caf\xC3\xA9.");  // characters above 127 sort after '.'
  EXPECT_EQ(errorBoxText(""), "");
}

}  // namespace
}  // namespace velnor
