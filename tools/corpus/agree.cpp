// agree: Krippendorff's alpha per document pair, per cluster and over the corpus, then Cohen's
// kappa of every two judges, each judge's coverage and alpha per type.
#include <algorithm>
#include <cstdio>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>

#include "core/agreement/agreement.h"
#include "core/agreement/agreementreport.h"
#include "core/agreement/projectagreement.h"
#include "core/common/threshold.h"
#include "core/project/listingorder.h"
#include "core/project/project.h"
#include "core/project/projectfiles.h"
#include "core/text/encoding.h"
#include "corpus.h"
#include "readahead.h"
#include "spool.h"

namespace velnor::corpus {

namespace {

using Json = nlohmann::ordered_json;

}  // namespace

int runAgree(const Arguments& arguments) {
  const Project project = readProject(arguments.folder);
  ProjectPass finder(arguments.resources, project.threshold);
  ProjectRatings ratings;
  const bool json = arguments.has("--json");
  const std::vector<std::string>& judges = ratings.judges();
  auto number4 = [](std::optional<double> figure) {
    return figure ? Json(std::stod(figureText4(figure))) : Json(nullptr);
  };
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
    for (const JudgePairKappa& pair : figures.pairs)
      pairs.push_back({{"judges", Json::array({judges[pair.first], judges[pair.second]})},
                       {"units", pair.units},
                       {"observed", number4(pair.cohen.observed)},
                       {"expected", number4(pair.cohen.expected)},
                       {"kappa", number4(pair.cohen.kappa)}});
    scope["cohen_pairs"] = std::move(pairs);
    Json coverage = Json::array();
    for (const JudgeUnitShare& judge : figures.coverage)
      coverage.push_back({{"judge", judges[judge.judge]},
                          {"units", judge.units},
                          {"recorded", judge.recorded},
                          {"share", number4(judge.share)}});
    scope["coverage"] = std::move(coverage);
    scope["direction"] = {{"units", figures.direction.units},
                          {"agreeing", figures.direction.agreeing},
                          {"share", number4(figures.direction.share)}};
  };
  // For a document pair, cluster or the corpus with units, the figures among the judges who
  // rated its units.
  auto scopeText = [&](const std::string& title, const ScopeFigures& figures, std::size_t units, bool types) {
    auto counted = [](std::size_t n, const char* what) { return std::to_string(n) + " " + what + (n == 1 ? "" : "s"); };
    std::string text =
        "\n" + title + ": " + counted(figures.coverage.size(), "judge") + ", " + counted(units, "unit") + "\n";
    if (figures.coverage.size() < 2) {
      text += "Cohen's kappa: no pair of judges\n";
    } else {
      text += "Cohen's kappa of each pair of judges, over the sets of types, on the units both rated:\n";
      std::vector<std::vector<std::string>> matrix = {{""}};
      std::map<std::size_t, std::size_t> place;  // judge, its row and column
      for (const JudgeUnitShare& judge : figures.coverage) {
        place[judge.judge] = matrix.size();
        matrix[0].push_back(judges[judge.judge]);
        matrix.push_back({judges[judge.judge]});
        matrix.back().resize(figures.coverage.size() + 1, "-");
      }
      for (const JudgePairKappa& pair : figures.pairs) {
        const std::string kappa = figureText(pair.cohen.kappa);
        matrix[place[pair.first]][place[pair.second]] = kappa;
        matrix[place[pair.second]][place[pair.first]] = kappa;
      }
      std::vector<bool> right(matrix[0].size(), true);
      right[0] = false;
      text += columnsText(matrix, right);
    }
    text += "coverage:\n";
    std::vector<std::vector<std::string>> coverage = {{"judge", "units", "recorded", "share"}};
    for (const JudgeUnitShare& judge : figures.coverage)
      coverage.push_back(
          {judges[judge.judge], std::to_string(judge.units), std::to_string(judge.recorded), figureText(judge.share)});
    text += columnsText(coverage, {false, true, true, true});
    if (types && !figures.types.empty()) {
      text += "alpha per type (recorded it or not):\n";
      std::vector<std::vector<std::string>> alphas = {{"type", "alpha"}};
      for (const auto& [type, alpha] : figures.types)
        alphas.push_back({Utf8Text(type, TextEncoding::Utf8), figureText(alpha)});
      text += columnsText(alphas, {false, true});
    }
    return text;
  };
  auto directionRow = [](std::string cluster, std::string pair, const DirectionAgreement& direction) {
    return std::vector<std::string>{std::move(cluster), std::move(pair), std::to_string(direction.units),
                                    std::to_string(direction.agreeing), figureText(direction.share)};
  };

