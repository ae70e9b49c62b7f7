/*
 * Checks the piecewise and file-based readers of relations text against the route that holds the
 * whole text in memory. Texts from randomText are parsed by parseRelationsText and also cut at
 * random places and fed to a RecordScanner by scanInPieces; records, line numbers and malformed
 * lines must agree. The same generator fills the files given to readJudgeFiles, whose result is
 * compared with parseJudgesTexts over the same bytes, up to the consensus. Each generator has a
 * fixed seed and is passed on by reference, so an added or removed draw changes every later text
 * of that test.
 */
#include "core/relations/judgerecords.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "core/agreement/agreement.h"
#include "core/common/failure.h"
#include "core/relations/relations.h"
#include "tempfolder.h"

namespace velnor {
namespace {

using testing::TempFolder;

// Random relations texts: records, records cut short, blank and stray lines, every kind of
// line break, values beyond ASCII, no break after the last line now and then.
std::string randomText(std::mt19937& random, bool utf8) {
  // Gives an index from 0 to n - 1; n must not be 0, since it is the divisor.
  auto pick = [&](std::size_t n) { return static_cast<std::size_t>(random() % n); };
  // A hex escape takes in every hex digit after it. These end before "s" and "o", which are none;
  // a letter from a to f there would be swallowed.
  const std::vector<std::string> docs = {"one.seg", "two.seg", utf8 ? "tr\xC3\xAAs.seg" : "tr\xEAs.seg"};
  // "007" and "7" are one number but two texts, and "x", "" and "0" are odd segment numbers: both
  // readers must treat them alike, whatever they make of them.
  const std::vector<std::string> segs = {"1", "2", "007", "7", "x", "", "0"};
  const std::vector<std::string> types = {"E", "S", utf8 ? "Elabora\xC3\xA7\xC3\xA3o" : "Elabora\xE7\xE3o"};
  // CR LF stands twice so that it is drawn half of the time.
  const std::vector<std::string> breaks = {"\r\n", "\n", "\r", "\r\n"};
  std::string text;
  // The count is drawn once, from 0 to 24, so an empty text occurs too.
  for (std::size_t k = pick(25); k > 0; --k) {
    std::vector<std::string> lines;
    switch (pick(8)) {
      case 0:
        lines = {std::vector<std::string>{"", " \t", "junk", "</R>", "<R SDID=\"a\">"}[pick(5)]};
        break;
      default: {
        const std::string record = RelationRecord({docs[pick(3)], segs[pick(7)], docs[pick(3)], segs[pick(7)]},
                                                  types[pick(3)], pick(4) ? "J" : "K");
        // Splits the record at its CR LF breaks, so that each line can get another break below.
        // With "ab\r\ncd", p is 0, then 4, then 8, which is past the size of 6 and ends the loop.
        for (std::size_t p = 0, q; p <= record.size(); p = q + 2) {
          q = record.find("\r\n", p);
          if (q == std::string::npos) q = record.size();
          lines.push_back(record.substr(p, q - p));
        }
        if (pick(6) == 0) lines.resize(1 + pick(2));  // cut short
      }
    }
    // The break is drawn per line, so one record can mix them. A line ended by CR and followed by
    // an empty line ended by LF puts a CR LF into the text.
    for (const std::string& line : lines) text += line + breaks[pick(4)];
  }
  // Takes off one byte only: a final CR LF becomes a lone CR, a single break disappears.
  if (!text.empty() && pick(3) == 0) text.pop_back();
  return text;
}

struct Scanned {
  std::vector<std::pair<std::size_t, std::vector<std::string>>> records;
  std::vector<std::size_t> malformed;
};

// Feeds the text in order and calls finish before the results are read. An empty text feeds
// nothing and only finishes.
Scanned scanInPieces(std::string_view text, std::mt19937& random) {
  Scanned scanned;
  RecordScanner scanner(
      [&](const RecordValues& r) {
        scanned.records.push_back(
            {r.line,
             {std::string(r.sourceDocument), std::string(r.sourceSegment), std::string(r.targetDocument),
              std::string(r.targetSegment), std::string(r.type), std::string(r.judge)}});
      },
      [&](std::size_t line) { scanned.malformed.push_back(line); });
  for (std::size_t p = 0; p < text.size();) {
    // Two draws in three give 1 to 9 bytes, enough to cut through breaks, tags and letters; the
    // third gives up to 4096. The size is never 0, so the loop ends.
    const std::size_t n = std::min<std::size_t>(text.size() - p, random() % 3 ? 1 + random() % 9 : 4096);
    scanner.feed(text.substr(p, n));
    p += n;
  }
  // The last line may have no break, so only this call tells the scanner that it is over.
  scanner.finish();
  return scanned;
}

// The scanner against parseRelationsText: the same records on the same lines and the same
// malformed lines, however the text is cut into pieces (a CR LF split between two included).
TEST(RecordScanner, ReadsAsParseRelationsTextInPiecesOfAnySize) {
  std::mt19937 random(22);
  for (int round = 0; round < 2000; ++round) {
    const std::string text = randomText(random, round % 2);
    const RelationsText whole = parseRelationsText(text);
    const Scanned scanned = scanInPieces(text, random);
    // Must stop the test on a difference, because the loop below indexes both lists with the same
    // k.
    ASSERT_EQ(scanned.records.size(), whole.records.size()) << "round " << round;
    for (std::size_t k = 0; k < whole.records.size(); ++k) {
      const ParsedRecord& r = whole.records[k];
      EXPECT_EQ(scanned.records[k].first, r.line);
      EXPECT_EQ(scanned.records[k].second,
                (std::vector<std::string>{r.sourceDocument, r.sourceSegment, r.targetDocument, r.targetSegment, r.type,
                                          r.judge}));
    }
    std::vector<std::size_t> lines;
    for (const MalformedLine& line : whole.malformed) lines.push_back(line.number);
    ASSERT_EQ(scanned.malformed, lines) << "round " << round;
  }
}

TEST(RecordScanner, TellsTheEncodingAsDetectEncoding) {
  // After plain ASCII and one valid text of each encoding come the broken ones: a lead byte at the
  // end of the text, a sequence split by a line break, and an encoded surrogate, which UTF-8
  // forbids.
  const std::vector<std::string> texts = {
      "plain\r\n", "Elabora\xC3\xA7\xC3\xA3o\n", "Elabora\xE7\xE3o\n", "ok\n\xC3", "\xC3\r\n\xA7", "\xED\xA0\x80\n"};
  std::mt19937 random(1);
  for (const std::string& text : texts) {
    RecordScanner scanner([](const RecordValues&) {}, [](std::size_t) {});
    // One byte at a time, so every sequence of several bytes is spread over calls.
    for (char c : text) scanner.feed(std::string_view(&c, 1));
    scanner.finish();
    EXPECT_EQ(scanner.sawHighByte() && scanner.validUtf8(), detectEncoding(text) == TextEncoding::Utf8) << text;
  }
}

// Files read by readJudgeFiles against the texts read whole and parsed by parseJudgesTexts:
// the same encoding, the same comparison, also where UTF-8 files meet Windows-1252 files
// with letters beyond ASCII, and where a file starts with a byte-order mark.
TEST(readJudgeFiles, ComparesAsTheWholeTextsWouldInEveryMixOfEncodings) {
  TempFolder folder;
  std::mt19937 random(23);
  for (int round = 0; round < 100; ++round) {
    std::vector<std::string> paths, bytes;
    const std::size_t n = 2 + random() % 3;
    for (std::size_t j = 0; j < n; ++j) {
      const int kind = static_cast<int>(random() % 3);  // Windows-1252, UTF-8, UTF-8 with its mark
      std::string text = randomText(random, kind != 0);
      if (kind == 2) text = std::string(kUtf8Bom) + text;
      bytes.push_back(text);
      paths.push_back(folder.write("j" + std::to_string(j) + ".qor", text));
    }
    std::vector<EncodedText> texts;
    for (const std::string& b : bytes) texts.push_back(FileText(b));
    const JudgesTexts parsed = parseJudgesTexts(texts);
    JudgeFilesReading read = readJudgeFiles(paths);
    ASSERT_EQ(read.encoding, parsed.encoding) << "round " << round;
    for (std::size_t j = 0; j < n; ++j) ASSERT_EQ(read.malformed[j].size(), parsed.judges[j].malformed.size());
    // The records are moved out here, so the encoding and malformed lines of read are checked
    // first.
    const JudgeComparison want(parsed.judges), got(std::move(read.records));
    ASSERT_EQ(got.units(), want.units()) << "round " << round;
    ASSERT_EQ(got.types(), want.types());
    for (std::size_t j = 0; j < n; ++j) {
      EXPECT_EQ(got.judges()[j].records, want.judges()[j].records);
      EXPECT_EQ(got.judges()[j].skippedLines, want.judges()[j].skippedLines);
      EXPECT_EQ(got.judges()[j].names, want.judges()[j].names);
    }
    const Consensus a = got.consensus(), b = want.consensus();
    EXPECT_EQ(a.records, b.records);
    EXPECT_EQ(a.ties, b.ties);
  }
}

TEST(readJudgeFiles, FailsWithTheFileAsNamed) {
  TempFolder folder;
  // The first file exists, though empty, so the failure can only be about the second.
  const std::string one = folder.write("one.qor", "");
  try {
    (void)readJudgeFiles({one, folder.path() + "/missing.qor"});
    FAIL() << "no failure";
  } catch (const Failure& failure) {
    EXPECT_EQ(failure.file(), folder.path() + "/missing.qor");
    EXPECT_STREQ(failure.what(), "File not found");
  }
}

}  // namespace
}  // namespace velnor
