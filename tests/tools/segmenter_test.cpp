// The sentence segmenter: its sentences, its rules file, and the program that writes them
// beside its input.
#include "segmenter.h"

#include <fcntl.h>
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include "textlines.h"

#include <filesystem>

#include "core/common/resources.h"
#include "core/text/cp1252.h"
#include "interruptedwrite.h"
#include "tempfolder.h"

namespace velnor {
namespace {

// Checks sentence splitting at three levels: SegmentText on whole strings, Segmenter and
// EncodingDetector fed in blocks, and the built program run as a child process in a temporary
// folder. The in-process tests go through tables of cases and compare bytes, or sentences split at
// CR LF. The program tests mostly start it through run(), which returns the exit code and standard
// error, and then look at what the folder holds.
const std::string kBom = "\xEF\xBB\xBF";

using testing::crlfLines;

// crlfLines fails the test when the output does not end in CR LF, so each use of this helper
// checks the line ends as well as the sentences.
std::vector<std::string> sentences(const std::string& text, const SegmenterRules& rules = builtInRules()) {
  return crlfLines(SegmentText(text, rules).bytes);
}

TEST(SegmentText, SplitsPortugueseSentencesAndKeepsAbbreviations) {
  // A single line break counts as a blank: "Gen. Costa" and "e a Dep." join into one sentence, and
  // "jan. de 2024" runs on into "Título sem ponto". An empty line ends the paragraph, so "Outro
  // parágrafo" stands alone although no full stop comes before it.
  const std::string text =
      "O Sr. Silva chegou às 10h30 ao Palácio do Planalto. O Pres. da República recebeu-o com o Gen. Costa\n"
      "e a Dep. Maria Souza.\n"
      "Segundo o Dr. João, a inflação foi de 4,5% em 2023... Mas ninguém sabe ao certo!\n"
      "\n"
      "\"Vamos vencer\", disse a Sra. Ana. Será verdade? A reunião terminou às 18 h.\n"
      "O documento (pág. 12) cita o art. 5.º da Constituição, e a Profa. Lúcia concordou.\n"
      "  \t \n"
      "Os Srs. deputados e os E.U.A. assinaram o acordo em 3 de jan. de 2024\n"
      "Título sem ponto\n\nOutro parágrafo";
  const std::vector<std::string> expected = {
      "O Sr. Silva chegou às 10h30 ao Palácio do Planalto.",
      "O Pres. da República recebeu-o com o Gen. Costa e a Dep. Maria Souza.",
      "Segundo o Dr. João, a inflação foi de 4,5% em 2023...",
      "Mas ninguém sabe ao certo!",
      "\"Vamos vencer\", disse a Sra. Ana.",
      "Será verdade?",
      "A reunião terminou às 18 h.",
      "O documento (pág. 12) cita o art. 5.º da Constituição, e a Profa. Lúcia concordou.",
      "Os Srs. deputados e os E.U.A. assinaram o acordo em 3 de jan. de 2024 Título sem ponto",
      "Outro parágrafo",
  };
  SegmentedText utf8 = SegmentText(text);
  EXPECT_EQ(crlfLines(utf8.bytes), expected);
  EXPECT_TRUE(utf8.warnings.empty());
  // The same text in Windows-1252 gives the same sentences, in Windows-1252.
  SegmentedText cp1252 = SegmentText(utf8ToCp1252(text));
  // Converting the UTF-8 result is a fair expectation because the letters of this text all exist
  // in Windows-1252.
  EXPECT_EQ(cp1252.bytes, utf8ToCp1252(utf8.bytes));
  EXPECT_TRUE(cp1252.warnings.empty());
}

TEST(SegmentText, WritesTheSentencesInTheEncodingOfItsInput) {
  const struct {
    const char* name;
    std::string input;
    std::string output;
    const char* warning;  // a part of the one warning, or nullptr for none
  } cases[] = {
      {"UTF-8 keeps what Windows-1252 cannot hold", "Uma frase.\nO símbolo \xCE\xA9 aparece. Fim.",
       "Uma frase.\r\nO símbolo \xCE\xA9 aparece.\r\nFim.\r\n", nullptr},
      {"Windows-1252", "A\xE7\xE3o. Fim.", "A\xE7\xE3o.\r\nFim.\r\n", nullptr},
      // Its characters take two bytes in UTF-8; the one before them puts the block ends inside one.
      {"a Windows-1252 sentence longer than a conversion block", "a" + std::string(70000, '\xE7') + ".",
       "a" + std::string(70000, '\xE7') + ".\r\n", nullptr},
      {"invalid UTF-8 is Windows-1252, also beside UTF-8 sequences", "\xC3\xA7 e \xE7. Fim.",
       "\xC3\xA7 e \xE7.\r\nFim.\r\n", nullptr},
      {"an overlong sequence is no UTF-8", "\xC0\xAF. Fim.", "\xC0\xAF.\r\nFim.\r\n", nullptr},
      {"ASCII", "Um. Dois.", "Um.\r\nDois.\r\n", nullptr},
      {"byte-order mark with ASCII", kBom + "Um. Dois.", kBom + "Um.\r\nDois.\r\n", nullptr},
      {"byte-order mark with UTF-8", kBom + "Ação. Fim.", kBom + "Ação.\r\nFim.\r\n", nullptr},
      {"byte-order mark with invalid bytes", kBom + "Um.\nDois \xE7. Tr\xEAs \xE7\xE3.",
       kBom + "Um.\r\nDois \xEF\xBF\xBD.\r\nTr\xEF\xBF\xBDs \xEF\xBF\xBD\xEF\xBF\xBD.\r\n",
       "line 2: 4 byte sequences that are not UTF-8"},
      {"a sequence broken off at the end", kBom + "Fim \xE2\x82", kBom + "Fim \xEF\xBF\xBD\r\n",
       "line 1: a byte sequence that is not UTF-8"},
      {"only a byte-order mark", kBom, kBom, nullptr},
      {"empty", "", "", nullptr},
      {"only blanks and line breaks", " \r\n\r\n\t", "", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SegmentedText result = SegmentText(c.input);
    EXPECT_EQ(result.bytes, c.output);
    if (!c.warning) {
      EXPECT_TRUE(result.warnings.empty());
    } else {
      // An ASSERT, because the next check reads warnings[0].
      ASSERT_EQ(result.warnings.size(), 1u);
      EXPECT_NE(result.warnings[0].find(c.warning), std::string::npos) << result.warnings[0];
    }
  }
}

TEST(EncodingDetector, DecidesOnTheTextBeforeByte26InAnyBlocks) {
  using enum TextEncoding;
  // Plain ASCII counts as Windows1252, and so do two of the mark's three bytes. Utf8 takes at
  // least one multi-byte sequence, and no malformed one, before byte 26; the full mark decides for
  // Utf8WithBom even when an invalid byte follows.
  const struct {
    std::string bytes;
    TextEncoding encoding;
  } cases[] = {
      {"", Windows1252},
      {"abc", Windows1252},
      {"a\xC3\xA7\xC3\xA3o", Utf8},
      {"\xF0\x9F\x98\x80", Utf8},
      {kBom + "abc", Utf8WithBom},
      {kBom + "\xE7", Utf8WithBom},
      {"\xEF\xBB", Windows1252},
      {"\xE7"
       "a",
       Windows1252},
      {"a\xC3", Windows1252},  // broken off at the end
      {"\xC3\xA7\xC3", Windows1252},
      {"\xE0\x80\x80", Windows1252},      // overlong
      {"\xED\xA0\x80", Windows1252},      // surrogate
      {"\xF4\x90\x80\x80", Windows1252},  // above U+10FFFF
      {"\xC3\xA7\x1A\xFF", Utf8},         // what follows byte 26 is no text
      {"abc\x1A\xC3\xA7", Windows1252},
      {"\x1A" + kBom, Windows1252},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.bytes));
    // Split in two at every place, and fed a byte at a time.
    for (std::size_t split = 0; split <= c.bytes.size(); ++split) {
      EncodingDetector detector;
      // The second part is fed only when feed asks for more by returning true; otherwise the
      // decision must already stand.
      if (detector.feed(std::string_view(c.bytes).substr(0, split)))
        detector.feed(std::string_view(c.bytes).substr(split));
      // No call marks the end of the text, so encoding() itself has to treat a sequence still
      // open, as in "a\xC3", as malformed.
      EXPECT_EQ(detector.encoding(), c.encoding) << "split at " << split;
    }
    EncodingDetector bytewise;
    // Here the result of feed is ignored: bytes that arrive after it has returned false must leave
    // the decision as it was.
    for (char b : c.bytes) bytewise.feed(std::string_view(&b, 1));
    EXPECT_EQ(bytewise.encoding(), c.encoding);
    // UTF-8 without a byte-order mark is what the core calls valid UTF-8, with a multi-byte sequence.
    const std::string_view text = textFileContent(c.bytes);
    // Valid UTF-8 includes plain ASCII, which the detector calls Windows1252; a byte of 0x80 or
    // more tells the two apart.
    const bool multiByte =
        std::any_of(text.begin(), text.end(), [](char b) { return static_cast<unsigned char>(b) >= 0x80; });
    // Texts with the mark are left out, since they are Utf8WithBom whether or not the rest is
    // valid.
    if (!text.starts_with(kBom)) {
      EXPECT_EQ(c.encoding == Utf8, isValidUtf8(text) && multiByte);
    }
    // The same decision as the window's and velnor-pairs' readers take on the whole text.
    EXPECT_EQ(detectEncoding(text), c.encoding);
  }
}

TEST(SegmentText, EndsTheTextAtItsFirstByte26) {
  const struct {
    std::string input;
    std::string output;
    const char* line;
  } cases[] = {
      {"Um. Dois.\r\nTr\xEAs\x1A resto. Mais.\r\n\x1A", "Um.\r\nDois.\r\nTr\xEAs\r\n", "line 2:"},
      {"\x1AUm.", "", "line 1:"},
      {"Um.\r\n\x1A", "Um.\r\n", "line 2:"},
      {"Um.\r\x1A\nDois.", "Um.\r\n", "line 2:"},
      {"Ação.\n\nFim\x1A\xFF\xFE", "Ação.\r\nFim\r\n", "line 3:"},
      {kBom + "Fim \xE2\x82\x1A\xAC", kBom + "Fim \xEF\xBF\xBD\r\n", "line 1:"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.input));
    SegmentedText result = SegmentText(c.input);
    EXPECT_EQ(result.bytes, c.output);
    // The number of warnings is left open, because a broken sequence before byte 26 can bring one
    // of its own; the one about byte 26 has to come first.
    ASSERT_FALSE(result.warnings.empty());
    EXPECT_TRUE(result.warnings[0].starts_with(c.line)) << result.warnings[0];
    EXPECT_NE(result.warnings[0].find("byte 26"), std::string::npos);
  }
}

