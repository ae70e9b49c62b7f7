// Telling a file's encoding from its bytes, and the conversions for the pair pass.
#include "core/text/encoding.h"

#include <gtest/gtest.h>

#include <vector>

namespace velnor {
namespace {

TEST(detectEncoding, UsesTheByteOrderMarkOrValidMultiByteUtf8) {
  struct Case {
    const char* name;
    std::string bytes;
    TextEncoding encoding;
  };
  const std::vector<Case> cases = {
      {"empty", "", TextEncoding::Windows1252},
      {"ASCII", "O gato preto.\r\n", TextEncoding::Windows1252},
      {"Windows-1252 accents", "S\xE3o Paulo, a\xE7\xE3o", TextEncoding::Windows1252},
      {"UTF-8 accents", "S\xC3\xA3o Paulo", TextEncoding::Utf8},
      {"UTF-8 beyond the code page", "\xC5\x81ukasiewicz", TextEncoding::Utf8},
      {"UTF-8 four-byte sequence", "\xF0\x9F\x98\x80", TextEncoding::Utf8},
      {"byte-order mark", "\xEF\xBB\xBFplain", TextEncoding::Utf8WithBom},
      {"byte-order mark alone", "\xEF\xBB\xBF", TextEncoding::Utf8WithBom},
      {"invalid UTF-8", "S\xC3\xA3o \xE3o", TextEncoding::Windows1252},
      {"truncated sequence at the end", "caf\xC3", TextEncoding::Windows1252},
      // "Ã©" in Windows-1252 is also a valid two-byte sequence: it reads as UTF-8 "é".
      {"Windows-1252 that happens to be valid UTF-8", "\xC3\xA9", TextEncoding::Utf8},
      {"Windows-1252 with one such pair and more", "\xC3\xA9 e \xE9", TextEncoding::Windows1252},
      {"overlong encoding", "\xC0\xAF", TextEncoding::Windows1252},
      {"surrogate", "\xED\xA0\x80", TextEncoding::Windows1252},
  };
  for (const Case& c : cases) EXPECT_EQ(detectEncoding(c.bytes), c.encoding) << c.name;
}

TEST(TextEncodings, ConvertForThePassAndBack) {
  EXPECT_EQ(TextOf("\xEF\xBB\xBFx", TextEncoding::Utf8WithBom), "x");
  EXPECT_EQ(TextOf("\xEF\xBB\xBFx", TextEncoding::Windows1252), "\xEF\xBB\xBFx");
  EXPECT_EQ(toWindows1252("S\xC3\xA3o \xC5\x81ukasiewicz \xE2\x82\xAC", TextEncoding::Utf8), "S\xE3o ?ukasiewicz \x80");
  EXPECT_EQ(toWindows1252("S\xE3o", TextEncoding::Windows1252), "S\xE3o");
  // Every byte of the code page survives the way to UTF-8 and back.
  std::string all;
  for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
  const std::string utf8 = fromWindows1252(all, TextEncoding::Utf8);
  EXPECT_EQ(detectEncoding(utf8), TextEncoding::Utf8);
  EXPECT_EQ(toWindows1252(utf8, TextEncoding::Utf8), all);
  EXPECT_EQ(fromWindows1252(all, TextEncoding::Windows1252), all);
}

}  // namespace
}  // namespace velnor
