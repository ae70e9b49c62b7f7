// velnor-pairs: the candidate pair pass and its analysis report without the window.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "core/candidates.h"
#include "core/cp1252.h"
#include "core/errors.h"
#include "core/report.h"
#include "core/startup.h"
#include "core/texts.h"
#include "core/textfile.h"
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
  std::fprintf(stderr, "velnor-pairs: %s: %s\n", file.c_str(), velnor::cp1252ToUtf8(message).c_str());
  return 1;
}

std::string absolutePath(const std::string& path) {
  return std::filesystem::absolute(std::filesystem::path(path)).lexically_normal().string();
}

}  // namespace

int main(int argc, char* argv[]) {
  std::string thresholdText = "0.12", resources = ".", output;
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

  double threshold = 0;
  try {
    threshold = velnor::ParseThreshold(thresholdText, ',');
  } catch (const velnor::Failure&) {
    try {
      threshold = velnor::ParseThreshold(thresholdText, '.');
    } catch (const velnor::Failure& error) {
      return failure("--threshold", error.what());
    }
  }

  velnor::WorkingState state;
  const std::string stopPath = velnor::joinPath(resources, "stoplist.txt");
  const std::string lemmaPath = velnor::joinPath(resources, "lemmas.txt");
  try {
    const velnor::SegmentLoad stops = velnor::LoadStopList(state.StopList, stopPath);
    if (stops.readError) return failure(stopPath, velnor::fileErrorMessage(stops.readError));
    if (stops.cutAtLine)
      std::fprintf(stderr, "velnor-pairs: %s: more than %d lines; everything from line %zu on was left out\n",
                   stopPath.c_str(), velnor::SegmentTable::Capacity, *stops.cutAtLine);
  } catch (const velnor::Failure& error) {
    return failure(stopPath, error.what());
  }
  try {
    velnor::LoadLemmas(state.LemmaTable, lemmaPath);
  } catch (const velnor::Failure& error) {
    return failure(lemmaPath, error.what());
  }

  velnor::SegmentTable* tables[2] = {&state.Text1Segments, &state.Text2Segments};
  std::string paths[2];
  for (int t = 0; t < 2; ++t) {
    paths[t] = absolutePath(texts[static_cast<std::size_t>(t)]);
    try {
      velnor::SegmentLoad load = velnor::LoadSegments(*tables[t], paths[t]);
      if (load.readError) return failure(texts[static_cast<std::size_t>(t)], velnor::fileErrorMessage(load.readError));
      if (load.cutAtLine)
        std::fprintf(stderr, "velnor-pairs: %s: more than %d segments; everything from line %zu on was left out\n",
                     texts[static_cast<std::size_t>(t)].c_str(), velnor::SegmentTable::Capacity, *load.cutAtLine);
    } catch (const velnor::Failure& error) {
      return failure(texts[static_cast<std::size_t>(t)], error.what());
    }
  }

  velnor::PassResult pass = velnor::FindCandidatePairs(state.Text1Segments, state.Text2Segments, state.StopList,
                                                       state.LemmaTable, threshold);
  const std::string reportPath = output.empty() ? velnor::kAnalysisReportName : output;
  // The path fields of the window hold Windows-1252 text; paths here are UTF-8.
  const std::string path1 = velnor::utf8ToCp1252(paths[0]), path2 = velnor::utf8ToCp1252(paths[1]);
  const std::string view1 = velnor::ViewText(state.Text1Segments), view2 = velnor::ViewText(state.Text2Segments);
  try {
    velnor::WriteAnalysisReport(reportPath, {path1, view1, path2, view2, pass.caption, &pass.candidates});
  } catch (const velnor::Failure& error) {
    return failure(reportPath, error.what());
  }
  std::printf("%s\n", pass.caption.c_str());
  return 0;
}
