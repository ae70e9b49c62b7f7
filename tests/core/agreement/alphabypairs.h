// Krippendorff's alpha worked out the plain way, the oracle of the tests of the kappas and of
// a comparison's figures.
#pragma once

#include <cstddef>
#include <optional>
#include <vector>

namespace velnor::testing {

using Counts = std::vector<std::vector<std::size_t>>;

// Krippendorff's alpha as its definition reads, value pair by value pair: 1 - Do / De, where Do
// counts the ordered pairs of differing values within each unit, weighted 1 / (m_u - 1), over
// the pairable values, and De the ordered pairs of differing values among all pairable values.
// data[u][j] is judge j's category of unit u, -1 where the judge is missing.
inline std::optional<double> alphaByPairs(const std::vector<std::vector<int>>& data) {
  std::vector<int> values;
  double within = 0;
  for (const auto& unit : data) {
    std::vector<int> rated;
    for (int v : unit)
      if (v >= 0) rated.push_back(v);
    if (rated.size() < 2) continue;
    std::size_t differing = 0;
    for (std::size_t a = 0; a < rated.size(); ++a)
      for (std::size_t b = 0; b < rated.size(); ++b) differing += a != b && rated[a] != rated[b];
    within += static_cast<double>(differing) / static_cast<double>(rated.size() - 1);
    values.insert(values.end(), rated.begin(), rated.end());
  }
  std::size_t differing = 0;
  for (std::size_t a = 0; a < values.size(); ++a)
    for (std::size_t b = 0; b < values.size(); ++b) differing += a != b && values[a] != values[b];
  if (differing == 0) return std::nullopt;
  const double n = static_cast<double>(values.size());
  return 1 - (within / n) / (static_cast<double>(differing) / (n * (n - 1)));
}

}  // namespace velnor::testing
