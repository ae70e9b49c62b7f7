// handout: a judge's copy of the project, to annotate on another machine: the project file, the
// definitions of its relation types, the documents and that judge's own files, nothing of the other judges' or the
// curator's; the judge's name is registered in the project.
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <vector>

#include "core/common/failure.h"
#include "core/common/sha256.h"
#include "core/common/utctime.h"
#include "core/project/handout.h"
#include "core/project/project.h"
#include "core/project/projectfiles.h"
#include "core/projectio/ownfiles.h"
#include "core/text/textfile.h"
#include "corpus.h"

namespace velnor::corpus {

namespace {

namespace fs = std::filesystem;

struct CopiedFile {
  std::string path;  // within the copy
  std::string bytes;
};

// Takes away what a copy that failed halfway wrote: the folder if it made it, else what it put
// into the empty folder it was given.
void removeCopy(const std::string& out, bool madeFolder) {
  std::error_code ignored;
  if (madeFolder) {
    fs::remove_all(out, ignored);
    return;
  }
  std::vector<fs::path> entries;
  for (const fs::directory_entry& entry : fs::directory_iterator(out, ignored)) entries.push_back(entry.path());
  for (const fs::path& entry : entries) fs::remove_all(entry, ignored);
}

}  // namespace

std::span<const Option> handoutOptions() {
  // --judge as export takes it: every subcommand that takes an option takes the same value.
  static const Option options[] = {
      {"--judge", "judge's NAME", [](const std::string& name) { return isJudgeName(name); }},
      {"--to", "folder OUT"},
  };
  return options;
}

int runHandout(const Arguments& arguments) {
  const std::optional<std::string> judge = arguments.value("--judge"), out = arguments.value("--to");
  if (!judge) return usageError("handout needs --judge NAME");
  if (!out) return usageError("handout needs --to OUT");
  if (isReservedName(*judge))
    return usageError("--judge: " + *judge + " is the name of the files beside the judges', not a judge's");
  const std::string& folder = arguments.folder;
  requireProject(folder);
  if (isWithinProject(folder, *out)) return usageError("--to: " + *out + " lies within the project " + folder);
  if (isWithinProject(*out, folder)) return usageError("--to: the project " + folder + " lies within " + *out);
  std::error_code error;
  const bool madeFolder = !fs::exists(fs::symlink_status(*out, error));
  if (!madeFolder && !(fs::is_directory(*out, error) && fs::is_empty(*out, error)))
    return usageError("--to: " + *out + " exists and is not an empty folder");

  const ProjectLayout files(folder);
  const ProjectLock lock = lockProject(folder, "handout");
  Project project = readProject(folder);
  const std::set<std::string> team = teamJudges(folder, project);
  if (const std::optional<std::string> other = judgeNamedAlike(*judge, team))
    throw Failure("the judge " + *judge + " would be named as " + *other +
                      ", another judge of the project, but for letter case; nothing was handed out",
                  files.projectFile());
  const bool registering = !std::binary_search(project.judges.begin(), project.judges.end(), *judge);
  if (registering)
    project.judges.insert(std::upper_bound(project.judges.begin(), project.judges.end(), *judge), *judge);
  // The project file as it stands, unless the judge's name is to be added to it.
  const std::string projectText = registering ? projectFileText(project) : readWholeFileOrFail(files.projectFile());

  // Everything is read before the copy is begun: the documents as the project fingerprinted
  // them, and the judge's own files.
  const ProjectLayout copy(*out), inCopy({});
  std::vector<CopiedFile> copied = {{copy.projectFile(), projectText}};
  // The coordinator's definitions of the types go with it, for the judge's window to show.
  if (std::optional<std::string> definitions = readFileIfThere(files.relationDefinitionsFile()))
    copied.push_back({copy.relationDefinitionsFile(), std::move(*definitions)});
  std::vector<std::string> changed;
  std::size_t documents = 0, judgesFiles = 0;
  for (const ProjectCluster& cluster : project.clusters) {
    for (const ProjectDocument& document : cluster.documents) {
      std::string bytes = readWholeFileOrFail(files.clusterFile(cluster.name, document.name));
      if (sha256Hex(bytes) != document.fingerprint) changed.push_back(inCopy.clusterFile(cluster.name, document.name));
      copied.push_back({copy.clusterFile(cluster.name, document.name), std::move(bytes)});
      ++documents;
    }
    for (const bool progress : {false, true}) {
      const std::string file =
          progress ? files.progressFile(cluster.name, *judge) : files.relationsFile(cluster.name, *judge);
      if (std::optional<std::string> bytes = readFileIfThere(file)) {
        copied.push_back({progress ? copy.progressFile(cluster.name, *judge) : copy.relationsFile(cluster.name, *judge),
                          std::move(*bytes)});
        ++judgesFiles;
      }
    }
  }
  if (!changed.empty()) {
    reportChanged(changed, "a copy would give the judge other sentences than the records number; run remap first");
    return 3;
  }
  copied.push_back({copy.handoutNote(), handoutNoteText({*judge, project.name, utcTimestampNow()})});

  // The copy, then the judge's name in the project; a failure of either takes the copy away.
  try {
    for (const CopiedFile& file : copied) {
      fs::create_directories(fs::path(file.path).parent_path(), error);
      if (error) throwFileError(error.value(), fs::path(file.path).parent_path().string());
      writeWholeFile(file.path, file.bytes);
    }
    if (registering) writeWholeFile(files.projectFile(), projectText);
  } catch (const Failure&) {
    removeCopy(*out, madeFolder);
    throw;
  }
  std::printf("%s: a copy for %s in %s: %zu clusters, %zu documents, %zu of %s's files%s\n", project.name.c_str(),
              judge->c_str(), out->c_str(), project.clusters.size(), documents, judgesFiles, judge->c_str(),
              registering ? "; a new judge of the project" : "");
  return 0;
}

}  // namespace velnor::corpus
