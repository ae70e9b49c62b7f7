// Measures velnor-corpus on projects as a team has them: clusters of 2 to 5 documents of about
// 40 real news sentences, three judges' relations and progress files in every cluster, on disk.
// For each corpus size it writes the texts and the judges' files, then runs each command as a
// process of its own (init, status, status --by-judge, pairs, agree, the exports, learn, suggest)
// and prints its seconds and peak memory beside what writing its output costs: the same bytes
// written again, one write a file, and one sync. Then each command's time at the largest size
// against the one before it, and status and agree on one wide cluster of 300 documents with
// 10,000 records per judge.
//
// Usage:
//   velnor_corpus_bench [--clusters N,N...] [--folder DIR] [--runs R] [--only STEP,STEP...]
//                       [--skip STEP,STEP...] [--no-wide] [--warm] [--memory-limit MIB] [--cores N]
//                       [--velnor-corpus PROGRAM] [--resources DIR] [--allow-tmpfs] [--keep]
//   velnor_corpus_bench --make DIR [--clusters N] [--wide] [--velnor-corpus PROGRAM]
// Sizes default to 300,1000,3000,10000; the folder to $TMPDIR/velnor-corpus-bench-PID (when
// TMPDIR is set and not tmpfs), else /work/velnor-corpus-bench-PID, else /var/tmp/...; a folder
// on tmpfs is refused without --allow-tmpfs, and one that holds files the bench did not make is
// refused too (the bench empties its folder at the start and removes it at the end). STEP is a command's name as the
// table prints it
// ("export --jsonl --negatives"). Each command may take MIB of address space (default 8192, 0 for
// no limit), so that one that would take more than the machine has fails alone. --cores N keeps
// the commands to the first N processors, as on a machine of N cores. --warm leaves the
// page cache as the command before left it; --keep leaves the projects in the folder.
// --make writes one project to DIR (which must not exist or be empty) and stops: N clusters (and
// with --wide the wide cluster beside them; --clusters 0 --wide gives it alone), made a project
// by `velnor-corpus init`.
#include <fcntl.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "clustersizes.h"
#include "core/common/sha256.h"
#include "core/project/project.h"
#include "core/project/projectlayout.h"
#include "core/relations/relations.h"
#include "processrun.h"
#include "realsentences.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

double seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

[[noreturn]] void fail(const std::string& message) {
  std::fprintf(stderr, "velnor_corpus_bench: %s\n", message.c_str());
  std::exit(1);
}

void write(const fs::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary);
  out << bytes;
  if (!out) fail("cannot write " + path.string());
}

// The relation types of a resources folder's relations.txt, in its order.
std::vector<std::string> relationTypes(const fs::path& resources) {
  std::ifstream in(resources / "relations.txt", std::ios::binary);
  std::vector<std::string> types;
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!line.empty()) types.push_back(line);
  }
  if (types.empty()) fail("no relation types in " + (resources / "relations.txt").string());
  return types;
}

const char* const kJudges[] = {"ana", "eva", "rui"};
constexpr int kJudgeCount = 3;
constexpr int kWideDocuments = 300;
constexpr std::size_t kWideRecords = 10000;

struct Counts {
  std::size_t clusters = 0, documents = 0, pairs = 0, records = 0, finished = 0, textBytes = 0;
  void add(const Counts& o) {
    clusters += o.clusters, documents += o.documents, pairs += o.pairs, records += o.records;
    finished += o.finished, textBytes += o.textBytes;
  }
};

// Writes the clusters of a corpus: texts of real sentences, each cluster's drawn mostly from a
// pool of sentences of its own (the story its documents tell, so that they share sentences and
// words as the texts of a news cluster do), and three judges' files. A document pair gets a few
// units (pairs of sentences, the same sentence in both texts when there is one); each judge
// records most of them, now and then with another type or the other direction, and marks the
// pair finished three times in four.
class CorpusWriter {
 public:
  CorpusWriter(std::vector<std::string> types, unsigned seed) : m_types(std::move(types)), m_random(seed) {}

