// The main window: both pages with every control, the file dialogs, and the handlers.
#pragma once

#include <QWidget>
#include <functional>
#include <optional>

#include "core/workingstate.h"
#include "platform/platform.h"

class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;

namespace velnor {

class CompletingComboBox;
class PairComboBox;

class TMainForm : public QWidget {
  Q_OBJECT
 public:
  // Builds the window and runs the start-up sequence in the current directory.
  TMainForm(Platform& platform, QString applicationTitle, QWidget* parent = nullptr);
  ~TMainForm() override;

  WorkingState& state() { return m_state; }
  const QString& applicationTitle() const { return m_applicationTitle; }

  // Controls, named as the handlers know them.
  QTabWidget* TabbedNotebook1;
  QWidget* segmentationPage;
  QWidget* structuringPage;

  QLabel* Label8;
  QGroupBox* GroupBox2;
  QLabel* Label1;
  QLineEdit* Edit1;
  QPushButton* Button1;
  QPushButton* Button2;
  QGroupBox* GroupBox3;
  QLabel* Label4;
  QPlainTextEdit* Memo3;
  QPushButton* Button7;
  QPushButton* Button8;
  QPushButton* Button10;
  QPushButton* Button9;

  QLabel* Label9;
  QLabel* Label2;
  QLineEdit* Edit4;
  QPushButton* Button3;
  QPushButton* Button5;
  QPlainTextEdit* Memo1;
  QLabel* Label3;
  QLineEdit* Edit5;
  QPushButton* Button4;
  QPushButton* Button6;
  QPlainTextEdit* Memo2;
  QGroupBox* GroupBox1;
  QLabel* Label6;
  QLineEdit* Edit6;
  QLabel* Label5;
  PairComboBox* ComboBox1;
  QLabel* Label7;
  CompletingComboBox* ComboBox3;
  QLabel* Label12;
  CompletingComboBox* ComboBox4;
  QPushButton* BitBtn1;
  QLabel* Label10;
  QLineEdit* Edit2;
  QPushButton* Button11;
  QLabel* Label13;
  QLineEdit* Edit3;
  QLabel* Label11;
  QPlainTextEdit* Memo4;
  QPushButton* Button14;
  QPushButton* Button12;
  QPushButton* Button13;

  FileDialogSettings OpenDialog1;
  FileDialogSettings OpenDialog2;
  FileDialogSettings OpenDialog3;
  FileDialogSettings SaveDialog1;
  FileDialogSettings SaveDialog2;

  // Colours of the judge's name field.
  static QColor clAqua();
  QColor cl3DLight() const;

 protected:
  void closeEvent(QCloseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void buildSegmentationPage();
  void buildStructuringPage();
  void setTabOrder();
  void connectHandlers();

  void FormCreate();

  // The two segmented texts.
  void OpenText(int k);
  void ClearText(int k);
  void Edit6Exit();

  // The segmentation page.
  void Button1Click();
  void Button2Click();
  void Button7Click();
  void Button8Click();
  void Button9Click();
  void Button10Click();

  // Relations.
  void IncludeRelation();
  void AddRelationType();
  void OpenRelations();
  void SaveRelations();
  void ClearRelations();
  void Memo4Change();
  // The candidate pair pass and its report.
  void FindCandidatePairs();
  // Scrolls both views to the segments the pair text names and highlights them.
  void showPair(const QString& pairText);

  // The close handler; false when the window must stay open.
  bool FormClose();
  void Edit3Change();

  // Runs a handler; a failure ends it and is shown in the error box.
  void runHandler(const std::function<void()>& handler);
  // The error box: the message with a full stop appended when it needs one.
  void reportFailure(QString message);
  void reportTableCut(const TableCut& cut);
  // Shows a file dialog; a confirmed choice is remembered in the dialog's settings and its
  // folder becomes the current directory.
  std::optional<QString> runFileDialog(FileDialogSettings& dialog);

  Platform& m_platform;
  QString m_applicationTitle;
  WorkingState m_state;
  char m_decimalSeparator = '.';
};

// The application title for an executable: its file name without folder, cut at the first
// dot, every letter after the first in lower case.
QString applicationTitleFor(const QString& executablePath);

}  // namespace velnor
