/*
 * Checks the byte rules that word lookup rests on, then the stop-word list and the lemma
 * dictionary built on them. Texts are single-byte Windows-1252, so characters are tested by
 * running through all 256 byte values. Lists and dictionaries are filled from strings in memory,
 * except in the last test, which loads from a temporary folder. A stop-word list goes through
 * beginLoad, append and indexEntries before it is asked anything.
 */
#include "core/lexicon.h"

#include <gtest/gtest.h>

#include <vector>

#include "core/cp1252.h"
#include "core/errors.h"
#include "core/textfile.h"
#include "testfiles.h"

namespace velnor {
namespace {

TEST(IsWordChar, ExactlyTheListedByteValues) {
  const std::string listed =
      "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789-_"
      "\xE1\xE9\xED\xF3\xFA\xFD\xC1\xC9\xCD\xD3\xDA\xDD\xE2\xEA\xEE\xF4\xFB\xC2\xCA\xCE\xD4\xDB"
      "\xE3\xF5\xC3\xD5\xE0\xE8\xEC\xF2\xF9\xC0\xC8\xCC\xD2\xD9"
      "\xE4\xEB\xEF\xF6\xFC\xFF\xC4\xCB\xCF\xD6\xDC\x9F\xE7\xC7";
  // 64 unaccented characters and 50 accented ones. The check catches a slip in the list itself
  // before it is used as the measure.
  ASSERT_EQ(listed.size(), 114u);
  int count = 0;
  for (int b = 0; b < 256; ++b) {
    const bool expected = listed.find(static_cast<char>(b)) != std::string::npos;
    EXPECT_EQ(IsWordChar(static_cast<unsigned char>(b)), expected) << b;
    count += IsWordChar(static_cast<unsigned char>(b));
  }
  EXPECT_EQ(count, 114);
  // These follow from the loop above but are named because they are easy to take for word
  // characters. Byte 241 and the apostrophe, 39, are what cut lemmas short in the dictionary cases
  // below.
  for (unsigned char b : {241, 209, 223, 229, 197, 230, 198, 248, 216, 240, 208, 254, 222, 154, 138, 158, 142,
                          156, 140, 131, 181, 170, 186, 39, 146})
    EXPECT_FALSE(IsWordChar(b)) << int(b);
}

TEST(LowerByte, ActsOnTheWordCharactersAsTheCodePageDoes) {
  EXPECT_EQ(lowerByte('A'), 'a');
  EXPECT_EQ(lowerByte('z'), 'z');
  EXPECT_EQ(lowerByte('-'), '-');
  EXPECT_EQ(lowerByte(0xC7), 0xE7);  // Ç
  EXPECT_EQ(lowerByte(0xDD), 0xFD);  // Ý
  // The other capitals here lie 0x20 below their small letters; this one lies 0x60 below, so
  // adding a fixed offset would get it wrong.
  EXPECT_EQ(lowerByte(0x9F), 0xFF);  // Ÿ
  EXPECT_EQ(lowerByte(0xE3), 0xE3);
  for (int b = 0; b < 256; ++b) {
    if (IsWordChar(static_cast<unsigned char>(b))) {
      // Lower-casing must not turn a word character into a separator, or a word would break
      // differently after it.
      EXPECT_TRUE(IsWordChar(lowerByte(static_cast<unsigned char>(b))));
    }
  }
}

TEST(Cp1252, EveryByteRoundTripsThroughADistinctCodePoint) {
  // One flag for each char16_t value, to show that no two bytes share a code point.
  std::vector<bool> seen(0x10000);
  for (int b = 0; b < 256; ++b) {
    char16_t c = byteToUnicode(static_cast<unsigned char>(b));
    EXPECT_FALSE(seen[c]) << b;
    seen[c] = true;
    EXPECT_EQ(unicodeToByte(c), b);
  }
  EXPECT_EQ(byteToUnicode(0x80), u'\u20AC');
  // The code page leaves this byte undefined; it maps to the control character of the same number
  // so that it too survives the round trip.
  EXPECT_EQ(byteToUnicode(0x81), u'\u0081');
  // The low byte of U+0100 is 0, so cutting the code point down to a byte would wrongly give 0
  // instead of -1.
  EXPECT_EQ(unicodeToByte(U'\u0100'), -1);
  EXPECT_EQ(unicodeToByte(U'\U0001F600'), -1);
}

StopWordList stopList(std::vector<std::string> words) {
  StopWordList list;
  list.table.beginLoad();
  // Words go in as given, with case and trailing spaces kept, since the tests depend on both.
  for (const std::string& w : words) list.table.append(w);
  list.indexEntries();
  return list;
}

TEST(StopWordList, ExactCaseSensitiveEquality) {
  StopWordList list = stopList({"o", "De", "que  ", "a"});
  EXPECT_TRUE(list.IsStopWord("o"));
  EXPECT_TRUE(list.IsStopWord("a"));
  EXPECT_FALSE(list.IsStopWord("de"));     // capital in the list never matches
  EXPECT_FALSE(list.IsStopWord("que"));    // trailing spaces in the list never match
  EXPECT_FALSE(list.IsStopWord("os"));
  EXPECT_FALSE(list.IsStopWord(""));

  // A list that was never loaded and one loaded with no words must both answer false.
  StopWordList empty;
  EXPECT_FALSE(empty.IsStopWord("o"));  // NextFree 0
  empty.table.beginLoad();
  empty.indexEntries();
  EXPECT_FALSE(empty.IsStopWord("o"));  // NextFree 1
}

struct LemmaCase {
  const char* name;
  // A std::string and not a const char*, because one case holds a byte 0, which would end a C
  // string.
  std::string file;
  std::vector<std::pair<std::string, std::string>> lookups;  // word, expected lemma
};

// Leading white space is skipped, the word is everything up to the comma, line breaks included,
// and the lemma is the run of word characters right after the comma. So in "casas, casa" the blank
// leaves the lemma empty and casas gets no entry; reading goes on at "casa", and the next word
// becomes "casa\r\ngatos".
TEST(LemmaDictionary, ReadsEveryQuirkOfTheFile) {
  // The literals after \x1A are split because a hex escape takes in every hex digit that follows,
  // and c and d are hex digits.
  const std::vector<LemmaCase> cases = {
      {"plain lines", "casas,casa\r\ngatos,gato\r\n", {{"casas", "casa"}, {"gatos", "gato"}, {"casa", "casa"}}},
      {"later line wins", "foi,ir\r\nfoi,ser\r\n", {{"foi", "ser"}}},
      {"last line without break", "casas,casa\r\nfalou,falar", {{"falou", "falar"}}},
      {"last lemma of one letter", "x,y", {{"x", "y"}}},
      {"blank after the comma",
       "casas, casa\r\ngatos,gato\r\n",
       {{"casas", "casas"}, {"gatos", "gatos"}, {"casa\r\ngatos", "gato"}}},
      {"line without a comma joins the next", "casas\r\ngatos,gato\r\n", {{"casas\r\ngatos", "gato"}, {"gatos", "gatos"}}},
      {"text after the lemma", "casas,casa x\r\ngatos,gato\r\n", {{"casas", "casa"}, {"x\r\ngatos", "gato"}}},
      {"line ending right after the comma", "casas,\r\ngatos,gato\r\n", {{"casas", "casas"}, {"gatos", "gato"}}},
      {"lemma ends at a non-word character", "ninos,ni\xF1o\r\nd,d'agua\r\n", {{"ninos", "ni"}, {"d", "d"}}},
      {"first word may start with any byte", "  \r\n\t(casas,casa\r\n", {{"(casas", "casa"}, {"casas", "casas"}}},
      {"capital word stored as written", "Casas,casa\r\n", {{"Casas", "casa"}, {"casas", "casas"}}},
      {"byte 26 ends the file", std::string("a,b\r\n\x1A") + "c,d\r\n", {{"a", "b"}, {"c", "c"}}},
      {"byte 26 inside a lemma", std::string("a,bc\x1A") + "d", {{"a", "bc"}}},
      {"hyphen and digits in words", "disse-lhe,dizer\r\n2004,ano\r\n", {{"disse-lhe", "dizer"}, {"2004", "ano"}}},
      {"empty file", "", {{"casas", "casas"}}},
      {"byte 0 is an ordinary byte", std::string("a\0b,c", 5), {{std::string("a\0b", 3), "c"}}},
  };
  for (const LemmaCase& c : cases) {
    // A new dictionary for each case, so that no entry carries over to the next.
    LemmaDictionary dictionary;
    dictionary.loadFrom(textFileContent(c.file));
    for (const auto& [word, lemma] : c.lookups) EXPECT_EQ(dictionary.LemmaOf(word), lemma) << c.name << ": " << word;
  }
}

TEST(LemmaDictionary, BucketsBySumOfBytesAndTellsCollisionsApart) {
  EXPECT_EQ(LemmaDictionary::bucketOf(""), 0);
  EXPECT_EQ(LemmaDictionary::bucketOf("ab"), 97 + 98);
  // Bytes count as unsigned: 255 + 255. As signed values they would give -2.
  EXPECT_EQ(LemmaDictionary::bucketOf("\xFF\xFF"), 510);
  LemmaDictionary dictionary;
  // "ab" and "ba" share a bucket; a word of byte sum 10000 lies in bucket 0.
  std::string sum10000(40, '\xFA');  // 40 * 250
  dictionary.loadFrom("ab,first\nba,second\n" + sum10000 + ",zero\n");
  EXPECT_EQ(LemmaDictionary::bucketOf(sum10000), 0);
  EXPECT_EQ(dictionary.LemmaOf("ab"), "first");
  EXPECT_EQ(dictionary.LemmaOf("ba"), "second");
  EXPECT_EQ(dictionary.LemmaOf(sum10000), "zero");
  const node* chain = dictionary.bucket(97 + 98);
  ASSERT_NE(chain, nullptr);
  // New entries go to the head of the chain, which is also why the later of two lines for the same
  // word wins.
  EXPECT_EQ(chain->word, "ba");  // the later line stands first
  ASSERT_NE(chain->next, nullptr);
  EXPECT_EQ(chain->next->word, "ab");

  // After the release each bucket is empty and a lookup falls back to the word itself.
  dictionary.ReleaseLemmas();
  EXPECT_EQ(dictionary.size(), 0u);
  for (int i = 0; i < LemmaDictionary::BucketCount; ++i) ASSERT_EQ(dictionary.bucket(i), nullptr);
  EXPECT_EQ(dictionary.LemmaOf("ab"), "ab");
}

TEST(LoadLemmas, AMissingFileLeavesTheDictionaryEmpty) {
  testing::TempFolder folder;
  LemmaDictionary dictionary;
  // The failed load must leave the dictionary usable: the same object answers lookups and then
  // loads a real file.
  EXPECT_THROW(LoadLemmas(dictionary, folder.file("lemmas.txt")), Failure);
  EXPECT_EQ(dictionary.LemmaOf("casas"), "casas");
  LoadLemmas(dictionary, folder.write("lemmas.txt", "casas,casa"));
  EXPECT_EQ(dictionary.LemmaOf("casas"), "casa");
}

}  // namespace
}  // namespace velnor
