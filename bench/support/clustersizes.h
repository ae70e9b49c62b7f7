// How many documents each cluster of a benchmark's corpus holds: 2 to 5, drawn evenly (3.5 on
// average), then clusters drawn at random lose or gain one until the total is reached.
#pragma once

#include <random>
#include <vector>

inline std::vector<int> clusterSizes(std::mt19937& random, int clusters, int documents) {
  std::vector<int> sizes(static_cast<std::size_t>(clusters));
  int total = 0;
  for (int& size : sizes) total += size = 2 + static_cast<int>(random() % 4);
  while (total > documents) {
    int& size = sizes[random() % static_cast<unsigned>(clusters)];
    if (size > 2) --size, --total;
  }
  while (total < documents) {
    int& size = sizes[random() % static_cast<unsigned>(clusters)];
    if (size < 5) ++size, ++total;
  }
  return sizes;
}
