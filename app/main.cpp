#include <QApplication>

#include "platform/platform.h"
#include "ui/tmainform.h"

int main(int argc, char* argv[]) {
  QApplication application(argc, argv);
  velnor::QtPlatform platform;
  velnor::TMainForm MainForm(platform, velnor::applicationTitleFor(QCoreApplication::applicationFilePath()));
  MainForm.show();
  return application.exec();
}
