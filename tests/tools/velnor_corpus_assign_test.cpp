// velnor-corpus assign on small projects made here: pairs spread evenly over the judges, over the
// project and within each cluster, the same whatever the order of the names; the assignment in
// the project file and what its reader refuses; status counted against it, and status --by-judge.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <set>

#include "core/projectio/projectlock.h"
#include "corpusfixture.h"

namespace velnor {
namespace {

using Json = nlohmann::json;

// Builds projects whose size is all that matters, so the pairs and each judge's fair share can be
// worked out by hand from a shape. A cluster of n documents has n * (n - 1) / 2 pairs: the shape
// {3, 2} gives 3 + 1 = 4.
class CorpusAssignTest : public CorpusToolTest {
 protected:
  // A project of clusters c1, c2, ... with as many documents each as `shape` says; each document
  // of one sentence.
  void makeProject(const std::vector<int>& shape) {
    // One test may call this several times. Without the removal, clusters and documents of a
    // larger earlier shape would stay and add pairs, and the old project file with its assignment
    // would still be there.
    fs::remove_all(corpus);
    // Names count from 1 while the index counts from 0, so {3, 2} makes c1 with d1 to d3 and c2
    // with d1 and d2. The shapes stay below ten, which keeps the order of the names the order of
    // the numbers.
    for (std::size_t c = 0; c < shape.size(); ++c)
      for (int d = 1; d <= shape[c]; ++d) {
        const std::string cluster = "c" + std::to_string(c + 1);
        fs::create_directories(corpus + "/" + cluster);
        folder.write("corpus/" + cluster + "/d" + std::to_string(d) + ".seg", "Frase " + std::to_string(d) + ".\r\n");
      }
    // An ASSERT macro returns from the function it stands in, so this helper has to return void.
    ASSERT_EQ(run({"init", "--name", "Equipe", corpus}).status, 0) << error();
  }
  // The raw bytes, not the parsed JSON: a change of layout or member order that parses to the same
  // value still shows in a comparison.
  std::string projectBytes() const { return readBytes(corpus + "/velnor-project.json"); }
};

// Checks properties, not a fixed result: the expected pairs are built from the clusters in the
// project file, then the assignment entries are counted per judge, in all and per cluster. Any
// even assignment passes this part; the second run then requires the same bytes.
TEST_F(CorpusAssignTest, PairsAreSpreadEvenlyOverTheJudgesAndTheClustersWhateverTheOrderOfTheNames) {
  // The shapes include totals that divide evenly and totals that do not. {4, 3, 2} has 6 + 3 + 1 =
  // 10 pairs; with two judges a pair that is 20 places, so three judges get 7, 7 and 6. With three
  // a pair it is 30 places, 6 for each of five judges.
  const struct {
    std::vector<int> shape;  // documents per cluster
    std::vector<std::string> judges;
    int perPair;
  } cases[] = {
      {{3}, {"ana", "bia", "caio"}, 1},
      {{3}, {"ana", "bia", "caio"}, 3},
      {{2, 2, 2, 2}, {"ana", "bia", "caio"}, 1},
      {{2, 2, 2, 2, 2}, {"ana", "bia", "caio", "davi"}, 2},
      {{4, 3, 2}, {"ana", "bia", "caio"}, 2},
      {{4, 3, 2}, {"ana", "bia", "caio", "davi", "eva"}, 3},
      {{5, 4}, {"ana", "bia"}, 1},
      {{5}, {"rui", "ana", "Ze-2", "bia"}, 2},
      {{3, 3}, {"ana", "bia", "caio", "davi", "eva", "fabi", "gil"}, 1},  // fewer pairs than judges
  };
  // Each round makes its project anew, so its first assign finds no earlier assignment and only
  // the second one replaces something.
  for (const auto& c : cases) {
    std::string names;
    for (const std::string& judge : c.judges) names += (names.empty() ? "" : ",") + judge;
    SCOPED_TRACE(names + " x" + std::to_string(c.perPair));
    makeProject(c.shape);
    // Taken between init and assign, so it is the project file without an assignments member.
    const std::string before = projectBytes();
    const std::vector<std::string> assign = {"assign", "--judges", names, "--per-pair", std::to_string(c.perPair),
                                             corpus};
    const ToolRun assigned = run(assign);
    ASSERT_EQ(assigned.status, 0) << error();
    const Json project = projectFile();
    // The file is the one it was with the assignment after the clusters.
    EXPECT_EQ(projectBytes().substr(0, before.size() - 3), before.substr(0, before.size() - 3));
    ASSERT_TRUE(project.contains("assignments"));

    // The cluster belongs in the key because document names repeat between clusters: c1 and c2
    // both have a d1.seg.
    std::set<std::tuple<std::string, std::string, std::string>> pairs;
    for (const Json& cluster : project["clusters"]) {
      const Json& documents = cluster["documents"];
      // b starts after a, so a pair appears once, in the order of the project's document list, and
      // no document is paired with itself.
      for (std::size_t a = 0; a < documents.size(); ++a)
        for (std::size_t b = a + 1; b < documents.size(); ++b)
          pairs.emplace(cluster["name"], documents[a]["name"], documents[b]["name"]);
    }
    std::map<std::string, int> total;
    std::map<std::string, std::map<std::string, int>> inCluster;
    // Judges start at zero so that the names are known before counting. In the last case 6 pairs
    // go to 7 judges, and the one left without a pair must still count as 0.
    for (const std::string& judge : c.judges) total[judge] = 0;
    std::set<std::tuple<std::string, std::string, std::string>> seen;
    for (const Json& entry : project["assignments"]) {
      // The documents are taken in the order the entry gives them. An entry with the two swapped
      // would be a different tuple, and the comparison with pairs would fail.
      seen.emplace(entry["cluster"], entry["documents"][0], entry["documents"][1]);
      const std::vector<std::string> judges = entry["judges"];
      EXPECT_EQ(judges.size(), static_cast<std::size_t>(c.perPair)) << entry;
      // std::string compares by character code, so capitals come before small letters: Ze-2 stands
      // before ana, whatever place it had in the list.
      EXPECT_TRUE(std::is_sorted(judges.begin(), judges.end())) << entry;
      // A set drops repeats, so equal sizes mean that no judge is named twice for one pair.
      EXPECT_EQ(std::set<std::string>(judges.begin(), judges.end()).size(), judges.size()) << entry;
      for (const std::string& judge : judges) {
        // Has to come before the increment: operator[] would add an unknown name to the map, and
        // spread, which asks only for the names of the case, would never see it.
        ASSERT_TRUE(total.count(judge)) << judge;
        ++total[judge];
        ++inCluster[entry["cluster"]][judge];
      }
    }
    EXPECT_EQ(seen, pairs);  // every pair once, in the project's order
    // The set above hides an entry written twice; the plain count does not.
    EXPECT_EQ(project["assignments"].size(), pairs.size());
    // The difference between the busiest and the least busy judge. It goes over the judges of the
    // case, not over the map, because a judge with no pair in a cluster has no key there and has
    // to count as 0.
    auto spread = [&](const std::map<std::string, int>& counts) {
      // low starts far above any count that can occur here and high at the least possible one, so
      // the first judge sets low.
      int low = 1 << 30, high = 0;
      for (const std::string& judge : c.judges) {
        const auto found = counts.find(judge);
        const int n = found == counts.end() ? 0 : found->second;
        low = std::min(low, n), high = std::max(high, n);
      }
      return high - low;
    };
    // At most 1 apart is as even as whole pairs allow: 4 pairs over three judges can only be 2, 1
    // and 1.
    EXPECT_LE(spread(total), 1);
    // An even total does not imply this, since a judge could have many pairs of one cluster and
    // few of another. With a single pair in a cluster it holds by itself, and the total is the
    // stricter check.
    for (const auto& [cluster, counts] : inCluster) EXPECT_LE(spread(counts), 1) << cluster;

    // The names in another order, and again: the same file; the message counts each judge.
    const std::string first = projectBytes();
    // Reversing changes the order in each case, as no list has fewer than two judges.
    std::vector<std::string> reversed(c.judges.rbegin(), c.judges.rend());
    std::string other;
    for (const std::string& judge : reversed) other += (other.empty() ? "" : ",") + judge;
    // The options are swapped too, so neither the order of the names nor that of the options may
    // reach the file.
    const ToolRun again = run({"assign", "--per-pair", std::to_string(c.perPair), "--judges", other, corpus});
    ASSERT_EQ(again.status, 0) << error();
    EXPECT_EQ(projectBytes(), first);
    EXPECT_NE(again.out.find("(the earlier assignment is replaced)"), std::string::npos) << again.out;
    // This looks at the output of the first run, kept in assigned. For the shape {3} with one
    // judge a pair it begins with 3 document pairs, each assigned to 1 of 3 judges.
    EXPECT_NE(assigned.out.find(std::to_string(pairs.size()) + " document pairs, each assigned to " +
                                std::to_string(c.perPair) + " of " + std::to_string(c.judges.size()) + " judges: "),
              std::string::npos)
        << assigned.out;
  }
}

// Pins the exact bytes written, where the test above checks only properties: a change in how ties
// between judges are broken or in the layout of the file shows up here.
TEST_F(CorpusAssignTest, TheAssignmentIsKeptInTheProjectFileAndReplacedByTheNextOne) {
  makeProject({3, 2});
  const std::string before = projectBytes();
  // Two judges a pair of three: c1's three pairs take each judge twice, c2's pair the first two.
  const ToolRun assigned = run({"assign", "--judges", "caio,ana,bia", "--per-pair", "2", corpus});
  ASSERT_EQ(assigned.status, 0) << error();
  // 4 pairs with two judges each are 8 places, shared 3, 3 and 2. The judges are listed in name
  // order though the command gave caio first.
  EXPECT_EQ(assigned.out, "4 document pairs, each assigned to 2 of 3 judges: ana 3, bia 3, caio 2\n");
  // Starts with a comma because it continues the object after the last member that init wrote, and
  // ends with the closing brace of the whole file.
  const std::string expected = R"(,
  "assignments": [
    {
      "cluster": "c1",
      "documents": [
        "d1.seg",
        "d2.seg"
      ],
      "judges": [
        "ana",
        "bia"
      ]
    },
    {
      "cluster": "c1",
      "documents": [
        "d1.seg",
        "d3.seg"
      ],
      "judges": [
        "ana",
        "caio"
      ]
    },
    {
      "cluster": "c1",
      "documents": [
        "d2.seg",
        "d3.seg"
      ],
      "judges": [
        "bia",
        "caio"
      ]
    },
    {
      "cluster": "c2",
      "documents": [
        "d1.seg",
        "d2.seg"
      ],
      "judges": [
        "ana",
        "bia"
      ]
    }
  ]
}
)";
  // The three bytes cut off are a newline, the closing brace and the final newline; expected
  // brings them back after the new member.
  EXPECT_EQ(projectBytes(), before.substr(0, before.size() - 3) + expected);

