/*
 * Picks the folder to read resource files from, taking a folder as fit when at least one of the
 * three known files is there.
 */
#include "core/common/resources.h"

#include <filesystem>
#include <system_error>

namespace velnor {

namespace {

bool holdsResources(const std::string& folder) {
  std::error_code error;
  // With the error argument, a folder that cannot be examined counts as lacking the file instead
  // of throwing.
  for (const char* name : {kRelationTypesFile, kStopListFile, kLemmaFile})
    if (std::filesystem::exists(std::filesystem::path(folder) / name, error)) return true;
  return false;
}

}  // namespace

std::string InstalledDataFolder() {
  std::error_code error;
  const std::filesystem::path executable = std::filesystem::read_symlink("/proc/self/exe", error);
  if (!error) {
    // Two levels up from the program file: /opt/x/bin/p leads to /opt/x.
    const std::filesystem::path beside = executable.parent_path().parent_path() / "share" / "velnor";
    if (holdsResources(beside.string())) return beside.string();
  }
  return kInstalledDataFolder;
}

std::string resourceFolder(const std::string& startFolder, const std::string& installedFolder) {
  if (holdsResources(startFolder) || installedFolder.empty() || !holdsResources(installedFolder)) return startFolder;
  return installedFolder;
}

}  // namespace velnor
