// Times start-up's reading of the three resource files (relations.txt, stoplist.txt, lemmas.txt)
// through the session, as the window and velnor-pairs start: from a folder with the lemma file's
// compiled form beside it (the build's resources/, as installed), from the text files alone (the
// source tree's resources/) and from the earlier release's stop list and lemmas
// (bench/lexicon/old-resources, beside the shipped relations.txt). Prints the medians beside the
// goal of 20 ms for the lexicon, and the memory the process held and its peak after the runs.
// Usage: velnor_startup_bench [COMPILED_FOLDER [TEXT_FOLDER [RUNS]]]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "core/pass/annotationsession.h"
#include "procstatus.h"

namespace {

struct Timing {
  double median = 0, min = 0, max = 0;
  std::size_t entries = 0;
  bool compiled = false;
};

Timing time(const std::string& folder, int runs) {
  std::vector<double> times;
  Timing timing;
  for (int r = 0; r < runs; ++r) {
    // A new session each time, as a new process has: nothing is kept from the run before.
    velnor::AnnotationSession session;
    const auto start = std::chrono::steady_clock::now();
    const velnor::StartUpResult result = session.start(folder, "0,12", ',');
    times.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    if (result.failure) {
      std::fprintf(stderr, "%s: %s\n", folder.c_str(), result.failure->what());
      std::exit(1);
    }
    timing.entries = session.lemmas().size();
    timing.compiled = session.lemmas().compiled();
  }
  std::sort(times.begin(), times.end());
  timing.median = times[times.size() / 2];
  timing.min = times.front();
  timing.max = times.back();
  return timing;
}

}  // namespace

int main(int argc, char* argv[]) {
  const std::string compiledFolder = argc > 1 ? argv[1] : VELNOR_BUILD_RESOURCES;
  const std::string textFolder = argc > 2 ? argv[2] : VELNOR_RESOURCES;
  const int runs = argc > 3 ? std::max(1, std::atoi(argv[3])) : 21;
  constexpr double kGoal = 0.020;
  const long heldBefore = ProcStatusKb("VmRSS:");
  const Timing compiled = time(compiledFolder, runs);
  const long heldCompiled = ProcStatusKb("VmRSS:") - heldBefore, peakCompiled = ProcStatusKb("VmHWM:");
  const Timing text = time(textFolder, runs);
  const long peakText = ProcStatusKb("VmHWM:");
  // The earlier files in a folder of their own, with the shipped relation types.
  namespace fs = std::filesystem;
  const fs::path earlierFolder = fs::temp_directory_path() / "velnor-startup-bench-earlier";
  fs::create_directories(earlierFolder);
  for (const char* file : {"stoplist.txt", "lemmas.txt"})
    fs::copy_file(fs::path(VELNOR_BENCH_DIR) / "lexicon/old-resources" / file, earlierFolder / file,
                  fs::copy_options::overwrite_existing);
  fs::copy_file(fs::path(textFolder) / "relations.txt", earlierFolder / "relations.txt",
                fs::copy_options::overwrite_existing);
  const Timing earlier = time(earlierFolder.string(), runs);
  fs::remove_all(earlierFolder);
  std::printf("reading relations.txt, stoplist.txt and lemmas.txt (%zu lemma entries), median of %d runs:\n",
              compiled.entries, runs);
  std::printf("  %-34s %8.1f ms (min %.1f, max %.1f)  goal under %.0f ms: %s\n",
              compiled.compiled ? "with the compiled lemma file" : "with the compiled lemma file (NOT USED)",
              compiled.median * 1e3, compiled.min * 1e3, compiled.max * 1e3, kGoal * 1e3,
              compiled.compiled && compiled.median < kGoal ? "met" : "MISSED");
  std::printf("  %-34s %8.1f ms (min %.1f, max %.1f)\n", "from the text files", text.median * 1e3, text.min * 1e3,
              text.max * 1e3);
  std::printf("  %-34s %8.1f ms (min %.1f, max %.1f)  (%zu lemma entries)\n", "from the earlier release's files",
              earlier.median * 1e3, earlier.min * 1e3, earlier.max * 1e3, earlier.entries);
  std::printf("memory: %.1f MiB held after the compiled runs, peak %.1f MiB; peak %.1f MiB after the text runs\n",
              static_cast<double>(heldCompiled) / 1024, static_cast<double>(peakCompiled) / 1024,
              static_cast<double>(peakText) / 1024);
  return compiled.compiled && compiled.median < kGoal ? 0 : 1;
}
