/*
 * Turns finished agreement figures into output strings: a plain text table, a CSV and a JSON
 * document for a whole report, CSV rows for single units, and one-line messages for ties and
 * direction splits. Values from the judges' texts pass through Utf8Text first and then through the
 * escaping of their target, csvField or jsonString, while the text table aligns them with
 * columnsText. No state is kept between calls, and nothing is computed anew except widths and
 * layout. Judges are matched by index, so the report's files, judge summaries and figures must
 * share one judge order; the output numbers judges from 1.
 */
#include "core/agreement/agreementreport.h"

#include <cstdio>

#include "core/text/cp1252.h"
#include "core/text/encoding.h"

namespace velnor {

// The text table and the JSON both ask this, so they switch from matrix to cell list at the same
// number of types. The limit itself still counts as a matrix.
bool confusionAsMatrix(const ConfusionTable& confusion) { return confusion.types.size() <= kConfusionMatrixTypes; }

// The fallback is decided for each string: in a UTF-8 report a value that is not valid UTF-8 is
// read as Windows-1252 instead of being passed on broken. A lone byte E9, for instance, comes out
// as the two bytes of "é".
std::string Utf8Text(std::string_view text, TextEncoding encoding) {
  if (isUtf8(encoding) && isValidUtf8(text)) return std::string(text);
  return cp1252ToUtf8(text);
}

// Makes a file name fit on one line of a table, message or CSV header by writing control
// characters as visible escapes. The backslash is doubled so the result stays unambiguous: a name
// holding a real line break gives a\nb, while one holding a backslash and an n gives a\\nb.
std::string fileNameText(std::string_view name) {
  const std::string utf8 = Utf8Text(name, TextEncoding::Utf8);
  std::string out;
  out.reserve(utf8.size());
  char escaped[8];
  for (std::size_t k = 0; k < utf8.size(); ++k) {
    const auto c = static_cast<unsigned char>(utf8[k]);
    // The control characters U+0080 to U+009F are C2 80 to C2 9F in UTF-8. The length is tested
    // before the next byte is read, and C2 A0 upwards is ordinary text that must pass unchanged.
    const bool c1 = c == 0xC2 && k + 1 < utf8.size() && static_cast<unsigned char>(utf8[k + 1]) < 0xA0;
    if (c == '\\') {
      out += "\\\\";
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '\r') {
      out += "\\r";
    } else if (c == '\t') {
      out += "\\t";
    } else if (c < 0x20 || c == 0x7F) {
      std::snprintf(escaped, sizeof escaped, "\\x%02X", c);
      out += escaped;
    } else if (c1) {
      std::snprintf(escaped, sizeof escaped, "\\u%04X", static_cast<unsigned char>(utf8[++k]));
      out += escaped;
    } else {
      out += utf8[k];
    }
  }
  return out;
}

std::string figureText(std::optional<double> figure) {
  if (!figure) return "n/a";
  char text[64];
  std::snprintf(text, sizeof text, "%.3f", *figure);
  const std::string written = text;
  return written == "-0.000" ? "0.000" : written;
}

// The four-decimal counterpart of figureText, with the same treatment of missing figures and
// negative zero. The CSV and JSON use it for alpha, the pairs of judges and coverage; their
// observed, Fleiss and per-row Cohen figures keep three decimals.
std::string figureText4(std::optional<double> figure) {
  if (!figure) return "n/a";
  char text[64];
  std::snprintf(text, sizeof text, "%.4f", *figure);
  const std::string written = text;
  return written == "-0.0000" ? "0.0000" : written;
}

// The name goes into the text table, the CSV and the JSON; the explanation appears in the text
// table alone.
UnitRule annotatedUnitRule() { return {"annotated", "the segment pairs on which some judge recorded a relation"}; }

// Expects UTF-8 and returns the value with its surrounding quotes. Bytes from 0x80 upwards are
// copied as they are, so a caller holding Windows-1252 text must convert it with Utf8Text first.
std::string jsonString(std::string_view utf8) {
  std::string out = "\"";
  for (char c : utf8) {
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\b':
        out += "\\b";
        break;
      case '\f':
        out += "\\f";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      default:
        // The cast matters where char is signed: byte C3 would be -61 there, count as below 0x20,
        // and be escaped as if it were a control character.
        if (static_cast<unsigned char>(c) < 0x20) {
          char escaped[8];
          std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned>(c));
          out += escaped;
        } else {
          out += c;
        }
    }
  }
  return out + "\"";
}

