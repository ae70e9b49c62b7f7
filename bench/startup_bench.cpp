// Times start-up's reading of the three resource files (relations.txt, stoplist.txt, lemmas.txt)
// through the session, as the window and velnor-pairs start, and compares the median with the
// 0.2 s that start-up may take.
// Usage: velnor_startup_bench [FOLDER [RUNS]]   (default: the source tree's resources/, 21 runs)
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "core/annotationsession.h"

int main(int argc, char* argv[]) {
  const std::string folder = argc > 1 ? argv[1] : VELNOR_RESOURCES;
  const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 21;
  constexpr double kTarget = 0.2;
  std::vector<double> times;
  std::size_t entries = 0, stopWords = 0;
  for (int r = 0; r < runs; ++r) {
    // A new session each time, as a new process has: nothing is kept from the run before.
    velnor::AnnotationSession session;
    const auto start = std::chrono::steady_clock::now();
    const velnor::StartUpResult result = session.start(folder, "0,12", ',');
    times.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    if (result.failure) {
      std::fprintf(stderr, "%s: %s\n", folder.c_str(), result.failure->what());
      return 1;
    }
    entries = session.lemmas().size();
    stopWords = static_cast<std::size_t>(session.stopList().words().count());
  }
  std::sort(times.begin(), times.end());
  const double median = times[times.size() / 2];
  std::printf("%s: %zu stop words, %zu lemma entries\n", folder.c_str(), stopWords, entries);
  std::printf("reading the resource files: median %.3f s (min %.3f, max %.3f) over %d runs; target under %.1f s: %s\n",
              median, times.front(), times.back(), runs, kTarget, median < kTarget ? "met" : "MISSED");
  return median < kTarget ? 0 : 1;
}