  Counts cluster(const fs::path& folder, int documents) {
    Counts counts;
    counts.clusters = 1;
    fs::create_directories(folder / "relations");
    Cluster c = texts(folder, documents, counts);
    std::vector<Judge> judges(kJudgeCount);
    for (std::size_t a = 0; a < c.names.size(); ++a)
      for (std::size_t b = a + 1; b < c.names.size(); ++b) {
        ++counts.pairs;
        const int units = 2 + static_cast<int>(m_random() % 4);
        std::vector<bool> finishes(kJudgeCount);
        for (int j = 0; j < kJudgeCount; ++j) finishes[static_cast<std::size_t>(j)] = m_random() % 4 != 0;
        for (int u = 0; u < units; ++u) {
          const Unit unit = drawUnit(c, a, b);
          for (int j = 0; j < kJudgeCount; ++j) {
            // A judge who has not finished the pair has recorded about half of it.
            if (!finishes[static_cast<std::size_t>(j)] && m_random() % 2) continue;
            record(judges[static_cast<std::size_t>(j)], c, unit, kJudges[j]);
          }
        }
        for (int j = 0; j < kJudgeCount; ++j)
          if (finishes[static_cast<std::size_t>(j)]) {
            judges[static_cast<std::size_t>(j)].progress.finished.insert({c.names[a], c.names[b]});
            ++counts.finished;
          }
      }
    counts.records += writeJudges(folder, c, judges);
    return counts;
  }

  // One cluster of many documents whose judges each hold `records` records.
  Counts wideCluster(const fs::path& folder, int documents, std::size_t records) {
    Counts counts;
    counts.clusters = 1;
    fs::create_directories(folder / "relations");
    Cluster c = texts(folder, documents, counts);
    counts.pairs = c.names.size() * (c.names.size() - 1) / 2;
    std::vector<Judge> judges(kJudgeCount);
    std::set<std::pair<std::size_t, std::size_t>> annotated;
    const auto full = [&] {
      for (const Judge& j : judges)
        if (j.count < records) return false;
      return true;
    };
    while (!full()) {
      const std::size_t a = m_random() % c.names.size();
      std::size_t b = m_random() % (c.names.size() - 1);
      if (b >= a) ++b;
      const std::size_t first = std::min(a, b), second = std::max(a, b);
      annotated.insert({first, second});
      const int units = 2 + static_cast<int>(m_random() % 4);
      for (int u = 0; u < units; ++u) {
        const Unit unit = drawUnit(c, first, second);
        for (int j = 0; j < kJudgeCount; ++j)
          if (judges[static_cast<std::size_t>(j)].count < records && m_random() % 10 != 0)
            record(judges[static_cast<std::size_t>(j)], c, unit, kJudges[j]);
      }
    }
    for (const auto& [a, b] : annotated)
      for (int j = 0; j < kJudgeCount; ++j)
        if (m_random() % 4 != 0) {
          judges[static_cast<std::size_t>(j)].progress.finished.insert({c.names[a], c.names[b]});
          ++counts.finished;
        }
    counts.records += writeJudges(folder, c, judges);
    return counts;
  }

 private:
  struct Cluster {
    std::vector<std::string> names;               // byte order
    std::vector<std::vector<std::size_t>> drawn;  // per document, the sentence of each segment
    std::map<std::string, std::string> fingerprints;
  };
  struct Unit {
    std::size_t a, b;    // documents
    std::size_t s1, s2;  // segments, from 1
    std::size_t type;
    bool backward;
  };
  struct Judge {
    std::string records;
    std::size_t count = 0;
    velnor::JudgeProgress progress;
  };

