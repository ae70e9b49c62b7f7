// Judges' relations texts compared unit by unit: the units and their order, what each judge
// recorded on each, and the figures of the comparison.
#include "core/agreement/agreement.h"

#include <algorithm>
#include <bit>
#include <map>
#include <stdexcept>
#include <tuple>
#include <utility>

#include "core/agreement/kappasums.h"

namespace velnor {

using kappa::cohenOf;
using kappa::KappaTally;
using kappa::quotient;
using kappa::Wide;

// The segment text is rebuilt from its number when it has one, so two spellings that segmentNumber
// reads as the same number give equal ends. Without a number the text is kept as it stands, and
// such ends compare by their bytes.
SegmentEnd SegmentEnd::Of(std::string_view document, std::string_view segment) {
  const int number = segmentNumber(segment);
  return {std::string(document), number > 0 ? std::to_string(number) : std::string(segment), number};
}

// Order by document, then numbered segments before those named by text, numbers by value ("2"
// before "10") and texts by their bytes. The keys in m_ends are built to sort the same way, so a
// change here needs the same change in the constructor's keys; findUnit relies on the two
// agreeing.
std::strong_ordering operator<=>(const SegmentEnd& a, const SegmentEnd& b) {
  if (const auto byDocument = a.document <=> b.document; byDocument != 0) return byDocument;
  const bool aNumbered = a.number > 0, bNumbered = b.number > 0;
  if (aNumbered != bNumbered) return aNumbered ? std::strong_ordering::less : std::strong_ordering::greater;
  if (aNumbered) return a.number <=> b.number;
  return a.segment <=> b.segment;
}

// Puts the lower end first, so a pair of segments gives the same unit whichever of them was the
// source. findUnit looks up units in this form.
Unit Unit::Of(SegmentEnd a, SegmentEnd b) {
  if (b < a) std::swap(a, b);
  return {std::move(a), std::move(b)};
}

UnitRelation unitRelationOf(const ParsedRecord& record) {
  SegmentEnd source = SegmentEnd::Of(record.sourceDocument, record.sourceSegment);
  SegmentEnd target = SegmentEnd::Of(record.targetDocument, record.targetSegment);
  // Has to be worked out before the next line moves the ends away. A record from a segment to
  // itself counts as Forward, since neither end is lower; the constructor sets its backward flag
  // by the same test.
  const Direction direction = target < source ? Direction::Backward : Direction::Forward;
  return {Unit::Of(std::move(source), std::move(target)), record.type, direction};
}

JudgesTexts parseJudgesTexts(std::span<const EncodedText> texts) {
  JudgesTexts parsed;
  // One UTF-8 text is enough to bring all of them to UTF-8: names are compared byte by byte later,
  // so the same type name in two encodings would count as two types.
  if (std::any_of(texts.begin(), texts.end(), [](const EncodedText& t) { return isUtf8(t.encoding); }))
    parsed.encoding = TextEncoding::Utf8;
  for (const EncodedText& text : texts) {
    if (isUtf8(parsed.encoding) && !isUtf8(text.encoding))
      parsed.judges.push_back(parseRelationsText(fromWindows1252(text.text, parsed.encoding)));
    else
      parsed.judges.push_back(parseRelationsText(text.text));
  }
  return parsed;
}

// Feeds the parsed records judge by judge into a JudgeRecords and hands that to the other
// constructor, so both ways of building a comparison share one path. beginJudge comes before a
// judge's own records and skipped lines.
JudgeComparison::JudgeComparison(std::span<const RelationsText> judges)
    : JudgeComparison([&] {
        JudgeRecords records;
        for (const RelationsText& judge : judges) {
          records.beginJudge();
          for (const ParsedRecord& r : judge.records)
            records.add(
                {r.line, r.sourceDocument, r.sourceSegment, r.targetDocument, r.targetSegment, r.type, r.judge});
          for (std::size_t k = 0; k < judge.malformed.size(); ++k) records.skipLine();
        }
        return records;
      }()) {}

namespace {

// The names in byte order, and each name's rank in that order by its number.
std::vector<std::uint32_t> rankNames(std::span<const std::string_view> names, std::vector<std::string>& sorted) {
  // Sorts the numbers of the names and leaves the names in place, then inverts that order. For the
  // names "b", "c", "a" the order is 2, 0, 1 and the ranks are 1, 2, 0: name 0 ("b") comes second.
  std::vector<std::uint32_t> order(names.size());
  for (std::uint32_t k = 0; k < order.size(); ++k) order[k] = k;
  std::sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) { return names[a] < names[b]; });
  std::vector<std::uint32_t> rank(names.size());
  sorted.clear();
  sorted.reserve(names.size());
  for (std::uint32_t k = 0; k < order.size(); ++k) {
    rank[order[k]] = k;
    sorted.emplace_back(names[order[k]]);
  }
  return rank;
}

