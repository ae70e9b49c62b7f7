// The real main window started in a fresh folder with resource files and driven through a
// scripted platform. Controls are found by their objectName, as a user finds them by place.
#pragma once

#include <QApplication>
#include <QComboBox>
#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSettings>
#include <QTest>
#include <memory>
#include <stdexcept>

#include "fakeplatform.h"
#include "platform/textcodec.h"
#include "tempfolder.h"
#include "ui/mainwindow.h"
#include "ui/textboxes/textboxfile.h"
#include "ui/widgets/completingcombobox.h"
#include "waits.h"

// Readable QStrings in test failures.
inline void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }

namespace velnor::testing {

// The descendant of root with the objectName and type; a test that names a control that
// is not there ends with a failure.
template <typename T>
T* child(const QObject& root, const char* name) {
  T* found = root.findChild<T*>(QString::fromLatin1(name));
  if (!found) throw std::runtime_error(std::string("no control named ") + name);
  return found;
}

struct Resources {
  std::string relations = "Elaboration\r\nContradiction\r\nEquivalence\r\n";
  std::string stoplist = "o\r\na\r\nde\r\n";
  std::string lemmas = "casas,casa\r\ngatos,gato\r\n";
};

class WindowTest : public ::testing::Test {
 protected:
  // What the windows keep between runs starts empty for each test.
  WindowTest() { QSettings().clear(); }

  TempFolder folder;
  TempFolder stateFolder;  // the user's state folder, apart from the files a test counts
  FakePlatform platform;
  std::unique_ptr<MainWindow> window;

  void start(const Resources& resources = {}, QChar separator = ',') {
    folder.write("relations.txt", resources.relations);
    folder.write("stoplist.txt", resources.stoplist);
    folder.write("lemmas.txt", resources.lemmas);
    startWithoutFiles(separator);
  }
  void startWithoutFiles(QChar separator = ',') {
    platform.directory = QString::fromStdString(folder.path());
    platform.separator = separator;
    if (platform.state.isEmpty()) platform.state = QString::fromStdString(stateFolder.path());
    window = std::make_unique<MainWindow>(platform, "Velnor");
  }
  QString path(const std::string& name) const { return QString::fromStdString(folder.file(name)); }

  template <typename T = QWidget>
  T* control(const char* name) const {
    return child<T>(*window, name);
  }
  QLineEdit* edit(const char* name) const { return control<QLineEdit>(name); }
  QComboBox* list(const char* name) const { return control<QComboBox>(name); }
  QPlainTextEdit* memo(const char* name) const { return control<QPlainTextEdit>(name); }
  QString text(const char* name) const {
    if (auto* field = window->findChild<QLineEdit*>(name)) return field->text();
    if (auto* box = window->findChild<QComboBox*>(name)) return box->currentText();
    if (auto* textBox = window->findChild<QPlainTextEdit*>(name)) return textBox->toPlainText();
    if (auto* button = window->findChild<QAbstractButton*>(name)) return button->text();
    return control<QLabel>(name)->text();
  }
  // Replaces a text box's text as the judge would by selecting all and pasting: one edit.
  void paste(const char* name, const QString& text) {
    QTextCursor all(memo(name)->document());
    all.select(QTextCursor::Document);
    all.insertText(text);
  }
  // The bytes a text box would save, line breaks CR LF.
  std::string bytesOf(const char* name) const { return memoBytes(memo(name)); }

  void click(const char* button) { QTest::mouseClick(control<QPushButton>(button), Qt::LeftButton); }
  // Answers the file dialog that the button opens.
  void openWith(const char* button, const QString& file) {
    platform.answerDialog(file);
    click(button);
  }
  // Leaves a field as the Tab key would.
  void leave(const char* field) {
    QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(control(field), &out);
  }
  QStringList items(const char* name) const {
    QStringList texts;
    QComboBox* box = list(name);
    for (int k = 0; k < box->count(); ++k) texts << box->itemText(k);
    return texts;
  }

  // Whether closing the window now would ask to save the relations. Answers with Escape,
  // which keeps the window open; when nothing is asked, the window closes (releasing the
  // lemma dictionary, so use it last) and is shown again.
  bool closingAsksToSave() {
    const std::size_t asked = platform.questions.size();
    platform.questionAnswers.push_back(Answer::Cancel);
    const bool closed = window->close();
    if (platform.questions.size() > asked) {
      EXPECT_FALSE(closed);
      return true;
    }
    platform.questionAnswers.pop_back();
    window->show();
    return false;
  }
};

}  // namespace velnor::testing
