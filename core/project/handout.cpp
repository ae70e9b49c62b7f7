/*
 * Converts a handout note to JSON text and back, and tells which judges' names collide. Writer and
 * parser share the format string and the same key names, so a key changed on one side must change
 * on the other. The name checks build on one comparison that ignores ASCII letter case. The set
 * teamJudges returns is in the form judgeNamedAlike searches.
 */
#include "core/project/handout.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "core/common/failure.h"
#include "core/project/projectfiles.h"
#include "core/projectio/jsonfile.h"

namespace velnor {

namespace {

using Json = nlohmann::ordered_json;

constexpr const char* kFormat = "velnor-handout 1";

char lowerLetter(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

}  // namespace

std::string handoutNoteText(const HandoutNote& note) {
  const Json file = {
      {"format", kFormat}, {"judge", note.judge}, {"project", note.project}, {"handed_out", note.handedOut}};
  // With the replace handler, bytes that are not UTF-8 are written as U+FFFD; the default handler
  // would throw.
  return file.dump(2, ' ', false, Json::error_handler_t::replace) + "\n";
}

HandoutNote parseHandoutNote(std::string_view text) {
  const Json file = parseJsonText(text, "not a handout note");
  auto field = [&](const char* key) {
    // JSON that is no object, such as a list, is treated like a missing key, so both end in the
    // same Failure.
    const auto found = file.is_object() ? file.find(key) : file.end();
    if (found == file.end() || !found->is_string())
      throw Failure(std::string("not a handout note: \"") + key + "\" is missing or not a text");
    return found->get<std::string>();
  };
  if (field("format") != kFormat) throw Failure(std::string("a handout note of another format than ") + kFormat);
  HandoutNote note{field("judge"), field("project"), field("handed_out")};
  if (!isJudgeName(note.judge))
    throw Failure("the handout note names \"" + note.judge + "\", which is no judge's name");
  return note;
}

bool sameButForCase(std::string_view a, std::string_view b) {
  // Giving both ends makes names of different length unequal instead of reading past the shorter
  // one.
  return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                    [](char x, char y) { return lowerLetter(x) == lowerLetter(y); });
}

bool isReservedName(std::string_view name) {
  return sameButForCase(name, kCuratedName) || sameButForCase(name, kSuggestedName);
}

std::set<std::string> teamJudges(const std::string& folder, const Project& project) {
  std::set<std::string> team(project.judges.begin(), project.judges.end());
  for (const auto& [pair, judges] : project.assignments) team.insert(judges.begin(), judges.end());
  const ProjectLayout layout(folder);
  for (const ProjectCluster& cluster : project.clusters)
    for (const std::string& judge : JudgesOf(layout.relationsFolder(cluster.name)))
      if (!isReservedName(judge)) team.insert(judge);
  return team;
}

std::optional<std::string> judgeNamedAlike(std::string_view name, const std::set<std::string>& team) {
  // The exact name is passed over, so a judge does not collide with their own entry: in a team of
  // "Ana", the name "ana" gives "Ana" and "Ana" gives nothing.
  for (const std::string& other : team)
    if (other != name && sameButForCase(other, name)) return other;
  return std::nullopt;
}

}  // namespace velnor
