// Measures velnor-corpus on a corpus of 3000 clusters holding 10000 documents of 40 sentences
// (Portuguese-like words drawn from a Zipf vocabulary), with a judge's relations and progress
// files in about half the clusters: init, status, pairs, the exports, learn and suggest, each run as a process
// of its own on one core. Prints, per step, its seconds, the process's peak resident memory and
// whether it kept within 10 s.
// Usage: velnor_corpus_bench [WORK_FOLDER]   (default /dev/shm/velnor-corpus-bench; removed at the end)
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "clustersizes.h"
#include "core/relations/relations.h"
#include "procstatus.h"
#include "zipfcorpus.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

double seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

constexpr int kClusters = 3000;
constexpr int kDocuments = 10000;
constexpr int kSentences = 40;
constexpr double kTargetSeconds = 10.0;

void write(const fs::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary);
  out << bytes;
  if (!out) {
    std::fprintf(stderr, "cannot write %s\n", path.c_str());
    std::exit(1);
  }
}

bool onPath(const std::string& program) {
  const char* path = std::getenv("PATH");
  std::string rest = path ? path : "/usr/bin:/bin";
  for (std::size_t start = 0; start <= rest.size();) {
    const std::size_t end = std::min(rest.find(':', start), rest.size());
    const std::string dir = rest.substr(start, end - start);
    if (!dir.empty() && ::access((dir + "/" + program).c_str(), X_OK) == 0) return true;
    start = end + 1;
  }
  return false;
}

// Generates the corpus in corpus/ and the resource files in resources/.
struct Generated {
  std::size_t documents = 0, pairs = 0, judged = 0, records = 0, finished = 0, bytes = 0;
};

Generated generate(const fs::path& corpusFolder, const fs::path& resources) {
  ZipfCorpus corpus(20270311);
  fs::create_directories(resources);
  write(resources / "relations.txt",
        "Identity\r\nEquivalence\r\nSubsumption\r\nOverlap\r\nContradiction\r\nElaboration\r\nFollow-up\r\n");
  write(resources / "stoplist.txt", corpus.stopFile());
  write(resources / "lemmas.txt", corpus.lemmaFile());
  const std::vector<std::string> types = {"Identity",      "Equivalence", "Subsumption", "Overlap",
                                          "Contradiction", "Elaboration", "Follow-up"};

  // 2 to 5 documents a cluster, 10000 in all.
  std::mt19937 random(4242);
  const std::vector<int> sizes = clusterSizes(random, kClusters, kDocuments);

  Generated g;
  for (int c = 0; c < kClusters; ++c) {
    char clusterName[32];
    std::snprintf(clusterName, sizeof clusterName, "cluster%04d", c + 1);
    const fs::path folder = corpusFolder / clusterName;
    fs::create_directories(folder);
    std::vector<std::string> names;
    for (int d = 0; d < sizes[static_cast<std::size_t>(c)]; ++d) {
      const std::string name = "text" + std::to_string(d + 1) + ".seg";
      const std::string bytes = corpus.segmented(kSentences);
      write(folder / name, bytes);
      g.bytes += bytes.size();
      names.push_back(name);
    }
    std::sort(names.begin(), names.end());  // byte order
    g.documents += names.size();
    g.pairs += names.size() * (names.size() - 1) / 2;

    // A judge, ana, in about half the clusters: a few records on pairs of its documents, and
    // one or two of its document pairs finished.
    if (random() % 2) continue;
    ++g.judged;
    fs::create_directories(folder / "relations");
    std::string records;
    const int count = 2 + static_cast<int>(random() % 5);
    for (int r = 0; r < count; ++r) {
      const std::size_t a = random() % names.size();
      std::size_t b = random() % (names.size() - 1);
      if (b >= a) ++b;
      const std::string s1 = std::to_string(1 + random() % kSentences), s2 = std::to_string(1 + random() % kSentences);
      const velnor::RelationEnds ends{names[a], s1, names[b], s2};
      records += velnor::RelationRecord(ends, types[random() % types.size()], "ana") + "\r\n";
      ++g.records;
    }
    write(folder / "relations" / "ana.qor", records);
    std::vector<std::pair<std::size_t, std::size_t>> pairs;
    for (std::size_t a = 0; a < names.size(); ++a)
      for (std::size_t b = a + 1; b < names.size(); ++b) pairs.emplace_back(a, b);
    std::shuffle(pairs.begin(), pairs.end(), random);
    pairs.resize(std::min<std::size_t>(pairs.size(), 1 + random() % 2));
    std::sort(pairs.begin(), pairs.end());
    std::string progress = "{\"finished\": [";
    for (std::size_t k = 0; k < pairs.size(); ++k)
      progress +=
          std::string(k ? ", " : "") + "[\"" + names[pairs[k].first] + "\", \"" + names[pairs[k].second] + "\"]";
    progress += "]}\n";
    write(folder / "relations" / "ana.progress.json", progress);
    g.finished += pairs.size();
  }
  return g;
}

struct StepResult {
  bool ok = false;
  double seconds = 0;
  double peakMb = 0;
};