// Set in the low half of an end's key when the segment is named by text; the other 31 bits are
// then the text's rank. Segment numbers are positive ints and leave this bit clear, so numbered
// segments sort before texts within a document.
constexpr std::uint32_t kTextBit = 0x80000000u;

}  // namespace

// Replaces names by ranks, sorts the records as plain integers by unit, judge, type and direction,
// and lets fillUnits group them. The input is used up: its tables are released as soon as their
// last use is past, to keep the peak of memory down.
JudgeComparison::JudgeComparison(JudgeRecords&& input) {
  JudgeRecords records = std::move(input);
  if (records.judgeCount() < 2) throw std::invalid_argument("a comparison needs at least two judges");
  const std::size_t n = records.judgeCount();
  m_judges = std::move(records.m_judges);
  const std::vector<std::uint32_t> typeRank = rankNames(records.m_types.names, m_types);
  const std::vector<std::uint32_t> documentRank = rankNames(records.m_documents.names, m_documents);
  const std::vector<std::uint32_t> textRank = rankNames(records.m_segmentTexts.names, m_segmentTexts);
  // The sorted names are copies by now, so the tables behind the string views can go. The end keys
  // and the entries are still needed below.
  records.m_types = {};
  records.m_documents = {};
  records.m_segmentTexts = {};
  records.m_endSlots = {};
  records.m_numberIds = {};

  // Each end as a number in end order (see m_ends), then ranked: records are sorted by the
  // ranks of their ends, much cheaper than comparing names.
  std::vector<std::uint64_t>& keys = records.m_endKeys;
  std::vector<std::pair<std::uint64_t, std::uint32_t>> ordered(keys.size());
  for (std::uint32_t id = 0; id < keys.size(); ++id) {
    const auto low = static_cast<std::uint32_t>(keys[id]);
    const std::uint64_t document = documentRank[keys[id] >> 32];
    // With document rank 2, segment number 7 gives the key 2 << 32 | 7, and the text of rank 3
    // gives 2 << 32 | 0x80000003. The id travels along so that the end's rank can be found again
    // after the sort.
    ordered[id] = {document << 32 | (low & kTextBit ? kTextBit | textRank[low & ~kTextBit] : low), id};
  }
  std::sort(ordered.begin(), ordered.end());
  std::vector<std::uint32_t> endRank(keys.size());
  m_ends.resize(ordered.size());
  for (std::uint32_t k = 0; k < ordered.size(); ++k) {
    m_ends[k] = ordered[k].first;
    endRank[ordered[k].second] = k;
  }
  ordered = {};
  keys = {};

  // Each record as (first end, second end) high and (judge, type, backward) low.
  std::vector<JudgeRecords::Entry>& entries = records.m_entries;
  // m_starts holds positions in m_recorded as 32-bit numbers. There are no more recorded types
  // than records, so this limit keeps those positions from wrapping.
  if (entries.size() > UINT32_MAX) throw std::length_error("too many records to compare");
  for (JudgeRecords::Entry& entry : entries) {
    const std::uint64_t source = endRank[entry.ends >> 32], target = endRank[entry.ends & 0xFFFFFFFFu];
    const std::uint64_t judge = entry.judgeType >> 32, type = typeRank[entry.judgeType & 0xFFFFFFFFu];
    // The lower rank goes first, as in Unit::Of, and the lowest bit of judgeType keeps which way
    // the record ran. A source of rank 5 and a target of rank 2 become the unit (2, 5) with the
    // backward bit set.
    entry.ends = std::min(source, target) << 32 | std::max(source, target);
    entry.judgeType = judge << 32 | type << 1 | (target < source);
  }
  endRank = {};

  // Where the ranks fit in 64 bits together, as they do for any corpus of a sane size, the
  // records are sorted as single numbers: half the memory and much faster than pairs.
  auto bitsFor = [](std::size_t values) { return values <= 1 ? 0 : std::bit_width(values - 1); };
  const int typeBits = bitsFor(m_types.size()), judgeBits = bitsFor(n), endBits = bitsFor(m_ends.size());
  if (2 * endBits + judgeBits + typeBits + 1 <= 64) {
    // From the top bit down a key holds first end, second end, judge, type and the backward bit,
    // so sorting the numbers sorts by those fields in turn. With 5 ends, 2 judges and 3 types the
    // shifts are 4 and 7, and ends (1, 4), judge 1, type 2, forward give 128 + 64 + 8 + 4 = 204.
    const int secondShift = judgeBits + typeBits + 1, firstShift = secondShift + endBits;
    // The numbers are written over the records' own memory, the k-th into the first half of
    // the k/2-th record, which has been read by then; the second half is given back.
    const std::span<std::uint64_t> keys(reinterpret_cast<std::uint64_t*>(entries.data()), entries.size());
    for (std::size_t k = 0; k < entries.size(); ++k) {
      // Copied out first, because the write of keys[0] lands on the very record being read.
      const JudgeRecords::Entry entry = entries[k];
      keys[k] = (entry.ends >> 32) << firstShift | (entry.ends & 0xFFFFFFFFu) << secondShift |
                (entry.judgeType >> 32) << (typeBits + 1) | (entry.judgeType & 0xFFFFFFFFu);
    }
    // From here on the entries must not be read again: their first half now holds the keys and the
    // rest is given back.
    giveBackMemory(keys.data() + keys.size(), keys.size() * sizeof(std::uint64_t));
    std::sort(keys.begin(), keys.end());
    const std::uint64_t secondMask = (std::uint64_t{1} << endBits) - 1, judgeMask = (std::uint64_t{1} << judgeBits) - 1;
    // Takes each key apart again into the tuple fillUnits expects, with the ends back in two
    // 32-bit halves. The key 204 of the example above yields ends (1, 4), judge 1, type 2 and
    // forward.
    fillUnits(keys.size(), [&](std::size_t k) {
      const std::uint64_t key = keys[k];
      return std::tuple(key >> firstShift << 32 | (key >> secondShift & secondMask),
                        static_cast<std::size_t>(key >> (typeBits + 1) & judgeMask),
                        static_cast<std::uint32_t>(key >> 1 & ((std::uint64_t{1} << typeBits) - 1)), (key & 1) != 0);
    });
  } else {
    // The same order as the packed keys give: unit, then judge, type and direction, the last three
    // being the parts of judgeType from high to low.
    std::sort(entries.begin(), entries.end(), [](const JudgeRecords::Entry& a, const JudgeRecords::Entry& b) {
      return a.ends != b.ends ? a.ends < b.ends : a.judgeType < b.judgeType;
    });
    fillUnits(entries.size(), [&](std::size_t k) {
      return std::tuple(entries[k].ends, static_cast<std::size_t>(entries[k].judgeType >> 32),
                        static_cast<std::uint32_t>((entries[k].judgeType & 0xFFFFFFFFu) >> 1),
                        (entries[k].judgeType & 1) != 0);
    });
  }
}

