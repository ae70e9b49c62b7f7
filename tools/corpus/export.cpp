// export: one row per relation with both sentences, as JSON lines or CSV, from each judge's
// records, their consensus or the curated records, with the candidates no relation names.
#include <algorithm>
#include <charconv>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <tuple>
#include <unordered_map>

#include "clustersentences.h"
#include "core/agreement/agreementreport.h"
#include "core/common/failure.h"
#include "core/project/listingorder.h"
#include "core/project/project.h"
#include "core/project/projectfiles.h"
#include "core/projectio/ownfiles.h"
#include "core/relations/pairrecords.h"
#include "core/relations/relations.h"
#include "core/text/cp1252.h"
#include "core/text/encoding.h"
#include "core/text/jsontext.h"
#include "core/text/spoolfile.h"
#include "core/text/textfile.h"
#include "corpus.h"
#include "examples.h"
#include "readahead.h"

namespace velnor::corpus {

namespace {

namespace fs = std::filesystem;
struct ExportOptions {
  std::optional<std::string> jsonl, csv, judge;
  bool consensus = false, curated = false, negatives = false;
};

struct End {
  std::size_t document;  // index in the cluster
  int sentence;
};

// A row of a cluster; its type and judges are held by the cluster's records and judges (see
// ClusterRowNames) while the cluster is written.
struct ExportRow {
  End source, target;
  const std::string* type;     // empty for a candidate that no relation names
  std::string_view direction;  // "forward" when the source is the first document of the pair (or its first sentence)
  const std::vector<std::string>* judges;
};

// What the rows of a cluster name: each judge's name alone, the judges of each consensus row,
// the empty type.
class ClusterRowNames {
 public:
  const std::vector<std::string>* judge(const std::string& name) {
    for (const std::vector<std::string>& one : m_single)
      if (one.front() == name) return &one;
    return &m_single.emplace_back(std::vector<std::string>{name});
  }
  const std::vector<std::string>* judges(const std::vector<std::string>& names) { return &m_lists.emplace_back(names); }
  const std::string* noType() const { return &m_empty; }