  // Assigned again to one judge a pair: the earlier assignment is gone, the rest as it was.
  ASSERT_EQ(run({"assign", "--judges", "rui", corpus}).status, 0) << error();
  const Json project = projectFile();
  ASSERT_EQ(project["assignments"].size(), 4u);
  for (const Json& entry : project["assignments"]) EXPECT_EQ(entry["judges"], Json({"rui"}));
  EXPECT_EQ(projectBytes().substr(0, before.size() - 3), before.substr(0, before.size() - 3));

  // Another writer holding the lock: nothing changes.
  const std::string kept = projectBytes();
  {
    // held lives until the end of the block, so the run below meets a taken lock. The text given
    // here is what the refused run must show, so that a user learns who is writing.
    const ProjectLock::Attempt held = ProjectLock::tryTake(corpus, "the window of judge Eva");
    ASSERT_TRUE(held.lock);
    // Status 4 is the answer to a taken lock, apart from 1 for refused content and 2 for a wrong
    // command line.
    EXPECT_EQ(run({"assign", "--judges", "ana", corpus}).status, 4);
    EXPECT_NE(error().find("the window of judge Eva"), std::string::npos) << error();
  }
  EXPECT_EQ(projectBytes(), kept);
}

TEST_F(CorpusAssignTest, AWrongAssignCommandLineIsRefusedAndChangesNothing) {
  makeProject({3});
  const std::string before = projectBytes();
  // The rows differ in what is wrong: an empty list is a missing value, while an empty name
  // between two commas is a name that cannot be used. The last two rows give an option to the
  // command it does not belong to.
  const struct {
    std::vector<std::string> arguments;
    const char* message;
  } cases[] = {
      {{"assign", corpus}, "assign needs --judges"},
      {{"assign", "--judges", "", corpus}, "--judges needs a list"},
      {{"assign", "--judges", "ana,ana", corpus}, "the judge ana is named twice"},
      {{"assign", "--judges", "ana,,bia", corpus}, "\"\" cannot name a judge's files"},
      {{"assign", "--judges", "ana,curated", corpus}, "\"curated\" cannot name a judge's files"},
      {{"assign", "--judges", "ana,b/c", corpus}, "\"b/c\" cannot name a judge's files"},
      {{"assign", "--judges", "ana,bia", "--per-pair", "3", corpus}, "asks for more judges than the 2 of --judges"},
      {{"assign", "--judges", "ana", "--per-pair", "0", corpus}, "--per-pair needs a NUMBER"},
      {{"assign", "--judges", "ana", "--per-pair", "x", corpus}, "--per-pair needs a NUMBER"},
      {{"status", "--judges", "ana", corpus}, "--judges and --per-pair belong to assign"},
      {{"assign", "--judges", "ana", "--by-judge", corpus}, "--by-judge belongs to status"},
  };
  for (const auto& c : cases) {
    // Reads the second argument, so a new row needs at least two.
    SCOPED_TRACE(c.arguments[1]);
    EXPECT_EQ(run(c.arguments).status, 2);
    EXPECT_NE(error().find(c.message), std::string::npos) << error();
  }
  // Compared once after all rows, as none of them may write.
  EXPECT_EQ(projectBytes(), before);
}