TEST(Segmenter, GivesTheSameSentencesWhateverTheBlocksItIsFed) {
  // Line breaks, multi-byte characters, blanks at line ends and the byte-order mark fall on
  // block boundaries.
  const std::string utf8 = kBom +
                           "  O Sr. Silva \t\r\n chegou \xC2\xA0\r\ncedo. Ação \xE2\x80\x83 e\r\rfim!\n\r\n"
                           "\xCE\xA9 \xF0\x9F\x98\x80 J. M. Silva\xE2\x80\xA8saiu.\r\n\x1AResto.";
  const std::string cp1252 =
      "  O Sr. Silva \t\r\n chegou \xA0\r\ncedo. A\xE7\xE3o \x85 e\r\rfim!\n\r\n"
      "\xC9 o J. M. Silva \x1C\x0B saiu.\r\n\x1AResto.";
  for (const std::string& text : {utf8, cp1252}) {
    const SegmentedText whole = SegmentText(text);
    // Guards the comparison below: two empty results would be equal too.
    ASSERT_GE(crlfLines(whole.bytes).size(), 4u);
    // The segmenter takes the encoding when it is constructed, so the detector has to see the text
    // before it.
    EncodingDetector detector;
    detector.feed(text);
    // With blocks of one byte, each byte of the mark, of a CR LF and of the four-byte F0 9F 98 80
    // arrives alone; the larger sizes move the boundaries through the text.
    for (std::size_t block = 1; block <= 9; ++block) {
      std::string bytes;
      std::vector<std::string> warnings;
      Segmenter segmenter(
          builtInRules(), detector.encoding(), [&](std::string_view b) { bytes += b; },
          [&](const std::string& w) { warnings.push_back(w); });
      // Feeding ends early when feed returns false. substr shortens the last block by itself, and
      // finish() follows in either case to bring out the text still held.
      for (std::size_t p = 0; p < text.size() && segmenter.feed(std::string_view(text).substr(p, block)); p += block) {}
      segmenter.finish();
      EXPECT_EQ(bytes, whole.bytes) << "blocks of " << block;
      EXPECT_EQ(warnings, whole.warnings) << "blocks of " << block;
    }
  }
}

