#include <gtest/gtest.h>

#include <QApplication>
#include <QStandardPaths>
#include <QStyleFactory>

#include "platform/platform.h"

int main(int argc, char* argv[]) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication application(argc, argv);
  // Settings the windows keep go to a test folder, never the user's.
  QStandardPaths::setTestModeEnabled(true);
  QApplication::setOrganizationName("VelnorTests");
  QApplication::setStyle(QStyleFactory::create("Fusion"));
  velnor::installFontSubstitutes();  // the fonts the program itself uses
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
