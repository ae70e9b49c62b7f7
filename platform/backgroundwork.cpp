#include "platform/backgroundwork.h"

#include <QCoreApplication>
#include <QPointer>
#include <QThread>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>
#include <algorithm>
#include <condition_variable>
#include <deque>
#include <mutex>

namespace velnor {

namespace {

// The program's own pool rather than Qt's global one, with a few threads more than cores: a
// judge who waits for a file to be read must not wait behind the counting of a project.
QThreadPool& pool() {
  static QThreadPool* const shared = [] {
    auto* threads = new QThreadPool(QCoreApplication::instance());  // waits for its work as the program ends
    threads->setMaxThreadCount(std::max(4, QThread::idealThreadCount()));
    return threads;
  }();
  return *shared;
}

}  // namespace

// What the lane's owner and the pool thread that runs its jobs share; every field under lock.
struct BackgroundWork::Lane {
  struct Request {
    std::uint64_t generation = 0;
    Job job;
    Failed failed;
    std::shared_ptr<std::atomic<bool>> cancel;
  };
  struct Arrival {
    std::uint64_t generation = 0;
    Delivery delivery;  // empty for a request that was stale before it ran
  };

  std::mutex lock;
  std::condition_variable ended;  // draining became false
  std::deque<Request> queued;
  std::shared_ptr<std::atomic<bool>> runningCancel;
  bool draining = false;  // a pool thread runs the queue
  std::uint64_t staleBelow = 1;
  std::deque<Arrival> arrived;
  BackgroundWork* owner = nullptr;  // null once the owner is gone: nothing is posted to it then

  // Runs on a pool thread: the queued jobs one after another, each result posted to the owner.
  void drain() {
    for (;;) {
      Request request;
      bool stale = false;
      {
        const std::lock_guard<std::mutex> hold(lock);
        if (queued.empty()) {
          draining = false;
          ended.notify_all();
          return;
        }
        request = std::move(queued.front());
        queued.pop_front();
        stale = request.generation < staleBelow;
        runningCancel = request.cancel;
      }
      Delivery delivery;
      if (!stale) {
        try {
          delivery = request.job(*request.cancel);
        } catch (...) {
          delivery = [failed = std::move(request.failed), failure = std::current_exception()] {
            if (failed) failed(failure);
          };
        }
      }
      request.job = nullptr;  // the work's copies go here, off the window's thread
      const std::lock_guard<std::mutex> hold(lock);
      runningCancel.reset();
      arrived.push_back({request.generation, std::move(delivery)});
      // Posted under the lock, so that the owner cannot go away in between; a call posted to an
      // owner that goes away later is dropped with it.
      if (owner)
        QMetaObject::invokeMethod(
            owner, [to = owner] { to->deliver(); }, Qt::QueuedConnection);
    }
  }
};

BackgroundWork::BackgroundWork(QObject* parent) : QObject(parent), m_lane(std::make_shared<Lane>()) {
  m_lane->owner = this;
}

BackgroundWork::~BackgroundWork() {
  supersede();
  std::deque<Lane::Arrival> undelivered;
  {
    const std::lock_guard<std::mutex> hold(m_lane->lock);
    m_lane->owner = nullptr;
    undelivered.swap(m_lane->arrived);
  }
}

std::uint64_t BackgroundWork::enqueue(Job job, Failed failed) {
  const std::uint64_t generation = ++m_generation;
  const std::lock_guard<std::mutex> hold(m_lane->lock);
  m_lane->queued.push_back({generation, std::move(job), std::move(failed), std::make_shared<std::atomic<bool>>(false)});
  if (!m_lane->draining) {
    m_lane->draining = true;
    static_cast<void>(QtConcurrent::run(&pool(), [lane = m_lane] { lane->drain(); }));
  }
  return generation;
}

void BackgroundWork::supersede() {
  m_staleBelow = m_generation + 1;
  {
    const std::lock_guard<std::mutex> hold(m_lane->lock);
    m_lane->staleBelow = m_staleBelow;
  }
  cancel();
}

void BackgroundWork::cancel() {
  const std::lock_guard<std::mutex> hold(m_lane->lock);
  for (Lane::Request& request : m_lane->queued) *request.cancel = true;
  if (m_lane->runningCancel) *m_lane->runningCancel = true;
}

bool BackgroundWork::pending() const { return m_generation >= m_staleBelow && m_settled < m_generation; }

void BackgroundWork::finish() {
  {
    std::unique_lock<std::mutex> hold(m_lane->lock);
    m_lane->ended.wait(hold, [this] { return !m_lane->draining; });
  }
  deliver();
}

bool BackgroundWork::finishWithin(std::chrono::milliseconds limit) {
  bool ended = false;
  {
    std::unique_lock<std::mutex> hold(m_lane->lock);
    ended = m_lane->ended.wait_for(hold, limit, [this] { return !m_lane->draining; });
  }
  deliver();
  return ended;
}

void BackgroundWork::deliver() {
  const QPointer<BackgroundWork> alive(this);
  for (;;) {
    Lane::Arrival arrival;
    {
      const std::lock_guard<std::mutex> hold(m_lane->lock);
      if (m_lane->arrived.empty()) return;
      arrival = std::move(m_lane->arrived.front());
      m_lane->arrived.pop_front();
    }
    m_settled = arrival.generation;
    if (arrival.generation < m_staleBelow || !arrival.delivery) continue;
    arrival.delivery();  // may start more work, or end this lane's owner
    if (!alive) return;
  }
}

}  // namespace velnor