TEST(Segmenter, CutsAParagraphLongerThanItsLimit) {
  // Limit 20: cut at the first blank after 20 bytes, or at 22 bytes without a blank.
  const struct {
    std::string input;
    std::vector<std::string> sentences;
    // Each cut brings one warning. "Uma frase bem longas" is exactly 20 bytes, so the line break
    // after it is the first cut, and the blank after the 20 bytes of "que segue sem ponto." is the
    // second. The alphabet has no blank and is cut after "v", its 22nd letter. The last row has 34
    // bytes of sentences but no cut, since its paragraphs of 16 and 18 bytes are measured apart.
    std::size_t cuts;
  } cases[] = {
      {"Uma frase bem longas\nque segue sem ponto. Fim.", {"Uma frase bem longas", "que segue sem ponto.", "Fim."}, 2},
      {"abcdefghijklmnopqrstuvwxyz", {"abcdefghijklmnopqrstuv", "wxyz"}, 1},
      {"Uma frase curta.\n\nOutra frase curta.", {"Uma frase curta.", "Outra frase curta."}, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.input);
    std::string bytes;
    std::vector<std::string> warnings;
    Segmenter segmenter(
        builtInRules(), TextEncoding::Windows1252, [&](std::string_view b) { bytes += b; },
        [&](const std::string& w) { warnings.push_back(w); }, 20);
    segmenter.feed(c.input);
    segmenter.finish();
    EXPECT_EQ(crlfLines(bytes), c.sentences);
    EXPECT_EQ(warnings.size(), c.cuts);
    for (const std::string& warning : warnings) EXPECT_NE(warning.find("more than 20 bytes"), std::string::npos);
  }
}

