/*
 * Compares the relation records of two or more judges and works out how far they agree. Texts are
 * first brought to one encoding and parsed; the constructor of JudgeComparison then groups the
 * records into units, two segment ends regardless of direction, and lays out each judge's types
 * per unit in one flat sorted array. The figures, the consensus and the difference checks read
 * that array through recorded() and rely on its order. Kappas come from integer sums, gathered by
 * KappaTally or straight from a table of counts, and end in the same two functions, fleissOf and
 * cohenOf.
 */
#include "core/agreement.h"

#include <algorithm>
#include <map>
#include <stdexcept>
#include <tuple>
#include <unordered_map>
#include <unordered_set>
#include <utility>

namespace velnor {

namespace {

// Kappas are worked out as one quotient of exact integers, so that perfect agreement gives
// exactly 1 and agreement at chance level exactly 0. The products outgrow 64 bits for some
// hundred million ratings; GCC's 128-bit integers hold them.
using Wide = __int128;

// The only rounding is in the last steps: equal integers convert to equal values and give exactly
// 1, and a numerator of 0 gives exactly 0. The denominator must not be 0.
double quotient(Wide numerator, Wide denominator) {
  return static_cast<double>(static_cast<long double>(numerator) / static_cast<long double>(denominator));
}

// Fleiss' kappa from its sums: units N, raters n, sumSquares = sum over units and categories of
// n_ij squared, totals[j] = sum over units of n_ij.
Agreement fleissOf(std::size_t units, std::size_t raters, Wide sumSquares, std::span<const std::size_t> totals) {
  // Without units there is nothing to divide by, so the default Agreement is returned. The raters
  // must be at least 2, because n - 1 is a divisor below.
  if (units == 0) return {};
  const Wide n = static_cast<Wide>(raters), ratings = static_cast<Wide>(units) * n;
  // Counts the ordered pairs of raters that agree: three raters split 2 and 1 on a unit give 4 + 1
  // - 3 = 2, out of 3 * 2 = 6 possible.
  const Wide pairAgreements = sumSquares - ratings;  // sum over units of (sum_j n_ij^2 - n)
  Wide totalSquares = 0;
  bool oneCategory = false;
  for (std::size_t total : totals) {
    totalSquares += static_cast<Wide>(total) * static_cast<Wide>(total);
    // When all ratings fall in one category the expected agreement is 1 and the divisor of kappa
    // is 0, so kappa is left as it is by default.
    oneCategory = oneCategory || static_cast<Wide>(total) == ratings;
  }
  // Two units and two raters, one unit rated A, A and the other A, B: the squares sum to 6,
  // ratings are 4 and pairAgreements 2, the totals 3 and 1 give 10. Observed is 2/4, expected
  // 10/16, and kappa (2 * 4 - 10) / (16 - 10) = -1/3.
  Agreement agreement;
  agreement.observed = quotient(pairAgreements, ratings * (n - 1));
  agreement.expected = quotient(totalSquares, ratings * ratings);
  // (P - Pe) / (1 - Pe) with P = A / (Nn(n-1)) and Pe = B / (Nn)^2, over one denominator.
  if (!oneCategory)
    agreement.kappa = quotient(pairAgreements * ratings - totalSquares * (n - 1), (n - 1) * (ratings * ratings - totalSquares));
  return agreement;
}

// Cohen's kappa from its sums: units N, units on which the raters agree, and each rater's
// units per category.
Agreement cohenOf(std::size_t units, std::size_t agreeing, std::span<const std::size_t> firstTotals,
                  std::span<const std::size_t> secondTotals) {
  if (units == 0) return {};
  const Wide all = static_cast<Wide>(units);
  Wide chance = 0;  // sum over categories of the two raters' totals multiplied
  bool oneCategory = false;
  for (std::size_t k = 0; k < firstTotals.size(); ++k) {
    chance += static_cast<Wide>(firstTotals[k]) * static_cast<Wide>(secondTotals[k]);
    // Both raters must have put every unit in this category for kappa to have no value. If just
    // one of them did, it is 0: with 4 units all A for the first and 2 A, 2 B for the second,
    // agreeing * all is 8 and so is chance.
    oneCategory = oneCategory || (firstTotals[k] == units && secondTotals[k] == units);
  }
  Agreement agreement;
  agreement.observed = quotient(static_cast<Wide>(agreeing), all);
  agreement.expected = quotient(chance, all * all);
  if (!oneCategory) agreement.kappa = quotient(static_cast<Wide>(agreeing) * all - chance, all * all - chance);
  return agreement;
}

// The sums of both kappas, gathered unit by unit from each rater's category of the unit.
class KappaTally {
 public:
  // Every category number later given to addUnit must be below `categories`, as it indexes these
  // vectors directly.
  KappaTally(std::size_t raters, std::size_t categories)
      : m_raters(raters), m_totals(categories), m_first(categories), m_second(categories) {}