  // What each pair and cluster prints, set down as its cluster is read: the clusters are let go
  // one by one, and the corpus keeps only the sums of their figures.
  JsonArraySpool pairsJson, clustersJson;
  ColumnSpool table({false, false, true, true, true}), directions({false, false, true, true, true});
  Spool scopes;
  table.add({"cluster", "document pair", "judges", "units", "alpha"});
  directions.add({"cluster", "document pair", "units", "agreeing", "direction"});
  // A pair (named) or a cluster (pair empty) and its sums.
  auto setDown = [&](const std::string& cluster, const std::string& pair, bool finished, std::size_t judgesRating,
                     const RatingSums& sums) {
    const ScopeFigures figures = ratings.figures(sums);
    const std::optional<double> alpha = ratings.alpha(sums);
    if (json) {
      Json scope;
      if (pair.empty()) {
        scope = {{"cluster", cluster}, {"units", sums.units()}, {"alpha", number4(alpha)}};
      } else {
        scope = {{"cluster", cluster},     {"pair", pair},          {"finished", finished},
                 {"judges", judgesRating}, {"units", sums.units()}, {"alpha", number4(alpha)}};
      }
      addFigures(scope, figures, true);
      (pair.empty() ? clustersJson : pairsJson).add(scope);
      return;
    }
    if (pair.empty())
      table.add({cluster, "(cluster)", "", std::to_string(sums.units()), figureText(alpha)});
    else if (finished)
      table.add({cluster, pair, std::to_string(judgesRating), std::to_string(sums.units()), figureText(alpha)});
    if (sums.units() > 0)
      scopes.write(scopeText(cluster + "  " + (pair.empty() ? "(cluster)" : pair), figures, sums.units(), true));
    if (finished) directions.add(directionRow(cluster, pair.empty() ? "(cluster)" : pair, figures.direction));
  };

  RatingSums corpus;
  std::vector<std::string> changed;
  std::size_t otherNumbering = 0;  // judges left out of a cluster for it
  // The document pairs no judge finished, and per judge those the judge did not, of the pairs
  // of the clusters the judge has files in.
  struct Unfinished {
    std::size_t pairs = 0, of = 0;
  };
  Unfinished nobody;
  std::map<std::string, Unfinished> unfinishedBy;
  const std::vector<std::size_t> listed = listedClusters(project);
  ClustersAhead reading(arguments.folder, project, listed);
  for (const std::size_t c : listed) {
    const ProjectCluster& cluster = project.clusters[c];
    ClusterFiles loaded = reading.take();
    otherNumbering += reportOtherNumbering(loaded, kOtherNumberingLeftOut, true);
    reportLinesOfNoRecord(loaded);
    changed.insert(changed.end(), loaded.changed.begin(), loaded.changed.end());
    // Each judge's records grouped by document pair once; each pair reads its own.
    const std::vector<DocumentPairRecords> records = ProjectRatings::recordsByPair(cluster, loaded);
    const TextsPass pass = finder.cluster(loaded);
    RatingSums clusterSums;
    for (const auto& [a, b] : listedDocumentPairs(cluster)) {
      const std::string& first = cluster.documents[a].name;
      const std::string& second = cluster.documents[b].name;
      const bool finished = someJudgeFinished(loaded, first, second);
      // The units: the candidates at the project's threshold and every pair a judge annotated.
      Ratings pair;
      if (finished) pair = ratings.ratePair(cluster, loaded, records, a, b, finder.run(pass, a, b).candidates);
      ++nobody.of;
      nobody.pairs += !finished;
      for (const ClusterJudge& judge : loaded.judges) {
        Unfinished& by = unfinishedBy[judge.name];
        ++by.of;
        by.pairs += judge.finished.count({first, second}) == 0;
      }
      const RatingSums sums = ratings.sums(pair);
      setDown(cluster.name, first + " - " + second, finished, pair.judgesRating, sums);
      clusterSums.add(sums);
    }
    setDown(cluster.name, "", true, 0, clusterSums);
    corpus.add(clusterSums);
  }
  reportChanged(changed, "its figures may name the wrong sentences");

