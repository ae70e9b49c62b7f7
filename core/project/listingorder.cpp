/*
 * Sorts indexes instead of the clusters, documents or pairs themselves, so the const project keeps
 * its byte order and a caller can use each result to look up the original entry. Each function
 * starts from the stored order and compares names through the natural-order helpers.
 */
#include "core/project/listingorder.h"

#include <algorithm>
#include <numeric>

#include "core/common/naturalorder.h"

namespace velnor {

std::vector<std::size_t> listedClusters(const Project& project) {
  std::vector<std::size_t> order(project.clusters.size());
  std::iota(order.begin(), order.end(), std::size_t{0});
  std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    return naturalLess(project.clusters[a].name, project.clusters[b].name);
  });
  return order;
}

std::vector<std::size_t> listedDocuments(const ProjectCluster& cluster) {
  std::vector<std::size_t> order(cluster.documents.size());
  std::iota(order.begin(), order.end(), std::size_t{0});
  std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    return naturalLess(cluster.documents[a].name, cluster.documents[b].name);
  });
  return order;
}

std::vector<std::pair<std::size_t, std::size_t>> listedDocumentPairs(const ProjectCluster& cluster) {
  std::vector<std::pair<std::size_t, std::size_t>> pairs = documentPairs(cluster);
  const auto nameOf = [&](std::size_t document) -> const std::string& { return cluster.documents[document].name; };
  // Only the sequence changes, not the two sides of a pair: documents a10, a2, b give (0,1),
  // (0,2), (1,2), listed as a2 - b, a10 - a2, a10 - b.
  std::sort(pairs.begin(), pairs.end(), [&](const auto& x, const auto& y) {
    if (const auto byFirst = naturalCompare(nameOf(x.first), nameOf(y.first)); byFirst != 0) return byFirst < 0;
    return naturalLess(nameOf(x.second), nameOf(y.second));
  });
  return pairs;
}

}  // namespace velnor