 private:
  std::deque<std::vector<std::string>> m_single, m_lists;  // a deque keeps its elements in place
  std::string m_empty;
};

// A record's ends in the cluster's documents, or nothing (with a warning) when it names a
// document of no cluster's or a sentence the document does not have.
std::optional<std::pair<End, End>> endsOf(const ParsedRecord& record, const ProjectCluster& cluster,
                                          const std::vector<AnnotationSession::Text>& texts,
                                          const ClusterJudge& judge) {
  auto end = [&](const std::string& document, const std::string& segment) -> std::optional<End> {
    for (std::size_t d = 0; d < cluster.documents.size(); ++d)
      if (cluster.documents[d].name == document) {
        const int n = segmentNumber(segment);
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

// Each of the values pointed to and its rank among them in their order, equal values of one rank.
template <typename Value>
std::unordered_map<const Value*, std::uint32_t> ranksOf(std::vector<const Value*> values) {
  std::sort(values.begin(), values.end(), std::less<>());
  values.erase(std::unique(values.begin(), values.end()), values.end());
  std::stable_sort(values.begin(), values.end(), [](const Value* x, const Value* y) { return *x < *y; });
  std::unordered_map<const Value*, std::uint32_t> ranks;
  std::uint32_t rank = 0;
  for (std::size_t k = 0; k < values.size(); ++k) {
    if (k > 0 && *values[k - 1] < *values[k]) ++rank;
    ranks.emplace(values[k], rank);
  }
  return ranks;
}

std::string_view directionOf(const End& source, const End& target) {
  return std::tie(source.document, source.sentence) <= std::tie(target.document, target.sentence) ? "forward"
                                                                                                  : "backward";
}

}  // namespace

std::span<const Option> exportOptions() {
  static const std::vector<Option> options = [] {
    std::vector<Option> all = {
        {"--jsonl", "FILE"},
        {"--csv", "FILE"},
        {"--judge", "judge's NAME", [](const std::string& name) { return isJudgeName(name); }},
        {"--consensus", {}},
        {"--curated", {}},
        {"--negatives", {}},
    };
    for (const Option& option : datasetOptions()) all.push_back(option);
    return all;
  }();
  return options;
}

namespace {

// What the rows leave for the checks after them.
struct ExportTotals {
  std::size_t written = 0, judgesSeen = 0, curatedSeen = 0;
  std::size_t otherNumbering = 0;      // judges whose records number another segmentation
  std::vector<std::string> changed;    // documents whose segmentation changed
  std::vector<std::string> uncurated;  // the clusters without a curated file
};

// A cluster's rows as export writes them. What the rows share is put in the output's form once:
// the cluster's and documents' names with the keys around them, each sentence, and the end of a
// row (type, direction, judges), which the candidates of one judge all have alike.
class RowWriter {
 public:
  RowWriter(const ExportOptions& options, const ProjectCluster& cluster, const ClusterFiles& files)
      : m_json(options.jsonl.has_value()),
        m_sentences(files, m_json ? ClusterSentences::Form::Json : ClusterSentences::Form::Csv) {
    for (const ProjectDocument& document : cluster.documents) {
      if (m_json) {
        m_sources.push_back("{\"cluster\":" + jsonText(cluster.name) +
                            ",\"source_document\":" + jsonText(document.name) + ",\"source_sentence\":");
        m_targets.push_back(",\"target_document\":" + jsonText(document.name) + ",\"target_sentence\":");
      } else {
        m_sources.push_back(csvField(cluster.name) + "," + csvField(document.name) + ",");
        m_targets.push_back("," + csvField(document.name) + ",");
      }
    }
  }

  // Appends the row to `line`.
  void write(std::string& line, const ExportRow& row) {
    using namespace std::string_view_literals;
    const std::string& sourceText = m_sentences(row.source.document, row.source.sentence);
    const std::string& targetText = m_sentences(row.target.document, row.target.sentence);
    line += m_sources[row.source.document];
    appendNumber(line, row.source.sentence);
    line += m_json ? ",\"source_text\":"sv : ","sv;
    line += sourceText;
    line += m_targets[row.target.document];
    appendNumber(line, row.target.sentence);
    line += m_json ? ",\"target_text\":"sv : ","sv;
    line += targetText;
    line += tailOf(row);
  }

 private:
  static void appendNumber(std::string& line, int n) {
    char digits[16];
    const auto end = std::to_chars(digits, digits + sizeof digits, n).ptr;
    line.append(digits, end);
  }

  const std::string& tailOf(const ExportRow& row) {
    const TailKey key{row.type, row.direction.data(), row.judges};
    if (m_lastTail && key == m_lastKey) return *m_lastTail;
    std::string& tail = m_tails[key];
    m_lastKey = key;
    m_lastTail = &tail;
    if (!tail.empty()) return tail;
    if (m_json) {
      tail = ",\"type\":" + jsonText(*row.type) + ",\"direction\":" + jsonText(row.direction) + ",\"judges\":[";
      for (std::size_t k = 0; k < row.judges->size(); ++k) {
        if (k > 0) tail += ',';
        appendJsonText(tail, (*row.judges)[k]);
      }
      tail += "]}\n";
    } else {
      std::string judges;
      for (const std::string& judge : *row.judges) judges += (judges.empty() ? "" : ";") + judge;
      tail = "," + csvField(*row.type) + "," + std::string(row.direction) + "," + csvField(judges) + "\r\n";
    }
    return tail;
  }

  bool m_json;
  ClusterSentences m_sentences;
  std::vector<std::string> m_sources, m_targets;  // by document: the row up to each end's sentence number
  // The end of a row by its type, direction and judges, which the cluster holds while it is written.
  using TailKey = std::tuple<const std::string*, const char*, const std::vector<std::string>*>;
  std::map<TailKey, std::string> m_tails;
  TailKey m_lastKey;
  const std::string* m_lastTail = nullptr;
};

// Gives every row of the export to `emit`, cluster by cluster (the CSV form's header first),
// telling on standard error what it leaves out; what the checks after the rows need goes into
// `totals`. Holds one cluster at a time.
void produceRows(const Arguments& arguments, const ExportOptions& options, const Project& project, ExportTotals& totals,
                 const std::function<void(std::string_view)>& emit) {
  std::optional<ProjectPass> finder;
  if (options.negatives) finder.emplace(arguments.resources, project.threshold);
  if (options.csv)
    emit(
        "cluster,source_document,source_sentence,source_text,target_document,target_sentence,target_text,type,"
        "direction,judges\r\n");
  // Rows go out a megabyte or more at a time, which a ByteSink writes without copying.
  constexpr std::size_t kChunk = std::size_t{1} << 20;
  std::string chunk;
  chunk.reserve(2 * kChunk);
  const std::vector<std::size_t> listed = listedClusters(project);
  ClustersAhead reading(arguments.folder, project, listed);
  for (const std::size_t c : listed) {
    const ProjectCluster& cluster = project.clusters[c];
    ClusterFiles loaded = reading.take();
    reportLinesOfNoRecord(loaded);
    totals.changed.insert(totals.changed.end(), loaded.changed.begin(), loaded.changed.end());
    if (options.judge) {
      std::erase_if(loaded.judges, [&](const ClusterJudge& judge) { return judge.name != *options.judge; });
      std::erase_if(loaded.otherNumbering, [&](const OtherNumbering& other) { return other.judge != *options.judge; });
    }
    // Records on another segmentation name other sentences: in every form but one judge's of
    // another, nothing is exported (the curated records were decided on the judges').
    totals.otherNumbering += reportOtherNumbering(loaded, "nothing was exported", false);
    totals.judgesSeen += loaded.judges.size();
    // The curated relations are read as one more judge's, named "curated"; the judges stay for
    // the pairs they finished.
    std::vector<ClusterJudge> curated;
    if (options.curated) {
      const std::string file = ProjectLayout(arguments.folder).curatedFile(cluster.name);
      if (!fs::exists(file)) {
        totals.uncurated.push_back(cluster.name);
        continue;
      }
      curated.push_back({kCuratedName, file, readRelationsFile(file), {}});
      ++totals.curatedSeen;
    }
    const std::vector<ClusterJudge>& sources = options.curated ? curated : loaded.judges;
    std::vector<ExportRow> rows;
    ClusterRowNames held;
    // Each judge's records (or the curated ones), or the consensus: what more than half of the
    // cluster's judges recorded.
    std::map<std::tuple<std::size_t, int, std::size_t, int, std::string>, std::vector<std::string>> recorded;
    for (const ClusterJudge& judge : sources)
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
        if (judges.size() * 2 > loaded.judges.size())
          rows.push_back({source, target, &type, directionOf(source, target), &judges});
      } else {
        for (const std::string& judge : judges)
          rows.push_back({source, target, &type, directionOf(source, target), held.judge(judge)});
      }
    }
    if (options.negatives) {
      // The relations' rows by the document pair they join, either way round.
      std::map<std::pair<std::size_t, std::size_t>, std::vector<std::size_t>> rowsOfPair;
      for (std::size_t r = 0; r < rows.size(); ++r)
        rowsOfPair[std::minmax(rows[r].source.document, rows[r].target.document)].push_back(r);
      // The candidates of finished pairs that no exported relation names, for each judge who
      // finished the pair (in consensus and curated, for the pairs every judge finished). Each
      // text's words are found once, for the first pair that needs them.
      std::optional<TextsPass> texts;
      for (const auto& [a, b] : documentPairs(cluster)) {
        const std::pair<std::string, std::string> names{cluster.documents[a].name, cluster.documents[b].name};
        std::vector<std::string> finishedBy;
        for (const ClusterJudge& judge : loaded.judges)
          if (judge.finished.count(names)) finishedBy.push_back(judge.name);
        const bool everyJudge = options.consensus || options.curated;
        if (finishedBy.empty() || (everyJudge && finishedBy.size() != loaded.judges.size())) continue;
        if (!texts) texts.emplace(finder->cluster(loaded));
        const PassResult pass = finder->run(*texts, a, b);
        const std::vector<std::string>* curator = options.curated ? held.judge(kCuratedName) : nullptr;
        std::vector<const std::vector<std::string>*> finisher;
        for (const std::string& judge : finishedBy) finisher.push_back(held.judge(judge));
        // The sentences of each relation between the two documents with its row's judge (held
        // by `held`), or none in consensus.
        using Named = std::tuple<int, int, std::uintptr_t>;
        auto whose = [](const std::vector<std::string>* judge) { return reinterpret_cast<std::uintptr_t>(judge); };
        std::vector<Named> named;
        if (const auto found = rowsOfPair.find(std::minmax(a, b)); found != rowsOfPair.end())
          for (const std::size_t r : found->second) {
            const ExportRow& row = rows[r];
            const bool ab = row.source.document == a && row.target.document == b;
            const bool ba = row.source.document == b && row.target.document == a;
            if (!ab && !ba) continue;
            const std::pair<int, int> pair = ab ? std::pair{row.source.sentence, row.target.sentence}
                                                : std::pair{row.target.sentence, row.source.sentence};
            named.emplace_back(pair.first, pair.second, options.consensus ? 0 : whose(row.judges));
          }
        std::sort(named.begin(), named.end());
        auto isNamed = [&](int i, int j, std::uintptr_t judge) {
          return std::binary_search(named.begin(), named.end(), Named{i, j, judge});
        };
        const std::vector<std::string>* everyFinisher = options.consensus ? held.judges(finishedBy) : nullptr;
        for (std::int64_t k = 0; k < pass.candidates.size(); ++k) {
          const CandidateList::Pair pair = pass.candidates.at(k);
          if (options.consensus) {
            if (!isNamed(pair.i, pair.j, 0))
              rows.push_back({{a, pair.i}, {b, pair.j}, held.noType(), "", everyFinisher});
          } else if (options.curated) {
            if (!isNamed(pair.i, pair.j, whose(curator)))
              rows.push_back({{a, pair.i}, {b, pair.j}, held.noType(), "", curator});
          } else {
            for (std::size_t f = 0; f < finishedBy.size(); ++f)
              if (!isNamed(pair.i, pair.j, whose(finisher[f])))
                rows.push_back({{a, pair.i}, {b, pair.j}, held.noType(), "", finisher[f]});
          }
        }
      }
    }
    // By document pair (as pairs are listed, see listedDocumentPairs) and sentences, whichever
    // end is the source; then type and judges.
    // The sort compares numbers: each document pair's place in the listing, and each type,
    // direction and list of judges ranked by its order.
    const std::size_t documentCount = cluster.documents.size();
    std::vector<std::size_t> listed(documentCount * documentCount);
    std::size_t place = 0;
    for (const auto& [a, b] : listedDocumentPairs(cluster)) listed[a * documentCount + b] = place++;
    for (const std::size_t d : listedDocuments(cluster))
      listed[d * documentCount + d] = place++;  // a document with itself
    std::vector<const std::string*> types;
    std::vector<const std::vector<std::string>*> judgeLists;
    std::vector<std::string_view> directions;  // a few
    for (const ExportRow& row : rows) {
      if (types.empty() || types.back() != row.type) types.push_back(row.type);
      if (judgeLists.empty() || judgeLists.back() != row.judges) judgeLists.push_back(row.judges);
      if (std::find(directions.begin(), directions.end(), row.direction) == directions.end())
        directions.push_back(row.direction);
    }
    const auto typeRank = ranksOf(std::move(types));
    const auto judgesRank = ranksOf(std::move(judgeLists));
    std::sort(directions.begin(), directions.end());
    auto directionRank = [&](std::string_view direction) {
      return static_cast<std::uint32_t>(std::find(directions.begin(), directions.end(), direction) -
                                        directions.begin());
    };
    struct Keyed {
      std::size_t pair;
      int first, second;
      std::uint32_t type, direction, judges;
      const ExportRow* row;
    };
    std::vector<Keyed> order;
    order.reserve(rows.size());
    for (const ExportRow& row : rows) {
      const bool sourceFirst =
          std::tie(row.source.document, row.source.sentence) <= std::tie(row.target.document, row.target.sentence);
      const End& first = sourceFirst ? row.source : row.target;
      const End& second = sourceFirst ? row.target : row.source;
      order.push_back({listed[first.document * documentCount + second.document], first.sentence, second.sentence,
                       typeRank.at(row.type), directionRank(row.direction), judgesRank.at(row.judges), &row});
    }
    std::stable_sort(order.begin(), order.end(), [](const Keyed& x, const Keyed& y) {
      return std::tie(x.pair, x.first, x.second, x.type, x.direction, x.judges) <
             std::tie(y.pair, y.first, y.second, y.type, y.direction, y.judges);
    });
    RowWriter writer(options, cluster, loaded);
    for (const Keyed& keyed : order) {
      writer.write(chunk, *keyed.row);
      ++totals.written;
      if (chunk.size() >= kChunk) {
        emit(chunk);
        chunk.clear();
      }
    }
  }
  if (!chunk.empty()) emit(chunk);
}

// What follows the rows: exit status 3 for records that cannot be exported, a failure for a
// source no cluster has, or nothing to go on with (after a note of the clusters left out).
std::optional<int> refusal(const ExportOptions& options, const Project& project, const ExportTotals& totals) {
  if (!totals.changed.empty() || totals.otherNumbering > 0) {
    reportChanged(totals.changed, "nothing was exported");
    return 3;
  }
  if (options.judge && totals.judgesSeen == 0) throw Failure("no cluster has a judge " + *options.judge);
  if (options.curated && totals.curatedSeen == 0)
    throw Failure("no cluster has curated relations (" + ProjectLayout({}).curatedFile("CLUSTER") + ")");
  if (!totals.uncurated.empty())
    std::fprintf(stderr, "%s: %zu of %zu clusters have no %s and add nothing: %s\n", kProgram, totals.uncurated.size(),
                 project.clusters.size(), ProjectLayout::curatedFileInCluster().c_str(),
                 joinedWithCommas(totals.uncurated).c_str());
  return std::nullopt;
}

// Thrown out of the write to give it up, with the exit status.
struct Refused {
  int status;
};

}  // namespace

int runExport(const Arguments& arguments) {
  if (arguments.has("--dataset")) {
    if (arguments.has("--jsonl") || arguments.has("--csv")) return usageError("--dataset excludes --jsonl and --csv");
    if ((arguments.has("--judge") ? 1 : 0) + (arguments.has("--consensus") ? 1 : 0) +
            (arguments.has("--curated") ? 1 : 0) >
        1)
      return usageError("--judge, --consensus and --curated exclude each other");
    return runExportDataset(arguments);
  }
  for (const char* flag : {"--split", "--seed", "--license"})
    if (arguments.has(flag)) return usageError(std::string(flag) + " goes with --dataset");
  const ExportOptions options{arguments.value("--jsonl"),   arguments.value("--csv"),   arguments.value("--judge"),
                              arguments.has("--consensus"), arguments.has("--curated"), arguments.has("--negatives")};
  if (options.jsonl.has_value() == options.csv.has_value())
    return usageError("export needs one of --jsonl FILE, --csv FILE and --dataset DIR");
  if ((options.judge ? 1 : 0) + (options.consensus ? 1 : 0) + (options.curated ? 1 : 0) > 1)
    return usageError("--judge, --consensus and --curated exclude each other");
  const std::string output = options.jsonl ? *options.jsonl : *options.csv;
  // An output within the project is a write of the project: it waits for no other writer.
  std::optional<ProjectLock> lock;
  if (isWithinProject(arguments.folder, output)) lock.emplace(lockProject(arguments.folder, "export"));
  const Project project = readProject(arguments.folder);
  if (const std::optional<std::string> own = projectFileAt(arguments.folder, project, output))
    throw Failure(output + " is the project's own " + *own + "; export writes to another file");

  // The rows go straight into the file that replaces the output once they are all written and
  // checked; a refusal or a failure gives that file up and leaves the output as it was.
  ExportTotals totals;
  bool produced = false;
  auto rowsTo = [&](const std::function<void(std::string_view)>& emit) {
    produced = true;
    produceRows(arguments, options, project, totals, emit);
    if (const std::optional<int> status = refusal(options, project, totals)) throw Refused{*status};
  };
  WriteResult result;
  try {
    if (isWrittenStraight(output)) {
      // A FIFO or a device takes the bytes as they come: they wait in a scratch file until
      // they may all be given.
      const std::string scratch = systemTemporaryFolder();
      SpoolFile spool(scratch);
      rowsTo([&](std::string_view bytes) { spool.write(bytes); });
      if (const int error = spool.error()) throwFileError(error, scratch);
      result = writeFileReplacing(output, [&](ByteSink& sink) { spool.copyTo(sink, 0, spool.size()); });
      if (const int error = spool.error(); error && result) throwFileError(error, scratch);
    } else {
      result = writeFileReplacing(output,
                                  [&](ByteSink& sink) { rowsTo([&](std::string_view bytes) { sink.write(bytes); }); });
    }
  } catch (const Refused& refused) {
    return refused.status;
  }
  // An output that could not even be begun: the rows are gone through all the same, for what
  // they tell and the refusals that come first.
  if (!produced) {
    produceRows(arguments, options, project, totals, [](std::string_view) {});
    if (const std::optional<int> status = refusal(options, project, totals)) return *status;
  }
  if (!result) throwFileError(result.osError, output);
  std::printf("%zu rows written to %s\n", totals.written, output.c_str());
  return 0;
}

}  // namespace velnor::corpus
