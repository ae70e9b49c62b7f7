// The word model: word characters, the stop list and the lemma dictionary.
#include "core/pass/lexicon.h"

#include <gtest/gtest.h>

#include "textlines.h"

#include <random>
#include <vector>

#include "core/common/failure.h"
#include "core/pass/candidates.h"
#include "core/text/cp1252.h"
#include "core/text/textfile.h"
#include "referencepass.h"
#include "tempfolder.h"
#include "wordlists.h"

namespace velnor {
namespace {

TEST(IsWordChar, ExactlyTheListedByteValues) {
  const std::string listed =
      "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789-_"
      "\xE1\xE9\xED\xF3\xFA\xFD\xC1\xC9\xCD\xD3\xDA\xDD\xE2\xEA\xEE\xF4\xFB\xC2\xCA\xCE\xD4\xDB"
      "\xE3\xF5\xC3\xD5\xE0\xE8\xEC\xF2\xF9\xC0\xC8\xCC\xD2\xD9"
      "\xE4\xEB\xEF\xF6\xFC\xFF\xC4\xCB\xCF\xD6\xDC\x9F\xE7\xC7";
  ASSERT_EQ(listed.size(), 114u);
  int count = 0;
  for (int b = 0; b < 256; ++b) {
    const bool expected = listed.find(static_cast<char>(b)) != std::string::npos;
    EXPECT_EQ(IsWordChar(static_cast<unsigned char>(b)), expected) << b;
    count += IsWordChar(static_cast<unsigned char>(b));
  }
  EXPECT_EQ(count, 114);
  for (unsigned char b : {241, 209, 223, 229, 197, 230, 198, 248, 216, 240, 208, 254, 222,
                          154, 138, 158, 142, 156, 140, 131, 181, 170, 186, 39,  146})
    EXPECT_FALSE(IsWordChar(b)) << int(b);
}

StopWordList stopList(const std::vector<std::string>& words) { return testing::stopWordList(words); }

TEST(StopWordList, ExactCaseSensitiveEquality) {
  StopWordList list = stopList({"o", "De", "que  ", "a"});
  EXPECT_TRUE(list.IsStopWord("o"));
  EXPECT_TRUE(list.IsStopWord("a"));
  EXPECT_FALSE(list.IsStopWord("de"));   // capital in the list never matches
  EXPECT_FALSE(list.IsStopWord("que"));  // trailing spaces in the list never match
  EXPECT_FALSE(list.IsStopWord("os"));
  EXPECT_FALSE(list.IsStopWord(""));

  StopWordList empty;
  EXPECT_FALSE(empty.IsStopWord("o"));
  EXPECT_FALSE(stopList({}).IsStopWord("o"));

  // A new load replaces the words.
  LineReader reader(std::string_view("x\n"));
  list.load(reader);
  EXPECT_TRUE(list.IsStopWord("x"));
  EXPECT_FALSE(list.IsStopWord("o"));
}

struct LemmaCase {
  const char* name;
  std::string file;
  std::vector<std::pair<std::string, std::string>> lookups;  // word, expected lemma
};

TEST(LemmaDictionary, ReadsEveryQuirkOfTheFile) {
  const std::vector<LemmaCase> cases = {
      {"plain lines", "casas,casa\r\ngatos,gato\r\n", {{"casas", "casa"}, {"gatos", "gato"}, {"casa", "casa"}}},
      {"later line wins", "foi,ir\r\nfoi,ser\r\n", {{"foi", "ser"}}},
      {"last line without break", "casas,casa\r\nfalou,falar", {{"falou", "falar"}}},
      {"last lemma of one letter", "x,y", {{"x", "y"}}},
      {"blank after the comma",
       "casas, casa\r\ngatos,gato\r\n",
       {{"casas", "casas"}, {"gatos", "gatos"}, {"casa\r\ngatos", "gato"}}},
      {"line without a comma joins the next",
       "casas\r\ngatos,gato\r\n",
       {{"casas\r\ngatos", "gato"}, {"gatos", "gatos"}}},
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
    LemmaDictionary dictionary;
    dictionary.loadFrom(textFileContent(c.file));
    for (const auto& [word, lemma] : c.lookups) EXPECT_EQ(dictionary.LemmaOf(word), lemma) << c.name << ": " << word;
  }
}

TEST(LemmaDictionary, TellsWordsOfTheSameByteSumApartAndIsReleasedWhole) {
  LemmaDictionary dictionary;
  const std::string sum10000(40, '\xFA');  // 40 * 250: the same bucket as "" in the file's own scheme
  dictionary.loadFrom("ab,first\nba,second\n" + sum10000 + ",zero\n");
  EXPECT_EQ(dictionary.LemmaOf("ab"), "first");
  EXPECT_EQ(dictionary.LemmaOf("ba"), "second");
  EXPECT_EQ(dictionary.LemmaOf(sum10000), "zero");
  EXPECT_EQ(dictionary.size(), 3u);

  dictionary.ReleaseLemmas();
  EXPECT_EQ(dictionary.size(), 0u);
  EXPECT_EQ(dictionary.LemmaOf("ab"), "ab");

  dictionary.loadFrom("x,y\n");  // a load replaces the entries
  dictionary.loadFrom("z,w\n");
  EXPECT_EQ(dictionary.LemmaOf("x"), "x");
  EXPECT_EQ(dictionary.LemmaOf("z"), "w");
}

// The hash index answers as the dictionary's literal form, ten thousand chains by the sum of
// bytes with later lines first, for random files full of repeated words and equal sums.
TEST(LemmaDictionary, AnswersAsTheChainsOfItsLiteralForm) {
  std::mt19937 random(20261215);
  const std::string letters = "abc\xE1\xE7-";
  auto word = [&] {
    std::string w;
    for (int n = 1 + static_cast<int>(random() % 3); n > 0; --n) w += letters[random() % letters.size()];
    return w;
  };
  for (int round = 0; round < 50; ++round) {
    std::string file;
    for (int line = 0; line < 40; ++line) file += word() + "," + word() + (random() % 5 ? "\r\n" : " x\n");
    LemmaDictionary dictionary;
    dictionary.loadFrom(file);
    const testing::ReferenceLemmaTable reference(dictionary);
    for (int k = 0; k < 100; ++k) {
      const std::string w = word();
      ASSERT_EQ(std::string(dictionary.LemmaOf(w)), reference.lemmaOf(w)) << file << "\nword " << w;
    }
  }
}

TEST(LemmaDictionary, KeepsItsOwnCopyOfTheText) {
  LemmaDictionary dictionary;
  {
    std::string file = "casas,casa\r\ngatos,gato\r\n";
    dictionary.loadFrom(file);
    file.assign(file.size(), 'x');  // the caller's text changes and goes away
  }
  EXPECT_EQ(dictionary.LemmaOf("casas"), "casa");
  EXPECT_EQ(dictionary.LemmaOf("gatos"), "gato");
  EXPECT_EQ(dictionary.entries().at(1).word, "gatos");
}

TEST(LoadLemmas, AMissingFileLeavesTheDictionaryEmpty) {
  testing::TempFolder folder;
  LemmaDictionary dictionary;
  EXPECT_THROW(LoadLemmas(dictionary, folder.file("lemmas.txt")), Failure);
  EXPECT_EQ(dictionary.LemmaOf("casas"), "casas");
  EXPECT_EQ(LoadLemmas(dictionary, folder.write("lemmas.txt", "casas,casa")).osError, 0);
  EXPECT_EQ(dictionary.LemmaOf("casas"), "casa");
  // A second file replaces the first, and one that cannot be opened leaves nothing.
  EXPECT_THROW(LoadLemmas(dictionary, folder.file("gone.txt")), Failure);
  EXPECT_EQ(dictionary.LemmaOf("casas"), "casas");
}

using testing::crlfLines;

// The shipped resource files as start-up reads them. Every line of each must reach the
// program whole: a form or lemma with a character that Windows-1252 cannot hold, or that is
// no word character, would be cut or would join the next line, and a capital would never
// match the lower-cased words of a text.

bool isLowerCaseWord(std::string_view word) {
  if (word.empty()) return false;
  for (unsigned char c : word)
    if (!IsWordChar(c) || lowerByte(c) != c) return false;
  return true;
}

std::string shippedText(const char* name) {
  const FileBytes file = readWholeFile(std::string(VELNOR_SHIPPED_RESOURCES) + "/" + name);
  EXPECT_EQ(file.end.osError, 0) << name;
  EXPECT_TRUE(isValidUtf8(file.bytes)) << name;
  return utf8ToCp1252(file.bytes);
}

TEST(ShippedResources, EveryLineOfTheLemmaFileIsOneEntryOfLowerCaseWords) {
  const std::vector<std::string> lines = crlfLines(shippedText("lemmas.txt"));
  LemmaDictionary dictionary;
  ASSERT_EQ(LoadLemmas(dictionary, std::string(VELNOR_SHIPPED_RESOURCES) + "/lemmas.txt").osError, 0);
  ASSERT_EQ(dictionary.size(), lines.size());
  for (std::size_t k = 0; k < lines.size(); ++k) {
    const LemmaEntry& entry = dictionary.entries()[k];
    ASSERT_EQ(std::string(entry.word) + "," + std::string(entry.lemma), lines[k]) << "line " << k + 1;
    ASSERT_TRUE(isLowerCaseWord(entry.word) && isLowerCaseWord(entry.lemma)) << "line " << k + 1 << ": " << lines[k];
    ASSERT_NE(entry.word, entry.lemma) << "line " << k + 1;
  }
}

TEST(ShippedResources, EveryStopWordIsALowerCaseWordOnItsOwnLine) {
  const std::vector<std::string> lines = crlfLines(shippedText("stoplist.txt"));
  StopWordList list;
  ASSERT_FALSE(LoadStopList(list, std::string(VELNOR_SHIPPED_RESOURCES) + "/stoplist.txt").cutAtLine);
  ASSERT_EQ(static_cast<std::size_t>(list.words().count()), lines.size());
  for (const std::string& line : lines) EXPECT_TRUE(isLowerCaseWord(line) && list.IsStopWord(line)) << line;
}

// Inflected forms of one word that a reworded report uses where the first used another: the
// shipped lexicon must bring each group to one lemma ("desaparecidas" / "desaparecidos" is a
// pair the earlier, hand-made list did not propose), and must leave apart words that only look
// alike. A form that is a lemma itself ("feito", a noun; "desaparecido", an adjective) keeps
// itself, so it is in no group.
TEST(ShippedResources, BringsTheFormsOfAWordTogether) {
  LemmaDictionary lemmas;
  ASSERT_EQ(LoadLemmas(lemmas, std::string(VELNOR_SHIPPED_RESOURCES) + "/lemmas.txt").osError, 0);
  const std::vector<std::vector<std::string>> together = {
      {"desaparecidas", "desaparecidos", "desaparecida", "desapareceram", "desaparecer"},
      {"cancelados", "canceladas", "cancelou", "cancelar"},  // a passive rewords an active
      {"estados", "estado"},                                 // a participle that is a noun too stays with the noun
      {"anunciou", "anunciado", "anunciaram", "anunciar", "anunciará"},
      {"deputada", "deputados", "deputado"},
      {"escolas", "escola"},
      {"professores", "professor", "professora"},
      {"fizeram", "fez", "faremos", "fazer"},
      {"tornou-se", "tornou", "tornar"},
      {"cidadãos", "cidadão"},
      {"países", "país"},
      {"despesas", "despesa"},  // unknown to Apertium: from Hunspell pt_PT
      {"sondagens", "sondagem"},
      {"duas", "dois"},
  };
  for (const std::vector<std::string>& group : together)
    for (const std::string& form : group)
      EXPECT_EQ(lemmas.LemmaOf(utf8ToCp1252(form)), lemmas.LemmaOf(utf8ToCp1252(group[0]))) << form;
  const std::vector<std::pair<std::string, std::string>> apart = {
      {"casa", "casar"}, {"começo", "começar"}, {"porto", "portar"}, {"fato", "facto"}};
  for (const auto& [a, b] : apart) EXPECT_NE(lemmas.LemmaOf(utf8ToCp1252(a)), lemmas.LemmaOf(utf8ToCp1252(b))) << a;
}

}  // namespace
}  // namespace velnor

