// The Windows-1252 code page: lower-casing and the mapping of its bytes to characters.
#include "core/text/cp1252.h"

#include <gtest/gtest.h>

#include <vector>

#include "core/pass/lexicon.h"

namespace velnor {
namespace {

TEST(LowerByte, ActsOnTheWordCharactersAsTheCodePageDoes) {
  EXPECT_EQ(lowerByte('A'), 'a');
  EXPECT_EQ(lowerByte('z'), 'z');
  EXPECT_EQ(lowerByte('-'), '-');
  // The accented capitals tested here lie 0x20 below their small letters, as in ASCII, but 0x9F
  // goes to 0xFF, so one fixed offset cannot serve the whole code page.
  EXPECT_EQ(lowerByte(0xC7), 0xE7);  // Ç
  EXPECT_EQ(lowerByte(0xDD), 0xFD);  // Ý
  EXPECT_EQ(lowerByte(0x9F), 0xFF);  // Ÿ
  EXPECT_EQ(lowerByte(0xE3), 0xE3);
  for (int b = 0; b < 256; ++b) {
    if (IsWordChar(static_cast<unsigned char>(b))) {
      EXPECT_TRUE(IsWordChar(lowerByte(static_cast<unsigned char>(b))));
    }
  }
}

TEST(Cp1252, EveryByteRoundTripsThroughADistinctCodePoint) {
  // One flag for each value a char16_t can hold, so the code point indexes it directly and a
  // second byte mapped to the same character is caught.
  std::vector<bool> seen(0x10000);
  for (int b = 0; b < 256; ++b) {
    char16_t c = byteToUnicode(static_cast<unsigned char>(b));
    EXPECT_FALSE(seen[c]) << b;
    seen[c] = true;
    EXPECT_EQ(unicodeToByte(c), b);
  }
  EXPECT_EQ(byteToUnicode(0x80), u'\u20AC');
  // The code page assigns no character to 0x81; it maps to the control character of the same
  // number, which keeps the round trip complete.
  EXPECT_EQ(byteToUnicode(0x81), u'\u0081');
  EXPECT_EQ(unicodeToByte(U'\u0100'), -1);
  EXPECT_EQ(unicodeToByte(U'\U0001F600'), -1);
}

}  // namespace
}  // namespace velnor
