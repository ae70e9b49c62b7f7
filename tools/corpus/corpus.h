// What the subcommands of velnor-corpus share: the command line as main() read it, the
// subcommands' entry points and options, and the few helpers more than one of them needs.
#pragma once

#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/common/failure.h"
#include "core/learn/model.h"
#include "core/pass/annotationsession.h"
#include "core/pass/candidates.h"
#include "core/project/projectfiles.h"
#include "core/projectio/projectlock.h"

namespace velnor::corpus {

inline constexpr const char* kProgram = "velnor-corpus";

// An option a subcommand takes.
struct Option {
  std::string_view flag;
  // What follows the flag, as the messages name it ("NAME", "judge's NAME"); empty for a switch.
  std::string_view value;
  // Whether a value will do; the message for one that will not is "FLAG needs a VALUE".
  bool (*accepts)(const std::string& value) = nullptr;  // nullptr: any value but the empty one
  // What else is wrong with a value, for the message "FLAG: PROBLEM"; nothing when it is fine.
  std::optional<std::string> (*problem)(const std::string& value) = nullptr;
  // Whether a value asks for no more than leaving the option out (the default, however it is
  // written), so that any subcommand takes it; nullptr: no value does.
  bool (*unset)(const std::string& value) = nullptr;
};

// The command line once main() has read it: the project folder, the resources folder and the
// subcommand's options, each with the last value given (empty for a switch).
struct Arguments {
  std::string folder;
  std::vector<std::string> more;  // the operands after DIR, of a subcommand that takes them (gather)
  std::string resources;
  std::map<std::string, std::string, std::less<>> options;

  [[nodiscard]] bool has(std::string_view flag) const { return options.count(flag) > 0; }
  [[nodiscard]] std::optional<std::string> value(std::string_view flag) const {
    const auto found = options.find(flag);
    return found == options.end() ? std::nullopt : std::optional<std::string>(found->second);
  }
};

// The exit status of a subcommand that finds the project's lock held by another writer.
inline constexpr int kExitBusy = 4;
// A writer of the project found another one at work (exit status kExitBusy).
class ProjectBusy : public Failure {
 public:
  using Failure::Failure;
};

// The project's lock for a subcommand that writes the project, taken without waiting; a change
// an earlier writer left half made is then finished or undone. Fails (ProjectBusy) at once,
// naming the holder, when another writer holds it, and (Failure) for a folder that is no
// project (see requireProject), in which nothing is made.
[[nodiscard]] ProjectLock lockProject(const std::string& folder, std::string_view command);
// The same for init, whose folder becomes a project only once it has written it.
[[nodiscard]] ProjectLock lockFolderForProject(const std::string& folder);
// Fails (Failure) for a folder that has no project file, so that a writer makes nothing in it;
// reads nothing else, so that a writer at work is met at the lock (ProjectBusy).
void requireProject(const std::string& folder);

// The message of a wrong command line with the usage text, and exit status 2.
[[nodiscard]] int usageError(const std::string& message);

// The subcommands: each reads its own options from the arguments and returns the exit status.
// A failure to read or write a file is thrown (Failure) and becomes exit status 1 in main().
[[nodiscard]] int runInit(const Arguments& arguments);
[[nodiscard]] int runStatus(const Arguments& arguments);
[[nodiscard]] int runPairs(const Arguments& arguments);
[[nodiscard]] int runExport(const Arguments& arguments);
[[nodiscard]] int runAgree(const Arguments& arguments);
[[nodiscard]] int runRemap(const Arguments& arguments);
[[nodiscard]] int runAssign(const Arguments& arguments);
// status --by-judge: each judge's pairs assigned and finished, relations and last change.
[[nodiscard]] int runStatusByJudge(const Arguments& arguments);
[[nodiscard]] int runHandout(const Arguments& arguments);
[[nodiscard]] int runGather(const Arguments& arguments);
[[nodiscard]] int runSeen(const Arguments& arguments);
[[nodiscard]] int runLearn(const Arguments& arguments);
[[nodiscard]] int runSuggest(const Arguments& arguments);

// The options of the subcommands that take any; agree takes --json alone.
[[nodiscard]] std::span<const Option> initOptions();
[[nodiscard]] std::span<const Option> jsonOptions();
[[nodiscard]] std::span<const Option> exportOptions();
[[nodiscard]] std::span<const Option> statusOptions();
[[nodiscard]] std::span<const Option> assignOptions();
[[nodiscard]] std::span<const Option> handoutOptions();
[[nodiscard]] std::span<const Option> seenOptions();
[[nodiscard]] std::span<const Option> learnOptions();
[[nodiscard]] std::span<const Option> suggestOptions();

// The project's model (ProjectLayout::modelFile), or nothing when it has none. Fails (Failure,
// naming the file) for a file that does not read as a model or a model of other features than
// featureNames().
[[nodiscard]] std::optional<LoadedModel> readProjectModel(const std::string& folder);
// The direction a suggested relation of the type takes: the one the model's training examples
// of that type had more often, "forward" (text 1 the source) on a tie or without examples.
[[nodiscard]] std::string preferredDirection(const ModelSummary& summary, const std::string& type);

// The lexicon of the resources folder and the pass at the project's threshold, for the
// subcommands that count candidates.
class ProjectPass {
 public:
  ProjectPass(const std::string& resources, double threshold);
  // The candidates of a document pair of a cluster read whole.
  [[nodiscard]] PassResult run(const ClusterFiles& files, std::size_t first, std::size_t second);
  // The same for many pairs of one cluster: each text's words are found once, by cluster().
  [[nodiscard]] TextsPass cluster(const ClusterFiles& files) const;
  [[nodiscard]] PassResult run(const TextsPass& texts, std::size_t first, std::size_t second) const {
    return texts.run(first, second, m_threshold, 1);
  }
  [[nodiscard]] const StopWordList& stopList() const { return m_lexicon.stopList(); }
  [[nodiscard]] const LemmaDictionary& lemmas() const { return m_lexicon.lemmas(); }

 private:
  AnnotationSession m_lexicon;
  CandidatePairFinder m_finder;
  double m_threshold;
};

// Tells on standard error of each document whose segmented text changed, and what that means.
void reportChanged(const std::vector<std::string>& changed, const char* consequence);
// What status and agree say of a judge's records on another segmentation.
inline constexpr const char* kOtherNumberingLeftOut = "they are left out until velnor-corpus remap moves them";
// Tells on standard error of each judge whose records number another segmentation of a document
// than the project's (ClusterFiles::otherNumbering), and what that means; with `leaveOut`, takes
// such judges out of the cluster's judges, so that nothing counts their records. How many told.
std::size_t reportOtherNumbering(ClusterFiles& files, const char* consequence, bool leaveOut);
// Names, on standard error, each judge's relations file of the cluster that holds lines that
// belong to no well-formed record (a record typed halfway, a line typed by hand), with their
// numbers; such lines count for nothing. The number of such lines.
std::size_t reportLinesOfNoRecord(const ClusterFiles& files);

}  // namespace velnor::corpus