// Groups the sorted records into m_unitEnds, m_starts and m_recorded in one pass. It depends on
// the sort order, and it calls record several times for the same k, so record must give the same
// answer each time.
template <typename Record>
void JudgeComparison::fillUnits(std::size_t count, Record record) {
  // record(k): the k-th record in sorted order as (unit's ends, first high; judge; type; backward).
  const std::size_t n = judgeCount();
  std::size_t unitTotal = 0;
  // Units are counted beforehand so that the reservations are exact: the buffers then stay where
  // they are while they are filled, and the advice on huge pages below applies to the memory
  // really used.
  for (std::size_t k = 0; k < count; ++k) unitTotal += k == 0 || std::get<0>(record(k)) != std::get<0>(record(k - 1));
  m_unitEnds.reserve(unitTotal);
  m_starts.reserve(unitTotal * n + 1);
  m_recorded.reserve(count);
  adviseHugePages(m_recorded.data(), m_recorded.capacity() * sizeof(RecordedType));
  adviseHugePages(m_starts.data(), m_starts.capacity() * sizeof(std::uint32_t));
  for (std::size_t k = 0; k < count;) {
    const std::uint64_t ends = std::get<0>(record(k));
    for (std::size_t j = 0; j < n; ++j) {
      // Written for a judge without records on the unit too, whose range is then empty. With two
      // judges, a first unit on which only judge 0 recorded one type gives the starts 0 and 1, and
      // the next unit starts at 1 as well.
      m_starts.push_back(static_cast<std::uint32_t>(m_recorded.size()));
      for (; k < count; ++k) {
        const auto [unit, judge, type, backward] = record(k);
        if (unit != ends || judge != j) break;
        // Records of one type by one judge on one unit fold into a single entry with a flag per
        // direction, so a repeated record changes nothing. The size test comes first: without it a
        // judge's first type could be merged into the last entry of the judge before, or back() be
        // read from an empty vector.
        if (m_recorded.size() == m_starts.back() || m_recorded.back().type != type)
          m_recorded.push_back({type, false, false});
        (backward ? m_recorded.back().backward : m_recorded.back().forward) = true;
      }
    }
    m_unitEnds.push_back(ends);
  }
  // A closing start, so that the last judge of the last unit has an end to its range as well.
  m_starts.push_back(static_cast<std::uint32_t>(m_recorded.size()));
}

