// Units and their order, what each judge recorded per unit, the figures of a comparison and
// its consensus, and the candidate unit rule.
#include "core/agreement/agreement.h"

#include "core/pass/candidates.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <random>
#include <set>
#include <stdexcept>
#include <tuple>
#include <vector>

#include "alphabypairs.h"

namespace velnor {
namespace {

using testing::alphaByPairs;
using testing::Counts;

TEST(SegmentEnd, SortsByDocumentBytesThenSegmentNumber) {
  // Each end sorts strictly before the next.
  const std::vector<SegmentEnd> ordered = {
      SegmentEnd::Of("A.seg", "5"),    SegmentEnd::Of("a.seg", "2"), SegmentEnd::Of("a.seg", "9"),
      SegmentEnd::Of("a.seg", "10"),   SegmentEnd::Of("a.seg", "0"), SegmentEnd::Of("a.seg", "4 x"),
      SegmentEnd::Of("a.seg", "x"),    SegmentEnd::Of("b.seg", "1"), SegmentEnd::Of("z.seg", "1"),
      SegmentEnd::Of("\xE9.seg", "1"),  // a byte above 127 sorts after every ASCII byte
  };
  for (std::size_t k = 0; k + 1 < ordered.size(); ++k) {
    EXPECT_LT(ordered[k], ordered[k + 1]) << ordered[k].document << " " << ordered[k].segment;
    EXPECT_GT(ordered[k + 1], ordered[k]) << ordered[k].document << " " << ordered[k].segment;
  }
  // A number written with leading zeros is the same segment, written plainly.
  EXPECT_EQ(SegmentEnd::Of("a.seg", "007"), SegmentEnd::Of("a.seg", "7"));
  EXPECT_EQ(SegmentEnd::Of("a.seg", "007").segment, "7");
  EXPECT_NE(SegmentEnd::Of("a.seg", "00"), SegmentEnd::Of("a.seg", "0"));
}

ParsedRecord parsedRecord(std::string sourceDocument, std::string sourceSegment, std::string targetDocument,
                          std::string targetSegment, std::string type = "T") {
  ParsedRecord record;
  record.sourceDocument = std::move(sourceDocument);
  record.sourceSegment = std::move(sourceSegment);
  record.targetDocument = std::move(targetDocument);
  record.targetSegment = std::move(targetSegment);
  record.type = std::move(type);
  record.judge = "J";
  return record;
}

TEST(unitRelationOf, OneUnitForBothDirections) {
  struct Case {
    ParsedRecord record;
    std::string first, second;  // "document segment"
    Direction direction;
  };
  const std::vector<Case> cases = {
      {parsedRecord("one.seg", "3", "two.seg", "7"), "one.seg 3", "two.seg 7", Direction::Forward},
      {parsedRecord("two.seg", "7", "one.seg", "3"), "one.seg 3", "two.seg 7", Direction::Backward},
      {parsedRecord("one.seg", "12", "one.seg", "9"), "one.seg 9", "one.seg 12", Direction::Backward},
      {parsedRecord("one.seg", "9", "one.seg", "12"), "one.seg 9", "one.seg 12", Direction::Forward},
      {parsedRecord("one.seg", "5", "one.seg", "005"), "one.seg 5", "one.seg 5", Direction::Forward},
      {parsedRecord("b", "1", "a", "x"), "a x", "b 1", Direction::Backward},
  };
  for (const Case& c : cases) {
    const UnitRelation relation = unitRelationOf(c.record);
    const std::string name = c.record.sourceDocument + " " + c.record.sourceSegment;
    EXPECT_EQ(relation.unit.first.document + " " + relation.unit.first.segment, c.first) << name;
    EXPECT_EQ(relation.unit.second.document + " " + relation.unit.second.segment, c.second) << name;
    EXPECT_EQ(relation.direction, c.direction) << name;
    EXPECT_EQ(relation.type, "T");
  }
  // Written back, a relation keeps its direction.
  EXPECT_EQ(unitRelationRecord(unitRelationOf(parsedRecord("two.seg", "7", "one.seg", "003")), "consensus"),
            RelationRecord({"two.seg", "7", "one.seg", "3"}, "T", "consensus"));
}

// A judge's relations text made of records (source document, segment, target, segment, type).
using Rec = std::tuple<std::string, std::string, std::string, std::string, std::string>;

std::string textOf(const std::vector<Rec>& records, const std::string& judge = "J") {
  std::string text;
  for (const auto& [sd, ss, td, ts, type] : records) text += RelationRecord({sd, ss, td, ts}, type, judge) + "\r\n";
  return text;
}

RelationsText judge(const std::vector<Rec>& records, const std::string& name = "J") {
  return parseRelationsText(textOf(records, name));
}

TEST(JudgeComparison, RecordsInBothDirectionsAreOneUnit) {
  const std::vector<RelationsText> judges = {
      judge({{"one.seg", "3", "two.seg", "7", "Elaboration"}}),
      judge({{"two.seg", "7", "one.seg", "3", "Elaboration"}}),
      // The same relation twice and in both directions: still one rating.
      judge({{"one.seg", "3", "two.seg", "7", "Elaboration"},
             {"two.seg", "7", "one.seg", "03", "Elaboration"},
             {"one.seg", "3", "two.seg", "7", "Elaboration"}}),
  };
  const JudgeComparison comparison(judges);
  ASSERT_EQ(comparison.units().size(), 1u);
  EXPECT_EQ(comparison.types(), std::vector<std::string>{"Elaboration"});
  auto directions = [&](std::size_t j) {
    const auto recorded = comparison.recorded(0, j);
    EXPECT_EQ(recorded.size(), 1u);
    return std::pair(recorded[0].forward, recorded[0].backward);
  };
  EXPECT_EQ(directions(0), std::pair(true, false));
  EXPECT_EQ(directions(1), std::pair(false, true));
  EXPECT_EQ(directions(2), std::pair(true, true));
  EXPECT_FALSE(comparison.typesDiffer(0));
  EXPECT_TRUE(comparison.recordsDiffer(0));

  // Every judge rated the one unit 1: complete agreement, and the kappa undefined.
  const AgreementFigures figures = comparison.figures();
  ASSERT_EQ(figures.types.size(), 1u);
  const AgreementRow& row = figures.types[0];
  EXPECT_EQ(row.units, 1u);
  EXPECT_EQ(row.judgeCounts, (std::vector<std::size_t>{1, 1, 1}));
  EXPECT_EQ(row.fleiss.observed, 1.0);
  EXPECT_EQ(row.fleiss.expected, 1.0);
  EXPECT_FALSE(row.fleiss.kappa);
  EXPECT_FALSE(row.cohen);
  EXPECT_EQ(figures.direction.units, 1u);
  EXPECT_EQ(figures.direction.agreeing, 0u);
  EXPECT_EQ(figures.direction.share, 0.0);
}

TEST(JudgeComparison, SkipsMalformedLinesAndCountsThem) {
  const std::string good = textOf({{"one.seg", "1", "two.seg", "1", "Summary"}}, "Ana");
  const std::string other = textOf({{"one.seg", "2", "two.seg", "2", "Summary"}}, "Ana Maria");
  // A stray line, a record cut short, and a record whose attributes are out of order.
  const std::string text = "notes\r\n" + good +
                           "<R SDID=\"one.seg\" SSENT=\"4\" TDID=\"two.seg\" TSENT=\"4\">\r\n\r\n" + other +
                           "<RELATION JUDGE=\"Ana\" TYPE=\"Summary\"/>\n" + good;
  const std::vector<RelationsText> judges = {parseRelationsText(text),
                                             judge({{"one.seg", "1", "two.seg", "1", "Summary"}})};
  ASSERT_EQ(judges[0].malformed.size(), 3u);
  EXPECT_EQ(judges[0].malformed[0].number, 1u);
  const JudgeComparison comparison(judges);
  EXPECT_EQ(comparison.judges()[0].records, 3u);
  EXPECT_EQ(comparison.judges()[0].skippedLines, 3u);
  EXPECT_EQ(comparison.judges()[0].names, (std::vector<std::string>{"Ana", "Ana Maria"}));
  EXPECT_EQ(comparison.judges()[1].skippedLines, 0u);
  ASSERT_EQ(comparison.units().size(), 2u);  // the cut record names no unit
  EXPECT_EQ(comparison.typesOf(1, 0), std::vector<std::string>{"Summary"});
  EXPECT_TRUE(comparison.typesOf(1, 1).empty());
}

// Three judges on five units, worked out by hand (the example in docs/command-line.md):
//   unit               Ana              Rui                Eva
//   one 1 - two 1      Elaboration >    Elaboration <      Elaboration >
//   one 2 - two 3      Equivalence >    Equivalence >      Elaboration >
//   one 3 - two 4      Summary <        Summary <          Summary <
//   one 4 - two 6      -                Contradiction >    -
//   one 10 - two 5     Elaboration >    -                  Elaboration >, Summary >
std::vector<RelationsText> threeJudges() {
  return {
      judge({{"one.seg", "1", "two.seg", "1", "Elaboration"},
             {"one.seg", "2", "two.seg", "3", "Equivalence"},
             {"two.seg", "4", "one.seg", "3", "Summary"},
             {"one.seg", "10", "two.seg", "5", "Elaboration"}},
            "Ana"),
      judge({{"two.seg", "1", "one.seg", "1", "Elaboration"},
             {"one.seg", "2", "two.seg", "3", "Equivalence"},
             {"two.seg", "4", "one.seg", "3", "Summary"},
             {"one.seg", "4", "two.seg", "6", "Contradiction"}},
            "Rui"),
      judge({{"one.seg", "1", "two.seg", "1", "Elaboration"},
             {"one.seg", "2", "two.seg", "3", "Elaboration"},
             {"two.seg", "4", "one.seg", "3", "Summary"},
             {"one.seg", "10", "two.seg", "5", "Elaboration"},
             {"one.seg", "10", "two.seg", "5", "Summary"}},
            "Eva"),
  };
}

TEST(JudgeComparison, FiguresOfThreeJudgesWorkedOutByHand) {
  const std::vector<RelationsText> judges = threeJudges();
  const JudgeComparison comparison(judges);
  ASSERT_EQ(comparison.units().size(), 5u);
  EXPECT_EQ(comparison.units()[4].first, SegmentEnd::Of("one.seg", "10"));  // 10 after 4, as numbers
  const AgreementFigures figures = comparison.figures();

  struct Row {
    std::string type;
    std::vector<std::size_t> counts;
    double observed, kappa;
  };
  // N = 5, n = 3. A unit all judges rate alike has P_i = 1, a 2:1 split P_i = 1/3, so
  // P = 13/15 with one split unit and 11/15 with two. Pe from the 1s among the 15 ratings: for
  // Contradiction (1 + 196) / 225, so kappa = (195 - 197) / (225 - 197) = -1/14; Elaboration 6
  // of 15 give Pe = 0.52 and kappa = 4/9; Equivalence 2 give 173/225 and 22/52; Summary 4 give
  // 137/225 and 58/88.
  const std::vector<Row> rows = {
      {"Contradiction", {0, 1, 0}, 13.0 / 15, -1.0 / 14},
      {"Elaboration", {2, 1, 3}, 11.0 / 15, 4.0 / 9},
      {"Equivalence", {1, 1, 0}, 13.0 / 15, 22.0 / 52},
      {"Summary", {1, 1, 2}, 13.0 / 15, 58.0 / 88},
  };
  ASSERT_EQ(figures.types.size(), rows.size());
  for (std::size_t t = 0; t < rows.size(); ++t) {
    const AgreementRow& row = figures.types[t];
    EXPECT_EQ(row.type, rows[t].type);
    EXPECT_EQ(row.units, 5u) << row.type;
    EXPECT_EQ(row.judgeCounts, rows[t].counts) << row.type;
    EXPECT_DOUBLE_EQ(row.fleiss.observed.value(), rows[t].observed) << row.type;
    EXPECT_DOUBLE_EQ(row.fleiss.kappa.value(), rows[t].kappa) << row.type;
    EXPECT_FALSE(row.cohen) << row.type;
  }
  // Sets: P_i = 1, 1/3, 1, 1/3 and 0 (three different sets on the last unit), so P = 8/15; the
  // sets {Elaboration} 5, {Summary} 3, {} 3, {Equivalence} 2, {Contradiction} 1 and
  // {Elaboration, Summary} 1 give Pe = 49/225, so kappa = (120 - 49) / (225 - 49) = 71/176.
  EXPECT_EQ(figures.anyType.judgeCounts, (std::vector<std::size_t>{4, 4, 4}));
  EXPECT_DOUBLE_EQ(figures.anyType.fleiss.observed.value(), 8.0 / 15);
  EXPECT_DOUBLE_EQ(figures.anyType.fleiss.expected.value(), 49.0 / 225);
  EXPECT_DOUBLE_EQ(figures.anyType.fleiss.kappa.value(), 71.0 / 176);
  // One same single type on units 1 and 3; the directions agree only on unit 3.
  EXPECT_EQ(figures.direction.units, 2u);
  EXPECT_EQ(figures.direction.agreeing, 1u);
  EXPECT_FALSE(figures.confusion);

  // Two of three make a record: the backward Elaboration of Rui and the lone types do not.
  const Consensus consensus = comparison.consensus();
  EXPECT_TRUE(consensus.ties.empty());
  EXPECT_EQ(relationsTextOf(consensus.records, kConsensusJudge),
            textOf({{"one.seg", "1", "two.seg", "1", "Elaboration"},
                    {"one.seg", "2", "two.seg", "3", "Equivalence"},
                    {"two.seg", "4", "one.seg", "3", "Summary"},
                    {"one.seg", "10", "two.seg", "5", "Elaboration"}},
                   "consensus"));
}

TEST(JudgeComparison, TwoJudgesHaveCohensKappaAConfusionTableAndTies) {
  const std::vector<RelationsText> judges = {
      judge({{"a", "1", "b", "1", "Elaboration"},
             {"a", "2", "b", "2", "Summary"},
             {"a", "3", "b", "3", "Summary"},
             {"b", "4", "a", "4", "Summary"},
             {"a", "4", "b", "4", "Summary"}}),
      judge({{"a", "1", "b", "1", "Elaboration"},
             {"a", "2", "b", "2", "Elaboration"},
             {"a", "3", "b", "3", "Summary"},
             {"a", "3", "b", "3", "Elaboration"},
             {"b", "4", "a", "4", "Summary"}}),
  };
  const JudgeComparison comparison(judges);
  const AgreementFigures figures = comparison.figures();
  // Elaboration: judge 1 on unit 1; judge 2 on units 1, 2, 3. Table 1/0 yes-yes, 2 no-yes, 1
  // no-no: po = 2/4, pe = (1/4)(3/4) + (3/4)(1/4) = 3/8, kappa = (1/8) / (5/8) = 0.2.
  ASSERT_EQ(figures.types.size(), 2u);
  ASSERT_TRUE(figures.types[0].cohen);
  EXPECT_DOUBLE_EQ(figures.types[0].cohen->observed.value(), 0.5);
  EXPECT_DOUBLE_EQ(figures.types[0].cohen->kappa.value(), 0.2);
  // Summary: judge 1 on units 2, 3, 4; judge 2 on 3, 4: po = 3/4, pe = (3/4)(2/4) + (1/4)(2/4)
  // = 1/2, kappa = 0.5.
  EXPECT_DOUBLE_EQ(figures.types[1].cohen->kappa.value(), 0.5);
  // Sets {E} {E}, {S} {E}, {S} {E,S}, {S} {S}: po = 2/4; judge 1 has {E} 1/4, {S} 3/4, judge 2
  // {E} 2/4, {S} 1/4, {E,S} 1/4: pe = 2/16 + 3/16 = 5/16, kappa = (8 - 5) / (16 - 5) = 3/11.
  EXPECT_DOUBLE_EQ(figures.anyType.cohen->kappa.value(), 3.0 / 11);
  // Units 1, 2 and 4 have one type from each judge.
  ASSERT_TRUE(figures.confusion);
  EXPECT_EQ(figures.confusion->types, (std::vector<std::string>{"Elaboration", "Summary"}));
  // Only the cells that are not zero: (Summary, Elaboration) holds one unit, the other way none.
  EXPECT_EQ(figures.confusion->cells, (std::vector<ConfusionCell>{{0, 0, 1}, {1, 0, 1}, {1, 1, 1}}));
  EXPECT_EQ(figures.confusion->count(1, 0), 1u);
  EXPECT_EQ(figures.confusion->count(0, 1), 0u);
  EXPECT_EQ(figures.confusion->units, 3u);
  // Same single type on units 1 and 4: on unit 4 judge 1 gave both directions, judge 2 one.
  EXPECT_EQ(figures.direction.units, 2u);
  EXPECT_EQ(figures.direction.agreeing, 1u);
  EXPECT_EQ(figures.direction.share, 0.5);

  // Two judges: a record both made is agreed, a record one made is a tie.
  const Consensus consensus = comparison.consensus();
  auto relation = [](std::string first, std::string second, std::string type, Direction direction) {
    return UnitRelation{Unit::Of(SegmentEnd::Of("a", first), SegmentEnd::Of("b", second)), type, direction};
  };
  EXPECT_EQ(consensus.records, (std::vector<UnitRelation>{relation("1", "1", "Elaboration", Direction::Forward),
                                                          relation("3", "3", "Summary", Direction::Forward),
                                                          relation("4", "4", "Summary", Direction::Backward)}));
  EXPECT_EQ(consensus.ties, (std::vector<UnitRelation>{relation("2", "2", "Elaboration", Direction::Forward),
                                                       relation("2", "2", "Summary", Direction::Forward),
                                                       relation("3", "3", "Elaboration", Direction::Forward),
                                                       relation("4", "4", "Summary", Direction::Forward)}));
}

TEST(JudgeComparison, ConsensusIsSortedByUnitThenTypeThenDirection) {
  // Four judges: three records made by three of them, in an order no sort of the text keeps.
  const std::vector<Rec> records = {{"b", "2", "a", "10", "Summary"},
                                    {"a", "10", "b", "2", "Summary"},
                                    {"a", "10", "b", "2", "Elaboration"},
                                    {"a", "9", "b", "2", "Summary"},
                                    {"A", "1", "b", "1", "Summary"}};
  std::vector<Rec> reversed(records.rbegin(), records.rend());
  const std::vector<RelationsText> judges = {judge(records), judge(reversed), judge(records), judge({})};
  const Consensus consensus = JudgeComparison(judges).consensus();
  EXPECT_TRUE(consensus.ties.empty());
  EXPECT_EQ(relationsTextOf(consensus.records, kConsensusJudge), textOf({{"A", "1", "b", "1", "Summary"},
                                                                         {"a", "9", "b", "2", "Summary"},
                                                                         {"a", "10", "b", "2", "Elaboration"},
                                                                         {"a", "10", "b", "2", "Summary"},
                                                                         {"b", "2", "a", "10", "Summary"}},
                                                                        "consensus"));
}

TEST(JudgeComparison, FindsUnitsAndTellsEachJudgesTypes) {
  const std::vector<RelationsText> judges = threeJudges();
  const JudgeComparison comparison(judges);
  const auto unit = comparison.findUnit(Unit::Of(SegmentEnd::Of("two.seg", "5"), SegmentEnd::Of("one.seg", "010")));
  ASSERT_TRUE(unit);
  EXPECT_EQ(comparison.typesOf(*unit, 0), std::vector<std::string>{"Elaboration"});
  EXPECT_TRUE(comparison.typesOf(*unit, 1).empty());
  EXPECT_EQ(comparison.typesOf(*unit, 2), (std::vector<std::string>{"Elaboration", "Summary"}));
  EXPECT_TRUE(comparison.typesDiffer(*unit));
  const auto agreed = comparison.findUnit(Unit::Of(SegmentEnd::Of("one.seg", "3"), SegmentEnd::Of("two.seg", "4")));
  ASSERT_TRUE(agreed);
  EXPECT_FALSE(comparison.typesDiffer(*agreed));
  EXPECT_FALSE(comparison.recordsDiffer(*agreed));
  EXPECT_FALSE(comparison.findUnit(Unit::Of(SegmentEnd::Of("one.seg", "3"), SegmentEnd::Of("two.seg", "3"))));
  EXPECT_THROW(JudgeComparison{std::vector<RelationsText>(1)}, std::invalid_argument);
}

TEST(parseJudgesTexts, ComparesTextsOfBothEncodingsInOne) {
  const std::string cp1252 = textOf({{"s\xE3o.seg", "1", "b.seg", "1", "Elabora\xE7\xE3o"}});
  const std::string utf8 = "\xEF\xBB\xBF" + textOf({{"s\xC3\xA3o.seg", "1", "b.seg", "1", "Elabora\xC3\xA7\xC3\xA3o"}});
  const std::vector<EncodedText> mixed = {FileText(cp1252), FileText(utf8)};
  JudgesTexts parsed = parseJudgesTexts(mixed);
  EXPECT_EQ(parsed.encoding, TextEncoding::Utf8);
  ASSERT_EQ(parsed.judges[0].records.size(), 1u);
  ASSERT_EQ(parsed.judges[1].records.size(), 1u);
  EXPECT_EQ(parsed.judges[0].records[0].type, "Elabora\xC3\xA7\xC3\xA3o");
  EXPECT_EQ(parsed.judges[1].records[0].sourceDocument, "s\xC3\xA3o.seg");  // no byte-order mark left
  const JudgeComparison comparison(parsed.judges);
  EXPECT_EQ(comparison.units().size(), 1u);
  EXPECT_EQ(comparison.types().size(), 1u);

  const std::vector<EncodedText> plain = {FileText(cp1252), FileText(cp1252)};
  parsed = parseJudgesTexts(plain);
  EXPECT_EQ(parsed.encoding, TextEncoding::Windows1252);
  EXPECT_EQ(parsed.judges[1].records[0].type, "Elabora\xE7\xE3o");
}

// The figures from the comparison's own tallies against a plain route: each judge's set of
// types per unit gathered in maps from the records, dense count tables, and fleissKappa and
// cohenKappa; the consensus against counting each (unit, type, direction) among the judges.
TEST(JudgeComparison, AgreesWithDenseTablesOnRandomJudges) {
  std::mt19937 random(20240611);
  const std::vector<std::string> types = {"E", "S", "Eq", "C"};
  auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
  for (int round = 0; round < 300; ++round) {
    const std::size_t n = 2 + static_cast<std::size_t>(pick(3));
    std::vector<RelationsText> judges;
    for (std::size_t j = 0; j < n; ++j) {
      std::vector<Rec> records;
      for (int r = pick(7); r > 0; --r) {
        std::string s1 = std::to_string(1 + pick(3)), s2 = std::to_string(1 + pick(3));
        std::string d1 = pick(4) ? "a" : "b", d2 = pick(2) ? "b" : "a";
        records.push_back({d1, s1, d2, s2, types[static_cast<std::size_t>(pick(4))]});
      }
      judges.push_back(judge(records));
    }
    const JudgeComparison comparison(judges);
    const AgreementFigures figures = comparison.figures();

    // The plain route: units as "first|second" texts with the ends put in order by hand.
    using Key = std::pair<std::string, std::string>;
    std::map<Key, std::vector<std::set<std::string>>> sets;
    std::map<std::tuple<Key, std::string, bool>, std::set<std::size_t>> makers;
    for (std::size_t j = 0; j < n; ++j)
      for (const ParsedRecord& r : judges[j].records) {
        const std::string source = r.sourceDocument + " " + r.sourceSegment,
                          target = r.targetDocument + " " + r.targetSegment;
        const bool backward = target < source;  // one-digit segments: the texts sort as the ends do
        const Key key = backward ? Key{target, source} : Key{source, target};
        sets[key].resize(n);
        sets[key][j].insert(r.type);
        makers[{key, r.type, backward}].insert(j);
      }
    ASSERT_EQ(comparison.units().size(), sets.size());

    auto expectSame = [&](const Agreement& got, const Agreement& want, const std::string& what) {
      ASSERT_EQ(got.kappa.has_value(), want.kappa.has_value()) << what << " round " << round;
      if (want.kappa) {
        EXPECT_NEAR(*got.kappa, *want.kappa, 1e-12) << what << " round " << round;
      }
      ASSERT_EQ(got.observed.has_value(), want.observed.has_value()) << what << " round " << round;
      if (want.observed) {
        EXPECT_NEAR(*got.observed, *want.observed, 1e-12) << what << " round " << round;
      }
    };
    for (const AgreementRow& row : figures.types) {
      Counts fleiss, cohen(2, std::vector<std::size_t>(2));
      for (const auto& [key, perJudge] : sets) {
        std::vector<std::size_t> unit(2);
        for (const auto& types : perJudge) ++unit[types.count(row.type)];
        fleiss.push_back(unit);
        if (n == 2) ++cohen[perJudge[0].count(row.type)][perJudge[1].count(row.type)];
      }
      expectSame(row.fleiss, fleissKappa(fleiss), row.type);
      std::vector<std::vector<int>> binary;
      for (const auto& [key, perJudge] : sets) {
        binary.emplace_back();
        for (const auto& types : perJudge) binary.back().push_back(static_cast<int>(types.count(row.type)));
      }
      const std::optional<double> alpha = alphaByPairs(binary);
      ASSERT_EQ(row.alpha.has_value(), alpha.has_value()) << row.type << " round " << round;
      if (alpha) {
        EXPECT_NEAR(*row.alpha, *alpha, 1e-12) << row.type << " round " << round;
      }
      if (n == 2) expectSame(*row.cohen, cohenKappa(cohen), row.type + " Cohen");
    }
    std::map<std::set<std::string>, std::size_t> category;
    for (const auto& [key, perJudge] : sets)
      for (const auto& types : perJudge) category.try_emplace(types, category.size());
    Counts fleiss, cohen(category.size(), std::vector<std::size_t>(category.size()));
    for (const auto& [key, perJudge] : sets) {
      std::vector<std::size_t> unit(category.size());
      for (const auto& types : perJudge) ++unit[category[types]];
      fleiss.push_back(unit);
      if (n == 2) ++cohen[category[perJudge[0]]][category[perJudge[1]]];
    }
    // The "any type" alpha, each pair of judges' Cohen's kappa and each judge's coverage.
    std::vector<std::vector<int>> setCategories;
    for (const auto& [key, perJudge] : sets) {
      setCategories.emplace_back();
      for (const auto& types : perJudge) setCategories.back().push_back(static_cast<int>(category[types]));
    }
    const std::optional<double> anyAlpha = alphaByPairs(setCategories);
    ASSERT_EQ(figures.anyType.alpha.has_value(), anyAlpha.has_value()) << "round " << round;
    if (anyAlpha) {
      EXPECT_NEAR(*figures.anyType.alpha, *anyAlpha, 1e-12) << "round " << round;
    }
    ASSERT_EQ(figures.judgePairs.size(), n * (n - 1) / 2);
    std::size_t pair = 0;
    for (std::size_t a = 0; a < n; ++a)
      for (std::size_t b = a + 1; b < n; ++b, ++pair) {
        const JudgePairAgreement& got = figures.judgePairs[pair];
        EXPECT_EQ(std::pair(got.first, got.second), std::pair(a, b));
        EXPECT_EQ(got.units, sets.size());
        Counts table(category.size(), std::vector<std::size_t>(category.size()));
        for (const auto& [key, perJudge] : sets) ++table[category[perJudge[a]]][category[perJudge[b]]];
        if (!sets.empty()) expectSame(got.cohen, cohenKappa(table), "pair " + std::to_string(a) + std::to_string(b));
        if (n == 2) expectSame(got.cohen, *figures.anyType.cohen, "pair of two");
      }
    ASSERT_EQ(figures.coverage.size(), n);
    for (std::size_t j = 0; j < n; ++j) {
      std::size_t recorded = 0, records = 0;
      for (const auto& [key, perJudge] : sets) recorded += !perJudge[j].empty();
      for (const auto& [relation, judgesOf] : makers) records += judgesOf.count(j);
      EXPECT_EQ(figures.coverage[j].units, sets.size());
      EXPECT_EQ(figures.coverage[j].recorded, recorded);
      EXPECT_EQ(figures.coverage[j].records, records);
    }
    if (!sets.empty()) {
      expectSame(figures.anyType.fleiss, fleissKappa(fleiss), "any type");
      if (n == 2) expectSame(*figures.anyType.cohen, cohenKappa(cohen), "any type Cohen");
    }

    // By type on a unit: a direction more than half of the judges chose is a record, one that
    // exactly half chose a tie; a type that more than half chose in no such direction is a
    // direction split, a record in the direction of more judges, or two ties when even.
    std::size_t agreed = 0, ties = 0, splits = 0;
    std::map<std::pair<Key, std::string>, std::pair<std::set<std::size_t>, std::set<std::size_t>>> sides;
    for (const auto& [relation, judgesOf] : makers) {
      const auto& [key, type, backward] = relation;
      (backward ? sides[{key, type}].second : sides[{key, type}].first) = judgesOf;
    }
    for (const auto& [unitType, side] : sides) {
      const std::size_t f = side.first.size(), b = side.second.size();
      std::set<std::size_t> either = side.first;
      either.insert(side.second.begin(), side.second.end());
      if (2 * f <= n && 2 * b <= n && 2 * either.size() > n) {
        ++splits;
        if (f == b)
          ties += 2;
        else
          ++agreed;
        continue;
      }
      for (std::size_t count : {f, b}) {
        agreed += 2 * count > n;
        ties += count > 0 && 2 * count == n;
      }
    }
    const Consensus consensus = comparison.consensus();
    EXPECT_EQ(consensus.records.size(), agreed) << "round " << round;
    EXPECT_EQ(consensus.ties.size(), ties) << "round " << round;
    EXPECT_EQ(consensus.splits.size(), splits) << "round " << round;
  }
}

TEST(JudgeComparison, ConsensusKeepsATypeOfTheMajorityWhoseDirectionsSplit) {
  const std::vector<RelationsText> judges = {
      // one 1 - two 1: E by three of four judges, two forward, one backward, none both:
      // no direction has a majority; forward has more judges and is kept.
      // one 2 - two 2: S by two of four judges, one forward, one both: no majority for the
      // type; forward by two of four is a tie and backward by one nothing, as before.
      // one 3 - two 3: C by all four, two each way: both directions stay, as ties.
      judge({{"one.seg", "1", "two.seg", "1", "E"},
             {"one.seg", "2", "two.seg", "2", "S"},
             {"one.seg", "3", "two.seg", "3", "C"}}),
      judge({{"two.seg", "1", "one.seg", "1", "E"},
             {"one.seg", "2", "two.seg", "2", "S"},
             {"two.seg", "2", "one.seg", "2", "S"},
             {"one.seg", "3", "two.seg", "3", "C"}}),
      judge({{"one.seg", "1", "two.seg", "1", "E"}, {"two.seg", "3", "one.seg", "3", "C"}}),
      judge({{"two.seg", "3", "one.seg", "3", "C"}}),
  };
  const Consensus consensus = JudgeComparison(judges).consensus();
  auto text = [](const UnitRelation& r) {
    return r.unit.first.segment + "-" + r.unit.second.segment + " " + r.type +
           (r.direction == Direction::Forward ? " forward" : " backward");
  };
  std::vector<std::string> records, ties;
  for (const UnitRelation& r : consensus.records) records.push_back(text(r));
  for (const UnitRelation& r : consensus.ties) ties.push_back(text(r));
  EXPECT_EQ(records, (std::vector<std::string>{"1-1 E forward"}));
  EXPECT_EQ(ties, (std::vector<std::string>{"2-2 S forward", "3-3 C forward", "3-3 C backward"}));
  ASSERT_EQ(consensus.splits.size(), 2u);
  const DirectionSplit& kept = consensus.splits[0];
  EXPECT_EQ(kept.unit.first.segment + "-" + kept.unit.second.segment + " " + kept.type, "1-1 E");
  EXPECT_EQ(kept.forward, (std::vector<std::size_t>{0, 2}));
  EXPECT_EQ(kept.backward, (std::vector<std::size_t>{1}));
  EXPECT_EQ(kept.kept, Direction::Forward);
  const DirectionSplit& even = consensus.splits[1];
  EXPECT_EQ(even.type, "C");
  EXPECT_EQ(even.forward, (std::vector<std::size_t>{0, 1}));
  EXPECT_EQ(even.backward, (std::vector<std::size_t>{2, 3}));
  EXPECT_FALSE(even.kept);
}

TEST(unrecordedCandidates, TheCandidateUnitRuleOnSmallCases) {
  // At threshold 0.5 without a lexicon the candidates are one 1 - two 1 and one 1 - two 3
  // (Dice 2/3) and one 2 - two 2 (Dice 1); segment 3 of one.seg shares no word.
  SegmentTable one, two;
  for (const char* segment : {"sol mar", "lua rio", "pedra"}) one.append(segment);
  for (const char* segment : {"sol", "lua rio", "mar"}) two.append(segment);
  const PassResult pass = FindCandidatePairs(one, two, StopWordList(), LemmaDictionary(), 0.5);
  ASSERT_EQ(pass.candidates.size(), 3);

  struct Case {
    const char* name;
    std::vector<Rec> first, second;
    std::size_t unrecorded, units;
    // Judge 1's and judge 2's categories on every unit, for the alpha worked out pair by pair.
    std::vector<std::vector<int>> ratings;
  };
  const std::vector<Case> cases = {
      {"no record: every candidate a unit of no relation", {}, {}, 3, 3, {{0, 0}, {0, 0}, {0, 0}}},
      {"one judge on a candidate", {{"one.seg", "1", "two.seg", "1", "E"}}, {}, 2, 3, {{1, 0}, {0, 0}, {0, 0}}},
      {"recorded backward, still that candidate",
       {{"two.seg", "3", "one.seg", "1", "E"}},
       {{"one.seg", "1", "two.seg", "3", "E"}},
       2,
       3,
       {{1, 1}, {0, 0}, {0, 0}}},
      {"a pair that is no candidate is a unit too",
       {{"one.seg", "3", "two.seg", "1", "E"}},
       {{"one.seg", "2", "two.seg", "2", "S"}},
       2,
       4,
       {{1, 0}, {0, 2}, {0, 0}, {0, 0}}},
      {"another document pair takes no candidate",
       {{"one.seg", "1", "other.seg", "1", "E"}},
       {{"one.seg", "1", "other.seg", "1", "S"}},
       3,
       4,
       {{1, 2}, {0, 0}, {0, 0}, {0, 0}}},
  };
  for (const Case& c : cases) {
    const std::vector<RelationsText> judges = {judge(c.first), judge(c.second)};
    const JudgeComparison comparison(judges);
    const std::size_t unrecorded = unrecordedCandidates(comparison, "one.seg", "two.seg", pass.candidates);
    EXPECT_EQ(unrecorded, c.unrecorded) << c.name;
    EXPECT_EQ(unrecordedCandidatePairs(comparison, "one.seg", "two.seg", pass.candidates).size(), c.unrecorded)
        << c.name;
    const AgreementFigures figures = comparison.figures(unrecorded);
    EXPECT_EQ(figures.anyType.units, c.units) << c.name;
    ASSERT_EQ(figures.coverage.size(), 2u);
    EXPECT_EQ(figures.coverage[0].units, c.units) << c.name;
    for (const AgreementRow& row : figures.types) EXPECT_EQ(row.units, c.units) << c.name << " " << row.type;
    ASSERT_EQ(c.ratings.size(), c.units) << c.name;
    const std::optional<double> alpha = alphaByPairs(c.ratings);
    ASSERT_EQ(figures.anyType.alpha.has_value(), alpha.has_value()) << c.name;
    if (alpha) {
      EXPECT_NEAR(*figures.anyType.alpha, *alpha, 1e-12) << c.name;
    }
    std::size_t same = 0;
    for (const auto& unit : c.ratings) same += unit[0] == unit[1];
    ASSERT_EQ(figures.judgePairs.size(), 1u);
    EXPECT_DOUBLE_EQ(figures.judgePairs[0].cohen.observed.value(),
                     static_cast<double>(same) / static_cast<double>(c.units))
        << c.name;
    EXPECT_DOUBLE_EQ(figures.anyType.fleiss.observed.value(), static_cast<double>(same) / static_cast<double>(c.units))
        << c.name;
  }
}

}  // namespace
}  // namespace velnor