  // Sorts the categories in place.
  void addUnit(std::span<std::size_t> categories) {
    ++m_units;
    // Has to come before the sort, which loses which rater chose which category.
    if (m_raters == 2) {
      m_agreeing += categories[0] == categories[1];
      ++m_first[categories[0]];
      ++m_second[categories[1]];
    }
    std::sort(categories.begin(), categories.end());
    // Takes each run of equal categories as one count: 2, 0, 2 is sorted to 0, 2, 2, whose runs of
    // 1 and 2 add 1 + 4 to the squares, 1 to the total of category 0 and 2 to that of category 2.
    for (std::size_t k = 0; k < categories.size();) {
      std::size_t run = 1;
      while (k + run < categories.size() && categories[k + run] == categories[k]) ++run;
      m_sumSquares += static_cast<Wide>(run) * static_cast<Wide>(run);
      m_totals[categories[k]] += run;
      k += run;
    }
  }

  void fill(AgreementRow& row) const {
    row.units = m_units;
    row.fleiss = fleissOf(m_units, m_raters, m_sumSquares, m_totals);
    // Cohen's kappa is defined for two raters; with more, the row's cohen stays untouched.
    if (m_raters == 2) row.cohen = cohenOf(m_units, m_agreeing, m_first, m_second);
  }

