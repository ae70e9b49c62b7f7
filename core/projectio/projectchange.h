// A change of several files of a project made all or nothing. Every new content is written
// beside its file first, a journal in .velnor/ then says the change is committed, and only then
// do the new files replace the old ones. A process killed before the commit leaves a change that
// the next command undoes; one killed after it leaves one the next command finishes.
#pragma once

#include <string>
#include <vector>

namespace velnor {

class ProjectChange {
 public:
  explicit ProjectChange(std::string projectFolder) : m_folder(std::move(projectFolder)) {}

  // The file (a path of the project's layout) is to hold these bytes; its old bytes are kept
  // under `backup`, a name no file has yet, when one is given.
  void replace(const std::string& file, std::string bytes, const std::string& backup = {});
  // Whether a path is already a backup of this change.
  [[nodiscard]] bool backsUpTo(const std::string& path) const;

  // Makes the change. Hold the project's lock. Fails (Failure) before the commit with the
  // project as it was; a failure after it leaves the journal for finishInterruptedChange.
  void commit();

 private:
  struct File {
    std::string path, bytes, backup;
  };
  std::string m_folder;
  std::vector<File> m_files;
};

// Finishes a change that a killed process committed, or undoes one it did not; holding the
// project's lock. Whether there was one. Fails (Failure) naming the journal for one that cannot
// be read or names a file outside the project.
bool finishInterruptedChange(const std::string& projectFolder);

}  // namespace velnor
