// export --dataset: the labelled units of the finished document pairs as a data set to train
// on, split by cluster into train, validation and test, with a data card.
#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <random>
#include <set>
#include <string_view>
#include <vector>

#include "clustersentences.h"
#include "core/agreement/agreementreport.h"
#include "core/agreement/projectagreement.h"
#include "core/common/failure.h"
#include "core/common/filepaths.h"
#include "core/common/threshold.h"
#include "core/learn/model.h"
#include "core/project/project.h"
#include "core/project/projectfiles.h"
#include "core/projectio/ownfiles.h"
#include "core/relations/pairrecords.h"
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
using Json = nlohmann::ordered_json;

const char* const kSplits[] = {"train", "validation", "test"};

// "0.8,0.1,0.1": three fractions, none negative, adding up to 1.
std::optional<std::array<double, 3>> splitOf(const std::string& text) {
  std::array<double, 3> parts{};
  std::size_t start = 0;
  for (int k = 0; k < 3; ++k) {
    const std::size_t end = k < 2 ? text.find(',', start) : text.size();
    if (end == std::string::npos) return std::nullopt;
    const std::string part = text.substr(start, end - start);
    if (part.empty() || part.find_first_not_of("0123456789.") != std::string::npos) return std::nullopt;
    try {
      std::size_t used = 0;
      parts[static_cast<std::size_t>(k)] = std::stod(part, &used);
      if (used != part.size()) return std::nullopt;
    } catch (const std::exception&) {
      return std::nullopt;
    }
    start = end + 1;
  }
  if (std::fabs(parts[0] + parts[1] + parts[2] - 1.0) > 1e-6) return std::nullopt;
  return parts;
}

bool isSeed(const std::string& value) {
  return !value.empty() && value.size() <= 19 && value.find_first_not_of("0123456789") == std::string::npos;
}

// A cluster's rows, held in the scratch file until the splits are known.
struct ClusterRows {
  std::string cluster;
  std::uint64_t offset = 0, length = 0;  // in the scratch file
  std::size_t rows = 0;
  std::map<std::string, std::size_t> labels;  // rows by label
};

// The scratch file's folder: the data set's, or the nearest one above it that exists, so that
// the rows wait on the disk they go to; the system's temporary folder where that takes none.
std::string scratchFolderFor(const std::string& output) {
  std::error_code error;
  fs::path folder = fs::absolute(output, error);
  while (!folder.empty() && !fs::is_directory(folder, error) && folder.has_relative_path())
    folder = folder.parent_path();
  return folder.empty() ? "." : folder.string();
}

// A cluster's rows in JSON. What the rows share is put in JSON once: the start of their ids, the
// cluster's and the documents' names, and the parts of a row that its label and direction and
// its judges make, which the rows that come one after another mostly have alike.
class RowWriter {
 public:
  RowWriter(const ProjectCluster& cluster, const ClusterFiles& files)
      : m_sentences(files, ClusterSentences::Form::Json),
        m_idStart(jsonText(cluster.name + ":")),
        m_cluster(jsonText(cluster.name)) {
    m_idStart.pop_back();  // the closing quote, which follows the row's number
    for (const ProjectDocument& document : cluster.documents) m_documents.push_back(jsonText(document.name));
  }