 private:
  std::size_t m_raters;
  std::size_t m_units = 0;
  Wide m_sumSquares = 0;
  std::vector<std::size_t> m_totals;
  std::size_t m_agreeing = 0;
  std::vector<std::size_t> m_first, m_second;
};

}  // namespace

// counts[unit][category] is the number of raters who chose the category. The first unit sets how
// many categories and raters all the others must have, since the formula has one n for all units.
Agreement FleissKappa(const std::vector<std::vector<std::size_t>>& counts) {
  if (counts.empty()) return {};
  const std::size_t categories = counts[0].size();
  std::size_t raters = 0;
  for (std::size_t count : counts[0]) raters += count;
  if (raters < 2) throw std::invalid_argument("Fleiss' kappa needs at least two raters per unit");
  Wide sumSquares = 0;
  std::vector<std::size_t> totals(categories);
  for (const std::vector<std::size_t>& unit : counts) {
    if (unit.size() != categories) throw std::invalid_argument("every unit needs a count for every category");
    std::size_t unitRaters = 0;
    for (std::size_t j = 0; j < categories; ++j) {
      unitRaters += unit[j];
      sumSquares += static_cast<Wide>(unit[j]) * static_cast<Wide>(unit[j]);
      totals[j] += unit[j];
    }
    if (unitRaters != raters) throw std::invalid_argument("every unit needs the same number of raters");
  }
  return fleissOf(counts.size(), raters, sumSquares, totals);
}

// table[a][b] holds the units that the first rater put in a and the second in b. For {3, 1} and
// {0, 2}: 6 units, 5 of them agreeing on the diagonal, row totals 4 and 2, column totals 3 and 3,
// so kappa is (5 * 6 - 18) / (36 - 18) = 2/3.
Agreement CohenKappa(const std::vector<std::vector<std::size_t>>& table) {
  const std::size_t categories = table.size();
  std::size_t units = 0, agreeing = 0;
  std::vector<std::size_t> first(categories), second(categories);
  for (std::size_t a = 0; a < categories; ++a) {
    if (table[a].size() != categories) throw std::invalid_argument("Cohen's kappa needs a square table");
    for (std::size_t b = 0; b < categories; ++b) {
      units += table[a][b];
      first[a] += table[a][b];
      second[b] += table[a][b];
    }
    agreeing += table[a][a];
  }
  return cohenOf(units, agreeing, first, second);
}

SegmentEnd SegmentEnd::Of(std::string_view document, std::string_view segment) {
  // Spellings that SegmentNumber reads as the same number become the same end, because the text is
  // written anew from the number. Where it gives no positive number the text is kept as it stands.
  const int number = SegmentNumber(segment);
  return {std::string(document), number > 0 ? std::to_string(number) : std::string(segment), number};
}

std::strong_ordering operator<=>(const SegmentEnd& a, const SegmentEnd& b) {
  // Documents by name, then numbered segments before the others. Numbers compare as numbers, so 9
  // comes before 10, which as text would be the other way round.
  if (const auto byDocument = a.document <=> b.document; byDocument != 0) return byDocument;
  const bool aNumbered = a.number > 0, bNumbered = b.number > 0;
  if (aNumbered != bNumbered) return aNumbered ? std::strong_ordering::less : std::strong_ordering::greater;
  if (aNumbered) return a.number <=> b.number;
  return a.segment <=> b.segment;
}

Unit Unit::Of(SegmentEnd a, SegmentEnd b) {
  // The smaller end always goes first, so that a record from A to B and one from B to A fall on
  // the same unit.
  if (b < a) std::swap(a, b);
  return {std::move(a), std::move(b)};
}

UnitRelation UnitRelationOf(const ParsedRecord& record) {
  SegmentEnd source = SegmentEnd::Of(record.sourceDocument, record.sourceSegment);
  SegmentEnd target = SegmentEnd::Of(record.targetDocument, record.targetSegment);
  // Worked out before the ends are moved into the unit. A record whose two ends are equal counts
  // as forward.
  const Direction direction = target < source ? Direction::Backward : Direction::Forward;
  return {Unit::Of(std::move(source), std::move(target)), record.type, direction};
}

std::string UnitRelationRecord(const UnitRelation& relation, std::string_view judge) {
  // Undoes UnitRelationOf: for a backward relation the source is the unit's second end.
  const bool forward = relation.direction == Direction::Forward;
  const SegmentEnd& source = forward ? relation.unit.first : relation.unit.second;
  const SegmentEnd& target = forward ? relation.unit.second : relation.unit.first;
  return RelationRecord({source.document, source.segment, target.document, target.segment}, relation.type, judge);
}

std::string RelationsTextOf(std::span<const UnitRelation> relations, std::string_view judge) {
  std::string text;
  for (const UnitRelation& relation : relations) {
    text += UnitRelationRecord(relation, judge);
    text += "\r\n";
  }
  return text;
}

EncodedText FileText(std::string_view fileBytes) {
  // Detected once and returned with the text, so that ParseJudgesTexts can tell which texts need
  // converting.
  const TextEncoding encoding = DetectEncoding(fileBytes);
  return {TextOf(fileBytes, encoding), encoding};
}

JudgesTexts ParseJudgesTexts(std::span<const EncodedText> texts) {
  JudgesTexts parsed;
  // One UTF-8 text is enough to bring all of them to UTF-8. Names are compared byte by byte
  // afterwards, and an accented letter has different bytes in the two encodings.
  if (std::any_of(texts.begin(), texts.end(), [](const EncodedText& t) { return isUtf8(t.encoding); }))
    parsed.encoding = TextEncoding::Utf8;
  for (const EncodedText& text : texts) {
    if (isUtf8(parsed.encoding) && !isUtf8(text.encoding))
      parsed.judges.push_back(ParseRelationsText(FromWindows1252(text.text, parsed.encoding)));
    else
      parsed.judges.push_back(ParseRelationsText(text.text));
  }
  return parsed;
}

JudgeComparison::JudgeComparison(std::span<const RelationsText> judges) {
  if (judges.size() < 2) throw std::invalid_argument("a comparison needs at least two judges");
  const std::size_t n = judges.size();
  for (const RelationsText& judge : judges) {
    JudgeSummary summary;
    summary.records = judge.records.size();
    summary.skippedLines = judge.malformed.size();
    // The set only answers whether a name was seen; the list keeps the names in order of first
    // appearance. Its views point into the caller's records, which outlive it.
    std::unordered_set<std::string_view> seen;
    for (const ParsedRecord& record : judge.records)
      if (seen.insert(record.judge).second) summary.names.push_back(record.judge);
    m_judges.push_back(std::move(summary));
  }
  std::unordered_set<std::string_view> types;
  for (const RelationsText& judge : judges)
    for (const ParsedRecord& record : judge.records) types.insert(record.type);
  m_types.assign(types.begin(), types.end());
  // Sorted so that a type's index orders like its name and can be found by binary search. Every
  // record's type is in the list, so that search always hits.
  std::sort(m_types.begin(), m_types.end());

  // Every segment end the records name, each once, ranked in end order; the records are then
  // sorted by ranks, which is much cheaper than comparing names for every pair of records.
  std::unordered_map<std::string, std::size_t> endIds;  // document, LF, segment: LF is in no value
  std::vector<SegmentEnd> ends;
  auto endId = [&](const std::string& document, const std::string& segment) {
    // The key is built by the same rule as SegmentEnd::Of, so ends that compare equal share one
    // id.
    const int number = SegmentNumber(segment);
    std::string key = document + '\n' + (number > 0 ? std::to_string(number) : segment);
    // A new end gets the present size of `ends` as its id, which is the place where it is then
    // added.
    const auto [found, added] = endIds.try_emplace(std::move(key), ends.size());
    if (added) ends.push_back(SegmentEnd::Of(document, segment));
    return found->second;
  };
  struct Entry {
    std::size_t first, second;  // ranks of the unit's ends
    std::size_t judge, type;
    bool backward;
  };
  std::vector<Entry> entries;
  for (std::size_t j = 0; j < n; ++j)
    for (const ParsedRecord& record : judges[j].records) {
      const std::size_t source = endId(record.sourceDocument, record.sourceSegment);
      const std::size_t target = endId(record.targetDocument, record.targetSegment);
      const std::size_t type =
          static_cast<std::size_t>(std::lower_bound(m_types.begin(), m_types.end(), record.type) - m_types.begin());
      // At this point first and second are still the ids of source and target; the loop after the
      // sort of the ends replaces them with ranks and sets backward.
      entries.push_back({source, target, j, type, false});
    }
  std::vector<std::size_t> order(ends.size()), rank(ends.size());
  for (std::size_t k = 0; k < order.size(); ++k) order[k] = k;
  std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return ends[a] < ends[b]; });
  // rank is the inverse of order. Ends met as B, C, A give order 2, 0, 1 and rank 1, 2, 0.
  for (std::size_t k = 0; k < order.size(); ++k) rank[order[k]] = k;
  for (Entry& entry : entries) {
    const std::size_t source = rank[entry.first], target = rank[entry.second];
    entry.backward = target < source;
    entry.first = std::min(source, target);
    entry.second = std::max(source, target);
  }
  // Puts together the records of a unit, within it those of a judge, and within those the ones of
  // the same type, which the loop below relies on to merge them in one pass.
  std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
    return std::tie(a.first, a.second, a.judge, a.type) < std::tie(b.first, b.second, b.judge, b.type);
  });

  // One round per unit. The inner loops take all entries of the unit, as they are sorted by judge
  // and each judge's number is below n, so k moves on every time.
  for (std::size_t k = 0; k < entries.size();) {
    const std::size_t first = entries[k].first, second = entries[k].second;
    for (std::size_t j = 0; j < n; ++j) {
      // Written for each judge, also one with no record on the unit, whose range is then empty.
      // This keeps the index unit * judges + judge valid.
      m_starts.push_back(m_recorded.size());
      for (; k < entries.size() && entries[k].judge == j && entries[k].first == first && entries[k].second == second;
           ++k) {
        // A repeated type only sets a direction flag on the entry already there. The first test
        // keeps a judge's first type from being merged into the last one of the judge before.
        if (m_recorded.size() == m_starts.back() || m_recorded.back().type != entries[k].type)
          m_recorded.push_back({entries[k].type, false, false});
        (entries[k].backward ? m_recorded.back().backward : m_recorded.back().forward) = true;
      }
    }
    // A rank leads back to its end through order. Units are added in ascending order, which
    // findUnit needs for its binary search.
    m_units.push_back({ends[order[first]], ends[order[second]]});
  }
  // A closing entry, so that the last judge of the last unit has an end as well: 2 units and 2
  // judges make 5 starts.
  m_starts.push_back(m_recorded.size());
}

