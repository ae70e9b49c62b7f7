// Measures velnor-agree as a process of its own: ten judges' files on 200,000 units (about
// 240 MB of relations records), and two judges recording one record per type with 5,000 and
// 20,000 distinct types. Prints for each its median time over the runs, its largest peak
// resident memory (the kernel's ru_maxrss of the finished process) and the bytes it printed,
// each beside its goal. Given a second velnor-agree (an older build), runs it on the same files
// and says whether both printed and wrote the same bytes.
// Usage: velnor_agree_bench [--runs N] [--old OLD_VELNOR_AGREE] [--keep] [WORK_FOLDER]
//        (default work folder /dev/shm/velnor-agree-bench; removed at the end)
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "core/relations/relations.h"
#include "processrun.h"

namespace {

namespace fs = std::filesystem;

using Run = ProcessRun;

std::string readAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Ten judges on 200,000 units of 200 pairs of documents: each judge records most units once,
// with the unit's usual type or another, now and then a second type or the other direction.
std::vector<fs::path> writeTenJudges(const fs::path& folder) {
  const std::vector<std::string> types = {"Elaboration",   "Summary",   "Equivalence", "Historical background",
                                          "Contradiction", "Follow-up", "Subsumption", "Overlap",
                                          "Citation",      "Modality",  "Attribution", "Translation"};
  constexpr int kUnits = 200000, kJudges = 10;
  std::mt19937 random(2024);
  struct UnitSpec {
    std::string a, b, sa, sb;
    int type;
  };
  std::vector<UnitSpec> units;
  for (int u = 0; u < kUnits; ++u) {
    const int cluster = u / 1000;
    char a[32], b[32];
    std::snprintf(a, sizeof a, "noticia-%03d-a.seg", cluster);
    std::snprintf(b, sizeof b, "noticia-%03d-b.seg", cluster);
    units.push_back({a, b, std::to_string(1 + random() % 400), std::to_string(1 + random() % 400),
                     static_cast<int>(random() % types.size())});
  }
  std::vector<fs::path> files;
  for (int j = 0; j < kJudges; ++j) {
    const fs::path path = folder / ("judge" + std::to_string(j + 1) + ".qor");
    std::string text;
    const std::string judge = "anotador" + std::to_string(j + 1);
    for (const UnitSpec& unit : units) {
      if (random() % 20 == 0) continue;
      auto add = [&](int type) {
        const bool backward = random() % 10 == 0;
        const velnor::RelationEnds ends = backward ? velnor::RelationEnds{unit.b, unit.sb, unit.a, unit.sa}
                                                   : velnor::RelationEnds{unit.a, unit.sa, unit.b, unit.sb};
        text += velnor::RelationRecord(ends, types[static_cast<std::size_t>(type)], judge) + "\r\n";
      };
      add(random() % 4 == 0 ? static_cast<int>(random() % types.size()) : unit.type);
      if (random() % 25 == 0) add(static_cast<int>(random() % types.size()));
    }
    std::ofstream(path, std::ios::binary) << text;
    files.push_back(path);
  }
  return files;
}

// Two judges, one record per type, each type on a unit of its own; judge 2 gives a tenth of
// them another type.
std::vector<fs::path> writeManyTypes(const fs::path& folder, int typeCount) {
  std::mt19937 random(static_cast<unsigned>(typeCount));
  std::vector<fs::path> files;
  for (int j = 0; j < 2; ++j) {
    const fs::path path = folder / ("types" + std::to_string(typeCount) + "-" + std::to_string(j + 1) + ".qor");
    std::string text;
    for (int t = 0; t < typeCount; ++t) {
      const int type = j == 1 && random() % 10 == 0 ? static_cast<int>(random() % typeCount) : t;
      text += velnor::RelationRecord({"texto-a.seg", std::to_string(t + 1), "texto-b.seg", std::to_string(t + 1)},
                                     "tipo-" + std::to_string(type), "anotador" + std::to_string(j + 1)) +
              "\r\n";
    }
    std::ofstream(path, std::ios::binary) << text;
    files.push_back(path);
  }
  return files;
}

struct Case {
  std::string name;
  std::vector<fs::path> files;
  double goalSeconds, goalMiB;
  bool oldToo = true;
};

}  // namespace

