// The agreement figures written out: numbers, escapes, and the table, CSV and JSON of a small
// comparison with names that need care.
#include "core/agreement/agreementreport.h"

#include <gtest/gtest.h>

#include <vector>

namespace velnor {
namespace {

// A missing figure prints as n/a. A negative figure that rounds to zero loses its minus sign, so
// -0.0001 and -0.0 both give 0.000, while -1/14 = -0.0714... keeps its sign as -0.071.
TEST(figureText, ThreeDecimalsOrNotApplicable) {
  const std::vector<std::pair<std::optional<double>, std::string>> cases = {
      {4.0 / 9, "0.444"}, {-1.0 / 14, "-0.071"}, {1.0, "1.000"},   {0.0, "0.000"},        {-0.0001, "0.000"},
      {-0.0, "0.000"},    {2.0 / 3, "0.667"},    {-1.0, "-1.000"}, {std::nullopt, "n/a"},
  };
  for (const auto& [figure, text] : cases) EXPECT_EQ(figureText(figure), text) << text;
  // The four-decimal form follows the same rules one place further: 113/152 = 0.74342... gives
  // 0.7434, and -0.00004 rounds to zero and drops its sign.
  const std::vector<std::pair<std::optional<double>, std::string>> four = {
      {113.0 / 152, "0.7434"}, {-0.00004, "0.0000"}, {-1.0 / 3, "-0.3333"}, {std::nullopt, "n/a"}};
  for (const auto& [figure, text] : four) EXPECT_EQ(figureText4(figure), text) << text;
}

TEST(jsonString, EscapesQuotesBackslashesAndControlCharacters) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"plain", "\"plain\""},
      {"say \"hi\"", "\"say \\\"hi\\\"\""},
      {"C:\\corpus", "\"C:\\\\corpus\""},
      {"a\r\nb\tc", "\"a\\r\\nb\\tc\""},
      {std::string("\x01\x1F\b\f", 4), "\"\\u0001\\u001f\\b\\f\""},
      {"Elabora\xC3\xA7\xC3\xA3o \x7F", "\"Elabora\xC3\xA7\xC3\xA3o \x7F\""},  // UTF-8 and DEL as they stand
      {"", "\"\""},
  };
  for (const auto& [text, json] : cases) EXPECT_EQ(jsonString(text), json) << text;
}

// A comma, a quote, a CR or an LF is enough to have the whole field quoted. Quotes inside are
// doubled, but line breaks stay as raw characters between the quotes, unlike in jsonString. A
// leading minus needs no quoting, so negative figures stay plain numbers.
TEST(csvField, QuotesOnlyWhatNeedsIt) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"Elaboration", "Elaboration"},
      {"-0.333", "-0.333"},
      {"a, b", "\"a, b\""},
      {"say \"hi\"", "\"say \"\"hi\"\"\""},
      {"two\nlines", "\"two\nlines\""},
      {"cr\r", "\"cr\r\""},
      {"", ""},
  };
  for (const auto& [text, field] : cases) EXPECT_EQ(csvField(text), field) << text;
}

// The encoding passed in decides how the bytes are read, not what they look like. Under
// Windows-1252 the byte E7 becomes C3 A7 and 80, the euro sign, becomes E2 82 AC; the pair C3 A9
// is two characters there and so grows to four bytes.
TEST(Utf8Text, ConvertsWindows1252AndKeepsValidUtf8) {
  EXPECT_EQ(Utf8Text("Elabora\xE7\xE3o \x80", TextEncoding::Windows1252), "Elabora\xC3\xA7\xC3\xA3o \xE2\x82\xAC");
  EXPECT_EQ(Utf8Text("Elabora\xC3\xA7\xC3\xA3o", TextEncoding::Utf8), "Elabora\xC3\xA7\xC3\xA3o");
  // Bytes that are no UTF-8 (a file name in Windows-1252) come out as valid UTF-8 all the same.
  EXPECT_EQ(Utf8Text("s\xE3o.qor", TextEncoding::Utf8), "s\xC3\xA3o.qor");
  // Windows-1252 that looks like UTF-8 is still converted.
  EXPECT_EQ(Utf8Text("\xC3\xA9", TextEncoding::Windows1252), "\xC3\x83\xC2\xA9");
}

