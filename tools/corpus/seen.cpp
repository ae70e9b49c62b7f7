// seen: the lists of what each remap left to look at, and marking them seen.
#include <cstdio>
#include <optional>
#include <string>

#include "core/common/failure.h"
#include "core/project/projectfiles.h"
#include "core/project/remapreview.h"
#include "core/projectio/projectchange.h"
#include "core/text/textfile.h"
#include "corpus.h"

namespace velnor::corpus {

namespace {

// Only a plain "s" is added, so `what` must be a noun that takes one: 1 gives "1 record", 0 gives
// "0 records".
std::string counted(std::size_t n, const char* what) { return std::to_string(n) + " " + what + (n == 1 ? "" : "s"); }

std::string listText(const RemapReview& review) {
  return review.date + ": " + counted(review.records.size(), "record") + " and " +
         counted(review.units.size(), "unit") + " to look at (" + review.file + ")";
}

}  // namespace

std::span<const Option> seenOptions() {
  static const Option options[] = {{"--remap", "REMAP-DATE"}, {"--all", {}}};
  return options;
}

int runSeen(const Arguments& arguments) {
  const std::optional<std::string> date = arguments.value("--remap");
  const bool all = arguments.has("--all");
  if (date && all) return usageError("--remap and --all do not go together");
  const ProjectLayout files(arguments.folder);
  requireProject(arguments.folder);  // only a project's lists
  if (!date && !all) {
    (void)readProject(arguments.folder);
    std::size_t open = 0;
    for (const RemapReview& review : readRemapReviews(files))
      if (!review.seen) {
        std::printf("%s\n", listText(review).c_str());
        ++open;
      }
    if (open == 0) std::printf("no remap left anything to look at\n");
    return 0;
  }

  // Held until the function returns and taken before the lists are read, since remap takes the
  // project's lock too and writes new lists. The listing above changes nothing and goes without
  // it.
  const ProjectLock lock = lockProject(arguments.folder, "seen");
  (void)readProject(arguments.folder);
  const std::vector<RemapReview> reviews = readRemapReviews(files);
  bool named = false;
  ProjectChange change(arguments.folder);
  // Taken once, so that every list marked in this run carries the same time.
  const std::string now = remapDateNow();
  // Points into `reviews`, which must stay alive and unchanged until the last line is printed.
  std::vector<const RemapReview*> marked;
  for (const RemapReview& review : reviews) {
    if (date && review.date != *date) continue;
    // Set before the seen check: a date whose list is already seen counts as found, and the run
    // ends with "0 lists marked seen" rather than a failure.
    named = true;
    if (review.seen) continue;
    change.replace(review.file, seenReviewText(readWholeFileOrFail(review.file), now));
    marked.push_back(&review);
  }
  if (date && !named)
    throw Failure("no remap of " + *date + " left a list; " + kProgram + " seen DIR lists those still open",
                  files.stateFolder());
  // All the lists go into one change, and the lines below are printed only once it is made.
  if (!marked.empty()) change.commit();
  for (const RemapReview* review : marked) std::printf("marked seen: %s\n", listText(*review).c_str());
  std::printf("%s marked seen\n", counted(marked.size(), "list").c_str());
  return 0;
}

}  // namespace velnor::corpus
