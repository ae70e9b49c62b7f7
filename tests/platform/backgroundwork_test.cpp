// The lane of background work: results come back on the lane's thread in the order of their
// requests, a stale one is dropped, a failure arrives as one, and nothing comes to a lane that
// is gone.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTest>
#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "core/common/failure.h"
#include "platform/backgroundwork.h"

namespace velnor {
namespace {

constexpr int kLimitMs = 10000;  // bounded waits: a fault cannot hang the suite

// Work that waits until the gate opens (or the limit passes), then tells what it saw.
struct Gate {
  std::promise<void> opener;
  std::shared_future<void> opened = opener.get_future().share();
  void open() { opener.set_value(); }
  void wait() const { opened.wait_for(std::chrono::milliseconds(kLimitMs)); }
};

TEST(BackgroundWork, ResultsArriveOnTheLanesThreadInTheOrderOfTheirRequests) {
  BackgroundWork lane;
  Gate gate;
  std::vector<int> arrived;
  std::vector<std::thread::id> workThreads(5), doneThreads;
  for (int k = 0; k < 5; ++k) {
    // The first waits, so that the others would overtake it if they could.
    const std::uint64_t generation = lane.start(
        [k, &gate, &workThreads](const std::atomic<bool>&) {
          if (k == 0) gate.wait();
          workThreads[static_cast<std::size_t>(k)] = std::this_thread::get_id();
          return k * 10;
        },
        [&](int result) {
          arrived.push_back(result);
          doneThreads.push_back(std::this_thread::get_id());
        },
        [](std::exception_ptr) { ADD_FAILURE() << "no work here fails"; });
    EXPECT_EQ(generation, static_cast<std::uint64_t>(k + 1));
  }
  EXPECT_TRUE(lane.pending());
  QCoreApplication::processEvents();
  EXPECT_TRUE(arrived.empty());
  gate.open();
  // Polled with gtest's own check: a QTRY macro's failure would not reach gtest.
  ASSERT_TRUE(QTest::qWaitFor([&] { return arrived.size() == 5; }, kLimitMs)) << arrived.size();
  EXPECT_EQ(arrived, (std::vector<int>{0, 10, 20, 30, 40}));
  EXPECT_FALSE(lane.pending());
  for (std::size_t k = 0; k < 5; ++k) {
    EXPECT_NE(workThreads[k], std::this_thread::get_id());
    EXPECT_EQ(doneThreads[k], std::this_thread::get_id());
  }
}

TEST(BackgroundWork, AStaleResultIsDroppedAndItsWorkToldToStop) {
  BackgroundWork lane;
  Gate gate;
  std::atomic<bool> firstBegan{false}, firstSawCancel{false}, secondRan{false};
  std::vector<std::string> arrived;
  auto keep = [&](std::string result) { arrived.push_back(std::move(result)); };
  auto none = [](std::exception_ptr) { ADD_FAILURE() << "no work here fails"; };
  lane.start(
      [&](const std::atomic<bool>& cancel) {
        firstBegan = true;
        gate.wait();
        firstSawCancel = cancel.load();
        return std::string("old");
      },
      keep, none);
  lane.start(
      [&](const std::atomic<bool>&) {
        secondRan = true;
        return std::string("queued, never begun");
      },
      keep, none);
  ASSERT_TRUE(QTest::qWaitFor([&] { return firstBegan.load(); }, kLimitMs));
  lane.supersede();
  const std::uint64_t latest =
      lane.start([](const std::atomic<bool>& cancel) { return std::string(cancel ? "cancelled" : "new"); }, keep, none);
  EXPECT_EQ(latest, 3u);
  EXPECT_EQ(lane.generation(), 3u);
  gate.open();
  lane.finish();
  EXPECT_EQ(arrived, std::vector<std::string>{"new"});
  EXPECT_TRUE(firstSawCancel);
  EXPECT_FALSE(secondRan);
  EXPECT_FALSE(lane.pending());
  // Nothing more comes later either.
  QCoreApplication::processEvents();
  EXPECT_EQ(arrived.size(), 1u);
}

TEST(BackgroundWork, WhatTheWorkThrowsArrivesAsAFailureOnTheLanesThread) {
  BackgroundWork lane;
  bool done = false;
  std::string message;
  std::thread::id failedOn;
  lane.start([](const std::atomic<bool>&) -> int { throw Failure("Disk full", "/tmp/x"); }, [&](int) { done = true; },
             [&](std::exception_ptr failure) {
               failedOn = std::this_thread::get_id();
               try {
                 std::rethrow_exception(failure);
               } catch (const Failure& f) {
                 message = f.what();
               }
             });
  // Work after a failed one still runs and arrives.
  int after = 0;
  lane.start([](const std::atomic<bool>&) { return 7; }, [&](int value) { after = value; },
             [](std::exception_ptr) { ADD_FAILURE(); });
  ASSERT_TRUE(QTest::qWaitFor([&] { return after == 7; }, kLimitMs));
  EXPECT_FALSE(done);
  EXPECT_EQ(message, "Disk full");
  EXPECT_EQ(failedOn, std::this_thread::get_id());
}

TEST(BackgroundWork, NothingRunsForALaneThatIsGone) {
  auto lane = std::make_unique<BackgroundWork>();
  Gate gate;
  auto began = std::make_shared<std::atomic<bool>>(false);
  auto sawCancel = std::make_shared<std::atomic<bool>>(false);
  auto ended = std::make_shared<std::atomic<bool>>(false);
  auto queuedRan = std::make_shared<std::atomic<bool>>(false);
  bool delivered = false;
  lane->start(
      [&gate, began, sawCancel, ended](const std::atomic<bool>& cancel) {
        *began = true;
        gate.wait();
        *sawCancel = cancel.load();
        *ended = true;
      },
      [&] { delivered = true; }, [&](std::exception_ptr) { delivered = true; });
  lane->start([queuedRan](const std::atomic<bool>&) { *queuedRan = true; }, [&] { delivered = true; },
              [&](std::exception_ptr) { delivered = true; });
  ASSERT_TRUE(QTest::qWaitFor([&] { return began->load(); }, kLimitMs));
  lane.reset();  // returns at once: nothing waits for the work under way
  gate.open();
  ASSERT_TRUE(QTest::qWaitFor([&] { return ended->load(); }, kLimitMs));
  // Whatever the work might post has a while to come through the event loop.
  EXPECT_FALSE(QTest::qWaitFor([&] { return delivered || queuedRan->load(); }, 200));
  EXPECT_TRUE(*sawCancel);
}

TEST(BackgroundWork, FinishDeliversAtOnceAndALimitedWaitSaysWhetherTheWorkEnded) {
  BackgroundWork lane;
  Gate gate;
  int result = 0;
  lane.start(
      [&gate](const std::atomic<bool>&) {
        gate.wait();
        return 1;
      },
      [&](int value) { result = value; }, [](std::exception_ptr) {});
  EXPECT_FALSE(lane.finishWithin(std::chrono::milliseconds(20)));
  EXPECT_EQ(result, 0);
  gate.open();
  EXPECT_TRUE(lane.finishWithin(std::chrono::milliseconds(kLimitMs)));
  EXPECT_EQ(result, 1);  // delivered before the wait returned, without the event loop
  lane.start([](const std::atomic<bool>&) { return 2; }, [&](int value) { result = value; }, [](std::exception_ptr) {});
  lane.finish();
  EXPECT_EQ(result, 2);
}

TEST(BackgroundWork, CancelTellsTheWorkToStopAndStillDeliversWhatItReturns) {
  BackgroundWork lane;
  Gate gate;
  std::optional<bool> sawCancel;
  lane.start(
      [&gate](const std::atomic<bool>& cancel) {
        gate.wait();
        return cancel.load();
      },
      [&](bool seen) { sawCancel = seen; }, [](std::exception_ptr) {});
  lane.cancel();
  gate.open();
  lane.finish();
  EXPECT_EQ(sawCancel, std::optional<bool>(true));
}

}  // namespace
}  // namespace velnor