// Turns a key of m_ends back into names, the reverse of what rankOf does. For a segment named by
// text the number keeps its default.
SegmentEnd JudgeComparison::endOf(std::size_t rank) const {
  const std::uint64_t key = m_ends[rank];
  const auto low = static_cast<std::uint32_t>(key);
  SegmentEnd end;
  end.document = m_documents[key >> 32];
  if (low & kTextBit) {
    end.segment = m_segmentTexts[low & ~kTextBit];
  } else {
    end.number = static_cast<int>(low);
    end.segment = std::to_string(low);
  }
  return end;
}

// Rebuilds the end's key from its names by binary search and looks it up in m_ends. A known
// document and a known text are not enough: the two may not occur together, so the last search can
// still find nothing.
std::optional<std::size_t> JudgeComparison::rankOf(const SegmentEnd& end) const {
  const auto document = std::lower_bound(m_documents.begin(), m_documents.end(), end.document);
  if (document == m_documents.end() || *document != end.document) return std::nullopt;
  std::uint64_t low = 0;
  if (end.number > 0) {
    low = static_cast<std::uint32_t>(end.number);
  } else {
    const auto text = std::lower_bound(m_segmentTexts.begin(), m_segmentTexts.end(), end.segment);
    if (text == m_segmentTexts.end() || *text != end.segment) return std::nullopt;
    low = kTextBit | static_cast<std::uint32_t>(text - m_segmentTexts.begin());
  }
  const std::uint64_t key = static_cast<std::uint64_t>(document - m_documents.begin()) << 32 | low;
  const auto found = std::lower_bound(m_ends.begin(), m_ends.end(), key);
  if (found == m_ends.end() || *found != key) return std::nullopt;
  return static_cast<std::size_t>(found - m_ends.begin());
}

// The ends were stored lower rank first, so they form a proper unit without another comparison.
Unit JudgeComparison::unit(std::size_t index) const {
  return {endOf(m_unitEnds[index] >> 32), endOf(m_unitEnds[index] & 0xFFFFFFFFu)};
}

