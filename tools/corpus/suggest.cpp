// suggest: the learned model's relation on every candidate of the document pairs no judge
// finished, written per cluster to relations/suggested.qor (and, with --jsonl, every candidate's
// probabilities); and the model as the other subcommands read it.
#include <cstdio>
#include <filesystem>
#include <nlohmann/json.hpp>

#include "core/learn/features.h"
#include "core/learn/model.h"
#include "core/learn/suggestions.h"
#include "core/pass/annotationsession.h"
#include "core/pass/candidates.h"
#include "core/project/listingorder.h"
#include "core/project/project.h"
#include "core/project/projectfiles.h"
#include "core/projectio/ownfiles.h"
#include "core/projectio/projectchange.h"
#include "core/relations/pairrecords.h"
#include "core/relations/relations.h"
#include "core/text/encoding.h"
#include "core/text/textfile.h"
#include "corpus.h"
#include "readahead.h"

namespace velnor::corpus {

namespace {

using Json = nlohmann::ordered_json;

// A value of a suggested record in the file's encoding (Windows-1252, as a new judge's file).
std::string recordValue(const std::string& utf8) {
  // Converted there and back: a character the encoding lacks does not return as it was, so the
  // value is refused instead of being written altered.
  std::string bytes = toWindows1252(utf8, TextEncoding::Utf8);
  if (fromWindows1252(bytes, TextEncoding::Utf8) != utf8)
    throw Failure("\"" + utf8 + "\" cannot be written in a relations file's encoding (Windows-1252)");
  // Tests the converted bytes, as those are what goes into the record. A zero means that nothing
  // in them breaks it; otherwise it is the offending character, which the message names, with line
  // breaks put into words.
  if (const char breaking = recordBreakingCharacter(bytes))
    throw Failure("\"" + utf8 + "\" cannot go into a relation record: it holds " +
                  (breaking == '\r' || breaking == '\n' ? std::string("a line break") : std::string(1, breaking)));
  return bytes;
}

// What suggesting needs of a cluster once read: its document pairs that no judge finished with
// their candidates, the sentences of the documents of those pairs, and with --jsonl their texts.
struct PendingCluster {
  // Points into the project's clusters and is later compared by address, so the project must
  // outlive this and its clusters must not move.
  const ProjectCluster* cluster = nullptr;
  struct Pair {
    // Indexes into the cluster's documents, and so into sides and texts too.
    std::size_t first = 0, second = 0;
    CandidateList candidates;
  };
  std::vector<Pair> pairs;                       // not finished, in listing order
  std::vector<std::vector<SentenceSide>> sides;  // by document, by sentence; empty when unused
  std::vector<AnnotationSession::Text> texts;    // by document; kept only for --jsonl, for the used ones
};

// The model's class of a candidate: its probabilities and the most probable class.
struct Classified {
  std::vector<double> probabilities;
  // An index that holds for the probabilities and for the model's list of classes alike.
  std::size_t best = 0;
};

// The numbers i and j count sentences from 1, while sides counts from 0: sentence 3 is element 2.
// Both documents must have been described, which holds for those of pending pairs. The IDF must be
// complete, or the same candidate would get other features depending on when it was asked for.
Classified classify(const LinearModel& model, const PendingCluster& entry, std::size_t a, std::size_t b, int i, int j,
                    const IdfTable& idf) {
  Classified out;
  out.probabilities = model.probabilities(unitFeatures(entry.sides[a][static_cast<std::size_t>(i) - 1],
                                                       entry.sides[b][static_cast<std::size_t>(j) - 1], idf));
  // Only a strictly greater probability takes over, so on a tie the class listed first stays: 0.4,
  // 0.4, 0.2 gives index 0.
  for (std::size_t k = 1; k < out.probabilities.size(); ++k)
    if (out.probabilities[k] > out.probabilities[out.best]) out.best = k;
  return out;
}

}  // namespace

// Gives none only when there is no file. A file that is there but cannot be used throws a Failure
// naming it, so callers can tell the two apart; status prints the message, suggest lets it end the
// run.
std::optional<LoadedModel> readProjectModel(const std::string& folder) {
  const std::string file = ProjectLayout(folder).modelFile();
  const std::optional<std::string> bytes = readFileIfThere(file);
  if (!bytes) return std::nullopt;
  // A lambda called on the spot, so that the model can be initialised from inside a try, and a
  // parse error goes on with the file and the remedy added.
  LoadedModel loaded = [&] {
    try {
      return parseModelFile(*bytes);
    } catch (const Failure& error) {
      throw Failure(std::string(error.what()) + " (velnor-corpus learn DIR trains the model again)", file);
    }
  }();
  // The whole list of names is compared, so a feature added, dropped or moved makes the model
  // unusable, even though the file itself parsed.
  if (loaded.summary.featureNames != featureNames())
    throw Failure("the model was trained on other features than this program computes (" +
                      joinedWithCommas(loaded.summary.featureNames) + "); velnor-corpus learn DIR trains it again",
                  file);
  return loaded;
}

// The direction counted more often for the type in the model's summary. Backward needs a clear
// majority: 4 against 3 gives backward, while 3 against 3, or a type without counts, gives
// forward.
std::string preferredDirection(const ModelSummary& summary, const std::string& type) {
  const auto found = summary.directions.find(type);
  if (found == summary.directions.end()) return "forward";
  auto count = [&](const char* direction) {
    const auto it = found->second.find(direction);
    return it == found->second.end() ? std::size_t{0} : it->second;
  };
  return count("backward") > count("forward") ? "backward" : "forward";
}

std::span<const Option> suggestOptions() {
  // Static storage, as the caller gets only a view of the array.
  static const Option options[] = {{"--jsonl", "FILE"}};
  return options;
}

int runSuggest(const Arguments& arguments) {
  // Held in a local until the function returns, so it covers reading the project as well as
  // committing the new files.
  const ProjectLock lock = lockProject(arguments.folder, "suggest");
  const Project project = readProject(arguments.folder);
  const std::optional<std::string> jsonl = arguments.value("--jsonl");
  // Checked before any work: a target that is one of the project's own files would be overwritten
  // by the rows at the end.
  if (jsonl)
    if (const std::optional<std::string> own = projectFileAt(arguments.folder, project, *jsonl))
      throw Failure(*jsonl + " is the project's own " + *own + "; suggest writes its rows to another file");
  const std::optional<LoadedModel> loaded = readProjectModel(arguments.folder);
  if (!loaded)
    throw Failure("no model: velnor-corpus learn DIR trains one", ProjectLayout(arguments.folder).modelFile());
  const LinearModel& model = loaded->model;
  const std::vector<std::string>& classes = model.classes();

  // Here it supplies only the stop list and the lemmas; the candidates come from a pass over the
  // pending documents alone.
  ProjectPass lexicon(arguments.resources, project.threshold);
  // The IDF is the project's, as learn counts it: every sentence of every document. Each cluster
  // is read once; what its unfinished pairs need is kept until the IDF is whole.
  IdfTable idf;
  // Classifying has to wait until the last cluster is counted, because every sentence shifts the
  // IDF. So the first loop collects and the second one classifies.
  std::vector<PendingCluster> clusters;
  std::vector<std::string> changed;
  // The one order for the reader and both loops. The second loop matches its clusters to the
  // pending ones by walking along, which fails if the orders differ.
  const std::vector<std::size_t> listed = listedClusters(project);
  ClustersAhead reading(arguments.folder, project, listed);
  for (const std::size_t c : listed) {
    PendingCluster entry;
    entry.cluster = &project.clusters[c];
    ClusterFiles files = reading.take();
    changed.insert(changed.end(), files.changed.begin(), files.changed.end());
    // A pair is not finished while no judge has marked it finished.
    std::vector<bool> used(files.texts.size(), false);
    for (const auto& [a, b] : listedDocumentPairs(*entry.cluster)) {
      const std::pair<std::string, std::string> names{entry.cluster->documents[a].name,
                                                      entry.cluster->documents[b].name};
      bool finished = false;
      // One judge's mark is enough to take the pair out, whoever the pair was assigned to.
      for (const ClusterJudge& judge : files.judges) finished = finished || judge.finished.count(names) > 0;
      if (finished) continue;
      // The candidates are filled in further down, unless a document has changed.
      entry.pairs.push_back({a, b, {}});
      // A document is used as soon as one of its pairs is pending, even if its other pairs are
      // finished.
      used[a] = used[b] = true;
    }
    // Every sentence counts in the IDF; those of the unfinished pairs' documents are described.
    entry.sides.resize(files.texts.size());
    for (std::size_t d = 0; d < files.texts.size(); ++d) {
      // Both branches count each sentence of the document once. A used document goes through its
      // descriptions, whose lemmas serve the IDF as well, so it is not processed twice.
      if (!used[d]) {
        addTextToIdf(idf, files.texts[d].segments, lexicon.stopList(), lexicon.lemmas());
        continue;
      }
      entry.sides[d] = describeText(files.texts[d].segments, lexicon.stopList(), lexicon.lemmas());
      for (const SentenceSide& side : entry.sides[d]) idf.addSentence(side.lemmas);
    }
    // Nothing is suggested once a document changed: its pairs need no candidates.
    if (changed.empty() && !entry.pairs.empty()) {
      std::vector<const SegmentTable*> texts;
      // Maps a document to its place among the used ones. With documents 0 and 2 used out of
      // three, it holds 0, 0, 1; the 0 of document 1 is a filler that is not read, as no pending
      // pair names that document.
      std::vector<std::size_t> tokenised(used.size(), 0);
      for (std::size_t d = 0; d < used.size(); ++d)
        if (used[d]) {
          tokenised[d] = texts.size();
          texts.push_back(&files.texts[d].segments);
        }
      // Works on pointers into files.texts, so it must be done before the texts are moved away
      // below.
      const TextsPass tokens(std::move(texts), lexicon.stopList(), lexicon.lemmas());
      for (PendingCluster::Pair& pair : entry.pairs)
        pair.candidates = tokens.run(tokenised[pair.first], tokenised[pair.second], project.threshold).candidates;
    }
    // Only now may the texts be moved, after the descriptions and candidates were made from them.
    // The vector keeps its full length so that document indexes still fit.
    if (jsonl) {
      entry.texts.resize(files.texts.size());
      for (std::size_t d = 0; d < used.size(); ++d)
        if (used[d]) entry.texts[d] = std::move(files.texts[d]);
    }
    // A cluster with all pairs finished is dropped here, but its sentences are already in the IDF
    // and the writing loop still visits it for an old suggestions file.
    if (!entry.pairs.empty()) clusters.push_back(std::move(entry));
  }
  // Returns before a project change is even begun, so the earlier suggestions stay as they are.
  if (!changed.empty()) {
    reportChanged(changed, "nothing was suggested");
    return 3;
  }

  const ProjectLayout layout(arguments.folder);
  // Gathers the new files of all clusters and is committed once, after the loop. If recordValue
  // throws on a name, the commit is not reached.
  ProjectChange change(arguments.folder);
  std::size_t pairs = 0, candidates = 0, suggested = 0, files = 0;
  std::map<std::string, std::size_t> perType;
  // Steps forward only on a match. The pending clusters are a part of the listed ones in the same
  // order, so one walk finds them all.
  auto clusterWithPairs = clusters.begin();
  for (const std::size_t c : listed) {
    const ProjectCluster& cluster = project.clusters[c];
    std::string bytes;
    if (clusterWithPairs != clusters.end() && clusterWithPairs->cluster == &cluster) {
      const PendingCluster& entry = *clusterWithPairs++;
      for (const PendingCluster::Pair& pair : entry.pairs) {
        ++pairs;
        const std::string& first = cluster.documents[pair.first].name;
        const std::string& second = cluster.documents[pair.second].name;
        pair.candidates.forEach([&](int i, int j) {
          ++candidates;
          const Classified unit = classify(model, entry, pair.first, pair.second, i, j, idf);
          // Counted as a candidate, but no relation is no record.
          if (classes[unit.best] == kNoRelation) return;
          const std::string& type = classes[unit.best];
          const std::string direction = preferredDirection(loaded->summary, type);
          ++suggested;
          ++perType[type];
          // The record has no field for direction; the order of source and target carries it. For
          // sentences 3 and 7, forward gives the first document's 3 as source and the second's 7
          // as target, and backward swaps both documents and sentences.
          const bool forward = direction == "forward";
          const std::string source = recordValue(forward ? first : second);
          const std::string target = recordValue(forward ? second : first);
          const std::string sourceSentence = std::to_string(forward ? i : j);
          const std::string targetSentence = std::to_string(forward ? j : i);
          bytes += RelationRecord({source, sourceSentence, target, targetSentence}, recordValue(type), kSuggestedName) +
                   "\r\n";
        });
      }
    }
    // The whole file is the model's: a cluster left with nothing to suggest keeps no old suggestion.
    const std::string file = layout.suggestedFile(cluster.name);
    // An old file is replaced even by empty content, while a cluster with neither suggestions nor
    // a file gets none. The count therefore includes files that were emptied.
    if (!bytes.empty() || std::filesystem::exists(file)) {
      change.replace(file, std::move(bytes));
      ++files;
    }
  }
  change.commit();
  // Every candidate's row, written as it is made.
  if (jsonl) {
    // Comes after the commit, so the suggestions stay in the project even if this file cannot be
    // written.
    const WriteResult written = writeFileReplacing(*jsonl, [&](ByteSink& sink) {
      for (const PendingCluster& entry : clusters) {
        const ProjectCluster& cluster = *entry.cluster;
        for (const PendingCluster::Pair& pair : entry.pairs) {
          const std::string& first = cluster.documents[pair.first].name;
          const std::string& second = cluster.documents[pair.second].name;
          pair.candidates.forEach([&](int i, int j) {
            // Worked out a second time instead of holding the probabilities of all candidates in
            // memory. Model and IDF have not changed since, so the rows agree with the records.
            Classified unit = classify(model, entry, pair.first, pair.second, i, j, idf);
            const bool related = classes[unit.best] != kNoRelation;
            // A candidate without a relation still gets its row, with type and direction left
            // empty and the probabilities given.
            const std::string type = related ? classes[unit.best] : std::string();
            const std::string direction = related ? preferredDirection(loaded->summary, type) : std::string();
            Json p = Json::object();
            // The probabilities stand in the order of the model's classes, so index k joins name
            // and value.
            for (std::size_t k = 0; k < classes.size(); ++k) p[classes[k]] = unit.probabilities[k];
            const Json row = {{"cluster", cluster.name},
                              {"document1", first},
                              {"document2", second},
                              {"segment1", i},
                              {"segment2", j},
                              {"sentence1", sentenceText(entry.texts[pair.first], i)},
                              {"sentence2", sentenceText(entry.texts[pair.second], j)},
                              {"type", type},
                              {"direction", direction},
                              {"probabilities", std::move(p)}};
            // An indent of -1 keeps each row on one line. Bytes that are not valid UTF-8 are
            // written as the replacement character, where the default handler would throw in the
            // middle of the file.
            sink.write(row.dump(-1, ' ', false, Json::error_handler_t::replace) + "\n");
          });
        }
      }
    });
    if (!written) throwFileError(written.osError, *jsonl);
  }
  std::string types;
  // Builds a list such as " (cause 4, contrast 2)", in the order of the type names. With no
  // suggestion it stays empty, and the closing bracket is left out too.
  for (const auto& [type, count] : perType) types += (types.empty() ? " (" : ", ") + type + " " + std::to_string(count);
  if (!types.empty()) types += ")";
  std::printf("%zu relations suggested%s on %zu candidates of %zu document pairs no judge finished, in %s of %zu %s\n",
              suggested, types.c_str(), candidates, pairs, ProjectLayout::suggestedFileInCluster().c_str(), files,
              files == 1 ? "cluster" : "clusters");
  if (jsonl) std::printf("%zu rows written to %s\n", candidates, jsonl->c_str());
  return 0;
}

}  // namespace velnor::corpus
