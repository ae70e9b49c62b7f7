// JSON strings written directly must be the bytes nlohmann's dump() gave the rows export and
// export --dataset used to build: every case of the escaper against dump() itself.
#include "core/text/jsontext.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <random>

namespace velnor {
namespace {

std::string dumped(const std::string& text) {
  return nlohmann::ordered_json(text).dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

struct EscapeCase {
  const char* name;
  std::string text;
  std::string json;  // as dump() writes it
};

TEST(JsonString, IsWhatDumpWritesForEveryKindOfByte) {
  const std::string fffd = "\xEF\xBF\xBD";
  // The number of replacement characters matters in the malformed cases. A sequence that began
  // validly and was cut short gives one, so E2 82 before x becomes a single U+FFFD. A byte that
  // cannot continue its lead starts afresh, so the surrogate ED A0 80 gives three.
  const std::vector<EscapeCase> cases = {
      {"empty", "", R"("")"},
      {"plain ASCII", "O gato dorme.", R"("O gato dorme.")"},
      {"quote and backslash", "a\"b\\c", R"("a\"b\\c")"},
      {"the short escapes", "\b\t\n\f\r", R"("\b\t\n\f\r")"},
      {"other control characters in lower-case hex", std::string("\x00\x01\x0b\x0e\x1b\x1f", 6),
       R"("\u0000\u0001\u000b\u000e\u001b\u001f")"},
      {"DEL and the slash as they are", "\x7f/", "\"\x7f/\""},
      {"two, three and four bytes", "S\xC3\xA3o \xE2\x82\xAC \xF0\x9F\x98\x80",
       "\"S\xC3\xA3o \xE2\x82\xAC \xF0\x9F\x98\x80\""},
      {"the ends of the ranges", "\xC2\x80\xDF\xBF\xE0\xA0\x80\xED\x9F\xBF\xEE\x80\x80\xF0\x90\x80\x80\xF4\x8F\xBF\xBF",
       "\"\xC2\x80\xDF\xBF\xE0\xA0\x80\xED\x9F\xBF\xEE\x80\x80\xF0\x90\x80\x80\xF4\x8F\xBF\xBF\""},
      {"a lone continuation byte", "a\x80z", "\"a" + fffd + "z\""},
      {"a Windows-1252 letter", "S\xE3o", "\"S" + fffd + "o\""},
      {"bytes that start nothing", "\xC0\xC1\xF5\xFF", "\"" + fffd + fffd + fffd + fffd + "\""},
      {"an overlong form", "\xC0\xAF", "\"" + fffd + fffd + "\""},
      {"an overlong three-byte form", "\xE0\x80\xAF", "\"" + fffd + fffd + fffd + "\""},
      {"a surrogate", "\xED\xA0\x80", "\"" + fffd + fffd + fffd + "\""},
      {"past U+10FFFF", "\xF4\x90\x80\x80", "\"" + fffd + fffd + fffd + fffd + "\""},
      {"cut short by ASCII", "\xE2\x82x", "\"" + fffd + "x\""},
      {"cut short by a quote", "\xE2\"", "\"" + fffd + "\\\"\""},
      {"cut short by another lead", "\xE2\xC3\xA9", "\"" + fffd + "\xC3\xA9\""},
      {"cut short at the end", "ok\xF0\x9F\x98", "\"ok" + fffd + "\""},
      {"a lead at the end", "\xC3", "\"" + fffd + "\""},
  };
  for (const EscapeCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Checking the expected text against the library first shows whether a failing case has a
    // wrong table entry or a wrong escaper.
    EXPECT_EQ(dumped(c.text), c.json) << "the table itself";
    EXPECT_EQ(jsonText(c.text), c.json);
    // The string starts non-empty because appending must keep what is already there.
    std::string appended = "x";
    appendJsonText(appended, c.text);
    EXPECT_EQ(appended, "x" + c.json);
  }
}

// Random strings drawn mostly from the bytes where the cases above lie: every one must be
// written as dump() writes it.
TEST(JsonString, IsWhatDumpWritesForRandomBytes) {
  const unsigned char interesting[] = {0x00, 0x09, 0x0A, 0x1F, '"',  '\\', 'a',  0x7F, 0x80, 0x8F, 0x90, 0x9F, 0xA0,
                                       0xBF, 0xC0, 0xC2, 0xDF, 0xE0, 0xE1, 0xED, 0xEF, 0xF0, 0xF4, 0xF5, 0xFF};
  // A fixed seed makes the same strings come up on each run, so a failure can be repeated.
  std::mt19937 random(20261218);
  for (int n = 0; n < 20000; ++n) {
    // Lengths run from 0 to 11, short enough that sequences are often cut off by the end of the
    // string. Three bytes in four come from the table above, the rest from all 256 values.
    std::string text(random() % 12, '\0');
    for (char& c : text)
      c = static_cast<char>(random() % 4 ? interesting[random() % sizeof interesting] : random() % 256);
    ASSERT_EQ(jsonText(text), dumped(text)) << ::testing::PrintToString(text);
  }
}

}  // namespace
}  // namespace velnor
