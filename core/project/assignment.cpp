/*
 * Distributes the document pairs of a project among judges and converts the result to and from
 * JSON. assignPairs works cluster by cluster: it sets a quota for each judge, then fills each pair
 * greedily, carrying the totals and the counts of shared pairs over from one cluster to the next.
 * parseAssignments accepts a list only after checking it against the project. Both leave the
 * judges of a pair sorted and distinct, which pairsAssignedTo depends on.
 */
#include "core/project/assignment.h"

#include <algorithm>

#include "core/common/failure.h"

namespace velnor {

namespace {

using Json = nlohmann::ordered_json;

// Being noreturn, this lets parseAssignments use an iterator or element right after the check that
// rejects a bad one.
[[noreturn]] void invalid(const std::string& what) {
  throw Failure(std::string(kProjectFileName) + ": \"assignments\": " + what);
}

std::string pairText(const PairName& pair) { return pair.cluster + " " + pair.first + " - " + pair.second; }

}  // namespace

Assignments assignPairs(const Project& project, std::vector<std::string> judges, std::size_t perPair) {
  // Sorting makes the result independent of the order in which the judges were given, puts
  // repeated names side by side for the check below, and makes index order the same as name order.
  std::sort(judges.begin(), judges.end());
  if (judges.empty()) throw Failure("no judge to assign the pairs to");
  for (const std::string& judge : judges)
    if (!isJudgeName(judge)) throw Failure("\"" + judge + "\" cannot name a judge's files");
  if (const auto twice = std::adjacent_find(judges.begin(), judges.end()); twice != judges.end())
    throw Failure("the judge " + *twice + " is named twice");
  if (perPair < 1 || perPair > judges.size())
    throw Failure("each pair can go to 1 to " + std::to_string(judges.size()) + " judges, not " +
                  std::to_string(perPair));
  const std::size_t count = judges.size();
  std::vector<std::size_t> total(count, 0);  // pairs of each judge so far
  std::vector<std::vector<std::size_t>> shared(count, std::vector<std::size_t>(count, 0));  // pairs two judges share
  Assignments assignments;
  for (const ProjectCluster& cluster : project.clusters) {
    const std::vector<std::pair<std::size_t, std::size_t>> pairs = documentPairs(cluster);
    // What each judge takes of this cluster: an even share, and one more for those judges, as
    // many as the share leaves over, who have the fewest pairs so far (the first names among
    // equals), so that the project stays balanced as well as the cluster.
    const std::size_t slots = pairs.size() * perPair;
    // With 10 pairs, 2 judges per pair and 3 judges there are 20 slots: 6 each, and the 2 left
    // over raise two quotas to 7. As perPair is at most the number of judges, no quota starts
    // above the number of pairs.
    std::vector<std::size_t> quota(count, slots / count);
    std::vector<std::size_t> order(count);
    for (std::size_t j = 0; j < count; ++j) order[j] = j;
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return total[a] < total[b]; });
    for (std::size_t k = 0; k < slots % count; ++k) ++quota[order[k]];
    // Each pair to the judges with the most of their quota left: with no quota above the pairs
    // left, that always leaves every later pair enough judges. Among those, the judges that
    // shared the fewest pairs with the ones already chosen, then the fewest pairs in all.
    for (const auto& [a, b] : pairs) {
      std::vector<std::size_t> chosen;
      for (std::size_t t = 0; t < perPair; ++t) {
        // The value count means that no judge is chosen yet. The quotas add up to the slots still
        // open and none exceeds the pairs left, so the scan finds a judge and best is a valid
        // index after it.
        std::size_t best = count, bestShared = 0;
        for (std::size_t j = 0; j < count; ++j) {
          if (quota[j] == 0 || std::find(chosen.begin(), chosen.end(), j) != chosen.end()) continue;
          std::size_t with = 0;
          for (std::size_t c : chosen) with += shared[j][c];
          // The strict comparisons leave a full tie with the judge found first, the earliest name.
          // With quotas 3, 3 and 2 the third judge is passed over, and the shared counts, then the
          // totals, decide between the first two.
          const bool better =
              best == count || quota[j] > quota[best] ||
              (quota[j] == quota[best] && (with < bestShared || (with == bestShared && total[j] < total[best])));
          if (better) best = j, bestShared = with;
        }
        // This must come before best joins chosen, or the judge would be counted as sharing the
        // pair with itself. Both halves of the matrix are raised, so shared[j][c] can be read
        // either way round.
        for (std::size_t c : chosen) ++shared[best][c], ++shared[c][best];
        chosen.push_back(best);
        --quota[best];
        ++total[best];
      }
      // Judges were chosen in order of preference. Sorting their indices puts the names in the
      // sorted order that the binary search in pairsAssignedTo needs.
      std::sort(chosen.begin(), chosen.end());
      std::vector<std::string>& names =
          assignments[{cluster.name, cluster.documents[a].name, cluster.documents[b].name}];
      for (std::size_t j : chosen) names.push_back(judges[j]);
    }
  }
  return assignments;
}