// Runs velnor-corpus with the arguments as a process of its own (on core 0 when taskset is
// there), its stdout into stdoutFile and its stderr into stderrFile.
StepResult runStep(const std::string& name, const std::vector<std::string>& arguments, const std::string& stdoutFile,
                   const std::string& stderrFile, bool pinned) {
  std::vector<std::string> command;
  if (pinned) command = {"taskset", "-c", "0"};
  command.push_back(VELNOR_CORPUS);
  command.insert(command.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  for (std::string& a : command) argv.push_back(a.data());
  argv.push_back(nullptr);

  std::fflush(stdout);
  std::fflush(stderr);
  const auto start = Clock::now();
  const pid_t child = ::fork();
  if (child < 0) {
    std::printf("%-10s FAILED: fork: %s\n", name.c_str(), std::strerror(errno));
    return {};
  }
  if (child == 0) {
    const int out = ::open(stdoutFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int err = ::open(stderrFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (out < 0 || err < 0) _exit(126);
    ::dup2(out, 1);
    ::dup2(err, 2);
    ::execvp(argv[0], argv.data());
    _exit(127);
  }
  int status = 0;
  struct rusage usage {};
  if (::wait4(child, &status, 0, &usage) < 0) {
    std::printf("%-10s FAILED: wait4: %s\n", name.c_str(), std::strerror(errno));
    return {};
  }
  StepResult result;
  result.seconds = seconds(Clock::now() - start);
  result.peakMb = static_cast<double>(usage.ru_maxrss) / 1024.0;  // kilobytes on Linux
  result.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  if (!result.ok) {
    if (WIFEXITED(status))
      std::printf("%-10s FAILED: exit status %d after %.3f s\n", name.c_str(), WEXITSTATUS(status), result.seconds);
    else
      std::printf("%-10s FAILED: ended by signal %d after %.3f s\n", name.c_str(),
                  WIFSIGNALED(status) ? WTERMSIG(status) : -1, result.seconds);
    std::ifstream errors(stderrFile);
    std::string line;
    for (int k = 0; k < 10 && std::getline(errors, line); ++k) std::printf("    stderr: %s\n", line.c_str());
  }
  return result;
}

std::string lastLine(const std::string& file) {
  std::ifstream in(file);
  std::string line, last;
  while (std::getline(in, line))
    if (!line.empty()) last = line;
  return last;
}

std::size_t lineCount(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  std::size_t n = 0;
  std::string line;
  while (std::getline(in, line)) ++n;
  return n;
}

}  // namespace

int main(int argc, char* argv[]) {
  const fs::path work = argc > 1 ? argv[1] : "/dev/shm/velnor-corpus-bench";
  std::error_code error;
  fs::remove_all(work, error);
  fs::create_directories(work);
  const fs::path corpusFolder = work / "corpus", resources = work / "resources";
  const std::string dir = corpusFolder.string(), res = resources.string();

  const auto start = Clock::now();
  const Generated g = generate(corpusFolder, resources);
  std::printf(
      "corpus: %d clusters, %zu documents of %d sentences (%.1f MB), %zu document pairs; ana in %zu clusters, "
      "%zu records, %zu pairs finished; generated in %.1f s\n",
      kClusters, g.documents, kSentences, static_cast<double>(g.bytes) / 1e6, g.pairs, g.judged, g.records, g.finished,
      seconds(Clock::now() - start));
  const bool pinned = onPath("taskset");
  std::printf(
      "each step a process of its own%s; this bench's own peak before the steps: %ld MB (a child's peak cannot "
      "read below what it was forked with)\n\n",
      pinned ? ", on core 0 (taskset -c 0)" : " (no taskset: not pinned to one core)", ProcStatusKb("VmHWM:") / 1024);

  const std::string jsonl = (work / "export.jsonl").string(), csv = (work / "export.csv").string();
  struct Step {
    std::string name;
    std::vector<std::string> arguments;
    bool quiet;  // stdout to /dev/null
  };
  const std::vector<Step> steps = {
      {"init", {"init", "--resources", res, dir}, false},
      {"status", {"status", "--resources", res, dir}, true},
      {"pairs", {"pairs", "--resources", res, dir}, false},
      {"export jsonl", {"export", "--resources", res, "--jsonl", jsonl, dir}, false},
      {"export csv --negatives", {"export", "--resources", res, "--csv", csv, "--negatives", dir}, false},
      {"export --dataset", {"export", "--resources", res, "--dataset", (work / "dataset").string(), dir}, false},
      {"learn --evaluate", {"learn", "--resources", res, "--evaluate", dir}, true},
      {"learn", {"learn", "--resources", res, dir}, false},
      {"suggest", {"suggest", "--resources", res, dir}, false},
      {"suggest --jsonl", {"suggest", "--resources", res, "--jsonl", (work / "suggest.jsonl").string(), dir}, false},
  };
  int failures = 0, slow = 0;
  std::printf("%-24s %9s %9s  %s\n", "step", "seconds", "peak MB", "target: within 10 s");
  for (std::size_t k = 0; k < steps.size(); ++k) {
    const Step& step = steps[k];
    const std::string out = step.quiet ? "/dev/null" : (work / ("step" + std::to_string(k) + ".out")).string();
    const std::string err = (work / ("step" + std::to_string(k) + ".err")).string();
    const StepResult r = runStep(step.name, step.arguments, out, err, pinned);
    if (!r.ok) {
      ++failures;
      continue;
    }
    const bool met = r.seconds <= kTargetSeconds;
    slow += !met;
    std::printf("%-24s %9.3f %9.1f  %s", step.name.c_str(), r.seconds, r.peakMb, met ? "met" : "NOT MET");
    if (!step.quiet) std::printf("   (%s)", lastLine(out).c_str());
    std::printf("\n");
    const std::string warning = lastLine(err);
    if (!warning.empty()) std::printf("    stderr (last line): %s\n", warning.c_str());
  }
  if (fs::exists(jsonl) || fs::exists(csv))
    std::printf("\nexport.jsonl %zu lines, export.csv %zu lines (with its header)\n",
                fs::exists(jsonl) ? lineCount(jsonl) : 0, fs::exists(csv) ? lineCount(csv) : 0);
  std::printf("%d step(s) failed, %d step(s) over 10 s\n", failures, slow);
  std::fflush(stdout);
  fs::remove_all(work, error);
  return failures ? 1 : 0;
}
