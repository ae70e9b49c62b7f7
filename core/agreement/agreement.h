// Several judges' relations texts compared: the units they rated, each judge's types per unit,
// Fleiss' and Cohen's kappa per relation type and over whole sets of types, the agreement on
// direction, the confusion of types, and the consensus of their records.
#pragma once

#include <compare>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/relations/judgerecords.h"
#include "core/relations/relations.h"
#include "core/text/encoding.h"

namespace velnor {

// The figures of one kappa. All three are empty without units; the kappa is also empty
// ("n/a") where the expected agreement is 1, that is when every rating falls in one category.
struct [[nodiscard]] Agreement {
  std::optional<double> observed;
  std::optional<double> expected;
  std::optional<double> kappa;
};

// Fleiss' kappa: counts[i][j] raters put unit i in category j. Every unit must have the same
// number of raters, at least two, and every row as many categories; std::invalid_argument
// otherwise.
[[nodiscard]] Agreement fleissKappa(const std::vector<std::vector<std::size_t>>& counts);

// Cohen's kappa of two raters: table[a][b] units that rater 1 put in category a and rater 2 in
// category b. The table must be square; std::invalid_argument otherwise.
[[nodiscard]] Agreement cohenKappa(const std::vector<std::vector<std::size_t>>& table);
// The same from each unit's two categories, rater 1's and rater 2's; categories are any numbers,
// and only those used take room.
[[nodiscard]] Agreement cohenKappaOfRatings(std::span<const std::pair<std::size_t, std::size_t>> ratings);

// Krippendorff's alpha for nominal data: counts[u][c] judges put unit u in category c. A unit
// may have any number of ratings (a judge who did not rate it is missing and adds nothing); a
// unit with fewer than two is not pairable and left out. Every row must have as many
// categories; std::invalid_argument otherwise. Empty without pairable units and where every
// pairable rating falls in one category.
[[nodiscard]] std::optional<double> krippendorffAlpha(const std::vector<std::vector<std::size_t>>& counts);

// One end of a unit: a document and a segment of it. Ends sort by document name as bytes, then
// by segment number; a segment text that is no segment number (see segmentNumber) sorts after
// the numbered segments of its document, by its bytes.
struct SegmentEnd {
  std::string document;
  std::string segment;  // a segment number in plain decimal ("007" becomes "7"), else the text as it stands
  int number = 0;       // the segment number; 0 for a text that is none

  [[nodiscard]] static SegmentEnd Of(std::string_view document, std::string_view segment);

  friend bool operator==(const SegmentEnd& a, const SegmentEnd& b) {
    return a.number == b.number && a.segment == b.segment && a.document == b.document;
  }
  friend std::strong_ordering operator<=>(const SegmentEnd& a, const SegmentEnd& b);
};

// An unordered pair of segments: the end that sorts first is `first`. A record relating a
// segment to itself has a unit whose two ends are equal.
struct Unit {
  SegmentEnd first, second;

  [[nodiscard]] static Unit Of(SegmentEnd a, SegmentEnd b);
  friend bool operator==(const Unit&, const Unit&) = default;
  friend std::strong_ordering operator<=>(const Unit&, const Unit&) = default;
};

// Forward: the record's source is the unit's first end; backward: its second end. A record
// whose two ends are the same segment is forward.
enum class Direction { Forward, Backward };

// A record seen as a unit, a type and a direction (the judge aside).
struct UnitRelation {
  Unit unit;
  std::string type;
  Direction direction = Direction::Forward;

