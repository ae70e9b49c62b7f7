/*
 * Indexes the records of a relations text by what they join, so that looking up a pair needs no
 * scan of the text. PairRecords serves two given documents and keys its map by segment pair;
 * DocumentPairRecords serves a list of documents and keys its map by document pair. Both put the
 * two ends in a fixed order first, so a record's direction does not matter to a lookup. The maps
 * hold indexes into the text's records, which have meaning only beside the text they were built
 * from; readRelations therefore keeps the snapshot together with its index.
 */
#include "core/relations/pairrecords.h"

#include <algorithm>
#include <map>
#include <tuple>

namespace velnor {

std::optional<std::pair<int, int>> pairOfEnds(std::string_view documentA, int segmentA, std::string_view documentB,
                                              int segmentB, std::string_view document1, std::string_view document2) {
  if (segmentA == 0 || segmentB == 0) return std::nullopt;
  if (documentA == document1 && documentB == document2) return std::pair(segmentA, segmentB);
  // A record from segment 7 of document2 to segment 3 of document1 gives (3, 7). When both
  // documents have one name, the test above has already matched, and the ends come back in the
  // record's own order.
  if (documentA == document2 && documentB == document1) return std::pair(segmentB, segmentA);
  return std::nullopt;
}

std::optional<std::pair<int, int>> PairOfRecord(const ParsedRecord& record, std::string_view document1,
                                                std::string_view document2) {
  return pairOfEnds(record.sourceDocument, segmentNumber(record.sourceSegment), record.targetDocument,
                    segmentNumber(record.targetSegment), document1, document2);
}

std::string joinedWithCommas(const std::vector<std::string>& values) {
  std::string text;
  for (const std::string& value : values) {
    if (!text.empty()) text += ", ";
    text += value;
  }
  return text;
}

std::vector<std::size_t> DuplicateLines(const std::vector<ParsedRecord>& records) {
  using Values = std::tuple<const std::string&, const std::string&, const std::string&, const std::string&,
                            const std::string&, const std::string&>;
  // The keys refer to the strings inside the records, without copies, and compare them by value.
  // The records must stay in place while the map lives, which they do for the length of this call.
  std::map<Values, std::size_t> first;
  std::vector<std::size_t> duplicates;
  duplicates.reserve(records.size());
  for (const ParsedRecord& r : records) {
    auto [at, added] = first.try_emplace(
        Values(r.sourceDocument, r.sourceSegment, r.targetDocument, r.targetSegment, r.type, r.judge), r.line);
    duplicates.push_back(added ? 0 : at->second);
  }
  return duplicates;
}

PairRecords::PairRecords(const RelationsText& text, std::string_view document1, std::string_view document2) {
  m_types.reserve(text.records.size());
  for (std::size_t k = 0; k < text.records.size(); ++k) {
    // Stored before the skip below, also for records of other documents, so that m_types can be
    // indexed by record number as typesOf does.
    m_types.push_back(text.records[k].type);
    const std::optional<std::pair<int, int>> pair = PairOfRecord(text.records[k], document1, document2);
    if (!pair) continue;
    // Records are visited in text order, and appending keeps each list in that order.
    m_byPair[keyOf(pair->first, pair->second)].push_back(k);
    // Two texts of one file name: a record cannot say which end is text 1's ("-->" on 3 - 7 and
    // "<--" on 7 - 3 write the same record), so it stands on both pairs.
    if (document1 == document2 && pair->first != pair->second) m_byPair[keyOf(pair->second, pair->first)].push_back(k);
  }
}

const std::vector<std::size_t>& PairRecords::recordsOf(int i, int j) const {
  // The result is a reference, so a pair without records needs an empty list that outlives the
  // call.
  static const std::vector<std::size_t> none;
  auto at = m_byPair.find(keyOf(i, j));
  return at == m_byPair.end() ? none : at->second;
}

std::string PairRecords::typesOf(int i, int j) const {
  std::vector<std::string> types;
  for (std::size_t k : recordsOf(i, j))
    if (std::find(types.begin(), types.end(), m_types[k]) == types.end()) types.push_back(m_types[k]);
  return joinedWithCommas(types);
}

// Goes through the pairs that have records and asks the list for each one's index; a negative
// answer means the pair is no candidate.
std::vector<std::uint32_t> PairRecords::annotatedCandidates(const CandidateList& list) const {
  std::vector<std::uint32_t> indexes;
  for (const auto& entry : m_byPair) {
    const std::int64_t index =
        list.indexOf(static_cast<int>(entry.first >> 32), static_cast<int>(entry.first & 0xFFFFFFFFu));
    if (index >= 0) indexes.push_back(static_cast<std::uint32_t>(index));
  }
  // The hash map gives its pairs in no useful order, so the sorted result depends on this step.
  std::sort(indexes.begin(), indexes.end());
  return indexes;
}

DocumentPairRecords::DocumentPairRecords(const RelationsText& text, std::vector<std::string> documents)
    : m_documents(std::move(documents)) {
  // The views point into m_documents, the list already moved into the object, and the map ends
  // with the constructor.
  std::unordered_map<std::string_view, std::size_t> indexOf;
  for (std::size_t d = 0; d < m_documents.size(); ++d) indexOf.try_emplace(m_documents[d], d);
  for (std::size_t k = 0; k < text.records.size(); ++k) {
    const ParsedRecord& record = text.records[k];
    const auto source = indexOf.find(record.sourceDocument);
    const auto target = indexOf.find(record.targetDocument);
    // A record is left out when an end lies outside the list or when both ends lie in one
    // document.
    if (source == indexOf.end() || target == indexOf.end() || source->second == target->second) continue;
    const int sourceSegment = segmentNumber(record.sourceSegment), targetSegment = segmentNumber(record.targetSegment);
    if (sourceSegment == 0 || targetSegment == 0) continue;
    // The document earlier in the list comes first, and the segments are swapped along with it. A
    // record from segment 5 of document 2 to segment 8 of document 0 is stored under (0, 2) with
    // first 8 and second 5.
    const bool forward = source->second < target->second;
    const std::size_t a = forward ? source->second : target->second, b = forward ? target->second : source->second;
    m_byPair[(static_cast<std::uint64_t>(a) << 32) | b].push_back(
        {forward ? sourceSegment : targetSegment, forward ? targetSegment : sourceSegment, k});
  }
}

const std::vector<DocumentPairRecords::Joining>& DocumentPairRecords::of(std::size_t a, std::size_t b) const {
  static const std::vector<Joining> none;
  // Keys are made only with the smaller index in the high half, so a call with a above b finds the
  // empty list.
  const auto at = m_byPair.find((static_cast<std::uint64_t>(a) << 32) | b);
  return at == m_byPair.end() ? none : at->second;
}

std::shared_ptr<const RelationsReading> readRelations(std::shared_ptr<const RelationsSnapshot> snapshot,
                                                      std::string document1, std::string document2,
                                                      const CandidateList& candidates) {
  auto reading = std::make_shared<RelationsReading>();
  // The names and the snapshot are read here and moved into the reading only afterwards; moving
  // them earlier would leave nothing to index.
  reading->records = PairRecords(snapshot->parsed, document1, document2);
  reading->annotated = reading->records.annotatedCandidates(candidates);
  reading->document1 = std::move(document1);
  reading->document2 = std::move(document2);
  reading->snapshot = std::move(snapshot);
  return reading;
}

}  // namespace velnor
