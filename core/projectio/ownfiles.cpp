/*
 * Tells whether an output path would land on something of the project's. Paths are resolved first,
 * so that links and dots do not hide where they lead. projectFileAt() then asks by place, for
 * folders where even a file not yet made counts, and after that by identity, against the files
 * that exist.
 */
#include "core/projectio/ownfiles.h"

#include <sys/stat.h>

#include <filesystem>
#include <vector>

#include "core/project/projectlayout.h"

namespace velnor {

namespace {

namespace fs = std::filesystem;

bool sameObject(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// weakly_canonical() follows links in the part of the path that exists, so a file still to be made
// resolves too; on an error only the text is normalised.
fs::path resolved(const std::string& path) {
  std::error_code error;
  fs::path full = fs::weakly_canonical(fs::absolute(path, error), error);
  return error ? fs::absolute(path).lexically_normal() : full;
}

// Compared part by part, not as text: against /p/a, /p/a/b gives "b" and is inside, /p/ab gives
// "../ab" and is not. The folder itself gives "." and counts as inside.
bool within(const fs::path& path, const fs::path& folder) {
  const fs::path relative = path.lexically_relative(folder);
  return !relative.empty() && *relative.begin() != "..";
}

}  // namespace

bool isWithinProject(const std::string& projectFolder, const std::string& path) {
  return within(resolved(path), resolved(projectFolder));
}

std::optional<std::string> projectFileAt(const std::string& projectFolder, const Project& project,
                                         const std::string& path) {
  const ProjectLayout layout(projectFolder);
  const fs::path target = resolved(path);
  // A new file where only the project writes: the relations folders and its own state.
  std::vector<std::string> ownFolders = {layout.stateFolder()};
  for (const ProjectCluster& cluster : project.clusters) ownFolders.push_back(layout.relationsFolder(cluster.name));
  for (const std::string& folder : ownFolders)
    if (within(target, resolved(folder))) return layout.relativePath(folder) + "/" + target.filename().string();

  struct stat wanted {};
  if (::stat(target.c_str(), &wanted) != 0) return std::nullopt;  // a new file elsewhere
  std::vector<std::string> files = {layout.projectFile()};
  std::vector<std::string> folders = {layout.stateFolder()};
  for (const ProjectCluster& cluster : project.clusters) folders.push_back(layout.clusterFolder(cluster.name));
  std::error_code error;
  for (const std::string& folder : folders)
    for (auto it = fs::recursive_directory_iterator(folder, error); !error && it != fs::recursive_directory_iterator();
         it.increment(error))
      if (it->is_regular_file(error)) files.push_back(it->path().string());
  // A hard link has a path of its own but shares the inode, so comparing paths would miss it.
  for (const std::string& file : files) {
    struct stat status {};
    if (::stat(file.c_str(), &status) == 0 && sameObject(status, wanted)) return layout.relativePath(file);
  }
  return std::nullopt;
}

}  // namespace velnor