  friend bool operator==(const UnitRelation&, const UnitRelation&) = default;
};

[[nodiscard]] UnitRelation unitRelationOf(const ParsedRecord& record);

// The record as RelationRecord writes it, with the judge's name, no line break after it.
[[nodiscard]] std::string unitRelationRecord(const UnitRelation& relation, std::string_view judge);

// What one judge recorded on one unit under one type: in which directions.
struct RecordedType {
  std::uint32_t type = 0;  // index in JudgeComparison::types()
  bool forward = false;
  bool backward = false;
};

// What a comparison says of one judge's relations text.
struct JudgeSummary {
  std::size_t records = 0;         // well-formed records read
  std::size_t skippedLines = 0;    // lines of no record
  std::vector<std::string> names;  // the JUDGE values, each once, in order of first appearance
};

// One row of figures: one relation type (ratings 1 where the judge recorded the type on the
// unit, else 0), or "any type" (ratings the whole set of types a judge recorded on the unit).
struct AgreementRow {
  std::string type;  // empty in the "any type" row
  std::size_t units = 0;
  // Per judge: the units rated 1; in the "any type" row, the units the judge recorded anything on.
  std::vector<std::size_t> judgeCounts;
  // Its observed agreement is the mean over the units of the share of pairs of judges that agree.
  Agreement fleiss;
  std::optional<Agreement> cohen;  // with two judges only
  std::optional<double> alpha;     // Krippendorff's, nominal, over the same ratings
};

// Cohen's kappa of two judges (indexes, first < second) over the units both rated, the
// categories being the sets of types each recorded on a unit (the empty set included).
struct JudgePairAgreement {
  std::size_t first = 0, second = 0;
  std::size_t units = 0;
  Agreement cohen;
};

// How much of the units a judge covered.
struct JudgeCoverage {
  std::size_t units = 0;        // units the judge rated (recording nothing on one is a rating too)
  std::size_t recorded = 0;     // units on which the judge recorded some type
  std::size_t records = 0;      // the judge's records counted once per unit, type and direction
  std::optional<double> share;  // recorded / units; empty without units
};

// Among the units on which every judge recorded the same single type, those on which every
// judge recorded it in the same directions (forward, backward, or both).
struct DirectionAgreement {
  std::size_t units = 0;
  std::size_t agreeing = 0;
  std::optional<double> share;  // agreeing / units; empty without units
};

// One cell of a confusion table that is not zero.
struct ConfusionCell {
  std::size_t row = 0, column = 0;  // indexes in ConfusionTable::types: judge 1's type, judge 2's
  std::size_t units = 0;
  friend bool operator==(const ConfusionCell&, const ConfusionCell&) = default;
};

// Two judges' types over the units on which each recorded exactly one type. Only the cells
// that are not zero are kept, so the table grows with the units, not with the types squared.
struct ConfusionTable {
  std::vector<std::string> types;    // the types of those units, in byte order
  std::vector<ConfusionCell> cells;  // sorted by row, then column
  std::size_t units = 0;
  // The units of one cell.
  [[nodiscard]] std::size_t count(std::size_t row, std::size_t column) const;
};

struct [[nodiscard]] AgreementFigures {
  std::vector<AgreementRow> types;  // one row per type, in the order of JudgeComparison::types()
  AgreementRow anyType;
  DirectionAgreement direction;
  std::optional<ConfusionTable> confusion;  // with two judges only
  // Every pair of judges, in order of the first judge, then the second.
  std::vector<JudgePairAgreement> judgePairs;
  std::vector<JudgeCoverage> coverage;  // by judge
};

// A type more than half of the judges recorded on a unit while no direction of it was
// recorded by more than half: the judges on each side (a judge who recorded both directions is
// on both), and the direction kept when one side has more judges than the other. The type stays
// in the consensus: in the kept direction among its records, else both directions among the ties.
struct DirectionSplit {
  Unit unit;
  std::string type;
  std::vector<std::size_t> forward, backward;  // judges, by index
  std::optional<Direction> kept;
};

// The records more than half of the judges recorded, those exactly half of them recorded, and
// the direction splits. All sorted by unit, then type as bytes, then forward before backward.
struct [[nodiscard]] Consensus {
  std::vector<UnitRelation> records;
  std::vector<UnitRelation> ties;
  std::vector<DirectionSplit> splits;
};

inline constexpr std::string_view kConsensusJudge = "consensus";

// The relations text of records with one judge's name: each record as the program writes it,
// followed by CR LF, as Include appends them.
[[nodiscard]] std::string relationsTextOf(std::span<const UnitRelation> relations, std::string_view judge);

// Judges' relations texts parsed in one encoding: UTF-8 (no byte-order mark) when any text is
// UTF-8, else Windows-1252, so that equal values compare equal as bytes.
struct [[nodiscard]] JudgesTexts {
  TextEncoding encoding = TextEncoding::Windows1252;
  std::vector<RelationsText> judges;
};
[[nodiscard]] JudgesTexts parseJudgesTexts(std::span<const EncodedText> texts);

// Two or more judges' relations texts compared unit by unit. Every value is compared as bytes,
// so the texts must be in one encoding (see parseJudgesTexts).
class JudgeComparison {
 public:
  // Fails with std::invalid_argument for fewer than two judges.
  explicit JudgeComparison(std::span<const RelationsText> judges);
  explicit JudgeComparison(JudgeRecords&& records);