TEST(SegmentText, TakesAbbreviationsAsWholeWordsOnly) {
  // "hospital." ends in "al." and still ends its sentence, while the word "al." on its own holds
  // the sentence together even before a capital, as in "et al. Mostraram". An opening bracket or
  // quotation mark does not count as part of the word, and "p. ex." is found across its blank.
  const struct {
    const char* text;
    std::vector<std::string> sentences;
  } cases[] = {
      // "al.", "res.", "des." and "ago." are abbreviations, but not at the end of a longer word.
      {"Ele foi ao hospital. Depois saiu.", {"Ele foi ao hospital.", "Depois saiu."}},
      {"Vieram as mulheres. Depois saíram.", {"Vieram as mulheres.", "Depois saíram."}},
      {"Visitou as cidades. Foi pago. Depois voltou.", {"Visitou as cidades.", "Foi pago.", "Depois voltou."}},
      {"Silva et al. Mostraram o contrário.", {"Silva et al. Mostraram o contrário."}},
      {"Falou com o (Dr. Silva) ontem.", {"Falou com o (Dr. Silva) ontem."}},
      {"\"Sr. Silva\", disse ela.", {"\"Sr. Silva\", disse ela."}},
      {"Veja p. ex. Lisboa e Porto.", {"Veja p. ex. Lisboa e Porto."}},
  };
  for (const auto& c : cases) EXPECT_EQ(sentences(c.text), c.sentences) << c.text;
}

TEST(SegmentText, KeepsANoBreakSpaceInsideASentence) {
  // Within a sentence it stays, in either encoding; it still parts words (the abbreviation
  // holds) and is trimmed at the ends of lines and sentences like any blank.
  const struct {
    // The literals are broken before "cedo" because a hex escape takes in every hex digit that
    // follows, and c, e and d are such digits. In the second row the no-break spaces at both ends
    // of the first line go and the line break becomes one plain blank, while those inside a
    // sentence in the other rows are kept byte for byte.
    std::string text, segmented;
  } cases[] = {
      {"O Sr.\xA0Silva chegou \xA0\xA0"
       "cedo. Fim.",
       "O Sr.\xA0Silva chegou \xA0\xA0"
       "cedo.\r\nFim.\r\n"},
      {"\xA0Linha\xA0\r\ncontinua.\xA0 Outra.", "Linha continua.\r\nOutra.\r\n"},
      {"A\xC3\xA7\xC3\xA3o\xC2\xA0j\xC3\xA1. Sr.\xC2\xA0Silva.",
       "A\xC3\xA7\xC3\xA3o\xC2\xA0j\xC3\xA1.\r\nSr.\xC2\xA0Silva.\r\n"},
  };
  for (const auto& c : cases) EXPECT_EQ(SegmentText(c.text).bytes, c.segmented) << c.text;
}

