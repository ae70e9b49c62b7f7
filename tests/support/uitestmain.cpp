#include <gtest/gtest.h>

#include <QApplication>
#include <QStandardPaths>
#include <QStyleFactory>
#include <QTemporaryFile>

#include "platform/platform.h"

int main(int argc, char* argv[]) {
  // An offscreen screen of a desktop's size: the default one is narrower than the window.
  const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
  if (platform.isEmpty() || platform == "offscreen") {
    static QTemporaryFile screens;
    if (screens.open()) {
      screens.write(R"({"screens": [{"name": "desktop", "x": 0, "y": 0, "width": 1920, "height": 1200,
                       "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})");
      screens.flush();
      qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + screens.fileName().toUtf8());
    } else {
      qputenv("QT_QPA_PLATFORM", "offscreen");
    }
  }
  QApplication application(argc, argv);
  // Settings the windows keep go to a test folder, never the user's.
  QStandardPaths::setTestModeEnabled(true);
  QApplication::setOrganizationName("VelnorTests");
  QApplication::setStyle(QStyleFactory::create("Fusion"));
  velnor::installFontSubstitutes();  // the fonts the program itself uses
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