TEST(tieLine, NamesTheUnitTheTypeAndTheDirection) {
  // The ends are given out of order and with a leading zero on purpose: the expected line has
  // one.seg first and 3 for "03", so a unit is the same whichever end is named first.
  UnitRelation tie{Unit::Of(SegmentEnd::Of("two.seg", "7"), SegmentEnd::Of("one.seg", "03")), "Elabora\xE7\xE3o",
                   Direction::Backward};
  EXPECT_EQ(tieLine(tie, TextEncoding::Windows1252), "tie: one.seg 3 - two.seg 7, Elabora\xC3\xA7\xC3\xA3o, backward");
  tie.direction = Direction::Forward;
  // A plain ASCII type has the same bytes in both encodings, so the switch to Utf8 below leaves it
  // unchanged.
  tie.type = "Summary";
  EXPECT_EQ(tieLine(tie, TextEncoding::Utf8), "tie: one.seg 3 - two.seg 7, Summary, forward");
}

TEST(splitLine, NamesTheJudgesOnEachSideAndWhatWasKept) {
  // The two lists hold zero-based indexes into the file names: {0} is ana.qor and {1, 2} are
  // rui.qor and the name with the line break. Index 3, leo.qor, is on neither side and must not
  // appear in the line.
  DirectionSplit split{Unit::Of(SegmentEnd::Of("one.seg", "1"), SegmentEnd::Of("two.seg", "4")),
                       "Elabora\xE7\xE3o",
                       {0},
                       {1, 2},
                       Direction::Backward};
  // The line break inside the third name has to come out as a backslash and an n, or one split
  // would spread over two lines of output.
  const std::vector<std::string> files = {"ana.qor", "rui.qor", "e\nva.qor", "leo.qor"};
  EXPECT_EQ(splitLine(split, files, TextEncoding::Windows1252),
            "split: one.seg 1 - two.seg 4, Elabora\xC3\xA7\xC3\xA3o: forward ana.qor; backward rui.qor, e\\nva.qor; "
            "kept backward");
  // A side without judges reads "nobody", and a split with no kept direction says that both are
  // among the ties.
  split.forward = {};
  split.kept = std::nullopt;
  split.type = "Summary";
  EXPECT_EQ(splitLine(split, files, TextEncoding::Utf8),
            "split: one.seg 1 - two.seg 4, Summary: forward nobody; backward rui.qor, e\\nva.qor; both among the ties");
}

// Two judges in Windows-1252; a type with a comma and one with letters beyond ASCII, a judge's
// name with a backslash, files whose names need quoting.
//   unit       judge 1          judge 2
//   a 1 - b 1  Elaboracao       Elaboracao
//   a 2 - b 2  Cause, result    Elaboracao
// Per type and over sets: P = 1/2, Pe = 10/16, Fleiss = -1/3; Cohen's pe = 1/2, kappa = 0.
AgreementReport smallReport() {
  const std::string elaboration = "Elabora\xE7\xE3o";
  // The second judge names the ends of the second unit in reverse, yet both records count for one
  // unit. The texts also differ in whether a line break follows the last record; each still gives
  // two records and no skipped line.
  const std::vector<RelationsText> judges = {
      parseRelationsText(RelationRecord({"a", "1", "b", "1"}, elaboration, "Ana") + "\r\n" +
                         RelationRecord({"a", "2", "b", "2"}, "Cause, result", "Ana")),
      parseRelationsText(RelationRecord({"a", "1", "b", "1"}, elaboration, "Rui \\ Eva") + "\r\n" +
                         RelationRecord({"b", "2", "a", "2"}, elaboration, "Rui \\ Eva") + "\r\n"),
  };
  const JudgeComparison comparison(judges);
  // File names and judges are matched by position, so the names must be in the order of the vector
  // above.
  return {{"ana, 1.qor", "say \"hi\".qor"}, TextEncoding::Windows1252, comparison.judges(), comparison.figures()};
}

