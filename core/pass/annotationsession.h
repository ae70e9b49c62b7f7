// What the window and velnor-pairs share: the lexicon, the two segmented texts, the threshold
// and the candidates of the last pass, with the operations on them.
#pragma once

#include <array>
#include <atomic>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/common/failure.h"
#include "core/pass/candidates.h"
#include "core/pass/lexicon.h"
#include "core/relations/relations.h"
#include "core/text/encoding.h"
#include "core/text/segmenttable.h"

namespace velnor {

// What start-up read, and where it stopped.
struct [[nodiscard]] StartUpResult {
  std::vector<std::string> relationTypes;  // items for the relation type list, in file order, UTF-8
  bool relationTypesComplete = false;      // the whole file was read: select the first item
  std::vector<TableCut> cuts;              // tables that filled up before their file ended
  std::optional<Failure> failure;          // the failure that ended start-up
};

// Reads the relation types of a relations.txt (one a line, UTF-8), appending them to types;
// fails (Failure) when the file cannot be opened or read, keeping the types read before.
void readRelationTypes(const std::string& path, std::vector<std::string>& types);

// Joins a folder and a file name with the platform's separator.
std::string joinPath(const std::string& folder, const std::string& name);

class AnnotationSession {
 public:
  struct Text {
    std::string path;    // the path as the user sees it, UTF-8; goes into the report
    std::string osPath;  // the file read, as the operating system takes it; empty when none was
    TextEncoding encoding = TextEncoding::Windows1252;
    SegmentTable segments;   // as the pass reads them: Windows-1252
    SegmentTable utf8Lines;  // the lines of a UTF-8 file as they stand; empty for Windows-1252
    bool loaded = false;

    // The lines as the file holds them, in its encoding.
    const SegmentTable& lines() const { return isUtf8(encoding) ? utf8Lines : segments; }
  };

  // Converts the threshold text, then reads the relation types, the stop list and the lemma
  // file of the start directory, in that order. The first failure ends the sequence; what
  // was read before it stays.
  StartUpResult start(const std::string& startDirectory, std::string_view thresholdText, char decimalSeparator);
  const std::string& startDirectory() const { return m_startDirectory; }

  // Reads the stop list and the lemma file of a folder; fails on the first file that cannot
  // be read, with a message that begins with its path. The tables that filled up are added
  // to cuts, also when a later file fails.
  void loadLexicon(const std::string& folder, std::vector<TableCut>& cuts);
  // Frees the lemma dictionary, as the window does when it closes.
  void releaseLexicon() { m_lemmas.ReleaseLemmas(); }

  // Text 1 or 2.
  const Text& text(int k) const { return m_texts[index(k)]; }
  bool bothTextsLoaded() const { return m_texts[0].loaded && m_texts[1].loaded; }
  // Opens text k: takes its path (UTF-8), empties it and reads the file's lines into its
  // segments, a UTF-8 file's converted for the pass; the text is loaded once its segments
  // were read. A file that cannot be opened fails,
  // leaving the text empty. A read that fails part way keeps the segments read and is
  // returned, for the caller to raise once it has shown them. Neither failure changes
  // whether the text counts as loaded.
  SegmentLoad openText(int k, std::string path, const std::string& osPath);
  // Reads a text as openText does, into a Text of the caller's.
  static SegmentLoad readText(Text& text, std::string path, const std::string& osPath);
  // The same from the file's bytes, read already.
  static void readTextBytes(Text& text, std::string path, std::string_view bytes);
  // Empties text k and the candidates.
  void clearText(int k);

  double threshold() const { return m_threshold; }
  // Converts the threshold text (Windows-1252); true when the value changed.
  bool setThreshold(std::string_view text, char decimalSeparator);

  // Runs the pass over both texts and writes the analysis report of it to reportPath: in
  // Windows-1252 when both texts are, else in UTF-8, so that nothing in it is replaced. When
  // the report cannot be written, the failure is raised after the candidates were kept. A
  // report that would replace an open text or a resource file (under any name) is not
  // written, with a failure that says so.
  void findCandidatePairs(const std::string& reportPath);

  // The failure of a report that is not written because it would replace `what` ("text 1",
  // "the resource file PATH").
  static Failure reportNotWritten(const std::string& what, const std::string& reportPath);

  // The same pass in two steps, so that the first can run off the window's thread: the
  // pass and its report, reading the session and changing nothing but the report file;
  // nothing when cancel was set, and then the report stays as it was.
  struct PassOutcome {
    std::shared_ptr<const CandidateList> candidates;
    std::string caption;
    std::optional<Failure> reportFailure;
  };
  std::optional<PassOutcome> computePass(const std::string& reportPath, const std::atomic<bool>& cancel);
  // Keeps the candidates of a computed pass, then raises the report's failure, if any.
  void keepPass(PassOutcome outcome);
  // Puts text k back as it was (a copy taken before openText), when what followed was cancelled.
  void restoreText(int k, Text text);
  // Sets the threshold's value itself, as it was before a cancelled change.
  void restoreThreshold(double value) { m_threshold = value; }
  // The candidates of the last pass, empty after a text was cleared. Shared, so that a list
  // on screen keeps them while a new pass runs.
  const std::shared_ptr<const CandidateList>& candidates() const { return m_candidates; }
  // "Segment pairs (n out of m)" of the last pass; empty when no pass stands.
  const std::string& caption() const { return m_caption; }

  // The record of a relation between the segments a pair text names ("i - j"), in the
  // direction, between the documents of the texts' paths. The values are in the encoding,
  // and so is the record.
  std::string relationRecord(std::string_view pairText, RelationDirection direction, std::string_view relationType,
                             std::string_view judge, TextEncoding encoding = TextEncoding::Windows1252) const;

  const StopWordList& stopList() const { return m_stopList; }
  const LemmaDictionary& lemmas() const { return m_lemmas; }

 private:
  static std::size_t index(int k) { return k == 1 ? 0 : 1; }
  SegmentLoad loadStopList(const std::string& folder, std::vector<TableCut>& cuts);
  // What the report at reportPath would replace of the files the session read, or nothing.
  std::optional<std::string> fileReplacedBy(const std::string& reportPath) const;

  std::string m_startDirectory;
  std::string m_resourceFolder;  // where the resource files were read; empty before
  StopWordList m_stopList;
  LemmaDictionary m_lemmas;
  std::array<Text, 2> m_texts;
  double m_threshold = 0.0;
  CandidatePairFinder m_finder;
  std::shared_ptr<const CandidateList> m_candidates;
  std::string m_caption;
};

}  // namespace velnor
