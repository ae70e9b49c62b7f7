/*
 * Reads and writes the project file and the judges' progress files, checks names, and finds the
 * clusters in a folder of texts. The parsers refuse malformed input with a Failure and put what
 * they read into a fixed order, which documentPairs and the lookups of finished pairs rely on. The
 * writers leave out optional keys that hold nothing, and the parsers accept their absence.
 * findCorpus only looks at folders and file names; it reads no text.
 */
#include "core/project/project.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>

#include "core/common/failure.h"
#include "core/project/assignment.h"
#include "core/projectio/jsonfile.h"
#include "core/text/cp1252.h"
#include "core/text/texts.h"

namespace velnor {

namespace {

using Json = nlohmann::ordered_json;
namespace fs = std::filesystem;

constexpr const char* kFormat = "velnor-project 1";

[[noreturn]] void invalid(const std::string& what) { throw Failure(std::string(kProjectFileName) + ": " + what); }

// Returns a reference into the given object, which must outlive it. number_float stands for any
// number here, because the library stores 1 as an integer and 0.5 as a float, and a threshold may
// be written either way. The other kinds must match exactly.
const Json& field(const Json& object, const char* name, Json::value_t kind, const std::string& where) {
  const auto found = object.find(name);
  const bool number = kind == Json::value_t::number_float;
  if (found == object.end() || (number ? !found->is_number() : found->type() != kind))
    invalid(where + "\"" + name + "\" is missing or not " +
            (number                          ? "a number"
             : kind == Json::value_t::string ? "a text"
             : kind == Json::value_t::array  ? "a list"
                                             : "an object"));
  return *found;
}

// Letters of a folder name compared without case: ".TXT" is ".txt".
std::string lower(std::string text) {
  // Works on single bytes and changes only A-Z, so the bytes of other UTF-8 letters stay whole.
  for (char& c : text)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return text;
}

}  // namespace

std::string projectFileText(const Project& project) {
  // Started as an array so that a project without clusters writes [] and not null, which
  // parseProjectFile would refuse.
  Json clusters = Json::array();
  for (const ProjectCluster& cluster : project.clusters) {
    Json documents = Json::array();
    for (const ProjectDocument& document : cluster.documents)
      documents.push_back({{"name", document.name}, {"sha256", document.fingerprint}});
    clusters.push_back({{"name", cluster.name}, {"documents", std::move(documents)}});
  }
  // An ordered_json keeps keys in the order they are added, so the same project gives the same
  // text. The optional keys are added only when they hold something.
  Json file = {{"format", kFormat},
               {"name", project.name},
               {"threshold", project.threshold},
               {"relation_types", project.relationTypes}};
  if (project.suggestions) file["suggestions"] = true;
  if (!project.judges.empty()) file["judges"] = project.judges;
  file["clusters"] = std::move(clusters);
  if (!project.assignments.empty()) file["assignments"] = assignmentsJson(project.assignments);
  // dump throws here for a string that is not UTF-8; findCorpus refuses such file and cluster
  // names.
  return file.dump(2) + "\n";
}

Project parseProjectFile(std::string_view text) {
  const Json file = parseJsonText(text, std::string(kProjectFileName) + ": not a project file");
  if (!file.is_object()) invalid("not a project file: no JSON object");
  // Tested before the other fields, so a file of another format is reported as such and not by the
  // first key it lacks.
  if (field(file, "format", Json::value_t::string, "") != kFormat)
    invalid("of another format than \"" + std::string(kFormat) + "\"");
  Project project;
  project.name = field(file, "name", Json::value_t::string, "").get<std::string>();
  project.threshold = field(file, "threshold", Json::value_t::number_float, "").get<double>();
  // Both ends are allowed. The negated form would also refuse a NaN, which fails every comparison.
  if (!(project.threshold >= 0 && project.threshold <= 1))
    invalid("the threshold " + field(file, "threshold", Json::value_t::number_float, "").dump() +
            " is not within 0..1");
  for (const Json& type : field(file, "relation_types", Json::value_t::array, "")) {
    if (!type.is_string()) invalid("a relation type is not a text");
    project.relationTypes.push_back(type.get<std::string>());
  }
  if (const auto suggestions = file.find("suggestions"); suggestions != file.end()) {
    if (!suggestions->is_boolean()) invalid("\"suggestions\" is neither true nor false");
    project.suggestions = suggestions->get<bool>();
  }
  if (const auto judges = file.find("judges"); judges != file.end()) {
    if (!judges->is_array()) invalid("\"judges\" is not a list");
    for (const Json& judge : *judges) {
      if (!judge.is_string() || !isJudgeName(judge.get<std::string>()))
        invalid("the judge " + judge.dump() + " is not a judge's name");
      project.judges.push_back(judge.get<std::string>());
    }
    // Sorting brings equal names together, which adjacent_find needs to see a name given twice.
    std::sort(project.judges.begin(), project.judges.end());
    if (const auto twice = std::adjacent_find(project.judges.begin(), project.judges.end());
        twice != project.judges.end())
      invalid("the judge " + *twice + " is named twice");
  }
  std::set<std::string> clusterNames;
  for (const Json& c : field(file, "clusters", Json::value_t::array, "")) {
    if (!c.is_object()) invalid("a cluster is not an object");
    ProjectCluster cluster;
    cluster.name = field(c, "name", Json::value_t::string, "a cluster's ").get<std::string>();
    if (!isPlainName(cluster.name)) invalid("the cluster name \"" + cluster.name + "\" is not a plain folder name");
    if (!clusterNames.insert(cluster.name).second) invalid("the cluster " + cluster.name + " is named twice");
    // Made anew for each cluster, so two clusters may each have a document of the same name.
    std::set<std::string> documentNames;
    for (const Json& d : field(c, "documents", Json::value_t::array, "cluster " + cluster.name + ": ")) {
      if (!d.is_object()) invalid("cluster " + cluster.name + ": a document is not an object");
      const std::string where = "cluster " + cluster.name + ", a document's ";
      ProjectDocument document{field(d, "name", Json::value_t::string, where).get<std::string>(),
                               field(d, "sha256", Json::value_t::string, where).get<std::string>()};
      if (!isPlainName(document.name))
        invalid("cluster " + cluster.name + ": the document name \"" + document.name + "\" is not a plain file name");
      if (!documentNames.insert(document.name).second)
        invalid("cluster " + cluster.name + ": the document " + document.name + " is named twice");
      cluster.documents.push_back(std::move(document));
    }
    // After this, a lower index means an earlier name in byte order. documentPairs depends on it
    // to put text 1 first.
    std::sort(cluster.documents.begin(), cluster.documents.end(),
              [](const ProjectDocument& a, const ProjectDocument& b) { return a.name < b.name; });
    project.clusters.push_back(std::move(cluster));
  }
  std::sort(project.clusters.begin(), project.clusters.end(),
            [](const ProjectCluster& a, const ProjectCluster& b) { return a.name < b.name; });
  // Read last, because parseAssignments is given the project and needs its judges and sorted
  // clusters in place.
  if (const auto assignments = file.find("assignments"); assignments != file.end())
    project.assignments = parseAssignments(*assignments, project);
  return project;
}

// Three documents give (0,1), (0,2), (1,2), and n documents n * (n - 1) / 2 pairs; one document or
// none gives no pair. The first index is the smaller one.
std::vector<std::pair<std::size_t, std::size_t>> documentPairs(const ProjectCluster& cluster) {
  std::vector<std::pair<std::size_t, std::size_t>> pairs;
  for (std::size_t a = 0; a < cluster.documents.size(); ++a)
    for (std::size_t b = a + 1; b < cluster.documents.size(); ++b) pairs.emplace_back(a, b);
  return pairs;
}

std::string progressFileText(const JudgeProgress& progress) {
  // An explicit array, so that nothing finished is written as [], the list parseProgressFile
  // insists on.
  Json pairs = Json::array();
  for (const auto& [first, second] : progress.finished) pairs.push_back({first, second});
  Json file = {{"finished", std::move(pairs)}, {"revision", progress.revision}};
  if (!progress.numberedOn.empty()) {
    Json segmentations = Json::object();
    for (const auto& [document, fingerprint] : progress.numberedOn) segmentations[document] = fingerprint;
    file["segmentations"] = std::move(segmentations);
  }
  return file.dump(2) + "\n";
}

// The highest revision a progress file reads with: 2^53 - 1, which every JSON reader keeps exactly,
// far beyond any count of saves and below the number one more save would wrap to 0 at.
constexpr std::uint64_t kLargestRevision = (std::uint64_t{1} << 53) - 1;

JudgeProgress parseProgressFile(std::string_view text) {
  JudgeProgress progress;
  // An empty file, or one of blanks only, has nothing finished, as an empty notes file has no decision.
  if (text.find_first_not_of(" \t\r\n") == std::string_view::npos) return progress;
  const Json file = parseJsonText(text, "not a progress file");
  const auto pairs = file.is_object() ? file.find("finished") : file.end();
  if (pairs == file.end() || !pairs->is_array()) throw Failure("not a progress file: no list \"finished\"");
  for (const Json& pair : *pairs) {
    if (!pair.is_array() || pair.size() != 2 || !pair[0].is_string() || !pair[1].is_string())
      throw Failure("not a progress file: a finished pair is not two document names");
    std::string first = pair[0].get<std::string>(), second = pair[1].get<std::string>();
    // A pair written as b, a is kept as a, b, the order in which judgeProgressOnPair looks it up.
    // Without the swap it would count as unfinished.
    if (second < first) std::swap(first, second);
    progress.finished.emplace(std::move(first), std::move(second));
  }
  if (const auto revision = file.find("revision"); revision != file.end()) {
    // The library stores a whole number without a sign as unsigned, so 4 passes while -1 and 4.0
    // are refused.
    if (!revision->is_number_unsigned()) throw Failure("not a progress file: \"revision\" is not a whole number");
    progress.revision = revision->get<std::uint64_t>();
    // nextProgress adds one to this number, so the limit also leaves room for the next save.
    if (progress.revision > kLargestRevision)
      throw Failure("not a progress file: \"revision\" is above " + std::to_string(kLargestRevision));
  }
  if (const auto segmentations = file.find("segmentations"); segmentations != file.end()) {
    if (!segmentations->is_object()) throw Failure("not a progress file: \"segmentations\" is not an object");
    for (const auto& [document, fingerprint] : segmentations->items()) {
      // The type is tested first because get would throw the library's own exception for a value
      // that is no text. The fingerprint must be a plain name since it is used to find the kept
      // copy of a segmentation.
      if (!fingerprint.is_string() || !isPlainName(document) || !isPlainName(fingerprint.get<std::string>()))
        throw Failure("not a progress file: a segmentation is not a document's name and a fingerprint");
      progress.numberedOn.emplace(document, fingerprint.get<std::string>());
    }
  }
  return progress;
}

// Makes sure that a name appended to a folder's path stays one entry directly inside that folder:
// "..", "a/b" and the empty name are refused. Names that begin with a dot, such as ".a", pass.
bool isPlainName(std::string_view name) {
  return !name.empty() && name != "." && name != ".." && name.find('/') == std::string_view::npos &&
         name.find('\0') == std::string_view::npos;
}

bool isJudgeName(std::string_view name) {
  // The length is in bytes, which equals letters here as only ASCII passes below. Refusing a
  // leading dot also rules out "." and "..". The reserved names are compared exactly;
  // isReservedName is the check that ignores letter case.
  if (name.empty() || name.size() > 100 || name.front() == '.' || name == kCuratedName || name == kSuggestedName)
    return false;
  return std::all_of(name.begin(), name.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
           c == '.';
  });
}

