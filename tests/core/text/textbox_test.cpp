// The line breaks of a text box loaded from a file.
#include "core/text/textbox.h"

#include <gtest/gtest.h>

#include <vector>

namespace velnor {
namespace {

// CR LF counts as a pair only in that order. In "a\n\rb" the LF and the CR are two breaks, while
// in "a\r\r\nb" the first CR stands alone and the second pairs with the LF, so both give two CR
// LF.
TEST(normaliseLineBreaks, EveryLoneCrOrLfBecomesCrLf) {
  struct Case {
    std::string in, out;
  };
  for (const Case& c : std::vector<Case>{{"a\r\nb", "a\r\nb"},
                                         {"a\nb", "a\r\nb"},
                                         {"a\rb", "a\r\nb"},
                                         {"a\n\rb", "a\r\n\r\nb"},
                                         {"a\r\r\nb", "a\r\n\r\nb"},
                                         {"\n", "\r\n"},
                                         {"a\r", "a\r\n"},
                                         {"", ""},
                                         {std::string("\0\x1A\xFF", 3), std::string("\0\x1A\xFF", 3)}})
    EXPECT_EQ(normaliseLineBreaks(c.in), c.out) << c.in;
}

}  // namespace
}  // namespace velnor