TEST(SegmentText, KeepsInitialsInsideNames) {
  // After a plain capitalised word the text behind decides: "Maria T. Souza chegou." goes on and
  // stays whole, but in "Bloco C. Fim." the next word ends at once, so the sentence is split. The
  // row with "É." shows that one letter means one character, as it takes two bytes in UTF-8.
  const struct {
    const char* text;
    std::vector<std::string> sentences;
  } cases[] = {
      // Another initial follows.
      {"O Prof. J. R. Silva chegou.", {"O Prof. J. R. Silva chegou."}},
      {"O livro de J. M. Silva saiu.", {"O livro de J. M. Silva saiu."}},
      // After a title or an initial, a capitalised word is enough, also at the end.
      {"Assinou o Prof. J. Silva. Depois saiu.", {"Assinou o Prof. J. Silva.", "Depois saiu."}},
      {"Assinou J. M. Silva.", {"Assinou J. M. Silva."}},
      // After a plain name, the word after must go on with the sentence.
      {"Maria T. Souza chegou.", {"Maria T. Souza chegou."}},
      {"Maria T. Souza, a diretora, chegou.", {"Maria T. Souza, a diretora, chegou."}},
      {"Ele mora no Bloco C. Fim.", {"Ele mora no Bloco C.", "Fim."}},
      {"Ele mora no Bloco C. \"Fim!\"", {"Ele mora no Bloco C.", "\"Fim!\""}},
      // At the start of a paragraph or a sentence.
      {"J. Silva chegou.", {"J. Silva chegou."}},
      {"Ele saiu. J. Silva chegou.", {"Ele saiu.", "J. Silva chegou."}},
      // Not an initial: the word before is not capitalised, or the word after is one letter,
      // or not capitalised.
      {"Ele comprou a vitamina C. Depois saiu.", {"Ele comprou a vitamina C.", "Depois saiu."}},
      {"Ele joga na Série B. O time venceu.", {"Ele joga na Série B.", "O time venceu."}},
      {"Ganhou o Grupo AB. Silva chegou.", {"Ganhou o Grupo AB.", "Silva chegou."}},
      {"Ele viu Ana É. Lima chegar.", {"Ele viu Ana É. Lima chegar."}},
  };
  for (const auto& c : cases) EXPECT_EQ(sentences(c.text), c.sentences) << c.text;

  // Works on a copy, so the built-in rules stay as they are for the other tests. Only the initials
  // are switched off: "J." now ends a sentence, but "Prof." still holds through the abbreviation
  // list.
  SegmenterRules off = builtInRules();
  off.initials = false;
  EXPECT_EQ(sentences("O livro de J. M. Silva saiu.", off),
            (std::vector<std::string>{"O livro de J.", "M.", "Silva saiu."}));
  EXPECT_EQ(sentences("O Prof. J. R. Silva chegou.", off),
            (std::vector<std::string>{"O Prof. J.", "R. Silva chegou."}));
}

TEST(SegmenterRules, ParsesTheRulesFileAndSkipsMalformedLines) {
  const std::string file = kBom +
                           "# comment\r\n"
                           "\r\n"
                           "  Sr.  \r\n"
                           "v.\tg.\n"
                           "initials = off\n"
                           "sem ponto\n"
                           ".\n"
                           "initials = talvez\n"
                           "cor = azul\n"
                           "\xE7\xE3o.\n"
                           "(abc.\n"
                           "nº.\n"
                           "Fim.\x1A"
                           "depois.\n";
  std::vector<std::string> warnings;
  const SegmenterRules rules = parseRules(file, warnings);
  EXPECT_EQ(rules.abbreviations, (std::vector<std::string>{"Sr.", "v. g.", "nº.", "Fim."}));
  EXPECT_FALSE(rules.initials);
  // An ASSERT, because the loop below runs over the warnings and would read past the six expected
  // starts if there were more.
  ASSERT_EQ(warnings.size(), 6u);
  const char* expectedStarts[] = {
      "line 6: \"sem ponto\"",           "line 7: \".\"",      "line 8: initials must be on or off",
      "line 9: unknown setting \"cor\"", "line 10: not UTF-8", "line 11: \"(abc.\""};
  for (std::size_t k = 0; k < warnings.size(); ++k)
    EXPECT_TRUE(warnings[k].starts_with(expectedStarts[k])) << warnings[k];

  std::vector<std::string> none;
  EXPECT_TRUE(parseRules("Sr.\n", none).initials) << "initials are on unless the file says otherwise";
  EXPECT_TRUE(none.empty());
}

TEST(SegmenterRules, ApplyTheirOwnListInPlaceOfTheBuiltInOne) {
  // The list replaces the built-in one, so "Sr." ends a sentence here. "v. g." counts only as a
  // whole: the lone "g." in "a letra g." is no abbreviation. With initials off, that rule cannot
  // hold a sentence together either.
  const SegmenterRules rules{{"v. g.", "Xyz."}, false};
  const struct {
    const char* text;
    std::vector<std::string> sentences;
  } cases[] = {
      {"Citou, v. g. Lisboa e Porto.", {"Citou, v. g. Lisboa e Porto."}},
      {"Viu a letra g. Nada mais.", {"Viu a letra g.", "Nada mais."}},
      {"O Xyz. Silva chegou.", {"O Xyz. Silva chegou."}},
      {"O Sr. Silva chegou.", {"O Sr.", "Silva chegou."}},
  };
  for (const auto& c : cases) EXPECT_EQ(sentences(c.text, rules), c.sentences) << c.text;
}

// The shipped rules file is looked for in the folder of the built program, which is where the
// program reads it from.
std::string segmenterFolder() { return std::filesystem::path(KALDER_POR).parent_path().string(); }