// Quotes a field only when it holds a comma, a quote, CR or LF, and doubles the quotes inside: a"b
// becomes "a""b". It must be given the whole field, since quoting a part of one would break the
// column.
std::string csvField(std::string_view text) {
  if (text.find_first_of(",\"\r\n") == std::string_view::npos) return std::string(text);
  std::string out = "\"";
  for (char c : text) {
    if (c == '"') out += '"';
    out += c;
  }
  return out + "\"";
}

// Gives four columns for the two ends, one per file and the status. unitsCsvRow and
// unitsCsvEmptyRow must be used with the same number of judges, in the order of these files, or
// their cells fall under the wrong headings.
std::string unitsCsvHeader(const std::vector<std::string>& files) {
  std::string csv = "document 1,segment 1,document 2,segment 2";
  for (const std::string& file : files) csv += "," + csvField(fileNameText(file));
  return csv + ",status\r\n";
}

// The order of the tests matters: recordsDiffer is also true when the types differ, so asking it
// first would report those units as a difference of direction.
std::string unitStatus(const JudgeComparison& comparison, std::size_t unit) {
  if (comparison.typesDiffer(unit)) return "types differ";
  return comparison.recordsDiffer(unit) ? "direction differs" : "agree";
}

namespace {

// The four fields of a unit's two ends.
std::string unitFields(const Unit& u, TextEncoding encoding) {
  // The segment's text is used and not its number, because an end whose segment is no number has 0
  // there. No comma follows the last field; the callers add it.
  return csvField(Utf8Text(u.first.document, encoding)) + "," + csvField(Utf8Text(u.first.segment, encoding)) + "," +
         csvField(Utf8Text(u.second.document, encoding)) + "," + csvField(Utf8Text(u.second.segment, encoding));
}

}  // namespace

// The row of a unit on which no judge recorded anything, which counts as agreement. Each comma
// opens one empty judge cell: with two judges the row reads a,1,b,2,,,agree, which is seven fields
// like the header's 4 + 2 + 1.
std::string unitsCsvEmptyRow(const Unit& unit, std::size_t judges, TextEncoding encoding) {
  return unitFields(unit, encoding) + std::string(judges, ',') + ",agree\r\n";
}

// A judge's types share one cell, separated by "; ", each followed by its direction, as in "Cause
// forward; Contrast both". A judge who recorded nothing on the unit gets an empty cell.
std::string unitsCsvRow(const JudgeComparison& comparison, std::size_t unit, TextEncoding encoding) {
  std::string row = unitFields(comparison.unit(unit), encoding);
  for (std::size_t j = 0; j < comparison.judgeCount(); ++j) {
    std::string cell;
    for (const RecordedType& r : comparison.recorded(unit, j)) {
      if (!cell.empty()) cell += "; ";
      cell += Utf8Text(comparison.types()[r.type], encoding) + (r.forward && r.backward ? " both"
                                                                : r.forward             ? " forward"
                                                                                        : " backward");
    }
    // Quoting comes after joining, so a comma inside a type name quotes the complete cell and does
    // not split it.
    row += "," + csvField(cell);
  }
  return row + "," + unitStatus(comparison, unit) + "\r\n";
}

// The ends appear in unit order, not as source and target. The direction at the end tells which is
// the source: the first end named for "forward", the second for "backward".
std::string tieLine(const UnitRelation& tie, TextEncoding encoding) {
  auto end = [&](const SegmentEnd& e) { return Utf8Text(e.document, encoding) + " " + Utf8Text(e.segment, encoding); };
  return "tie: " + end(tie.unit.first) + " - " + end(tie.unit.second) + ", " + Utf8Text(tie.type, encoding) + ", " +
         (tie.direction == Direction::Forward ? "forward" : "backward");
}

