// Measures the alignment of two segmentations of a text (what velnor-corpus remap does before it
// rewrites records) on (a) a text of 20,000 real sentences with a few edits spread over it: a
// word changed, a sentence split, two merged, one inserted, one deleted; and (b) one sentence of
// about 2 MB, made of real sentences joined by spaces, with one word changed in its middle.
// Then (c) that sentence split in two, and (d) the halves merged into one again.
// Prints seconds, the alignment's outcome and the peak resident memory of each case.
// Usage: velnor_remap_bench
#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "core/project/remap.h"
#include "procstatus.h"
#include "realsentences.h"

namespace {

using Clock = std::chrono::steady_clock;
using Texts = std::vector<std::string>;

// The sentences of a segmented text (one a line, CR LF).
Texts lines(const std::string& text) {
  Texts result;
  std::size_t at = 0;
  for (std::size_t end = text.find("\r\n"); end != std::string::npos; end = text.find("\r\n", at)) {
    result.push_back(text.substr(at, end - at));
    at = end + 2;
  }
  return result;
}

// Resets the peak resident figure (VmHWM) to the resident one, where the kernel allows it.
void resetPeak() {
  std::ofstream clear("/proc/self/clear_refs");
  clear << "5";
}

void run(const char* name, const Texts& olds, const Texts& news) {
  resetPeak();
  const long residentBefore = ProcStatusKb("VmRSS:");
  const auto start = Clock::now();
  const velnor::SegmentMap map = velnor::alignSegmentations(olds, news);
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  int kept = 0, reshaped = 0;
  for (std::size_t n = 1; n < map.newOf.size(); ++n) {
    kept += map.newOf[n] != 0;
    reshaped += map.changedShape[n];
  }
  std::printf("%-46s %9.3f s  %6d of %6zu old segments placed, %d reshaped  peak %7.1f MB (%.1f MB above the start)\n",
              name, seconds, kept, olds.size(), reshaped, ProcStatusKb("VmHWM:") / 1024.0,
              (ProcStatusKb("VmHWM:") - residentBefore) / 1024.0);
}

}  // namespace

int main() {
  const RealSentences sentences;

  // (a) 20,000 sentences, a few edits.
  const Texts olds = lines(sentences.segmented(20000, 7));
  Texts news = olds;
  news[1000].insert(news[1000].find(' ') + 1, "muito ");  // a word changed
  const std::string whole = news[5000];
  const std::size_t cut = whole.find(' ', whole.size() / 2);
  news[5000] = whole.substr(0, cut);  // a sentence split
  news.insert(news.begin() + 5001, whole.substr(cut + 1));
  news[9001] += ' ' + news[9002];  // two merged
  news.erase(news.begin() + 9002);
  news.insert(news.begin() + 12000, "Uma frase nova.");  // one inserted
  news.erase(news.begin() + 15000);                      // one deleted
  run("(a) 20,000 sentences, five edits", olds, news);

  // (b) one sentence of about 2 MB, one word changed.
  std::string huge;
  for (const std::string& s : lines(sentences.segmented(40000, 11))) {
    if (huge.size() >= 2'000'000) break;
    if (!huge.empty()) huge += ' ';
    huge += s;
  }
  std::string changed = huge;
  const std::size_t word = changed.find(' ', changed.size() / 2) + 1;
  changed.replace(word, changed.find(' ', word) - word, "palavra");
  std::printf("(b) sentence of %zu bytes\n", huge.size());
  run("(b) one ~2 MB sentence, one word changed", Texts{huge}, Texts{changed});

  // (c), (d) the same sentence split in two at its middle word, and the halves merged again.
  const Texts halves{huge.substr(0, word - 1), huge.substr(word)};
  run("(c) the ~2 MB sentence split in two", Texts{huge}, halves);
  run("(d) two ~1 MB sentences merged", halves, Texts{huge});
  return 0;
}