TEST_F(CorpusAssignTest, OneJudgeHasOneNameWhetherAssignedHandedACopyOrWithFiles) {
  makeProject({3});
  fs::create_directories(corpus + "/c1/relations");
  // An empty file is enough: its name alone makes Bia a judge of the team.
  folder.write("corpus/c1/relations/Bia.qor", "");
  // A name another judge of the team has but for case: one with files, one of the same list.
  for (const std::string& list : {std::string("ana,bia"), std::string("ana,Ana")}) {
    SCOPED_TRACE(list);
    const std::string before = projectBytes();
    // Status 1, not 2: the list is well formed, and it is the clash of names that refuses it.
    EXPECT_EQ(run({"assign", "--judges", list, corpus}).status, 1);
    EXPECT_NE(error().find("letter case"), std::string::npos) << error();
    EXPECT_EQ(projectBytes(), before);
  }
  // An assigned judge is one of the team: a copy for the same name in other letters is refused.
  ASSERT_EQ(run({"assign", "--judges", "ana,Bia", corpus}).status, 0) << error();
  // ana has no files, so only the assignment just made can tell the tool that ANA clashes with a
  // known judge.
  EXPECT_EQ(run({"handout", corpus, "--judge", "ANA", "--to", folder.file("copy")}).status, 1);
  EXPECT_NE(error().find("named as ana, another judge"), std::string::npos) << error();
  // The refusal has to come before anything is created, and the same target is used for the
  // accepted name next.
  EXPECT_FALSE(fs::exists(folder.file("copy")));
  ASSERT_EQ(run({"handout", corpus, "--judge", "ana", "--to", folder.file("copy")}).status, 0) << error();
}

