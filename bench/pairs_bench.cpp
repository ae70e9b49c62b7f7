// Measures the candidate pair pass on generated Portuguese-like texts: its speed against the
// plain nested loop, its time on two texts of 10000 segments, and the peak memory of
// velnor-pairs when every one of the 10^8 pairs is a candidate. Then velnor-pairs as a process
// on texts of real Portuguese sentences (bench/realsentences.h) with the shipped resource
// files: on two texts of two lines, with the lemma file's compiled form and without it, beside
// the goals of 30 ms and 15 MiB; and on two texts of 10000 sentences at threshold 0, the time
// the window's opening of text 2 is held against.
// Usage: velnor_pairs_bench [--no-memory] [--real-only]
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "core/pass/candidates.h"
#include "core/text/textfile.h"
#include "processrun.h"
#include "realsentences.h"
#include "referencepass.h"
#include "zipfcorpus.h"

namespace {

using Clock = std::chrono::steady_clock;

double seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

void write(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

struct Run {
  double wall = 0, cpu = 0, peakMiB = 0;
  int status = -1;
};

Launcher* g_launcher = nullptr;

// velnor-pairs as a process of its own, its standard output thrown away.
Run runPairs(const std::string& resources, const std::string& threshold, const std::string& one, const std::string& two,
             const std::string& output) {
  const ProcessRun p =
      g_launcher->run({VELNOR_PAIRS, "--threshold", threshold, "--resources", resources, "--output", output, one, two});
  return {p.seconds, p.userSeconds + p.systemSeconds, p.peakMiB, p.status};
}

// The medians of the runs' times and the largest of their peaks.
Run medianOf(std::vector<Run> runs) {
  Run median;
  std::sort(runs.begin(), runs.end(), [](const Run& a, const Run& b) { return a.cpu < b.cpu; });
  median.cpu = runs[runs.size() / 2].cpu;
  std::sort(runs.begin(), runs.end(), [](const Run& a, const Run& b) { return a.wall < b.wall; });
  median.wall = runs[runs.size() / 2].wall;
  for (const Run& r : runs) median.peakMiB = std::max(median.peakMiB, r.peakMiB);
  median.status = runs.back().status;
  return median;
}

void realSentences() {
  const RealSentences sentences;
  const std::filesystem::path folder = std::filesystem::temp_directory_path() / "velnor-pairs-bench-real";
  std::filesystem::create_directories(folder);
  const std::string one = (folder / "one.seg").string(), two = (folder / "two.seg").string(),
                    output = (folder / "report.txt").string();
  std::printf(
      "\nvelnor-pairs on texts of real Portuguese sentences (%zu sentences drawn at random), shipped resources\n",
      sentences.size());
  write(one, sentences.segmented(2, 1));
  write(two, sentences.segmented(2, 2));
  for (const auto& [what, resources] :
       {std::pair<const char*, const char*>{"with the compiled lemma file", VELNOR_BUILD_RESOURCES},
        {"from the text files", VELNOR_RESOURCES}}) {
    std::vector<Run> runs;
    for (int k = 0; k < 21; ++k) runs.push_back(runPairs(resources, "0,12", one, two, output));
    const Run m = medianOf(runs);
    std::printf("  2 x 2 lines, %-29s cpu %6.1f ms (goal under 30), wall %6.1f ms, peak %5.1f MiB (goal under 15)%s\n",
                what, m.cpu * 1e3, m.wall * 1e3, m.peakMiB, m.status == 0 ? "" : "  FAILED");
  }
  write(one, sentences.segmented(10000, 1));
  write(two, sentences.segmented(10000, 2));
  std::vector<Run> runs;
  for (int k = 0; k < 3; ++k) runs.push_back(runPairs(VELNOR_BUILD_RESOURCES, "0", one, two, output));
  const Run m = medianOf(runs);
  std::printf(
      "  10000 x 10000 at threshold 0: wall %.2f s, cpu %.2f s, peak %.0f MiB, report %.2f GB (median of 3)%s\n",
      m.wall, m.cpu, m.peakMiB, static_cast<double>(std::filesystem::file_size(output)) / 1e9,
      m.status == 0 ? "" : "  FAILED");
  std::filesystem::remove_all(folder);
}

}  // namespace

int main(int argc, char* argv[]) {
  Launcher launcher;  // first, while this process is small
  g_launcher = &launcher;
  const bool skipMemory = argc > 1 && std::string(argv[1]) == "--no-memory";
  if (argc > 1 && std::string(argv[1]) == "--real-only") {
    realSentences();
    return 0;
  }
  ZipfCorpus corpus(20261215);

  velnor::StopWordList stopList;
  {
    const std::string stopFile = corpus.stopFile();
    velnor::LineReader reader(stopFile);
    stopList.load(reader);
  }
  velnor::LemmaDictionary lemmas;
  lemmas.loadFrom(corpus.lemmaFile());
  std::printf("vocabulary %zu words, stop list %d words, %zu lemma entries\n", corpus.words.size(),
              stopList.words().count(), lemmas.size());

  // One finder for every pass, as the window keeps one: its working memory is reused.
  velnor::CandidatePairFinder finder;

  // 1. Fast pass against the plain nested loop at 300 x 300.
  {
    velnor::SegmentTable t1 = corpus.text(300), t2 = corpus.text(300);
    // The best of several runs of each, so that a busy moment of the machine counts for neither.
    double plain = 1e9;
    velnor::testing::ReferenceResult reference;
    for (int k = 0; k < 3; ++k) {
      auto start = Clock::now();
      reference = velnor::testing::referencePass(t1, t2, stopList.words(), lemmas, 0.12);
      plain = std::min(plain, seconds(Clock::now() - start));
    }
    double fast = 1e9;
    velnor::PassResult result;
    for (int k = 0; k < 100; ++k) {
      auto start = Clock::now();
      result = finder.run(t1, t2, stopList, lemmas, 0.12);
      fast = std::min(fast, seconds(Clock::now() - start));
    }
    const bool same = result.caption == reference.caption;
    std::printf("300 x 300 at 0,12: nested loop %.3f s, fast pass %.6f s, ratio %.0fx (%s, %s)\n", plain, fast,
                plain / fast, result.caption.c_str(), same ? "same list" : "LISTS DIFFER");
  }

  // 2. The fast pass alone at 10000 x 10000.
  velnor::SegmentTable big1 = corpus.text(10000), big2 = corpus.text(10000);
  {
    std::vector<double> times;
    velnor::PassResult result;
    for (int k = 0; k < 5; ++k) {
      auto start = Clock::now();
      result = finder.run(big1, big2, stopList, lemmas, 0.12);
      times.push_back(seconds(Clock::now() - start));
    }
    std::sort(times.begin(), times.end());
    std::printf("10000 x 10000 at 0,12: fast pass median %.3f s (min %.3f, max %.3f), %s\n", times[2], times[0],
                times[4], result.caption.c_str());
  }

  // 3. Peak memory of velnor-pairs with every pair a candidate.
  if (!skipMemory) {
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "velnor-bench";
    std::filesystem::create_directories(folder);
    auto textFile = [](const velnor::SegmentTable& t) {
      std::string s;
      for (int i = 1; i <= t.count(); ++i) s += t[i] + "\r\n";
      return s;
    };
    write(folder / "stoplist.txt", corpus.stopFile());
    write(folder / "lemmas.txt", corpus.lemmaFile());
    write(folder / "one.seg", textFile(big1));
    write(folder / "two.seg", textFile(big2));
    const std::string output = (folder / "report.txt").string();
    std::fflush(stdout);  // the child must not print what this process has buffered
    auto start = Clock::now();
    pid_t child = ::fork();
    if (child == 0) {
      const std::string resources = folder.string(), one = (folder / "one.seg").string(),
                        two = (folder / "two.seg").string();
      if (FILE* quiet = std::freopen("/dev/null", "w", stdout)) (void)quiet;
      ::execl(VELNOR_PAIRS, "velnor-pairs", "--threshold", "0", "--resources", resources.c_str(), "--output",
              output.c_str(), one.c_str(), two.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    int status = 0;
    struct rusage usage {};
    ::wait4(child, &status, 0, &usage);
    const double elapsed = seconds(Clock::now() - start);
    std::uintmax_t size = std::filesystem::exists(output) ? std::filesystem::file_size(output) : 0;
    std::printf("velnor-pairs 10000 x 10000 at 0: exit %d, peak memory %.1f MB, %.1f s, report %.2f GB\n",
                WIFEXITED(status) ? WEXITSTATUS(status) : -1, static_cast<double>(usage.ru_maxrss) / 1024.0, elapsed,
                static_cast<double>(size) / 1e9);
    std::filesystem::remove_all(folder);
  }
  realSentences();
  return 0;
}