// The split's judge indexes select names from files, which therefore needs an entry for each judge
// of the comparison. Example with five judges: two recorded forward and one backward, so three
// have the type but neither direction reaches more than half; the line ends "forward a, b;
// backward c; kept forward". With equal sides nothing is kept and the line ends "both among the
// ties".
std::string splitLine(const DirectionSplit& split, const std::vector<std::string>& files, TextEncoding encoding) {
  auto end = [&](const SegmentEnd& e) { return Utf8Text(e.document, encoding) + " " + Utf8Text(e.segment, encoding); };
  auto judges = [&](const std::vector<std::size_t>& side) {
    std::string text;
    for (std::size_t j : side) text += (text.empty() ? "" : ", ") + fileNameText(files[j]);
    return text.empty() ? std::string("nobody") : text;
  };
  std::string line = "split: " + end(split.unit.first) + " - " + end(split.unit.second) + ", " +
                     Utf8Text(split.type, encoding) + ": forward " + judges(split.forward) + "; backward " +
                     judges(split.backward) + "; ";
  if (!split.kept) return line + "both among the ties";
  return line + "kept " + (*split.kept == Direction::Forward ? "forward" : "backward");
}

// Works in two passes, because a cell can be padded only once the widest cell of its column is
// known. Rows may differ in length, and columns beyond the end of alignRight are aligned left.
// Cells must already be UTF-8, and widths come from displayWidth, not from the byte count, which
// would misalign non-ASCII text.
std::string columnsText(const std::vector<std::vector<std::string>>& rows, const std::vector<bool>& alignRight) {
  auto width = [](const std::string& cell) { return displayWidth(cell); };
  std::vector<std::size_t> widths;
  for (const auto& row : rows)
    for (std::size_t c = 0; c < row.size(); ++c) {
      // Adding one entry is enough, since c rises by one from 0 and the earlier columns already
      // have theirs.
      if (widths.size() <= c) widths.push_back(0);
      widths[c] = std::max(widths[c], width(row[c]));
    }
  std::string text;
  for (const auto& row : rows) {
    std::string line;
    for (std::size_t c = 0; c < row.size(); ++c) {
      // The subtraction cannot wrap below zero, because the first pass made widths[c] the maximum
      // over these same cells.
      const std::string padding(widths[c] - width(row[c]), ' ');
      if (c > 0) line += "  ";
      const bool right = c < alignRight.size() && alignRight[c];
      line += right ? padding + row[c] : row[c] + padding;
    }
    // Removes the padding after the last cell. For a line of blanks find_last_not_of returns npos,
    // npos + 1 wraps to 0, and the entire line is erased as intended.
    line.erase(line.find_last_not_of(' ') + 1);
    text += line + "\n";
  }
  return text;
}

namespace {

std::string joined(const std::vector<std::string>& names, TextEncoding encoding, std::string_view separator) {
  std::string text;
  for (const std::string& name : names) {
    if (!text.empty()) text += separator;
    text += Utf8Text(name, encoding);
  }
  return text;
}

// The cells of a row after its label: units, each judge's count, observed, Fleiss, [Cohen].
std::vector<std::string> figureCells(const AgreementRow& row) {
  // The text table and the CSV both append these cells under headers they build themselves, so a
  // change in order or number here needs the same change in both headers.
  std::vector<std::string> cells = {std::to_string(row.units)};
  for (std::size_t count : row.judgeCounts) cells.push_back(std::to_string(count));
  cells.push_back(figureText(row.fleiss.observed));
  cells.push_back(figureText(row.fleiss.kappa));
  if (row.cohen) cells.push_back(figureText(row.cohen->kappa));
  return cells;
}

// Headers get their Cohen column by this test, while figureCells goes by whether row.cohen is set.
// The two agree as long as the figures fill cohen for exactly two judges.
bool twoJudges(const AgreementReport& report) { return report.judges.size() == 2; }

}  // namespace

