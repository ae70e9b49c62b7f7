// velnor-corpus: a corpus of clusters of texts as one annotation project, from the command line.
#include <algorithm>
#include <cstdio>
#include <tuple>
#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "core/agreement/agreement.h"
#include "core/agreement/agreementreport.h"
#include "core/pass/annotationsession.h"
#include "core/text/cp1252.h"
#include "core/project/curation.h"
#include "core/text/encoding.h"
#include "core/common/failure.h"
#include "core/relations/pairrecords.h"
#include "core/project/project.h"
#include "core/project/projectfiles.h"
#include "core/relations/relations.h"
#include "core/project/remap.h"
#include "core/common/resources.h"
#include "core/common/sha256.h"
#include "core/text/textfile.h"
#include "core/common/threshold.h"
#include "segmenter.h"
#include "toolsupport.h"

namespace {

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;
using namespace velnor;

// Makes a folder of text clusters into one annotation project and works on it, one command per
// run. run() reads the command line into an Options, refuses options that belong to another
// command and calls the command's function; init writes the project file and the others begin by
// reading it. status, agree and export --negatives repeat the candidate pass at the project's
// stored threshold instead of keeping its results. Records name sentences by number, so init
// stores a fingerprint and a copy of each segmented text, and remap uses them to carry the records
// over to a new segmentation.
constexpr const char* kProgram = "velnor-corpus";

// VELNOR_DATA_DIR has to expand to a string literal, because the compiler joins it to the literals
// around it.
const char* const kUsage =
    "usage: velnor-corpus COMMAND [OPTIONS] DIR\n"
    "Annotates a corpus as one project: DIR holds a folder for each cluster of texts.\n"
    "  init [--name NAME] [--threshold NUMBER] DIR\n"
    "                      finds the clusters, segments each plain text (.txt) that has no .seg\n"
    "                      yet, and writes the project file velnor-project.json\n"
    "  status [--json] DIR per cluster and document pair: segments, candidates, and each judge's\n"
    "                      relations, candidates annotated and whether the pair is finished\n"
    "  pairs DIR           the candidate pass of every document pair, its report in CLUSTER/pairs/\n"
    "  export (--jsonl FILE | --csv FILE) [--judge NAME | --consensus | --curated] [--negatives] DIR\n"
    "                      one row per relation, with both sentences; --curated takes each\n"
    "                      cluster's relations/curated.qor; --negatives adds the candidates of\n"
    "                      finished pairs that no relation names\n"
    "  agree DIR           Krippendorff's alpha per document pair, per cluster and over the corpus,\n"
    "                      on the candidates of finished pairs and every annotated pair; then\n"
    "                      Cohen's kappa of each pair of judges, coverage and alpha per type\n"
    "  remap DIR           moves every judge's records on a document segmented again to its new\n"
    "                      sentences, and lists those on sentences split, merged or gone\n"
    "  --resources DIR2    folder of relations.txt, stoplist.txt, lemmas.txt and segmenter.txt\n"
    "                      (default: " VELNOR_DATA_DIR ")\n"
    "  --help, --version\n"
    "Exit status: 0; 1 when a file cannot be read or written; 2 for a wrong command line; 3 when a\n"
    "document's segmented text changed since the project was written.\n";

// Returns 2 for run() to pass on; nothing is thrown, so the caller must return it.
int usageError(const std::string& message) { return tool::usageError(kProgram, message, kUsage); }

// What the command line asked for. run() refuses an option given to a command it does not belong
// to, except --resources, which it accepts with any command.
struct Options {
  std::string command;
  std::string folder;
  std::string resources = InstalledDataFolder();
  std::optional<std::string> name;
  // Kept as text with either decimal separator; init makes the number of it. run() takes a text
  // other than this one as the sign that --threshold was given.
  std::string threshold = "0.12";
  bool json = false;
  std::optional<std::string> jsonl, csv, judge;
  bool consensus = false, curated = false, negatives = false;
};

// The bytes come back undecoded, since fingerprints, copies and backups are made from them. A read
// that broke off throws, so a part of a file is not taken for the whole.
std::string readFile(const fs::path& path) {
  FileBytes file = readWholeFile(path.string());
  file.end.throwIfFailed();
  return std::move(file.bytes);
}

// Throws when the write fails, unlike writeFileReplacing, which returns the error. The path stands
// in the message itself, so run() has no file name to add.
void writeFile(const fs::path& path, std::string_view bytes) {
  if (const WriteResult result = writeFileReplacing(path.string(), bytes); !result)
    throw Failure(path.string() + ": " + tool::fileMessage(path.string(), result.osError));
}

Project readProject(const std::string& folder) { return ReadProject(folder); }

fs::path documentPath(const std::string& folder, const ProjectCluster& cluster, const ProjectDocument& document) {
  return DocumentFile(folder, cluster, document);
}

// ---- init ----

int init(const Options& options) {
  const fs::path projectFile = fs::path(options.folder) / kProjectFileName;
  // Tested before anything is written. A second init would take fresh fingerprints of texts that
  // may have changed, and records made on the old sentences would then look current; remap is the
  // way to follow a change.
  if (fs::exists(projectFile))
    throw Failure(options.folder + " is a project already: its " + kProjectFileName + " stays as it is");
  const CorpusLayout layout = FindCorpus(options.folder);
  double threshold = 0;
  // run() has passed a given text through thresholdProblem, so one of the two separators fits:
  // "0,2" fails with the point and is read with the comma.
  try {
    threshold = ParseThreshold(options.threshold, '.');
  } catch (const Failure&) {
    threshold = ParseThreshold(options.threshold, ',');
  }

  Project project;
  project.name = options.name ? *options.name : fs::absolute(options.folder).lexically_normal().filename().string();
  // A folder given as "corpus/" or "." becomes a normal path ending in a slash, whose filename()
  // is empty. The last folder's name is then the file name of its parent path.
  if (project.name.empty()) project.name = fs::absolute(options.folder).lexically_normal().parent_path().filename().string();
  project.threshold = threshold;
  // A missing or faulty list of types does not end init: the project takes what was read up to
  // then, and the message says how many types that is.
  try {
    ReadRelationTypes(joinPath(options.resources, kRelationTypesFile), project.relationTypes);
  } catch (const Failure& error) {
    std::fprintf(stderr, "%s: %s: %s; the project has %zu relation types\n", kProgram,
                 joinPath(options.resources, kRelationTypesFile).c_str(), error.what(), project.relationTypes.size());
  }

  // The plain texts first, with the segmenter's rules of the resources folder.
  std::vector<std::string> warnings;
  // Loaded once for the whole corpus, so each text segmented in this run is cut by the same rules.
  const SegmenterRules rules = LoadRules(joinPath(options.resources, kSegmenterRulesFile), warnings);
  for (const std::string& warning : warnings) std::fprintf(stderr, "%s: segmenter.txt: %s\n", kProgram, warning.c_str());
  int segmented = 0;
  for (const CorpusLayout::Cluster& cluster : layout.clusters)
    for (const auto& [plain, document] : cluster.plain) {
      const fs::path in = fs::path(options.folder) / cluster.name / plain, out = fs::path(options.folder) / cluster.name / document;
      // Two ways to fail: SegmentFile throws when it cannot read the text, while a failed write
      // comes back in the result and becomes a Failure just below.
      const WriteResult result = SegmentFile(in.string(), out.string(), rules, [&](const std::string& warning) {
        std::fprintf(stderr, "%s: %s: %s\n", kProgram, in.string().c_str(), warning.c_str());
      });
      if (!result) throw Failure(out.string() + ": " + tool::fileMessage(out.string(), result.osError));
      ++segmented;
    }

  // Each segmented text's fingerprint, and a copy of it by which its records can be followed
  // when it is segmented again.
  std::size_t documents = 0, pairs = 0;
  for (const CorpusLayout::Cluster& found : layout.clusters) {
    ProjectCluster cluster{found.name, {}};
    // Joins the .seg files found with those made just now, without duplicates and sorted by name.
    // The project keeps this order, and a document's index in it later decides which way a
    // relation counts as forward.
    std::set<std::string> names(found.segmented.begin(), found.segmented.end());
    for (const auto& plain : found.plain) names.insert(plain.second);
    for (const std::string& name : names) {
      // Read back from disk, so a text segmented just now and one that was there before get their
      // fingerprint in the same way.
      const std::string bytes = readFile(fs::path(options.folder) / found.name / name);
      ProjectDocument document{name, Sha256Hex(bytes)};
      const fs::path copies = fs::path(options.folder) / kSegmentationsFolder;
      fs::create_directories(copies);
      // The fingerprint is the copy's name, by which remap finds it again. Two documents with the
      // same bytes share one copy.
      writeFile(copies / (document.fingerprint + ".seg"), bytes);
      cluster.documents.push_back(std::move(document));
    }
    documents += cluster.documents.size();
    pairs += DocumentPairs(cluster).size();
    project.clusters.push_back(std::move(cluster));
  }
  // Written last, so an init that fails earlier leaves no project file and can be run again; the
  // texts it segmented by then keep their .seg.
  writeFile(projectFile, ProjectFileText(project));
  std::printf("%s: %zu clusters, %zu documents (%d segmented now), %zu document pairs\n", project.name.c_str(),
              project.clusters.size(), documents, segmented, pairs);
  return 0;
}

// ---- what status and export read of a cluster ----

using Judge = ClusterJudge;
using LoadedCluster = ClusterFiles;

LoadedCluster loadCluster(const std::string& folder, const ProjectCluster& cluster) { return ReadCluster(folder, cluster); }

// `consequence` ends the sentence with what the change means to the calling command. This only
// reports: status and export return 3 for it themselves, and agree carries on.
void reportChanged(const std::vector<std::string>& changed, const char* consequence) {
  for (const std::string& document : changed)
    std::fprintf(stderr, "%s: %s: the segmented text changed since the project was written; %s\n", kProgram,
                 document.c_str(), consequence);
}

// ---- agree ----

// One judge's rating of a unit: the judge (an index in the project's judges) and the set of
// types the judge recorded there (its index in `sets`, the empty set 0).
struct Rating {
  std::size_t judge = 0;
  std::size_t category = 0;
};

// The ratings of some units: per unit, those of the judges who rated it; a judge who did not
// is left out.
struct Ratings {
  std::vector<std::vector<Rating>> units;
  // Set for a single document pair. add() does not carry it along, so it stays 0 for a cluster and
  // the corpus, whose rows show no number of judges.
  std::size_t judgesRating = 0;