  Cluster texts(const fs::path& folder, int documents, Counts& counts) {
    Cluster c;
    std::vector<std::size_t> pool(m_sentences.size());
    for (std::size_t k = 0; k < pool.size(); ++k) pool[k] = k;
    std::shuffle(pool.begin(), pool.end(), m_random);
    pool.resize(60 + m_random() % 40);
    for (int d = 0; d < documents; ++d) c.names.push_back("text" + std::to_string(d + 1) + ".seg");
    std::sort(c.names.begin(), c.names.end());
    for (const std::string& name : c.names) {
      const int n = 36 + static_cast<int>(m_random() % 9);
      std::vector<std::size_t> drawn;
      std::string text;
      for (int k = 0; k < n; ++k) {
        const std::size_t s = m_random() % 5 ? pool[m_random() % pool.size()] : m_random() % m_sentences.size();
        drawn.push_back(s);
        text += m_sentences[s] + "\r\n";
      }
      write(folder / name, text);
      c.fingerprints[name] = velnor::sha256Hex(text);
      c.drawn.push_back(std::move(drawn));
      counts.textBytes += text.size();
      ++counts.documents;
    }
    return c;
  }

  Unit drawUnit(const Cluster& c, std::size_t a, std::size_t b) {
    Unit u{a, b, 1 + m_random() % c.drawn[a].size(), 1 + m_random() % c.drawn[b].size(), 0, false};
    // Half the units on a sentence both texts hold, where there is one near the drawn place.
    if (m_random() % 2)
      for (std::size_t k = 0; k < c.drawn[b].size(); ++k) {
        const std::size_t s2 = (u.s2 - 1 + k) % c.drawn[b].size();
        if (c.drawn[b][s2] == c.drawn[a][u.s1 - 1]) {
          u.s2 = s2 + 1;
          u.type = 0;  // the first type, Identity in the shipped list
          u.backward = false;
          return u;
        }
      }
    // Common types more often than rare ones.
    u.type = std::min(m_random() % m_types.size(), m_random() % m_types.size());
    u.backward = m_random() % 3 == 0;
    return u;
  }

  void record(Judge& judge, const Cluster& c, const Unit& unit, const char* name) {
    const unsigned roll = static_cast<unsigned>(m_random() % 10);
    const std::size_t type = roll == 0 ? (unit.type + 1) % m_types.size() : unit.type;  // another type
    const bool backward = unit.backward != (roll == 1);                                 // the other direction
    const std::string s1 = std::to_string(unit.s1), s2 = std::to_string(unit.s2);
    const velnor::RelationEnds ends = backward ? velnor::RelationEnds{c.names[unit.b], s2, c.names[unit.a], s1}
                                               : velnor::RelationEnds{c.names[unit.a], s1, c.names[unit.b], s2};
    judge.records += velnor::RelationRecord(ends, m_types[type], name) + "\r\n";
    ++judge.count;
  }

  std::size_t writeJudges(const fs::path& folder, const Cluster& c, std::vector<Judge>& judges) {
    std::size_t records = 0;
    for (int j = 0; j < kJudgeCount; ++j) {
      Judge& judge = judges[static_cast<std::size_t>(j)];
      judge.progress.revision = 1 + judge.count + judge.progress.finished.size();
      judge.progress.numberedOn = c.fingerprints;
      write(folder / "relations" / velnor::relationsFileName(kJudges[j]), judge.records);
      write(folder / "relations" / velnor::progressFileName(kJudges[j]), velnor::progressFileText(judge.progress));
      records += judge.count;
    }
    return records;
  }

  const RealSentences m_sentences;
  std::vector<std::string> m_types;
  std::mt19937 m_random;
};

std::string clusterName(std::size_t k, std::size_t clusters) {
  char name[32];
  std::snprintf(name, sizeof name, clusters >= 10000 ? "cluster%05zu" : "cluster%04zu", k + 1);
  return name;
}

// Writes the texts and judges' files of `clusters` clusters (and of the wide one) into folder.
Counts writeCorpus(const fs::path& folder, std::size_t clusters, bool wide, const fs::path& resources) {
  CorpusWriter writer(relationTypes(resources), 20261218);
  std::mt19937 random(4242);
  const std::vector<int> sizes =
      clusters ? clusterSizes(random, static_cast<int>(clusters), static_cast<int>(clusters * 7 / 2))
               : std::vector<int>{};
  Counts counts;
  for (std::size_t c = 0; c < clusters; ++c) counts.add(writer.cluster(folder / clusterName(c, clusters), sizes[c]));
  if (wide) counts.add(writer.wideCluster(folder / "wide", kWideDocuments, kWideRecords));
  return counts;
}

