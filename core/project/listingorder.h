// The order in which a project's clusters, documents and document pairs are listed for a person:
// by their names in natural order (see naturalCompare). Only the listing follows it: the project
// keeps its clusters and documents in byte order of their names, a pair's text 1 is the first
// of the two in byte order, and finished pairs and records are keyed so.
#pragma once

#include <cstddef>
#include <utility>
#include <vector>

#include "core/project/project.h"

namespace velnor {

// The clusters, as indexes in project.clusters, in natural order of their names.
[[nodiscard]] std::vector<std::size_t> listedClusters(const Project& project);
// The documents of a cluster, as indexes, in natural order of their names.
[[nodiscard]] std::vector<std::size_t> listedDocuments(const ProjectCluster& cluster);
// The pairs of documentPairs (text 1 first, in byte order) in natural order of text 1's name,
// then text 2's: the order of their labels "text1 - text2".
[[nodiscard]] std::vector<std::pair<std::size_t, std::size_t>> listedDocumentPairs(const ProjectCluster& cluster);

}  // namespace velnor