// The list with its strings is made on the first call and kept; call_once lets several threads
// make that first call together. A caller that needs one unit can use unit(index) and spare the
// memory.
const std::vector<Unit>& JudgeComparison::units() const {
  std::call_once(m_unitsMade, [&] {
    m_units.reserve(unitCount());
    for (std::size_t u = 0; u < unitCount(); ++u) m_units.push_back(unit(u));
  });
  return m_units;
}

// Expects the ends in the order Unit::Of gives them; a unit with its ends swapped is not found. An
// end that occurs in no record settles the answer without searching the units.
std::optional<std::size_t> JudgeComparison::findUnit(const Unit& unit) const {
  const std::optional<std::size_t> first = rankOf(unit.first), second = rankOf(unit.second);
  if (!first || !second) return std::nullopt;
  const std::uint64_t key = static_cast<std::uint64_t>(*first) << 32 | *second;
  const auto found = std::lower_bound(m_unitEnds.begin(), m_unitEnds.end(), key);
  if (found == m_unitEnds.end() || *found != key) return std::nullopt;
  return static_cast<std::size_t>(found - m_unitEnds.begin());
}

std::span<const RecordedType> JudgeComparison::recorded(std::size_t unit, std::size_t judge) const {
  // Ranges lie unit by unit and, within a unit, judge by judge: with 3 judges, judge 1 on unit 2
  // has slot 7 and its types run from m_starts[7] up to m_starts[8]. The span is a view into
  // m_recorded, sorted by type with one entry per type.
  const std::size_t at = unit * judgeCount() + judge;
  return std::span<const RecordedType>(m_recorded).subspan(m_starts[at], m_starts[at + 1] - m_starts[at]);
}

std::vector<std::string> JudgeComparison::typesOf(std::size_t unit, std::size_t judge) const {
  std::vector<std::string> names;
  for (const RecordedType& recorded : recorded(unit, judge)) names.push_back(m_types[recorded.type]);
  return names;
}

namespace {

// Comparing position by position is enough for equal sets, because each judge's entries are sorted
// by type and hold a type once.
bool sameTypes(std::span<const RecordedType> a, std::span<const RecordedType> b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                    [](const RecordedType& x, const RecordedType& y) { return x.type == y.type; });
}

bool sameRecords(std::span<const RecordedType> a, std::span<const RecordedType> b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const RecordedType& x, const RecordedType& y) {
    return x.type == y.type && x.forward == y.forward && x.backward == y.backward;
  });
}

}  // namespace

// Comparing the others with judge 0 is enough: if all equal the first, they equal one another.
bool JudgeComparison::typesDiffer(std::size_t unit) const {
  for (std::size_t j = 1; j < judgeCount(); ++j)
    if (!sameTypes(recorded(unit, 0), recorded(unit, j))) return true;
  return false;
}

bool JudgeComparison::recordsDiffer(std::size_t unit) const {
  for (std::size_t j = 1; j < judgeCount(); ++j)
    if (!sameRecords(recorded(unit, 0), recorded(unit, j))) return true;
  return false;
}

// The binary search needs the cells sorted by row and then column, as figures() builds them. A
// pair that did not occur has no cell and counts as 0.
std::size_t ConfusionTable::count(std::size_t row, std::size_t column) const {
  const ConfusionCell key{row, column, 0};
  const auto found =
      std::lower_bound(cells.begin(), cells.end(), key, [](const ConfusionCell& a, const ConfusionCell& b) {
        return std::tie(a.row, a.column) < std::tie(b.row, b.column);
      });
  return found != cells.end() && found->row == row && found->column == column ? found->units : 0;
}

