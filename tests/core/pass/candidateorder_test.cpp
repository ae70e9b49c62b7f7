// Why a pair is a candidate (its score and shared lemmas), the records of a pair, and the
// sorted and filtered orders of the review window against a plain stable sort.
#include "core/pass/candidateorder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <random>

#include "core/relations/pairrecords.h"
#include "wordlists.h"

namespace velnor {
namespace {

// The inputs a pass and a scorer share. The dictionary starts empty, so words are their own lemmas
// until a test loads some.
struct Texts {
  SegmentTable text1, text2;
  StopWordList stopList = testing::stopWordList({"o", "a", "de"});
  LemmaDictionary lemmas;
};

TEST(PairScorer, ExplainsTheScoreOfThePass) {
  Texts t;
  t.lemmas.loadFrom("gatos,gato\r\ncasas,casa\r\n");
  t.text1 = testing::segmentTable({"O gato e o gato da casa.", "Nada.", "!"});
  t.text2 = testing::segmentTable({"Gatos, casas e gatos.", "De a o.", "Nada de nada"});
  const PairScorer scorer(t.text1, t.text2, t.stopList, t.lemmas);
  // Segments are numbered from 1, as in the pass: this is the first segment of each text.
  const PairScorer::Overlap overlap = scorer.overlap(1, 1);
  // "e" and "da" are no stop words here: w1 = 5 (gato, e, gato, da, casa), w2 = 4 (gato, casa, e, gato).
  EXPECT_EQ(overlap.words1, 5);
  EXPECT_EQ(overlap.words2, 4);
  EXPECT_EQ(overlap.matched, 4);  // gato twice, e, casa
  // Each shared lemma is listed once, in the order of text 1, although gato was matched twice. The
  // list can therefore be shorter than the count of matches.
  EXPECT_EQ(overlap.shared, (std::vector<std::string>{"gato", "e", "casa"}));
  // The score is twice the matches over the words of both segments: 2 * 4 / (5 + 4).
  EXPECT_DOUBLE_EQ(overlap.score(), 8.0 / 9.0);
  EXPECT_DOUBLE_EQ(scorer.score(1, 1), 8.0 / 9.0);
  EXPECT_DOUBLE_EQ(scorer.score(2, 3), 2.0 / 3.0);  // nada once against twice
  // "!" has no words and "De a o." has only stop words, so both counts are 0. The score is then
  // defined as 0 and not as 0 / 0.
  EXPECT_EQ(scorer.overlap(3, 2).shared, std::vector<std::string>{});
  EXPECT_EQ(scorer.score(3, 2), 0.0);
  EXPECT_EQ(scorer.score(9, 1), 0.0);  // out of range

  // Every candidate of a pass reaches the threshold by the scorer, every other pair does not.
  for (double threshold : {0.3, 0.7}) {
    // The two thresholds lie on either side of 2/3: at 0.3 the pairs 1 - 1 and 2 - 3 are
    // candidates, at 0.7 only 1 - 1 with its 8/9.
    const PassResult pass = FindCandidatePairs(t.text1, t.text2, t.stopList, t.lemmas, threshold);
    // indexOf() is negative for a pair that is not in the list, so its sign can be held against
    // the score. The threshold itself counts as reached.
    for (int i = 1; i <= 3; ++i)
      for (int j = 1; j <= 3; ++j)
        EXPECT_EQ(pass.candidates.indexOf(i, j) >= 0, scorer.score(i, j) >= threshold) << i << " " << j;
  }
}

TEST(CandidateList, IndexOfIsTheInverseOfAt) {
  Texts t;
  t.text1 = testing::segmentTable({"gato casa", "?", "casa", "cão"});
  t.text2 = testing::segmentTable({"casa", "...", "gato", "rato"});
  // At 0.0 pairs without a shared word are candidates too. At 0.3 three are left: 1 - 1 and 1 - 3
  // with 2/3, and 3 - 1 with 1. Both a dense and a sparse list are looked up this way.
  for (double threshold : {0.0, 0.3}) {
    const PassResult pass = FindCandidatePairs(t.text1, t.text2, t.stopList, t.lemmas, threshold);
    std::int64_t found = 0;
    // The segments are 1 to 4; the loops go one further on both sides, so that numbers out of
    // range are asked for and must not pass for a neighbouring pair.
    for (int i = 0; i <= 5; ++i)
      for (int j = 0; j <= 5; ++j) {
        const std::int64_t index = pass.candidates.indexOf(i, j);
        if (index < 0) continue;
        ++found;
        EXPECT_EQ(pass.candidates.at(index).i, i);
        EXPECT_EQ(pass.candidates.at(index).j, j);
      }
    // Every index found leads back to its own pair, so no two pairs share one. If their count is
    // also the size of the list, no candidate was missed.
    EXPECT_EQ(found, pass.candidates.size()) << threshold;
  }
}

TEST(PairRecords, FindsTheRecordsOfAPairInEitherDirection) {
  const std::string text = RelationRecord({"one.seg", "3", "two.seg", "7"}, "Elaboration", "Ana") + "\r\n" +
                           RelationRecord({"two.seg", "7", "one.seg", "3"}, "Follow-up", "Ana") + "\r\n" +
                           RelationRecord({"one.seg", "3", "two.seg", "7"}, "Elaboration", "Ana") + "\r\n" +
                           RelationRecord({"one.seg", "3", "other.seg", "7"}, "Overlap", "Ana") + "\r\n" +
                           RelationRecord({"one.seg", "x", "two.seg", "7"}, "Overlap", "Ana") + "\r\n";
  const RelationsText parsed = parseRelationsText(text);
  const PairRecords records(parsed, "one.seg", "two.seg");
  // Records 0 and 2 run from one.seg to two.seg and record 1 runs the other way; all three join
  // the same two segments. Record 3 names another document and record 4 has "x" for a segment
  // number, so neither belongs to the pair.
  EXPECT_EQ(records.recordsOf(3, 7), (std::vector<std::size_t>{0, 1, 2}));
  // Each type is named once, in the order of its first record, so the repeated Elaboration does
  // not show up twice.
  EXPECT_EQ(records.typesOf(3, 7), "Elaboration, Follow-up");
  // The numbers belong to the documents: this asks for segment 7 of one.seg with segment 3 of
  // two.seg, which is another pair and not the same one reversed.
  EXPECT_TRUE(records.recordsOf(7, 3).empty());
  // Only record 2, which repeats record 0 exactly, gets an entry other than 0. Joining the same
  // segments is not enough, as record 1 shows.
  EXPECT_EQ(DuplicateLines(parsed.records), (std::vector<std::size_t>{0, 0, 1, 0, 0}));
}

// Gives the text a row is sorted by in the reference order. Pair and Score have no text key,
// because plainOrder compares them as numbers before it would come here.
std::string keyText(CandidateColumn column, const CandidateFacts& facts, std::int64_t index) {
  const CandidateList::Pair pair = facts.list.at(index);
  switch (column) {
    case CandidateColumn::Segment1:
      return facts.text1[pair.i];
    case CandidateColumn::Segment2:
      return facts.text2[pair.j];
    case CandidateColumn::SharedWords:
      return joinedWithCommas(facts.scorer.overlap(pair.i, pair.j).shared);
    case CandidateColumn::Relations:
      return facts.relations(index);
    case CandidateColumn::Extra:
      return facts.extra(index);
    default:
      return {};
  }
}

// The plain way: every candidate in list order, filtered, then stably sorted by its key.
std::vector<std::int64_t> plainOrder(const CandidateFacts& facts, CandidateColumn column, bool descending,
                                     CandidateFilter filter) {
  std::vector<std::int64_t> rows;
  for (std::int64_t index = 0; index < facts.list.size(); ++index) {
    // The binary searches need the annotated and chosen indexes in ascending order.
    const bool annotated =
        std::binary_search(facts.annotated.begin(), facts.annotated.end(), static_cast<std::uint32_t>(index));
    const bool chosen = std::binary_search(facts.chosen.begin(), facts.chosen.end(), static_cast<std::uint32_t>(index));
    // Chosen looks at its own set alone and All takes everything. For the other two, the annotated
    // state must equal "the filter is Annotated": under NotAnnotated a row without a record gives
    // false == false and is kept.
    if (filter == CandidateFilter::Chosen
            ? chosen
            : filter == CandidateFilter::All || annotated == (filter == CandidateFilter::Annotated))
      rows.push_back(index);
  }
  auto less = [&](std::int64_t a, std::int64_t b) {
    if (column == CandidateColumn::Pair) return a < b;
    // Scores are compared as numbers; as text, their order would depend on how they are written.
    if (column == CandidateColumn::Score) {
      const CandidateList::Pair x = facts.list.at(a), y = facts.list.at(b);
      return facts.scorer.score(x.i, x.j) < facts.scorer.score(y.i, y.j);
    }
    return keyText(column, facts, a) < keyText(column, facts, b);
  };
  // Descending swaps the arguments and does not reverse the result. Rows with equal keys therefore
  // stay in ascending list order in both directions, which a reversal would turn round.
  std::stable_sort(rows.begin(), rows.end(),
                   [&](std::int64_t a, std::int64_t b) { return descending ? less(b, a) : less(a, b); });
  return rows;
}

TEST(orderCandidates, GivesThePlainStableSortForEveryColumnAndFilter) {
  // The seed is fixed, so each run goes through the same rounds and a failing round can be
  // repeated.
  std::mt19937 random(1215);
  // A small vocabulary makes ties and shared words frequent. It also holds stop words, a form that
  // needs its lemma, and "casa" in two spellings whose sort keys differ.
  const std::vector<std::string> words = {"o", "gato", "gatos", "casa", "rio", "mar", "sol", "de", "Casa"};
  auto segment = [&] {
    std::string s;
    for (int k = static_cast<int>(random() % 5); k > 0; --k) s += words[random() % words.size()] + " ";
    return s;
  };
  Texts t;
  t.lemmas.loadFrom("gatos,gato\r\n");
  const std::atomic<bool> cancel{false};
  // Odd rounds use threshold 0 and even ones 0.3. Either text may have no segments at all, so
  // empty candidate lists occur as well.
  for (int round = 0; round < 60; ++round) {
    std::vector<std::string> l1, l2;
    for (int k = static_cast<int>(random() % 8); k > 0; --k) l1.push_back(segment());
    for (int k = static_cast<int>(random() % 8); k > 0; --k) l2.push_back(segment());
    t.text1 = testing::segmentTable(l1);
    t.text2 = testing::segmentTable(l2);
    const PassResult pass = FindCandidatePairs(t.text1, t.text2, t.stopList, t.lemmas, round % 2 ? 0.0 : 0.3);
    const PairScorer scorer(t.text1, t.text2, t.stopList, t.lemmas);
    // Filled while the index goes up, so the three sets are sorted as the searches in them
    // require.
    std::vector<std::uint32_t> annotated, extra, chosen;
    for (std::int64_t index = 0; index < pass.candidates.size(); ++index) {
      if (random() % 3 == 0) annotated.push_back(static_cast<std::uint32_t>(index));
      if (random() % 3 == 0) extra.push_back(static_cast<std::uint32_t>(index));
      if (random() % 4 == 0) chosen.push_back(static_cast<std::uint32_t>(index));
    }
    // Gives one of two texts by whether the index is even or odd, and an empty one outside the
    // set. So few different keys make most of the order depend on the handling of ties.
    auto textOf = [](const std::vector<std::uint32_t>& set, std::int64_t index, const char* a, const char* b) {
      return std::binary_search(set.begin(), set.end(), index) ? std::string(index % 2 ? b : a) : std::string();
    };
    CandidateFacts facts{pass.candidates, scorer,
                         t.text1,         t.text2,
                         annotated,       [&](std::int64_t index) { return textOf(annotated, index, "A", "B"); }};
    // Some members of the extra set have an empty text: index 3 is odd and divisible by 3, so it
    // gives "" even when it is in the set. It must then sort with the rows outside the set.
    facts.extra = [&](std::int64_t index) { return textOf(extra, index, "x", index % 3 ? "y" : ""); };
    facts.extraCandidates = extra;
    facts.chosen = chosen;
    for (CandidateColumn column :
         {CandidateColumn::Pair, CandidateColumn::Score, CandidateColumn::Segment1, CandidateColumn::Segment2,
          CandidateColumn::SharedWords, CandidateColumn::Relations, CandidateColumn::Extra})
      for (bool descending : {false, true})
        for (CandidateFilter filter : {CandidateFilter::All, CandidateFilter::NotAnnotated, CandidateFilter::Annotated,
                                       CandidateFilter::Chosen}) {
          const std::optional<CandidateOrder> order = orderCandidates(facts, column, descending, filter, cancel);
          ASSERT_TRUE(order);
          const std::vector<std::int64_t> expected = plainOrder(facts, column, descending, filter);
          std::vector<std::int64_t> actual;
          // Reads the order row by row, so the comparison depends on the answers of indexAt() and
          // not on how the order is stored.
          for (std::int64_t row = 0; row < order->size(); ++row) actual.push_back(order->indexAt(row));
          const std::string name = "round " + std::to_string(round) + " column " +
                                   std::to_string(static_cast<int>(column)) + (descending ? " down" : " up") +
                                   " filter " + std::to_string(static_cast<int>(filter));
          ASSERT_EQ(actual, expected) << name;
          for (std::int64_t index = 0; index < pass.candidates.size(); ++index) {
            const auto at = std::find(expected.begin(), expected.end(), index);
            // A candidate the filter left out has no row, and rowOf() must say -1 for it.
            const std::int64_t row = at == expected.end() ? -1 : at - expected.begin();
            ASSERT_EQ(order->rowOf(index), row) << name;
            // A hint may be wrong without changing the answer. The values include rows beside the
            // right one, the size, which is one past the last row, and -2 when the candidate has
            // no row.
            for (std::int64_t hint : {std::int64_t{0}, row - 1, row + 1, order->size()})
              ASSERT_EQ(order->rowOf(index, hint), row) << name << " hint " << hint;
          }
        }
  }
}

TEST(orderCandidates, StoresOnlyThePairsThatShareAWordAndStopsWhenCancelled) {
  // 3000 x 3000 segments at threshold 0: nine million candidates, of which one row shares.
  std::vector<std::string> l1(3000, "alfa beta"), l2(3000, "gama delta");
  l1[0] = "gama";
  Texts t;
  t.text1 = testing::segmentTable(l1);
  t.text2 = testing::segmentTable(l2);
  const PassResult pass = FindCandidatePairs(t.text1, t.text2, t.stopList, t.lemmas, 0.0);
  const PairScorer scorer(t.text1, t.text2, t.stopList, t.lemmas);
  const std::vector<std::uint32_t> none;
  const CandidateFacts facts{pass.candidates, scorer, t.text1,
                             t.text2,         none,   [](std::int64_t) { return std::string(); }};
  const std::atomic<bool> go{false}, stop{true};
  const std::optional<CandidateOrder> order =
      orderCandidates(facts, CandidateColumn::Score, true, CandidateFilter::All, go);
  ASSERT_TRUE(order);
  EXPECT_EQ(order->size(), 9000000);
  EXPECT_EQ(order->indexAt(0), 0);        // 1 - 1 scores 2/3
  EXPECT_EQ(order->indexAt(2999), 2999);  // 1 - 3000, the last that shares
  EXPECT_EQ(order->indexAt(3000), 3000);  // 2 - 1, the first of the zeros
  // The last row lies deep among the zero scores, so this asks for the position of a pair that
  // shares no word.
  EXPECT_EQ(order->rowOf(8999999), 8999999);
  // Cancelling gives no order at all, and not a partial one. It is checked for a number column and
  // for a text column.
  EXPECT_FALSE(orderCandidates(facts, CandidateColumn::Score, true, CandidateFilter::All, stop));
  EXPECT_FALSE(orderCandidates(facts, CandidateColumn::Segment2, false, CandidateFilter::All, stop));
}

// The bitmap form of an index set against the list form it replaces, at every density and
// over many blocks: membership, the members below each index, and the n-th index left out.
TEST(IndexSet, BitmapAnswersAsTheSortedList) {
  std::mt19937 random(2212);
  for (int round = 0; round < 40; ++round) {
    const std::int64_t bound = 1 + static_cast<std::int64_t>(random() % 5000);
    // A percentage from 1 to 100. At 100 every index becomes a member, so nothing is absent and
    // the last loop of the round does not run.
    const unsigned density = 1 + random() % 100;
    IndexSet bitmap = IndexSet::Bitmap(bound);
    std::vector<std::uint32_t> sorted;
    for (std::uint32_t index = 0; index < bound; ++index)
      if (random() % 100 < density) {
        sorted.push_back(index);
        bitmap.set(index);
      }
    // All members are set first, then finish() is called once, and only after that is the bitmap
    // asked anything.
    bitmap.finish();
    const IndexSet list(sorted);
    ASSERT_EQ(bitmap.size(), sorted.size());
    for (std::uint32_t index = 0; index < bound; ++index) {
      ASSERT_EQ(bitmap.contains(index), list.contains(index)) << index;
      ASSERT_EQ(bitmap.rankOf(index), list.rankOf(index)) << index;
    }
    // Rows of absent indexes count from 0, and there are as many as the bound less the members.
    // The sorted list is given no bound, so the loop has to stop there itself.
    for (std::int64_t row = 0; row < bound - static_cast<std::int64_t>(sorted.size()); ++row)
      ASSERT_EQ(bitmap.nthAbsent(row), list.nthAbsent(row)) << "round " << round << " row " << row;
  }
}

// More distinct keys than two bytes can number: 300 x 300 candidates, each annotated pair
// with a relations text of its own, half of them filtered out.
TEST(orderCandidates, SortsByMoreThan65536DistinctKeys) {
  Texts t;
  // The two words never match, so all candidates score 0 and are there only because the threshold
  // is 0.
  t.text1 = testing::segmentTable(std::vector<std::string>(300, "gato"));
  t.text2 = testing::segmentTable(std::vector<std::string>(300, "rio"));
  const PassResult pass = FindCandidatePairs(t.text1, t.text2, t.stopList, t.lemmas, 0.0);
  ASSERT_EQ(pass.candidates.size(), 90000);
  const PairScorer scorer(t.text1, t.text2, t.stopList, t.lemmas);
  std::vector<std::uint32_t> annotated(90000);
  // Every candidate is annotated, so the Annotated filter keeps all 90000 and NotAnnotated keeps
  // none.
  std::iota(annotated.begin(), annotated.end(), 0u);
  // Keys that sort against list order: the text of 89999 - index, zero-padded.
  auto relations = [](std::int64_t index) {
    const std::string n = std::to_string(89999 - index);
    // Padding to five digits makes the text order the same as the number order. Index 0 gets
    // "89999" and index 89999 gets "00000", so ascending keys turn the list round exactly.
    return std::string(5 - n.size(), '0') + n;
  };
  const CandidateFacts facts{pass.candidates, scorer, t.text1, t.text2, annotated, relations};
  const std::atomic<bool> go{false};
  for (CandidateFilter filter : {CandidateFilter::All, CandidateFilter::Annotated}) {
    const std::optional<CandidateOrder> order = orderCandidates(facts, CandidateColumn::Relations, false, filter, go);
    ASSERT_TRUE(order);
    ASSERT_EQ(order->size(), 90000);
    // The rows around 65536 are where a key number held in two bytes would start again from 0 and
    // mix late keys with early ones.
    for (std::int64_t row : {0, 1, 65535, 65536, 65537, 89999}) EXPECT_EQ(order->indexAt(row), 89999 - row) << row;
  }
  const std::optional<CandidateOrder> none =
      orderCandidates(facts, CandidateColumn::Relations, false, CandidateFilter::NotAnnotated, go);
  // An order with no rows is still an order; only a cancelled call returns nothing.
  ASSERT_TRUE(none);
  EXPECT_EQ(none->size(), 0);
}

}  // namespace
}  // namespace velnor
