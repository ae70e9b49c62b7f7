// The one way work leaves the window's thread: a lane of jobs. Each job takes copies of what it
// reads, runs on a shared pool of threads, and its result comes back to the lane's thread by a
// queued call that carries the job's generation, so that a result a later request made stale
// is dropped there.
#pragma once

#include <QObject>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <type_traits>
#include <utility>

namespace velnor {

class BackgroundWork : public QObject {
 public:
  using Failed = std::function<void(std::exception_ptr)>;

  explicit BackgroundWork(QObject* parent = nullptr);
  // Whatever was not delivered yet never is: work not begun never runs, work under way is told
  // to stop and runs on only with its own copies. Nothing waits for it.
  ~BackgroundWork() override;

  // Queues work(cancel) for the pool. The jobs of one lane run one at a time, in the order of
  // their requests, and their results are delivered in that order on this object's thread:
  // done(result) (done() for work that returns nothing), or failed(exception) for work that
  // threw. The work must own or share immutably everything it reads. Returns the generation of
  // the request, which grows with every request.
  template <typename Work, typename Done>
  std::uint64_t start(Work work, Done done, Failed failed) {
    using Result = std::invoke_result_t<Work&, const std::atomic<bool>&>;
    return enqueue(
        [work = std::move(work), done = std::move(done)](const std::atomic<bool>& cancel) mutable -> Delivery {
          if constexpr (std::is_void_v<Result>) {
            work(cancel);
            return [done = std::move(done)]() mutable { done(); };
          } else {
            // Shared, so that a result that cannot be copied still rides in a std::function.
            auto result = std::make_shared<Result>(work(cancel));
            return [done = std::move(done), result]() mutable { done(std::move(*result)); };
          }
        },
        std::move(failed));
  }

  // Makes every request so far stale: its result is dropped, its work sees cancel, and work
  // not begun yet never runs.
  void supersede();
  // Tells the work of every request so far to stop; what it returns is still delivered.
  void cancel();

  // The generation of the latest request; 0 before the first.
  std::uint64_t generation() const { return m_generation; }
  // Whether a request that is not stale waits for its result to be delivered.
  bool pending() const;

  // Waits on this thread until every request has ended, then delivers their results at once.
  void finish();
  // The same for at most the time given; false when work was still under way then (what ended
  // before is delivered all the same).
  [[nodiscard]] bool finishWithin(std::chrono::milliseconds limit);

 private:
  using Delivery = std::function<void()>;
  using Job = std::function<Delivery(const std::atomic<bool>& cancel)>;
  struct Lane;

  std::uint64_t enqueue(Job job, Failed failed);
  // Runs the results that have come back, in order, dropping the stale ones.
  void deliver();

  std::shared_ptr<Lane> m_lane;  // shared with the pool thread that runs the lane's jobs
  std::uint64_t m_generation = 0;
  std::uint64_t m_staleBelow = 1;  // generations below this are dropped
  std::uint64_t m_settled = 0;     // the latest generation delivered or dropped
};

}  // namespace velnor
