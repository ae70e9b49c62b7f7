// A sort of the candidates on a real second thread while the relations text is edited and read
// again on this one, as the review window sorts while the judge's edits come in. The sort reads
// only what it holds; built with ThreadSanitizer (the core_race test) any shared write shows.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "core/pass/candidateorder.h"
#include "core/relations/pairrecords.h"
#include "core/relations/relationsdocument.h"
#include "wordlists.h"

namespace velnor {
namespace {

TEST(ThreadedSort, ReadsItsSnapshotWhileTheDocumentIsEditedAndReadAgain) {
  // Two texts whose segments share words, so that many pairs are candidates.
  const std::vector<std::string> words = {"gato", "casa", "rio", "sol", "mar", "pedra", "livro", "porta"};
  std::vector<std::string> lines1, lines2;
  for (int k = 0; k < 300; ++k) {
    lines1.push_back(words[k % 8] + " " + words[(k / 8) % 8] + " " + words[(k * 3) % 8]);
    lines2.push_back(words[(k * 5) % 8] + " " + words[(k / 3) % 8]);
  }
  const SegmentTable text1 = testing::segmentTable(lines1), text2 = testing::segmentTable(lines2);
  const StopWordList stopList = testing::stopWordList({"o"});
  const LemmaDictionary lemmas;
  const PassResult pass = FindCandidatePairs(text1, text2, stopList, lemmas, 0.3);
  const CandidateList& list = pass.candidates;
  ASSERT_GT(list.size(), 10000);
  const PairScorer scorer(text1, text2, stopList, lemmas);

  RelationsDocument document;
  std::vector<std::string> records;
  for (std::int64_t k = 0; k < list.size(); k += 7) {
    const CandidateList::Pair p = list.at(k);
    records.push_back(RelationRecord({"one.seg", std::to_string(p.i), "two.seg", std::to_string(p.j)},
                                     k % 2 ? "Elaboration" : "Summary", "Ana"));
  }
  document.appendRecords(records);
  const std::shared_ptr<const RelationsReading> held = readRelations(document.snapshot(), "one.seg", "two.seg", list);

  // What the worker holds: the reading, by value, for as long as it runs.
  auto facts = [&list, &scorer, &text1, &text2](std::shared_ptr<const RelationsReading> reading) {
    const RelationsReading& r = *reading;
    return CandidateFacts{list, scorer, text1, text2, r.annotated, [reading, &list](std::int64_t index) {
                            const CandidateList::Pair p = list.at(index);
                            return reading->records.typesOf(p.i, p.j);
                          }};
  };
  std::atomic<bool> done{false};
  std::optional<CandidateOrder> byRelations, free;
  std::thread worker([&, reading = held] {
    const std::atomic<bool> cancel{false};
    for (int round = 0; round < 3; ++round) {
      byRelations = orderCandidates(facts(reading), CandidateColumn::Relations, true, CandidateFilter::All, cancel);
      free = orderCandidates(facts(reading), CandidateColumn::Score, true, CandidateFilter::NotAnnotated, cancel);
    }
    done = true;
  });
  // Meanwhile the judge edits and the window reads the text again, again and again.
  int edits = 0;
  while (!done || edits < 50) {
    if (edits % 3 == 0)
      document.appendRecords({records[static_cast<std::size_t>(edits) % records.size()]});
    else if (edits % 3 == 1)
      document.deleteRecords({1});
    else
      document.replace(0, 0, "x");
    if (edits % 5 == 0) document.undo();
    const std::shared_ptr<const RelationsReading> now = readRelations(document.snapshot(), "one.seg", "two.seg", list);
    EXPECT_EQ(now->snapshot->bytes(), document.text());
    ++edits;
  }
  worker.join();

  // The orders are those of the text the sort started from, whatever happened since.
  const std::atomic<bool> go{false};
  const std::optional<CandidateOrder> expected =
      orderCandidates(facts(held), CandidateColumn::Relations, true, CandidateFilter::All, go);
  const std::optional<CandidateOrder> expectedFree =
      orderCandidates(facts(held), CandidateColumn::Score, true, CandidateFilter::NotAnnotated, go);
  ASSERT_TRUE(byRelations && free && expected && expectedFree);
  ASSERT_EQ(byRelations->size(), expected->size());
  ASSERT_EQ(free->size(), expectedFree->size());
  EXPECT_EQ(free->size(), list.size() - static_cast<std::int64_t>(records.size()));
  for (std::int64_t row = 0; row < expected->size(); ++row)
    ASSERT_EQ(byRelations->indexAt(row), expected->indexAt(row)) << row;
  for (std::int64_t row = 0; row < expectedFree->size(); ++row)
    ASSERT_EQ(free->indexAt(row), expectedFree->indexAt(row)) << row;
  EXPECT_EQ(held->snapshot->parsed.records.size(), records.size());
}

}  // namespace
}  // namespace velnor