std::string describe(const Counts& c) {
  char text[320];
  std::snprintf(text, sizeof text,
                "%zu clusters, %zu documents (%.1f MB of text), %zu document pairs; 3 judges, %zu records, %zu "
                "finished marks",
                c.clusters, c.documents, static_cast<double>(c.textBytes) / 1e6, c.pairs, c.records, c.finished);
  return text;
}

// ---- measuring -------------------------------------------------------------------------------

bool onTmpfs(const fs::path& path) {
  struct statfs info {};
  fs::path p = fs::absolute(path);
  while (!fs::exists(p) && p.has_parent_path() && p != p.parent_path()) p = p.parent_path();
  return ::statfs(p.c_str(), &info) == 0 && static_cast<unsigned long>(info.f_type) == 0x01021994UL;
}

struct FileState {
  std::uintmax_t size;
  std::int64_t modified;
};
using Snapshot = std::map<std::string, FileState>;

Snapshot snapshot(const fs::path& folder) {
  Snapshot files;
  std::error_code error;
  for (auto it = fs::recursive_directory_iterator(folder, error); it != fs::recursive_directory_iterator();
       it.increment(error)) {
    if (error) break;
    struct stat info {};
    if (!it->is_regular_file(error) || ::stat(it->path().c_str(), &info) != 0) continue;
    files[it->path().string()] = {static_cast<std::uintmax_t>(info.st_size),
                                  static_cast<std::int64_t>(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec};
  }
  return files;
}

// The files that are new or changed in `after`.
std::vector<std::string> written(const Snapshot& before, const Snapshot& after) {
  std::vector<std::string> files;
  for (const auto& [path, state] : after) {
    const auto old = before.find(path);
    if (old == before.end() || old->second.size != state.size || old->second.modified != state.modified)
      files.push_back(path);
  }
  return files;
}

// Drops the page cache of every file under the folders (after a sync, so that none is dirty),
// as far as the kernel lets a process do that without privileges: the files' data goes, the
// directories' entries and inodes stay cached.
void dropCaches(const std::vector<fs::path>& folders) {
  ::sync();
  std::error_code error;
  for (const fs::path& folder : folders)
    for (auto it = fs::recursive_directory_iterator(folder, error); it != fs::recursive_directory_iterator();
         it.increment(error)) {
      if (error) break;
      if (!it->is_regular_file(error)) continue;
      const int fd = ::open(it->path().c_str(), O_RDONLY);
      if (fd < 0) continue;
      ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
      ::close(fd);
    }
}

// The seconds of writing the files' bytes afresh into scratch: one write a file (of at most
// 256 MiB, so that a file of gigabytes needs no more memory than that), then one sync of the file
// system. The folders are made and each file's bytes read before its write, off the clock.
double writingCost(const std::vector<std::string>& files, const fs::path& scratch) {
  constexpr std::size_t kBlock = std::size_t{256} << 20;
  std::string bytes;
  Clock::duration took{};
  for (std::size_t k = 0; k < files.size(); ++k) {
    const fs::path target = scratch / std::to_string(k / 1000) / std::to_string(k);
    fs::create_directories(target.parent_path());
    std::ifstream in(files[k], std::ios::binary);
    std::uintmax_t left = fs::file_size(files[k]);
    int fd = -1;
    do {
      bytes.resize(static_cast<std::size_t>(std::min<std::uintmax_t>(left, kBlock)));
      in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
      if (static_cast<std::size_t>(in.gcount()) != bytes.size()) fail("cannot read " + files[k]);
      left -= bytes.size();
      const auto start = Clock::now();
      if (fd < 0) fd = ::open(target.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      if (fd < 0) fail("cannot write " + target.string());
      for (std::size_t done = 0; done < bytes.size();) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n <= 0) fail("cannot write " + target.string());
        done += static_cast<std::size_t>(n);
      }
      took += Clock::now() - start;
    } while (left > 0);
    const auto start = Clock::now();
    ::close(fd);
    took += Clock::now() - start;
  }
  const auto start = Clock::now();
  const int fd = ::open(scratch.c_str(), O_RDONLY | O_DIRECTORY);
  ::syncfs(fd);
  ::close(fd);
  took += Clock::now() - start;
  std::error_code error;
  fs::remove_all(scratch, error);
  return seconds(took);
}

