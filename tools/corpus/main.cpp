// velnor-corpus: a corpus of clusters of texts as one annotation project, from the command line.
#include <algorithm>
#include <cstdio>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "core/common/failure.h"
#include "core/common/resources.h"
#include "core/text/textfile.h"
#include "corpus.h"
#include "toolsupport.h"

namespace velnor::corpus {

namespace {

// A row of the table that drives the parser, the usage text and the check of misplaced options. A
// row that sets more must also fill options, with nullptr when it takes none, as gather's does.
struct Command {
  std::string_view name;
  // Called only once the whole command line has passed its checks. What it returns becomes the
  // exit status, and a ProjectBusy or Failure it throws is turned into a message by run().
  int (*run)(const Arguments&);
  // Joined to the other rows as it stands, so it brings its own indentation and ends in a newline.
  const char* usage;  // its lines of the usage text
  // Null for a subcommand without options; optionsOf() turns that into an empty span.
  std::span<const Option> (*options)() = nullptr;
  // What the operands after DIR are, for a subcommand that takes one or more ("COPY").
  std::string_view more = {};
};

// The subcommands, in the order the usage text lists them. To add one, write its run function
// in a file of its own beside this one, declare it (and its options, if any) in corpus.h, and
// give it a row here: the usage text, --help and the checks of the command line follow.
const Command kCommands[] = {
    {"init", runInit,
     "  init [--name NAME] [--threshold NUMBER] DIR\n"
     "                      finds the clusters, segments each plain text (.txt) that has no .seg\n"
     "                      yet, and writes the project file velnor-project.json\n",
     initOptions},
    {"status", runStatus,
     "  status [--json] DIR per cluster and document pair: segments, candidates, and each judge's\n"
     "                      relations, candidates annotated and whether the pair is finished\n"
     "  status --by-judge [--json] DIR\n"
     "                      per judge: pairs assigned, finished of them and in all, relations, and\n"
     "                      the last change of the judge's files\n",
     statusOptions},
    {"pairs", runPairs,
     "  pairs DIR           the candidate pass of every document pair, its report in CLUSTER/pairs/\n"},
    {"export", runExport,
     "  export (--jsonl FILE | --csv FILE) [--judge NAME | --consensus | --curated] [--negatives] DIR\n"
     "                      one row per relation, with both sentences; --curated takes each\n"
     "                      cluster's relations/curated.qor; --negatives adds the candidates of\n"
     "                      finished pairs that no relation names\n"
     "  export --dataset OUT [--split 0.8,0.1,0.1] [--seed N] [--license TEXT]\n"
     "         [--judge NAME | --consensus | --curated] DIR\n"
     "                      the units of finished pairs labelled with their type or none, in\n"
     "                      OUT/train.jsonl, validation.jsonl and test.jsonl split by cluster,\n"
     "                      with a data card OUT/README.md; OUT lies outside the project\n",
     exportOptions},
    {"agree", runAgree,
     "  agree [--json] DIR  Krippendorff's alpha per document pair, per cluster and over the corpus,\n"
     "                      on the candidates of finished pairs and every annotated pair; then\n"
     "                      Cohen's kappa of each pair of judges, coverage and alpha per type\n",
     jsonOptions},
    {"remap", runRemap,
     "  remap DIR           moves every judge's records on a document segmented again to its new\n"
     "                      sentences, and lists those on sentences split, merged or gone\n"},
    {"assign", runAssign,
     "  assign --judges NAME,NAME... [--per-pair N] DIR\n"
     "                      spreads the document pairs over the judges, each pair to N of them\n"
     "                      (default 1), as evenly as can be, and keeps that in the project file\n",
     assignOptions},
    {"handout", runHandout,
     "  handout --judge NAME --to OUT DIR\n"
     "                      writes a judge's copy of the project to OUT: the project file, the\n"
     "                      documents and that judge's own files; registers NAME in the project\n",
     handoutOptions},
    {"gather", runGather,
     "  gather DIR COPY...  takes each judge's relations and progress files from the copies into\n"
     "                      the project, all or nothing, refusing an older or a conflicting one\n",
     nullptr, "COPY"},
    {"seen", runSeen,
     "  seen [--remap REMAP-DATE | --all] DIR\n"
     "                      marks a remap's list of what to look at seen (--all: every list); alone,\n"
     "                      lists those still open\n",
     seenOptions},
    {"learn", runLearn,
     "  learn [--from judges|consensus|curated] [--evaluate [--folds K]] [--json] DIR\n"
     "                      trains a classifier of candidate units on the finished document pairs\n"
     "                      (default: each judge's records) into .velnor/model.json; --evaluate\n"
     "                      cross-validates it by cluster (K folds, default 5) beside the majority\n"
     "                      class and the Dice order, and writes nothing\n"
     "  learn --suggestions on|off DIR\n"
     "                      whether the window shows the model's suggestions (default off); on\n"
     "                      needs a model\n",
     learnOptions},
    {"suggest", runSuggest,
     "  suggest [--jsonl FILE] DIR\n"
     "                      the model's relation on every candidate of the document pairs no judge\n"
     "                      finished, into each cluster's relations/suggested.qor (JUDGE=\"suggested\",\n"
     "                      no judge's); --jsonl FILE: every candidate with its probabilities\n",
     suggestOptions},
};

// Built on the first call and kept until the program ends, so the c_str() handed to the helpers in
// tool stays valid.
[[nodiscard]] const std::string& usageText() {
  static const std::string usage = [] {
    std::string text =
        "usage: velnor-corpus COMMAND [OPTIONS] DIR\n"
        "Annotates a corpus as one project: DIR holds a folder for each cluster of texts.\n";
    for (const Command& command : kCommands) text += command.usage;
    return text +
           "  --resources DIR2    folder of relations.txt, stoplist.txt, lemmas.txt and segmenter.txt\n"
           "                      (default: " VELNOR_DATA_DIR
           ")\n"
           "  --help, --version\n"
           "Exit status: 0; 1 when a file cannot be read or written; 2 for a wrong command line; 3 when a\n"
           "document's segmented text changed since the project was written, or a judge's records number\n"
           "another segmentation than the project's; 4 when another command writing the project holds its\n"
           "lock.\n";
  }();
  return usage;
}

// Lets callers loop over a command's options without testing the function pointer first.
[[nodiscard]] std::span<const Option> optionsOf(const Command& command) {
  return command.options ? command.options() : std::span<const Option>();
}

// The result points into the storage behind the command's span, so an options function has to
// return a span of something that outlives the call. Null means that the command does not take the
// flag.
[[nodiscard]] const Option* findOption(const Command& command, std::string_view flag) {
  for (const Option& option : optionsOf(command))
    if (option.flag == flag) return &option;
  return nullptr;
}

// The option of any subcommand with this flag (all that take it take the same value).
[[nodiscard]] const Option* findOption(std::string_view flag) {
  // Used while the command line is still being read, when the subcommand is not settled yet. The
  // first row with the flag wins, so its accepts, problem and unset judge the value whichever
  // subcommand is run.
  for (const Command& command : kCommands)
    if (const Option* option = findOption(command, flag)) return option;
  return nullptr;
}

// The names of the subcommands that take an option.
[[nodiscard]] std::vector<std::string_view> commandsTaking(std::string_view flag) {
  // Filled in table order, which lets misplacedOption() compare two such lists with == to see
  // whether two flags have the same takers.
  std::vector<std::string_view> names;
  for (const Command& command : kCommands)
    if (findOption(command, flag)) names.push_back(command.name);
  return names;
}

// "a", "a and b", "a, b and c".
[[nodiscard]] std::string listed(const std::vector<std::string_view>& items) {
  // The test for the first item comes before the one for the last, so a single item, which is
  // both, gets no separator. With three items the separators are nothing, then a comma, then
  // "and"; an empty list gives an empty text.
  std::string text;
  for (std::size_t k = 0; k < items.size(); ++k)
    text += std::string(k == 0 ? "" : k + 1 == items.size() ? " and " : ", ") + std::string(items[k]);
  return text;
}

// Why an option given does not go with the command, or nothing. The options are told in
// groups, each the options that the same subcommands take, in the order the table names them.
[[nodiscard]] std::optional<std::string> misplacedOption(const Command& command, const Arguments& arguments) {
  // Flags already put in a group. A flag that several subcommands take turns up once per taker in
  // the loops below, and this keeps it from being listed or examined twice.
  std::set<std::string_view> told;
  for (const Command& owner : kCommands)
    for (const Option& option : optionsOf(owner)) {
      // A flag the command takes is passed over here, and it cannot slip into a group below
      // either, since the takers compared there do not include this command.
      if (told.count(option.flag) || findOption(command, option.flag)) continue;
      const std::vector<std::string_view> takers = commandsTaking(option.flag);
      std::vector<std::string_view> group;
      // Set when at least one flag of the group is on the command line; the message then names the
      // whole group. If init alone takes --name and --threshold, in that order, giving only
      // --threshold to status yields "--name and --threshold belong to init".
      bool given = false;
      for (const Command& other : kCommands)
        for (const Option& member : optionsOf(other))
          if (!told.count(member.flag) && commandsTaking(member.flag) == takers) {
            told.insert(member.flag);
            group.push_back(member.flag);
            given = given || arguments.has(member.flag);
          }
      // Only the first group with a given flag is reported. The group is never empty, as it holds
      // at least the option that started it.
      if (given) return listed(group) + (group.size() == 1 ? " belongs to " : " belong to ") + listed(takers);
    }
  return std::nullopt;
}

// Reads every option before looking at the operands, because the subcommand is itself an operand.
// Then come the subcommand, the number of operands and whether the options suit it; nothing is run
// until all of these hold.
[[nodiscard]] int run(int argc, char* argv[]) {
  Arguments arguments;
  // Set ahead of the loop so that --resources can replace it.
  arguments.resources = InstalledDataFolder();
  // What is not an option, in order: the subcommand, DIR, then any further operands.
  std::vector<std::string> operands;
  tool::ArgumentReader line(argc, argv);
  while (line.nextOption(operands)) {
    const std::string arg = line.arg();
    // Answered inside the loop, so --help works without a subcommand. A wrong option standing
    // before it still ends the run first.
    if (const std::optional<int> answered = tool::answerHelpOrVersion(arg, kProgram, usageText().c_str()))
      return *answered;
    // Every subcommand accepts this one, so it stays out of the table and out of
    // arguments.options, where misplacedOption() would look for its takers.
    if (arg == "--resources") {
      const std::optional<std::string> folder = line.value();
      if (!folder || folder->empty()) return usageError("--resources needs a DIR");
      arguments.resources = *folder;
      continue;
    }
    const Option* option = findOption(arg);
    if (!option) return usageError("unknown option " + arg);
    std::string value;
    // An option without a value name is a plain switch: it is stored with an empty string, and its
    // presence is what counts.
    if (!option->value.empty()) {
      // A missing value is always refused. An accepts function alone decides on a value that is
      // there, even an empty one; without such a function anything but an empty value passes.
      const std::optional<std::string> given = line.value();
      if (!given || !(option->accepts ? option->accepts(*given) : !given->empty()))
        return usageError(arg + " needs a " + std::string(option->value));
      // Asked only about a value that was accepted, to give a reason of its own in place of the
      // general "needs a".
      if (option->problem)
        if (const std::optional<std::string> problem = option->problem(*given))
          return usageError(arg + ": " + *problem);
      value = *given;
    }
    // An option given twice keeps its last value.
    arguments.options[arg] = value;
  }
  // An option given the value that leaves it out is not given.
  std::erase_if(arguments.options, [](const auto& given) {
    // Never null, as each key stored above was found by the same lookup. This runs after the loop,
    // so the last value decides, and before misplacedOption(), so an option left out this way is
    // not reported as belonging elsewhere.
    const Option* option = findOption(given.first);
    return option->unset && option->unset(given.second);
  });

  if (operands.empty()) return usageError("no COMMAND");
  const Command* command = nullptr;
  for (const Command& c : kCommands)
    if (c.name == operands[0]) command = &c;
  if (!command) return usageError("unknown command " + operands[0]);
  if (!command->more.empty()) {
    // Three operands at least: the subcommand, DIR and one more. "gather DIR" has two and is
    // refused; "gather DIR A B" has four and leaves A and B in arguments.more.
    if (operands.size() < 3 || std::any_of(operands.begin() + 1, operands.end(), [](auto& o) { return o.empty(); }))
      return usageError(operands[0] + " needs one DIR and one " + std::string(command->more) + " or more");
    arguments.more.assign(operands.begin() + 2, operands.end());
  } else if (operands.size() != 2 || operands[1].empty()) {
    // Exactly two operands here, so a surplus one is an error and not silently dropped.
    return usageError(operands[0] + " needs one DIR");
  }
  arguments.folder = operands[1];
  // Comes after the operand checks, so a missing DIR is reported before an option that does not
  // fit.
  if (const std::optional<std::string> misplaced = misplacedOption(*command, arguments)) return usageError(*misplaced);
  try {
    return command->run(arguments);
  } catch (const ProjectBusy& error) {
    // A held lock gets an exit status of its own, so a script can tell it from a file that failed
    // and try again.
    std::fprintf(stderr, "%s: %s: %s\n", kProgram, error.file().c_str(), error.what());
    return kExitBusy;
  } catch (const Failure& error) {
    // A failure that names no file is printed without the file and its colon.
    std::fprintf(stderr, "%s: %s%s%s\n", kProgram, error.file().empty() ? "" : error.file().c_str(),
                 error.file().empty() ? "" : ": ", tool::failureMessage(error).c_str());
    return 1;
  }
}

}  // namespace

// Outside the unnamed namespace, so the subcommands' own files can call it too; it adds the
// program's name and the full usage text to the message.
int usageError(const std::string& message) { return tool::usageError(kProgram, message, usageText().c_str()); }

}  // namespace velnor::corpus

int main(int argc, char* argv[]) {
  // Comes before run(), so the signals are covered by the time a subcommand writes its first
  // temporary file.
  velnor::removeTemporaryFilesOnSignals();
  // Exceptions that run() does not catch, those of other types or thrown while the command line is
  // read, end up in guarded().
  return velnor::tool::guarded(velnor::corpus::kProgram, [&] { return velnor::corpus::run(argc, argv); });
}
