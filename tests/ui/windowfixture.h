// A window started in a fresh folder with resource files, driven through a fake platform.
#pragma once

#include <QApplication>
#include <QComboBox>
#include <QFocusEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <memory>

#include "core/testfiles.h"
#include "fakeplatform.h"
#include "platform/textcodec.h"
#include "ui/completingcombobox.h"
#include "ui/paircombobox.h"
#include "ui/textboxfile.h"
#include "ui/tmainform.h"

// Readable QStrings in test failures.
inline void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }

namespace velnor::testing {

// Default texts for start(); a test replaces just the member it cares about. Lines end in CR LF,
// and a lemma line holds two words with a comma between them.
struct Resources {
  std::string relations = "Elaboration\r\nContradiction\r\nEquivalence\r\n";
  std::string stoplist = "o\r\na\r\nde\r\n";
  std::string lemmas = "casas,casa\r\ngatos,gato\r\n";
};

class WindowTest : public ::testing::Test {
 protected:
  TempFolder folder;
  FakePlatform platform;
  // Declared last so that it is destroyed first, while the platform it was built with and the
  // folder still exist.
  std::unique_ptr<TMainForm> form;

  void start(const Resources& resources = {}, QChar separator = ',') {
    folder.write("relations.txt", resources.relations);
    folder.write("stoplist.txt", resources.stoplist);
    folder.write("lemmas.txt", resources.lemmas);
    // Comes after the writes: the window is constructed in this call, so files written later would
    // miss its start.
    startWithoutFiles(separator);
  }
  void startWithoutFiles(QChar separator = ',') {
    // Directory and separator are set before the constructor runs, since it already receives the
    // platform.
    platform.directory = QString::fromStdString(folder.path());
    platform.separator = separator;
    form = std::make_unique<TMainForm>(platform, "Velnor");
  }
  QString path(const std::string& name) const { return QString::fromStdString(folder.file(name)); }

  template <typename T>
  T* control(const char* name) const {
    T* widget = form->findChild<T*>(QString::fromLatin1(name));
    // EXPECT_NE records the failure but does not end the test, so a wrong name or type still
    // returns null to the caller.
    EXPECT_NE(widget, nullptr) << name;
    return widget;
  }
  void click(QPushButton* button) { QTest::mouseClick(button, Qt::LeftButton); }
  // Leaves a field as the Tab key would.
  void leave(QWidget* field) {
    // sendEvent delivers before it returns and does not take ownership, so the event can live on
    // the stack and a test can check the effects on its next line. Keyboard focus itself does not
    // move.
    QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(field, &out);
  }
  QStringList items(QComboBox* box) const {
    QStringList list;
    for (int k = 0; k < box->count(); ++k) list << box->itemText(k);
    return list;
  }
  std::string bytesOf(QPlainTextEdit* memo) const { return memoBytes(memo); }
};

}  // namespace velnor::testing