struct Options {
  std::vector<std::size_t> sizes = {300, 1000, 3000, 10000};
  fs::path folder;
  std::string program = VELNOR_CORPUS;
  fs::path resources = VELNOR_BUILD_RESOURCES;
  int runs = 1;
  std::size_t memoryLimitMiB = 8192;
  int cores = 0;                     // 0: every processor
  std::set<std::string> only, skip;  // step names
  bool wide = true, warm = false, allowTmpfs = false, keep = false;
  std::optional<fs::path> make;
};

struct Step {
  std::string name;
  std::vector<std::string> arguments;  // after the program
  std::vector<fs::path> outputs;       // removed before each run
  std::function<void()> prepare = {};  // before each run, off the clock
};

struct Measure {
  std::vector<double> seconds, peaks;
  double bytes = 0, files = 0, writeSeconds = 0;
  int status = 0;
  std::string stderrLine;
  double median() const {
    std::vector<double> s = seconds;
    std::sort(s.begin(), s.end());
    return s.empty() ? 0 : s[s.size() / 2];
  }
  double peak() const { return peaks.empty() ? 0 : *std::max_element(peaks.begin(), peaks.end()); }
};

std::string firstLine(const fs::path& file) {
  std::ifstream in(file);
  std::string line;
  std::getline(in, line);
  return line;
}

class Bench {
 public:
  explicit Bench(const Options& options) : m_options(options) {}

  // Runs the steps on the project in work/project, printing a line for each.
  std::map<std::string, Measure> run(Launcher& launcher, const fs::path& work, const std::vector<Step>& steps) {
    std::map<std::string, Measure> results;
    std::printf("%-28s %9s %9s %10s %7s %12s %8s\n", "command", "seconds", "peak MiB", "wrote MB", "files",
                "writing it s", "ratio");
    for (const Step& step : steps) {
      if (!wanted(step.name)) continue;
      Measure m;
      for (int r = 0; r < m_options.runs; ++r) {
        std::error_code error;
        for (const fs::path& output : step.outputs) fs::remove_all(output, error);
        if (step.prepare) step.prepare();
        if (!m_options.warm) dropCaches({work / "project", m_options.resources});
        const Snapshot before = snapshot(work);
        std::vector<std::string> args = {m_options.program};
        args.insert(args.end(), step.arguments.begin(), step.arguments.end());
        const fs::path out = work / "stdout", err = work / "stderr";
        const ProcessRun p = launcher.run(args, out.string(), err.string());
        m.seconds.push_back(p.seconds);
        m.peaks.push_back(p.peakMiB);
        m.status = p.status;
        m.stderrLine = firstLine(err);
        fs::remove(err, error);
        if (r + 1 == m_options.runs) {
          const Snapshot after = snapshot(work);
          const std::vector<std::string> files = written(before, after);
          for (const std::string& f : files) m.bytes += static_cast<double>(after.at(f).size);
          m.files = static_cast<double>(files.size());
          if (m.bytes > 0) m.writeSeconds = writingCost(files, work / "copy");
        }
        fs::remove(out, error);
      }
      std::printf("%-28s %9.3f %9.1f", step.name.c_str(), m.median(), m.peak());
      if (m.bytes > 0)
        std::printf(" %10.1f %7.0f %12.3f %7.1fx", m.bytes / 1e6, m.files, m.writeSeconds,
                    m.median() / std::max(m.writeSeconds, 1e-6));
      if (m_options.runs > 1) {
        const auto [lo, hi] = std::minmax_element(m.seconds.begin(), m.seconds.end());
        std::printf("   (%d runs, %.3f-%.3f s)", m_options.runs, *lo, *hi);
      }
      if (m.status != 0)
        std::printf("   FAILED (%s): %s",
                    m.status < 0 ? "ended by a signal" : ("exit status " + std::to_string(m.status)).c_str(),
                    m.stderrLine.c_str());
      std::printf("\n");
      std::fflush(stdout);
      results[step.name] = m;
    }
    return results;
  }

