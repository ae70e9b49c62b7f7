// Measures the curator's queue on a project of 3000 clusters of 2 to 5 documents of 40 real
// sentences (10000 documents), which three judges finished, each with 20 records a cluster of
// which some agree, some differ in type and some in direction: opening the queue (reading and
// fingerprinting every text and every judge's file, finding and ordering the units), deciding
// 200 units one by one (each written to its cluster's curated file and notes at once) and taking
// every agreed unit. Prints seconds, held and peak resident memory of each step.
// Usage: velnor_curation_bench [WORK_FOLDER]   (default /dev/shm/velnor-curation-bench; removed at the end)
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "core/common/sha256.h"
#include "core/project/curation.h"
#include "core/project/project.h"
#include "core/relations/relations.h"
#include "procstatus.h"
#include "realsentences.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kClusters = 3000;
// Sets the length of each text and also the range of the sentence numbers drawn for the records,
// so no record names a sentence beyond 40.
constexpr int kSentences = 40;
constexpr int kRecordsPerJudge = 20;

double seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

void write(const fs::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary);
  out << bytes;
  // A failed open leaves the stream in a failed state too, so this one check also catches a
  // missing folder.
  if (!out) {
    std::fprintf(stderr, "cannot write %s\n", path.c_str());
    std::exit(1);
  }
}

// Every choice comes from one generator with a fixed seed, so runs over the same sentences build
// the same project. The order of the draws is part of the data: one more call to random() changes
// everything generated after it.
velnor::Project generate(const fs::path& folder) {
  const RealSentences sentences;
  const char* const types[] = {"Identity", "Equivalence", "Subsumption", "Overlap", "Contradiction", "Elaboration"};
  const char* const judges[] = {"ana", "eva", "rui"};
  std::mt19937 random(4242);
  velnor::Project project;
  project.name = "bench";
  project.relationTypes.assign(std::begin(types), std::end(types));
  for (int c = 0; c < kClusters; ++c) {
    char name[32];
    std::snprintf(name, sizeof name, "cluster%04d", c + 1);
    velnor::ProjectCluster cluster{name, {}};
    const fs::path clusterFolder = folder / name;
    fs::create_directories(clusterFolder / "relations");
    const int documents = 2 + static_cast<int>(random() % 4);
    for (int d = 0; d < documents; ++d) {
      const std::string text = sentences.segmented(kSentences, static_cast<unsigned>(random()));
      const std::string file = "text" + std::to_string(d + 1) + ".seg";
      write(clusterFolder / file, text);
      // The hash is taken from the same string that was written, and write() opens in binary mode,
      // so file and hash describe the same bytes.
      cluster.documents.push_back({file, velnor::sha256Hex(text)});
    }
    // Units shared by the judges: each records on each unit, usually the same type and direction.
    std::vector<std::string> records(3), progress(3);
    // Holds every document pair of the cluster by file name; all three judges get this same set as
    // their progress, including pairs on which they recorded nothing.
    velnor::FinishedPairs finished;
    for (const auto& [a, b] : velnor::documentPairs(cluster))
      finished.insert({cluster.documents[a].name, cluster.documents[b].name});
    for (int r = 0; r < kRecordsPerJudge; ++r) {
      const std::size_t a = random() % cluster.documents.size();
      // Draws among one document fewer and steps over a, so b never equals a. With 3 documents and
      // a = 1, a draw of 0 stays 0 and a draw of 1 becomes 2. This needs at least two documents,
      // which the count above gives.
      std::size_t b = random() % (cluster.documents.size() - 1);
      if (b >= a) ++b;
      const std::string s1 = std::to_string(1 + random() % kSentences), s2 = std::to_string(1 + random() % kSentences);
      const unsigned type = static_cast<unsigned>(random() % std::size(types));
      for (int j = 0; j < 3; ++j) {
        // One draw from 0 to 9 per judge: 3 to 9 keep the shared type and direction, so all three
        // judges do so in about 0.7 * 0.7 * 0.7 = 34% of the units.
        const unsigned roll = static_cast<unsigned>(random() % 10);
        const unsigned t = roll == 0 ? (type + 1) % std::size(types) : type;  // another type
        const bool backward = roll == 1;                                      // another direction
        if (roll == 2) continue;                                              // no relation
        // Document and sentence swap together, so a backward record joins the same two sentences.
        const velnor::RelationEnds ends =
            backward ? velnor::RelationEnds{cluster.documents[b].name, s2, cluster.documents[a].name, s1}
                     : velnor::RelationEnds{cluster.documents[a].name, s1, cluster.documents[b].name, s2};
        records[static_cast<std::size_t>(j)] += velnor::RelationRecord(ends, types[t], judges[j]) + "\r\n";
      }
    }
    for (int j = 0; j < 3; ++j) {
      write(clusterFolder / "relations" / velnor::relationsFileName(judges[j]), records[static_cast<std::size_t>(j)]);
      write(clusterFolder / "relations" / velnor::progressFileName(judges[j]), velnor::progressFileText({finished}));
    }
    project.clusters.push_back(std::move(cluster));
  }
  write(folder / velnor::kProjectFileName, velnor::projectFileText(project));
  return project;
}

