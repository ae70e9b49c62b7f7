#include <QApplication>
#include <cstdio>
#include <string_view>

#include "core/common/resources.h"

#include "platform/controlmap.h"
#include "platform/platform.h"
#include "platform/translations.h"
#include "ui/mainwindow.h"

namespace {

const char* const kUsage =
    "usage: velnor [Qt options]\n"
    "Opens the window in which a judge annotates relations between the sentences of two texts.\n"
    "It reads relations.txt, stoplist.txt and lemmas.txt from the folder it starts in and starts\n"
    "the segmenter found there. A folder without any of these files takes the installed ones,\n"
    "and the installed segmenter, from " VELNOR_DATA_DIR
    ".\n"
    "  --help     this text\n"
    "  --version  the version\n";

}  // namespace

int main(int argc, char* argv[]) {
  // Answered before the application exists, so that they need no display.
  for (int k = 1; k < argc; ++k) {
    const std::string_view arg = argv[k];
    if (arg == "--help" || arg == "-h") {
      std::fputs(kUsage, stdout);
      return 0;
    }
    if (arg == "--version") {
      std::printf("velnor %s\n", velnor::kVersion);
      return 0;
    }
  }
  QApplication application(argc, argv);
  // The window speaks the language of the system's locale where it has a translation for it,
  // English as designed everywhere else.
  velnor::installTranslations(QLocale::system());
  QApplication::setApplicationVersion(velnor::kVersion);
  QApplication::setOrganizationName("Velnor");  // where the review window keeps its place
  QApplication::setApplicationName("velnor");
  velnor::installFontSubstitutes();
  velnor::QtPlatform platform;
  velnor::MainWindow window(platform, velnor::applicationTitleFor(QCoreApplication::applicationFilePath()));
  window.show();
  velnor::writeControlMapWhenShown(window);  // for the end-to-end test
  window.offerRecoveries();
  window.offerLastProject();
  return application.exec();
}