int main(int argc, char* argv[]) {
  Launcher launcher;  // first, while this process is small
  int runs = 5;
  std::string old;
  bool keep = false;
  fs::path folder = "/dev/shm/velnor-agree-bench";
  for (int k = 1; k < argc; ++k) {
    const std::string arg = argv[k];
    if (arg == "--runs" && k + 1 < argc)
      runs = std::max(1, std::atoi(argv[++k]));
    else if (arg == "--old" && k + 1 < argc)
      old = argv[++k];
    else if (arg == "--keep")
      keep = true;
    else
      folder = arg;
  }
  fs::remove_all(folder);
  fs::create_directories(folder);

  std::vector<Case> cases;
  cases.push_back({"10 judges x 200,000 units", writeTenJudges(folder), 1.5, 100});
  cases.push_back({"2 judges, 5,000 types", writeManyTypes(folder, 5000), 0.5, 100});
  cases.push_back({"2 judges, 20,000 types", writeManyTypes(folder, 20000), 0.5, 100, false});
  std::uintmax_t bytes = 0;
  for (const fs::path& f : cases[0].files) bytes += fs::file_size(f);
  std::printf("velnor-agree %s, %d runs each (median time, largest peak)\n", VELNOR_AGREE, runs);
  std::printf("the ten judges' files: %.0f MB\n\n", static_cast<double>(bytes) / 1e6);
  std::printf("%-28s %9s %9s %9s %10s %10s %12s\n", "case", "seconds", "goal", "user+sys", "peak MiB", "goal MiB",
              "printed");

  bool sameAll = true;
  for (const Case& c : cases) {
    // Both builds write the same names (the output names the consensus file); each build's
    // files are then set aside under its tag.
    auto argsOf = [&](const std::string& program) {
      std::vector<std::string> args = {program,
                                       "--csv",
                                       (folder / "agree.csv").string(),
                                       "--json",
                                       (folder / "agree.json").string(),
                                       "--consensus",
                                       (folder / "agree.consensus").string()};
      for (const fs::path& f : c.files) args.push_back(f.string());
      return args;
    };
    auto measure = [&](const std::string& program, const std::string& tag, int count) {
      std::vector<Run> all;
      for (int r = 0; r < count; ++r) all.push_back(launcher.run(argsOf(program), (folder / (tag + ".out")).string()));
      for (const char* part : {".csv", ".json", ".consensus"})
        fs::rename(folder / (std::string("agree") + part), folder / (tag + part));
      std::vector<double> times;
      double peak = 0, cpu = 0;
      for (const Run& r : all) {
        times.push_back(r.seconds);
        peak = std::max(peak, r.peakMiB);
        cpu += r.userSeconds + r.systemSeconds;
      }
      std::sort(times.begin(), times.end());
      Run median;
      median.seconds = times[times.size() / 2];
      median.peakMiB = peak;
      median.userSeconds = cpu / count;
      median.status = all.back().status;
      return median;
    };
    const Run now = measure(VELNOR_AGREE, "new", runs);
    const auto printed = fs::file_size(folder / "new.out");
    std::printf("%-28s %9.3f %9.2f %9.3f %10.1f %10.0f %9.1f MB%s\n", c.name.c_str(), now.seconds, c.goalSeconds,
                now.userSeconds, now.peakMiB, c.goalMiB, static_cast<double>(printed) / 1e6,
                now.status == 0 ? "" : "  (failed)");
    // The older build on 20,000 types would need some 20 GB: it is left out there.
    if (!old.empty() && c.oldToo) {
      const Run before = measure(old, "old", 1);
      std::printf("%-28s %9.3f %9s %9.3f %10.1f %10s %9.1f MB\n", "  the older build, one run", before.seconds, "",
                  before.userSeconds, before.peakMiB, "", static_cast<double>(fs::file_size(folder / "old.out")) / 1e6);
      bool same = true;
      for (const char* part : {".out", ".csv", ".consensus"})
        same = same && readAll(folder / (std::string("old") + part)) == readAll(folder / (std::string("new") + part));
      const bool sameJson = readAll(folder / "old.json") == readAll(folder / "new.json");
      std::printf("  same output, CSV and consensus: %s; same JSON: %s%s\n", same ? "yes" : "NO",
                  sameJson ? "yes" : "no", c.files.size() == 2 ? " (the confusion table is a list past 20 types)" : "");
      sameAll = sameAll && (same || c.files.size() == 2) && (sameJson || c.files.size() == 2);
    }
  }
  if (!keep) fs::remove_all(folder);
  return sameAll ? 0 : 1;
}
