// Assignments of document pairs to judges: the spread over many project shapes, and the project
// file's text with and without them.
#include "core/project/assignment.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "core/common/failure.h"

namespace velnor {
namespace {

// Checks how assignPairs deals the document pairs of a project to its judges, and how the project
// file carries the result. projectOf turns a list of cluster sizes into a project, so {3, 2} gives
// c1 with d0.seg to d2.seg and c2 with d0.seg and d1.seg; spread tells how uneven the judges'
// loads are. The tests sweep project shapes, team sizes and judges per pair, then turn to the mix
// of judges, to refused input and to the written text.
Project projectOf(const std::vector<int>& shape) {
  Project project;
  project.name = "p";
  for (std::size_t c = 0; c < shape.size(); ++c) {
    ProjectCluster cluster{"c" + std::to_string(c + 1), {}};
    for (int d = 0; d < shape[c]; ++d) cluster.documents.push_back({"d" + std::to_string(d) + ".seg", "f"});
    project.clusters.push_back(std::move(cluster));
  }
  return project;
}

// The gap between the busiest and the idlest judge. The loop runs over the judges and not over the
// counts, because a judge without a pair has no entry and must count as 0: {ana: 2} over ana and
// bia gives 2, where the counts alone would give 0.
int spread(const std::map<std::string, int>& counts, const std::vector<std::string>& judges) {
  int low = 1 << 30, high = 0;
  for (const std::string& judge : judges) {
    const auto found = counts.find(judge);
    const int n = found == counts.end() ? 0 : found->second;
    low = std::min(low, n), high = std::max(high, n);
  }
  return high - low;
}

TEST(AssignPairs, IsBalancedOverTheProjectAndEachClusterForManyShapes) {
  const std::vector<std::vector<int>> shapes = {{2}, {3}, {7}, {2, 2, 2, 2, 2, 2, 2}, {3, 2, 4}, {5, 5, 2, 3}, {6, 2}};
  const std::vector<std::string> team = {"ana", "bia", "caio", "davi", "eva", "fabi", "gil"};
  for (const std::vector<int>& shape : shapes)
    for (std::size_t count = 1; count <= team.size(); ++count)
      for (std::size_t perPair = 1; perPair <= count; ++perPair) {
        const std::vector<std::string> judges(team.begin(), team.begin() + static_cast<long>(count));
        SCOPED_TRACE(std::to_string(shape.size()) + " clusters, " + std::to_string(count) + " judges x" +
                     std::to_string(perPair));
        const Project project = projectOf(shape);
        const Assignments assignments = assignPairs(project, judges, perPair);
        std::size_t pairs = 0;
        // The number of pairs comes from the clusters themselves: {3, 2, 4} gives 3 + 1 + 6 = 10.
        // Documents of different clusters form no pair.
        for (const ProjectCluster& cluster : project.clusters) pairs += documentPairs(cluster).size();
        ASSERT_EQ(assignments.size(), pairs);
        std::map<std::string, int> total;
        std::map<std::string, std::map<std::string, int>> inCluster;
        for (const auto& [pair, names] : assignments) {
          ASSERT_EQ(names.size(), perPair);
          ASSERT_TRUE(std::is_sorted(names.begin(), names.end()));
          // Equal names are neighbours only in a sorted list, so this check for a judge named
          // twice rests on the one before it.
          ASSERT_EQ(std::adjacent_find(names.begin(), names.end()), names.end());
          for (const std::string& judge : names) ++total[judge], ++inCluster[pair.cluster][judge];
        }
        // A gap of 1 cannot be avoided when the places do not divide evenly: three pairs with one
        // judge each over two judges give 2 and 1.
        EXPECT_LE(spread(total, judges), 1);
        for (const auto& [cluster, counts] : inCluster) EXPECT_LE(spread(counts, judges), 1) << cluster;
        // The order of the names changes nothing.
        EXPECT_EQ(assignPairs(project, std::vector<std::string>(judges.rbegin(), judges.rend()), perPair), assignments);
      }
}

TEST(AssignPairs, GivesEveryTwoJudgesSomePairInCommonWhenThereAreEnough) {
  // Six pairs, two judges each, four judges: a fixed rotation would pair ana with bia only.
  const Assignments assignments = assignPairs(projectOf({4}), {"ana", "bia", "caio", "davi"}, 2);
  // The set drops repeated couples. Four judges form 4 * 3 / 2 = 6 couples and there are six
  // pairs, so six entries mean that no couple comes twice and none is left out.
  std::set<std::vector<std::string>> together;
  for (const auto& [pair, names] : assignments) together.insert(names);
  EXPECT_EQ(together.size(), 6u);
}

TEST(AssignPairs, RefusesWhatCannotBeSpread) {
  const Project project = projectOf({3});
  // In order: no judges, a judge named twice, a name with a slash, more judges per pair than there
  // are, and no judge per pair.
  for (const auto& [judges, perPair] : std::vector<std::pair<std::vector<std::string>, std::size_t>>{
           {{}, 1}, {{"ana", "ana"}, 1}, {{"ana", "x/y"}, 1}, {{"ana", "bia"}, 3}, {{"ana"}, 0}})
    EXPECT_THROW((void)assignPairs(project, judges, perPair), Failure);
}

TEST(ProjectFile, IsWrittenAsBeforeWithoutAssignmentsAndKeepsThemWhenThereAreSome) {
  Project project = projectOf({2});
  project.relationTypes = {"Summary"};
  const std::string plain = projectFileText(project);
  EXPECT_EQ(plain, R"({
  "format": "velnor-project 1",
  "name": "p",
  "threshold": 0.12,
  "relation_types": [
    "Summary"
  ],
  "clusters": [
    {
      "name": "c1",
      "documents": [
        {
          "name": "d0.seg",
          "sha256": "f"
        },
        {
          "name": "d1.seg",
          "sha256": "f"
        }
      ]
    }
  ]
}
)");
  project.assignments = {{{"c1", "d0.seg", "d1.seg"}, {"ana", "bia"}}};
  const std::string text = projectFileText(project);
  // The last three bytes of the plain text are the line break, the closing brace and the final
  // line break. Up to there both texts must agree, so the assignments have to come after the
  // clusters.
  EXPECT_EQ(text.substr(0, plain.size() - 3), plain.substr(0, plain.size() - 3));
  EXPECT_EQ(parseProjectFile(text).assignments, project.assignments);
  EXPECT_EQ(parseProjectFile(plain).assignments, Assignments());
}

}  // namespace
}  // namespace velnor
