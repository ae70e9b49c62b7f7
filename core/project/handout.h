// A judge's copy of a project (velnor-corpus handout): the note in it that says to whom it was
// handed out, and the names the team's judges may take.
#pragma once

#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "core/project/project.h"

namespace velnor {

struct HandoutNote {
  std::string judge;
  std::string project;    // the project's name
  std::string handedOut;  // when, in UTC: "2026-03-01T09:30:00Z"

  bool operator==(const HandoutNote&) const = default;
};
// JSON, UTF-8, two-space indents, a line break at the end.
[[nodiscard]] std::string handoutNoteText(const HandoutNote& note);
// Fails (Failure) for a text that is no handout note or names no judge's name (isJudgeName).
[[nodiscard]] HandoutNote parseHandoutNote(std::string_view text);

// Whether two names are the same but for the case of their letters (A-Z, a-z).
[[nodiscard]] bool sameButForCase(std::string_view a, std::string_view b);

// Whether a name is kept for the files beside the judges' (the curated and the suggested
// relations), in any letter case.
[[nodiscard]] bool isReservedName(std::string_view name);

// The team of a project: the judges its file registers or assigns pairs to, and those that have
// files in its clusters.
[[nodiscard]] std::set<std::string> teamJudges(const std::string& folder, const Project& project);

// A judge of the team other than `name` whose name differs from it only by letter case.
[[nodiscard]] std::optional<std::string> judgeNamedAlike(std::string_view name, const std::set<std::string>& team);

}  // namespace velnor