namespace velnor {
namespace {

// The shipped lemma file with its compiled form beside it, in a folder of the test's own.
struct CompiledShippedLemmas {
  testing::TempFolder folder;
  std::string bytes, path;
  CompiledShippedLemmas() {
    bytes = readWholeFile(std::string(VELNOR_SHIPPED_RESOURCES) + "/lemmas.txt").bytes;
    path = folder.write("lemmas.txt", bytes);
    folder.write("lemmas.txt.bin", compileLemmas(bytes));
  }
};

// The compiled form against the text, on the whole shipped lexicon: the same entries in the
// same order, the same lemma for every form, and the same content words of sentences made
// of every form, with forms that have no entry among them.
TEST(CompiledLemmas, GiveTheTextsContentWordsOnTheWholeShippedLexicon) {
  const CompiledShippedLemmas shipped;
  LemmaDictionary compiled, text;
  ASSERT_EQ(LoadLemmas(compiled, shipped.path).osError, 0);
  ASSERT_TRUE(compiled.compiled());
  text.loadFrom(utf8ToCp1252(shipped.bytes));
  ASSERT_FALSE(text.compiled());
  ASSERT_EQ(compiled.size(), text.size());
  ASSERT_GT(compiled.size(), 100000u);
  for (std::size_t k = 0; k < text.size(); ++k) {
    ASSERT_EQ(compiled.entries()[k].word, text.entries()[k].word) << k;
    ASSERT_EQ(compiled.entries()[k].lemma, text.entries()[k].lemma) << k;
    ASSERT_EQ(compiled.LemmaOf(text.entries()[k].word), text.LemmaOf(text.entries()[k].word)) << k;
    const std::string unknown = std::string(text.entries()[k].word) + "zq";
    ASSERT_EQ(compiled.LemmaOf(unknown), unknown);
  }
  StopWordList stopList;
  LoadStopList(stopList, std::string(VELNOR_SHIPPED_RESOURCES) + "/stoplist.txt").end.throwIfFailed();
  std::string sentence;
  for (std::size_t k = 0; k < text.size(); ++k) {
    sentence += std::string(text.entries()[k].word) + (k % 3 ? " " : ", Outra ");
    if (k % 40 == 39 || k + 1 == text.size()) {
      ASSERT_EQ(ContentWords(sentence, stopList, compiled), ContentWords(sentence, stopList, text)) << sentence;
      sentence.clear();
    }
  }
}

// A lemma file changed after its compiled form was made, even keeping its size, is read as
// text; so is one beside a compiled form that is damaged or of another file.
TEST(CompiledLemmas, AreNotUsedForAChangedFileOrWhenDamaged) {
  testing::TempFolder folder;
  const std::string original = "casas,casa\r\ngatos,gato\r\n";
  const std::string path = folder.write("lemmas.txt", original);
  const std::string compiled = compileLemmas(original);
  LemmaDictionary dictionary;

  folder.write("lemmas.txt.bin", compiled);
  (void)LoadLemmas(dictionary, path);
  EXPECT_TRUE(dictionary.compiled());
  EXPECT_EQ(dictionary.LemmaOf("gatos"), "gato");

  folder.write("lemmas.txt", "casas,casa\r\ngatos,gata\r\n");  // the same size
  (void)LoadLemmas(dictionary, path);
  EXPECT_FALSE(dictionary.compiled());
  EXPECT_EQ(dictionary.LemmaOf("gatos"), "gata");

  folder.write("lemmas.txt", original);
  for (const std::string& damaged : {compiled.substr(0, compiled.size() - 1), compiled.substr(0, 20),
                                     std::string(compiled.size(), '\xFF'), compileLemmas("casas,lar\r\n")}) {
    folder.write("lemmas.txt.bin", damaged);
    (void)LoadLemmas(dictionary, path);
    EXPECT_FALSE(dictionary.compiled());
    EXPECT_EQ(dictionary.LemmaOf("casas"), "casa");
  }
  // Damaged past its header: lookups and the listing stay inside the form.
  std::string garbled = compiled;
  for (std::size_t k = 48; k + 4 < garbled.size(); ++k) garbled[k] = static_cast<char>(0xFF);
  folder.write("lemmas.txt.bin", garbled);
  (void)LoadLemmas(dictionary, path);
  ASSERT_TRUE(dictionary.compiled());
  EXPECT_EQ(dictionary.LemmaOf("casas"), "casas");
  EXPECT_TRUE(dictionary.entries().empty());
}

}  // namespace
}  // namespace velnor
