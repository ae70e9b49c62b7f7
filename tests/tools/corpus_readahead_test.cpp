// Items made ahead on threads and taken in order: the order, each failure in its turn, and how far
// ahead the threads may go.
#include <gtest/gtest.h>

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

}  // namespace
}  // namespace velnor::corpus
