// Items made ahead on threads of their own and taken in order: the clusters of a project read
// while the one before them is worked on, so that a command waits for the disk once per batch of
// files rather than once per file.
#pragma once

#include <pthread.h>

#include <algorithm>
#include <condition_variable>
#include <csignal>
#include <cstddef>
#include <exception>
#include <functional>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "core/project/project.h"
#include "core/project/projectfiles.h"

namespace velnor::corpus {

template <class T>
class ReadAhead {
 public:
  // make(k) makes item k, for k from 0 below count, on one of `threads` threads (0: enough to keep
  // a disk busy on any machine), never more than `ahead` items past the last one taken (0: twice
  // the threads). make must be safe to call from several threads at once.
  ReadAhead(std::size_t count, std::function<T(std::size_t)> make, unsigned threads = 0, std::size_t ahead = 0)
      : m_make(std::move(make)), m_slots(count) {
    if (threads == 0) threads = std::clamp(std::thread::hardware_concurrency(), 4u, 16u);
    threads = static_cast<unsigned>(std::min<std::size_t>(threads, std::max<std::size_t>(count, 1)));
    m_ahead = ahead == 0 ? 2 * static_cast<std::size_t>(threads) : ahead;
    // A system that gives fewer threads than asked (a limit on processes) gets the work done by
    // those it gives, or by the caller's own thread in take().
    try {
      for (unsigned t = 0; t < threads; ++t) m_workers.emplace_back([this] { work(); });
    } catch (const std::system_error&) {}
  }

  ~ReadAhead() {
    {
      const std::lock_guard<std::mutex> lock(m_mutex);
      m_stop = true;
    }
    m_mayStart.notify_all();
    for (std::thread& worker : m_workers) worker.join();
  }

  ReadAhead(const ReadAhead&) = delete;
  ReadAhead& operator=(const ReadAhead&) = delete;

  // The next item in order; what making it threw is thrown here, in its turn.
  [[nodiscard]] T take() {
    if (m_workers.empty()) {
      if (m_taken >= m_slots.size()) throw std::logic_error("ReadAhead: every item was taken");
      return m_make(m_taken++);
    }
    Slot slot;
    {
      std::unique_lock<std::mutex> lock(m_mutex);
      if (m_taken >= m_slots.size()) throw std::logic_error("ReadAhead: every item was taken");
      m_done.wait(lock, [this] { return m_slots[m_taken].made; });
      slot = std::move(m_slots[m_taken]);
      m_slots[m_taken] = Slot{};
      ++m_taken;
    }
    m_mayStart.notify_all();
    if (slot.failure) std::rethrow_exception(slot.failure);
    return std::move(*slot.item);
  }

 private:
  struct Slot {
    bool made = false;
    std::optional<T> item;
    std::exception_ptr failure;
  };

  void work() {
    // Signals go to the command's own thread, which cleans up what it was writing.
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);
    for (;;) {
      std::size_t k = 0;
      {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_mayStart.wait(lock, [this] { return m_stop || m_next >= m_slots.size() || m_next < m_taken + m_ahead; });
        if (m_stop || m_next >= m_slots.size()) return;
        k = m_next++;
      }
      Slot slot;
      try {
        slot.item.emplace(m_make(k));
      } catch (...) {
        slot.failure = std::current_exception();
      }
      slot.made = true;
      {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_slots[k] = std::move(slot);
      }
      m_done.notify_all();
    }
  }

  std::function<T(std::size_t)> m_make;
  std::vector<Slot> m_slots;
  std::size_t m_ahead = 0;
  std::size_t m_next = 0;   // the next item a worker starts
  std::size_t m_taken = 0;  // the next item take() hands over
  bool m_stop = false;
  std::mutex m_mutex;
  std::condition_variable m_mayStart, m_done;
  std::vector<std::thread> m_workers;  // last, so that they start once everything above is made
};

// A project's clusters read ahead (readCluster), in `order` (indexes into project.clusters; every
// cluster in the project's order when none is given). The folder and project must outlive it.
class ClustersAhead : public ReadAhead<ClusterFiles> {
 public:
  ClustersAhead(const std::string& folder, const Project& project, std::vector<std::size_t> order)
      : ReadAhead<ClusterFiles>(order.size(), [&folder, &project, order](std::size_t k) {
          return readCluster(folder, project.clusters[order[k]]);
        }) {}
  ClustersAhead(const std::string& folder, const Project& project)
      : ReadAhead<ClusterFiles>(project.clusters.size(), [&folder, &project](std::size_t c) {
          return readCluster(folder, project.clusters[c]);
        }) {}
};

}  // namespace velnor::corpus