std::optional<std::size_t> JudgeComparison::findUnit(const Unit& unit) const {
  // Expects a unit with its ends in the order Unit::Of gives; with the ends swapped it would not
  // be found.
  const auto found = std::lower_bound(m_units.begin(), m_units.end(), unit);
  if (found == m_units.end() || *found != unit) return std::nullopt;
  return static_cast<std::size_t>(found - m_units.begin());
}

std::span<const RecordedType> JudgeComparison::recorded(std::size_t unit, std::size_t judge) const {
  // With 2 judges, unit 3 and judge 1 give at = 7, and the types lie from m_starts[7] up to
  // m_starts[8]. Both indices must be in range; they are not checked.
  const std::size_t at = unit * judgeCount() + judge;
  return std::span<const RecordedType>(m_recorded).subspan(m_starts[at], m_starts[at + 1] - m_starts[at]);
}

std::vector<std::string> JudgeComparison::typesOf(std::size_t unit, std::size_t judge) const {
  std::vector<std::string> names;
  // The range is evaluated before the loop variable exists, so recorded(unit, judge) here is still
  // the method.
  for (const RecordedType& recorded : recorded(unit, judge)) names.push_back(m_types[recorded.type]);
  return names;
}

namespace {

bool sameTypes(std::span<const RecordedType> a, std::span<const RecordedType> b) {
  // Both spans are sorted by type with no type twice, so comparing place by place compares the
  // sets; different lengths are unequal.
  return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                    [](const RecordedType& x, const RecordedType& y) { return x.type == y.type; });
}