  bool wanted(const std::string& step) const {
    return !m_options.skip.count(step) && (m_options.only.empty() || m_options.only.count(step));
  }

 private:
  const Options& m_options;
};

// suggest needs a model: when learn is not measured, the one a smaller project trained.
std::vector<Step> corpusSteps(const fs::path& work, const std::string& resources, const fs::path& spareModel) {
  const std::string project = (work / "project").string();
  const fs::path velnor = work / "project" / ".velnor";
  return {
      {"init", {"init", "--resources", resources, project}, {work / "project" / velnor::kProjectFileName, velnor}},
      {"status", {"status", "--resources", resources, project}, {}},
      {"status --by-judge", {"status", "--by-judge", "--resources", resources, project}, {}},
      {"pairs", {"pairs", "--resources", resources, project}, {}},
      {"agree", {"agree", "--resources", resources, project}, {}},
      {"export --jsonl",
       {"export", "--resources", resources, "--jsonl", (work / "export.jsonl").string(), project},
       {work / "export.jsonl"}},
      {"export --jsonl --negatives",
       {"export", "--resources", resources, "--jsonl", (work / "negatives.jsonl").string(), "--negatives", project},
       {work / "negatives.jsonl"}},
      {"export --dataset",
       {"export", "--resources", resources, "--dataset", (work / "dataset").string(), project},
       {work / "dataset"}},
      {"learn", {"learn", "--resources", resources, project}, {}},
      {"suggest",
       {"suggest", "--resources", resources, project},
       {},
       [=] {
         const fs::path model = velnor / "model.json";
         if (!spareModel.empty() && !fs::exists(model)) fs::copy_file(spareModel, model);
       }},
  };
}

// Makes the project: the corpus's files, then `velnor-corpus init`, as a coordinator does.
Counts makeProject(Launcher& launcher, const Options& options, const fs::path& folder, std::size_t clusters, bool wide,
                   bool init) {
  fs::create_directories(folder);
  const Counts counts = writeCorpus(folder, clusters, wide, options.resources);
  if (init) {
    const fs::path err = folder.parent_path() / "init.stderr";
    const ProcessRun p = launcher.run(
        {options.program, "init", "--resources", options.resources.string(), folder.string()}, "", err.string());
    if (p.status != 0) fail("velnor-corpus init failed on " + folder.string() + ": " + firstLine(err));
    std::error_code error;
    fs::remove(err, error);
  }
  return counts;
}

std::vector<std::size_t> parseSizes(const std::string& text) {
  std::vector<std::size_t> sizes;
  for (std::size_t start = 0; start <= text.size();) {
    const std::size_t end = std::min(text.find(',', start), text.size());
    sizes.push_back(static_cast<std::size_t>(std::stoul(text.substr(start, end - start))));
    start = end + 1;
  }
  return sizes;
}

std::set<std::string> names(const std::string& text) {
  std::set<std::string> result;
  for (std::size_t start = 0; start <= text.size();) {
    const std::size_t end = std::min(text.find(',', start), text.size());
    result.insert(text.substr(start, end - start));
    start = end + 1;
  }
  return result;
}

