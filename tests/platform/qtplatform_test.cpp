// The real platform: the question box's answers (Escape and the close button are no answer),
// and running a program without a shell, waiting for it, with its exit status, its standard
// error and a progress box that stops it; waiting for background work; and lock files, which
// a pipe of their name must not hang.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QMessageBox>
#include <QProgressDialog>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <functional>

#include "core/common/failure.h"
#include "platform/platform.h"
#include "tempfolder.h"

namespace velnor {
namespace {

// Acts on the box of the given type once it is up, polling the event loop that runs it.
template <typename Box>
void whenShown(const std::function<void(Box*)>& act) {
  auto* timer = new QTimer;
  QObject::connect(timer, &QTimer::timeout, [timer, act] {
    Box* shown = nullptr;
    for (QWidget* top : QApplication::topLevelWidgets()) {
      if (auto* box = qobject_cast<Box*>(top); box && box->isVisible()) shown = box;
      if (auto* box = top->findChild<Box*>(); box && box->isVisible()) shown = box;
    }
    if (Box* modal = shown) {
      timer->stop();
      timer->deleteLater();
      act(modal);
    }
  });
  timer->start(5);
}

TEST(QtPlatform, TheQuestionIsAnsweredOnlyByItsButtons) {
  QtPlatform platform;
  struct Case {
    const char* name;
    Answer defaultButton;
    std::function<void(QMessageBox*)> act;
    Answer answer;
  };
  const std::vector<Case> cases = {
      {"Enter takes Yes, the default", Answer::Yes, [](QMessageBox* b) { QTest::keyClick(b, Qt::Key_Return); },
       Answer::Yes},
      {"Enter takes No, the default", Answer::No, [](QMessageBox* b) { QTest::keyClick(b, Qt::Key_Return); },
       Answer::No},
      {"No clicked", Answer::Yes, [](QMessageBox* b) { b->button(QMessageBox::No)->click(); }, Answer::No},
      {"Escape", Answer::Yes, [](QMessageBox* b) { QTest::keyClick(b, Qt::Key_Escape); }, Answer::Cancel},
      {"the close button", Answer::No, [](QMessageBox* b) { b->close(); }, Answer::Cancel},
  };
  for (const Case& c : cases) {
    QStringList shown;
    whenShown<QMessageBox>([&](QMessageBox* box) {
      for (QAbstractButton* button : box->buttons())
        if (button->isVisible()) shown << button->text().remove('&');
      c.act(box);
    });
    EXPECT_EQ(platform.ask(nullptr, "Attention", "Save?", c.defaultButton), c.answer) << c.name;
    EXPECT_EQ(shown, (QStringList{"Yes", "No"})) << c.name;  // no Cancel button to be seen
  }
}

TEST(QtPlatform, ASaveDialogAsksBeforeItNamesAnExistingFile) {
  QtPlatform platform;
  for (bool confirm : {true, false}) {
    FileDialogSettings settings{"SaveDialog2", FileDialogSettings::Mode::Save, {"*.qor", "*.*"}, "qor", {}, 0, confirm};
    bool asks = !confirm;
    whenShown<QFileDialog>([&](QFileDialog* dialog) {
      asks = !dialog->testOption(QFileDialog::DontConfirmOverwrite);
      EXPECT_EQ(dialog->acceptMode(), QFileDialog::AcceptSave);
      dialog->reject();
    });
    EXPECT_FALSE(platform.runFileDialog(nullptr, settings));  // cancelled
    EXPECT_EQ(asks, confirm);
  }
}

TEST(QtPlatform, RunningAMissingProgramFailsWithAReason) {
  QtPlatform platform;
  const ProcessRun run = platform.runAndWait(nullptr, "/nonexistent/KALDER_Por.exe", {"x"}, "Working...");
  EXPECT_FALSE(run.started);
  EXPECT_FALSE(run.error.isEmpty());
}

TEST(QtPlatform, RunsAProgramWithOneWholeArgumentAndWaitsForItsEnd) {
  testing::TempFolder folder;
  const std::string script = folder.write(
      "echo.sh",
      "#!/bin/sh\nprintf '%s|%s' \"$#\" \"$1\" > \"$(dirname \"$0\")/out.txt\"\necho 'it went wrong' >&2\nexit 3\n");
  ::chmod(script.c_str(), 0755);
  QtPlatform platform;
  const ProcessRun run = platform.runAndWait(nullptr, QString::fromStdString(script), {"-x \"a b\" 'c'"}, "Working...");
  ASSERT_TRUE(run.started) << run.error.toStdString();
  EXPECT_FALSE(run.cancelled);
  EXPECT_FALSE(run.crashed);
  EXPECT_EQ(run.exitCode, 3);
  EXPECT_EQ(run.standardError, "it went wrong");
  EXPECT_EQ(testing::readBytes(folder.file("out.txt")), "1|-x \"a b\" 'c'");  // written before the wait ended
}

TEST(QtPlatform, TheProgressBoxOfALongRunStopsIt) {
  testing::TempFolder folder;
  // Long enough that only the cancel ends it in time; bounded, so that a fault cannot hang the suite.
  const std::string script = folder.write("long.sh", "#!/bin/sh\nexec sleep 30\n");
  ::chmod(script.c_str(), 0755);
  QWidget parent;
  parent.show();
  whenShown<QProgressDialog>([](QProgressDialog* progress) {
    EXPECT_EQ(progress->labelText(), "Segmenting a.txt...");
    progress->findChild<QPushButton*>()->click();  // its Cancel button
  });
  QtPlatform platform;
  const ProcessRun run = platform.runAndWait(&parent, QString::fromStdString(script), {}, "Segmenting a.txt...");
  EXPECT_TRUE(run.started);
  EXPECT_TRUE(run.cancelled);
  EXPECT_FALSE(parent.findChild<QProgressDialog*>());  // gone with the run
}

TEST(QtPlatform, BackgroundWorkRunsOffTheWindowsThreadAndRaisesItsFailure) {
  QtPlatform platform;
  std::thread::id worker;
  EXPECT_TRUE(platform.runInBackground(nullptr, "Working...",
                                       [&](const std::atomic<bool>&) { worker = std::this_thread::get_id(); }));
  EXPECT_NE(worker, std::this_thread::get_id());
  EXPECT_THROW(
      platform.runInBackground(nullptr, "Working...", [](const std::atomic<bool>&) { throw Failure("Disk full"); }),
      Failure);
}

TEST(QtPlatform, TheProgressBoxOfLongWorkCancelsIt) {
  QWidget parent;
  parent.show();
  whenShown<QProgressDialog>([](QProgressDialog* progress) {
    EXPECT_EQ(progress->labelText(), "Sorting...");
    progress->findChild<QPushButton*>()->click();
    // It stays up until the work has stopped, so that no window answers meanwhile.
    EXPECT_TRUE(progress->isVisible());
    EXPECT_EQ(progress->labelText(), "Stopping...");
  });
  QtPlatform platform;
  // Runs until cancelled; bounded, so that a fault cannot hang the suite.
  const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  bool sawCancel = false;
  EXPECT_FALSE(platform.runInBackground(&parent, "Sorting...", [&](const std::atomic<bool>& cancel) {
    while (!cancel && std::chrono::steady_clock::now() < limit) std::this_thread::yield();
    sawCancel = cancel;
  }));
  EXPECT_TRUE(sawCancel);
  EXPECT_FALSE(parent.findChild<QProgressDialog*>());
}

// A pipe named like a session's lock must not hold the window at start: it is no lock, held or
// to be taken, and says so at once. A lock file taken here is held; its name in another run
// answers so. (Bounded: a blocking open would hang the suite, so it runs on a thread of its own.)
TEST(QtPlatform, ALockPathThatIsNoRegularFileIsNeitherHeldNorTakenWithoutWaiting) {
  testing::TempFolder folder;
  const std::string pipe = folder.file("4242.lock");
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  const QString dir = QString::fromStdString(folder.file("a-folder"));
  ASSERT_TRUE(QDir().mkpath(dir));
  QtPlatform platform;
  struct Answers {
    bool pipeHeld = true, pipeTaken = true, folderHeld = true, folderTaken = true;
  };
  auto answers = std::make_shared<Answers>();
  auto done = std::make_shared<std::atomic<bool>>(false);
  std::thread asking([=, &platform] {
    answers->pipeHeld = platform.isLockHeld(QString::fromStdString(pipe));
    answers->pipeTaken = platform.holdLock(QString::fromStdString(pipe));
    answers->folderHeld = platform.isLockHeld(dir);
    answers->folderTaken = platform.holdLock(dir);
    *done = true;
  });
  const bool answered = QTest::qWaitFor([&] { return done->load(); }, 5000);
  if (!answered) {
    // Unblocks the open that hangs, so that the thread can be joined.
    const int writer = ::open(pipe.c_str(), O_RDWR | O_NONBLOCK);
    asking.join();
    if (writer >= 0) ::close(writer);
    FAIL() << "asking about a pipe waited";
  }
  asking.join();
  EXPECT_FALSE(answers->pipeHeld);
  EXPECT_FALSE(answers->pipeTaken);
  EXPECT_FALSE(answers->folderHeld);
  EXPECT_FALSE(answers->folderTaken);

  // A regular file: taken here, and then held for anyone who asks.
  const QString lock = QString::fromStdString(folder.file("5150.lock"));
  EXPECT_FALSE(platform.isLockHeld(lock));
  EXPECT_TRUE(platform.holdLock(lock));
  EXPECT_TRUE(platform.isLockHeld(lock));
}

}  // namespace
}  // namespace velnor
