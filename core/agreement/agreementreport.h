// The agreement figures of a comparison written out: a table for people, CSV for
// spreadsheets, JSON for scripts, and the line that names a tie. All of it UTF-8.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/agreement/agreement.h"
#include "core/text/encoding.h"

namespace velnor {

// Which segment pairs were the units compared: a short name for CSV and JSON, and what it
// means, for people.
struct UnitRule {
  std::string name;
  std::string text;
};

// The default: the pairs on which some judge recorded a relation.
[[nodiscard]] UnitRule annotatedUnitRule();

struct AgreementReport {
  std::vector<std::string> files;                     // the judges' files, as the user named them
  TextEncoding encoding = TextEncoding::Windows1252;  // of the types and JUDGE names below
  std::vector<JudgeSummary> judges;
  AgreementFigures figures;
  UnitRule unitRule = annotatedUnitRule();
};

// A file name for the table and the CSV header, as UTF-8 (see Utf8Text) that a terminal shows
// as it stands: a backslash, a line break, a tab and any other control character (with the
// escape that starts a terminal's sequences) are written escaped: "\\", "\n", "\t", "\x1B",
// "\u009B".
[[nodiscard]] std::string fileNameText(std::string_view name);

// A figure with three decimals and a full stop ("0.733", "-0.250"), "n/a" when it is undefined.
// A figure that rounds to zero is "0.000", never "-0.000".
[[nodiscard]] std::string figureText(std::optional<double> figure);
// The same with four decimals ("0.7434"), as CSV and JSON give the figures added beside the
// kappas.
[[nodiscard]] std::string figureText4(std::optional<double> figure);

// A confusion table of this many types or fewer is written whole, as a matrix; a larger one
// as the list of its cells that are not zero, so that its size follows the units compared.
inline constexpr std::size_t kConfusionMatrixTypes = 20;
[[nodiscard]] bool confusionAsMatrix(const ConfusionTable& confusion);

// The table on standard output: the judges' files, then one row per type and the "any type"
// row, the agreement on direction and, for two judges, the confusion table; then the unit rule,
// Krippendorff's alpha per type and over the type set, the matrix of Cohen's kappas of every
// pair of judges and each judge's coverage. Lines end in LF.
[[nodiscard]] std::string agreementTableText(const AgreementReport& report);

// One header line and one line per type, then the "any type" row; fields quoted where they
// hold a comma, a quote or a line break; lines end in CR LF. Then rows of their own shape, each
// named by its first field: "unit rule,NAME"; "alpha,TYPE,UNITS,ALPHA" per type and "alpha any
// type,,UNITS,ALPHA"; "cohen,JUDGE,JUDGE,UNITS,OBSERVED,EXPECTED,KAPPA" per pair of judges
// (numbered from 1); "coverage,JUDGE,UNITS,RECORDED,SHARE,RECORDS" per judge. Four decimals.
[[nodiscard]] std::string agreementCsv(const AgreementReport& report);

// The same figures and more (the judges' names, the direction, the confusion table) as one
// JSON object; undefined figures are null. Lines end in CR LF. After the kappas' members come
// "unit_rule", "alpha", "cohen_pairs" and "coverage", their figures with four decimals.
[[nodiscard]] std::string agreementJson(const AgreementReport& report);

// The CSV of who said what, one row per unit: the unit's two ends (document and segment each),
// one column per judge and the unit's status. A judge's cell holds each type the judge recorded
// on the unit with its direction ("Elaboration forward", "Summary backward", "E both": forward
// runs from the first end to the second), joined by "; "; empty for no relation. Status:
// "agree", "types differ" (the sets of types are not all the same) or "direction differs".
// Lines end in CR LF.
[[nodiscard]] std::string unitsCsvHeader(const std::vector<std::string>& files);
[[nodiscard]] std::string unitsCsvRow(const JudgeComparison& comparison, std::size_t unit, TextEncoding encoding);
// The row of a unit on which no judge recorded anything (a candidate the unit rule added):
// every judge's cell empty, status "agree".
[[nodiscard]] std::string unitsCsvEmptyRow(const Unit& unit, std::size_t judges, TextEncoding encoding);
// The status of a unit, as unitsCsvRow writes it.
[[nodiscard]] std::string unitStatus(const JudgeComparison& comparison, std::size_t unit);

// "tie: one.seg 3 - two.seg 7, Elaboration, forward": a record half of the judges recorded.
[[nodiscard]] std::string tieLine(const UnitRelation& tie, TextEncoding encoding);

// "split: one.seg 1 - two.seg 1, Elaboration: forward ana.qor, eva.qor; backward rui.qor; kept
// forward" (or "; both among the ties"): a direction split, its judges named by their files.
[[nodiscard]] std::string splitLine(const DirectionSplit& split, const std::vector<std::string>& files,
                                    TextEncoding encoding);

// Columns of cells (UTF-8), two spaces apart, each as wide as its widest cell in characters;
// the columns marked are aligned right. Lines end in LF; none ends in a blank.
[[nodiscard]] std::string columnsText(const std::vector<std::vector<std::string>>& rows,
                                      const std::vector<bool>& alignRight);

// A JSON string literal of UTF-8 text.
[[nodiscard]] std::string jsonString(std::string_view utf8);

// A CSV field: as it stands, or quoted with its quotes doubled where it needs to be.
[[nodiscard]] std::string csvField(std::string_view text);

// Text for the standard streams and the CSV and JSON files: Windows-1252 converted, UTF-8
// as it stands. Bytes that are no valid UTF-8 (such as a file name in another encoding) are
// read as Windows-1252, so the result is always valid UTF-8.
[[nodiscard]] std::string Utf8Text(std::string_view text, TextEncoding encoding);

}  // namespace velnor
