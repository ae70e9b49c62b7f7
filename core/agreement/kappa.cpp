// Fleiss' and Cohen's kappa and Krippendorff's alpha, from counts and from their sums.
#include <algorithm>
#include <map>
#include <stdexcept>
#include <unordered_map>

#include "core/agreement/agreement.h"
#include "core/agreement/kappasums.h"

namespace velnor {

namespace kappa {

double quotient(Wide numerator, Wide denominator) {
  return static_cast<double>(static_cast<long double>(numerator) / static_cast<long double>(denominator));
}

// Fleiss' kappa from its sums: units N, raters n, sumSquares = sum over units and categories of
// n_ij squared, totals[j] = sum over units of n_ij.
Agreement fleissOf(std::size_t units, std::size_t raters, Wide sumSquares, std::span<const std::size_t> totals) {
  if (units == 0) return {};
  const Wide n = static_cast<Wide>(raters), ratings = static_cast<Wide>(units) * n;
  const Wide pairAgreements = sumSquares - ratings;  // sum over units of (sum_j n_ij^2 - n)
  Wide totalSquares = 0;
  bool oneCategory = false;
  for (std::size_t total : totals) {
    totalSquares += static_cast<Wide>(total) * static_cast<Wide>(total);
    oneCategory = oneCategory || static_cast<Wide>(total) == ratings;
  }
  Agreement agreement;
  agreement.observed = quotient(pairAgreements, ratings * (n - 1));
  agreement.expected = quotient(totalSquares, ratings * ratings);
  // (P - Pe) / (1 - Pe) with P = A / (Nn(n-1)) and Pe = B / (Nn)^2, over one denominator.
  if (!oneCategory)
    agreement.kappa =
        quotient(pairAgreements * ratings - totalSquares * (n - 1), (n - 1) * (ratings * ratings - totalSquares));
  return agreement;
}

// Nominal alpha of units each rated by all `raters`, from the same sums as fleissOf. With every
// unit holding the same number of ratings the coincidences have one denominator, so the
// quotient is of exact integers: ((V-1) D - (n-1) S) / ((n-1) (V(V-1) - S)), where V are the
// ratings, D = sum over units and categories of n_uc(n_uc-1), and S = sum over categories of
// n_c(n_c-1).
std::optional<double> alphaOf(std::size_t units, std::size_t raters, Wide sumSquares,
                              std::span<const std::size_t> totals) {
  if (units == 0 || raters < 2) return std::nullopt;
  const Wide n = static_cast<Wide>(raters), values = static_cast<Wide>(units) * n;
  Wide totalSquares = 0;
  for (std::size_t total : totals) totalSquares += static_cast<Wide>(total) * static_cast<Wide>(total);
  const Wide within = sumSquares - values, overall = totalSquares - values;
  const Wide denominator = (n - 1) * (values * (values - 1) - overall);
  if (denominator == 0) return std::nullopt;
  return quotient((values - 1) * within - (n - 1) * overall, denominator);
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
    oneCategory = oneCategory || (firstTotals[k] == units && secondTotals[k] == units);
  }
  Agreement agreement;
  agreement.observed = quotient(static_cast<Wide>(agreeing), all);
  agreement.expected = quotient(chance, all * all);
  if (!oneCategory) agreement.kappa = quotient(static_cast<Wide>(agreeing) * all - chance, all * all - chance);
  return agreement;
}

}  // namespace kappa

using kappa::cohenOf;
using kappa::fleissOf;
using kappa::quotient;
using kappa::Wide;

Agreement fleissKappa(const std::vector<std::vector<std::size_t>>& counts) {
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

std::optional<double> krippendorffAlpha(const std::vector<std::vector<std::size_t>>& counts) {
  if (counts.empty()) return std::nullopt;
  const std::size_t categories = counts.front().size();
  // The coincidences on the diagonal, sum over units of n_uc(n_uc-1) / (m_u-1), gathered as
  // integers by the unit's number of ratings m_u and divided once per m_u.
  std::map<std::size_t, Wide> within;
  std::vector<Wide> totals(categories);
  Wide values = 0;
  for (const auto& unit : counts) {
    if (unit.size() != categories) throw std::invalid_argument("every unit needs the same number of categories");
    std::size_t ratings = 0;
    for (std::size_t c : unit) ratings += c;
    if (ratings < 2) continue;
    Wide& sum = within[ratings];
    for (std::size_t k = 0; k < categories; ++k) {
      sum += static_cast<Wide>(unit[k]) * static_cast<Wide>(unit[k] - (unit[k] > 0));
      totals[k] += static_cast<Wide>(unit[k]);
    }
    values += static_cast<Wide>(ratings);
  }
  return kappa::krippendorffOf(within, totals, values);
}

std::optional<double> kappa::krippendorffOf(const std::map<std::size_t, Wide>& within, std::span<const Wide> totals,
                                            Wide values) {
  Wide overall = 0;
  for (Wide total : totals) overall += total * (total - (total > 0));
  const Wide denominator = values * (values - 1) - overall;
  if (values == 0 || denominator == 0) return std::nullopt;
  if (within.size() == 1) {
    const Wide m = static_cast<Wide>(within.begin()->first);
    return quotient((values - 1) * within.begin()->second - (m - 1) * overall, (m - 1) * denominator);
  }
  long double diagonal = 0;
  for (const auto& [ratings, sum] : within)
    diagonal += static_cast<long double>(sum) / static_cast<long double>(ratings - 1);
  return static_cast<double>((static_cast<long double>(values - 1) * diagonal - static_cast<long double>(overall)) /
                             static_cast<long double>(denominator));
}

Agreement cohenKappa(const std::vector<std::vector<std::size_t>>& table) {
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

Agreement cohenKappaOfRatings(std::span<const std::pair<std::size_t, std::size_t>> ratings) {
  // Each category used, numbered densely, with each rater's units in it.
  std::unordered_map<std::size_t, std::size_t> dense;
  std::vector<std::size_t> first, second;
  std::size_t agreeing = 0;
  auto place = [&](std::size_t category) {
    const auto [at, added] = dense.try_emplace(category, first.size());
    if (added) {
      first.push_back(0);
      second.push_back(0);
    }
    return at->second;
  };
  for (const auto& [a, b] : ratings) {
    const std::size_t x = place(a), y = place(b);
    ++first[x];
    ++second[y];
    agreeing += a == b;
  }
  return cohenOf(ratings.size(), agreeing, first, second);
}

}  // namespace velnor