// Held memory is the difference from one base shared by all steps, so it accumulates and may be
// negative; the peak is that of the whole process, generation included.
void report(const char* step, Clock::duration took, long heldBefore) {
  std::printf("%-34s %8.3f s   held %+7.1f MB   peak %7.1f MB\n", step, seconds(took),
              (ProcStatusKb("VmRSS:") - heldBefore) / 1024.0, ProcStatusKb("VmHWM:") / 1024.0);
}

}  // namespace

int main(int argc, char* argv[]) {
  const fs::path folder = argc > 1 ? fs::path(argv[1]) : fs::path("/dev/shm/velnor-curation-bench");
  // Clears the whole folder, also one named on the command line, so decisions left by an earlier
  // run cannot enter the queue.
  fs::remove_all(folder);
  fs::create_directories(folder);
  const velnor::Project project = generate(folder);
  std::size_t documents = 0;
  for (const auto& cluster : project.clusters) documents += cluster.documents.size();
  std::printf("%d clusters, %zu documents of %d sentences, 3 judges with %d records a cluster each\n", kClusters,
              documents, kSentences, kRecordsPerJudge);

  // Read after generating, so the project's own memory does not count as held by the queue.
  const long base = ProcStatusKb("VmRSS:");
  auto start = Clock::now();
  velnor::Curation curation(folder.string(), project, "curator");
  report("open the queue", Clock::now() - start, base);
  const velnor::CurationProgress progress = curation.progress();
  std::printf("%zu units, %zu where judges disagree\n", progress.units, progress.disagreements);

  start = Clock::now();
  for (std::size_t u = 0; u < 200 && u < curation.queue().size(); ++u) {
    const auto& unit = curation.queue()[u];
    // Rotates through the judges by unit number; where the judge whose turn it is has no record,
    // the unit is decided as no relation.
    const std::size_t judge = u % unit.judges.size();
    if (unit.judges[judge])
      curation.decide(u, velnor::CurationDecision::Kind::Judge, curation.cluster(unit.cluster).judges[judge].name,
                      *unit.judges[judge], "checked");
    else
      curation.decide(u, velnor::CurationDecision::Kind::None, "", {}, "");
  }
  report("decide 200 units, one at a time", Clock::now() - start, base);

  start = Clock::now();
  const std::size_t taken = curation.takeAgreed();
  char step[64];
  std::snprintf(step, sizeof step, "take the %zu agreed units", taken);
  report(step, Clock::now() - start, base);

  start = Clock::now();
  // The first queue is still alive here, so the held figure covers both.
  const velnor::Curation again(folder.string(), project, "curator");
  report("open again, decisions read", Clock::now() - start, base);
  std::printf("%zu of %zu units decided\n", again.decidedCount(), again.queue().size());
  fs::remove_all(folder);
  return 0;
}