// Padding has to count characters, not bytes. "Cause, result" has 13 characters and gets six
// spaces before its unit count; the accented type has 10 and gets nine. Counted in its 12 bytes,
// it would get only seven and the columns would shift.
TEST(agreementTableText, LinesUpColumnsByCharacters) {
  const std::string elaboration = "Elabora\xC3\xA7\xC3\xA3o";  // 10 characters, 12 bytes
  // Names stand unescaped in the table, and its lines end in a bare \n, where the CSV and JSON use
  // \r\n. In the confusion both units fall in the second column, because judge 2 chose the same
  // type twice, once against each type of judge 1. Only the first unit has one type from both
  // judges, hence direction 1 of 1.
  EXPECT_EQ(agreementTableText(smallReport()),
            "judge  file          records  skipped lines  JUDGE\n"
            "    1  ana, 1.qor          2              0  Ana\n"
            "    2  say \"hi\".qor        2              0  Rui \\ Eva\n"
            "\n"
            "type           units  judge 1  judge 2  observed  Fleiss  Cohen\n"
            "Cause, result      2        1        0     0.500  -0.333  0.000\n" +
                elaboration +
                "         2        1        2     0.500  -0.333  0.000\n"
                "any type           2        2        2     0.500  -0.333  0.000\n"
                "\n"
                "direction: 1.000 (1 of 1 units where every judge recorded the same single type)\n"
                "\n"
                "confusion over the 2 units on which each judge recorded exactly one type (rows: judge 1, columns: "
                "judge 2):\n"
                "               Cause, result  " +
                elaboration +
                "\n"
                "Cause, result              0           1\n" +
                elaboration +
                "                 0           1\n"
                "\n"
                "unit rule: annotated (the segment pairs on which some judge recorded a relation)\n"
                "\n"
                "Krippendorff's alpha (nominal):\n"
                "type           units  alpha\n"
                "Cause, result      2  0.000\n" +
                elaboration +
                "         2  0.000\n"
                "any type           2  0.000\n"
                "\n"
                "Cohen's kappa of each pair of judges, over the sets of types each recorded on a unit:\n"
                "         judge 1  judge 2\n"
                "judge 1        -    0.000\n"
                "judge 2    0.000        -\n"
                "\n"
                "coverage:\n"
                "judge  units  recorded  share  records\n"
                "    1      2         2  1.000        2\n"
                "    2      2         2  1.000        2\n");
}

// The first field tells the kind of row, and the rows after "any type" have their own fields and
// lengths, so a reader can't apply the header to them. The type field stays empty where all types
// are taken together. Per-type agreement has three decimals; alpha, the Cohen pairs and coverage
// have four.
TEST(agreementCsv, OneRowPerTypeThenAnyType) {
  EXPECT_EQ(agreementCsv(smallReport()),
            "row,type,units,\"ana, 1.qor\",\"say \"\"hi\"\".qor\",observed,fleiss,cohen\r\n"
            "type,\"Cause, result\",2,1,0,0.500,-0.333,0.000\r\n"
            "type,Elabora\xC3\xA7\xC3\xA3o,2,1,2,0.500,-0.333,0.000\r\n"
            "any type,,2,2,2,0.500,-0.333,0.000\r\n"
            "unit rule,annotated\r\n"
            "alpha,\"Cause, result\",2,0.0000\r\n"
            "alpha,Elabora\xC3\xA7\xC3\xA3o,2,0.0000\r\n"
            "alpha any type,,2,0.0000\r\n"
            "cohen,1,2,2,0.5000,0.5000,0.0000\r\n"
            "coverage,1,2,2,1.0000,2\r\n"
            "coverage,2,2,2,1.0000,2\r\n");
}

TEST(agreementJson, TheFiguresWithTheirNamesEscaped) {
  // Alpha is 0 because each type has values split 3 to 1 over the four ratings: Do = 2/4 and De =
  // 2 * 3 * 1 / (4 * 3) = 1/2, so 1 - Do/De = 0. Confusion counts are listed row by row, with
  // judge 1 as the rows.
  EXPECT_EQ(
      agreementJson(smallReport()),
      "{\r\n"
      "  \"judges\": [\r\n"
      "    {\"file\": \"ana, 1.qor\", \"names\": [\"Ana\"], \"records\": 2, \"skipped_lines\": 0},\r\n"
      "    {\"file\": \"say \\\"hi\\\".qor\", \"names\": [\"Rui \\\\ Eva\"], \"records\": 2, \"skipped_lines\": 0}\r\n"
      "  ],\r\n"
      "  \"types\": [\r\n"
      "    {\"type\": \"Cause, result\", \"units\": 2, \"counts\": [1, 0], \"observed\": 0.500, \"fleiss\": -0.333, "
      "\"cohen\": 0.000},\r\n"
      "    {\"type\": \"Elabora\xC3\xA7\xC3\xA3o\", \"units\": 2, \"counts\": [1, 2], \"observed\": 0.500, "
      "\"fleiss\": -0.333, \"cohen\": 0.000}\r\n"
      "  ],\r\n"
      "  \"any_type\": {\"units\": 2, \"counts\": [2, 2], \"observed\": 0.500, \"fleiss\": -0.333, \"cohen\": "
      "0.000},\r\n"
      "  \"direction\": {\"units\": 1, \"agreeing\": 1, \"share\": 1.000},\r\n"
      "  \"confusion\": {\"units\": 2, \"types\": [\"Cause, result\", \"Elabora\xC3\xA7\xC3\xA3o\"], "
      "\"counts\": [[0, 1], [0, 1]]},\r\n"
      "  \"unit_rule\": \"annotated\",\r\n"
      "  \"alpha\": {\"types\": [{\"type\": \"Cause, result\", \"units\": 2, \"alpha\": 0.0000}, "
      "{\"type\": \"Elabora\xC3\xA7\xC3\xA3o\", \"units\": 2, \"alpha\": 0.0000}], "
      "\"any_type\": {\"units\": 2, \"alpha\": 0.0000}},\r\n"
      "  \"cohen_pairs\": [\r\n"
      "    {\"judges\": [1, 2], \"units\": 2, \"observed\": 0.5000, \"expected\": 0.5000, \"kappa\": 0.0000}\r\n"
      "  ],\r\n"
      "  \"coverage\": [\r\n"
      "    {\"judge\": 1, \"units\": 2, \"recorded\": 2, \"share\": 1.0000, \"records\": 2},\r\n"
      "    {\"judge\": 2, \"units\": 2, \"recorded\": 2, \"share\": 1.0000, \"records\": 2}\r\n"
      "  ]\r\n"
      "}\r\n");
}