  const ScopeFigures corpusFigures = ratings.figures(corpus);
  const std::optional<double> corpusAlpha = ratings.alpha(corpus);
  const std::string rule = "candidates of each finished document pair at threshold " +
                           ThresholdText(project.threshold, '.') +
                           " and every annotated pair; a judge who has not finished a pair is missing on its units";
  if (json) {
    Json corpusScope = {{"units", corpus.units()}, {"alpha", number4(corpusAlpha)}};
    addFigures(corpusScope, corpusFigures, true);
    Json out = {{"unit_rule", "project candidates"},
                {"document_pairs", Json::array()},
                {"clusters", Json::array()},
                {"corpus", corpusScope}};
    Json byJudge = Json::array();
    for (const auto& [judge, count] : unfinishedBy)
      byJudge.push_back({{"judge", judge}, {"pairs", count.pairs}, {"of", count.of}});
    out["not_finished"] = {{"pairs", nobody.pairs}, {"of", nobody.of}, {"judges", std::move(byJudge)}};
    printJsonWithArrays(out, {pairsJson.member("document_pairs"), clustersJson.member("clusters")});
    return changed.empty() && otherNumbering == 0
               ? 0
               : 3;  // as status and export: the figures may count the wrong sentences
  }
  std::printf("unit rule: %s\n\nKrippendorff's alpha (nominal) over the sets of types:\n", rule.c_str());
  table.add({"(corpus)", "", "", std::to_string(corpus.units()), figureText(corpusAlpha)});
  // Padded by display width, so that a cluster named "São Paulo" keeps its row in line.
  table.copyTo(stdout);
  // The pairs left out of the table: a count, not a row each.
  if (nobody.pairs > 0) {
    std::printf("\ndocument pairs not finished (no units, not in the table):\n");
    std::vector<std::vector<std::string>> unfinished = {{"judge", "not finished"}};
    auto countText = [](const Unfinished& count) {
      return std::to_string(count.pairs) + " of " + std::to_string(count.of);
    };
    unfinished.push_back({"(every judge)", countText(nobody)});
    for (const auto& [judge, count] : unfinishedBy) unfinished.push_back({judge, countText(count)});
    std::fputs(columnsText(unfinished, {false, true}).c_str(), stdout);
  }
  if (!corpusFigures.types.empty()) {
    std::printf("\nper type over the corpus (recorded it or not):\n");
    std::size_t width = 4;
    for (const auto& [type, alpha] : corpusFigures.types)
      width = std::max(width, displayWidth(Utf8Text(type, TextEncoding::Utf8)));
    std::printf("%s  alpha\n", paddedTo("type", width).c_str());
    for (const auto& [type, alpha] : corpusFigures.types)
      std::printf("%s  %5s\n", paddedTo(Utf8Text(type, TextEncoding::Utf8), width).c_str(), figureText(alpha).c_str());
  }

  // Then, for each document pair and cluster with units and for the corpus, the figures among
  // the judges who rated its units; the corpus's alpha per type is above.
  if (corpus.units() > 0) {
    std::printf("\nper document pair, per cluster and over the corpus, among the judges who rated its units:\n");
    scopes.copyTo(stdout);
    std::fputs(scopeText("(corpus)", corpusFigures, corpus.units(), false).c_str(), stdout);
  }
  // Last, velnor-agree's direction figure for the same scopes.
  std::printf(
      "\ndirection, among the judges who finished each document pair, on the units where each of them recorded "
      "the same single type:\n");
  directions.add(directionRow("(corpus)", "", corpusFigures.direction));
  directions.copyTo(stdout);
  return changed.empty() && otherNumbering == 0 ? 0 : 3;
}

}  // namespace velnor::corpus