// Builds the sections one after another, each as rows of cells laid out by its own columnsText
// call, so column widths are independent between sections. report.files must have a name for each
// entry in report.judges.
std::string agreementTableText(const AgreementReport& report) {
  const std::size_t n = report.judges.size();
  std::vector<std::vector<std::string>> judges = {{"judge", "file", "records", "skipped lines", "JUDGE"}};
  for (std::size_t j = 0; j < n; ++j)
    judges.push_back({std::to_string(j + 1), fileNameText(report.files[j]), std::to_string(report.judges[j].records),
                      std::to_string(report.judges[j].skippedLines),
                      joined(report.judges[j].names, report.encoding, ", ")});
  std::string text = columnsText(judges, {true, false, true, true, false});

  std::vector<std::string> header = {"type", "units"};
  for (std::size_t j = 0; j < n; ++j) header.push_back("judge " + std::to_string(j + 1));
  header.insert(header.end(), {"observed", "Fleiss"});
  if (twoJudges(report)) header.push_back("Cohen");
  std::vector<std::vector<std::string>> rows = {header};
  // The label is passed separately because the "any type" row carries an empty type.
  auto addRow = [&](std::string label, const AgreementRow& row) {
    std::vector<std::string> cells = {std::move(label)};
    for (std::string& cell : figureCells(row)) cells.push_back(std::move(cell));
    rows.push_back(std::move(cells));
  };
  for (const AgreementRow& row : report.figures.types) addRow(Utf8Text(row.type, report.encoding), row);
  addRow("any type", report.figures.anyType);
  // Sized from the finished header, so the optional Cohen column is right-aligned like the other
  // numbers; only the label column stays left.
  std::vector<bool> right(header.size(), true);
  right[0] = false;
  text += "\n" + columnsText(rows, right);

  const DirectionAgreement& direction = report.figures.direction;
  text += "\ndirection: " + figureText(direction.share) + " (" + std::to_string(direction.agreeing) + " of " +
          std::to_string(direction.units) + " units where every judge recorded the same single type)\n";

  // Absent unless there are two judges, in which case the section is left out altogether. A table
  // that exists but has no units gets a sentence instead of an empty grid.
  if (const auto& confusion = report.figures.confusion) {
    if (confusion->units == 0) {
      text += "\nconfusion: no unit on which each judge recorded exactly one type\n";
    } else if (confusionAsMatrix(*confusion)) {
      text += "\nconfusion over the " + std::to_string(confusion->units) +
              " units on which each judge recorded exactly one type (rows: judge 1, columns: judge 2):\n";
      std::vector<std::vector<std::string>> table = {{""}};
      for (const std::string& type : confusion->types) table[0].push_back(Utf8Text(type, report.encoding));
      // The cells are sorted by row, then column, which is the order the loops visit the grid, so
      // one running index replaces a search per cell. With two types and the cells (0,0)=3 and
      // (1,0)=2, the rows print 3 0 and 2 0. If the sort order were broken, the index would stick
      // at the misplaced cell and the remaining positions would print 0.
      std::size_t cell = 0;
      for (std::size_t a = 0; a < confusion->types.size(); ++a) {
        table.push_back({Utf8Text(confusion->types[a], report.encoding)});
        for (std::size_t b = 0; b < confusion->types.size(); ++b) {
          const bool filled =
              cell < confusion->cells.size() && confusion->cells[cell].row == a && confusion->cells[cell].column == b;
          // The index advances only when its cell has been printed; otherwise the cell waits for
          // its own position and 0 is printed.
          table.back().push_back(std::to_string(filled ? confusion->cells[cell++].units : 0));
        }
      }
      std::vector<bool> numbers(table[0].size(), true);
      numbers[0] = false;
      text += columnsText(table, numbers);
    } else {
      // With many types a square grid would be mostly zeros and too wide to read, so just the
      // pairs that occur are listed.
      text += "\nconfusion over the " + std::to_string(confusion->units) +
              " units on which each judge recorded exactly one type, " + std::to_string(confusion->types.size()) +
              " types: the " + std::to_string(confusion->cells.size()) + " pairs of types that are not zero:\n";
      std::vector<std::vector<std::string>> table = {{"judge 1", "judge 2", "units"}};
      for (const ConfusionCell& cell : confusion->cells)
        table.push_back({Utf8Text(confusion->types[cell.row], report.encoding),
                         Utf8Text(confusion->types[cell.column], report.encoding), std::to_string(cell.units)});
      text += columnsText(table, {false, false, true});
    }
  }

  text += "\nunit rule: " + report.unitRule.name + " (" + report.unitRule.text + ")\n";
  text += "\nKrippendorff's alpha (nominal):\n";
  std::vector<std::vector<std::string>> alphas = {{"type", "units", "alpha"}};
  for (const AgreementRow& row : report.figures.types)
    alphas.push_back({Utf8Text(row.type, report.encoding), std::to_string(row.units), figureText(row.alpha)});
  alphas.push_back(
      {"any type", std::to_string(report.figures.anyType.units), figureText(report.figures.anyType.alpha)});
  text += columnsText(alphas, {false, true, true});

  text += "\nCohen's kappa of each pair of judges, over the sets of types each recorded on a unit:\n";
  std::vector<std::vector<std::string>> matrix = {{""}};
  for (std::size_t j = 0; j < n; ++j) {
    matrix[0].push_back("judge " + std::to_string(j + 1));
    matrix.push_back({"judge " + std::to_string(j + 1)});
    // Keeps the label and adds n dashes. The pairs have first < second, so the diagonal is not
    // overwritten and keeps its dash.
    matrix.back().resize(n + 1, "-");
  }
  // Each pair is listed once but fills two mirrored places, since Cohen's kappa does not change
  // when the raters are swapped. The + 1 skips the label row and column: pair (0, 2) lands in row
  // 1, column 3 and in row 3, column 1.
  for (const JudgePairAgreement& pair : report.figures.judgePairs) {
    const std::string figure = figureText(pair.cohen.kappa);
    matrix[pair.first + 1][pair.second + 1] = figure;
    matrix[pair.second + 1][pair.first + 1] = figure;
  }
  std::vector<bool> numbers(n + 1, true);
  numbers[0] = false;
  text += columnsText(matrix, numbers);

  text += "\ncoverage:\n";
  std::vector<std::vector<std::string>> coverage = {{"judge", "units", "recorded", "share", "records"}};
  for (std::size_t j = 0; j < report.figures.coverage.size(); ++j) {
    const JudgeCoverage& c = report.figures.coverage[j];
    coverage.push_back({std::to_string(j + 1), std::to_string(c.units), std::to_string(c.recorded), figureText(c.share),
                        std::to_string(c.records)});
  }
  text += columnsText(coverage, std::vector<bool>(5, true));
  return text;
}

