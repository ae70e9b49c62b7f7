// Which judges are to annotate which document pairs of a project: spread by velnor-corpus assign,
// kept in the project file as its "assignments", and read by status and the window's navigator.
#pragma once

#include <cstddef>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <vector>

#include "core/project/project.h"

namespace velnor {

// Spreads every document pair of the project over the judges, each pair to `perPair` different
// judges. Balanced: any two judges' numbers of pairs differ by one at most, over the project and
// within each cluster; among the judges that keep that so, a pair goes to those that shared the
// fewest pairs with each other so far, so that every two judges come to share some when there are
// pairs enough. The same
// project and the same set of judges give the same assignment, whatever the judges' order. Fails
// (Failure) for no judge, a name isJudgeName rejects, a judge named twice, or `perPair` outside
// 1..the number of judges.
[[nodiscard]] Assignments assignPairs(const Project& project, std::vector<std::string> judges, std::size_t perPair);

// The pairs assigned to a judge, in the project's order.
[[nodiscard]] std::vector<PairName> pairsAssignedTo(const Assignments& assignments, const std::string& judge);
// Every judge the assignments name, in byte order.
[[nodiscard]] std::set<std::string> assignedJudges(const Assignments& assignments);

// The project file's "assignments": a list with one object per pair assigned, in the project's
// order: {"cluster": "c1", "documents": ["a.seg", "b.seg"], "judges": ["ana", "bia"]}.
[[nodiscard]] nlohmann::ordered_json assignmentsJson(const Assignments& assignments);
// Reads "assignments" against the project's clusters and documents. Fails (Failure) with a
// message that says what is wrong: a field missing or of another kind, a cluster or a document
// the project lacks, a document paired with itself, a pair assigned twice or to no judge, a name
// isJudgeName rejects, a judge named twice on one pair. The documents of a pair may come in either
// order.
[[nodiscard]] Assignments parseAssignments(const nlohmann::ordered_json& list, const Project& project);

}  // namespace velnor