Options parse(int argc, char* argv[]) {
  Options o;
  bool sizesGiven = false;
  for (int k = 1; k < argc; ++k) {
    const std::string a = argv[k];
    const auto value = [&]() -> std::string {
      if (k + 1 >= argc) fail(a + " needs a value");
      return argv[++k];
    };
    if (a == "--clusters")
      o.sizes = parseSizes(value()), sizesGiven = true;
    else if (a == "--folder")
      o.folder = value();
    else if (a == "--runs")
      o.runs = std::max(1, std::atoi(value().c_str()));
    else if (a == "--velnor-corpus")
      o.program = value();
    else if (a == "--resources")
      o.resources = value();
    else if (a == "--make")
      o.make = value();
    else if (a == "--only")
      o.only = names(value());
    else if (a == "--skip")
      o.skip = names(value());
    else if (a == "--cores")
      o.cores = std::max(0, std::atoi(value().c_str()));
    else if (a == "--memory-limit")
      o.memoryLimitMiB = static_cast<std::size_t>(std::stoul(value()));
    else if (a == "--wide")
      o.wide = true;
    else if (a == "--no-wide")
      o.wide = false;
    else if (a == "--warm")
      o.warm = true;
    else if (a == "--allow-tmpfs")
      o.allowTmpfs = true;
    else if (a == "--keep")
      o.keep = true;
    else
      fail("unknown option " + a + " (see the comment at the top of bench/corpus_bench.cpp)");
  }
  if (o.make) {
    if (!sizesGiven) o.sizes = {1000};
    if (o.sizes.size() != 1) fail("--make takes one --clusters number");
    bool wideGiven = false;
    for (int k = 1; k < argc; ++k) wideGiven = wideGiven || std::strcmp(argv[k], "--wide") == 0;
    o.wide = wideGiven;
  }
  if (o.folder.empty()) {
    const char* tmp = std::getenv("TMPDIR");
    // One of its own for each run, so that two runs at once do not meet.
    const std::string name = "velnor-corpus-bench-" + std::to_string(::getpid());
    o.folder = tmp && *tmp && !onTmpfs(tmp) ? fs::path(tmp) / name
               : fs::exists("/work")        ? fs::path("/work") / name
                                            : fs::path("/var/tmp") / name;
  }
  return o;
}

void printSummary(const std::vector<std::size_t>& sizes, const std::vector<std::map<std::string, Measure>>& results,
                  const std::vector<Step>& steps) {
  std::printf("\nseconds / peak MiB per corpus size");
  const bool ratio = sizes.size() >= 2;
  if (ratio) std::printf(", and the time at %zu clusters over the time at %zu", sizes.back(), sizes[sizes.size() - 2]);
  std::printf(":\n%-28s", "command");
  for (std::size_t n : sizes) std::printf(" %18zu", n);
  if (ratio) std::printf(" %8s", "ratio");
  std::printf("\n");
  for (const Step& step : steps) {
    if (!results.front().count(step.name)) continue;
    std::printf("%-28s", step.name.c_str());
    for (const auto& r : results) {
      const Measure& m = r.at(step.name);
      char cell[64];
      if (m.status != 0)
        std::snprintf(cell, sizeof cell, "failed");
      else
        std::snprintf(cell, sizeof cell, "%.2f s / %.0f", m.median(), m.peak());
      std::printf(" %18s", cell);
    }
    if (ratio && results.back().at(step.name).status == 0 && results[results.size() - 2].at(step.name).status == 0) {
      const double last = results.back().at(step.name).median(),
                   before = results[results.size() - 2].at(step.name).median();
      std::printf(" %7.2fx", last / std::max(before, 1e-6));
    }
    std::printf("\n");
  }
}

}  // namespace

