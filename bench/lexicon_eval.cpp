// Measures what a lexicon (stop list and lemma file) does to the candidate scores: on pairs of a
// sentence and its rewording, with unrelated sentences around them, it prints for each resource
// folder the related pair's score and the best score of the sentence against anything else, row
// by row, then the related pairs' mean, how many reach 0.3 and 0.5, and the unrelated scores.
// Usage: velnor_lexicon_eval [SENTENCES NAME=FOLDER[:no-lemmas] ...]
// Each folder gives stoplist.txt and lemmas.txt; ":no-lemmas" takes its stop list alone. Without
// arguments: the sentences of bench/lexicon against the earlier resources, with and without their
// lemmas, and the shipped ones.
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "core/common/failure.h"
#include "core/pass/candidates.h"
#include "core/pass/lexicon.h"
#include "core/text/cp1252.h"

namespace {

struct Sentences {
  std::vector<std::string> text1, text2;  // Windows-1252, as the pass reads them
  std::vector<std::size_t> rewordingOf;   // text1[k]'s rewording: text2[rewordingOf[k]]
};

Sentences readSentences(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path);
  Sentences s;
  std::string line;
  bool open = false;  // a text-1 sentence waits for its rewording
  for (int number = 1; std::getline(in, line); ++number) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == '#') continue;
    const std::string kind = line.substr(0, 2);
    const std::string text = velnor::utf8ToCp1252(line.substr(std::min<std::size_t>(2, line.size())));
    if (kind == "1 " && !open) {
      s.text1.push_back(text);
      open = true;
    } else if (kind == "2 " && open) {
      s.rewordingOf.push_back(s.text2.size());
      s.text2.push_back(text);
      open = false;
    } else if (kind == "- ") {
      s.text2.push_back(text);
    } else {
      throw std::runtime_error(path + ":" + std::to_string(number) + ": expected \"1 \", then \"2 \", or \"- \"");
    }
  }
  if (open || s.text1.empty()) throw std::runtime_error(path + ": a sentence without its rewording, or none");
  return s;
}

// The pass's score of two segments' content words: 2m / (w1 + w2), m the matched occurrences.
double dice(std::vector<std::string> a, std::vector<std::string> b) {
  if (a.empty() && b.empty()) return 0;
  std::sort(a.begin(), a.end());
  std::sort(b.begin(), b.end());
  std::vector<std::string> common;
  std::set_intersection(a.begin(), a.end(), b.begin(), b.end(), std::back_inserter(common));
  return 2.0 * static_cast<double>(common.size()) / static_cast<double>(a.size() + b.size());
}

struct Column {
  std::string name;
  std::vector<double> related, bestUnrelated;
};

Column score(const std::string& name, std::string folder, const Sentences& s) {
  constexpr std::string_view kNoLemmas = ":no-lemmas";
  const bool withLemmas = !folder.ends_with(kNoLemmas);
  if (!withLemmas) folder.resize(folder.size() - kNoLemmas.size());
  velnor::StopWordList stopList;
  velnor::LemmaDictionary lemmas;
  velnor::LoadStopList(stopList, folder + "/stoplist.txt").end.throwIfFailed();
  if (withLemmas) velnor::LoadLemmas(lemmas, folder + "/lemmas.txt").throwIfFailed();
  std::vector<std::vector<std::string>> words2;
  for (const std::string& t : s.text2) words2.push_back(velnor::ContentWords(t, stopList, lemmas));
  Column column{name, {}, {}};
  for (std::size_t k = 0; k < s.text1.size(); ++k) {
    const std::vector<std::string> words1 = velnor::ContentWords(s.text1[k], stopList, lemmas);
    double best = 0;
    for (std::size_t j = 0; j < s.text2.size(); ++j) {
      const double d = dice(words1, words2[j]);
      if (j == s.rewordingOf[k])
        column.related.push_back(d);
      else
        best = std::max(best, d);
    }
    column.bestUnrelated.push_back(best);
  }
  return column;
}

double mean(const std::vector<double>& v) {
  double sum = 0;
  for (double x : v) sum += x;
  return v.empty() ? 0 : sum / static_cast<double>(v.size());
}

int reaching(const std::vector<double>& v, double threshold) {
  // The pass's own comparison: a score of 6/20 is the same double as 0.3.
  return static_cast<int>(std::count_if(v.begin(), v.end(), [&](double x) { return x >= threshold; }));
}

}  // namespace

int main(int argc, char* argv[]) {
  std::vector<std::string> args(argv + 1, argv + argc);
  if (args.empty()) {
    const std::string bench = VELNOR_BENCH_DIR;
    args = {bench + "/lexicon/rewordings.txt", "no-lemmas=" + bench + "/lexicon/old-resources:no-lemmas",
            "old=" + bench + "/lexicon/old-resources", "new=" + std::string(VELNOR_RESOURCES)};
  }
  if (args.size() < 2) {
    std::fprintf(stderr, "usage: %s [SENTENCES NAME=FOLDER[:no-lemmas] ...]\n", argv[0]);
    return 2;
  }
  try {
    const Sentences s = readSentences(args[0]);
    std::vector<Column> columns;
    for (std::size_t a = 1; a < args.size(); ++a) {
      const std::string& arg = args[a];
      const std::size_t eq = arg.find('=');
      if (eq == std::string::npos) throw std::runtime_error("expected NAME=FOLDER: " + arg);
      columns.push_back(score(arg.substr(0, eq), arg.substr(eq + 1), s));
    }
    std::printf("%zu related pairs, %zu unrelated sentences; per row: related score / best unrelated score\n\n",
                s.text1.size(), s.text2.size() - s.text1.size());
    std::printf("%4s", "row");
    for (const Column& c : columns) std::printf("  %15s", c.name.c_str());
    std::printf("\n");
    for (std::size_t k = 0; k < s.text1.size(); ++k) {
      std::printf("%4zu", k + 1);
      for (const Column& c : columns) std::printf("      %.2f / %.2f", c.related[k], c.bestUnrelated[k]);
      std::printf("\n");
    }
    std::printf("\n%-34s", "");
    for (const Column& c : columns) std::printf("  %10s", c.name.c_str());
    std::printf("\n");
    auto line = [&](const char* label, auto value, const char* format) {
      std::printf("%-34s", label);
      for (const Column& c : columns) std::printf(format, value(c));
      std::printf("\n");
    };
    line(
        "related pairs: mean score", [](const Column& c) { return mean(c.related); }, "  %10.3f");
    line(
        "related pairs reaching 0.3", [](const Column& c) { return reaching(c.related, 0.3); }, "  %10d");
    line(
        "related pairs reaching 0.5", [](const Column& c) { return reaching(c.related, 0.5); }, "  %10d");
    line(
        "best unrelated score: mean", [](const Column& c) { return mean(c.bestUnrelated); }, "  %10.3f");
    line(
        "best unrelated score: highest",
        [](const Column& c) { return *std::max_element(c.bestUnrelated.begin(), c.bestUnrelated.end()); }, "  %10.3f");
    line(
        "rows whose best unrelated >= 0.3", [](const Column& c) { return reaching(c.bestUnrelated, 0.3); }, "  %10d");
    line(
        "rows where an unrelated one ties or wins",
        [](const Column& c) {
          int n = 0;
          for (std::size_t k = 0; k < c.related.size(); ++k) n += c.bestUnrelated[k] >= c.related[k];
          return n;
        },
        "  %10d");
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
  return 0;
}
