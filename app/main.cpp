#include <QApplication>
#include <QFont>

#include "platform/controlmap.h"
#include "platform/platform.h"
#include "ui/mainwindow.h"

int main(int argc, char* argv[]) {
  QApplication application(argc, argv);
  // Where the design font is missing, a sans-serif face of the same metrics class stands in.
  QFont::insertSubstitutions("MS Sans Serif", {"Liberation Sans", "Arial", "Helvetica", "DejaVu Sans"});
  velnor::QtPlatform platform;
  velnor::MainWindow window(platform, velnor::applicationTitleFor(QCoreApplication::applicationFilePath()));
  window.show();
  velnor::writeControlMapWhenShown(window);  // for the end-to-end test
  return application.exec();
}
