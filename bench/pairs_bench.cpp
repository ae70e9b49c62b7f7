// Measures the candidate pair pass on generated Portuguese-like texts: its speed against the
// plain nested loop, its time on two texts of 10000 segments, and the peak memory of
// velnor-pairs when every one of the 10^8 pairs is a candidate.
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

#include "core/candidates.h"
#include "core/cp1252.h"
#include "core/textfile.h"
#include "referencepass.h"

namespace {

using Clock = std::chrono::steady_clock;

double seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

// A vocabulary of syllable words with Zipf frequencies; the 200 most frequent are the stop
// list and a few thousand of the others have an inflected form with a lemma entry.
struct Corpus {
  std::vector<std::string> words;      // by rank
  std::vector<std::string> inflected;  // "" when the word has no entry
  std::vector<double> cumulative;
  std::mt19937 random{20261215};

  explicit Corpus(int vocabulary = 20000, int lemmaEntries = 4000) {
    const std::vector<std::string> syllables = {"ca", "de", "ção", "ma", "to", "ri", "pre", "sen", "ta", "lo",
                                                "vi", "nha", "gu", "ar", "es", "po", "li", "ti", "co", "mu",
                                                "ni", "ci", "pal", "go", "ver", "no", "fe", "dé", "ra", "ção"};
    std::set<std::string> used;
    for (int r = 0; (int)words.size() < vocabulary; ++r) {
      std::string w;
      const int n = 1 + static_cast<int>(random() % 4);
      for (int k = 0; k < n; ++k) w += syllables[random() % syllables.size()];
      if (used.insert(w).second) words.push_back(w);
    }
    inflected.assign(words.size(), "");
    for (int r = 200; r < 200 + lemmaEntries; ++r) inflected[static_cast<std::size_t>(r)] = words[static_cast<std::size_t>(r)] + "s";
    double sum = 0;
    for (std::size_t r = 0; r < words.size(); ++r) cumulative.push_back(sum += 1.0 / static_cast<double>(r + 1));
    for (double& c : cumulative) c /= sum;
  }

  std::string word() {
    const double u = std::uniform_real_distribution<double>(0, 1)(random);
    const auto r = static_cast<std::size_t>(std::lower_bound(cumulative.begin(), cumulative.end(), u) - cumulative.begin());
    const std::size_t rank = std::min(r, words.size() - 1);
    if (!inflected[rank].empty() && random() % 2) return inflected[rank];
    return words[rank];
  }

  std::string segment() {
    std::string s;
    const int n = 15 + static_cast<int>(random() % 11);
    for (int k = 0; k < n; ++k) {
      std::string w = word();
      if (k == 0 && w[0] >= 'a' && w[0] <= 'z') w[0] = static_cast<char>(w[0] - 32);
      s += w;
      s += k + 1 == n ? "." : (random() % 8 == 0 ? ", " : " ");
    }
    return s;
  }

  velnor::SegmentTable text(int n) {
    velnor::SegmentTable t;
    for (int k = 0; k < n; ++k) t.append(segment());
    return t;
  }

  std::string stopFile() const {
    std::string s;
    for (int r = 0; r < 200; ++r) s += words[static_cast<std::size_t>(r)] + "\r\n";
    return s;
  }
  std::string lemmaFile() const {
    std::string s;
    for (std::size_t r = 0; r < words.size(); ++r)
      if (!inflected[r].empty()) s += inflected[r] + "," + words[r] + "\r\n";
    return s;
  }
};

std::string toCp1252(const std::string& utf8) { return velnor::utf8ToCp1252(utf8); }

void write(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

}  // namespace

int main(int argc, char* argv[]) {
  const bool skipMemory = argc > 1 && std::string(argv[1]) == "--no-memory";
  Corpus corpus;
  // The generator writes UTF-8 literals; the program works on Windows-1252.
  for (auto& w : corpus.words) w = toCp1252(w);
  for (auto& w : corpus.inflected) w = toCp1252(w);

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
  return 0;
}
