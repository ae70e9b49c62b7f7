// A scripted stand-in for the desktop: dialogs and message boxes answer from queues and
// everything asked is recorded, so no test ever waits on a modal window.
#pragma once

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>

#include <algorithm>
#include <chrono>
#include <deque>
#include <exception>
#include <future>
#include <thread>
#include <vector>

#include "platform/backgroundwork.h"
#include "platform/platform.h"

namespace velnor::testing {

class FakePlatform : public Platform {
 public:
  struct Message {
    QString caption;
    QString text;
    MessageIcon icon;
    QWidget* parent = nullptr;  // the window the box is a child of
  };
  struct Question {
    QString caption;
    QString text;
    Answer defaultButton;
    QWidget* parent = nullptr;
  };
  struct Run {
    QString program;
    QStringList arguments;
  };

  std::deque<std::optional<FileChoice>> dialogAnswers;
  std::deque<Answer> questionAnswers;
  std::deque<int> choiceAnswers;
  std::deque<std::optional<QString>> textAnswers;
  std::vector<QString> textQuestions;
  ProcessRun runAnswer{true, {}, false, false, 0, {}};

  std::vector<FileDialogSettings> dialogs;  // the settings each dialog was shown with
  std::vector<Message> messages;
  std::vector<Question> questions;
  struct Choice {
    QString caption;
    QString text;
    QStringList choices;
    int defaultChoice;
  };
  std::vector<Choice> choices;
  std::vector<Run> runs;
  std::vector<QString> directoryChanges;

  QString directory;

  QString installed;  // the installed data folder; none by default
  QChar separator{','};
  QString state;  // the state folder; made on first use
  QString session = "4242";
  std::vector<QString> heldLocks;           // taken by this program
  std::vector<QString> locksHeldElsewhere;  // by other windows that run
  std::int64_t clock = 1796000000;
  bool cancelWork = false;
  bool cancelSteps = false;
  std::vector<QString> backgroundRuns;  // the progress text of each
  // Runs before the work, as the progress box's event loop runs events while the work goes on.
  std::function<void()> whileWorking;
  // Runs the work on a second thread, as the real platform does, while this one runs
  // whileWorking and serves events until the work ends. The work waits for whileWorking to
  // end, so that whatever it changes changes under work that is under way.
  bool threadedWork = false;
  std::vector<std::thread::id> workThreads;
  bool workOnLane = false;            // see startInBackground
  std::shared_future<void> laneGate;  // when set, work on a lane begins once it is ready

  void answerDialog(const QString& path, int filter = 0) { dialogAnswers.push_back(FileChoice{path, filter}); }
  void cancelDialog() { dialogAnswers.push_back(std::nullopt); }