  [[nodiscard]] std::size_t judgeCount() const { return m_judges.size(); }
  [[nodiscard]] const std::vector<JudgeSummary>& judges() const { return m_judges; }
  // Every type any judge recorded, in byte order.
  [[nodiscard]] const std::vector<std::string>& types() const { return m_types; }
  // Every unit on which any judge recorded something, in unit order. The list is made on
  // the first call; unitCount() and unit() do without it.
  [[nodiscard]] const std::vector<Unit>& units() const;
  [[nodiscard]] std::size_t unitCount() const { return m_unitEnds.size(); }
  [[nodiscard]] Unit unit(std::size_t index) const;
  // The index of a unit in units(); empty when no judge recorded anything on it.
  [[nodiscard]] std::optional<std::size_t> findUnit(const Unit& unit) const;

  // What a judge recorded on a unit: each type once, in byte order, with its directions;
  // empty when the judge recorded nothing there.
  [[nodiscard]] std::span<const RecordedType> recorded(std::size_t unit, std::size_t judge) const;
  [[nodiscard]] std::vector<std::string> typesOf(std::size_t unit, std::size_t judge) const;
  // Whether the judges' sets of types on the unit are not all the same.
  [[nodiscard]] bool typesDiffer(std::size_t unit) const;
  // Whether the judges' types or directions on the unit are not all the same.
  [[nodiscard]] bool recordsDiffer(std::size_t unit) const;

  // The figures over the units of the comparison plus `unrecordedUnits` more on which no judge
  // recorded anything, each judge's "no relation" (see unrecordedCandidates).
  [[nodiscard]] AgreementFigures figures(std::size_t unrecordedUnits = 0) const;
  [[nodiscard]] Consensus consensus() const;
  // The records of the consensus and the ties, in the order of consensus(), one at a time.
  // A direction split is told to onSplit (when given) before the records of its type.
  void forEachAgreed(const std::function<void(const UnitRelation& relation, bool tie)>& visit,
                     const std::function<void(const DirectionSplit& split)>& onSplit = nullptr) const;

 private:
  [[nodiscard]] SegmentEnd endOf(std::size_t rank) const;
  template <typename Record>
  void fillUnits(std::size_t count, Record record);
  [[nodiscard]] std::optional<std::size_t> rankOf(const SegmentEnd& end) const;

  std::vector<JudgeSummary> m_judges;
  std::vector<std::string> m_types;
  // Every end the records name, in end order, as a number: the document's rank in
  // m_documents in the high half; in the low half the segment number, or the rank of the
  // segment text in m_segmentTexts with the top bit set. Ordering the numbers orders the ends.
  std::vector<std::uint64_t> m_ends;
  std::vector<std::string> m_documents, m_segmentTexts;  // in byte order
  // The units as ranks in m_ends, first end high.
  std::vector<std::uint64_t> m_unitEnds;
  // What judge j recorded on unit u: m_recorded[m_starts[u * judges + j]] up to the next start.
  std::vector<RecordedType> m_recorded;
  std::vector<std::uint32_t> m_starts;
  mutable std::once_flag m_unitsMade;
  mutable std::vector<Unit> m_units;
};

class CandidateList;

// The candidate unit rule for one pair of texts: its units are every candidate of the pair plus
// every pair a judge recorded something on. The candidates (segment i of document1, segment j
// of document2) on which no judge recorded anything: the units this rule adds to the comparison's.
[[nodiscard]] std::size_t unrecordedCandidates(const JudgeComparison& comparison, std::string_view document1,
                                               std::string_view document2, const CandidateList& candidates);
// The same candidates, each as (i, j), in the order of their units.
[[nodiscard]] std::vector<std::pair<int, int>> unrecordedCandidatePairs(const JudgeComparison& comparison,
                                                                        std::string_view document1,
                                                                        std::string_view document2,
                                                                        const CandidateList& candidates);
// The unit of the candidate of segment i of document1 and segment j of document2.
[[nodiscard]] Unit candidateUnit(std::string_view document1, int i, std::string_view document2, int j);

}  // namespace velnor