// The first field of each line names its kind. The header describes the "type" and "any type"
// lines; the kinds after them have their own columns, so a reader must choose the layout by the
// first field. For example, cohen,1,2,40,0.8000,0.5000,0.6000 gives judges 1 and 2, 40 units,
// observed, expected, and kappa as (0.8 - 0.5) / (1 - 0.5).
std::string agreementCsv(const AgreementReport& report) {
  std::string csv = "row,type,units";
  for (const std::string& file : report.files) csv += "," + csvField(fileNameText(file));
  csv += ",observed,fleiss";
  if (twoJudges(report)) csv += ",cohen";
  csv += "\r\n";
  auto addRow = [&](std::string_view label, const AgreementRow& row) {
    csv += std::string(label) + "," + csvField(Utf8Text(row.type, report.encoding));
    // These cells hold only digits, a sign, a point or "n/a", so they need no quoting.
    for (const std::string& cell : figureCells(row)) csv += "," + cell;
    csv += "\r\n";
  };
  for (const AgreementRow& row : report.figures.types) addRow("type", row);
  addRow("any type", report.figures.anyType);

  csv += "unit rule," + csvField(report.unitRule.name) + "\r\n";
  for (const AgreementRow& row : report.figures.types)
    csv += "alpha," + csvField(Utf8Text(row.type, report.encoding)) + "," + std::to_string(row.units) + "," +
           figureText4(row.alpha) + "\r\n";
  // The doubled comma leaves the type field empty, which keeps the units in the third field as in
  // the "alpha" lines.
  csv += "alpha any type,," + std::to_string(report.figures.anyType.units) + "," +
         figureText4(report.figures.anyType.alpha) + "\r\n";
  for (const JudgePairAgreement& pair : report.figures.judgePairs)
    csv += "cohen," + std::to_string(pair.first + 1) + "," + std::to_string(pair.second + 1) + "," +
           std::to_string(pair.units) + "," + figureText4(pair.cohen.observed) + "," +
           figureText4(pair.cohen.expected) + "," + figureText4(pair.cohen.kappa) + "\r\n";
  for (std::size_t j = 0; j < report.figures.coverage.size(); ++j) {
    const JudgeCoverage& c = report.figures.coverage[j];
    csv += "coverage," + std::to_string(j + 1) + "," + std::to_string(c.units) + "," + std::to_string(c.recorded) +
           "," + figureText4(c.share) + "," + std::to_string(c.records) + "\r\n";
  }
  return csv;
}

