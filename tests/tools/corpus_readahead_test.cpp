// Items made ahead on threads and taken in order: the order, each failure in its turn, and how far
// ahead the threads may go.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>

#include <atomic>
#include <stdexcept>
#include <string>

#include "tools/corpus/readahead.h"

namespace velnor::corpus {
namespace {

TEST(ReadAhead, HandsItemsOverInOrderAndEachFailureInItsTurn) {
  for (const unsigned threads : {1u, 3u, 8u}) {
    SCOPED_TRACE("threads " + std::to_string(threads));
    ReadAhead<std::string> items(
        50,
        [](std::size_t k) {
          if (k % 7 == 3) throw std::runtime_error("item " + std::to_string(k));
          return std::to_string(k * k);
        },
        threads);
    for (std::size_t k = 0; k < 50; ++k) {
      if (k % 7 == 3) {
        EXPECT_THROW(
            {
              try {
                (void)items.take();
              } catch (const std::runtime_error& failure) {
                EXPECT_EQ(std::string(failure.what()), "item " + std::to_string(k));
                throw;
              }
            },
            std::runtime_error);
      } else {
        EXPECT_EQ(items.take(), std::to_string(k * k));
      }
    }
    EXPECT_THROW((void)items.take(), std::logic_error);
  }
}

// Memory stays that of a few items: none is started `ahead` or more past the next one taken,
// and a reader left early stops its threads without making the rest.
TEST(ReadAhead, StartsNoItemMoreThanAheadPastTheNextTaken) {
  std::atomic<std::size_t> taken{0}, furthest{0}, made{0};
  {
    ReadAhead<std::size_t> items(
        1000,
        [&](std::size_t k) {
          const std::size_t past = k - taken.load();
          std::size_t seen = furthest.load();
          while (past > seen && !furthest.compare_exchange_weak(seen, past)) {}
          ++made;
          return k;
        },
        4, 6);
    for (std::size_t k = 0; k < 100; ++k) {
      EXPECT_EQ(items.take(), k);
      taken = k + 1;
    }
  }
  EXPECT_LE(furthest.load(), 6u);  // the count taken here lags the reader's by one
  EXPECT_LE(made.load(), 100u + 6u);
}

// A process short of memory for more threads (as under a memory limit) gets every item all the
// same, from the threads that could be started, or from the reader's own when none could.
TEST(ReadAhead, ThreadsThatCannotBeStartedLeaveTheItemsToTheOthers) {
  std::size_t mapped = 0;  // kB of address space in use now
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);)
    if (line.starts_with("VmSize:")) mapped = std::stoul(line.substr(7));
  ASSERT_GT(mapped, 0u);
  for (const std::size_t room : {std::size_t{1} << 10, std::size_t{20} << 10}) {
    SCOPED_TRACE("room for new mappings (kB): " + std::to_string(room));
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      // A thread's stack (megabytes) no longer fits once the room is used up.
      const struct rlimit limit = {(mapped + room) << 10, (mapped + room) << 10};
      ::setrlimit(RLIMIT_AS, &limit);
      int wrong = 0;
      try {
        ReadAhead<std::size_t> items(
            40, [](std::size_t k) { return k * 3; }, 16);
        for (std::size_t k = 0; k < 40; ++k) wrong += items.take() != k * 3;
      } catch (...) {
        ::_exit(3);
      }
      ::_exit(wrong == 0 ? 0 : 2);
    }
    int end = 0;
    ASSERT_EQ(::waitpid(child, &end, 0), child);
    EXPECT_TRUE(WIFEXITED(end)) << "ended by signal " << (WIFSIGNALED(end) ? WTERMSIG(end) : 0);
    EXPECT_EQ(WIFEXITED(end) ? WEXITSTATUS(end) : -1, 0);
  }
}

}  // namespace
}  // namespace velnor::corpus
