// velnor-corpus: a corpus of clusters of texts as one annotation project, from the command line.
#include <cstdio>
#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "core/annotationsession.h"
#include "core/cp1252.h"
#include "core/encoding.h"
#include "core/failure.h"
#include "core/pairrecords.h"
#include "core/project.h"
#include "core/relations.h"
#include "core/resources.h"
#include "core/sha256.h"
#include "core/textfile.h"
#include "core/threshold.h"
#include "segmenter.h"
#include "toolsupport.h"

namespace {

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;
using namespace velnor;

constexpr const char* kProgram = "velnor-corpus";

const char* const kUsage =
    "usage: velnor-corpus COMMAND [OPTIONS] DIR\n"
    "Annotates a corpus as one project: DIR holds a folder for each cluster of texts.\n"
    "  init [--name NAME] [--threshold NUMBER] DIR\n"
    "                      finds the clusters, segments each plain text (.txt) that has no .seg\n"
    "                      yet, and writes the project file velnor-project.json\n"
    "  status [--json] DIR per cluster and document pair: segments, candidates, and each judge's\n"
    "                      relations, candidates annotated and whether the pair is finished\n"
    "  pairs DIR           the candidate pass of every document pair, its report in CLUSTER/pairs/\n"
    "  --resources DIR2    folder of relations.txt, stoplist.txt, lemmas.txt and segmenter.txt\n"
    "                      (default: " VELNOR_DATA_DIR ")\n"
    "  --help, --version\n"
    "Exit status: 0; 1 when a file cannot be read or written; 2 for a wrong command line; 3 when a\n"
    "document's segmented text changed since the project was written.\n";

int usageError(const std::string& message) { return tool::usageError(kProgram, message, kUsage); }

struct Options {
  std::string command;
  std::string folder;
  std::string resources = VELNOR_DATA_DIR;
  std::optional<std::string> name;
  std::string threshold = "0.12";
  bool json = false;
};

std::string readFile(const fs::path& path) {
  FileBytes file = readWholeFile(path.string());
  file.end.throwIfFailed();
  return std::move(file.bytes);
}

void writeFile(const fs::path& path, std::string_view bytes) {
  if (const WriteResult result = writeFileReplacing(path.string(), bytes); !result)
    throw Failure(path.string() + ": " + fileErrorMessage(result.osError));
}

Project readProject(const std::string& folder) {
  const fs::path file = fs::path(folder) / kProjectFileName;
  if (!fs::exists(file)) throw Failure(folder + " is no project: it has no " + kProjectFileName + " (see velnor-corpus init)");
  return ParseProjectFile(readFile(file));
}

fs::path documentPath(const std::string& folder, const ProjectCluster& cluster, const ProjectDocument& document) {
  return fs::path(folder) / cluster.name / document.name;
}

// ---- init ----

int init(const Options& options) {
  const fs::path projectFile = fs::path(options.folder) / kProjectFileName;
  if (fs::exists(projectFile))
    throw Failure(options.folder + " is a project already: its " + kProjectFileName + " stays as it is");
  const CorpusLayout layout = FindCorpus(options.folder);
  double threshold = 0;
  try {
    threshold = ParseThreshold(options.threshold, '.');
  } catch (const Failure&) {
    threshold = ParseThreshold(options.threshold, ',');
  }

  Project project;
  project.name = options.name ? *options.name : fs::absolute(options.folder).lexically_normal().filename().string();
  if (project.name.empty()) project.name = fs::absolute(options.folder).lexically_normal().parent_path().filename().string();
  project.threshold = threshold;
  {
    std::vector<TableCut> cuts;
    AnnotationSession session;
    const StartUpResult start = session.start(options.resources, "0,12", ',');
    if (start.failure && project.relationTypes.empty() && start.relationTypes.empty())
      std::fprintf(stderr, "%s: %s: %s; the project has no relation types\n", kProgram,
                   joinPath(options.resources, kRelationTypesFile).c_str(), start.failure->what());
    project.relationTypes = start.relationTypes;
  }

  // The plain texts first, with the segmenter's rules of the resources folder.
  std::vector<std::string> warnings;
  const SegmenterRules rules = LoadRules(joinPath(options.resources, kSegmenterRulesFile), warnings);
  for (const std::string& warning : warnings) std::fprintf(stderr, "%s: segmenter.txt: %s\n", kProgram, warning.c_str());
  int segmented = 0;
  for (const CorpusLayout::Cluster& cluster : layout.clusters)
    for (const auto& [plain, document] : cluster.plain) {
      const fs::path in = fs::path(options.folder) / cluster.name / plain, out = fs::path(options.folder) / cluster.name / document;
      const WriteResult result = SegmentFile(in.string(), out.string(), rules, [&](const std::string& warning) {
        std::fprintf(stderr, "%s: %s: %s\n", kProgram, in.string().c_str(), warning.c_str());
      });
      if (!result) throw Failure(out.string() + ": " + fileErrorMessage(result.osError));
      ++segmented;
    }

  // Each segmented text's fingerprint, and a copy of it by which its records can be followed
  // when it is segmented again.
  std::size_t documents = 0, pairs = 0;
  for (const CorpusLayout::Cluster& found : layout.clusters) {
    ProjectCluster cluster{found.name, {}};
    std::set<std::string> names(found.segmented.begin(), found.segmented.end());
    for (const auto& plain : found.plain) names.insert(plain.second);
    for (const std::string& name : names) {
      const std::string bytes = readFile(fs::path(options.folder) / found.name / name);
      ProjectDocument document{name, Sha256Hex(bytes)};
      const fs::path copies = fs::path(options.folder) / kSegmentationsFolder;
      fs::create_directories(copies);
      writeFile(copies / (document.fingerprint + ".seg"), bytes);
      cluster.documents.push_back(std::move(document));
    }
    documents += cluster.documents.size();
    pairs += DocumentPairs(cluster).size();
    project.clusters.push_back(std::move(cluster));
  }
  writeFile(projectFile, ProjectFileText(project));
  std::printf("%s: %zu clusters, %zu documents (%d segmented now), %zu document pairs\n", project.name.c_str(),
              project.clusters.size(), documents, segmented, pairs);
  return 0;
}

// ---- status ----

struct JudgeFigures {
  std::size_t relations = 0;
  std::size_t annotated = 0;
  bool finished = false;
};

struct PairStatus {
  std::string cluster, first, second;
  int segments1 = 0, segments2 = 0;
  std::int64_t candidates = 0;
  std::map<std::string, JudgeFigures> judges;
};

// The judges of a cluster: every relations or progress file in its relations folder.
std::set<std::string> judgesOf(const fs::path& relations) {
  std::set<std::string> judges;
  std::error_code error;
  for (const fs::directory_entry& entry : fs::directory_iterator(relations, error)) {
    const std::string name = entry.path().filename().string();
    for (const std::string& suffix : {std::string(".qor"), std::string(".progress.json")})
      if (name.size() > suffix.size() && name.ends_with(suffix)) {
        const std::string judge = name.substr(0, name.size() - suffix.size());
        if (IsJudgeName(judge)) judges.insert(judge);
      }
  }
  return judges;
}

// A judge's relations file as UTF-8 records, whatever its encoding; none when there is no file.
RelationsText readRelations(const fs::path& file) {
  if (!fs::exists(file)) return {};
  const std::string bytes = readFile(file);
  const TextEncoding encoding = DetectEncoding(bytes);
  const std::string_view text = TextOf(bytes, encoding);
  return ParseRelationsText(isUtf8(encoding) ? std::string(text) : FromWindows1252(text, TextEncoding::Utf8));
}

int status(const Options& options) {
  const Project project = readProject(options.folder);
  AnnotationSession lexicon;
  std::vector<TableCut> cuts;
  lexicon.loadLexicon(options.resources, cuts);
  CandidatePairFinder finder;
  std::vector<PairStatus> rows;
  std::vector<std::string> changed;
  std::set<std::string> allJudges;
  for (const ProjectCluster& cluster : project.clusters) {
    std::vector<AnnotationSession::Text> texts(cluster.documents.size());
    for (std::size_t d = 0; d < cluster.documents.size(); ++d) {
      const fs::path path = documentPath(options.folder, cluster, cluster.documents[d]);
      if (Sha256Hex(readFile(path)) != cluster.documents[d].fingerprint) changed.push_back(cluster.name + "/" + cluster.documents[d].name);
      AnnotationSession::readText(texts[d], path.string(), path.string()).end.throwIfFailed();
    }
    const fs::path relations = fs::path(options.folder) / cluster.name / kRelationsFolder;
    struct Judge {
      std::string name;
      RelationsText records;
      FinishedPairs finished;
    };
    std::vector<Judge> judges;
    for (const std::string& name : judgesOf(relations)) {
      Judge judge{name, readRelations(relations / RelationsFileName(name)), {}};
      const fs::path progress = relations / ProgressFileName(name);
      if (fs::exists(progress)) {
        try {
          judge.finished = ParseProgressFile(readFile(progress));
        } catch (const Failure& error) {
          throw Failure(progress.string() + ": " + error.what());
        }
      }
      allJudges.insert(name);
      judges.push_back(std::move(judge));
    }
    for (const auto& [a, b] : DocumentPairs(cluster)) {
      PairStatus row{cluster.name, cluster.documents[a].name, cluster.documents[b].name,
                     texts[a].segments.count(), texts[b].segments.count(), 0, {}};
      const PassResult pass = finder.run(texts[a].segments, texts[b].segments, lexicon.stopList(), lexicon.lemmas(),
                                         project.threshold, 1);
      row.candidates = pass.candidates.size();
      for (const Judge& judge : judges) {
        JudgeFigures figures;
        for (const ParsedRecord& record : judge.records.records)
          if (PairOfRecord(record, row.first, row.second)) ++figures.relations;
        figures.annotated = PairRecords(judge.records, row.first, row.second).annotatedCandidates(pass.candidates).size();
        figures.finished = judge.finished.count({row.first, row.second}) > 0;
        row.judges.emplace(judge.name, figures);
      }
      rows.push_back(std::move(row));
    }
  }

  // Totals per judge.
  std::map<std::string, JudgeFigures> totals;
  std::map<std::string, std::size_t> finishedPairs;
  std::int64_t candidates = 0;
  for (const PairStatus& row : rows) {
    candidates += row.candidates;
    for (const auto& [judge, figures] : row.judges) {
      totals[judge].relations += figures.relations;
      totals[judge].annotated += figures.annotated;
      finishedPairs[judge] += figures.finished;
    }
  }
  if (options.json) {
    Json clusters = Json::array();
    for (const ProjectCluster& cluster : project.clusters) {
      Json pairs = Json::array();
      for (const PairStatus& row : rows) {
        if (row.cluster != cluster.name) continue;
        Json judges = Json::object();
        for (const auto& [judge, f] : row.judges)
          judges[judge] = {{"relations", f.relations}, {"annotated", f.annotated}, {"finished", f.finished}};
        pairs.push_back({{"documents", {row.first, row.second}},
                         {"segments", {row.segments1, row.segments2}},
                         {"candidates", row.candidates},
                         {"judges", std::move(judges)}});
      }
      clusters.push_back({{"name", cluster.name}, {"pairs", std::move(pairs)}});
    }
    Json judges = Json::object();
    for (const std::string& judge : allJudges)
      judges[judge] = {{"relations", totals[judge].relations},
                       {"annotated", totals[judge].annotated},
                       {"finished_pairs", finishedPairs[judge]}};
    const Json out = {{"project", project.name},
                      {"threshold", project.threshold},
                      {"clusters", std::move(clusters)},
                      {"changed", changed},
                      {"totals", {{"document_pairs", rows.size()}, {"candidates", candidates}, {"judges", std::move(judges)}}}};
    std::printf("%s\n", out.dump(2).c_str());
  } else {
    std::printf("%s: threshold %.2f, %zu clusters, %zu document pairs, judges: %s\n\n", project.name.c_str(),
                project.threshold, project.clusters.size(), rows.size(),
                allJudges.empty() ? "none yet" : JoinedWithCommas({allJudges.begin(), allJudges.end()}).c_str());
    std::printf("%-16s %-36s %11s %10s  %-12s %9s %9s  %s\n", "cluster", "document pair", "segments", "candidates",
                "judge", "relations", "annotated", "finished");
    for (const PairStatus& row : rows) {
      const std::string pair = row.first + " - " + row.second;
      const std::string segments = std::to_string(row.segments1) + " x " + std::to_string(row.segments2);
      std::printf("%-16s %-36s %11s %10lld", row.cluster.c_str(), pair.c_str(), segments.c_str(),
                  static_cast<long long>(row.candidates));
      bool first = true;
      for (const auto& [judge, f] : row.judges) {
        if (!first) std::printf("%-16s %-36s %11s %10s", "", "", "", "");
        std::printf("  %-12s %9zu %9zu  %s\n", judge.c_str(), f.relations, f.annotated, f.finished ? "yes" : "no");
        first = false;
      }
      if (first) std::printf("\n");
    }
    std::printf("\ntotal: %zu document pairs, %lld candidates\n", rows.size(), static_cast<long long>(candidates));
    for (const std::string& judge : allJudges)
      std::printf("  %s: %zu relations, %zu candidates annotated, %zu of %zu document pairs finished\n", judge.c_str(),
                  totals[judge].relations, totals[judge].annotated, finishedPairs[judge], rows.size());
  }
  for (const std::string& document : changed)
    std::fprintf(stderr,
                 "%s: %s: the segmented text changed since the project was written; records on it may name the "
                 "wrong sentences\n",
                 kProgram, document.c_str());
  return changed.empty() ? 0 : 3;
}

// ---- pairs ----

int pairs(const Options& options) {
  const Project project = readProject(options.folder);
  AnnotationSession session;
  std::vector<TableCut> cuts;
  session.loadLexicon(options.resources, cuts);
  session.restoreThreshold(project.threshold);
  std::size_t written = 0;
  for (const ProjectCluster& cluster : project.clusters) {
    const fs::path reports = fs::path(options.folder) / cluster.name / kPairsFolder;
    fs::create_directories(reports);
    for (const auto& [a, b] : DocumentPairs(cluster)) {
      for (int k = 1; k <= 2; ++k) {
        const fs::path path = tool::absolutePath(documentPath(options.folder, cluster, cluster.documents[k == 1 ? a : b]).string());
        session.openText(k, path.string(), path.string()).end.throwIfFailed();
      }
      const fs::path report = reports / (fs::path(cluster.documents[a].name).stem().string() + "--" +
                                         fs::path(cluster.documents[b].name).stem().string() + ".txt");
      session.findCandidatePairs(report.string());
      std::printf("%s/%s/%s: %s\n", cluster.name.c_str(), kPairsFolder, report.filename().string().c_str(),
                  session.caption().c_str());
      ++written;
    }
  }
  std::printf("%zu reports written\n", written);
  return 0;
}

int run(int argc, char* argv[]) {
  Options options;
  std::vector<std::string> operands;
  for (int k = 1; k < argc; ++k) {
    const std::string arg = argv[k];
    auto value = [&](std::string& into) {
      if (k + 1 >= argc) return false;
      into = argv[++k];
      return true;
    };
    if (arg == "--help" || arg == "-h") {
      std::fputs(kUsage, stdout);
      return 0;
    } else if (arg == "--version") {
      std::printf("velnor-corpus %s\n", kVersion);
      return 0;
    } else if (arg == "--resources") {
      if (!value(options.resources) || options.resources.empty()) return usageError("--resources needs a DIR");
    } else if (arg == "--name") {
      std::string name;
      if (!value(name) || name.empty()) return usageError("--name needs a NAME");
      options.name = name;
    } else if (arg == "--threshold") {
      if (!value(options.threshold)) return usageError("--threshold needs a NUMBER");
    } else if (arg == "--json") {
      options.json = true;
    } else if (arg.size() > 1 && arg[0] == '-' && arg != "--") {
      return usageError("unknown option " + arg);
    } else if (arg == "--") {
      for (++k; k < argc; ++k) operands.emplace_back(argv[k]);
    } else {
      operands.push_back(arg);
    }
  }
  if (operands.empty()) return usageError("no COMMAND");
  options.command = operands[0];
  if (options.command != "init" && options.command != "status" && options.command != "pairs")
    return usageError("unknown command " + options.command);
  if (operands.size() != 2 || operands[1].empty()) return usageError(options.command + " needs one DIR");
  options.folder = operands[1];
  if ((options.name || options.threshold != "0.12") && options.command != "init")
    return usageError("--name and --threshold belong to init");
  if (options.json && options.command != "status") return usageError("--json belongs to status");
  try {
    if (options.command == "init") return init(options);
    if (options.command == "status") return status(options);
    return pairs(options);
  } catch (const Failure& error) {
    std::fprintf(stderr, "%s: %s%s%s\n", kProgram, error.file().empty() ? "" : error.file().c_str(),
                 error.file().empty() ? "" : ": ", error.what());
    return 1;
  }
}

}  // namespace

int main(int argc, char* argv[]) {
  return tool::guarded(kProgram, [&] { return run(argc, argv); });
}
