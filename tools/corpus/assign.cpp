// assign: spreads the project's document pairs over a team of judges and keeps the assignment in
// the project file, replacing any earlier one.
#include <cstdio>
#include <map>
#include <set>

#include "core/common/failure.h"
#include "core/project/assignment.h"
#include "core/project/handout.h"
#include "core/project/project.h"
#include "core/project/projectfiles.h"
#include "core/projectio/projectchange.h"
#include "corpus.h"

namespace velnor::corpus {

namespace {

// The names of --judges, as given: split at each comma.
std::vector<std::string> judgeNames(const std::string& list) {
  // Empty parts are kept: "ana,,rui" gives "ana", "" and "rui", and an empty list gives one empty
  // name. The result therefore has at least one element.
  std::vector<std::string> names;
  for (std::size_t start = 0;;) {
    const std::size_t comma = list.find(',', start);
    names.push_back(list.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
    if (comma == std::string::npos) return names;
    start = comma + 1;
  }
}

// Returns the message for the first bad name, or nullopt when the list will do. Duplicates are
// compared exactly, so "Ana,ana" passes here; runAssign looks for names that differ by case.
std::optional<std::string> judgesProblem(const std::string& list) {
  std::set<std::string> seen;
  for (const std::string& name : judgeNames(list)) {
    if (!isJudgeName(name)) return "\"" + name + "\" cannot name a judge's files (letters, digits, - _ .)";
    if (!seen.insert(name).second) return "the judge " + name + " is named twice";
  }
  return std::nullopt;
}

// The tests run in this order because std::stoul throws on text without digits and on overflow;
// six digits at most always fit. "007" passes as 7, "000" fails as zero.
bool isCount(const std::string& value) {
  return !value.empty() && value.size() <= 6 && value.find_first_not_of("0123456789") == std::string::npos &&
         std::stoul(value) > 0;
}

}  // namespace

std::span<const Option> assignOptions() {
  // Static, because the returned span only points at the array and is read after the function has
  // ended.
  static const Option options[] = {
      {"--judges", "list of judges' NAMES", nullptr, judgesProblem},
      {"--per-pair", "NUMBER of judges above 0", isCount},
  };
  return options;
}

int runAssign(const Arguments& arguments) {
  const std::optional<std::string> list = arguments.value("--judges");
  if (!list) return usageError("assign needs --judges NAME,NAME...");
  const std::vector<std::string> judges = judgeNames(*list);
  const std::size_t perPair = std::stoul(arguments.value("--per-pair").value_or("1"));
  // Checked before the lock is taken, so a usage error leaves the project folder untouched. With
  // --judges ana,rui a count of 2 passes and 3 is refused.
  if (perPair > judges.size())
    return usageError("--per-pair " + std::to_string(perPair) + " asks for more judges than the " +
                      std::to_string(judges.size()) + " of --judges");
  // Held until the function returns, so that reading, assigning and committing form one step
  // towards other writers that take the lock. It must precede readProject, because taking it also
  // finishes an interrupted change.
  const ProjectLock lock = lockProject(arguments.folder, "assign");
  Project project = readProject(arguments.folder);
  const bool replaced = !project.assignments.empty();
  // The judges assigned join the team, under names no other judge of it has but for case.
  Project without = project;
  // The assignments about to be replaced are cleared in a copy, so names found only there do not
  // count as team members. The project itself keeps them until assignPairs has its result.
  without.assignments.clear();
  std::set<std::string> team = teamJudges(arguments.folder, without);
  // The new judges go in before the check, so they are compared with one another as well as with
  // the team.
  team.insert(judges.begin(), judges.end());
  for (const std::string& judge : judges)
    if (const std::optional<std::string> other = judgeNamedAlike(judge, team))
      throw Failure("\"" + judge + "\" differs from the judge \"" + *other +
                    "\" of the project only by letter case: give each judge a name of their own; nothing was changed");
  project.assignments = assignPairs(project, judges, perPair);
  // Nothing is written before this point, which is why the failure above can say that nothing was
  // changed.
  ProjectChange change(arguments.folder);
  change.replace(ProjectLayout(arguments.folder).projectFile(), projectFileText(project));
  change.commit();

  std::map<std::string, std::size_t> pairsOf;
  // Each judge starts at zero, so one who receives no pair still appears in the summary: one pair
  // at one judge each leaves the second of two judges with 0.
  for (const std::string& judge : judges) pairsOf[judge] = 0;
  for (const auto& [pair, names] : project.assignments)
    for (const std::string& judge : names) ++pairsOf[judge];
  // Built in the map's name order, not that of --judges, for example "ana 3, rui 2".
  std::string counts;
  for (const auto& [judge, pairs] : pairsOf)
    counts += (counts.empty() ? "" : ", ") + judge + " " + std::to_string(pairs);
  std::printf("%zu document pairs, each assigned to %zu of %zu judges: %s%s\n", project.assignments.size(), perPair,
              judges.size(), counts.c_str(), replaced ? " (the earlier assignment is replaced)" : "");
  return 0;
}

}  // namespace velnor::corpus