// Takes each visible subfolder as a possible cluster and matches its plain texts with the
// segmented files they become. Files that are neither .seg nor .txt are ignored, and texts lying
// directly in the folder are not looked at.
CorpusLayout findCorpus(const std::string& folder) {
  std::error_code error;
  if (!fs::is_directory(folder, error)) throw Failure(folder + ": not a folder");
  std::vector<fs::path> subfolders;
  for (const fs::directory_entry& entry : fs::directory_iterator(folder, error))
    if (entry.is_directory() && entry.path().filename().string().front() != '.') subfolders.push_back(entry.path());
  // A folder that could not be opened gives an iterator already at its end, so the loop does
  // nothing and only this test tells it from an empty folder.
  if (error) throw Failure(folder + ": " + error.message());
  // Directories are listed in no particular order; sorting makes the result, and which problem is
  // reported first, repeatable.
  std::sort(subfolders.begin(), subfolders.end());
  CorpusLayout layout;
  for (const fs::path& sub : subfolders) {
    CorpusLayout::Cluster cluster;
    cluster.name = sub.filename().string();
    std::map<std::string, std::string> documentOf;  // document name -> the file it comes from
    std::vector<std::string> segmented, plain;
    for (const fs::directory_entry& entry : fs::directory_iterator(sub, error)) {
      if (!entry.is_regular_file()) continue;
      const std::string name = entry.path().filename().string();
      const std::string extension = lower(entry.path().extension().string());
      if (name.front() == '.') continue;
      if (extension == ".seg")
        segmented.push_back(name);
      else if (extension == ".txt")
        plain.push_back(name);
    }
    if (error) throw Failure(sub.string() + ": " + error.message());
    // Segmented files go in first, each mapped to itself, so that a plain text whose segmented
    // file is already there can be recognised below.
    for (const std::string& name : segmented) {
      if (!isValidUtf8(name))
        throw Failure(ProjectLayout({}).clusterFile(cluster.name, name) + ": a file name that is not UTF-8");
      documentOf.emplace(name, name);
    }
    // Sorted before matching, so cluster.plain is in order and a clash names the two files in a
    // fixed order.
    std::sort(plain.begin(), plain.end());
    for (const std::string& name : plain) {
      const std::string document = segmentedPath(name);
      if (!isValidUtf8(name))
        throw Failure(ProjectLayout({}).clusterFile(cluster.name, name) + ": a file name that is not UTF-8");
      // There are three outcomes. A new document puts the plain text on the list to be segmented.
      // One that maps to itself has its segmented file already, so the plain text is passed over.
      // One that maps to another plain text is a clash, as when a.txt and a.TXT both lead to
      // a.seg.
      const auto [at, added] = documentOf.emplace(document, name);
      if (added) {
        cluster.plain.emplace_back(name, document);
      } else if (at->second != document) {
        // Two plain texts that would both be segmented into one file.
        throw Failure("cluster " + cluster.name + ": " + at->second + " and " + name + " would both be the document " +
                      document);
      }
    }
    // Comes before the checks on count and folder name, so an unrelated folder without texts
    // raises no Failure.
    if (documentOf.empty()) continue;  // a folder without texts is no cluster
    // Counts documents, not files: a plain text and its own segmented file together are one, which
    // is too few to form a pair.
    if (documentOf.size() == 1)
      throw Failure("cluster " + cluster.name + " holds one text only (" + documentOf.begin()->first +
                    "): a cluster needs two texts or more");
    if (!isValidUtf8(cluster.name)) throw Failure(cluster.name + ": a folder name that is not UTF-8");
    std::sort(segmented.begin(), segmented.end());
    cluster.segmented = std::move(segmented);
    layout.clusters.push_back(std::move(cluster));
  }
  if (layout.clusters.empty())
    throw Failure(folder + " holds no cluster: put the texts of each cluster in a folder of its own inside it");
  return layout;
}

}  // namespace velnor
