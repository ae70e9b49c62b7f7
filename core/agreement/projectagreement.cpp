/*
 * Turns what judges recorded on pairs of documents into agreement figures in three steps. ratePair
 * lists the segment pairs to rate and gives each finishing judge a category on each of them, sums
 * reduces those ratings to integers, and figures and alpha work only from the integers. Because
 * the sums are plain additions, RatingSums::add can merge several of them before any quotient is
 * taken. Judges, types and sets of types are numbered in members that grow as ratePair meets them,
 * so ratings and sums have meaning only with the ProjectRatings that numbered them.
 */
#include "core/agreement/projectagreement.h"

#include <algorithm>
#include <cstdint>

#include "core/agreement/kappasums.h"
#include "core/relations/pairrecords.h"

namespace velnor {

// True under the same test by which ratePair picks its finishers, so where this is false ratePair
// returns ratings without units.
bool someJudgeFinished(const ClusterFiles& files, const std::string& first, const std::string& second) {
  for (const ClusterJudge& judge : files.judges)
    if (judge.finished.count({first, second}) > 0) return true;
  return false;
}

// Builds the records of the whole cluster on each call. To rate many pairs of one cluster, call
// recordsByPair once and pass its result to the other overload.
Ratings ProjectRatings::ratePair(const ProjectCluster& cluster, const ClusterFiles& files, std::size_t a, std::size_t b,
                                 const CandidateList& candidates) {
  return ratePair(cluster, files, recordsByPair(cluster, files), a, b, candidates);
}

// Holds one entry per judge, finished or not, in the order of files.judges, because ratePair uses
// a judge's position there as the index here. The names go in by cluster.documents order, which is
// what lets a and b index both.
std::vector<DocumentPairRecords> ProjectRatings::recordsByPair(const ProjectCluster& cluster,
                                                               const ClusterFiles& files) {
  std::vector<std::string> documents;
  for (const ProjectDocument& document : cluster.documents) documents.push_back(document.name);
  std::vector<DocumentPairRecords> records;
  for (const ClusterJudge& judge : files.judges) records.emplace_back(judge.records, documents);
  return records;
}

Ratings ProjectRatings::ratePair(const ProjectCluster& cluster, const ClusterFiles& files,
                                 const std::vector<DocumentPairRecords>& records, std::size_t a, std::size_t b,
                                 const CandidateList& candidates) {
  const std::string& first = cluster.documents[a].name;
  const std::string& second = cluster.documents[b].name;
  std::vector<std::size_t> finishers;  // in files.judges
  for (std::size_t j = 0; j < files.judges.size(); ++j)
    if (files.judges[j].finished.count({first, second}) > 0) finishers.push_back(j);
  Ratings ratings;
  // Returns before any judge, type or set is numbered.
  if (finishers.empty()) return ratings;
  // The units, in order of their segments: the candidates and the pairs any judge recorded.
  const int n1 = files.texts[a].segments.count(), n2 = files.texts[b].segments.count();
  // The first segment takes the upper 32 bits, so sorting the keys sorts by first segment, then
  // second: (2, 3) becomes 2 * 2^32 + 3 = 8589934595. The step through uint32_t keeps a negative j
  // from spreading its sign into the upper half.
  auto keyOf = [](int i, int j) {
    return (static_cast<std::uint64_t>(static_cast<std::uint32_t>(i)) << 32) | static_cast<std::uint32_t>(j);
  };
  std::vector<std::uint64_t> units;
  units.reserve(static_cast<std::size_t>(candidates.size()));
  candidates.forEach([&](int i, int j) { units.push_back(keyOf(i, j)); });
  // Judges who have not finished also add units here, though they rate none. A finisher without a
  // record on such a unit is then counted as having chosen the empty set.
  for (std::size_t j = 0; j < files.judges.size(); ++j)
    for (const DocumentPairRecords::Joining& record : records[j].of(a, b))
      if (record.first >= 1 && record.first <= n1 && record.second >= 1 && record.second <= n2)
        units.push_back(keyOf(record.first, record.second));
  std::sort(units.begin(), units.end());
  // A pair that is both a candidate and recorded, or recorded by several judges, becomes one unit.
  // This needs the sort above, which the binary search below relies on too.
  units.erase(std::unique(units.begin(), units.end()), units.end());
  // Each finishing judge's types on the units, and the judge's records there for the direction
  // figure.
  struct Typed {
    // The finisher is a position in finishers, not in files.judges.
    std::size_t unit, finisher;
    const std::string* type;
  };
  std::vector<Typed> typed;
  std::vector<RelationsText> onUnits(finishers.size());
  for (std::size_t k = 0; k < finishers.size(); ++k) {
    const std::vector<ParsedRecord>& text = files.judges[finishers[k]].records.records;
    for (const DocumentPairRecords::Joining& record : records[finishers[k]].of(a, b)) {
      const std::uint64_t key = keyOf(record.first, record.second);
      const auto unit = std::lower_bound(units.begin(), units.end(), key);
      // Skips records outside the segment range, which the loop above did not make units, unless a
      // candidate has the same key.
      if (unit == units.end() || *unit != key) continue;
      typed.push_back({static_cast<std::size_t>(unit - units.begin()), k, &text[record.record].type});
      onUnits[k].records.push_back(text[record.record]);
    }
  }
  // Unit, then finisher, is the order in which the rating loop below walks, so that one cursor can
  // consume typed from front to back.
  std::sort(typed.begin(), typed.end(), [](const Typed& x, const Typed& y) {
    if (x.unit != y.unit) return x.unit < y.unit;
    if (x.finisher != y.finisher) return x.finisher < y.finisher;
    return *x.type < *y.type;
  });
  if (finishers.size() >= 2) {
    const DirectionAgreement direction = JudgeComparison(onUnits).figures().direction;
    ratings.directionUnits = direction.units;
    ratings.directionAgreeing = direction.agreeing;
  }
  std::vector<std::size_t> finisherIndex;
  for (const std::size_t j : finishers) {
    // A judge is known by name, so the same name in a later call gets the same number.
    const auto [at, added] = m_judgeIndex.try_emplace(files.judges[j].name, m_judges.size());
    if (added) m_judges.push_back(files.judges[j].name);
    finisherIndex.push_back(at->second);
  }
  // Each unit rated by every finishing judge with the set of types the judge recorded there,
  // the sets numbered as they come.
  ratings.units.reserve(units.size());
  std::size_t next = 0;  // in typed
  for (std::size_t u = 0; u < units.size(); ++u) {
    std::vector<Rating>& unit = ratings.units.emplace_back();
    unit.reserve(finishers.size());
    for (std::size_t k = 0; k < finishers.size(); ++k) {
      // Stays 0 when the finisher has no record on the unit, so having recorded nothing counts as
      // a rating and not as a missing value.
      std::size_t category = 0;  // the empty set
      if (next < typed.size() && typed[next].unit == u && typed[next].finisher == k) {
        std::set<std::string> types;
        for (; next < typed.size() && typed[next].unit == u && typed[next].finisher == k; ++next)
          types.insert(*typed[next].type);
        // A new set takes the current size of m_sets as its number and its types go to the back of
        // m_setTypes, so the two must grow together, with the empty set already at 0 in both. A
        // type recorded twice on a unit collapses in the set.
        const auto [set, added] = m_sets.try_emplace(types, m_sets.size());
        if (added) {
          // The set's types, each numbered once.
          std::vector<std::size_t>& numbers = m_setTypes.emplace_back();
          for (const std::string& type : types) {
            const auto [at, newType] = m_typeIndex.try_emplace(type, m_types.size());
            if (newType) m_types.push_back(type);
            numbers.push_back(at->second);
          }
        }
        category = set->second;
      }
      unit.push_back({finisherIndex[k], category});
    }
  }
  ratings.judgesRating = finishers.size();
  return ratings;
}

namespace {

template <typename Key, typename Value>
void addSums(std::map<Key, Value>& into, const std::map<Key, Value>& from) {
  // A key that is new to the target starts from zero.
  for (const auto& [key, value] : from) into[key] += value;
}

// The shorter vector counts as padded with zeros: {1, 2} plus {0, 1, 4} gives {1, 3, 4}.
void addCounts(std::vector<std::size_t>& into, const std::vector<std::size_t>& from) {
  if (into.size() < from.size()) into.resize(from.size());
  for (std::size_t k = 0; k < from.size(); ++k) into[k] += from[k];
}

}  // namespace

// Both sides must come from the same ProjectRatings, since the keys and indexes are its numbers.
// The result equals the sums of both sets of units taken together.
void RatingSums::add(const RatingSums& other) {
  m_units += other.m_units;
  m_directionUnits += other.m_directionUnits;
  m_directionAgreeing += other.m_directionAgreeing;
  addSums(m_sets.within, other.m_sets.within);
  if (m_sets.totals.size() < other.m_sets.totals.size()) m_sets.totals.resize(other.m_sets.totals.size());
  for (std::size_t k = 0; k < other.m_sets.totals.size(); ++k) m_sets.totals[k] += other.m_sets.totals[k];
  m_sets.values += other.m_sets.values;
  addSums(m_unitsByRatings, other.m_unitsByRatings);
  for (const auto& [judge, coverage] : other.m_judges) {
    Coverage& into = m_judges[judge];
    into.units += coverage.units;
    into.recorded += coverage.recorded;
  }
  for (const auto& [judges, pair] : other.m_pairs) {
    PairSums& into = m_pairs[judges];
    into.units += pair.units;
    into.agreeing += pair.agreeing;
    addCounts(into.first, pair.first);
    addCounts(into.second, pair.second);
  }
  for (const auto& [type, sums] : other.m_types) {
    TypeSums& into = m_types[type];
    addSums(into.within, sums.within);
    into.holding += sums.holding;
  }
}

// Units with a single rating count towards the units and the judges' coverage, but not towards the
// sums for alpha, which needs two values to compare.
RatingSums ProjectRatings::sums(const Ratings& ratings) const {
  using kappa::Wide;
  RatingSums sums;
  sums.m_units = ratings.units.size();
  sums.m_directionUnits = ratings.directionUnits;
  sums.m_directionAgreeing = ratings.directionAgreeing;
  sums.m_sets.totals.resize(m_sets.size());
  std::vector<std::size_t> types;  // those of a unit, each once
  for (const auto& unit : ratings.units) {
    const std::size_t m = unit.size();
    for (std::size_t k = 0; k < m; ++k) {
      RatingSums::Coverage& judge = sums.m_judges[unit[k].judge];
      ++judge.units;
      judge.recorded += unit[k].category != 0;
      for (std::size_t l = k + 1; l < m; ++l) {
        const Rating* x = &unit[k];
        const Rating* y = &unit[l];
        // Orders the two judges by name, so their units meet under one key whichever of them comes
        // first in a unit. figures looks pairs up in the same order.
        if (m_judges[y->judge] < m_judges[x->judge]) std::swap(x, y);
        RatingSums::PairSums& pair = sums.m_pairs[{x->judge, y->judge}];
        ++pair.units;
        pair.agreeing += x->category == y->category;
        // Both vectors grow together because cohenOf reads the second at every index of the first.
        // Categories 0 and 3 need size 4.
        const std::size_t size = std::max(x->category, y->category) + 1;
        if (pair.first.size() < size) {
          pair.first.resize(size);
          pair.second.resize(size);
        }
        ++pair.first[x->category];
        ++pair.second[y->category];
      }
    }
    types.clear();
    for (const Rating& rating : unit)
      for (const std::size_t type : m_setTypes[rating.category])
        if (std::find(types.begin(), types.end(), type) == types.end()) types.push_back(type);
    for (const std::size_t type : types) {
      // The entry is made before the test on m, so a type seen only on units with one rating is
      // still listed in the figures, without an alpha.
      RatingSums::TypeSums& typeSums = sums.m_types[type];
      if (m < 2) continue;
      std::size_t holding = 0;
      for (const Rating& rating : unit) {
        const std::vector<std::size_t>& of = m_setTypes[rating.category];
        holding += std::find(of.begin(), of.end(), type) != of.end();
      }
      const Wide held = static_cast<Wide>(holding), rest = static_cast<Wide>(m - holding), all = static_cast<Wide>(m);
      // Stores the difference from a unit where no judge holds the type, so units without the type
      // need no visit. With m = 3 and one holder it is 0 + 2 - 6 = -4, and figures adds the 6
      // back.
      typeSums.within[m] += held * (held - 1) + rest * (rest - 1) - all * (all - 1);
      typeSums.holding += held;
    }
    if (m < 2) continue;
    // Each category's ratings of the unit, counted once per category.
    Wide& within = sums.m_sets.within[m];
    // A category is counted at its first position in the unit and skipped at later ones.
    // Categories 2, 2, 0 add 2 * 1 for category 2 and 1 * 0 for category 0.
    for (std::size_t k = 0; k < m; ++k) {
      bool counted = false;
      std::size_t n = 0;
      for (std::size_t l = 0; l < m; ++l) {
        if (unit[l].category != unit[k].category) continue;
        if (l < k) counted = true;
        ++n;
      }
      if (counted) continue;
      within += static_cast<Wide>(n) * static_cast<Wide>(n - 1);
      sums.m_sets.totals[unit[k].category] += static_cast<Wide>(n);
    }
    sums.m_sets.values += static_cast<Wide>(m);
    ++sums.m_unitsByRatings[m];
  }
  return sums;
}

std::optional<double> ProjectRatings::alpha(const Ratings& ratings) const { return alpha(sums(ratings)); }

// Empty when no unit had two ratings or when all the values fall in one category, as the
// denominator is then zero.
std::optional<double> ProjectRatings::alpha(const RatingSums& sums) const {
  return kappa::krippendorffOf(sums.m_sets.within, sums.m_sets.totals, sums.m_sets.values);
}

ScopeFigures ProjectRatings::figures(const Ratings& ratings) const { return figures(sums(ratings)); }

ScopeFigures ProjectRatings::figures(const RatingSums& sums) const {
  using kappa::Wide;
  ScopeFigures figures;
  figures.direction.units = sums.m_directionUnits;
  figures.direction.agreeing = sums.m_directionAgreeing;
  if (sums.m_directionUnits > 0)
    figures.direction.share =
        kappa::quotient(static_cast<Wide>(sums.m_directionAgreeing), static_cast<Wide>(sums.m_directionUnits));
  // A judge has an entry only once a unit was counted for it, so the divisor is at least 1.
  for (const auto& [judge, coverage] : sums.m_judges)
    figures.coverage.push_back({judge, coverage.units, coverage.recorded,
                                static_cast<double>(coverage.recorded) / static_cast<double>(coverage.units)});
  // Besides fixing the order of output, sorting by name gives the pairs below the key order that
  // sums used. In another order the lookup would miss pairs that exist.
  std::sort(figures.coverage.begin(), figures.coverage.end(),
            [&](const JudgeUnitShare& x, const JudgeUnitShare& y) { return m_judges[x.judge] < m_judges[y.judge]; });
  // Every two of them, also two who rated no unit in common (no figures then).
  for (std::size_t x = 0; x < figures.coverage.size(); ++x)
    for (std::size_t y = x + 1; y < figures.coverage.size(); ++y) {
      const std::size_t first = figures.coverage[x].judge, second = figures.coverage[y].judge;
      const auto shared = sums.m_pairs.find({first, second});
      if (shared == sums.m_pairs.end()) {
        figures.pairs.push_back({first, second, 0, {}});
      } else {
        const RatingSums::PairSums& pair = shared->second;
        figures.pairs.push_back(
            {first, second, pair.units, kappa::cohenOf(pair.units, pair.agreeing, pair.first, pair.second)});
      }
    }
  // Per type, a judge's rating is whether the judge's set of types holds it: the units that do
  // not hold it put all their values in "no".
  std::vector<std::pair<const std::string*, const RatingSums::TypeSums*>> types;
  for (const auto& [type, typeSums] : sums.m_types) types.emplace_back(&m_types[type], &typeSums);
  // The map runs by type number, which depends on the order types were met in; sorting by name
  // makes the output independent of that.
  std::sort(types.begin(), types.end(), [](const auto& x, const auto& y) { return *x.first < *y.first; });
  for (const auto& [type, typeSums] : types) {
    std::map<std::size_t, Wide> within;
    for (const auto& [m, units] : sums.m_unitsByRatings) {
      const Wide all = static_cast<Wide>(m);
      // Starts as if every unit were unanimous for "no", then adds the stored differences. Two
      // units of 3 ratings start at 2 * 3 * 2 = 12, and one holder on one of them brings that to
      // 8.
      Wide& sum = within[m] = static_cast<Wide>(units) * all * (all - 1);
      if (const auto delta = typeSums->within.find(m); delta != typeSums->within.end()) sum += delta->second;
    }
    // The "no" values are all values less those held, so both totals add up to the values passed
    // along with them.
    const Wide totals[2] = {sums.m_sets.values - typeSums->holding, typeSums->holding};
    figures.types.emplace_back(*type, kappa::krippendorffOf(within, totals, sums.m_sets.values));
  }
  return figures;
}

}  // namespace velnor