namespace {

// A missing figure has to become null here, because the bare n/a of figureText is not valid JSON.
std::string jsonFigure(std::optional<double> figure) { return figure ? figureText(figure) : "null"; }
std::string jsonFigure4(std::optional<double> figure) { return figure ? figureText4(figure) : "null"; }

std::string jsonCounts(const std::vector<std::size_t>& counts) {
  std::string text = "[";
  for (std::size_t k = 0; k < counts.size(); ++k) text += (k ? ", " : "") + std::to_string(counts[k]);
  return text + "]";
}

std::string jsonStrings(const std::vector<std::string>& strings, TextEncoding encoding) {
  std::string text = "[";
  for (std::size_t k = 0; k < strings.size(); ++k) text += (k ? ", " : "") + jsonString(Utf8Text(strings[k], encoding));
  return text + "]";
}

// The members of a row after its type, on one line.
std::string jsonRowFigures(const AgreementRow& row) {
  // Returns members without braces, so the caller can put a type before them or wrap them alone.
  // The "cohen" member is missing when the row has no Cohen figures, and null when it has them but
  // the kappa is undefined.
  std::string text = "\"units\": " + std::to_string(row.units) + ", \"counts\": " + jsonCounts(row.judgeCounts) +
                     ", \"observed\": " + jsonFigure(row.fleiss.observed) +
                     ", \"fleiss\": " + jsonFigure(row.fleiss.kappa);
  if (row.cohen) text += ", \"cohen\": " + jsonFigure(row.cohen->kappa);
  return text;
}

}  // namespace

