/*
 * Holds what annotating a pair of texts works on: the stop list, the lemmas, the threshold, both
 * texts, and the candidates and caption of the latest pass. Resources and texts are loaded first;
 * a pass then computes an outcome apart from the session's candidates, and a separate step stores
 * it, so a cancelled computation changes neither candidates nor caption. Each text keeps
 * Windows-1252 lines for the pass and, if its file is UTF-8, the original lines as well. The
 * report is refused where it would overwrite a text or resource file the session reads from.
 */
#include "core/pass/annotationsession.h"

#include "core/common/failure.h"
#include "core/common/filepaths.h"
#include "core/common/resources.h"
#include "core/common/threshold.h"
#include "core/pass/report.h"
#include "core/relations/relations.h"
#include "core/text/cp1252.h"
#include "core/text/texts.h"

namespace velnor {

std::string joinPath(const std::string& folder, const std::string& name) { return folder + "/" + name; }

// Appends the lines as UTF-8 whichever encoding the file has. A read error is thrown only at the
// end, so the caller keeps the types read before it.
void readRelationTypes(const std::string& path, std::vector<std::string>& types) {
  FileBytes file = readWholeFile(path);
  const std::string_view content = textFileContent(file.bytes);
  const TextEncoding encoding = detectEncoding(content);
  LineReader reader(TextOf(content, encoding));
  std::string_view line;
  while (reader.NextLine(line)) types.push_back(isUtf8(encoding) ? std::string(line) : cp1252ToUtf8(line));
  file.end.throwIfFailed();
}

StartUpResult AnnotationSession::start(const std::string& startDirectory, std::string_view thresholdText,
                                       char decimalSeparator) {
  m_startDirectory = startDirectory;
  m_resourceFolder = startDirectory;
  StartUpResult result;
  // The first failure skips the steps after it but is returned, not thrown, together with what the
  // earlier steps produced.
  try {
    m_threshold = ParseThreshold(thresholdText, decimalSeparator);
    readRelationTypes(joinPath(startDirectory, kRelationTypesFile), result.relationTypes);
    // Set before the other files are read, so a failure in the stop list or the lemmas still
    // leaves the relation types marked complete.
    result.relationTypesComplete = true;
    loadStopList(startDirectory, result.cuts).end.throwIfFailed();
    LoadLemmas(m_lemmas, joinPath(startDirectory, kLemmaFile)).throwIfFailed();
  } catch (const Failure& failure) {
    result.failure = failure;
  }
  return result;
}

SegmentLoad AnnotationSession::loadStopList(const std::string& folder, std::vector<TableCut>& cuts) {
  const std::string path = joinPath(folder, kStopListFile);
  SegmentLoad load = LoadStopList(m_stopList, path);
  // The cut is recorded before the caller looks at load.end, so it is reported even when the read
  // then fails.
  if (load.cutAtLine) cuts.push_back({path, *load.cutAtLine});
  return load;
}

namespace {

// Runs a step that reads one file; its failure names the file.
template <typename Step>
void namingTheFile(const std::string& path, Step&& step) {
  try {
    step();
  } catch (const Failure& failure) {
    // The file and the system error are carried over; only the message gains the path.
    throw Failure(path + ": " + failure.what(), failure.file(), failure.osError());
  }
}

}  // namespace

void AnnotationSession::loadLexicon(const std::string& folder, std::vector<TableCut>& cuts) {
  // Set before loading, so fileReplacedBy protects the new folder's files even when a load fails.
  // Unlike start(), this lets the failure out to the caller.
  m_resourceFolder = folder;
  namingTheFile(joinPath(folder, kStopListFile), [&] { loadStopList(folder, cuts).end.throwIfFailed(); });
  const std::string lemmaPath = joinPath(folder, kLemmaFile);
  namingTheFile(lemmaPath, [&] { LoadLemmas(m_lemmas, lemmaPath).throwIfFailed(); });
}

SegmentLoad AnnotationSession::openText(int k, std::string path, const std::string& osPath) {
  return readText(m_texts[index(k)], std::move(path), osPath);
}

namespace {

// The lines just loaded into the text's segments, as the file holds them and as the pass reads them.
void keepLines(AnnotationSession::Text& text, bool byteOrderMark) {
  // The encoding is judged from the loaded lines together with the byte order mark, so it can only
  // be set after loading.
  text.encoding = textEncodingOf(text.segments, byteOrderMark);
  if (isUtf8(text.encoding)) {
    text.utf8Lines = std::move(text.segments);
    // A moved-from table has no state to count on, so it is cleared before lines are appended. One
    // line goes in per UTF-8 line, so number n means the same sentence in both tables.
    text.segments.clear();
    for (int n = 1; n <= text.utf8Lines.count(); ++n) text.segments.append(utf8ToCp1252(text.utf8Lines[n]));
  }
}

}  // namespace

SegmentLoad AnnotationSession::readText(Text& text, std::string path, const std::string& osPath) {
  text.path = std::move(path);
  text.osPath = osPath;
  // keepLines fills this table only for UTF-8, so a Text used again would otherwise keep the lines
  // of its former file.
  text.utf8Lines.clear();
  SegmentLoad load = loadSegments(text.segments, osPath);
  keepLines(text, load.byteOrderMark);
  // A read error is returned in load.end, not thrown; callers that need the whole text call
  // throwIfFailed() on it, as projectIdf does.
  if (!load.end.osError) text.loaded = true;
  return load;
}

void AnnotationSession::readTextBytes(Text& text, std::string path, std::string_view bytes) {
  text.path = std::move(path);
  // The bytes belong to no file on disk; with an empty path, fileReplacedBy passes over this text.
  text.osPath.clear();
  text.utf8Lines.clear();
  std::string_view content = textFileContent(bytes);
  const bool byteOrderMark = content.substr(0, kUtf8Bom.size()) == kUtf8Bom;
  // Removed before the lines are split, or the mark would become part of the first sentence;
  // keepLines still learns that it was there.
  if (byteOrderMark) content.remove_prefix(kUtf8Bom.size());
  text.segments.clear();
  LineReader reader(content);
  loadLines(reader, text.segments);
  keepLines(text, byteOrderMark);
  text.loaded = true;
}

void AnnotationSession::clearText(int k) {
  Text& text = m_texts[index(k)];
  text.path.clear();
  text.osPath.clear();
  text.loaded = false;
  // The candidates refer to sentences of both texts, so they go when either text does.
  m_candidates.reset();
  m_caption.clear();
}

bool AnnotationSession::setThreshold(std::string_view text, char decimalSeparator) {
  const double value = ParseThreshold(text, decimalSeparator);
  // Tells the caller whether the value changed; the candidates of an earlier pass are left as they
  // are.
  if (value == m_threshold) return false;
  m_threshold = value;
  return true;
}

void AnnotationSession::findCandidatePairs(const std::string& reportPath) {
  const std::atomic<bool> never{false};
  // The old list goes before the new one is built: at threshold 0 each may take much memory.
  m_candidates.reset();
  m_caption.clear();
  // The dereference relies on the flag never being set: computePass returns nothing only when
  // cancelled.
  keepPass(*computePass(reportPath, never));
}

std::optional<AnnotationSession::PassOutcome> AnnotationSession::computePass(const std::string& reportPath,
                                                                             const std::atomic<bool>& cancel) {
  PassResult pass =
      m_finder.run(m_texts[0].segments, m_texts[1].segments, m_stopList, m_lemmas, m_threshold, 0, &cancel);
  // A cancelled run may have stopped partway, so its result is dropped before anything is built
  // from it.
  if (cancel) return std::nullopt;
  PassOutcome outcome;
  outcome.candidates = std::make_shared<const CandidateList>(std::move(pass.candidates));
  outcome.caption = std::move(pass.caption);
  // The report has a single encoding: one UTF-8 text makes all of it UTF-8, and the other text's
  // lines are converted. With two Windows-1252 texts the lines stay as they are and the paths are
  // converted instead.
  const bool utf8 = isUtf8(m_texts[0].encoding) || isUtf8(m_texts[1].encoding);
  auto pathOf = [&](const Text& text) { return utf8 ? text.path : utf8ToCp1252(text.path); };
  auto viewOf = [&](const Text& text) {
    if (!utf8 || isUtf8(text.encoding)) return viewText(text.lines());
    SegmentTable converted;
    for (int n = 1; n <= text.segments.count(); ++n) converted.append(cp1252ToUtf8(text.segments[n]));
    return viewText(converted);
  };
  // Checked before the report is opened for writing. The refusal travels in the outcome, so the
  // candidates just found are not lost with it.
  if (const std::optional<std::string> replaced = fileReplacedBy(reportPath)) {
    outcome.reportFailure = reportNotWritten(*replaced, reportPath);
    return outcome;
  }
  const std::string path1 = pathOf(m_texts[0]), path2 = pathOf(m_texts[1]);
  const std::string view1 = viewOf(m_texts[0]), view2 = viewOf(m_texts[1]);
  try {
    WriteAnalysisReport(reportPath, {path1, view1, path2, view2, outcome.caption, outcome.candidates.get(), &cancel});
  } catch (const ReportCancelled&) {
    return std::nullopt;  // the report in place stays as it was
  } catch (const Failure& failure) {
    // Kept for keepPass to throw once the candidates are stored.
    outcome.reportFailure = failure;
  }
  return outcome;
}

Failure AnnotationSession::reportNotWritten(const std::string& what, const std::string& reportPath) {
  return Failure("The analysis report was not written: it would replace " + what, reportPath);
}

std::optional<std::string> AnnotationSession::fileReplacedBy(const std::string& reportPath) const {
  for (int k = 1; k <= 2; ++k) {
    const Text& text = m_texts[index(k)];
    // A text without a file path has nothing on disk to protect.
    if (!text.osPath.empty() && sameRegularFile(reportPath, text.osPath)) return "text " + std::to_string(k);
  }
  // With no folder set, joinPath would yield names in the root directory, such as "/" followed by
  // the file name.
  if (m_resourceFolder.empty()) return std::nullopt;
  for (const char* name : {kRelationTypesFile, kStopListFile, kLemmaFile}) {
    const std::string path = joinPath(m_resourceFolder, name);
    if (sameRegularFile(reportPath, path)) return "the resource file " + path;
  }
  return std::nullopt;
}

void AnnotationSession::keepPass(PassOutcome outcome) {
  m_candidates = std::move(outcome.candidates);
  m_caption = std::move(outcome.caption);
  // Thrown last: when only the report failed, the session still holds the new candidates and
  // caption.
  if (outcome.reportFailure) throw *outcome.reportFailure;
}

void AnnotationSession::restoreText(int k, Text text) { m_texts[index(k)] = std::move(text); }

// Only the document names are converted to the given encoding; the relation type and the judge are
// passed on as they come, so the caller must supply them in that encoding.
std::string AnnotationSession::relationRecord(std::string_view pairText, RelationDirection direction,
                                              std::string_view relationType, std::string_view judge,
                                              TextEncoding encoding) const {
  auto documentOf = [&](const Text& text) {
    const std::string name = DocumentName(text.path);
    return isUtf8(encoding) ? name : utf8ToCp1252(name);
  };
  const std::string document1 = documentOf(m_texts[0]), document2 = documentOf(m_texts[1]);
  const PairNumbers pair = cutPairText(pairText);
  return RelationRecord(orientRelation(direction, document1, document2, pair), relationType, judge);
}

}  // namespace velnor
