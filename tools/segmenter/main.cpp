// The sentence segmenter: writes the sentences of a plain text file, one per line, beside it
// as ".seg".
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "core/common/failure.h"
#include "core/common/resources.h"
#include "core/text/textfile.h"
#include "core/text/texts.h"
#include "segmenter.h"
#include "toolsupport.h"

namespace {

void report(const std::string& file, const std::string& message) {
  std::fprintf(stderr, "%s: %s: %s\n", velnor::kSegmenterName, file.c_str(), message.c_str());
}

int fail(const std::string& file, const std::string& message) {
  report(file, message);
  return 1;
}

// The rules file beside this program, wherever it was started from; empty when unknown.
std::string rulesPath() {
  std::error_code error;
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) return {};
  return (self.parent_path() / velnor::kSegmenterRulesFile).string();
}

// Set by SIGTERM (the window's Cancel): the run stops between two blocks, cleaning up.
volatile std::sig_atomic_t stopSignalled = 0;

}  // namespace

int main(int argc, char* argv[]) {
  // SIGINT ends the run at once, taking a named temporary file with it; SIGTERM stops it
  // between two blocks, with a message.
  velnor::removeTemporaryFilesOnSignals();
  std::signal(SIGTERM, [](int) { stopSignalled = 1; });
  if (argc == 2 && std::string_view(argv[1]) == "--version") {
    std::printf("%s %s\n", velnor::kSegmenterName, velnor::kVersion);
    return 0;
  }
  if (argc == 2 && (std::string_view(argv[1]) == "--help" || std::string_view(argv[1]) == "-h")) {
    std::printf(
        "usage: %s FILE\nWrites the sentences of FILE, one per line, to FILE with the extension .seg,\n"
        "in the encoding of FILE. The abbreviations after which no sentence ends are read from\n"
        "segmenter.txt beside the program.\n",
        velnor::kSegmenterName);
    return 0;
  }
  if (argc != 2) {
    std::fprintf(stderr,
                 "usage: %s FILE\nWrites the sentences of FILE, one per line, to FILE with the extension .seg.\n",
                 velnor::kSegmenterName);
    return 2;
  }
  const std::string input = argv[1];
  try {
    const std::string rulesFile = rulesPath();
    std::vector<std::string> ruleWarnings;
    const velnor::SegmenterRules rules =
        rulesFile.empty() ? velnor::builtInRules() : velnor::loadRules(rulesFile, ruleWarnings);
    for (const std::string& warning : ruleWarnings) report(rulesFile, warning);

    const std::string output = velnor::segmentedPath(input);
    const velnor::WriteResult result = velnor::SegmentFile(
        input, output, rules, [&](const std::string& warning) { report(input, warning); },
        [] { return stopSignalled != 0; });
    if (!result) return fail(output, velnor::tool::fileMessage(output, result.osError));
  } catch (const velnor::SegmentingStopped&) {
    return fail(input, "stopped; nothing was written");
  } catch (const velnor::Failure& error) {
    return fail(error.file().empty() ? input : error.file(), velnor::tool::failureMessage(error));
  } catch (const std::bad_alloc&) {
    // The output was not replaced: writing it is the last step.
    return fail(input, "not enough memory to segment this text");
  }
  return 0;
}
