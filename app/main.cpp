#include <QApplication>

#include "platform/controlmap.h"
#include "platform/platform.h"
#include "ui/mainwindow.h"

int main(int argc, char* argv[]) {
  QApplication application(argc, argv);
  velnor::installFontSubstitutes();
  velnor::QtPlatform platform;
  velnor::MainWindow window(platform, velnor::applicationTitleFor(QCoreApplication::applicationFilePath()));
  window.show();
  velnor::writeControlMapWhenShown(window);  // for the end-to-end test
  return application.exec();
}
