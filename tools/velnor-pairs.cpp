// velnor-pairs: the candidate pair pass and its analysis report without the window.
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "core/common/failure.h"
#include "core/common/resources.h"
#include "core/common/threshold.h"
#include "core/pass/annotationsession.h"
#include "core/text/cp1252.h"
#include "core/text/textfile.h"
#include "toolsupport.h"

namespace {

const char* const kUsage =
    "usage: velnor-pairs [--threshold NUMBER] [--resources DIR] [--output FILE] TEXT1 TEXT2\n"
    "Lists the candidate segment pairs of two segmented texts and writes the analysis report.\n"
    "  --threshold NUMBER  least Dice score of a candidate (default 0.12; \".\" or \",\" as decimal separator)\n"
    "  --resources DIR     folder holding stoplist.txt and lemmas.txt (default: the current directory\n"
    "                      when it holds them, else " VELNOR_DATA_DIR
    ")\n"
    "  --output FILE       the report file (default: analysis-Velnor.txt in the current directory)\n"
    "  --help, --version\n";

[[nodiscard]] int usageError(const std::string& message) {
  return velnor::tool::usageError("velnor-pairs", message, kUsage);
}

[[nodiscard]] int failure(const std::string& file, const std::string& message) {
  return velnor::tool::failure("velnor-pairs", file, message);
}

using velnor::tool::absolutePath;

// The role is a bare pointer to a string literal, put as it stands into the message that refuses
// the report file.
struct ReadFile {
  const char* role;
  std::string path;
};

// The file the run reads that the report would replace, if any: the same file under any name,
// through a link or a hard link. Only a regular file can be replaced; a device stays as it is.
[[nodiscard]] const ReadFile* overwrittenInput(const std::string& reportPath, const std::vector<ReadFile>& reads) {
  // The first match in list order wins, and the pointer returned points into the caller's vector,
  // so it holds only while that vector lives unchanged.
  for (const ReadFile& read : reads)
    if (velnor::tool::sameRegularFile(reportPath, read.path)) return &read;
  return nullptr;
}

int run(int argc, char* argv[]) {
  std::string thresholdText = velnor::defaultThresholdText('.'), resources;  // empty: not given
  std::optional<std::string> output;
  std::vector<std::string> texts;
  velnor::tool::ArgumentReader line(argc, argv);
  // The reader collects the operands in texts while it steps through the options, so their number
  // can be checked only after the loop.
  while (line.nextOption(texts)) {
    const std::string arg = line.arg();
    // An answered --help or --version ends the run here with its exit status, before the texts are
    // counted.
    if (const std::optional<int> answered = velnor::tool::answerHelpOrVersion(arg, "velnor-pairs", kUsage)) {
      return *answered;
    } else if (arg == "--threshold") {
      // Unlike the other two options, an empty value gets through here; thresholdProblem judges
      // the text further down.
      const std::optional<std::string> given = line.value();
      if (!given) return usageError("--threshold needs a NUMBER");
      thresholdText = *given;
    } else if (arg == "--resources") {
      const std::optional<std::string> given = line.value();
      if (!given || given->empty()) return usageError("--resources needs a DIR");
      resources = *given;
    } else if (arg == "--output") {
      const std::optional<std::string> given = line.value();
      if (!given || given->empty()) return usageError("--output needs a FILE");
      output = given;
    } else {
      return usageError("unknown option " + arg);
    }
  }
  if (texts.size() != 2) return usageError("expected two texts, got " + std::to_string(texts.size()));
  // Settled before the input list below is built, since the stop list and lemma paths come from
  // this folder.
  if (resources.empty()) resources = velnor::resourceFolder(".", velnor::InstalledDataFolder());
  for (const std::string& text : texts)
    if (text.empty()) return usageError("a TEXT needs a name");

  // Refused before anything is read or written: the report would destroy what it is made of.
  const std::string reportPath = output ? *output : velnor::kAnalysisReportName;
  // The default report name is compared as well, so a text called like it is refused even without
  // --output.
  const std::vector<ReadFile> reads = {{"text", texts[0]},
                                       {"text", texts[1]},
                                       {"stop list", velnor::joinPath(resources, velnor::kStopListFile)},
                                       {"lemma file", velnor::joinPath(resources, velnor::kLemmaFile)}};
  if (const ReadFile* read = overwrittenInput(reportPath, reads))
    return usageError("the report file " + reportPath + " is the " + read->role + " " + read->path +
                      "; the report would overwrite it");

  // Checked while the text is still as it was typed; the session gets it converted to
  // Windows-1252.
  if (const std::optional<std::string> problem = velnor::tool::thresholdProblem(thresholdText))
    return usageError("--threshold: " + *problem);
  velnor::AnnotationSession session;
  const std::string threshold = velnor::utf8ToCp1252(thresholdText);
  // Comma first, then point: "0,12" is read by the first call, and a text it rejects with a
  // Failure gets the second. A Failure from the second call is not caught here and leaves run for
  // the guard in main.
  try {
    session.setThreshold(threshold, ',');
  } catch (const velnor::Failure&) {
    session.setThreshold(threshold, '.');
  }

  std::vector<velnor::TableCut> cuts;
  // Takes cuts by reference, so it prints what loadLexicon has added by the time it is called, on
  // the failing path as well as the good one.
  auto reportCuts = [&] {
    for (const velnor::TableCut& cut : cuts)
      std::fprintf(stderr, "velnor-pairs: %s: more than %d lines; everything from line %zu on was left out\n",
                   cut.fileName.c_str(), velnor::SegmentTable::Capacity, cut.firstLineLeftOut);
  };
  try {
    session.loadLexicon(resources, cuts);
  } catch (const velnor::Failure& error) {
    reportCuts();
    // A system error is reported with its file; for another failure the message stands alone.
    if (error.osError()) return failure(error.file(), velnor::tool::failureMessage(error));
    std::fprintf(stderr, "velnor-pairs: %s\n", error.what());
    return 1;
  }
  reportCuts();

  // The session numbers the texts from 1, the vector from 0: k = 2 opens texts[1].
  for (int k = 1; k <= 2; ++k) {
    const std::string& given = texts[static_cast<std::size_t>(k - 1)];
    const std::string path = absolutePath(given);
    try {
      const velnor::SegmentLoad load = session.openText(k, path, path);
      // A read that ended badly comes back in the result; thrown here, it takes the same catch as
      // a failure of openText itself, and no cut is reported for it.
      load.end.throwIfFailed();
      if (load.cutAtLine)
        std::fprintf(stderr, "velnor-pairs: %s: more than %d segments; everything from line %zu on was left out\n",
                     given.c_str(), velnor::SegmentTable::Capacity, *load.cutAtLine);
    } catch (const velnor::Failure& error) {
      // Names the file as it was typed, not by the absolute path handed to the session.
      return failure(given, velnor::tool::failureMessage(error));
    }
  }

  try {
    // Comes last because it works on the threshold, lexicon and both texts set above. The caption
    // goes to standard output only once this has succeeded; notices about cuts go to standard
    // error.
    session.findCandidatePairs(reportPath);
  } catch (const velnor::Failure& error) {
    return failure(reportPath, velnor::tool::failureMessage(error));
  }
  std::printf("%s\n", session.caption().c_str());
  return 0;
}

}  // namespace

int main(int argc, char* argv[]) {
  // Set up before run, so that it is in place when the report is written.
  velnor::removeTemporaryFilesOnSignals();
  return velnor::tool::guarded("velnor-pairs", [&] { return run(argc, argv); });
}