  // Appends the row, the cluster's row number `row`, to `line`.
  void write(std::string& line, const LabelledUnit& unit, std::size_t row) {
    using namespace std::string_view_literals;
    line += "{\"id\":"sv;
    line += m_idStart;
    appendNumber(line, row);
    line += "\",\"sentence1\":"sv;
    line += m_sentences(unit.first, unit.i);
    line += ",\"sentence2\":"sv;
    line += m_sentences(unit.second, unit.j);
    if (!m_hasLabel || unit.label != m_label || unit.direction != m_direction) {
      m_label = unit.label;
      m_direction = unit.direction;
      m_labelPart = ",\"label\":";
      appendJsonText(m_labelPart, unit.label);
      m_labelPart += ",\"direction\":";
      appendJsonText(m_labelPart, unit.direction);
      m_labelPart += ",\"cluster\":" + m_cluster + ",\"document1\":";
      m_hasLabel = true;
    }
    line += m_labelPart;
    line += m_documents[unit.first];
    line += ",\"document2\":"sv;
    line += m_documents[unit.second];
    line += ",\"segment1\":"sv;
    appendNumber(line, unit.i);
    line += ",\"segment2\":"sv;
    appendNumber(line, unit.j);
    if (!m_hasJudges || unit.judges != m_judges) {
      m_judges = unit.judges;
      m_judgesPart = ",\"judges\":[";
      for (std::size_t k = 0; k < unit.judges.size(); ++k) {
        if (k > 0) m_judgesPart += ',';
        appendJsonText(m_judgesPart, unit.judges[k]);
      }
      m_judgesPart += "]}\n";
      m_hasJudges = true;
    }
    line += m_judgesPart;
  }

 private:
  template <typename Number>
  static void appendNumber(std::string& line, Number n) {
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, n).ptr;
    line.append(digits, end);
  }

  ClusterSentences m_sentences;
  std::string m_idStart;  // the id's opening quote and the cluster's name with ":"
  std::string m_cluster;
  std::vector<std::string> m_documents;  // by document
  // The last row's label and direction and what they make, up to the first document's name.
  bool m_hasLabel = false;
  std::string m_label, m_direction, m_labelPart;
  // The last row's judges and what they make, to the row's end.
  bool m_hasJudges = false;
  std::vector<std::string> m_judges;
  std::string m_judgesPart;
};

std::string yamlString(const std::string& text) {
  return Json(text).dump(-1, ' ', false, Json::error_handler_t::replace);
}

}  // namespace

std::span<const Option> datasetOptions() {
  static const Option options[] = {
      {"--dataset", "DIR"},
      {"--split", "TRAIN,VALIDATION,TEST (fractions adding up to 1)",
       [](const std::string& value) { return splitOf(value).has_value(); }},
      {"--seed", "number N", isSeed},
      {"--license", "TEXT"},
  };
  return options;
}