  std::optional<FileChoice> runFileDialog(QWidget*, const FileDialogSettings& dialog) override {
    dialogs.push_back(dialog);
    if (dialogAnswers.empty()) {
      ADD_FAILURE() << "unexpected file dialog " << dialog.objectName.toStdString();
      return std::nullopt;
    }
    std::optional<FileChoice> answer;
    answer.swap(dialogAnswers.front());
    dialogAnswers.pop_front();
    return answer;
  }
  void showMessage(QWidget* parent, const QString& caption, const QString& text, MessageIcon icon) override {
    messages.push_back({caption, text, icon, parent});
  }
  Answer ask(QWidget* parent, const QString& caption, const QString& text, Answer defaultButton) override {
    questions.push_back({caption, text, defaultButton, parent});
    if (questionAnswers.empty()) {
      ADD_FAILURE() << "unexpected question " << text.toStdString();
      return Answer::Cancel;
    }
    const Answer answer = questionAnswers.front();
    questionAnswers.pop_front();
    return answer;
  }
  int choose(QWidget*, const QString& caption, const QString& text, const QStringList& offered,
             int defaultChoice) override {
    choices.push_back({caption, text, offered, defaultChoice});
    if (choiceAnswers.empty()) {
      ADD_FAILURE() << "unexpected choice " << text.toStdString();
      return -1;
    }
    const int answer = choiceAnswers.front();
    choiceAnswers.pop_front();
    return answer;
  }
  std::optional<QString> askText(QWidget*, const QString&, const QString& label, const QString&) override {
    textQuestions.push_back(label);
    if (textAnswers.empty()) {
      ADD_FAILURE() << "unexpected text question " << label.toStdString();
      return std::nullopt;
    }
    std::optional<QString> answer;
    answer.swap(textAnswers.front());
    textAnswers.pop_front();
    return answer;
  }
  ProcessRun runAndWait(QWidget*, const QString& program, const QStringList& arguments, const QString&) override {
    runs.push_back({program, arguments});
    return runAnswer;
  }
  // Work runs at once on the caller's thread; cancelWork makes the next run see Cancel
  // pressed before it starts.
  bool runInBackground(QWidget*, const QString& progressText,
                       const std::function<void(const std::atomic<bool>&)>& work) override {
    backgroundRuns.push_back(progressText);
    const bool cancelled = cancelWork;
    cancelWork = false;
    if (const std::exception_ptr failure = runWork(cancelled, work)) std::rethrow_exception(failure);
    return !cancelled;
  }
  // Work started for later runs as runInBackground's does, and its result is delivered before
  // this returns, as though the window's thread had waited for it; cancelWork makes the work
  // see cancel. With workOnLane it runs on the lane and its result comes through the event
  // loop, as with the real platform.
  void startInBackground(BackgroundWork& lane, std::function<void(const std::atomic<bool>&)> work,
                         std::function<void(std::exception_ptr)> done) override {
    if (workOnLane) {
      auto held = [work = std::move(work), gate = laneGate](const std::atomic<bool>& cancel) {
        if (gate.valid()) gate.wait_for(std::chrono::seconds(10));  // bounded: a fault cannot hang the suite
        work(cancel);
      };
      lane.start(
          std::move(held), [done] { done(nullptr); }, [done](std::exception_ptr failure) { done(failure); });
      return;
    }
    const bool cancelled = cancelWork;
    cancelWork = false;
    done(runWork(cancelled, work));
  }
  // Steps run to the end at once; cancelSteps makes the next run cancel after its first step.
  bool runInSteps(QWidget*, const QString& progressText, const std::function<bool()>& step) override {
    backgroundRuns.push_back(progressText);
    const bool cancel = cancelSteps;
    cancelSteps = false;
    while (step())
      if (cancel) return false;
    return !cancel;
  }
  QString currentDirectory() override { return directory; }
  QString installedDataFolder() override { return installed; }
  void setCurrentDirectory(const QString& folder) override {
    directory = folder;
    directoryChanges.push_back(folder);
  }
  QChar decimalSeparator() override { return separator; }
  QString stateFolder() override {
    EXPECT_FALSE(state.isEmpty()) << "no state folder for the fake platform";
    QDir().mkpath(state);
    return state;
  }
  QString sessionId() override { return session; }
  bool holdLock(const QString& file) override {
    heldLocks.push_back(file);
    return true;
  }
  bool isLockHeld(const QString& file) override {
    return std::find(locksHeldElsewhere.begin(), locksHeldElsewhere.end(), file) != locksHeldElsewhere.end();
  }
  std::int64_t now() override { return clock; }

 private:
  // Runs the work, on a second thread when threadedWork asks for one; what it threw, if anything.
  std::exception_ptr runWork(bool cancelled, const std::function<void(const std::atomic<bool>&)>& work) {
    const std::atomic<bool> cancel{cancelled};
    std::exception_ptr failure;
    if (threadedWork) {
      std::atomic<bool> finished{false}, changed{false};
      std::thread::id workThread;
      std::thread worker([&] {
        workThread = std::this_thread::get_id();
        while (!changed) std::this_thread::yield();
        try {
          work(cancel);
        } catch (...) {
          failure = std::current_exception();
        }
        finished = true;
      });
      if (whileWorking) whileWorking();
      changed = true;
      while (!finished) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
      worker.join();
      workThreads.push_back(workThread);
      return failure;
    }
    if (whileWorking) whileWorking();
    try {
      work(cancel);
    } catch (...) {
      failure = std::current_exception();
    }
    return failure;
  }
};

}  // namespace velnor::testing