TEST(SegmenterRules, TheShippedFileIsTheBuiltInRulesAndLiesBesideTheBuiltSegmenter) {
  std::vector<std::string> warnings;
  const SegmenterRules shipped = loadRules(segmenterFolder() + "/" + kSegmenterRulesFile, warnings);
  // The streamed text is evaluated only when the check fails, so front() is not called on an empty
  // vector.
  EXPECT_TRUE(warnings.empty()) << warnings.front();
  EXPECT_EQ(shipped, builtInRules());
  EXPECT_TRUE(shipped.initials);
  // Equality with the built-in rules would also hold if both lacked an entry, so a few are looked
  // up by name.
  for (const char* entry : {"Sr.", "Prof.", "a.C.", "nº.", "dez."})
    EXPECT_NE(std::find(shipped.abbreviations.begin(), shipped.abbreviations.end(), entry), shipped.abbreviations.end())
        << entry;

  testing::TempFolder folder;
  EXPECT_EQ(loadRules(folder.file("missing.txt"), warnings), builtInRules());
  EXPECT_TRUE(warnings.empty()) << "a missing file is no fault";
  // A folder in the file's place also gives the built-in rules, but with a warning. The vector is
  // the same one all through, so the count of 1 relies on it being empty up to here.
  EXPECT_EQ(loadRules(folder.path(), warnings), builtInRules());
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_NE(warnings[0].find("Not a regular file"), std::string::npos) << warnings[0];
}

// Long enough for any run; a run that waits on its input is killed rather than hanging the suite.
constexpr unsigned kTimeLimitSeconds = 10;

// What a finished run leaves to check; standard output is not captured.
struct ProgramRun {
  int exitCode = -1;  // -1 when a signal ended it
  std::string errors;
};