int runExportDataset(const Arguments& arguments) {
  const std::string output = *arguments.value("--dataset");
  const std::array<double, 3> fractions = *splitOf(arguments.value("--split").value_or("0.8,0.1,0.1"));
  const std::uint64_t seed = std::stoull(arguments.value("--seed").value_or("0"));
  const std::string license = arguments.value("--license").value_or("unknown");
  ExampleSource source = ExampleSource::Judges;
  if (arguments.has("--consensus")) source = ExampleSource::Consensus;
  if (arguments.has("--curated")) source = ExampleSource::Curated;
  const std::optional<std::string> judge = arguments.value("--judge");

  if (isWithinProject(arguments.folder, output))
    throw Failure("the data set's folder lies within the project; export --dataset writes it elsewhere", output);
  const Project project = readProject(arguments.folder);
  ProjectPass pass(arguments.resources, project.threshold);
  ProjectRatings ratings;
  RatingSums corpusSums;  // the card's agreement figures, as sums: the units themselves are not kept
  // The rows, cluster after cluster, wait in a scratch file: which split a cluster's rows go to
  // is known only once every cluster is read.
  std::optional<SpoolFile> spool(std::in_place, scratchFolderFor(output));
  if (spool->error()) spool.emplace(systemTemporaryFolder());
  std::vector<ClusterRows> clusterRows;  // of the clusters that have rows, in the project's order
  std::size_t rowCount = 0;
  std::string line;
  std::vector<std::string> changed, uncurated;
  std::size_t judgesSeen = 0, curatedSeen = 0, otherNumbering = 0;
  ClustersAhead reading(arguments.folder, project);
  for (const ProjectCluster& cluster : project.clusters) {
    ClusterFiles files = reading.take();
    reportLinesOfNoRecord(files);
    changed.insert(changed.end(), files.changed.begin(), files.changed.end());
    // Records on another segmentation would pair a label with other sentences than the judge
    // meant, in the rows and in the card's agreement figures alike.
    otherNumbering += reportOtherNumbering(files, "nothing was exported", false);
    for (const ClusterJudge& j : files.judges) judgesSeen += !judge || j.name == *judge;
    // The judges' agreement as agree gives it, over the candidates and annotated pairs of
    // every finished pair; the candidates found for it are the units' too.
    // Each text's words are found once for all of the cluster's pairs, and each judge's records
    // grouped by document pair once; both only for a cluster that needs them.
    std::optional<TextsPass> texts;
    auto candidatesOf = [&](std::size_t a, std::size_t b) {
      if (!texts) texts.emplace(pass.cluster(files));
      return pass.run(*texts, a, b).candidates;
    };
    std::map<std::pair<std::size_t, std::size_t>, CandidateList> candidates;
    std::vector<DocumentPairRecords> records;
    for (const auto& [a, b] : documentPairs(cluster))
      if (someJudgeFinished(files, cluster.documents[a].name, cluster.documents[b].name)) {
        if (records.empty()) records = ProjectRatings::recordsByPair(cluster, files);
        const CandidateList& found = candidates[{a, b}] = candidatesOf(a, b);
        corpusSums.add(ratings.sums(ratings.ratePair(cluster, files, records, a, b, found)));
      }
    const ClusterUnits units = labelledUnits(
        arguments.folder, cluster, files, source,
        [&](std::size_t a, std::size_t b) {
          const auto found = candidates.find({a, b});
          return found != candidates.end() ? std::move(found->second) : candidatesOf(a, b);
        },
        judge);
    if (!units.hasSource) {
      uncurated.push_back(cluster.name);
      continue;
    }
    curatedSeen += source == ExampleSource::Curated;
    if (units.units.empty()) continue;
    ClusterRows written{cluster.name, spool->size(), 0, 0, {}};
    RowWriter writer(cluster, files);
    for (const LabelledUnit& unit : units.units) {
      line.clear();
      writer.write(line, unit, ++written.rows);
      spool->write(line);
      ++written.labels[unit.label];
    }
    written.length = spool->size() - written.offset;
    rowCount += written.rows;
    clusterRows.push_back(std::move(written));
  }
  if (!changed.empty() || otherNumbering > 0) {
    reportChanged(changed, "nothing was exported");
    return 3;
  }
  if (judge && judgesSeen == 0) throw Failure("no cluster has a judge " + *judge);
  if (source == ExampleSource::Curated && curatedSeen == 0)
    throw Failure("no cluster has curated relations (" + ProjectLayout({}).curatedFile("CLUSTER") + ")");
  if (!uncurated.empty())
    std::fprintf(stderr, "%s: %zu of %zu clusters have no %s and add nothing: %s\n", kProgram, uncurated.size(),
                 project.clusters.size(), ProjectLayout::curatedFileInCluster().c_str(),
                 joinedWithCommas(uncurated).c_str());

  // The clusters that have rows, in name order, shuffled by the seed (Fisher-Yates on the 64-bit
  // Mersenne twister, whose numbers every library gives alike), then cut in the split's shares.
  std::vector<std::string> clusters;
  for (const ClusterRows& rows : clusterRows) clusters.push_back(rows.cluster);
  std::mt19937_64 random(seed);
  for (std::size_t k = clusters.size(); k > 1; --k) std::swap(clusters[k - 1], clusters[random() % k]);
  // Each split takes its share rounded; one whose share is not 0 but rounds to no cluster takes
  // one from the largest, while that keeps one.
  const std::size_t n = clusters.size();
  std::array<std::size_t, 3> share{};
  share[0] = std::min(n, static_cast<std::size_t>(std::llround(fractions[0] * static_cast<double>(n))));
  share[1] = std::min(n - share[0], static_cast<std::size_t>(std::llround(fractions[1] * static_cast<double>(n))));
  share[2] = n - share[0] - share[1];
  for (std::size_t s = 0; s < 3; ++s) {
    if (fractions[s] <= 0 || share[s] > 0) continue;
    const auto largest = static_cast<std::size_t>(std::max_element(share.begin(), share.end()) - share.begin());
    if (share[largest] > 1) --share[largest], ++share[s];
  }
  const std::size_t train = share[0], validation = share[1];
  std::map<std::string, int> splitOfCluster;
  for (std::size_t k = 0; k < n; ++k) splitOfCluster[clusters[k]] = k < train ? 0 : k < train + validation ? 1 : 2;

  std::array<std::size_t, 3> sizes{}, clusterCounts{};
  std::array<std::map<std::string, std::size_t>, 3> labels;
  std::map<std::string, std::size_t> allLabels;
  for (const auto& [cluster, split] : splitOfCluster) ++clusterCounts[static_cast<std::size_t>(split)];
  std::vector<std::size_t> splitOfRows;  // of each of clusterRows
  for (const ClusterRows& rows : clusterRows) {
    const auto split = static_cast<std::size_t>(splitOfCluster[rows.cluster]);
    splitOfRows.push_back(split);
    sizes[split] += rows.rows;
    for (const auto& [label, count] : rows.labels) {
      labels[split][label] += count;
      allLabels[label] += count;
    }
  }

  // The card: a YAML header, then what the rows hold and the judges' agreement.
  std::string card = "---\nlanguage:\n- pt\nlicense: " + yamlString(license) +
                     "\npretty_name: " + yamlString(project.name) +
                     "\ntask_categories:\n- text-classification\nsplits:\n";
  for (std::size_t s = 0; s < 3; ++s)
    card += "  " + std::string(kSplits[s]) + ":\n    rows: " + std::to_string(sizes[s]) +
            "\n    clusters: " + std::to_string(clusterCounts[s]) + "\n";
  card += "labels:\n";
  for (const auto& [label, count] : allLabels) card += "  " + yamlString(label) + ": " + std::to_string(count) + "\n";
  card += "---\n\n# " + project.name + "\n\n";
  card +=
      "Pairs of sentences of related texts, each labelled with the relation a human judge recorded "
      "between them (`label`, its `direction`: `forward` when the relation goes from `sentence1` to "
      "`sentence2`), or `" +
      std::string(kNoRelation) +
      "` for a candidate pair on which none was recorded. The rows are the candidate pairs (score at "
      "least " +
      ThresholdText(project.threshold, '.') +
      ") and the annotated pairs of the document pairs the "
      "judges finished, from " +
      (judge                                         ? "the records of judge " + *judge
       : std::string(sourceName(source)) == "judges" ? std::string("each judge's records (a row per judge)")
                                                     : std::string("the ") + sourceName(source) + " records") +
      ".\n\nEach row: `id`, `sentence1`, `sentence2`, `label`, `direction`, `cluster`, `document1`, "
      "`document2`, `segment1`, `segment2` (sentence numbers, from 1) and `judges`.\n\n";
  card += "## Splits\n\nBy cluster (texts about one event), so that no cluster is in two splits: " + std::to_string(n) +
          " clusters shuffled with seed " + std::to_string(seed) + " and cut " +
          arguments.value("--split").value_or("0.8,0.1,0.1") + ".\n\n| split | clusters | rows |";
  for (const auto& [label, count] : allLabels) card += " " + label + " |";
  card += "\n|---|---|---|";
  for (std::size_t k = 0; k < allLabels.size(); ++k) card += "---|";
  card += "\n";
  for (std::size_t s = 0; s < 3; ++s) {
    card += "| " + std::string(kSplits[s]) + " | " + std::to_string(clusterCounts[s]) + " | " +
            std::to_string(sizes[s]) + " |";
    for (const auto& [label, count] : allLabels) card += " " + std::to_string(labels[s][label]) + " |";
    card += "\n";
  }
  const ScopeFigures figures = ratings.figures(corpusSums);
  card +=
      "\n## Agreement\n\nKrippendorff's alpha (nominal) over the sets of types each judge recorded, on the "
      "candidates of each finished document pair at threshold " +
      ThresholdText(project.threshold, '.') +
      " and every annotated pair (as `velnor-corpus agree` gives it): " + figureText(ratings.alpha(corpusSums)) +
      " over " + std::to_string(corpusSums.units()) + " units.\n";
  if (!figures.types.empty()) {
    card += "\n| type | alpha |\n|---|---|\n";
    for (const auto& [type, alpha] : figures.types)
      card += "| " + Utf8Text(type, TextEncoding::Utf8) + " | " + figureText(alpha) + " |\n";
  }
  if (!figures.pairs.empty()) {
    card +=
        "\nCohen's kappa of each pair of judges on the units both rated:\n\n| judges | units | kappa "
        "|\n|---|---|---|\n";
    for (const JudgePairKappa& pair : figures.pairs)
      card += "| " + ratings.judges()[pair.first] + ", " + ratings.judges()[pair.second] + " | " +
              std::to_string(pair.units) + " | " + figureText(pair.cohen.kappa) + " |\n";
  }

  // A file of the data set that is a link into the project would write over the project's files.
  std::vector<std::string> written;
  for (const char* split : kSplits) written.push_back((fs::path(output) / (std::string(split) + ".jsonl")).string());
  written.push_back((fs::path(output) / "README.md").string());
  for (const std::string& file : written)
    if (isWithinProject(arguments.folder, writtenPath(file)))
      throw Failure("a link into the project; export --dataset writes the data set elsewhere", file);
  std::error_code error;
  fs::create_directories(output, error);
  if (error) throw Failure("cannot make the folder: " + error.message(), output);
  // Every file is written whole beside its place first, and only then are the four put in place:
  // a full disk leaves the data set that was there, not part of a new one.
  std::vector<std::string> staged;
  try {
    for (std::size_t f = 0; f < written.size(); ++f) {
      staged.push_back(ProjectLayout::stagedFile(written[f]));
      if (f == 3) {
        writeWholeFile(staged.back(), card);
        continue;
      }
      // Each split's clusters' rows, in the project's order, from the scratch file: the rows of
      // clusters that follow each other there are copied at once.
      if (const int error = spool->error()) throwFileError(error, staged.back());
      const WriteResult result = writeFileReplacing(staged.back(), [&](ByteSink& sink) {
        for (std::size_t k = 0; k < clusterRows.size(); ++k) {
          if (splitOfRows[k] != f) continue;
          const std::uint64_t offset = clusterRows[k].offset;
          std::uint64_t length = clusterRows[k].length;
          while (k + 1 < clusterRows.size() && splitOfRows[k + 1] == f) length += clusterRows[++k].length;
          spool->copyTo(sink, offset, length);
        }
      });
      if (!result) throwFileError(result.osError, staged.back());
      if (const int error = spool->error()) throwFileError(error, staged.back());
    }
  } catch (...) {
    for (const std::string& file : staged) fs::remove(file, error);
    throw;
  }
  for (std::size_t f = 0; f < written.size(); ++f) {
    fs::rename(staged[f], written[f], error);
    if (error) throw Failure("cannot put the file in its place: " + error.message(), written[f]);
  }
  std::printf("%zu rows written to %s: train %zu, validation %zu, test %zu\n", rowCount, output.c_str(), sizes[0],
              sizes[1], sizes[2]);
  return 0;
}

}  // namespace velnor::corpus
