// velnor-pairs: the candidate pair pass and its analysis report without the window.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "core/annotationsession.h"
#include "core/cp1252.h"
#include "core/failure.h"
#include "core/resources.h"
#include "core/threshold.h"

namespace {

const char* const kUsage =
    "usage: velnor-pairs [--threshold NUMBER] [--resources DIR] [--output FILE] TEXT1 TEXT2\n"
    "Lists the candidate segment pairs of two segmented texts and writes the analysis report.\n"
    "  --threshold NUMBER  least Dice score of a candidate (default 0.12; \".\" or \",\" as decimal separator)\n"
    "  --resources DIR     folder holding stoplist.txt and lemmas.txt (default: the current directory)\n"
    "  --output FILE       the report file (default: analysis-Velnor.txt in the current directory)\n";

int usageError(const std::string& message) {
  std::fprintf(stderr, "velnor-pairs: %s\n%s", message.c_str(), kUsage);
  return 2;
}

int failure(const std::string& file, const std::string& message) {
  std::fprintf(stderr, "velnor-pairs: %s: %s\n", file.c_str(), message.c_str());
  return 1;
}

std::string absolutePath(const std::string& path) {
  return std::filesystem::absolute(std::filesystem::path(path)).lexically_normal().string();
}

}  // namespace

int main(int argc, char* argv[]) {
  std::string thresholdText = velnor::defaultThresholdText('.'), resources = ".", output;
  std::vector<std::string> texts;
  for (int k = 1; k < argc; ++k) {
    const std::string arg = argv[k];
    auto value = [&](std::string& into) {
      if (k + 1 >= argc) return false;
      into = argv[++k];
      return true;
    };
    if (arg == "--help" || arg == "-h") {
      std::fputs(kUsage, stdout);
      return 0;
    } else if (arg == "--threshold") {
      if (!value(thresholdText)) return usageError("--threshold needs a NUMBER");
    } else if (arg == "--resources") {
      if (!value(resources)) return usageError("--resources needs a DIR");
    } else if (arg == "--output") {
      if (!value(output)) return usageError("--output needs a FILE");
    } else if (arg.size() > 1 && arg[0] == '-' && arg != "--") {
      return usageError("unknown option " + arg);
    } else {
      if (arg == "--") {
        for (++k; k < argc; ++k) texts.emplace_back(argv[k]);
        break;
      }
      texts.push_back(arg);
    }
  }
  if (texts.size() != 2) return usageError("expected two texts, got " + std::to_string(texts.size()));

  velnor::AnnotationSession session;
  try {
    session.setThreshold(velnor::utf8ToCp1252(thresholdText), ',');
  } catch (const velnor::Failure&) {
    try {
      session.setThreshold(velnor::utf8ToCp1252(thresholdText), '.');
    } catch (const velnor::Failure& error) {
      return failure("--threshold", error.what());
    }
  }

  std::vector<velnor::TableCut> cuts;
  auto reportCuts = [&] {
    for (const velnor::TableCut& cut : cuts)
      std::fprintf(stderr, "velnor-pairs: %s: more than %d lines; everything from line %zu on was left out\n",
                   cut.fileName.c_str(), velnor::SegmentTable::Capacity, cut.firstLineLeftOut);
  };
  try {
    session.loadLexicon(resources, cuts);
  } catch (const velnor::Failure& error) {
    reportCuts();
    std::fprintf(stderr, "velnor-pairs: %s\n", error.what());
    return 1;
  }
  reportCuts();

  for (int k = 1; k <= 2; ++k) {
    const std::string& given = texts[static_cast<std::size_t>(k - 1)];
    const std::string path = absolutePath(given);
    try {
      // The report shows the path as the window would: in Windows-1252, while paths here are UTF-8.
      const velnor::SegmentLoad load = session.openText(k, velnor::utf8ToCp1252(path), path);
      load.end.throwIfFailed();
      if (load.cutAtLine)
        std::fprintf(stderr, "velnor-pairs: %s: more than %d segments; everything from line %zu on was left out\n",
                     given.c_str(), velnor::SegmentTable::Capacity, *load.cutAtLine);
    } catch (const velnor::Failure& error) {
      return failure(given, error.what());
    }
  }

  const std::string reportPath = output.empty() ? velnor::kAnalysisReportName : output;
  try {
    session.findCandidatePairs(reportPath);
  } catch (const velnor::Failure& error) {
    return failure(reportPath, error.what());
  }
  std::printf("%s\n", session.caption().c_str());
  return 0;
}