// The text is assembled by hand, so the commas follow a pattern: a list element writes the comma
// before itself unless it is the first, which leaves none after the last.
std::string agreementJson(const AgreementReport& report) {
  const char* const br = "\r\n";
  std::string json = std::string("{") + br + "  \"judges\": [";
  for (std::size_t j = 0; j < report.judges.size(); ++j) {
    const JudgeSummary& judge = report.judges[j];
    // The file name skips fileNameText on purpose of form: jsonString escapes control characters
    // itself, and a backslash escaped by both would come out as four.
    json += (j ? "," : "") + std::string(br) +
            "    {\"file\": " + jsonString(Utf8Text(report.files[j], TextEncoding::Utf8)) +
            ", \"names\": " + jsonStrings(judge.names, report.encoding) +
            ", \"records\": " + std::to_string(judge.records) +
            ", \"skipped_lines\": " + std::to_string(judge.skippedLines) + "}";
  }
  json += std::string(br) + "  ]," + br + "  \"types\": [";
  const auto& types = report.figures.types;
  for (std::size_t t = 0; t < types.size(); ++t)
    json += (t ? "," : "") + std::string(br) +
            "    {\"type\": " + jsonString(Utf8Text(types[t].type, report.encoding)) + ", " + jsonRowFigures(types[t]) +
            "}";
  json += (types.empty() ? "]," : std::string(br) + "  ],") + br;
  json += "  \"any_type\": {" + jsonRowFigures(report.figures.anyType) + "}," + br;
  const DirectionAgreement& direction = report.figures.direction;
  // No comma is written here, because the confusion member that may come next is optional;
  // whichever member follows starts with its own.
  json += "  \"direction\": {\"units\": " + std::to_string(direction.units) +
          ", \"agreeing\": " + std::to_string(direction.agreeing) + ", \"share\": " + jsonFigure(direction.share) + "}";
  if (const auto& confusion = report.figures.confusion) {
    json += std::string(",") + br + "  \"confusion\": {\"units\": " + std::to_string(confusion->units) +
            ", \"types\": " + jsonStrings(confusion->types, report.encoding);
    // The key tells a reader which form is used: "counts" holds one full row per type, "cells"
    // holds triples of row, column and units. Row and column are indexes from 0 into "types",
    // unlike the judge numbers elsewhere, which start at 1.
    if (confusionAsMatrix(*confusion)) {
      json += ", \"counts\": [";
      for (std::size_t a = 0; a < confusion->types.size(); ++a) {
        std::vector<std::size_t> counts(confusion->types.size());
        // Cells that are zero are not stored, so the full row is filled by asking count for each
        // position.
        for (std::size_t b = 0; b < counts.size(); ++b) counts[b] = confusion->count(a, b);
        json += (a ? ", " : "") + jsonCounts(counts);
      }
    } else {
      json += ", \"cells\": [";
      for (std::size_t k = 0; k < confusion->cells.size(); ++k) {
        const ConfusionCell& cell = confusion->cells[k];
        json += (k ? ", " : "") + jsonCounts({cell.row, cell.column, cell.units});
      }
    }
    // Closes the array opened by either branch, then the confusion object.
    json += "]}";
  }
  json += std::string(",") + br + "  \"unit_rule\": " + jsonString(report.unitRule.name) + "," + br;
  json += "  \"alpha\": {\"types\": [";
  for (std::size_t t = 0; t < types.size(); ++t)
    json += (t ? ", " : "") + std::string("{\"type\": ") + jsonString(Utf8Text(types[t].type, report.encoding)) +
            ", \"units\": " + std::to_string(types[t].units) + ", \"alpha\": " + jsonFigure4(types[t].alpha) + "}";
  json += "], \"any_type\": {\"units\": " + std::to_string(report.figures.anyType.units) +
          ", \"alpha\": " + jsonFigure4(report.figures.anyType.alpha) + "}}," + br;
  json += "  \"cohen_pairs\": [";
  const auto& pairs = report.figures.judgePairs;
  for (std::size_t k = 0; k < pairs.size(); ++k)
    json += (k ? "," : "") + std::string(br) + "    {\"judges\": [" + std::to_string(pairs[k].first + 1) + ", " +
            std::to_string(pairs[k].second + 1) + "], \"units\": " + std::to_string(pairs[k].units) +
            ", \"observed\": " + jsonFigure4(pairs[k].cohen.observed) +
            ", \"expected\": " + jsonFigure4(pairs[k].cohen.expected) +
            ", \"kappa\": " + jsonFigure4(pairs[k].cohen.kappa) + "}";
  json += (pairs.empty() ? "]," : std::string(br) + "  ],") + br;
  json += "  \"coverage\": [";
  const auto& coverage = report.figures.coverage;
  for (std::size_t j = 0; j < coverage.size(); ++j)
    json += (j ? "," : "") + std::string(br) + "    {\"judge\": " + std::to_string(j + 1) +
            ", \"units\": " + std::to_string(coverage[j].units) +
            ", \"recorded\": " + std::to_string(coverage[j].recorded) +
            ", \"share\": " + jsonFigure4(coverage[j].share) + ", \"records\": " + std::to_string(coverage[j].records) +
            "}";
  // The last member, so no comma follows its bracket; a member added after it would need one here.
  json += coverage.empty() ? "]" : std::string(br) + "  ]";
  return json + br + "}" + br;
}

}  // namespace velnor