TEST_F(CorpusAssignTest, AnAssignmentNamingWhatTheProjectLacksIsRefused) {
  makeProject({3, 2});
  ASSERT_EQ(run({"assign", "--judges", "ana,bia", corpus}).status, 0) << error();
  const Json good = projectFile();
  // A valid assignment from which the rows are made by changing one member, so that a refusal can
  // come only from that member.
  const Json entry = {{"cluster", "c1"}, {"documents", {"d1.seg", "d2.seg"}}, {"judges", {"ana"}}};
  // Works on a copy, so entry stays valid for the later rows and for the end of the test.
  auto with = [&](const char* key, Json value) {
    Json changed = entry;
    changed[key] = std::move(value);
    return changed;
  };
  // The pair given twice has its documents swapped the second time: a pair is the same either way
  // round, and the message names it in the project's order. Judges' names are held to the same
  // rule as on the command line, because they become file names such as Bia.qor.
  const struct {
    const char* what;
    Json assignments;
    const char* message;
  } cases[] = {
      {"not a list", Json::object(), "\"assignments\": not a list"},
      {"no judges", Json::array({{{"cluster", "c1"}, {"documents", {"d1.seg", "d2.seg"}}}}),
       "an assignment is not an object of a cluster, two documents and a list of judges"},
      {"three documents", Json::array({with("documents", {"d1.seg", "d2.seg", "d3.seg"})}),
       "an assignment is not an object"},
      {"a cluster it lacks", Json::array({with("cluster", "c9")}), "the project has no cluster \"c9\""},
      {"a document it lacks", Json::array({with("documents", {"d1.seg", "d9.seg"})}),
       "cluster c1 has no document \"d9.seg\""},
      {"a document of another cluster",
       Json::array({{{"cluster", "c2"}, {"documents", {"d1.seg", "d3.seg"}}, {"judges", {"ana"}}}}),
       "cluster c2 has no document \"d3.seg\""},
      {"a document with itself", Json::array({with("documents", {"d2.seg", "d2.seg"})}),
       "c1 d2.seg - d2.seg is no document pair"},
      {"a pair twice", Json::array({entry, with("documents", {"d2.seg", "d1.seg"})}),
       "c1 d1.seg - d2.seg is assigned twice"},
      {"a name no judge can have", Json::array({with("judges", {"ana", "../x"})}),
       "c1 d1.seg - d2.seg: \"../x\" cannot name a judge's files"},
      {"the curated file's name", Json::array({with("judges", {"curated"})}), "\"curated\" cannot name"},
      {"a judge that is no text", Json::array({with("judges", {"ana", 3})}), "a judge is not a text"},
      {"a judge twice", Json::array({with("judges", {"bia", "ana", "bia"})}), "the judge bia is named twice"},
      {"no judge", Json::array({with("judges", Json::array())}), "c1 d1.seg - d2.seg is assigned to no judge"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Starts from the good project each time, so no row inherits the fault of the one before.
    Json project = good;
    project["assignments"] = c.assignments;
    folder.write("corpus/velnor-project.json", project.dump(2) + "\n");
    // assign is tried as well because it must refuse a bad earlier assignment, not quietly replace
    // it.
    for (const char* command : {"status", "assign"}) {
      // command is a plain character pointer; making one side a std::string compares the text and
      // not the addresses.
      const ToolRun refused =
          run(command == std::string("status") ? std::vector<std::string>{"status", "--by-judge", corpus}
                                               : std::vector<std::string>{"assign", "--judges", "ana", corpus});
      EXPECT_EQ(refused.status, 1) << command;
      EXPECT_NE(error().find(std::string("velnor-project.json: ")), std::string::npos) << error();
      EXPECT_NE(error().find(c.message), std::string::npos) << error();
    }
  }
  // Named the other way round, a pair is the same pair; the file is written back in name order.
  Json project = good;
  project["assignments"] = Json::array({with("documents", {"d2.seg", "d1.seg"})});
  folder.write("corpus/velnor-project.json", project.dump(2) + "\n");
  const ToolRun status = run({"status", "--by-judge", "--json", corpus});
  ASSERT_EQ(status.status, 0) << error();
  // Only one of the project's four pairs is assigned here and the file is still accepted: an
  // assignment need not cover all pairs.
  EXPECT_EQ(Json::parse(status.out)["judges"]["ana"]["assigned"], 1);
}

// c1 holds a, b and c (three pairs), c2 x and y (one): ana and bia take two pairs each.
class CorpusTeamStatusTest : public CorpusToolTest {
 protected:
  void SetUp() override {
    CorpusToolTest::SetUp();
    makeCorpus();
    // Without --name the project is called after its folder, hence the corpus in the expected
    // output of status --by-judge.
    ASSERT_EQ(run({"init", corpus}).status, 0) << error();
  }
  void assignAnaAndBia() {
    ASSERT_EQ(run({"assign", "--judges", "bia,ana", corpus}).status, 0) << error();
    // As the assignment stands: ana a - b and b - c, bia a - c and x - y.
    const Json project = projectFile();
    // The entries run a - b, a - c, b - c, x - y. The figures in the tests below rest on this
    // sharing, so a change in it stops here instead of showing as wrong counts later.
    ASSERT_EQ(project["assignments"][0]["judges"], Json({"ana"}));
    ASSERT_EQ(project["assignments"][1]["judges"], Json({"bia"}));
    ASSERT_EQ(project["assignments"][2]["judges"], Json({"ana"}));
    ASSERT_EQ(project["assignments"][3]["judges"], Json({"bia"}));
  }
  // ana: three relations on a - b, finished a - b (assigned) and a - c (not); rui, not assigned,
  // one relation on b - c.
  void annotate() {
    fs::create_directories(corpus + "/c1/relations");
    // The last two records join the same places, 2 of a.seg and 2 of b.seg, in opposite
    // directions. That is why ana has three relations but only two annotated candidates.
    folder.write("corpus/c1/relations/ana.qor", rec("a.seg", 1, "b.seg", 1, "Elaboration") +
                                                    rec("a.seg", 2, "b.seg", 2, "Summary") +
                                                    rec("b.seg", 2, "a.seg", 2, "Elaboration"));
    // a - c is listed as finished though ana has no relation on it; finished pairs are counted
    // from this list, not from the relations.
    folder.write("corpus/c1/relations/ana.progress.json", R"({"finished": [["a.seg", "b.seg"], ["a.seg", "c.seg"]]})");
    // The figures name this judge rui, as the file is called, not Rui as handed to rec.
    folder.write("corpus/c1/relations/rui.qor", rec("c.seg", 1, "b.seg", 2, "Summary", "Rui"));
  }
  // Sets a file's modification time to whole seconds since 1970 (UTC).
  void touch(const std::string& name, long long seconds) {
    const auto time = std::chrono::sys_seconds(std::chrono::seconds(seconds));
    // The file clock may count from another epoch than the system clock, so the time has to be
    // converted.
    fs::last_write_time(corpus + "/" + name, std::chrono::file_clock::from_sys(time));
  }
};

TEST_F(CorpusTeamStatusTest, StatusCountsEachJudgesProgressAgainstTheirAssignedPairs) {
  annotate();
  // Taken before the assignment, as the baseline that the later figures are reduced to.
  const ToolRun plain = run({"status", "--json", corpus});
  ASSERT_EQ(plain.status, 0) << error();
  const ToolRun plainTable = run({"status", corpus});
  assignAnaAndBia();
  const ToolRun status = run({"status", "--json", corpus});
  ASSERT_EQ(status.status, 0) << error();
  const Json figures = Json::parse(status.out);
  // The whole object is compared, so an extra or missing figure fails too. ana finished a - b and
  // a - c, but only a - b is among the assigned a - b and b - c: 2 finished, 1 of them assigned.
  EXPECT_EQ(figures["totals"]["judges"]["ana"], Json({{"relations", 3},
                                                      {"annotated", 2},
                                                      {"finished_pairs", 2},
                                                      {"assigned_pairs", 2},
                                                      {"finished_assigned", 1}}));
  // bia has no file yet but is assigned; rui has a file and no pair.
  EXPECT_EQ(figures["totals"]["judges"]["bia"], Json({{"relations", 0},
                                                      {"annotated", 0},
                                                      {"finished_pairs", 0},
                                                      {"assigned_pairs", 2},
                                                      {"finished_assigned", 0}}));
  EXPECT_EQ(figures["totals"]["judges"]["rui"]["assigned_pairs"], 0);
  const Json& ab = figures["clusters"][0]["pairs"][0];
  EXPECT_EQ(ab["assigned"], Json({"ana"}));
  // Pair 1 is a - c, assigned to bia, who is listed with zeros although no file of hers exists.
  EXPECT_EQ(figures["clusters"][0]["pairs"][1]["judges"]["bia"],
            Json({{"relations", 0}, {"annotated", 0}, {"finished", false}}));
  EXPECT_EQ(figures["clusters"][1]["pairs"][0]["assigned"], Json({"bia"}));
  EXPECT_EQ(figures["clusters"][1]["pairs"][0]["judges"].size(), 1u);  // bia alone on c2
  // Besides those, the figures are the ones without assignments.
  Json without = figures;
  for (Json& cluster : without["clusters"])
    for (Json& pair : cluster["pairs"]) {
      pair.erase("assigned");
      // Erasing invalidates the iterator, so the loop has no step of its own and goes on from the
      // one erase returns. On x - y this leaves an empty object, just as in the baseline.
      for (auto judge = pair["judges"].begin(); judge != pair["judges"].end();)
        judge = judge.key() == "bia" ? pair["judges"].erase(judge) : std::next(judge);
    }
  without["totals"]["judges"].erase("bia");
  for (auto& [judge, totals] : without["totals"]["judges"].items()) {
    totals.erase("assigned_pairs");
    totals.erase("finished_assigned");
  }
  EXPECT_EQ(without, Json::parse(plain.out));

  const ToolRun table = run({"status", corpus});
  ASSERT_EQ(table.status, 0) << error();
  EXPECT_NE(table.out.find("judges: ana, bia, rui"), std::string::npos) << table.out;
  EXPECT_NE(table.out.find("judge  relations  annotated  finished  assigned\n"), std::string::npos) << table.out;
  EXPECT_NE(table.out.find("  ana            3          2  yes       yes\n"), std::string::npos) << table.out;
  EXPECT_NE(table.out.find("  rui            0          0  no        no\n"), std::string::npos) << table.out;
  // The two fractions have different bases: 1 of the 2 pairs assigned to ana, and 2 of all 4 pairs
  // of the project.
  EXPECT_NE(table.out.find("  ana: 3 relations, 2 candidates annotated, 1 of 2 assigned document pairs finished, "
                           "2 of 4 in all\n"),
            std::string::npos)
      << table.out;
  EXPECT_NE(table.out.find("  bia: 0 relations, 0 candidates annotated, 0 of 2 assigned document pairs finished, "
                           "0 of 4 in all\n"),
            std::string::npos)
      << table.out;
  // Without an assignment the table must not mention one, neither as a column nor in the totals.
  EXPECT_EQ(plainTable.out.find("assigned"), std::string::npos) << plainTable.out;
}

TEST_F(CorpusTeamStatusTest, StatusByJudgeGivesEachJudgesPairsRelationsAndLastChange) {
  annotate();
  // Has to follow annotate, since writing a file sets its time anew. Fixed times make the expected
  // output exact.
  touch("c1/relations/ana.qor", 1767236645);            // 2026-01-01T03:04:05Z
  touch("c1/relations/ana.progress.json", 1767323045);  // a day later: the newer one counts
  touch("c1/relations/rui.qor", 1700000000);            // 2023-11-14T22:13:20Z

  // Without assignments: nothing is assigned, the rest is counted.
  ToolRun byJudge = run({"status", "--by-judge", "--json", corpus});
  ASSERT_EQ(byJudge.status, 0) << error();
  // Null says that there is no assignment at all; once there is one, a judge without pairs gets 0,
  // as rui does below. bia is absent because she has neither a file nor a pair yet.
  EXPECT_EQ(Json::parse(byJudge.out), Json({{"project", "corpus"},
                                            {"document_pairs", 4},
                                            {"assignments", false},
                                            {"judges",
                                             {{"ana",
                                               {{"assigned", nullptr},
                                                {"finished_assigned", nullptr},
                                                {"finished", 2},
                                                {"relations", 3},
                                                {"last_change", "2026-01-02T03:04:05Z"}}},
                                              {"rui",
                                               {{"assigned", nullptr},
                                                {"finished_assigned", nullptr},
                                                {"finished", 0},
                                                {"relations", 1},
                                                {"last_change", "2023-11-14T22:13:20Z"}}}}},
                                            {"changed", Json::array()}}));

  assignAnaAndBia();
  byJudge = run({"status", "--by-judge", "--json", corpus});
  ASSERT_EQ(byJudge.status, 0) << error();
  const Json figures = Json::parse(byJudge.out);
  EXPECT_EQ(figures["assignments"], true);
  EXPECT_EQ(figures["judges"]["ana"], Json({{"assigned", 2},
                                            {"finished_assigned", 1},
                                            {"finished", 2},
                                            {"relations", 3},
                                            {"last_change", "2026-01-02T03:04:05Z"}}));
  // bia is listed for her assignment alone. With no file there is no time to give, which is null
  // here and a dash in the table.
  EXPECT_EQ(
      figures["judges"]["bia"],
      Json({{"assigned", 2}, {"finished_assigned", 0}, {"finished", 0}, {"relations", 0}, {"last_change", nullptr}}));
  EXPECT_EQ(figures["judges"]["rui"]["assigned"], 0);

  const ToolRun table = run({"status", "--by-judge", corpus});
  ASSERT_EQ(table.status, 0) << error();
  // The full text is compared, so column widths, the order of the judges and the blank line are
  // fixed as well.
  EXPECT_EQ(table.out,
            "corpus: 4 document pairs, assigned to judges\n\n"
            "judge  assigned  finished of them  finished in all  relations  last change\n"
            "ana           2                 1                2          3  2026-01-02T03:04:05Z\n"
            "bia           2                 0                0          0  -\n"
            "rui           0                 0                0          1  2023-11-14T22:13:20Z\n");

  // A segmentation that changed is said, as status says it.
  folder.write("corpus/c2/y.seg", "Outra.\r\n");
  // y.seg no longer has the text it had when SetUp ran init. Status 3 sets this apart from the
  // refusals, which end with 1, 2 or 4.
  EXPECT_EQ(run({"status", "--by-judge", corpus}).status, 3);
  EXPECT_NE(error().find("c2/y.seg: the segmented text changed"), std::string::npos) << error();
}

}  // namespace
}  // namespace velnor