int main(int argc, char* argv[]) {
  const Options options = parse(argc, argv);
  // A command that would take more memory than the machine can give fails instead of calling
  // the kernel's killer onto other processes.
  if (options.memoryLimitMiB) {
    const rlim_t bytes = static_cast<rlim_t>(options.memoryLimitMiB) << 20;
    const rlimit limit{bytes, bytes};
    ::setrlimit(RLIMIT_AS, &limit);
  }
  // The launcher and every command it starts keep to the first processors, as on a smaller machine.
  if (options.cores > 0) {
    cpu_set_t set;
    CPU_ZERO(&set);
    for (int c = 0; c < options.cores; ++c) CPU_SET(c, &set);
    if (::sched_setaffinity(0, sizeof set, &set) != 0)
      fail("cannot keep to " + std::to_string(options.cores) + " processors");
  }
  // Forked before anything is generated, so that the programs' peaks are their own.
  Launcher launcher;
  if (!fs::exists(options.program)) fail(options.program + " does not exist");

  if (options.make) {
    const fs::path folder = *options.make;
    if (fs::exists(folder) && !fs::is_empty(folder)) fail(folder.string() + " exists and is not empty");
    const auto start = Clock::now();
    const Counts counts = makeProject(launcher, options, folder, options.sizes[0], options.wide, true);
    std::printf("%s: %s; made in %.1f s\n", folder.c_str(), describe(counts).c_str(), seconds(Clock::now() - start));
    return 0;
  }

  const fs::path work = options.folder;
  if (!options.allowTmpfs && (onTmpfs(work) || fs::absolute(work).string().rfind("/dev/shm", 0) == 0))
    fail(work.string() + " is on tmpfs, which no user's corpus is; --allow-tmpfs measures there anyway");
  // Only a folder this bench made (or an empty one) is emptied.
  const fs::path marker = work / ".velnor-corpus-bench";
  if (fs::exists(work) && !fs::is_empty(work) && !fs::exists(marker))
    fail(work.string() + " exists and holds files this bench did not make; give another --folder");
  std::error_code error;
  fs::remove_all(work, error);
  fs::create_directories(work);
  write(marker, "");
  std::printf("velnor-corpus: %s\nfolder: %s (%s), %ld processors online, ", options.program.c_str(), work.c_str(),
              onTmpfs(work) ? "tmpfs" : "on disk", ::sysconf(_SC_NPROCESSORS_ONLN));
  if (options.cores > 0)
    std::printf("the commands kept to processors 0-%d (--cores %d)\n", options.cores - 1, options.cores);
  else
    std::printf("the commands free to use them all\n");
  std::printf("%s\n", options.warm
                          ? "warm cache: each command finds the files the ones before it read in the page cache"
                          : "before each command: sync, and the project's and the resources' files dropped from the "
                            "page cache (posix_fadvise DONTNEED; directory entries and inodes stay cached)");
  std::printf(
      "'writing it': the files the command wrote (standard output included), written again with one "
      "write a file and one sync; 'ratio': the command's seconds over that\n");

  Bench bench(options);
  const std::string resources = options.resources.string();
  std::vector<std::map<std::string, Measure>> results;
  std::vector<Step> steps;
  fs::path spareModel;
  if (bench.wanted("suggest") && !bench.wanted("learn")) {
    const fs::path project = work / "model" / "project";
    makeProject(launcher, options, project, 100, false, true);
    const ProcessRun p = launcher.run({options.program, "learn", "--resources", resources, project.string()});
    if (p.status != 0) fail("velnor-corpus learn failed on " + project.string());
    spareModel = work / "model.json";
    fs::copy_file(project / ".velnor" / "model.json", spareModel);
    fs::remove_all(work / "model");
    std::printf("suggest uses the model learn trained on 100 clusters (learn itself is not measured)\n");
  }
  for (std::size_t clusters : options.sizes) {
    const fs::path sizeWork = work / std::to_string(clusters);
    const auto start = Clock::now();
    // When init is not measured it still makes the project, off the clock.
    const Counts counts = makeProject(launcher, options, sizeWork / "project", clusters, false, !bench.wanted("init"));
    std::printf("\n%zu clusters: %s; written in %.1f s\n", clusters, describe(counts).c_str(),
                seconds(Clock::now() - start));
    steps = corpusSteps(sizeWork, resources, spareModel);
    results.push_back(bench.run(launcher, sizeWork, steps));
    if (!options.keep) fs::remove_all(sizeWork, error);
  }
  if (!results.empty()) printSummary(options.sizes, results, steps);

  if (options.wide) {
    const fs::path wideWork = work / "wide";
    const Counts counts = makeProject(launcher, options, wideWork / "project", 0, true, true);
    std::printf("\nthe wide cluster: %s\n", describe(counts).c_str());
    const std::string project = (wideWork / "project").string();
    bench.run(launcher, wideWork,
              {{"status", {"status", "--resources", resources, project}, {}},
               {"agree", {"agree", "--resources", resources, project}, {}}});
    if (!options.keep) fs::remove_all(wideWork, error);
  }
  if (!options.keep) fs::remove_all(work, error);
  return 0;
}
