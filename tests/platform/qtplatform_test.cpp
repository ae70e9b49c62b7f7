// The real platform's process start: no shell, one whole argument, a reason when it fails.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QTest>

#include "platform/platform.h"
#include "tempfolder.h"

namespace velnor {
namespace {

TEST(QtPlatform, StartingAMissingProgramFailsWithAReason) {
  QtPlatform platform;
  ProcessStart start = platform.startDetached("/nonexistent/KALDER_Por.exe", {"x"});
  EXPECT_FALSE(start.started);
  EXPECT_FALSE(start.error.isEmpty());
}

TEST(QtPlatform, StartsADetachedProcessWithOneWholeArgument) {
  testing::TempFolder folder;
  const std::string script = folder.write("echo.sh", "#!/bin/sh\nprintf '%s|%s' \"$#\" \"$1\" > \"$(dirname \"$0\")/out.txt\"\n");
  ::chmod(script.c_str(), 0755);
  QtPlatform platform;
  ProcessStart start = platform.startDetached(QString::fromStdString(script), {"-x \"a b\" 'c'"});
  ASSERT_TRUE(start.started) << start.error.toStdString();
  // Wait for the detached process to write its file, polling with a limit.
  const std::string out = folder.file("out.txt");
  EXPECT_TRUE(QTest::qWaitFor([&] { return !testing::readBytes(out).empty(); }, 5000));
  EXPECT_EQ(testing::readBytes(out), "1|-x \"a b\" 'c'");
}

}  // namespace
}  // namespace velnor
