// Moving records to a new segmentation: the alignment of two segmentations (equal segments,
// splits, merges, checked against a plain quadratic subsequence) and the rewrite of records.
#include "core/project/remap.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>
#include <tuple>

#include "core/relations/relations.h"

namespace velnor {
namespace {

using Texts = std::vector<std::string>;

// The map as the test states it: old segment n at index n - 1.
std::vector<int> newNumbers(const SegmentMap& map) { return {map.newOf.begin() + 1, map.newOf.end()}; }
// The old segments flagged as split or merged, by their numbers from 1. Entry 0 stands for no
// segment and is skipped, as in newNumbers.
std::set<int> reshaped(const SegmentMap& map) {
  std::set<int> flagged;
  for (std::size_t n = 1; n < map.changedShape.size(); ++n)
    if (map.changedShape[n]) flagged.insert(static_cast<int>(n));
  return flagged;
}

TEST(alignSegmentations, FindsMovesLossesSplitsAndMerges) {
  struct Case {
    const char* name;
    Texts oldSegments, newSegments;
    // 0 marks an old segment that lands nowhere. A split gives the number of its first piece, and
    // merged segments share one number.
    std::vector<int> newOf;  // for old 1, 2, ...
    std::set<int> reshaped;
  };
  // Equal segments are matched before splits and merges are tried. In the case of "A. B." and "B."
  // against "A." and "B.", the second old segment takes new 2, so the first has just "A." left and
  // gets 0. Pieces are used up as well: once "B. C." has taken new 1 and 2, "C. D." finds only
  // "D." and gets 0.
  const std::vector<Case> cases = {
      {"a line inserted at the top", {"A.", "B.", "C."}, {"N.", "A.", "B.", "C."}, {2, 3, 4}, {}},
      {"a sentence deleted", {"A.", "B.", "C."}, {"A.", "C."}, {1, 0, 2}, {}},
      {"a changed sentence is lost", {"A.", "B.", "C."}, {"A.", "B!", "C."}, {1, 0, 3}, {}},
      {"a sentence split in two", {"A.", "B. C.", "D."}, {"A.", "B.", "C.", "D."}, {1, 2, 4}, {2}},
      {"split in three after an insertion",
       {"A.", "B. C. D.", "E."},
       {"A.", "N.", "B.", "C.", "D.", "E."},
       {1, 3, 6},
       {2}},
      {"the pieces of a split are taken once", {"B. C.", "C. D."}, {"B.", "C.", "D."}, {1, 0}, {1}},
      {"a pair merged", {"A.", "B.", "C.", "D."}, {"A.", "B. C.", "D."}, {1, 2, 2, 3}, {2, 3}},
      {"three merged after a deletion",
       {"A.", "X.", "B.", "C.", "D.", "E."},
       {"A.", "B. C. D.", "E."},
       {1, 0, 2, 2, 2, 3},
       {3, 4, 5}},
      {"a merged sentence is taken once", {"A.", "B.", "A.", "B."}, {"A. B."}, {1, 1, 0, 0}, {1, 2}},
      {"a merge then a split", {"A.", "B.", "C. D.", "E."}, {"A. B.", "C.", "D.", "E."}, {1, 1, 2, 4}, {1, 2, 3}},
      {"repeated sentences match in order",
       {"R.", "A.", "R.", "B.", "R."},
       {"R.", "A.", "B.", "R."},
       {1, 2, 0, 3, 4},
       {}},
      {"blanks differences still match", {"A  b\tc. ", "D."}, {"A b c.", "D.\t"}, {1, 2}, {}},
      {"a split joined by other blanks", {"B.\t C."}, {"B. ", " C."}, {1}, {1}},
      {"pieces joined without a space are no split", {"B.C."}, {"B.", "C."}, {0}, {}},
      {"pieces that cover part of a sentence are no split", {"B. C. D."}, {"B.", "C."}, {0}, {}},
      {"sentences that cover part of one are no merge", {"B.", "C."}, {"B. C. D."}, {0, 0}, {}},
      {"a split takes no segment matched as it stands", {"A. B.", "B."}, {"A.", "B."}, {0, 2}, {}},
      {"no new segments", {"A.", "B."}, {}, {0, 0}, {}},
      {"no old segments", {}, {"A."}, {}, {}},
  };
  for (const Case& c : cases) {
    const SegmentMap map = alignSegmentations(c.oldSegments, c.newSegments);
    // newNumbers steps past entry 0, so the map must hold at least that entry even when there are
    // no old segments; a wrong size ends the test before it is read.
    ASSERT_EQ(map.newOf.size(), c.oldSegments.size() + 1) << c.name;
    ASSERT_EQ(map.changedShape.size(), c.oldSegments.size() + 1) << c.name;
    EXPECT_EQ(newNumbers(map), c.newOf) << c.name;
    EXPECT_EQ(reshaped(map), c.reshaped) << c.name;
  }
}

// Segments drawn from a few symbols, each written with stray blanks that must not matter; no
// symbol holds a space, so no split or merge can apply and the map is the subsequence alone.
struct Drawn {
  // Runs parallel to texts: symbols[k] is what texts[k] says once its blanks are ignored, so the
  // checks can compare ints.
  std::vector<int> symbols;
  Texts texts;
};
// The alphabet must be at least 1, since symbols are drawn from 0 to alphabet - 1 with both ends
// included. A small one gives many repeats, and so many subsequences of equal length.
Drawn draw(std::mt19937& random, int count, int alphabet) {
  static const Texts decorations = {"%", " %", "%\t", "\t %  "};
  Drawn drawn;
  for (int k = 0; k < count; ++k) {
    const int symbol = std::uniform_int_distribution<int>(0, alphabet - 1)(random);
    std::string text = decorations[std::uniform_int_distribution<std::size_t>(0, decorations.size() - 1)(random)];
    // Each decoration holds one %, which marks where the word goes: symbol 3 in the last of them
    // becomes a tab, a space, w3 and two spaces.
    text.replace(text.find('%'), 1, "w" + std::to_string(symbol));
    drawn.symbols.push_back(symbol);
    drawn.texts.push_back(text);
  }
  return drawn;
}

// The textbook table, kept as two rows so that the large trials need little memory. For a = {0, 1}
// and b = {1, 0, 1} the rows end as 0 0 1 1 and then 0 1 1 2, which gives 2.
int quadraticLcsLength(const std::vector<int>& a, const std::vector<int>& b) {
  std::vector<int> previous(b.size() + 1, 0), row(b.size() + 1, 0);
  for (int x : a) {
    for (std::size_t j = 0; j < b.size(); ++j)
      row[j + 1] = x == b[j] ? previous[j] + 1 : std::max(previous[j + 1], row[j]);
    // The finished row becomes previous, which is why the answer is read from there. The old row
    // can be reused uncleared: its first entry stays 0 and the rest are overwritten.
    std::swap(previous, row);
  }
  return previous.back();
}

// The map is a common subsequence (increasing, equal symbols) as long as the quadratic one.
void expectLongestCommonSubsequence(const Drawn& olds, const Drawn& news, const std::string& label) {
  // Several longest subsequences may exist, so the map is not compared with one fixed answer; it
  // is checked for the properties that any right one has.
  const SegmentMap map = alignSegmentations(olds.texts, news.texts);
  ASSERT_EQ(map.newOf.size(), olds.texts.size() + 1) << label;
  int matched = 0, lastNew = 0;
  for (std::size_t n = 1; n < map.newOf.size(); ++n) {
    const int q = map.newOf[n];
    if (q == 0) continue;
    // Strictly greater rules out both a crossing and a new segment used twice.
    ASSERT_GT(q, lastNew) << label << " old " << n;
    ASSERT_LE(q, static_cast<int>(news.texts.size())) << label;
    ASSERT_EQ(olds.symbols[n - 1], news.symbols[static_cast<std::size_t>(q - 1)]) << label << " old " << n;
    lastNew = q;
    ++matched;
  }
  // The loop has shown that the matches form a common subsequence; having the greatest possible
  // length then makes it a longest one.
  EXPECT_EQ(matched, quadraticLcsLength(olds.symbols, news.symbols)) << label;
  EXPECT_TRUE(reshaped(map).empty()) << label;
}

TEST(alignSegmentations, MatchesAsManyAsAQuadraticLongestCommonSubsequence) {
  // The fixed seed repeats the same draws on each run with one standard library, so a trial number
  // in a failure can be found again.
  std::mt19937 random(20240517);
  for (int trial = 0; trial < 3000; ++trial) {
    const int alphabet = std::uniform_int_distribution<int>(1, 5)(random);
    // Counts start at 0, so empty texts on either side, or on both, are drawn too.
    const Drawn olds = draw(random, std::uniform_int_distribution<int>(0, 14)(random), alphabet);
    const Drawn news = draw(random, std::uniform_int_distribution<int>(0, 14)(random), alphabet);
    expectLongestCommonSubsequence(olds, news, "trial " + std::to_string(trial));
    // A failed ASSERT in the helper returns from the helper alone; without this line the remaining
    // trials would run on and bury the first failure.
    if (HasFatalFailure()) return;
  }
  // Full size, sizes off the 64-bit word, and an unrelated pair whose middle spans everything.
  for (auto [oldCount, newCount, alphabet] : {std::tuple{10000, 9937, 4}, std::tuple{9999, 10000, 40}}) {
    // Each pair makes the quadratic check fill about 100 million cells, which is why there are two
    // large pairs and not thousands.
    const Drawn olds = draw(random, oldCount, alphabet), news = draw(random, newCount, alphabet);
    expectLongestCommonSubsequence(olds, news, "large, alphabet " + std::to_string(alphabet));
  }
}

TEST(alignSegmentations, RecoversRandomEditsOfALongText) {
  // Old segment k is "Sk one. Sk two."; the new text keeps, deletes, splits or merges each one
  // and inserts fresh sentences, with stray blanks. Every text is unique, so the map is known.
  std::mt19937 random(7);
  const int count = 10000;
  Texts olds, news;
  for (int k = 1; k <= count; ++k) olds.push_back("S" + std::to_string(k) + " one. S" + std::to_string(k) + " two.");
  // Starts as all zeros, so a deleted segment needs no entry of its own. Index k - 1 holds old
  // segment k.
  std::vector<int> expectedNewOf(count, 0);
  std::set<int> expectedReshaped;
  auto blanks = [&] { return std::string(std::uniform_int_distribution<std::size_t>(1, 3)(random), ' '); };
  auto part = [](int k, const char* which) { return "S" + std::to_string(k) + " " + which + "."; };
  for (int k = 1; k <= count; ++k) {
    const int roll = std::uniform_int_distribution<int>(0, 99)(random);
    // Drawn apart from the fate of segment k, so a new sentence can also stand before one that is
    // deleted, split or merged.
    if (roll < 6) news.push_back("Inserted before " + std::to_string(k) + ".");
    // Of the 100 values, 8 delete, 8 split, 8 merge with the next and the other 76 keep the
    // segment, give or take blanks.
    const int what = std::uniform_int_distribution<int>(0, 99)(random);
    if (what < 8) continue;  // deleted
    if (what < 16) {
      news.push_back(part(k, "one"));
      news.push_back(part(k, "two") + "\t");
      // Both pieces are already in, so the first one's number is the size less one: with 4
      // segments before, the pieces are 5 and 6, and 6 - 1 = 5.
      expectedNewOf[k - 1] = static_cast<int>(news.size()) - 1;
      expectedReshaped.insert(k);
    } else if (what < 24 && k < count) {
      news.push_back(part(k, "one") + blanks() + part(k, "two") + " " + part(k + 1, "one") + " " + part(k + 1, "two"));
      // Indices k - 1 and k are old segments k and k + 1, which both land in the segment just
      // added. The last old segment has no next one, so it falls through to being kept.
      expectedNewOf[k - 1] = expectedNewOf[k] = static_cast<int>(news.size());
      expectedReshaped.insert({k, k + 1});
      // Steps over the partner, which the merged segment already contains; the loop's own step
      // then moves on to k + 2.
      ++k;
    } else {
      news.push_back(part(k, "one") + blanks() + part(k, "two"));
      expectedNewOf[k - 1] = static_cast<int>(news.size());
    }
  }
  const SegmentMap map = alignSegmentations(olds, news);
  EXPECT_EQ(newNumbers(map), expectedNewOf);
  EXPECT_EQ(reshaped(map), expectedReshaped);
}

// The three lines of a record, each followed by the line break.
std::string startLine(const std::string& sourceDocument, const std::string& sourceSegment,
                      const std::string& targetDocument, const std::string& targetSegment) {
  // Segment numbers are passed as text so that the tests can write 002, 01 or x, which an int
  // could not carry.
  return "<R SDID=\"" + sourceDocument + "\" SSENT=\"" + sourceSegment + "\" TDID=\"" + targetDocument + "\" TSENT=\"" +
         targetSegment + "\">";
}
std::string record(const std::string& start, const std::string& lineBreak) {
  return start + lineBreak + "<RELATION TYPE=\"Elaboration\" JUDGE=\"Ana\"/>" + lineBreak + "</R>" + lineBreak;
}

// Builds the text before and the text expected after side by side from one table, so that headers,
// blank lines, a record cut short and all three kinds of line break must come through unchanged
// around the moved numbers.
TEST(remapRecords, RewritesOnlyTheNumbersOnTheDocumentAndListsThem) {
  // Old 1 stays, 2 -> 3, 3 is lost, 4 was split (its first piece is 4), 5 -> 6.
  const SegmentMap map{{0, 1, 3, 0, 4, 6}, {false, false, false, false, true, false}};
  struct Entry {
    std::string start, lineBreak, startAfter;
  };
  // clang-format off
  const std::vector<Entry> entries = {
      {"Header a.seg 2", "\r\n", "Header a.seg 2"},                                              // line 1
      {startLine("a.seg", "2", "b.seg", "7"), "\r\n", startLine("a.seg", "3", "b.seg", "7")},     // 2
      {"  ", "\r\n", "  "},                                                                      // 5
      {startLine("b.seg", "7", "a.seg", "3"), "\r", startLine("b.seg", "7", "a.seg", "3")},       // 6
      {startLine("a.seg", "5", "a.seg", "002"), "\n", startLine("a.seg", "6", "a.seg", "3")},     // 9
      {startLine("b.seg", "2", "c.seg", "5"), "\r\n", startLine("b.seg", "2", "c.seg", "5")},     // 12
      {startLine("a.seg", "2", "b.seg", "1"), "\r\n", startLine("a.seg", "2", "b.seg", "1")},     // 15, cut short
      {"", "\r\n", ""},                                                                          // 16
      {startLine("a.seg", "4", "b.seg", "1"), "\r\n", startLine("a.seg", "4", "b.seg", "1")},     // 17
      {startLine("a.seg", "01", "xa.seg", "5"), "\n", startLine("a.seg", "01", "xa.seg", "5")},   // 20
      {startLine("a.seg", "x", "a.seg", "12"), "\r\n", startLine("a.seg", "x", "a.seg", "12")},   // 23
      {startLine("xa.seg", "2", "a.seg", "5"), "\n", startLine("xa.seg", "2", "a.seg", "6")},     // 26
  };
  // clang-format on
  std::string before, after;
  for (const Entry& e : entries) {
    const bool isRecord = e.start.starts_with("<R") && e.start != entries[6].start;
    before += isRecord ? record(e.start, e.lineBreak) : e.start + e.lineBreak;
    after += isRecord ? record(e.startAfter, e.lineBreak) : e.startAfter + e.lineBreak;
  }
  // This works because the last entry breaks its lines with a single character; with a
  // two-character break a stray \r would be left behind.
  before.pop_back();  // the last record ends without a line break
  after.pop_back();

  const RemapResult result = remapRecords(before, "a.seg", map);
  EXPECT_EQ(result.text, after);
  struct Listed {
    std::size_t line;
    std::string before, after;
    bool needsLook;
  };
  std::vector<Listed> listed;
  for (const RemappedRecord& r : result.records) listed.push_back({r.line, r.before, r.after, r.needsLook});
  const std::vector<Listed> expected = {
      {2, entries[1].start, entries[1].startAfter, false},  // moved
      {6, entries[3].start, entries[3].start, true},        // its segment is lost
      {9, entries[4].start, entries[4].startAfter, false},  // both ends on the document
      {17, entries[8].start, entries[8].start, true},       // on a split segment
      {23, entries[10].start, entries[10].start, true},     // numbers that name no old segment
      {26, entries[11].start, entries[11].startAfter, false},
  };
  // The loop below indexes both lists by the same k, so unequal sizes must end the test here.
  ASSERT_EQ(listed.size(), expected.size());
  for (std::size_t k = 0; k < expected.size(); ++k) {
    EXPECT_EQ(listed[k].line, expected[k].line) << k;
    EXPECT_EQ(listed[k].before, expected[k].before) << k;
    EXPECT_EQ(listed[k].after, expected[k].after) << k;
    EXPECT_EQ(listed[k].needsLook, expected[k].needsLook) << k;
  }
  // Nothing to move leaves the text as it was.
  EXPECT_EQ(remapRecords(before, "z.seg", map).text, before);
  EXPECT_TRUE(remapRecords(before, "z.seg", map).records.empty());
}

// Runs the alignment and the rewrite together and reads the outcome back through
// parseRelationsText, so the rewritten text must also still parse as records.
TEST(remapRecords, FollowsAResegmentedText) {
  // One record per old segment k: a.seg k -> b.seg k; only the a.seg ends move.
  struct Case {
    const char* name;
    Texts oldSegments, newSegments;
    std::vector<std::string> numbers;  // a.seg number of record k afterwards
    std::vector<bool> looks;
  };
  const std::vector<Case> cases = {
      {"one line inserted at the top",
       {"A.", "B.", "C."},
       {"New.", "A.", "B.", "C."},
       {"2", "3", "4"},
       {false, false, false}},
      {"a sentence deleted", {"A.", "B.", "C."}, {"A.", "C."}, {"1", "2", "2"}, {false, true, false}},
      {"a sentence split", {"A.", "B. C.", "D."}, {"A.", "B.", "C.", "D."}, {"1", "2", "4"}, {false, true, false}},
      {"a pair merged", {"A.", "B.", "C."}, {"A. B.", "C."}, {"1", "1", "2"}, {true, true, false}},
  };
  for (const Case& c : cases) {
    std::string text;
    for (std::size_t k = 1; k <= c.oldSegments.size(); ++k)
      text += record(startLine("a.seg", std::to_string(k), "b.seg", std::to_string(k)), "\r\n");
    // The b.seg ends carry the same numbers as the a.seg ends, so a rewrite that ignored the
    // document name would show up below.
    const RemapResult result = remapRecords(text, "a.seg", alignSegmentations(c.oldSegments, c.newSegments));
    const RelationsText parsed = parseRelationsText(result.text);
    EXPECT_TRUE(parsed.malformed.empty()) << c.name;
    ASSERT_EQ(parsed.records.size(), c.numbers.size()) << c.name;
    // A record that the result does not list counts as needing no look, hence the start from all
    // false.
    std::vector<bool> looks(c.numbers.size(), false);
    for (const RemappedRecord& r : result.records) looks[(r.line - 1) / 3] = r.needsLook;
    for (std::size_t k = 0; k < c.numbers.size(); ++k) {
      // After a deletion the lost record keeps its old 2 while old 3 also becomes 2. The numbers
      // alone no longer tell the two apart, which is why looks is checked as well.
      EXPECT_EQ(parsed.records[k].sourceSegment, c.numbers[k]) << c.name << " record " << k + 1;
      EXPECT_EQ(parsed.records[k].targetSegment, std::to_string(k + 1)) << c.name << " record " << k + 1;
    }
    EXPECT_EQ(looks, c.looks) << c.name;
  }
}

}  // namespace
}  // namespace velnor
