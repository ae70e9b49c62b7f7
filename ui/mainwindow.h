// The main window: a fixed-size notebook of the two pages. It owns the session and the
// pages, reads the resource files at start, shows every failure in the one error box, and
// offers to save the relations when it closes.
#pragma once

#include <QWidget>

#include "core/pass/annotationsession.h"
#include "platform/platform.h"
#include "ui/windowservices.h"

class QScrollArea;
class QTabWidget;

namespace velnor {

class RecoveryKeeper;
class SegmentationPage;
class StructuringPage;

class MainWindow : public QWidget, private WindowServices {
  Q_OBJECT
 public:
  // Builds the window and reads the resource files of the current directory.
  MainWindow(Platform& platform, QString applicationTitle, QWidget* parent = nullptr);
  ~MainWindow() override;

  // Offers each text that a window which stopped without saving left in a recovery file: to
  // restore it, keep it for later or discard it. Called once the window shows.
  void offerRecoveries();
  // Offers to open the project and pair worked on last again. Called once the window shows,
  // after the recoveries.
  void offerLastProject();
  // Takes the designed size where the available room (of a screen) has it, else the room,
  // with the pages scrolling inside.
  void fitInto(QSize available);

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  // The window a message box or a question is a child of.
  QWidget* boxParent();
  void start();

  Platform& platform() override { return m_platform; }
  AnnotationSession& session() override { return m_session; }
  char decimalSeparator() const override { return m_decimalSeparator; }
  void runHandler(const std::function<void()>& handler) override;
  void showMessage(const QString& text, MessageIcon icon) override;
  Answer ask(const QString& text, Answer defaultButton) override;
  void reportTableCut(const TableCut& cut) override;
  void reportFailure(const Failure& failure);

  Platform& m_platform;
  const QString m_applicationTitle;
  AnnotationSession m_session;
  char m_decimalSeparator = '.';
  QScrollArea* m_scroller;  // holds the notebook, which scrolls when the screen is too small
  QTabWidget* m_notebook;
  SegmentationPage* m_segmentationPage;
  StructuringPage* m_structuringPage;
  RecoveryKeeper* m_relationsKeeper;
  RecoveryKeeper* m_segmentationKeeper;
};

// The application title for an executable: its file name without folder, cut at the first
// dot, every letter after the first in lower case.
QString applicationTitleFor(const QString& executablePath);

}  // namespace velnor