// Runs a segmenter on one argument, with its standard error, and optionally a limit on its
// data memory.
ProgramRun run(const std::string& program, const std::string& argument, rlim_t dataLimit = 0) {
  int pipeEnds[2];
  // The empty result keeps exitCode at -1, so a pipe that could not be made does not pass for a
  // run that ended well.
  if (::pipe(pipeEnds) != 0) return {};
  const pid_t child = ::fork();
  // The child puts the pipe in place of its standard error. The alarm and the memory limit are set
  // here because they outlast execl and so bind the program, not the test. If execl fails, _exit
  // leaves with 127 without running the exit handlers copied from the test process.
  if (child == 0) {
    ::dup2(pipeEnds[1], 2);
    ::close(pipeEnds[0]);
    ::close(pipeEnds[1]);
    ::alarm(kTimeLimitSeconds);
    // Zero means no limit. The soft and the hard limit are set alike, so the program cannot raise
    // its own again.
    if (dataLimit) {
      const struct rlimit limit = {dataLimit, dataLimit};
      ::setrlimit(RLIMIT_DATA, &limit);
    }
    ::execl(program.c_str(), program.c_str(), argument.c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
  }
  ::close(pipeEnds[1]);
  // The parent's copy of the write end is closed by now; were it open, read would not report the
  // end of the stream and the loop would wait for ever.
  ProgramRun result;
  char buffer[4096];
  // The pipe is emptied before waitpid, as a child with more to say than the pipe holds would
  // block and not end. A read broken off by a signal is tried again; another error ends the loop.
  for (ssize_t n; (n = ::read(pipeEnds[0], buffer, sizeof buffer)) != 0;) {
    if (n > 0)
      result.errors.append(buffer, static_cast<std::size_t>(n));
    else if (errno != EINTR)
      break;
  }
  ::close(pipeEnds[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  // A run that the alarm kills gives -1, which differs from the 0 and 1 the tests expect.
  result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

// Sorted, because a directory is listed in no fixed order and the callers compare with a fixed
// list. Hidden names are included, so a temporary file left behind shows up.
std::vector<std::string> filesIn(const testing::TempFolder& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder.path())) names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

TEST(SegmenterProgram, WritesTheSegFileBesideItsInput) {
  testing::TempFolder folder;
  const std::string input = folder.write("notícia com espaços.txt", "Primeira frase. Segunda frase.");
  EXPECT_EQ(run(KALDER_POR, input).exitCode, 0);
  EXPECT_EQ(testing::readBytes(folder.file("notícia com espaços.seg")), "Primeira frase.\r\nSegunda frase.\r\n");
  EXPECT_EQ(testing::readBytes(input), "Primeira frase. Segunda frase.");

  // A missing input must fail with its name in the message and leave no empty .seg file.
  const ProgramRun missing = run(KALDER_POR, folder.file("missing.txt"));
  EXPECT_EQ(missing.exitCode, 1);
  EXPECT_NE(missing.errors.find("missing.txt"), std::string::npos) << missing.errors;
  EXPECT_FALSE(testing::fileExists(folder.file("missing.seg")));
}

TEST(SegmenterProgram, KeepsAUtf8TextInUtf8AndStopsAtByte26) {
  testing::TempFolder folder;
  // The leading dot of ".notas" starts no extension, so ".seg" is appended to the full name
  // instead of replacing it.
  const std::string input = folder.write(".notas", "O símbolo \xCE\xA9 aparece.\r\nFim.\x1A\r\nLixo \xFF.");
  const ProgramRun result = run(KALDER_POR, input);
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(testing::readBytes(folder.file(".notas.seg")), "O símbolo \xCE\xA9 aparece.\r\nFim.\r\n");
  EXPECT_NE(result.errors.find("line 2: the text ends at a byte 26"), std::string::npos) << result.errors;
  // U+03A9 is the CE A9 of the input. Windows-1252 has no such character, but the text stays in
  // UTF-8, so there is nothing to report about it.
  EXPECT_EQ(result.errors.find("U+03A9"), std::string::npos) << result.errors;
}

TEST(SegmenterProgram, RefusesWhatIsNotARegularFileWithoutWaitingOnIt) {
  testing::TempFolder folder;
  const std::string fifo = folder.file("pipe.txt");
  // Nothing ever writes to this pipe: a program that opened it for reading in the plain way would
  // block until the alarm ended it, and exitCode would be -1 instead of 1.
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const std::string subfolder = folder.file("folder.txt");
  std::filesystem::create_directory(subfolder);
  for (const std::string& input : {fifo, subfolder}) {
    SCOPED_TRACE(input);
    const ProgramRun result = run(KALDER_POR, input);
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_NE(result.errors.find(input + ": Not a regular file"), std::string::npos) << result.errors;
  }
  // Only the two inputs are there, so neither refusal left a .seg file.
  EXPECT_EQ(filesIn(folder), (std::vector<std::string>{"folder.txt", "pipe.txt"}));
}

TEST(SegmenterProgram, EndsWithAMessageWhenMemoryRunsOutAndKeepsTheOldOutput) {
  // One paragraph of 24 MB while the data memory is limited to 8 MB, which is plenty for a
  // small text.
  constexpr rlim_t kDataLimit = rlim_t{8} << 20;
  testing::TempFolder folder;
  const std::string small = folder.write("small.txt", "Um. Dois.");
  // Shows first that the program can run at all under the limit, so that the failure below comes
  // from the size of the paragraph.
  ASSERT_EQ(run(KALDER_POR, small, kDataLimit).exitCode, 0);

  std::string paragraph;
  while (paragraph.size() < (std::size_t{24} << 20)) paragraph += "palavra sem fim ";
  const std::string input = folder.write("big.txt", paragraph);
  // Stands for the result of an earlier run, which has to survive byte for byte when the new one
  // fails.
  folder.write("big.seg", "old\r\n");
  const ProgramRun result = run(KALDER_POR, input, kDataLimit);
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_NE(result.errors.find("big.txt: not enough memory"), std::string::npos) << result.errors;
  EXPECT_EQ(testing::readBytes(folder.file("big.seg")), "old\r\n");
  EXPECT_EQ(filesIn(folder), (std::vector<std::string>{"big.seg", "big.txt", "small.seg", "small.txt"}))
      << "no temporary file is left";
}

TEST(SegmenterProgram, RefusesToOverwriteItsInputAndNamesWhatStandsInTheWay) {
  testing::TempFolder folder;
  const std::string text = "Primeira frase. Segunda frase.\r\n";
  // The name has no extension, so the output name has 253 + 4 = 257 bytes, while the input's own
  // 253 still fit and the file can be made.
  const std::string longName(253, 'n');  // its ".seg" passes the 255-byte limit of a name
  for (const char* input : {"linked.txt", "hard.txt", "folder.txt", "loop.txt"}) folder.write(input, text);
  folder.write(longName, text);
  // In this row and the next the output name leads to the input itself, once through a symbolic
  // link and once through a hard link; writing to it would destroy the text.
  std::filesystem::create_symlink("linked.txt", folder.file("linked.seg"));
  std::filesystem::create_hard_link(folder.file("hard.txt"), folder.file("hard.seg"));
  std::filesystem::create_directory(folder.file("folder.seg"));
  // The link points to itself, so following it can never reach a file.
  std::filesystem::create_symlink("loop.seg", folder.file("loop.seg"));
  // Taken once everything is set up; each refused run must leave exactly these names.
  const std::vector<std::string> before = filesIn(folder);
  const struct {
    std::string input, message;
  } cases[] = {
      {"linked.txt", "linked.txt: its output " + folder.file("linked.seg") +
                         " is this file under another name; segmenting would overwrite it\n"},
      {"hard.txt", "hard.txt: its output " + folder.file("hard.seg") +
                       " is this file under another name; segmenting would overwrite it\n"},
      {"folder.txt", "folder.seg: is a folder, not a file\n"},
      {"loop.txt", "loop.seg: too many levels of symbolic links\n"},
      {longName, longName + ".seg: file name too long\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.input);
    const ProgramRun result = run(KALDER_POR, folder.file(c.input));
    EXPECT_EQ(result.exitCode, 1);
    // Compares all of standard error, so a second message or a missing line break would fail as
    // well.
    EXPECT_EQ(result.errors, std::string(kSegmenterName) + ": " + folder.path() + "/" + c.message);
    EXPECT_EQ(testing::readBytes(folder.file(c.input)), text);
    EXPECT_EQ(filesIn(folder), before);
  }
}

TEST(SegmenterProgram, EndedWhileWritingItLeavesTheOldOutputAndNoTemporaryFile) {
  testing::TempFolder folder;
  std::string text;
  // 1,500,000 times 17 bytes make about 25 MB, to keep the program writing long enough to be
  // interrupted in the middle.
  for (int k = 0; k < 1500000; ++k) text += "Uma frase curta. ";
  folder.write("big.txt", text);
  const std::string old = "corrected by hand\r\n";
  const struct {
    int signal;
    bool namedTemporary;
    int exitCode;  // 0: ended by the signal
  } cases[] = {
      {SIGINT, true, 0},
      {SIGTERM, true, 1},  // the window's Cancel: stops between two blocks, with a message
      {SIGINT, false, 0},
      {SIGKILL, false, 0},  // last: skipped where the file system has no unnamed files
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << strsignal(c.signal) << (c.namedTemporary ? ", named" : ", unnamed"));
    // GTEST_SKIP leaves the whole test, not just this turn of the loop, so the rows that need
    // unnamed files have to stand after the others.
    if (!c.namedTemporary && !testing::hasUnnamedTemporaries(folder.path()))
      GTEST_SKIP() << "no unnamed temporary files on the test folder's file system";
    folder.write("big.seg", old);
    // This local name hides the function run() for the rest of the loop body.
    const testing::Interruption run =
        testing::interruptWhileWriting(KALDER_POR, folder.path(), {"big.txt"}, c.signal, c.namedTemporary);
    // A run that was over before the signal would prove nothing about an interrupted write, so the
    // test stops here.
    ASSERT_TRUE(run.duringWrite) << "the run ended before its output was seen";
    if (c.exitCode) {
      ASSERT_TRUE(WIFEXITED(run.status));
      EXPECT_EQ(WEXITSTATUS(run.status), c.exitCode);
      EXPECT_NE(testing::readBytes(folder.file("err.txt")).find("stopped; nothing was written"), std::string::npos);
    } else {
      ASSERT_TRUE(WIFSIGNALED(run.status));
      EXPECT_EQ(WTERMSIG(run.status), c.signal);
    }
    // SIGKILL cannot be caught, so no code of the program tidies up in that row: the folder stays
    // clean only because the temporary file had no name in it.
    EXPECT_EQ(filesIn(folder), (std::vector<std::string>{"big.seg", "big.txt", "err.txt", "out.txt"}));
    EXPECT_EQ(testing::readBytes(folder.file("big.seg")), old);
  }
}

TEST(SegmenterProgram, ReadsItsRulesFromItsOwnFolder) {
  testing::TempFolder folder;
  const std::string program = folder.file("segmenter");
  // The program gets a folder of its own, so that a rules file can be put beside it without
  // touching the one next to the built program. copy_file carries the permissions over, so the
  // copy can be run.
  std::filesystem::copy_file(KALDER_POR, program);
  const std::string input = folder.write("text.txt", "O Xyz. Silva e J. M. Souza chegaram.");

  // Without the rules file: the built-in rules.
  ProgramRun result = run(program, input);
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(testing::readBytes(folder.file("text.seg")), "O Xyz.\r\nSilva e J. M. Souza chegaram.\r\n");
  EXPECT_EQ(result.errors, "");

  // Turns both results around: "Xyz." now holds its sentence together, while "J." and "M." each
  // end one. The malformed fourth line costs only a warning, and the run still exits with 0.
  folder.write(kSegmenterRulesFile, "# mine\nXyz.\ninitials = off\nsem ponto\n");
  result = run(program, input);
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(testing::readBytes(folder.file("text.seg")), "O Xyz. Silva e J.\r\nM.\r\nSouza chegaram.\r\n");
  EXPECT_NE(result.errors.find(folder.file(kSegmenterRulesFile) + ": line 4: \"sem ponto\""), std::string::npos)
      << result.errors;
}

}  // namespace
}  // namespace velnor
