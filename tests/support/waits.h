// Waiting for what the event loop brings, with a limit, so that a test never sleeps a fixed
// time. QTestLib's QTRY_ macros record their failure where GoogleTest never looks, and a test
// that timed out would pass: here they wait the same way and fail the GoogleTest test.
#pragma once

#include <gtest/gtest.h>

#include <QTest>

#undef QTRY_VERIFY_WITH_TIMEOUT
#define QTRY_VERIFY_WITH_TIMEOUT(expr, timeout) \
  ASSERT_TRUE(QTest::qWaitFor([&] { return static_cast<bool>(expr); }, timeout)) << "waited for: " #expr

#undef QTRY_VERIFY
#define QTRY_VERIFY(expr) QTRY_VERIFY_WITH_TIMEOUT(expr, 5000)

#undef QTRY_COMPARE_WITH_TIMEOUT
#define QTRY_COMPARE_WITH_TIMEOUT(expr, expected, timeout)                    \
  do {                                                                        \
    (void)QTest::qWaitFor([&] { return (expr) == (expected); }, timeout);     \
    ASSERT_EQ(expr, expected) << "waited " << (timeout) << " ms for: " #expr; \
  } while (false)

#undef QTRY_COMPARE
#define QTRY_COMPARE(expr, expected) QTRY_COMPARE_WITH_TIMEOUT(expr, expected, 5000)