  void add(const Ratings& other) { units.insert(units.end(), other.units.begin(), other.units.end()); }
};

// Krippendorff's alpha over `categories` categories, category(rating) being a rating's.
template <typename Category>
std::optional<double> alphaOf(const Ratings& ratings, std::size_t categories, Category category) {
  // One row per unit, with the number of judges in each category. Three ratings 0, 2 and 2 over
  // three categories give {1, 0, 2}. A judge who did not rate the unit adds nothing, so the rows
  // may have different sums. category(rating) must be below `categories`.
  std::vector<std::vector<std::size_t>> counts;
  counts.reserve(ratings.units.size());
  for (const auto& unit : ratings.units) {
    counts.emplace_back(categories);
    for (const Rating& rating : unit) ++counts.back()[category(rating)];
  }
  return KrippendorffAlpha(counts);
}

// Cohen's kappa of two judges over the units both rated, the categories being the sets of types.
struct JudgePairFigures {
  std::size_t first = 0, second = 0;  // judges, the first by name
  std::size_t units = 0;
  Agreement cohen;
};

// The units a judge rated, those on which the judge recorded some type, and their share.
struct CoverageFigures {
  std::size_t judge = 0;
  std::size_t units = 0, recorded = 0;
  std::optional<double> share;
};

// What a document pair, a cluster or the corpus gives beside its alpha: every two of the judges
// who rated some of its units, each of those judges' coverage, and alpha per type recorded there.
struct ScopeFigures {
  std::vector<JudgePairFigures> pairs;    // by the first judge's name, then the second's
  std::vector<CoverageFigures> coverage;  // by the judge's name
  std::vector<std::pair<std::string, std::optional<double>>> types;  // by type
};

// Serves a document pair, a cluster and the corpus alike, as it sees nothing but ratings. One pass
// over the units gathers coverage, shared categories and the categories in use; kappa and alpha
// per type are computed from those. `typesOf` needs an entry for each category that occurs.
ScopeFigures scopeFigures(const Ratings& ratings, const std::vector<std::string>& judges,
                          const std::vector<const std::set<std::string>*>& typesOf) {
  ScopeFigures figures;
  std::map<std::string, CoverageFigures> coverage;  // by name
  // Each two judges' categories on the units both rated, the judge whose name sorts first first.
  std::map<std::pair<std::size_t, std::size_t>, std::vector<std::pair<std::size_t, std::size_t>>> both;
  std::set<std::size_t> categories;
  for (const auto& unit : ratings.units)
    for (std::size_t k = 0; k < unit.size(); ++k) {
      CoverageFigures& judge = coverage[judges[unit[k].judge]];
      judge.judge = unit[k].judge;
      ++judge.units;
      // Category 0 is the empty set of types, because agree() puts that set first; any other
      // category means that the judge recorded something.
      judge.recorded += unit[k].category != 0;
      categories.insert(unit[k].category);
      for (std::size_t l = k + 1; l < unit.size(); ++l) {
        const Rating* x = &unit[k];
        const Rating* y = &unit[l];
        // The pair is keyed in name order whatever order the unit lists its judges in. If B's
        // rating 2 comes before A's rating 1, it is stored under {A, B} as (1, 2), so one pair of
        // judges is not split over two keys.
        if (judges[y->judge] < judges[x->judge]) std::swap(x, y);
        both[{x->judge, y->judge}].emplace_back(x->category, y->category);
      }
    }
  for (auto& [name, judge] : coverage) {
    // `units` is at least 1 here, because an entry is created only when a rating of that judge is
    // counted.
    judge.share = static_cast<double>(judge.recorded) / static_cast<double>(judge.units);
    figures.coverage.push_back(judge);
  }
  // Every two of them, also two who rated no unit in common (no figures then).
  for (std::size_t x = 0; x < figures.coverage.size(); ++x)
    for (std::size_t y = x + 1; y < figures.coverage.size(); ++y) {
      // `coverage` is in name order, so first and second form the key in the same order in which
      // `both` was filled.
      const std::size_t first = figures.coverage[x].judge, second = figures.coverage[y].judge;
      // Looked up with find(), because a missing key has a meaning: the two rated no unit in
      // common and get a row with 0 units.
      const auto shared = both.find({first, second});
      if (shared == both.end()) {
        figures.pairs.push_back({first, second, 0, {}});
      } else {
        figures.pairs.push_back({first, second, shared->second.size(), CohenKappaOfRatings(shared->second)});
      }
    }
  // Per type, a judge's rating is whether the judge's set of types holds it.
  std::set<std::string> types;
  // Only the sets that occur in this scope are opened, so a type recorded elsewhere in the corpus
  // gets no row here.
  for (std::size_t category : categories) types.insert(typesOf[category]->begin(), typesOf[category]->end());
  // Each type is a question of yes or no: a judge's set {A, B} counts as 1 for A and for B and as
  // 0 for C.
  for (const std::string& type : types)
    figures.types.emplace_back(
        type, alphaOf(ratings, 2, [&](const Rating& rating) { return typesOf[rating.category]->count(type) > 0 ? 1 : 0; }));
  return figures;
}

// Columns two spaces apart, each as wide as its widest cell in characters; the columns marked
// aligned right. No line ends in a blank.
void printColumns(const std::vector<std::vector<std::string>>& table, const std::vector<bool>& alignRight) {
  // Counts the bytes that do not continue a UTF-8 sequence: "é" is two bytes, the second of the
  // form 10xxxxxx, and counts as one. Padding by bytes would shift the columns after such a name.
  auto width = [](const std::string& cell) {
    std::size_t characters = 0;
    for (unsigned char c : cell) characters += (c & 0xC0) != 0x80;
    return characters;
  };
  std::vector<std::size_t> widths;
  for (const auto& cells : table)
    for (std::size_t c = 0; c < cells.size(); ++c) {
      // The list of widths grows with the longest row, so rows may have different numbers of
      // cells.
      if (widths.size() <= c) widths.push_back(0);
      widths[c] = std::max(widths[c], width(cells[c]));
    }
  for (const auto& cells : table) {
    std::string line;
    for (std::size_t c = 0; c < cells.size(); ++c) {
      const std::string padding(widths[c] - width(cells[c]), ' ');
      if (c > 0) line += "  ";
      // A column past the end of `alignRight` is aligned left.
      line += c < alignRight.size() && alignRight[c] ? padding + cells[c] : cells[c] + padding;
    }
    // On a line of blanks find_last_not_of gives npos, and npos + 1 is 0, so the whole line is
    // erased.
    line.erase(line.find_last_not_of(' ') + 1);
    std::printf("%s\n", line.c_str());
  }
}

// Works in two stages. The first reads each cluster and turns the records into ratings; the
// figures follow once the last cluster is read, since the number of different sets of types, which
// alpha needs, is not known before. A changed text is reported but does not alter the exit status.
int agree(const Options& options) {
  const Project project = readProject(options.folder);
  AnnotationSession lexicon;
  std::vector<TableCut> cuts;
  lexicon.loadLexicon(options.resources, cuts);
  CandidatePairFinder finder;
  // Numbered over the whole corpus, not per cluster, so a category means the same set in each
  // scope and ratings can be merged without renumbering.
  std::map<std::set<std::string>, std::size_t> sets{{{}, 0}};  // each set of types, the empty set first
  // A judge's name found in several clusters is taken as one judge, with one index for the corpus.
  std::map<std::string, std::size_t> judgeIndex;  // each judge who rated a unit, in judges
  std::vector<std::string> judges;
  // A row with an empty `pair` is the cluster's own; the output code tells the two kinds apart by
  // that.
  struct Row {
    std::string cluster, pair;
    Ratings ratings;
    bool finished = false;
    ScopeFigures figures;
  };
  std::vector<Row> rows;  // the pairs of each cluster, then the cluster
  Ratings corpus;
  std::vector<std::string> changed;
  for (const ProjectCluster& cluster : project.clusters) {
    const LoadedCluster loaded = loadCluster(options.folder, cluster);
    changed.insert(changed.end(), loaded.changed.begin(), loaded.changed.end());
    Ratings clusterRatings;
    for (const auto& [a, b] : DocumentPairs(cluster)) {
      const std::string& first = cluster.documents[a].name;
      const std::string& second = cluster.documents[b].name;
      Row row{cluster.name, first + " - " + second, {}, false, {}};
      // Points into loaded.judges, which is const and lasts until this cluster is done. The
      // position in this list is also a judge's position in the sets collected below.
      std::vector<const Judge*> finishers;
      for (const Judge& judge : loaded.judges)
        if (judge.finished.count({first, second}) > 0) finishers.push_back(&judge);
      // Only those who finished the pair rate it. For another judge a candidate without a record
      // may just not have been reached, and the empty set would wrongly say "no relation".
      row.finished = !finishers.empty();
      if (row.finished) {
        // The units: the candidates at the project's threshold and every pair a judge annotated
        // within the two texts; each finishing judge's set of types on each.
        const int n1 = loaded.texts[a].segments.count(), n2 = loaded.texts[b].segments.count();
        // For each sentence pair, one set of types per finisher, in the order of `finishers`.
        // Resizing to that length creates a new unit with empty sets and leaves an existing one as
        // it is.
        std::map<std::pair<int, int>, std::vector<std::set<std::string>>> units;
        const PassResult pass = finder.run(loaded.texts[a].segments, loaded.texts[b].segments, lexicon.stopList(),
                                           lexicon.lemmas(), project.threshold, 1);
        pass.candidates.forEach([&](int i, int j) { units[{i, j}].resize(finishers.size()); });
        // Here the judges who have not finished count too: a pair they annotated becomes a unit
        // for the finishers to be rated on, though their own types are left out. Sentence numbers
        // outside 1..n1 and 1..n2 make no unit.
        for (const Judge& judge : loaded.judges)
          for (const ParsedRecord& record : judge.records.records)
            if (const auto pair = PairOfRecord(record, first, second))
              if (pair->first >= 1 && pair->first <= n1 && pair->second >= 1 && pair->second <= n2)
                units[*pair].resize(finishers.size());
        // Types are filled in once the units are complete. If one finisher recorded X and Y on a
        // pair and another nothing, the unit holds {X, Y} and {}. Recording the same type twice
        // changes nothing in a set.
        for (std::size_t k = 0; k < finishers.size(); ++k)
          for (const ParsedRecord& record : finishers[k]->records.records)
            if (const auto pair = PairOfRecord(record, first, second)) {
              // find() and not [], so that a record left out above for its sentence numbers does
              // not come in as a unit here.
              const auto unit = units.find(*pair);
              if (unit != units.end()) unit->second[k].insert(record.type);
            }
        std::vector<std::size_t> finisherIndex;
        for (const Judge* judge : finishers) {
          // The current size of `judges` is the index a new name will have after the push_back
          // below. A name already known keeps its index, and the size offered is ignored.
          const auto [at, added] = judgeIndex.try_emplace(judge->name, judges.size());
          if (added) judges.push_back(judge->name);
          finisherIndex.push_back(at->second);
        }
        // Turns each finisher's set into a rating. A set met for the first time is numbered with
        // the size `sets` has at that moment: the first non-empty one becomes 1, the next new one
        // 2.
        for (const auto& [pair, judgesSets] : units) {
          std::vector<Rating> ratings;
          for (std::size_t k = 0; k < judgesSets.size(); ++k)
            ratings.push_back({finisherIndex[k], sets.try_emplace(judgesSets[k], sets.size()).first->second});
          row.ratings.units.push_back(std::move(ratings));
        }
        row.ratings.judgesRating = finishers.size();
      }
      // The ratings are copied into the cluster before the next line moves the row away. The
      // cluster's ratings go into the corpus before their own move in the same way.
      clusterRatings.add(row.ratings);
      rows.push_back(std::move(row));
    }
    corpus.add(clusterRatings);
    rows.push_back({cluster.name, "", std::move(clusterRatings), true, {}});
  }
  reportChanged(changed, "its figures may name the wrong sentences");

  // The types of each set, by its index.
  std::vector<const std::set<std::string>*> typesOf(sets.size());
  // The pointers lead to the map's keys, which do not move; `sets` gets no further entries after
  // this point.
  for (const auto& [types, index] : sets) typesOf[index] = &types;
  for (Row& row : rows) row.figures = scopeFigures(row.ratings, judges, typesOf);
  const ScopeFigures corpusFigures = scopeFigures(corpus, judges, typesOf);

  // Nominal alpha on whole sets: {X} against {X, Y} is as much a disagreement as {X} against {Z}.
  // The alphas per type show where such sets overlap.
  auto alphaOfSets = [&](const Ratings& ratings) {
    return alphaOf(ratings, sets.size(), [](const Rating& rating) { return rating.category; });
  };
  auto figure = [&](const Ratings& ratings) { return FigureText(alphaOfSets(ratings)); };
  // The number is read back from FigureText4's text, so the JSON carries that text's digits and
  // not the full double; a figure that does not exist becomes null.
  auto number4 = [](std::optional<double> figure) {
    return figure ? Json(std::stod(FigureText4(figure))) : Json(nullptr);
  };
  const std::string rule = "candidates of each finished document pair at threshold " + ThresholdText(project.threshold, '.') +
                           " and every annotated pair; a judge who has not finished a pair is missing on its units";
  if (options.json) {
    // After the members a scope always had: alpha per type, Cohen's kappa of every two judges
    // and each judge's coverage.
    auto addFigures = [&](Json& scope, const ScopeFigures& figures, bool types) {
      if (types) {
        Json list = Json::array();
        for (const auto& [type, alpha] : figures.types)
          list.push_back({{"type", Utf8Text(type, TextEncoding::Utf8)}, {"alpha", number4(alpha)}});
        scope["types"] = std::move(list);
      }
      Json pairs = Json::array();
      for (const JudgePairFigures& pair : figures.pairs)
        pairs.push_back({{"judges", Json::array({judges[pair.first], judges[pair.second]})},
                         {"units", pair.units},
                         {"observed", number4(pair.cohen.observed)},
                         {"expected", number4(pair.cohen.expected)},
                         {"kappa", number4(pair.cohen.kappa)}});
      scope["cohen_pairs"] = std::move(pairs);
      Json coverage = Json::array();
      for (const CoverageFigures& judge : figures.coverage)
        coverage.push_back({{"judge", judges[judge.judge]}, {"units", judge.units}, {"recorded", judge.recorded},
                            {"share", number4(judge.share)}});
      scope["coverage"] = std::move(coverage);
    };
    // The rows are parted into these two lists by whether `pair` is empty. Json is the ordered
    // kind, so members are printed in the order in which they are written here.
    Json pairs = Json::array(), clusters = Json::array();
    for (const Row& row : rows) {
      Json scope;
      // A cluster's object has neither "finished" nor "judges", which are known per document pair
      // only.
      if (row.pair.empty()) {
        scope = {{"cluster", row.cluster}, {"units", row.ratings.units.size()}, {"alpha", number4(alphaOfSets(row.ratings))}};
      } else {
        scope = {{"cluster", row.cluster}, {"pair", row.pair}, {"finished", row.finished},
                 {"judges", row.ratings.judgesRating}, {"units", row.ratings.units.size()},
                 {"alpha", number4(alphaOfSets(row.ratings))}};
      }
      addFigures(scope, row.figures, true);
      (row.pair.empty() ? clusters : pairs).push_back(std::move(scope));
    }
    Json corpusScope = {{"units", corpus.units.size()}, {"alpha", number4(alphaOfSets(corpus))}};
    addFigures(corpusScope, corpusFigures, true);
    const Json out = {{"unit_rule", "project candidates"}, {"document_pairs", pairs}, {"clusters", clusters},
                      {"corpus", corpusScope}};
    std::printf("%s\n", out.dump(2).c_str());
    return 0;
  }
  std::printf("unit rule: %s\n\nKrippendorff's alpha (nominal) over the sets of types:\n", rule.c_str());
  std::vector<std::vector<std::string>> table = {{"cluster", "document pair", "judges", "units", "alpha"}};
  for (const Row& row : rows) {
    if (row.pair.empty()) {
      table.push_back({row.cluster, "(cluster)", "", std::to_string(row.ratings.units.size()), figure(row.ratings)});
    } else if (!row.finished) {
      // A pair nobody finished has no units, so words take the place of its alpha, and it still
      // shows up in the table.
      table.push_back({row.cluster, row.pair, "0", "0", "not finished"});
    } else {
      table.push_back({row.cluster, row.pair, std::to_string(row.ratings.judgesRating),
                       std::to_string(row.ratings.units.size()), figure(row.ratings)});
    }
  }
  table.push_back({"(corpus)", "", "", std::to_string(corpus.units.size()), figure(corpus)});
  // Each row of this table is built with five cells, so the widths can be sized beforehand.
  std::vector<std::size_t> widths(5);
  for (const auto& cells : table)
    for (std::size_t c = 0; c < cells.size(); ++c) widths[c] = std::max(widths[c], cells[c].size());
  for (const auto& cells : table) {
    std::string line;
    for (std::size_t c = 0; c < cells.size(); ++c) {
      const std::string padding(widths[c] - cells[c].size(), ' ');
      if (c > 0) line += "  ";
      // The first two columns are names, aligned left; from the third on they hold numbers and are
      // aligned right.
      line += c >= 2 ? padding + cells[c] : cells[c] + padding;
    }
    line.erase(line.find_last_not_of(' ') + 1);
    std::printf("%s\n", line.c_str());
  }
  if (!corpusFigures.types.empty()) {
    std::printf("\nper type over the corpus (recorded it or not):\n");
    // Starts at the length of the heading "type", so the column is not narrower than its heading.
    std::size_t width = 4;
    for (const auto& [type, alpha] : corpusFigures.types) width = std::max(width, Utf8Text(type, TextEncoding::Utf8).size());
    std::printf("%-*s  alpha\n", static_cast<int>(width), "type");
    for (const auto& [type, alpha] : corpusFigures.types)
      std::printf("%-*s  %5s\n", static_cast<int>(width), Utf8Text(type, TextEncoding::Utf8).c_str(),
                  FigureText(alpha).c_str());
  }

  // Then, for each document pair and cluster with units and for the corpus, the figures among
  // the judges who rated its units; the corpus's alpha per type is above.
  auto printScope = [&](const std::string& title, const ScopeFigures& figures, std::size_t units, bool types) {
    auto counted = [](std::size_t n, const char* what) { return std::to_string(n) + " " + what + (n == 1 ? "" : "s"); };
    std::printf("\n%s: %s, %s\n", title.c_str(), counted(figures.coverage.size(), "judge").c_str(),
                counted(units, "unit").c_str());
    // With fewer than two judges there is no kappa to show, but the coverage below is still
    // printed.
    if (figures.coverage.size() < 2) {
      std::printf("Cohen's kappa: no pair of judges\n");
    } else {
      std::printf("Cohen's kappa of each pair of judges, over the sets of types, on the units both rated:\n");
      // A square table with the names in row 0 and column 0. It starts with the one empty corner
      // cell.
      std::vector<std::vector<std::string>> matrix = {{""}};
      std::map<std::size_t, std::size_t> place;  // judge, its row and column
      for (const CoverageFigures& judge : figures.coverage) {
        // Taken before the judge's row is added, so it is that row's index and also the column of
        // the name put into row 0 next: the header row is there already, so the first judge gets
        // 1.
        place[judge.judge] = matrix.size();
        matrix[0].push_back(judges[judge.judge]);
        matrix.push_back({judges[judge.judge]});
        // One cell for the name and one per judge. The diagonal keeps its "-", because no judge is
        // paired with himself.
        matrix.back().resize(figures.coverage.size() + 1, "-");
      }
      for (const JudgePairFigures& pair : figures.pairs) {
        const std::string kappa = FigureText(pair.cohen.kappa);
        // Kappa is the same either way round, so it goes into both halves: judges at places 1 and
        // 3 fill [1][3] and [3][1].
        matrix[place[pair.first]][place[pair.second]] = kappa;
        matrix[place[pair.second]][place[pair.first]] = kappa;
      }
      std::vector<bool> right(matrix[0].size(), true);
      right[0] = false;
      printColumns(matrix, right);
    }
    std::printf("coverage:\n");
    std::vector<std::vector<std::string>> coverage = {{"judge", "units", "recorded", "share"}};
    for (const CoverageFigures& judge : figures.coverage)
      coverage.push_back({judges[judge.judge], std::to_string(judge.units), std::to_string(judge.recorded),
                          FigureText(judge.share)});
    printColumns(coverage, {false, true, true, true});
    if (types && !figures.types.empty()) {
      std::printf("alpha per type (recorded it or not):\n");
      std::vector<std::vector<std::string>> alphas = {{"type", "alpha"}};
      for (const auto& [type, alpha] : figures.types) alphas.push_back({Utf8Text(type, TextEncoding::Utf8), FigureText(alpha)});
      printColumns(alphas, {false, true});
    }
  };
  // Without a single rated unit in the corpus this whole section is left out.
  if (!corpus.units.empty()) {
    std::printf("\nper document pair, per cluster and over the corpus, among the judges who rated its units:\n");
    for (const Row& row : rows)
      if (!row.ratings.units.empty())
        printScope(row.cluster + "  " + (row.pair.empty() ? "(cluster)" : row.pair), row.figures, row.ratings.units.size(),
                   true);
    printScope("(corpus)", corpusFigures, corpus.units.size(), false);
  }
  return 0;
}

// ---- status ----

struct JudgeFigures {
  // Counts records, while `annotated` counts candidates. Two types recorded on one candidate are 2
  // here and 1 there, and a relation on a pair that is no candidate counts only here.
  std::size_t relations = 0;
  std::size_t annotated = 0;
  // Used per document pair. In the totals it is left alone, and the finished pairs are counted in
  // a map of their own.
  bool finished = false;
};

struct PairStatus {
  // The names of the cluster and of its two documents, `first` being the one that comes first in
  // DocumentPairs.
  std::string cluster, first, second;
  int segments1 = 0, segments2 = 0;
  std::int64_t candidates = 0;
  std::map<std::string, JudgeFigures> judges;
};

// Collects one row per document pair, adds the rows up per judge and prints either JSON or a table
// from the same rows. Changed documents are reported after the output, which is printed in full
// even then.
int status(const Options& options) {
  const Project project = readProject(options.folder);
  AnnotationSession lexicon;
  std::vector<TableCut> cuts;
  lexicon.loadLexicon(options.resources, cuts);
  CandidatePairFinder finder;
  std::vector<PairStatus> rows;
  std::vector<std::string> changed;
  std::set<std::string> allJudges;
  // Gets one entry per turn of the loop below, so that curation[c] belongs to project.clusters[c]
  // in the JSON.
  std::vector<CurationProgress> curation;  // by cluster
  CurationProgress curationTotal;
  for (const ProjectCluster& cluster : project.clusters) {
    const LoadedCluster loaded = loadCluster(options.folder, cluster);
    curation.push_back(ClusterCurationProgress(options.folder, cluster, loaded));
    curationTotal.add(curation.back());
    const std::vector<AnnotationSession::Text>& texts = loaded.texts;
    const std::vector<Judge>& judges = loaded.judges;
    changed.insert(changed.end(), loaded.changed.begin(), loaded.changed.end());
    // Kept apart from the rows, so a judge of a cluster that has no document pairs is listed in
    // the totals as well, with zeros.
    for (const Judge& judge : judges) allJudges.insert(judge.name);
    for (const auto& [a, b] : DocumentPairs(cluster)) {
      PairStatus row{cluster.name, cluster.documents[a].name, cluster.documents[b].name,
                     texts[a].segments.count(), texts[b].segments.count(), 0, {}};
      // The same pass, lexicon and threshold as in agree, so the candidates counted here are those
      // the alphas there rest on, as long as the texts and the resources stay the same.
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
      // Adds 0 or 1, as a bool converts to a number.
      finishedPairs[judge] += figures.finished;
    }
  }
  auto curationJson = [](const CurationProgress& p) {
    return Json{{"units", p.units},
                {"decided", p.decided},
                {"disagreements", p.disagreements},
                {"disagreements_decided", p.disagreementsDecided}};
  };
  if (options.json) {
    Json clusters = Json::array();
    for (std::size_t c = 0; c < project.clusters.size(); ++c) {
      const ProjectCluster& cluster = project.clusters[c];
      Json pairs = Json::array();
      for (const PairStatus& row : rows) {
        // Rows carry the cluster's name, not its index. The names are folder names within one DIR,
        // so they tell the clusters apart.
        if (row.cluster != cluster.name) continue;
        // Made an object explicitly: a pair without judges is then printed as {} and not as null.
        Json judges = Json::object();
        for (const auto& [judge, f] : row.judges)
          judges[judge] = {{"relations", f.relations}, {"annotated", f.annotated}, {"finished", f.finished}};
        pairs.push_back({{"documents", {row.first, row.second}},
                         {"segments", {row.segments1, row.segments2}},
                         {"candidates", row.candidates},
                         {"judges", std::move(judges)}});
      }
      clusters.push_back({{"name", cluster.name}, {"pairs", std::move(pairs)}, {"curation", curationJson(curation[c])}});
    }
    Json judges = Json::object();
    // Goes by `allJudges`, not by `totals`; a judge without a row gets a zero entry from the []
    // access.
    for (const std::string& judge : allJudges)
      judges[judge] = {{"relations", totals[judge].relations},
                       {"annotated", totals[judge].annotated},
                       {"finished_pairs", finishedPairs[judge]}};
    const Json out = {{"project", project.name},
                      {"threshold", project.threshold},
                      {"clusters", std::move(clusters)},
                      {"changed", changed},
                      {"totals",
                       {{"document_pairs", rows.size()},
                        {"candidates", candidates},
                        {"judges", std::move(judges)},
                        {"curation", curationJson(curationTotal)}}}};
    std::printf("%s\n", out.dump(2).c_str());
  } else {
    std::printf("%s: threshold %.2f, %zu clusters, %zu document pairs, judges: %s\n\n", project.name.c_str(),
                project.threshold, project.clusters.size(), rows.size(),
                allJudges.empty() ? "none yet" : JoinedWithCommas({allJudges.begin(), allJudges.end()}).c_str());
    // Columns as wide as their longest entry.
    int clusterWidth = 7, pairWidth = 13, judgeWidth = 5;
    for (const PairStatus& row : rows) {
      clusterWidth = std::max(clusterWidth, static_cast<int>(row.cluster.size()));
      // The 3 is for the " - " between the two names.
      pairWidth = std::max(pairWidth, static_cast<int>(row.first.size() + row.second.size() + 3));
    }
    for (const std::string& judge : allJudges) judgeWidth = std::max(judgeWidth, static_cast<int>(judge.size()));
    std::printf("%-*s  %-*s  %9s  %10s  %-*s  %9s  %9s  %s\n", clusterWidth, "cluster", pairWidth, "document pair",
                "segments", "candidates", judgeWidth, "judge", "relations", "annotated", "finished");
    for (const PairStatus& row : rows) {
      const std::string pair = row.first + " - " + row.second;
      const std::string segments = std::to_string(row.segments1) + " x " + std::to_string(row.segments2);
      // Leaves the line open. The first judge's figures go on it, further judges get lines of
      // their own that begin with blanks of the same widths, and without a judge the line is
      // closed after the loop.
      std::printf("%-*s  %-*s  %9s  %10lld", clusterWidth, row.cluster.c_str(), pairWidth, pair.c_str(), segments.c_str(),
                  static_cast<long long>(row.candidates));
      bool first = true;
      for (const auto& [judge, f] : row.judges) {
        if (!first) std::printf("%-*s  %-*s  %9s  %10s", clusterWidth, "", pairWidth, "", "", "");
        std::printf("  %-*s  %9zu  %9zu  %s\n", judgeWidth, judge.c_str(), f.relations, f.annotated, f.finished ? "yes" : "no");
        first = false;
      }
      if (first) std::printf("\n");
    }
    std::printf("\ntotal: %zu document pairs, %lld candidates\n", rows.size(), static_cast<long long>(candidates));
    for (const std::string& judge : allJudges)
      std::printf("  %s: %zu relations, %zu candidates annotated, %zu of %zu document pairs finished\n", judge.c_str(),
                  totals[judge].relations, totals[judge].annotated, finishedPairs[judge], rows.size());
    // Left out when there is nothing to curate, which would read "0 of 0".
    if (curationTotal.units > 0)
      std::printf("curation: %zu of %zu units decided, %zu of %zu where judges disagree\n", curationTotal.decided,
                  curationTotal.units, curationTotal.disagreementsDecided, curationTotal.disagreements);
  }
  reportChanged(changed, "records on it may name the wrong sentences");
  // A changed text gives status 3 although the figures were printed, so that a script can notice
  // it.
  return changed.empty() ? 0 : 3;
}

// ---- export ----

struct End {
  std::size_t document;  // index in the cluster
  // Counts from 1, as the segment numbers in the records do.
  int sentence;
};

struct ExportRow {
  std::string cluster;
  End source, target;
  std::string type;       // empty for a candidate that no relation names
  std::string direction;  // "forward" when the source is the first document of the pair (or its first sentence)
  // One name per row in a plain export, the judges who recorded the relation in a consensus row,
  // and "curated" in a curated one. In a consensus row without a type these are the judges who
  // finished the pair.
  std::vector<std::string> judges;
};

// A record's ends in the cluster's documents, or nothing (with a warning) when it names a
// document of no cluster's or a sentence the document does not have.
std::optional<std::pair<End, End>> endsOf(const ParsedRecord& record, const ProjectCluster& cluster,
                                          const std::vector<AnnotationSession::Text>& texts, const Judge& judge) {
  auto end = [&](const std::string& document, const std::string& segment) -> std::optional<End> {
    for (std::size_t d = 0; d < cluster.documents.size(); ++d)
      if (cluster.documents[d].name == document) {
        // The number is checked against the text as it is loaded now, so rows built from a record
        // can index the lines without a check of their own.
        const int n = SegmentNumber(segment);
        if (n >= 1 && n <= texts[d].lines().count()) return End{d, n};
      }
    return std::nullopt;
  };
  const std::optional<End> source = end(record.sourceDocument, record.sourceSegment),
                           target = end(record.targetDocument, record.targetSegment);
  if (source && target) return std::pair{*source, *target};
  std::fprintf(stderr, "%s: %s: line %zu: the record names no sentence of the cluster's documents; left out\n",
               kProgram, judge.relationsFile.c_str(), record.line);
  return std::nullopt;
}

std::string directionOf(const End& source, const End& target) {
  // Compares the document first, then the sentence. From (0, 5) to (1, 2) is forward, because
  // document 0 comes before 1; within one document, 7 to 3 is backward. Equal ends count as
  // forward.
  return std::tie(source.document, source.sentence) <= std::tie(target.document, target.sentence) ? "forward" : "backward";
}

// A sentence as its .seg line stands, in UTF-8.
std::string sentence(const AnnotationSession::Text& text, int n) {
  // `n` counts from 1 and must exist; the callers pass numbers that endsOf() let through or that
  // the candidate pass produced.
  const std::string_view line = text.lines()[n];
  return isUtf8(text.encoding) ? std::string(line) : FromWindows1252(line, TextEncoding::Utf8);
}

// Gathers the whole output in memory and writes it at the very end, so a changed text or an
// unknown judge leaves an existing output file as it was. Each cluster goes through the same
// steps: group the records, make rows, add negatives, sort, append.
int exportRows(const Options& options) {
  const Project project = readProject(options.folder);
  // run() has made sure that exactly one of the two is set, so the second can be read without a
  // test.
  const std::string output = options.jsonl ? *options.jsonl : *options.csv;
  AnnotationSession lexicon;
  std::vector<TableCut> cuts;
  // The lexicon serves the candidate pass, which runs for the negatives alone; an export without
  // them needs no word lists.
  if (options.negatives) lexicon.loadLexicon(options.resources, cuts);
  CandidatePairFinder finder;
  std::vector<std::string> changed;
  std::string bytes;
  if (options.csv)
    bytes = "cluster,source_document,source_sentence,source_text,target_document,target_sentence,target_text,type,"
            "direction,judges\r\n";
  std::size_t written = 0, judgesSeen = 0, curatedSeen = 0;
  std::vector<std::string> uncurated;  // the clusters without a curated file
  for (const ProjectCluster& cluster : project.clusters) {
    LoadedCluster loaded = loadCluster(options.folder, cluster);
    changed.insert(changed.end(), loaded.changed.begin(), loaded.changed.end());
    // The other judges are dropped from the cluster itself, so the grouping and the negatives
    // below see only the chosen one without asking again.
    if (options.judge)
      std::erase_if(loaded.judges, [&](const Judge& judge) { return judge.name != *options.judge; });
    judgesSeen += loaded.judges.size();
    // The curated relations are read as one more judge's, named "curated"; the judges stay for
    // the pairs they finished.
    std::vector<Judge> curated;
    if (options.curated) {
      const std::string file = (fs::path(RelationsFolder(options.folder, cluster)) / kCuratedRelationsFileName).string();
      // Such a cluster adds no rows at all, no negatives either. Its name is kept for the message
      // at the end.
      if (!fs::exists(file)) {
        uncurated.push_back(cluster.name);
        continue;
      }
      curated.push_back({kCuratedName, file, ReadRelationsFile(file), {}});
      ++curatedSeen;
    }
    // `sources` supplies the relations. Who finished a pair is read from loaded.judges, also with
    // --curated.
    const std::vector<Judge>& sources = options.curated ? curated : loaded.judges;
    std::vector<ExportRow> rows;
    // Each judge's records (or the curated ones), or the consensus: what more than half of the
    // cluster's judges recorded.
    std::map<std::tuple<std::size_t, int, std::size_t, int, std::string>, std::vector<std::string>> recorded;
    // Grouped by both ends and the type, with the ends as the record has them: a relation from
    // sentence 2 to 5 and one of the same type from 5 to 2 are two entries, so they do not add up
    // to a consensus.
    for (const Judge& judge : sources)
      for (const ParsedRecord& record : judge.records.records)
        if (const auto ends = endsOf(record, cluster, loaded.texts, judge)) {
          auto& judges = recorded[{ends->first.document, ends->first.sentence, ends->second.document,
                                   ends->second.sentence, record.type}];
          // A record the judge repeated is one relation.
          if (std::find(judges.begin(), judges.end(), judge.name) != judges.end()) continue;
          judges.push_back(judge.name);
        }
    for (const auto& [key, judges] : recorded) {
      const auto& [sd, ss, td, ts, type] = key;
      const End source{sd, ss}, target{td, ts};
      if (options.consensus) {
        // A strict majority of the cluster's judges, those without this record included: 2 of 3 is
        // enough, as 4 > 3, while 2 of 4 is not, as 4 > 4 fails.
        if (judges.size() * 2 > loaded.judges.size())
          rows.push_back({cluster.name, source, target, type, directionOf(source, target), judges});
      } else {
        for (const std::string& judge : judges)
          rows.push_back({cluster.name, source, target, type, directionOf(source, target), {judge}});
      }
    }
    if (options.negatives) {
      // The candidates of finished pairs that no exported relation names, for each judge who
      // finished the pair (in consensus and curated, for the pairs every judge finished).
      for (const auto& [a, b] : DocumentPairs(cluster)) {
        // In the project's order of the two documents, which is also the order in which the
        // finished pairs are looked up elsewhere.
        const std::pair<std::string, std::string> names{cluster.documents[a].name, cluster.documents[b].name};
        std::vector<std::string> finishedBy;
        for (const Judge& judge : loaded.judges)
          if (judge.finished.count(names)) finishedBy.push_back(judge.name);
        const bool everyJudge = options.consensus || options.curated;
        // The test for an empty list comes first, since in a cluster without judges 0 finishers
        // would equal 0 judges and the pair would pass as finished by everyone.
        if (finishedBy.empty() || (everyJudge && finishedBy.size() != loaded.judges.size())) continue;
        const PassResult pass = finder.run(loaded.texts[a].segments, loaded.texts[b].segments, lexicon.stopList(),
                                           lexicon.lemmas(), project.threshold, 1);
        std::set<std::pair<std::pair<int, int>, std::string>> named;  // (pair, judge), judge empty in consensus
        for (const ExportRow& row : rows) {
          const bool ab = row.source.document == a && row.target.document == b;
          const bool ba = row.source.document == b && row.target.document == a;
          if (!ab && !ba) continue;
          // Put in the order of documents a and b, whichever is the source, because candidates are
          // numbered that way. A relation from sentence 4 of b to sentence 2 of a is entered as
          // (2, 4).
          const std::pair<int, int> pair = ab ? std::pair{row.source.sentence, row.target.sentence}
                                              : std::pair{row.target.sentence, row.source.sentence};
          // A consensus row stands for the judges together, so it is entered under one empty name
          // and looked up with the same empty name below.
          for (const std::string& judge : options.consensus ? std::vector<std::string>{""} : row.judges)
            named.insert({pair, judge});
        }
        // Type and direction stay empty in the rows added here, which marks them as negatives; the
        // document that comes first in the project stands as the source.
        for (std::int64_t k = 0; k < pass.candidates.size(); ++k) {
          const CandidateList::Pair pair = pass.candidates.at(k);
          if (options.consensus) {
            if (!named.count({{pair.i, pair.j}, ""}))
              rows.push_back({cluster.name, {a, pair.i}, {b, pair.j}, "", "", finishedBy});
          } else if (options.curated) {
            if (!named.count({{pair.i, pair.j}, kCuratedName}))
              rows.push_back({cluster.name, {a, pair.i}, {b, pair.j}, "", "", {kCuratedName}});
          } else {
            // Decided for each judge alone: if A named a relation on the candidate and B, who also
            // finished, did not, only B gets a negative row.
            for (const std::string& judge : finishedBy)
              if (!named.count({{pair.i, pair.j}, judge}))
                rows.push_back({cluster.name, {a, pair.i}, {b, pair.j}, "", "", {judge}});
          }
        }
      }
    }
    // By document pair and sentences, whichever end is the source; then type and judges.
    auto key = [](const ExportRow& row) {
      // Both ends are put in document and sentence order for sorting, so a relation and its
      // reverse come next to each other instead of being sorted apart by their source.
      const bool sourceFirst = std::tie(row.source.document, row.source.sentence) <= std::tie(row.target.document, row.target.sentence);
      const End& first = sourceFirst ? row.source : row.target;
      const End& second = sourceFirst ? row.target : row.source;
      // The two documents come before the sentences, which keeps the rows of one document pair
      // together. The judges come last, so rows for the same relation stand in order of judge.
      return std::tuple(first.document, second.document, first.sentence, second.sentence, row.type, row.direction, row.judges);
    };
    std::stable_sort(rows.begin(), rows.end(), [&](const ExportRow& x, const ExportRow& y) { return key(x) < key(y); });
    for (const ExportRow& row : rows) {
      const std::string& sourceDocument = cluster.documents[row.source.document].name;
      const std::string& targetDocument = cluster.documents[row.target.document].name;
      const std::string sourceText = sentence(loaded.texts[row.source.document], row.source.sentence);
      const std::string targetText = sentence(loaded.texts[row.target.document], row.target.sentence);
      if (options.jsonl) {
        const Json line = {{"cluster", row.cluster},       {"source_document", sourceDocument},
                           {"source_sentence", row.source.sentence}, {"source_text", sourceText},
                           {"target_document", targetDocument}, {"target_sentence", row.target.sentence},
                           {"target_text", targetText},     {"type", row.type},
                           {"direction", row.direction},    {"judges", row.judges}};
        // Indent -1 puts the object on one line, as JSON Lines needs. With the replace handler,
        // bytes that are not UTF-8 become U+FFFD; the default handler would throw and end the
        // export.
        bytes += line.dump(-1, ' ', false, Json::error_handler_t::replace) + "\n";
      } else {
        std::string judges;
        // Several judges share one CSV field, separated by semicolons.
        for (const std::string& judge : row.judges) judges += (judges.empty() ? "" : ";") + judge;
        // Names and texts go through CsvField. The sentence numbers and the direction, which is
        // "forward", "backward" or empty, hold nothing that needs quoting.
        bytes += CsvField(row.cluster) + "," + CsvField(sourceDocument) + "," + std::to_string(row.source.sentence) +
                 "," + CsvField(sourceText) + "," + CsvField(targetDocument) + "," +
                 std::to_string(row.target.sentence) + "," + CsvField(targetText) + "," + CsvField(row.type) + "," +
                 row.direction + "," + CsvField(judges) + "\r\n";
      }
      ++written;
    }
  }
  // Tested after the last cluster, so the message lists the changed documents of the whole project
  // at once. This comes before the other checks and before the write.
  if (!changed.empty()) {
    reportChanged(changed, "nothing was exported");
    return 3;
  }
  // Counted over the whole corpus: a judge missing from some clusters is fine, one found in none
  // is an error.
  if (options.judge && judgesSeen == 0) throw Failure("no cluster has a judge " + *options.judge);
  if (options.curated && curatedSeen == 0)
    throw Failure(std::string("no cluster has curated relations (CLUSTER/") + kRelationsFolder + "/" +
                  kCuratedRelationsFileName + ")");
  // Clusters without curated relations do not stop the export as long as one cluster has them.
  if (!uncurated.empty())
    std::fprintf(stderr, "%s: %zu of %zu clusters have no %s/%s and add nothing: %s\n", kProgram, uncurated.size(),
                 project.clusters.size(), kRelationsFolder, kCuratedRelationsFileName, JoinedWithCommas(uncurated).c_str());
  writeFile(output, bytes);
  std::printf("%zu rows written to %s\n", written, output.c_str());
  return 0;
}

// ---- remap ----

// The segments of a text as UTF-8, for comparing two segmentations whatever their encodings.
std::vector<std::string> segmentsOf(const std::string& path) {
  // Returns the segments from index 0, so segment 1 of the text is element 0 of the list.
  AnnotationSession::Text text;
  AnnotationSession::readText(text, path, path).end.throwIfFailed();
  std::vector<std::string> segments;
  for (int n = 1; n <= text.lines().count(); ++n)
    segments.push_back(isUtf8(text.encoding) ? std::string(text.lines()[n])
                                             : FromWindows1252(text.lines()[n], TextEncoding::Utf8));
  return segments;
}

// Finds the documents whose bytes no longer match their fingerprint, then takes them one after
// another: aligns the kept copy with the present text, rewrites the relations files and the notes
// that name it, and stores the new copy and fingerprint. The project file follows after the last
// one.
int remap(const Options& options) {
  Project project = readProject(options.folder);
  const fs::path copies = fs::path(options.folder) / kSegmentationsFolder;
  // The documents segmented again, each with its text now and its fingerprint.
  struct Changed {
    // This pointer and the next lead into `project`, whose lists are not resized in this function.
    // Writing through them is how the new fingerprint gets into the project file.
    ProjectCluster* cluster;
    ProjectDocument* document;
    // The bytes are kept together with their fingerprint, so the copy stored later is the very
    // text the fingerprint was taken from.
    std::string now, fingerprint;
  };
  std::vector<Changed> changedDocuments;
  for (ProjectCluster& cluster : project.clusters)
    for (ProjectDocument& document : cluster.documents) {
      std::string now = readFile(documentPath(options.folder, cluster, document));
      std::string fingerprint = Sha256Hex(now);
      if (fingerprint != document.fingerprint)
        changedDocuments.push_back({&cluster, &document, std::move(now), std::move(fingerprint)});
    }
  // The notes of every cluster to remap are read before any file is written: a remap stopped
  // halfway would leave records moved under a project that still names the old segmentations,
  // and the next run would move them again.
  for (const Changed& changed : changedDocuments) {
    const fs::path notesFile = fs::path(RelationsFolder(options.folder, *changed.cluster)) / kCuratedNotesFileName;
    // The parsed notes are dropped; the point of the call is that notes which cannot be read throw
    // here. A cluster without a notes file is in order.
    if (fs::exists(notesFile)) ParseCurationNotesFile(readFile(notesFile), notesFile.string());
  }
  std::size_t documents = 0, moved = 0, toLook = 0;
  for (Changed& changed : changedDocuments) {
    ProjectCluster& cluster = *changed.cluster;
    ProjectDocument& document = *changed.document;
    const fs::path path = documentPath(options.folder, cluster, document);
    const fs::path old = copies / (document.fingerprint + ".seg");
    // Without the old text there is nothing to match the new sentences with, and moving records by
    // number alone would put them on the wrong ones.
    if (!fs::exists(old))
      throw Failure(cluster.name + "/" + document.name + ": the project kept no copy of the segmentation its records " +
                    "number (" + old.string() + "), so they cannot be moved");
    // The map is made once per document and used for each relations file and for the notes, so a
    // sentence gets the same new number in all of them.
    const SegmentMap map = AlignSegmentations(segmentsOf(old.string()), segmentsOf(path.string()));
    // Every judge's relations file of the cluster and the curated one, each replaced whole, the
    // old one kept beside it.
    const std::string relations = RelationsFolder(options.folder, cluster);
    std::vector<fs::path> files;
    for (const std::string& judge : JudgesOf(relations)) files.push_back(fs::path(relations) / RelationsFileName(judge));
    // Added without a test whether it exists; the loop passes over missing files.
    files.push_back(fs::path(relations) / kCuratedRelationsFileName);
    // Carries the start of the old fingerprint, so when two documents of a cluster with different
    // old texts changed, a file touched for both gets two backups. The second holds the file as
    // the first document's remap left it.
    const std::string backupSuffix = ".before-remap-" + document.fingerprint.substr(0, 12);
    for (const fs::path& file : files) {
      if (!fs::exists(file)) continue;
      const std::string bytes = readFile(file);
      const TextEncoding encoding = DetectEncoding(bytes);
      const std::string_view text = TextOf(bytes, encoding);
      // Records are matched by document name in the file's own bytes, so the name is recoded for a
      // Windows-1252 file.
      const std::string name = isUtf8(encoding) ? document.name : utf8ToCp1252(document.name);
      const RemapResult result = RemapRecords(text, name, map);
      // A file in which nothing changes is neither rewritten nor backed up, and its records are
      // not counted.
      if (result.text == text) continue;
      // The backup is written first, so if this or the next write fails, the old records are still
      // on disk.
      writeFile(file.string() + backupSuffix, bytes);
      // Puts back what TextOf() left off at the front, such as a byte-order mark: with 103 bytes
      // in the file and 100 in `text`, the first 3 are kept. This relies on `text` reaching to the
      // end of the file.
      writeFile(file, std::string(bytes.substr(0, bytes.size() - text.size())) + result.text);
      for (const RemappedRecord& record : result.records) {
        ++moved;
        // Records that simply moved are counted without a line of their own; the printed ones are
        // those a person has to decide on.
        if (!record.needsLook) continue;
        ++toLook;
        std::printf("%s: line %zu: %s -> %s: its sentence was split, merged or removed; look at it\n",
                    file.string().c_str(), record.line, record.before.c_str(), record.after.c_str());
      }
    }
    // The curator's decisions name their units by segment numbers too.
    const fs::path notesFile = fs::path(relations) / kCuratedNotesFileName;
    if (fs::exists(notesFile)) {
      const std::string bytes = readFile(notesFile);
      const CurationNotes notes = ParseCurationNotesFile(bytes, notesFile.string());
      std::vector<std::string> look;
      const CurationNotes remapped = RemapCurationNotes(notes, document.name, map, look);
      // Notes that come out the same are left alone, without a backup. Units to look at are listed
      // either way.
      if (remapped != notes) {
        writeFile(notesFile.string() + backupSuffix, bytes);
        writeFile(notesFile, CurationNotesText(remapped));
      }
      for (const std::string& unit : look) {
        ++toLook;
        std::printf("%s: %s: its sentence was split, merged or removed; look at it\n", notesFile.string().c_str(),
                    unit.c_str());
      }
    }
    // The new copy is stored before the project file names its fingerprint, so the next remap
    // finds the text it has to start from.
    writeFile(copies / (changed.fingerprint + ".seg"), changed.now);
    // Only now, because the old fingerprint was needed above for the kept copy and for the
    // backups' suffix. `document` refers into the project, so this is what gets saved.
    document.fingerprint = changed.fingerprint;
    ++documents;
  }
  // Saved once, after the last document. Until then the file on disk still names the old
  // fingerprints.
  writeFile(fs::path(options.folder) / kProjectFileName, ProjectFileText(project));
  std::printf("%zu documents remapped, %zu records moved or listed, %zu to look at\n", documents, moved, toLook);
  return 0;
}

// ---- pairs ----

int pairs(const Options& options) {
  // Unlike status and agree, this works through one AnnotationSession that holds two open texts at
  // a time, and the session writes the report itself.
  const Project project = readProject(options.folder);
  AnnotationSession session;
  std::vector<TableCut> cuts;
  session.loadLexicon(options.resources, cuts);
  // Sets the project's number directly, with no text to parse, so the reports use the threshold
  // that the other commands use.
  session.restoreThreshold(project.threshold);
  std::size_t written = 0;
  for (const ProjectCluster& cluster : project.clusters) {
    const fs::path reports = fs::path(options.folder) / cluster.name / kPairsFolder;
    // Does nothing when the folder is there from an earlier run.
    fs::create_directories(reports);
    for (const auto& [a, b] : DocumentPairs(cluster)) {
      for (int k = 1; k <= 2; ++k) {
        // The session numbers its two texts 1 and 2: text 1 is the pair's first document, text 2
        // its second. A text that cannot be opened ends the command by a Failure, and the reports
        // written before stay.
        const fs::path path = tool::absolutePath(documentPath(options.folder, cluster, cluster.documents[k == 1 ? a : b]).string());
        session.openText(k, path.string(), path.string()).end.throwIfFailed();
      }
      // Both names without their extension: "x.seg" and "y.seg" give "x--y.txt".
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

// Collects COMMAND and DIR as operands, so they may stand anywhere among the options. Whether an
// option fits the command is therefore tested after the loop, when the command is known.
int run(int argc, char* argv[]) {
  Options options;
  std::vector<std::string> operands;
  for (int k = 1; k < argc; ++k) {
    const std::string arg = argv[k];
    auto value = [&](std::string& into) {
      // At the end of the line nothing is taken and `into` stays as it was. An empty value is
      // accepted here; the callers that cannot use one test for it.
      if (k + 1 >= argc) return false;
      into = argv[++k];
      return true;
    };
    if (const std::optional<int> answered = velnor::tool::answerHelpOrVersion(arg, "velnor-corpus", kUsage)) {
      return *answered;
    } else if (arg == "--resources") {
      if (!value(options.resources) || options.resources.empty()) return usageError("--resources needs a DIR");
    } else if (arg == "--name") {
      std::string name;
      if (!value(name) || name.empty()) return usageError("--name needs a NAME");
      options.name = name;
    } else if (arg == "--threshold") {
      if (!value(options.threshold)) return usageError("--threshold needs a NUMBER");
      // Refused here with status 2, as part of the command line, before init touches the folder.
      if (const std::optional<std::string> problem = tool::thresholdProblem(options.threshold))
        return usageError("--threshold: " + *problem);
    } else if (arg == "--json") {
      options.json = true;
    } else if (arg == "--jsonl" || arg == "--csv") {
      // Read into a local first: both options share this branch, and the file goes to the right
      // one only after it is known not to be empty.
      std::string file;
      if (!value(file) || file.empty()) return usageError(arg + " needs a FILE");
      (arg == "--jsonl" ? options.jsonl : options.csv) = file;
    } else if (arg == "--judge") {
      std::string judge;
      if (!value(judge) || !IsJudgeName(judge)) return usageError("--judge needs a judge's NAME");
      options.judge = judge;
    } else if (arg == "--consensus") {
      options.consensus = true;
    } else if (arg == "--curated") {
      options.curated = true;
    } else if (arg == "--negatives") {
      options.negatives = true;
    } else if (arg.size() > 1 && arg[0] == '-' && arg != "--") {
      // A single "-" does not get here and counts as an operand; "--" is left to the next branch.
      return usageError("unknown option " + arg);
    } else if (arg == "--") {
      // Takes the rest of the line, even arguments that begin with "-", and with k at argc ends
      // the outer loop too.
      for (++k; k < argc; ++k) operands.emplace_back(argv[k]);
    } else {
      operands.push_back(arg);
    }
  }
  if (operands.empty()) return usageError("no COMMAND");
  options.command = operands[0];
  // Tested before the number of operands, so a mistyped command is named as such even when DIR is
  // missing too. A new command has to be added here and in the dispatch below.
  if (options.command != "init" && options.command != "status" && options.command != "pairs" && options.command != "agree" &&
      options.command != "export" && options.command != "remap")
    return usageError("unknown command " + options.command);
  // Exactly two operands: the command and one folder.
  if (operands.size() != 2 || operands[1].empty()) return usageError(options.command + " needs one DIR");
  options.folder = operands[1];
  if ((options.name || options.threshold != "0.12") && options.command != "init")
    return usageError("--name and --threshold belong to init");
  if (options.json && options.command != "status" && options.command != "agree")
    return usageError("--json belongs to status and agree");
  const bool exportOption =
      options.jsonl || options.csv || options.judge || options.consensus || options.curated || options.negatives;
  if (exportOption && options.command != "export")
    return usageError("--jsonl, --csv, --judge, --consensus, --curated and --negatives belong to export");
  if (options.command == "export") {
    // Equal when both are given and when neither is, so one test refuses both cases.
    if (options.jsonl.has_value() == options.csv.has_value()) return usageError("export needs one of --jsonl FILE and --csv FILE");
    // Counts the choices: none or one is fine, none meaning the relations of each judge.
    if ((options.judge ? 1 : 0) + (options.consensus ? 1 : 0) + (options.curated ? 1 : 0) > 1)
      return usageError("--judge, --consensus and --curated exclude each other");
  }
  try {
    if (options.command == "init") return init(options);
    if (options.command == "status") return status(options);
    if (options.command == "export") return exportRows(options);
    if (options.command == "remap") return remap(options);
    if (options.command == "agree") return agree(options);
    // Reached for "pairs" alone, as unknown commands were refused above.
    return pairs(options);
  } catch (const Failure& error) {
    // The file's name is put in front when the Failure carries one; messages made with the path
    // already in them carry none. Other exceptions pass on to guarded() in main(), which also ends
    // with status 1.
    std::fprintf(stderr, "%s: %s%s%s\n", kProgram, error.file().empty() ? "" : error.file().c_str(),
                 error.file().empty() ? "" : ": ", error.what());
    return 1;
  }
}

}  // namespace

int main(int argc, char* argv[]) {
  // Comes first, so that it is in force before a command writes its first file.
  removeTemporaryFilesOnSignals();
  return tool::guarded(kProgram, [&] { return run(argc, argv); });
}
