// velnor-agree: how far several judges' relations files agree, and their consensus.
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "core/agreement/agreement.h"
#include "core/agreement/agreementreport.h"
#include "core/common/failure.h"
#include "core/common/resources.h"
#include "core/common/threshold.h"
#include "core/pass/annotationsession.h"
#include "core/pass/candidates.h"
#include "core/relations/judgerecords.h"
#include "core/relations/relations.h"
#include "core/text/textfile.h"
#include "toolsupport.h"

namespace {

// Compares two or more relations files, one per judge, and prints how far they agree. run() checks
// the whole command line, clashes between outputs and inputs included, before it reads a file's
// contents. The records then go into one JudgeComparison, from which the table, the CSV, the JSON,
// the unit rows and the consensus are drawn. With --candidates, the candidate pairs of two texts
// that no judge recorded anything on join as further units. The table is printed first and the
// files are written after it one by one, so a write that fails leaves the earlier ones in place.
const char* const kUsage =
    "usage: velnor-agree [--csv FILE] [--json FILE] [--consensus FILE] QOR1 QOR2 [QOR...]\n"
    "Compares two or more relations files, one per judge, and prints how far the judges agree.\n"
    "  --csv FILE        the figures, one row per relation type, as CSV\n"
    "  --json FILE       the figures as JSON\n"
    "  --consensus FILE  a relations file of the records that more than half of the judges recorded\n"
    "  --units FILE      who said what: one row per unit with each judge's types and directions\n"
    "                    and whether they agree, as CSV\n"
    "  --candidates TEXT1 TEXT2\n"
    "                    the units are the candidate pairs of the two texts as well as the pairs\n"
    "                    some judge recorded; a judge who recorded nothing on one said \"no relation\"\n"
    "  --threshold NUMBER  least Dice score of a candidate (default 0.12)\n"
    "  --resources DIR   folder holding stoplist.txt and lemmas.txt (default: the current directory\n"
    "                    when it has them, else the installed ones)\n"
    "  --help, --version\n";

// Hands back exit status 2 and stops nothing by itself: run() has to return the value at once.
[[nodiscard]] int usageError(const std::string& message) {
  return velnor::tool::usageError("velnor-agree", message, kUsage);
}

// Exit status 1, to be returned by run() in the same way; `file` is the name the user knows the
// file by.
[[nodiscard]] int failure(const std::string& file, const std::string& message) {
  return velnor::tool::failure("velnor-agree", file, message);
}

// An output the user asked for. `role` is the word for it in a conflict message and points to a
// string literal, so it outlives the list.
struct Output {
  const char* role;
  std::string path;
};

using velnor::tool::sameRegularFile;

// Why the outputs cannot be written as asked, before anything is read or written: an output
// that is one of the judges' files (under any name) would destroy it, and two outputs naming
// one file (under any name, also one not made yet) would leave only the last.
[[nodiscard]] std::optional<std::string> outputConflict(const std::vector<Output>& outputs,
                                                        const std::vector<std::string>& files) {
  // Each output is held against the judges' files and then against the outputs before it, so two
  // outputs meet once: the third is compared with the first and second, and they are not compared
  // with it again.
  for (std::size_t k = 0; k < outputs.size(); ++k) {
    const Output& output = outputs[k];
    for (const std::string& file : files)
      if (sameRegularFile(output.path, file))
        return "the " + std::string(output.role) + " file " + output.path + " is the relations file " + file +
               "; writing it would overwrite it";
    for (std::size_t other = 0; other < k; ++other) {
      const Output& earlier = outputs[other];
      if (velnor::sameWrittenFile(output.path, earlier.path))
        return "the " + std::string(output.role) + " file " + output.path + " and the " + earlier.role + " file " +
               earlier.path + " are one file";
    }
  }
  return std::nullopt;
}

// Writes a file whole or not at all; the message of a failure, or nothing.
[[nodiscard]] std::optional<std::string> writeOutput(const std::string& path, const std::string& bytes) {
  // The result tests true once the file is written. Otherwise its osError is put into the command
  // line's wording; the path is left to the caller, whose failure() prints it in front.
  const velnor::WriteResult result = velnor::writeFileReplacing(path, bytes);
  if (result) return std::nullopt;
  return velnor::tool::fileMessage(path, result.osError);
}

// Returns the exit status: 0 when done, 1 for a file that cannot be read or written, 2 for a wrong
// command line. Malformed record lines and ties are reported but leave the status at 0.
int run(int argc, char* argv[]) {
  std::optional<std::string> csv, json, consensus, units, thresholdText, resources;
  std::vector<std::string> files, candidateTexts;
  velnor::tool::ArgumentReader line(argc, argv);
  // nextOption() puts the operands into `files` on its way, so the body sees options alone and the
  // relations files may stand before, between or after them.
  while (line.nextOption(files)) {
    const std::string arg = line.arg();
    // An option's value is the argument after it, which must not be empty.
    auto value = [&](std::optional<std::string>& into) {
      // The next argument is taken whatever it looks like: "--csv --json" makes "--json" the name
      // of the CSV file.
      const std::optional<std::string> given = line.value();
      if (!given || given->empty()) return false;
      into = given;
      return true;
    };
    // Answered as soon as it is reached: a mistake before --help is still reported, and what
    // follows it is not looked at.
    if (const std::optional<int> answered = velnor::tool::answerHelpOrVersion(arg, "velnor-agree", kUsage)) {
      return *answered;
    } else if (arg == "--csv") {
      if (!value(csv)) return usageError("--csv needs a FILE");
    } else if (arg == "--json") {
      if (!value(json)) return usageError("--json needs a FILE");
    } else if (arg == "--consensus") {
      if (!value(consensus)) return usageError("--consensus needs a FILE");
    } else if (arg == "--units") {
      if (!value(units)) return usageError("--units needs a FILE");
    } else if (arg == "--candidates") {
      std::optional<std::string> first, second;
      if (!value(first) || !value(second)) return usageError("--candidates needs TEXT1 and TEXT2");
      // Given twice, the later two texts replace the earlier ones. Both names are non-empty here,
      // so an empty list means further down that the option was not given.
      candidateTexts = {*first, *second};
    } else if (arg == "--threshold") {
      if (!value(thresholdText)) return usageError("--threshold needs a NUMBER");
    } else if (arg == "--resources") {
      if (!value(resources)) return usageError("--resources needs a DIR");
    } else {
      return usageError("unknown option " + arg);
    }
  }
  // Both options matter to the candidate pass alone. When both are given without --candidates, the
  // message names --threshold.
  if (candidateTexts.empty() && (thresholdText || resources))
    return usageError(std::string(thresholdText ? "--threshold" : "--resources") + " goes with --candidates");
  // Checked before any file is read, so a mistyped number costs no long run. Either decimal
  // separator will do, as in "0.15" and "0,15".
  if (thresholdText)
    if (const std::optional<std::string> problem = velnor::tool::thresholdProblem(*thresholdText))
      return usageError("--threshold: " + *problem);
  // Agreement needs at least two judges. The parsing loop has run to its end, so `files` holds the
  // operands from the whole line.
  if (files.size() < 2)
    return usageError("expected two or more relations files, one per judge, got " + std::to_string(files.size()));
  for (const std::string& file : files)
    if (file.empty()) return usageError("a relations file needs a name");

  // The order here decides the wording of a conflict, which names the later output first: "the
  // units file ... and the CSV file ... are one file".
  std::vector<Output> outputs;
  if (csv) outputs.push_back({"CSV", *csv});
  if (json) outputs.push_back({"JSON", *json});
  if (consensus) outputs.push_back({"consensus", *consensus});
  if (units) outputs.push_back({"units", *units});
  if (const auto conflict = outputConflict(outputs, files)) return usageError(*conflict);

  velnor::JudgeFilesReading read;
  try {
    read = velnor::readJudgeFiles(files);
  } catch (const velnor::Failure& error) {
    return failure(error.file(), velnor::tool::failureMessage(error));
  }
  // read.malformed[j] belongs to files[j]. These lines go to standard error and the run continues
  // with the records that could be read.
  for (std::size_t j = 0; j < files.size(); ++j)
    for (std::size_t line : read.malformed[j])
      std::fprintf(stderr, "velnor-agree: %s: line %zu: not a relation record\n", files[j].c_str(), line);
  // The line numbers have been printed, so they need not be held through the comparison.
  read.malformed = {};
  // The records are moved out here; from now on `read` is good for its encoding, not for its
  // records.
  const velnor::JudgeComparison comparison(std::move(read.records));
  // Stays 0, with the list of pairs empty, unless --candidates is given, so the figures and the
  // unit rows need no separate case for that.
  std::size_t unrecorded = 0;
  // The candidates no judge recorded anything on, in unit order, and the documents they join.
  std::vector<std::pair<int, int>> unrecordedPairs;
  std::string first, second;
  velnor::UnitRule rule = velnor::annotatedUnitRule();
  if (!candidateTexts.empty()) {
    // The candidates of the two texts, found as velnor-pairs finds them; those no judge
    // recorded anything on are units too.
    velnor::AnnotationSession session;
    const std::string shownThreshold = thresholdText.value_or(velnor::defaultThresholdText('.'));
    const std::string threshold = velnor::utf8ToCp1252(shownThreshold);
    try {
      // The separator the user wrote is not known, so both are tried, the comma first. A threshold
      // from the command line has already passed thresholdProblem.
      session.setThreshold(threshold, ',');
    } catch (const velnor::Failure&) {
      session.setThreshold(threshold, '.');
    }
    std::vector<velnor::TableCut> cuts;
    try {
      session.loadLexicon(resources.value_or(velnor::resourceFolder(".", velnor::InstalledDataFolder())), cuts);
    } catch (const velnor::Failure& error) {
      return failure(error.file(), velnor::tool::failureMessage(error));
    }
    velnor::AnnotationSession::Text texts[2];
    for (std::size_t k = 0; k < 2; ++k) {
      const std::string& given = candidateTexts[k];
      try {
        velnor::AnnotationSession::readText(texts[k], given, given).end.throwIfFailed();
      } catch (const velnor::Failure& error) {
        return failure(given, velnor::tool::failureMessage(error));
      }
    }
    const velnor::PassResult pass = velnor::FindCandidatePairs(texts[0].segments, texts[1].segments, session.stopList(),
                                                               session.lemmas(), session.threshold(), 1);
    first = velnor::DocumentName(candidateTexts[0]);
    second = velnor::DocumentName(candidateTexts[1]);
    // Copies for the report's rule text, which stays in UTF-8: `first` and `second` may be recoded
    // in place just below.
    const std::string shownFirst = first, shownSecond = second;
    // Records in Windows-1252 name the documents in that code page; the names given here are
    // UTF-8 when they hold letters past ASCII.
    if (!velnor::isUtf8(read.encoding))
      for (std::string* name : {&first, &second})
        if (velnor::detectEncoding(*name) == velnor::TextEncoding::Utf8) *name = velnor::utf8ToCp1252(*name);
    // The names must be in the records' code page by now. A name that differs from the records' in
    // its bytes would match none, and candidates that were annotated would count as unrecorded.
    unrecordedPairs = velnor::unrecordedCandidatePairs(comparison, first, second, pass.candidates);
    unrecorded = unrecordedPairs.size();
    // The number given is that of the candidates found, those with records included, not
    // `unrecorded`.
    rule = {"candidates", "the " + std::to_string(pass.candidates.size()) + " candidates of " +
                              velnor::fileNameText(shownFirst) + " and " + velnor::fileNameText(shownSecond) +
                              " at threshold " + shownThreshold +
                              ", and the segment pairs on which some judge recorded a relation"};
  }
  // One report feeds the table, the CSV and the JSON, so the three give the same figures.
  velnor::AgreementReport report{files, read.encoding, comparison.judges(), comparison.figures(unrecorded), rule};
  std::fputs(velnor::agreementTableText(report).c_str(), stdout);

  if (csv)
    if (const auto error = writeOutput(*csv, velnor::agreementCsv(report))) return failure(*csv, *error);
  if (json)
    if (const auto error = writeOutput(*json, velnor::agreementJson(report))) return failure(*json, *error);
  if (units) {
    // Row by row into the file, never held whole: every unit the figures count, the candidates
    // no judge recorded anything on among the others in unit order.
    const velnor::WriteResult written = velnor::writeFileReplacing(*units, [&](velnor::ByteSink& sink) {
      sink.write(velnor::unitsCsvHeader(files));
      // Counts on through `unrecordedPairs` across the calls below, which merge that list with the
      // recorded units, both in unit order.
      std::size_t next = 0;
      auto writeUnrecordedBefore = [&](const velnor::Unit* unit) {
        for (; next < unrecordedPairs.size(); ++next) {
          const auto [i, j] = unrecordedPairs[next];
          const velnor::Unit candidate = velnor::candidateUnit(first, i, second, j);
          // Stops without moving on, so this candidate is tried again before the next unit. If
          // (1,2) and (1,5) are unrecorded and the unit (1,3) sorts between them, (1,2) is written
          // before it and (1,5) waits.
          if (unit && !(candidate < *unit)) break;
          // Its document names are the texts' file names, not a record's bytes.
          sink.write(velnor::unitsCsvEmptyRow(candidate, files.size(), velnor::TextEncoding::Utf8));
        }
      };
      for (std::size_t u = 0; u < comparison.unitCount(); ++u) {
        const velnor::Unit unit = comparison.unit(u);
        writeUnrecordedBefore(&unit);
        sink.write(velnor::unitsCsvRow(comparison, u, read.encoding));
      }
      // With no unit as a limit, this writes the candidates that sort after the last recorded
      // unit, or the whole list when there is no recorded unit.
      writeUnrecordedBefore(nullptr);
    });
    if (!written) return failure(*units, velnor::tool::fileMessage(*units, written.osError));
  }
  if (consensus) {
    // The consensus records go to the file as they come, never held; the tie lines are printed
    // after the count.
    std::string ties, splits;
    std::size_t records = 0;
    const velnor::WriteResult written = velnor::writeFileReplacing(*consensus, [&](velnor::ByteSink& sink) {
      // Reset inside the producer, so a run of it from the start gives the right lines and count
      // however often it is called.
      ties.clear();
      splits.clear();
      records = 0;
      comparison.forEachAgreed(
          [&](const velnor::UnitRelation& relation, bool tie) {
            // A tie goes to the printed list and not into the consensus file, and it is not
            // counted among the records.
            if (tie) {
              ties += velnor::tieLine(relation, read.encoding) + "\n";
            } else {
              sink.write(velnor::unitRelationRecord(relation, velnor::kConsensusJudge) + "\r\n");
              ++records;
            }
          },
          [&](const velnor::DirectionSplit& split) {
            splits += velnor::splitLine(split, files, read.encoding) + "\n";
          });
    });
    if (!written) return failure(*consensus, velnor::tool::fileMessage(*consensus, written.osError));
    // Ties are counted by the line end added to each one, which holds as long as tieLine() puts no
    // line break into its text.
    std::printf("\nconsensus: %zu records written to %s, %zu ties\n", records, velnor::fileNameText(*consensus).c_str(),
                static_cast<std::size_t>(std::count(ties.begin(), ties.end(), '\n')));
    std::fputs(ties.c_str(), stdout);
    // The types kept although their judges split on the direction, with who is on each side.
    std::fputs(splits.c_str(), stdout);
  }
  return 0;
}

}  // namespace

int main(int argc, char* argv[]) {
  // Called before run(), so that it is in force before the first output is begun.
  velnor::removeTemporaryFilesOnSignals();
  return velnor::tool::guarded("velnor-agree", [&] { return run(argc, argv); });
}
