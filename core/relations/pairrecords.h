// The records of a relations text that join the two open documents, found by segment pair,
// and the records that repeat an earlier one.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "core/pass/candidates.h"
#include "core/relations/relations.h"
#include "core/relations/relationsdocument.h"

namespace velnor {

// The pair (segment of text 1, segment of text 2) that two ends join, whichever comes first, or
// nothing when they lie in other documents or a segment number is 0 (none).
std::optional<std::pair<int, int>> pairOfEnds(std::string_view documentA, int segmentA, std::string_view documentB,
                                              int segmentB, std::string_view document1, std::string_view document2);

// The pair a record joins, whichever its direction (see pairOfEnds).
std::optional<std::pair<int, int>> PairOfRecord(const ParsedRecord& record, std::string_view document1,
                                                std::string_view document2);

// The values joined by ", ".
std::string joinedWithCommas(const std::vector<std::string>& values);

// For each record: the line of the first earlier record with the same values, or 0.
std::vector<std::size_t> DuplicateLines(const std::vector<ParsedRecord>& records);

// The records of each pair of segments (text 1, text 2). With two texts of one file name a
// record stands on both pairs it may mean.
class PairRecords {
 public:
  PairRecords() = default;
  PairRecords(const RelationsText& text, std::string_view document1, std::string_view document2);

  bool empty() const { return m_byPair.empty(); }
  // Indexes into the text's records, in text order.
  const std::vector<std::size_t>& recordsOf(int i, int j) const;
  // The types recorded on the pair, each once, in text order, joined by ", ".
  std::string typesOf(int i, int j) const;
  // The list indexes of the candidates with a record, sorted.
  std::vector<std::uint32_t> annotatedCandidates(const CandidateList& list) const;
  // Calls visit(i, j, types) for every pair with a record.
  template <typename Visit>
  void forEachPair(Visit&& visit) const {
    for (const auto& [key, records] : m_byPair)
      visit(static_cast<int>(key >> 32), static_cast<int>(key & 0xFFFFFFFFu), records);
  }

 private:
  static std::uint64_t keyOf(int i, int j) {
    return (static_cast<std::uint64_t>(i) << 32) | static_cast<std::uint32_t>(j);
  }
  std::unordered_map<std::uint64_t, std::vector<std::size_t>> m_byPair;
  std::vector<std::string> m_types;  // by record
};

// The records of a relations text grouped, in one pass over it, by the pair of documents of a
// list (a cluster's, of distinct names) that they join: for the documents a and b (a before b in
// the list) what PairOfRecord finds of each record on (document a, document b), in text order.
class DocumentPairRecords {
 public:
  struct Joining {
    int first = 0, second = 0;  // the segment of document a, that of document b
    std::size_t record = 0;     // index in the text's records
  };

  DocumentPairRecords() = default;
  DocumentPairRecords(const RelationsText& text, std::vector<std::string> documents);

  const std::vector<std::string>& documents() const { return m_documents; }
  // The records joining documents a and b, a < b.
  const std::vector<Joining>& of(std::size_t a, std::size_t b) const;

 private:
  std::vector<std::string> m_documents;
  std::unordered_map<std::uint64_t, std::vector<Joining>> m_byPair;  // by a and b, a in the high half
};

// A relations snapshot read against the open texts: the records of each of their pairs and
// the candidates they annotate. Immutable once made, like the snapshot it holds, so that a
// sort off the window's thread can read it while the window reads the text again.
struct [[nodiscard]] RelationsReading {
  std::shared_ptr<const RelationsSnapshot> snapshot;
  std::string document1, document2;  // the open texts' document names, in the snapshot's encoding
  PairRecords records;
  std::vector<std::uint32_t> annotated;  // sorted list indexes of the candidates with a record
};

std::shared_ptr<const RelationsReading> readRelations(std::shared_ptr<const RelationsSnapshot> snapshot,
                                                      std::string document1, std::string document2,
                                                      const CandidateList& candidates);

}  // namespace velnor
