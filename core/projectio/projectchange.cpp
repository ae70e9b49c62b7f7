/*
 * Carries the replacement of several files through a journal whose state decides what recovery
 * does. replace() only collects in memory; commit() writes the journal as prepared, then backups
 * and staged files, then the journal as committed, and only then renames.
 * finishInterruptedChange() reads that journal to go forward or back, and commit() calls it too
 * when a write fails. Both derive staged names with ProjectLayout::stagedFile(), so the journal
 * does not list them.
 */
#include "core/projectio/projectchange.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <set>

#include "core/common/failure.h"
#include "core/project/projectlayout.h"
#include "core/projectio/jsonfile.h"
#include "core/text/textfile.h"

namespace velnor {

namespace {

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;

constexpr const char* kPrepared = "prepared";
constexpr const char* kCommitted = "committed";

// VELNOR_KILL_AFTER_STEPS=N makes the process kill itself (SIGKILL) after its Nth file operation
// of a change, so that the tests can stop a change at every point of it without timing.
void stepDone() {
  // Read once, at the first step. Unset, zero or no number leaves 0, which turns the counting off;
  // with 3, the third call brings it to 0 and kills.
  static long left = [] {
    const char* text = std::getenv("VELNOR_KILL_AFTER_STEPS");
    return text ? std::atol(text) : 0L;
  }();
  if (left > 0 && --left == 0) ::raise(SIGKILL);
}

// A rename lasts through a power cut only once its folder is synced. Best effort: a folder that
// cannot be opened is passed over.
void syncFolder(const std::string& folder) {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  (void)::fsync(fd);
  ::close(fd);
}

// A missing file is no error: an undo may meet files that were never written, or that an earlier,
// stopped undo already removed.
void removeIfThere(const std::string& path) {
  if (::unlink(path.c_str()) != 0 && errno != ENOENT) throwFileError(errno, path);
  stepDone();
}

struct JournalEntry {
  std::string file, staged, backup;  // full paths; backup may be empty
};

std::string journalText(const ProjectLayout& layout, const char* state, const std::vector<JournalEntry>& entries) {
  Json files = Json::array();
  for (const JournalEntry& entry : entries)
    files.push_back({{"file", layout.relativePath(entry.file)},
                     {"backup", entry.backup.empty() ? "" : layout.relativePath(entry.backup)}});
  return Json{{"state", state}, {"files", std::move(files)}}.dump(2) + "\n";
}

// Replaces each file by its staged content, where that is still to be done.
void renameStaged(const std::vector<JournalEntry>& entries) {
  // A set, so that a folder holding several of the files is synced once, after its renames and
  // before the callers remove the journal.
  std::set<std::string> folders;
  for (const JournalEntry& entry : entries) {
    if (::rename(entry.staged.c_str(), entry.file.c_str()) != 0) {
      if (errno != ENOENT) throwFileError(errno, entry.file);
      continue;  // renamed before the process was stopped
    }
    folders.insert(fs::path(entry.file).parent_path().string());
    stepDone();
  }
  for (const std::string& folder : folders) syncFolder(folder);
}

}  // namespace

void ProjectChange::replace(const std::string& file, std::string bytes, const std::string& backup) {
  m_files.push_back({file, std::move(bytes), backup});
}

// Compares the text as replace() was given it, so another spelling of the same path is not found.
bool ProjectChange::backsUpTo(const std::string& path) const {
  for (const File& file : m_files)
    if (file.backup == path) return true;
  return false;
}

void ProjectChange::commit() {
  if (m_files.empty()) return;
  const ProjectLayout layout(m_folder);
  std::vector<JournalEntry> entries;
  for (const File& file : m_files) entries.push_back({file.path, ProjectLayout::stagedFile(file.path), file.backup});
  // Said before anything is written, so that what a stop leaves behind can be taken away.
  writeWholeFile(layout.journalFile(), journalText(layout, kPrepared, entries));
  stepDone();
  try {
    for (std::size_t k = 0; k < m_files.size(); ++k) {
      // A file that does not exist yet gets no backup, though the journal names one; the old bytes
      // are copied, not moved, so the file stays in place until the commit.
      if (!m_files[k].backup.empty())
        if (const std::optional<std::string> old = readFileIfThere(m_files[k].path)) {
          writeWholeFile(m_files[k].backup, *old);
          stepDone();
        }
      fs::create_directories(fs::path(m_files[k].path).parent_path());
      writeWholeFile(entries[k].staged, m_files[k].bytes);
      stepDone();
    }
    writeWholeFile(layout.journalFile(), journalText(layout, kCommitted, entries));  // the commit
  } catch (const Failure&) {
    (void)finishInterruptedChange(m_folder);  // undoes what was written, while the journal says "prepared"
    // The caller hears the first failure, unless the undo throws one of its own, which then goes
    // out instead.
    throw;
  }
  stepDone();
  renameStaged(entries);
  // Last, because the renames can be repeated only while the journal still lists them.
  removeIfThere(layout.journalFile());
}

bool finishInterruptedChange(const std::string& projectFolder) {
  const ProjectLayout layout(projectFolder);
  const std::optional<std::string> text = readFileIfThere(layout.journalFile());
  if (!text) return false;
  const std::string what = layout.journalFile() + ": not a journal of a change";
  const Json journal = parseJsonText(*text, what);
  const auto state = journal.is_object() ? journal.find("state") : journal.end();
  const auto files = journal.is_object() ? journal.find("files") : journal.end();
  if (state == journal.end() || !state->is_string() || files == journal.end() || !files->is_array())
    throw Failure(what);
  // The whole list is checked before any file is touched, so a bad entry at its end leaves the
  // project unchanged.
  std::vector<JournalEntry> entries;
  for (const Json& entry : *files) {
    const auto file = entry.is_object() ? entry.find("file") : entry.end();
    const auto backup = entry.is_object() ? entry.find("backup") : entry.end();
    if (file == entry.end() || !file->is_string() || backup == entry.end() || !backup->is_string()) throw Failure(what);
    // Only files within the project: a journal put there by someone else moves nothing outside.
    const std::optional<std::string> path = layout.projectPath(file->get<std::string>());
    // An empty backup means none was asked for and must pass; no value means the path was refused.
    const std::optional<std::string> kept = backup->get<std::string>().empty()
                                                ? std::optional<std::string>("")
                                                : layout.projectPath(backup->get<std::string>());
    if (!path || !kept) throw Failure(what + ": a file outside the project");
    entries.push_back({*path, ProjectLayout::stagedFile(*path), *kept});
  }
  if (*state == kCommitted) {
    renameStaged(entries);
  } else if (*state == kPrepared) {
    // The project's files still hold their old bytes here, as renames start only after the commit.
    // Deleting the backups relies on replace() being given unused names: an older file of that
    // name would be lost.
    for (const JournalEntry& entry : entries) {
      removeIfThere(entry.staged);
      if (!entry.backup.empty()) removeIfThere(entry.backup);
    }
  } else {
    throw Failure(what);
  }
  removeIfThere(layout.journalFile());
  // Makes the removal last, so that a power cut does not bring back a journal already dealt with.
  syncFolder(layout.stateFolder());
  return true;
}

}  // namespace velnor