// The unrecorded units are ones on which no judge recorded anything; they enter by number alone,
// as units on which all judges agree on "no relation". They raise the observed agreement and also
// shift the agreement expected by chance.
AgreementFigures JudgeComparison::figures(std::size_t unrecordedUnits) const {
  const std::size_t n = judgeCount(), unitTotal = unitCount(), allUnits = unitTotal + unrecordedUnits;
  AgreementFigures figures;
  std::vector<std::size_t> categories(n);

  // One row per type. Only the units on which some judge recorded the type are visited; on
  // every other unit each judge rated the type 0, and those units are added in one step.
  std::vector<KappaTally> tallies(m_types.size(), KappaTally(n, 2));
  std::vector<std::size_t> visited(m_types.size());
  figures.types.resize(m_types.size());
  for (std::size_t t = 0; t < m_types.size(); ++t) {
    figures.types[t].type = m_types[t];
    figures.types[t].judgeCounts.assign(n, 0);
  }
  std::vector<std::uint32_t> unitTypes;
  for (std::size_t u = 0; u < unitTotal; ++u) {
    unitTypes.clear();
    for (std::size_t j = 0; j < n; ++j)
      for (const RecordedType& r : recorded(u, j)) unitTypes.push_back(r.type);
    std::sort(unitTypes.begin(), unitTypes.end());
    // A type that several judges recorded must be visited once per unit, or the unit would be
    // tallied twice for it.
    unitTypes.erase(std::unique(unitTypes.begin(), unitTypes.end()), unitTypes.end());
    for (std::uint32_t t : unitTypes) {
      AgreementRow& row = figures.types[t];
      for (std::size_t j = 0; j < n; ++j) {
        const auto types = recorded(u, j);
        // Category 1 if the judge recorded the type in whatever direction, 0 if not; direction
        // plays no part in the kappas.
        categories[j] = std::any_of(types.begin(), types.end(), [&](const RecordedType& r) { return r.type == t; });
        row.judgeCounts[j] += categories[j];
      }
      tallies[t].addUnit(categories);
      ++visited[t];
    }
  }
  for (std::size_t t = 0; t < m_types.size(); ++t) {
    // With 10 units, 4 unrecorded ones and a type seen on 3 units, 11 units are added here, so
    // every type is rated over the same 14 units.
    tallies[t].addUnitsOfCategoryZero(allUnits - visited[t]);
    tallies[t].fill(figures.types[t]);
  }
  tallies = {};

  // Categories of the "any type" row: each distinct set of types, the empty set first.
  std::map<std::vector<std::uint32_t>, std::size_t> setCategory{{{}, 0}};
  std::vector<std::uint32_t> set;
  AgreementRow& any = figures.anyType;
  any.judgeCounts.assign(n, 0);
  KappaTally anyTally(n, 1);
  // For the kappa of every pair of judges: each judge's units per category, and the units on
  // which each pair agrees (pair i < j at i * n + j).
  std::vector<std::vector<std::size_t>> judgeTotals(n);
  std::vector<std::size_t> pairAgreeing(n * n);
  figures.coverage.assign(n, JudgeCoverage{});
  for (std::size_t u = 0; u < unitTotal; ++u) {
    for (std::size_t j = 0; j < n; ++j) {
      set.clear();
      const auto types = recorded(u, j);
      for (const RecordedType& r : types) {
        set.push_back(r.type);
        // A type recorded in both directions counts as two records, while a repeated record,
        // folded together in fillUnits, counts once.
        figures.coverage[j].records += std::size_t{r.forward} + std::size_t{r.backward};
      }
      // A set seen before keeps its number and a new one gets the next: after the empty set (0),
      // the sets {2} and {2, 5} become 1 and 2. This works as the types come sorted, so equal sets
      // are equal vectors. Two judges then agree on a unit exactly when their numbers are equal.
      categories[j] = setCategory.try_emplace(set, setCategory.size()).first->second;
      any.judgeCounts[j] += !set.empty();
      if (judgeTotals[j].size() <= categories[j]) judgeTotals[j].resize(categories[j] + 1);
      ++judgeTotals[j][categories[j]];
    }
    for (std::size_t a = 0; a < n; ++a)
      for (std::size_t b = a + 1; b < n; ++b) pairAgreeing[a * n + b] += categories[a] == categories[b];
    anyTally.addUnit(categories);
  }
  // The unrecorded units: the empty set from everyone.
  anyTally.addUnitsOfCategoryZero(unrecordedUnits);
  anyTally.fill(any);
  for (std::size_t j = 0; j < n; ++j) {
    JudgeCoverage& coverage = figures.coverage[j];
    coverage.units = allUnits;
    coverage.recorded = any.judgeCounts[j];
    if (allUnits > 0) coverage.share = quotient(static_cast<Wide>(coverage.recorded), static_cast<Wide>(allUnits));
    // Brings the judges' totals to one common length, since a judge's vector grew only as far as
    // the highest category that judge used. It also makes entry 0 exist when there are no units at
    // all, which the next line needs.
    judgeTotals[j].resize(setCategory.size());
    judgeTotals[j][0] += unrecordedUnits;
  }
  // Each pair once, in the order (0, 1), (0, 2), (1, 2) for three judges. The unrecorded units
  // count as agreement: 6 agreeing of 8 units with 2 unrecorded ones makes 8 of 10.
  for (std::size_t a = 0; a < n; ++a)
    for (std::size_t b = a + 1; b < n; ++b)
      figures.judgePairs.push_back(
          {a, b, allUnits,
           cohenOf(allUnits, pairAgreeing[a * n + b] + unrecordedUnits, judgeTotals[a], judgeTotals[b])});

  // Direction is compared only on units where every judge recorded exactly one type and the same
  // one, so that a disagreement on type is not counted again here. A judge with both directions
  // agrees only with others who also have both.
  DirectionAgreement& direction = figures.direction;
  for (std::size_t u = 0; u < unitTotal; ++u) {
    const auto first = recorded(u, 0);
    bool oneType = first.size() == 1, sameDirections = true;
    for (std::size_t j = 1; j < n && oneType; ++j) {
      const auto other = recorded(u, j);
      oneType = other.size() == 1 && other[0].type == first[0].type;
      sameDirections = sameDirections && oneType && sameRecords(first, other);
    }
    if (!oneType) continue;
    ++direction.units;
    direction.agreeing += sameDirections;
  }
  if (direction.units > 0)
    direction.share = quotient(static_cast<Wide>(direction.agreeing), static_cast<Wide>(direction.units));

  // The table pairs one type of judge 0 (row) with one of judge 1 (column), so units on which
  // either recorded no type or several are left out, and confusion.units counts just the units
  // that remain.
  if (n == 2) {
    std::vector<std::pair<std::uint32_t, std::uint32_t>> pairs;
    std::vector<std::uint32_t> used;
    for (std::size_t u = 0; u < unitTotal; ++u) {
      const auto a = recorded(u, 0), b = recorded(u, 1);
      if (a.size() != 1 || b.size() != 1) continue;
      pairs.emplace_back(a[0].type, b[0].type);
      used.push_back(a[0].type);
      used.push_back(b[0].type);
    }
    std::sort(used.begin(), used.end());
    used.erase(std::unique(used.begin(), used.end()), used.end());
    std::sort(pairs.begin(), pairs.end());
    ConfusionTable confusion;
    for (std::uint32_t t : used) confusion.types.push_back(m_types[t]);
    // The position of a type among the types used in the table, which can be fewer than all types:
    // if types 0 and 2 are used, type 2 gets place 1.
    auto place = [&](std::uint32_t t) {
      return static_cast<std::size_t>(std::lower_bound(used.begin(), used.end(), t) - used.begin());
    };
    // Equal pairs stand next to each other after the sort, so each run becomes a cell: (0, 0), (0,
    // 0), (0, 2) give a cell of 2 units at (0, 0) and one of 1 unit at (0, 1). Places rise with
    // the types, so the cells come out in the order ConfusionTable::count searches.
    for (std::size_t k = 0; k < pairs.size();) {
      std::size_t run = 1;
      while (k + run < pairs.size() && pairs[k + run] == pairs[k]) ++run;
      confusion.cells.push_back({place(pairs[k].first), place(pairs[k].second), run});
      k += run;
    }
    confusion.units = pairs.size();
    figures.confusion = std::move(confusion);
  }
  return figures;
}

}  // namespace velnor
