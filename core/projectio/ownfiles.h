// Which files are a project's own, so that an output the user names never replaces one.
#pragma once

#include <optional>
#include <string>

#include "core/project/project.h"

namespace velnor {

// The project's file that writing `path` would replace or add to (the project file, anything in
// a cluster's folder, anything in .velnor, or a new file of a relations folder or of .velnor), as
// a path relative to the project's folder; nothing for a path that is none of them. Links are
// followed and hard links found, as a write would.
[[nodiscard]] std::optional<std::string> projectFileAt(const std::string& projectFolder, const Project& project,
                                                       const std::string& path);

// Whether a path, once links are followed, lies within the project's folder.
[[nodiscard]] bool isWithinProject(const std::string& projectFolder, const std::string& path);

}  // namespace velnor