bool sameRecords(std::span<const RecordedType> a, std::span<const RecordedType> b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const RecordedType& x, const RecordedType& y) {
    return x.type == y.type && x.forward == y.forward && x.backward == y.backward;
  });
}

}  // namespace

bool JudgeComparison::typesDiffer(std::size_t unit) const {
  // Comparing with the first judge is enough: if all equal the first, they equal each other. A
  // judge without records differs from one who has some.
  for (std::size_t j = 1; j < judgeCount(); ++j)
    if (!sameTypes(recorded(unit, 0), recorded(unit, j))) return true;
  return false;
}

bool JudgeComparison::recordsDiffer(std::size_t unit) const {
  for (std::size_t j = 1; j < judgeCount(); ++j)
    if (!sameRecords(recorded(unit, 0), recorded(unit, j))) return true;
  return false;
}

AgreementFigures JudgeComparison::figures() const {
  const std::size_t n = judgeCount();
  AgreementFigures figures;
  std::vector<std::size_t> categories(n);

  for (std::size_t t = 0; t < m_types.size(); ++t) {
    AgreementRow row;
    row.type = m_types[t];
    row.judgeCounts.assign(n, 0);
    // Two categories, 1 for having used the type and 0 for not. A unit where no judge used this
    // type but some other was recorded still counts, as agreement on 0.
    KappaTally tally(n, 2);
    for (std::size_t u = 0; u < m_units.size(); ++u) {
      for (std::size_t j = 0; j < n; ++j) {
        const auto types = recorded(u, j);
        categories[j] = std::any_of(types.begin(), types.end(), [&](const RecordedType& r) { return r.type == t; });
        row.judgeCounts[j] += categories[j];
      }
      tally.addUnit(categories);
    }
    tally.fill(row);
    figures.types.push_back(std::move(row));
  }

  // Categories of the "any type" row: each distinct set of types, the empty set first.
  std::map<std::vector<std::size_t>, std::size_t> setCategory{{{}, 0}};
  // Kept for a second pass because the tally needs the number of categories at its start, which is
  // known only when every set has been seen.
  std::vector<std::size_t> unitCategories(m_units.size() * n);  // unit by unit, judge by judge
  std::vector<std::size_t> set;
  AgreementRow& any = figures.anyType;
  any.judgeCounts.assign(n, 0);
  for (std::size_t u = 0; u < m_units.size(); ++u)
    for (std::size_t j = 0; j < n; ++j) {
      set.clear();
      for (const RecordedType& r : recorded(u, j)) set.push_back(r.type);
      // The size is taken before the insertion, so a new set gets the next free number: {} is 0,
      // then perhaps {2} is 1 and {2, 5} is 2. Types come sorted, so equal sets are equal keys.
      unitCategories[u * n + j] = setCategory.try_emplace(set, setCategory.size()).first->second;
      any.judgeCounts[j] += !set.empty();
    }
  KappaTally anyTally(n, setCategory.size());
  for (std::size_t u = 0; u < m_units.size(); ++u) anyTally.addUnit(std::span(unitCategories).subspan(u * n, n));
  anyTally.fill(any);

  DirectionAgreement& direction = figures.direction;
  for (std::size_t u = 0; u < m_units.size(); ++u) {
    const auto first = recorded(u, 0);
    // Directions are compared only where every judge recorded exactly one type and all the same
    // one. A judge who recorded it both ways agrees only with others who did so too.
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

  if (n == 2) {
    std::vector<std::pair<std::size_t, std::size_t>> pairs;
    std::vector<std::size_t> used;
    for (std::size_t u = 0; u < m_units.size(); ++u) {
      const auto a = recorded(u, 0), b = recorded(u, 1);
      // With several types from a judge there is no telling which of them stands against which of
      // the other's, so such units stay out of the table.
      if (a.size() != 1 || b.size() != 1) continue;
      pairs.emplace_back(a[0].type, b[0].type);
      used.push_back(a[0].type);
      used.push_back(b[0].type);
    }
    // Rows and columns are the types that either judge used in those units, in name order. Used 4,
    // 1, 4 becomes 1, 4, and place(4) is 1.
    std::sort(used.begin(), used.end());
    used.erase(std::unique(used.begin(), used.end()), used.end());
    ConfusionTable confusion;
    for (std::size_t t : used) confusion.types.push_back(m_types[t]);
    confusion.counts.assign(used.size(), std::vector<std::size_t>(used.size()));
    auto place = [&](std::size_t t) {
      return static_cast<std::size_t>(std::lower_bound(used.begin(), used.end(), t) - used.begin());
    };
    for (const auto& [a, b] : pairs) ++confusion.counts[place(a)][place(b)];
    confusion.units = pairs.size();
    figures.confusion = std::move(confusion);
  }
  return figures;
}

Consensus JudgeComparison::consensus() const {
  const std::size_t n = judgeCount();
  Consensus consensus;
  std::vector<std::size_t> votes;  // type * 2, plus 1 for backward: sorted, they give the file's order
  for (std::size_t u = 0; u < m_units.size(); ++u) {
    votes.clear();
    for (std::size_t j = 0; j < n; ++j)
      for (const RecordedType& r : recorded(u, j)) {
        // A judge gives at most one vote per type and direction, as repeated records were merged,
        // so the length of a run is a number of judges. Type 3 forward is vote 6, backward 7.
        if (r.forward) votes.push_back(r.type * 2);
        if (r.backward) votes.push_back(r.type * 2 + 1);
      }
    std::sort(votes.begin(), votes.end());
    for (std::size_t k = 0; k < votes.size();) {
      std::size_t run = 1;
      while (k + run < votes.size() && votes[k + run] == votes[k]) ++run;
      // More than half of the judges make a record and exactly half a tie: of 4 judges 3 or 2, of
      // 3 judges 2 make a record and 1 is dropped. If one of two judges says forward and the other
      // backward, both go to the ties.
      if (2 * run >= n) {
        UnitRelation relation{m_units[u], m_types[votes[k] / 2], votes[k] % 2 ? Direction::Backward : Direction::Forward};
        (2 * run > n ? consensus.records : consensus.ties).push_back(std::move(relation));
      }
      k += run;
    }
  }
  return consensus;
}

}  // namespace velnor