std::vector<PairName> pairsAssignedTo(const Assignments& assignments, const std::string& judge) {
  std::vector<PairName> pairs;
  for (const auto& [pair, judges] : assignments)
    if (std::binary_search(judges.begin(), judges.end(), judge)) pairs.push_back(pair);
  return pairs;
}

std::set<std::string> assignedJudges(const Assignments& assignments) {
  std::set<std::string> judges;
  for (const auto& [pair, names] : assignments) judges.insert(names.begin(), names.end());
  return judges;
}

Json assignmentsJson(const Assignments& assignments) {
  Json list = Json::array();
  // The JSON library reads a braced list as an object only when each element is a two-element list
  // starting with a string. The entry thus becomes an object, while the two document names stay an
  // array.
  for (const auto& [pair, judges] : assignments)
    list.push_back({{"cluster", pair.cluster}, {"documents", {pair.first, pair.second}}, {"judges", judges}});
  return list;
}

Assignments parseAssignments(const Json& list, const Project& project) {
  if (!list.is_array()) invalid("not a list");
  Assignments assignments;
  for (const Json& entry : list) {
    const auto cluster = entry.is_object() ? entry.find("cluster") : entry.end();
    const auto documents = entry.is_object() ? entry.find("documents") : entry.end();
    const auto judges = entry.is_object() ? entry.find("judges") : entry.end();
    // The order of the tests matters: an iterator is dereferenced only once it is known not to be
    // the end, and the two documents are read only once the size is 2. Other keys in the entry are
    // ignored.
    if (cluster == entry.end() || !cluster->is_string() || documents == entry.end() || !documents->is_array() ||
        documents->size() != 2 || !(*documents)[0].is_string() || !(*documents)[1].is_string() ||
        judges == entry.end() || !judges->is_array())
      invalid("an assignment is not an object of a cluster, two documents and a list of judges");
    PairName pair{cluster->get<std::string>(), (*documents)[0].get<std::string>(), (*documents)[1].get<std::string>()};
    // Putting the smaller name first gives "B, A" and "A, B" the same key, so listing a pair both
    // ways round is caught below as assigned twice.
    if (pair.second < pair.first) std::swap(pair.first, pair.second);
    const auto found = std::find_if(project.clusters.begin(), project.clusters.end(),
                                    [&](const ProjectCluster& c) { return c.name == pair.cluster; });
    if (found == project.clusters.end()) invalid("the project has no cluster \"" + pair.cluster + "\"");
    for (const std::string& document : {pair.first, pair.second})
      if (std::none_of(found->documents.begin(), found->documents.end(),
                       [&](const ProjectDocument& d) { return d.name == document; }))
        invalid("cluster " + pair.cluster + " has no document \"" + document + "\"");
    if (pair.first == pair.second) invalid(pairText(pair) + " is no document pair");
    std::vector<std::string> names;
    for (const Json& judge : *judges) {
      if (!judge.is_string()) invalid(pairText(pair) + ": a judge is not a text");
      names.push_back(judge.get<std::string>());
      if (!isJudgeName(names.back()))
        invalid(pairText(pair) + ": \"" + names.back() + "\" cannot name a judge's files");
    }
    if (names.empty()) invalid(pairText(pair) + " is assigned to no judge");
    // Sorting brings repeated names together for the next check and sets up the binary search in
    // pairsAssignedTo.
    std::sort(names.begin(), names.end());
    if (const auto twice = std::adjacent_find(names.begin(), names.end()); twice != names.end())
      invalid(pairText(pair) + ": the judge " + *twice + " is named twice");
    // The text is built before the pair is moved from, since the message for a duplicate still
    // needs its names.
    const std::string text = pairText(pair);
    if (!assignments.emplace(std::move(pair), std::move(names)).second) invalid(text + " is assigned twice");
  }
  return assignments;
}

}  // namespace velnor
