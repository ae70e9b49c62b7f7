// The sums the kappas and alpha are worked out from, shared by the kappa functions and the
// figures of a comparison. Internal to the agreement code.
#pragma once

#include <algorithm>
#include <cstddef>
#include <map>
#include <optional>
#include <span>
#include <vector>

#include "core/agreement/agreement.h"

namespace velnor::kappa {

// Kappas are worked out as one quotient of exact integers, so that perfect agreement gives
// exactly 1 and agreement at chance level exactly 0. The products outgrow 64 bits for some
// hundred million ratings; GCC's 128-bit integers hold them.
using Wide = __int128;

double quotient(Wide numerator, Wide denominator);

// Fleiss' kappa from its sums: units N, raters n, sumSquares = sum over units and categories of
// n_ij squared, totals[j] = sum over units of n_ij.
Agreement fleissOf(std::size_t units, std::size_t raters, Wide sumSquares, std::span<const std::size_t> totals);

// Nominal alpha of units each rated by all `raters`, from the same sums as fleissOf.
std::optional<double> alphaOf(std::size_t units, std::size_t raters, Wide sumSquares,
                              std::span<const std::size_t> totals);

// Nominal alpha of units rated by any number of raters, from its sums over the units with two
// ratings or more: per number of ratings m, the sum over its units and categories of
// n_uc(n_uc-1); per category, its values n_c; and all the values.
std::optional<double> krippendorffOf(const std::map<std::size_t, Wide>& within, std::span<const Wide> totals,
                                     Wide values);

// Cohen's kappa from its sums: units N, units on which the raters agree, and each rater's
// units per category.
Agreement cohenOf(std::size_t units, std::size_t agreeing, std::span<const std::size_t> firstTotals,
                  std::span<const std::size_t> secondTotals);

// The sums of both kappas, gathered unit by unit from each rater's category of the unit.
class KappaTally {
 public:
  KappaTally(std::size_t raters, std::size_t categories)
      : m_raters(raters), m_totals(categories), m_first(categories), m_second(categories) {}

  // Sorts the categories in place. A category past those the tally was made for adds one.
  void addUnit(std::span<std::size_t> categories) {
    for (std::size_t category : categories)
      if (category >= m_totals.size()) {
        m_totals.resize(category + 1);
        m_first.resize(category + 1);
        m_second.resize(category + 1);
      }
    ++m_units;
    if (m_raters == 2) {
      m_agreeing += categories[0] == categories[1];
      ++m_first[categories[0]];
      ++m_second[categories[1]];
    }
    std::sort(categories.begin(), categories.end());
    for (std::size_t k = 0; k < categories.size();) {
      std::size_t run = 1;
      while (k + run < categories.size() && categories[k + run] == categories[k]) ++run;
      m_sumSquares += static_cast<Wide>(run) * static_cast<Wide>(run);
      m_totals[categories[k]] += run;
      k += run;
    }
  }

  // Units on which every rater chose category 0, as that many addUnit calls would add them.
  void addUnitsOfCategoryZero(std::size_t units) {
    if (units == 0) return;
    m_units += units;
    if (m_raters == 2) {
      m_agreeing += units;
      m_first[0] += units;
      m_second[0] += units;
    }
    m_sumSquares += static_cast<Wide>(units) * static_cast<Wide>(m_raters) * static_cast<Wide>(m_raters);
    m_totals[0] += units * m_raters;
  }

  void fill(AgreementRow& row) const {
    row.units = m_units;
    row.fleiss = fleissOf(m_units, m_raters, m_sumSquares, m_totals);
    if (m_raters == 2) row.cohen = cohenOf(m_units, m_agreeing, m_first, m_second);
    row.alpha = alphaOf(m_units, m_raters, m_sumSquares, m_totals);
  }

 private:
  std::size_t m_raters;
  std::size_t m_units = 0;
  Wide m_sumSquares = 0;
  std::vector<std::size_t> m_totals;
  std::size_t m_agreeing = 0;
  std::vector<std::size_t> m_first, m_second;
};

}  // namespace velnor::kappa
