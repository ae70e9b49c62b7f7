#include "core/agreement/projectagreement.h"

#include "core/agreement/kappasums.h"
#include "core/relations/pairrecords.h"

namespace velnor {

namespace {

// Krippendorff's alpha over `categories` categories, category(rating) being a rating's.
template <typename Category>
std::optional<double> alphaOf(const Ratings& ratings, std::size_t categories, Category category) {
  std::vector<std::vector<std::size_t>> counts;
  counts.reserve(ratings.units.size());
  for (const auto& unit : ratings.units) {
    counts.emplace_back(categories);
    for (const Rating& rating : unit) ++counts.back()[category(rating)];
  }
  return krippendorffAlpha(counts);
}

}  // namespace

bool someJudgeFinished(const ClusterFiles& files, const std::string& first, const std::string& second) {
  for (const ClusterJudge& judge : files.judges)
    if (judge.finished.count({first, second}) > 0) return true;
  return false;
}

Ratings ProjectRatings::ratePair(const ProjectCluster& cluster, const ClusterFiles& files, std::size_t a, std::size_t b,
                                 const CandidateList& candidates) {
  const std::string& first = cluster.documents[a].name;
  const std::string& second = cluster.documents[b].name;
  std::vector<const ClusterJudge*> finishers;
  for (const ClusterJudge& judge : files.judges)
    if (judge.finished.count({first, second}) > 0) finishers.push_back(&judge);
  Ratings ratings;
  if (finishers.empty()) return ratings;
  // The units, each with every finishing judge's set of types on it.
  const int n1 = files.texts[a].segments.count(), n2 = files.texts[b].segments.count();
  std::map<std::pair<int, int>, std::vector<std::set<std::string>>> units;
  candidates.forEach([&](int i, int j) { units[{i, j}].resize(finishers.size()); });
  for (const ClusterJudge& judge : files.judges)
    for (const ParsedRecord& record : judge.records.records)
      if (const auto pair = PairOfRecord(record, first, second))
        if (pair->first >= 1 && pair->first <= n1 && pair->second >= 1 && pair->second <= n2)
          units[*pair].resize(finishers.size());
  // The finishing judges' records on the units, for the direction figure.
  std::vector<RelationsText> onUnits(finishers.size());
  for (std::size_t k = 0; k < finishers.size(); ++k)
    for (const ParsedRecord& record : finishers[k]->records.records)
      if (const auto pair = PairOfRecord(record, first, second)) {
        const auto unit = units.find(*pair);
        if (unit == units.end()) continue;
        unit->second[k].insert(record.type);
        onUnits[k].records.push_back(record);
      }
  if (finishers.size() >= 2) {
    const DirectionAgreement direction = JudgeComparison(onUnits).figures().direction;
    ratings.directionUnits = direction.units;
    ratings.directionAgreeing = direction.agreeing;
  }
  std::vector<std::size_t> finisherIndex;
  for (const ClusterJudge* judge : finishers) {
    const auto [at, added] = m_judgeIndex.try_emplace(judge->name, m_judges.size());
    if (added) m_judges.push_back(judge->name);
    finisherIndex.push_back(at->second);
  }
  for (const auto& [pair, judgesSets] : units) {
    std::vector<Rating> unit;
    for (std::size_t k = 0; k < judgesSets.size(); ++k)
      unit.push_back({finisherIndex[k], m_sets.try_emplace(judgesSets[k], m_sets.size()).first->second});
    ratings.units.push_back(std::move(unit));
  }
  ratings.judgesRating = finishers.size();
  return ratings;
}

std::optional<double> ProjectRatings::alpha(const Ratings& ratings) const {
  return alphaOf(ratings, m_sets.size(), [](const Rating& rating) { return rating.category; });
}

ScopeFigures ProjectRatings::figures(const Ratings& ratings) const {
  // The types of each set, by its index.
  std::vector<const std::set<std::string>*> typesOf(m_sets.size());
  for (const auto& [types, index] : m_sets) typesOf[index] = &types;
  ScopeFigures figures;
  figures.direction.units = ratings.directionUnits;
  figures.direction.agreeing = ratings.directionAgreeing;
  if (ratings.directionUnits > 0)
    figures.direction.share = kappa::quotient(static_cast<kappa::Wide>(ratings.directionAgreeing),
                                              static_cast<kappa::Wide>(ratings.directionUnits));
  std::map<std::string, JudgeUnitShare> coverage;  // by name
  // Each two judges' categories on the units both rated, the judge whose name sorts first first.
  std::map<std::pair<std::size_t, std::size_t>, std::vector<std::pair<std::size_t, std::size_t>>> both;
  std::set<std::size_t> categories;
  for (const auto& unit : ratings.units)
    for (std::size_t k = 0; k < unit.size(); ++k) {
      JudgeUnitShare& judge = coverage[m_judges[unit[k].judge]];
      judge.judge = unit[k].judge;
      ++judge.units;
      judge.recorded += unit[k].category != 0;
      categories.insert(unit[k].category);
      for (std::size_t l = k + 1; l < unit.size(); ++l) {
        const Rating* x = &unit[k];
        const Rating* y = &unit[l];
        if (m_judges[y->judge] < m_judges[x->judge]) std::swap(x, y);
        both[{x->judge, y->judge}].emplace_back(x->category, y->category);
      }
    }
  for (auto& [name, judge] : coverage) {
    judge.share = static_cast<double>(judge.recorded) / static_cast<double>(judge.units);
    figures.coverage.push_back(judge);
  }
  // Every two of them, also two who rated no unit in common (no figures then).
  for (std::size_t x = 0; x < figures.coverage.size(); ++x)
    for (std::size_t y = x + 1; y < figures.coverage.size(); ++y) {
      const std::size_t first = figures.coverage[x].judge, second = figures.coverage[y].judge;
      const auto shared = both.find({first, second});
      if (shared == both.end()) {
        figures.pairs.push_back({first, second, 0, {}});
      } else {
        figures.pairs.push_back({first, second, shared->second.size(), cohenKappaOfRatings(shared->second)});
      }
    }
  // Per type, a judge's rating is whether the judge's set of types holds it.
  std::set<std::string> types;
  for (std::size_t category : categories) types.insert(typesOf[category]->begin(), typesOf[category]->end());
  for (const std::string& type : types)
    figures.types.emplace_back(type, alphaOf(ratings, 2, [&](const Rating& rating) {
                                 return typesOf[rating.category]->count(type) > 0 ? 1 : 0;
                               }));
  return figures;
}

}  // namespace velnor