// With no units every share and kappa is undefined and must not turn into 0. Three judges also
// change the shape of the output: the single Cohen column belongs to two judges and is gone, while
// the pair rows list 1-2, 1-3 and 2-3.
TEST(AgreementReport, UndefinedFiguresWithoutAnyRecord) {
  // Three default-constructed texts stand for judges whose files hold no records.
  const std::vector<RelationsText> judges(3);
  const JudgeComparison comparison(judges);
  const AgreementReport report{{"a", "b", "c"}, TextEncoding::Windows1252, comparison.judges(), comparison.figures()};
  EXPECT_EQ(agreementCsv(report),
            "row,type,units,a,b,c,observed,fleiss\r\nany type,,0,0,0,0,n/a,n/a\r\n"
            "unit rule,annotated\r\nalpha any type,,0,n/a\r\n"
            "cohen,1,2,0,n/a,n/a,n/a\r\ncohen,1,3,0,n/a,n/a,n/a\r\ncohen,2,3,0,n/a,n/a,n/a\r\n"
            "coverage,1,0,0,n/a,0\r\ncoverage,2,0,0,n/a,0\r\ncoverage,3,0,0,n/a,0\r\n");
  // An undefined figure is null here, where the CSV writes n/a, so that the field stays valid
  // JSON. The confusion and the "cohen" key are left out altogether rather than set to null.
  EXPECT_EQ(agreementJson(report),
            "{\r\n  \"judges\": [\r\n"
            "    {\"file\": \"a\", \"names\": [], \"records\": 0, \"skipped_lines\": 0},\r\n"
            "    {\"file\": \"b\", \"names\": [], \"records\": 0, \"skipped_lines\": 0},\r\n"
            "    {\"file\": \"c\", \"names\": [], \"records\": 0, \"skipped_lines\": 0}\r\n"
            "  ],\r\n  \"types\": [],\r\n"
            "  \"any_type\": {\"units\": 0, \"counts\": [0, 0, 0], \"observed\": null, \"fleiss\": null},\r\n"
            "  \"direction\": {\"units\": 0, \"agreeing\": 0, \"share\": null},\r\n"
            "  \"unit_rule\": \"annotated\",\r\n"
            "  \"alpha\": {\"types\": [], \"any_type\": {\"units\": 0, \"alpha\": null}},\r\n"
            "  \"cohen_pairs\": [\r\n"
            "    {\"judges\": [1, 2], \"units\": 0, \"observed\": null, \"expected\": null, \"kappa\": null},\r\n"
            "    {\"judges\": [1, 3], \"units\": 0, \"observed\": null, \"expected\": null, \"kappa\": null},\r\n"
            "    {\"judges\": [2, 3], \"units\": 0, \"observed\": null, \"expected\": null, \"kappa\": null}\r\n"
            "  ],\r\n"
            "  \"coverage\": [\r\n"
            "    {\"judge\": 1, \"units\": 0, \"recorded\": 0, \"share\": null, \"records\": 0},\r\n"
            "    {\"judge\": 2, \"units\": 0, \"recorded\": 0, \"share\": null, \"records\": 0},\r\n"
            "    {\"judge\": 3, \"units\": 0, \"recorded\": 0, \"share\": null, \"records\": 0}\r\n"
            "  ]\r\n}\r\n");
  // Only the start of the direction line is looked for, so the rest of the table's layout for an
  // empty comparison is not pinned down here.
  EXPECT_NE(agreementTableText(report).find("direction: n/a (0 of 0 units"), std::string::npos);
}

}  // namespace
}  // namespace velnor
