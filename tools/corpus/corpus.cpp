/*
 * Shared groundwork for the corpus commands: running the finder over a cluster's texts, taking the
 * project's lock, and reporting trouble in loaded files. A ProjectPass loads its lexicon once and
 * uses it for each pair of texts. Commands that write hold the returned lock while they read and
 * change the project. The reports go to stderr, apart from a command's output, and two of them
 * return counts.
 */
#include "corpus.h"

#include <cstdio>
#include <filesystem>

#include "core/project/projectfiles.h"
#include "core/project/projectlayout.h"
#include "core/projectio/projectchange.h"

namespace velnor::corpus {

ProjectPass::ProjectPass(const std::string& resources, double threshold) : m_threshold(threshold) {
  std::vector<TableCut> cuts;
  m_lexicon.loadLexicon(resources, cuts);
}

// first and second index files.texts and must be in range; nothing checks them here.
PassResult ProjectPass::run(const ClusterFiles& files, std::size_t first, std::size_t second) {
  return m_finder.run(files.texts[first].segments, files.texts[second].segments, m_lexicon.stopList(),
                      m_lexicon.lemmas(), m_threshold, 1);
}

// Collects addresses inside files.texts, in the same order, so files must stay alive and its texts
// unmoved while the pointers are in use.
TextsPass ProjectPass::cluster(const ClusterFiles& files) const {
  std::vector<const SegmentTable*> texts;
  for (const AnnotationSession::Text& text : files.texts) texts.push_back(&text.segments);
  return TextsPass(std::move(texts), m_lexicon.stopList(), m_lexicon.lemmas());
}

std::span<const Option> jsonOptions() {
  static const Option options[] = {{"--json", {}}};
  return options;
}

namespace {

// Tries once and throws ProjectBusy if the lock is held, naming the holder when known. An
// interrupted change is finished only after the lock is won, so two writers cannot both do it.
ProjectLock takeLock(const std::string& folder, std::string_view command) {
  ProjectLock::Attempt attempt = ProjectLock::tryTake(folder, std::string(kProgram) + " " + std::string(command));
  if (!attempt.lock)
    throw ProjectBusy("another writer holds the project's lock" +
                          (attempt.holder.empty() ? std::string() : " (" + attempt.holder + ")") +
                          "; nothing was changed, try again when it is done",
                      ProjectLayout(folder).lockFile());
  (void)finishInterruptedChange(folder);
  return std::move(*attempt.lock);
}

}  // namespace

ProjectLock lockProject(const std::string& folder, std::string_view command) {
  requireProject(folder);  // no .velnor/ made in a folder that is no project
  return takeLock(folder, command);
}

// Skips requireProject, which would throw in a folder that has no project file yet.
ProjectLock lockFolderForProject(const std::string& folder) { return takeLock(folder, "init"); }

void requireProject(const std::string& folder) {
  // With the error code, a folder that cannot be examined counts as having no project file and
  // ends in this Failure, not a filesystem exception.
  std::error_code error;
  if (!std::filesystem::exists(ProjectLayout(folder).projectFile(), error))
    throw Failure(folder + " is no project: it has no " + kProjectFileName + " (see velnor-corpus init)");
}

void reportChanged(const std::vector<std::string>& changed, const char* consequence) {
  for (const std::string& document : changed)
    std::fprintf(stderr, "%s: %s: the segmented text changed since the project was written; %s\n", kProgram,
                 document.c_str(), consequence);
}

// With leaveOut the judges named are also erased from files.judges, so callers must do this before
// using that list. The count is of the entries reported, whether or not a judge was erased.
std::size_t reportOtherNumbering(ClusterFiles& files, const char* consequence, bool leaveOut) {
  for (const OtherNumbering& other : files.otherNumbering) {
    std::fprintf(stderr, "%s: %s\n", kProgram, otherNumberingMessage(other, consequence).c_str());
    if (leaveOut) std::erase_if(files.judges, [&](const ClusterJudge& judge) { return judge.name == other.judge; });
  }
  return files.otherNumbering.size();
}

// Prints one message per entry but counts lines: entries with 3 and 1 stray lines give two
// messages and return 4.
std::size_t reportLinesOfNoRecord(const ClusterFiles& files) {
  std::size_t count = 0;
  for (const LinesOfNoRecord& stray : linesOfNoRecord(files)) {
    std::fprintf(stderr, "%s: %s: %s\n", kProgram, stray.file.c_str(), linesOfNoRecordText(stray).c_str());
    count += stray.lines.size();
  }
  return count;
}

}  // namespace velnor::corpus
