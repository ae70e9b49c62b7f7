// What the structuring page and the pair review window share about the annotation in
// progress: the candidates of the last pass and why each is one, the relations text parsed
// as it stands, which candidates it annotates, and the pair chosen now.
#pragma once

#include <QColor>
#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "core/agreement/agreement.h"
#include "core/pass/candidates.h"
#include "core/pass/pairscorer.h"
#include "core/relations/pairrecords.h"
#include "core/relations/relations.h"
#include "core/text/encoding.h"

class QPlainTextEdit;

namespace velnor {

class AnnotationSession;
class ModelSuggestions;
class RelationsEditor;

class ReviewState : public QObject {
  Q_OBJECT
 public:
  ReviewState(const AnnotationSession& session, RelationsEditor& relations, QObject* parent = nullptr);

  const AnnotationSession& session() const { return m_session; }
  RelationsEditor& relationsEditor() const { return m_relations; }
  // The relation types of the program's type file, in its order: each keeps its colour.
  void setListedTypes(QStringList types) { m_listedTypes = std::move(types); }
  // The colour that stands for a relation type, the same in every run: a listed type's by its
  // place in the list, any other's by its name.
  QColor typeColour(const QString& type) const;
  QPlainTextEdit* relationsBox() const;

  // The candidates listed now; empty when no pass stands.
  const std::shared_ptr<const CandidateList>& candidates() const { return m_candidates; }
  const CandidateList& candidateList() const;
  const PairScorer& scorer() const;
  // The same, shared, for work that must keep them while the window goes on.
  std::shared_ptr<const PairScorer> sharedScorer() const;
  // The segment of text k as its file holds it.
  QString segmentText(int k, int n) const;

  // The relations text as it stands, read against the open texts when first asked after a
  // change. Shared and immutable: a sort holds it while the text is edited and read again.
  std::shared_ptr<const RelationsReading> reading() const;
  const RelationsText& relations() const;
  const PairRecords& records() const;
  // For each record, the line of an earlier identical one, or 0.
  const std::vector<std::size_t>& duplicateLines() const;
  // The sorted list indexes of the candidates that have a record.
  const std::vector<std::uint32_t>& annotated() const;
  bool isAnnotated(std::int64_t index) const;
  // The types recorded on a pair, joined by ", ".
  QString typesOf(int i, int j) const;
  // The pair a record joins when it names the open texts' documents.
  std::optional<std::pair<int, int>> pairOfRecord(std::size_t record) const;
  // "-->" for a record from text 1 to text 2, "<--" for one the other way, empty for a record
  // of other texts.
  QString directionOfRecord(std::size_t record) const;
  // A record's values as text.
  QString recordText(const std::string& bytes) const;

  std::pair<int, int> currentPair() const { return m_currentPair; }

  // The project's learned model, when the page has one for the texts (see ModelSuggestions).
  void setSuggestions(const ModelSuggestions* suggestions) { m_suggestions = suggestions; }
  const ModelSuggestions* suggestions() const { return m_suggestions; }
  // The likelihood of some relation of every candidate listed now, by list index; null without
  // a model or until it came.
  const std::vector<float>* likelihoods() const;

  // Reads a long relations text changed in the last moments now, as it stands; false when
  // nothing was waiting. Before acting on a line of the relations table.
  bool flushPending();
  // The open texts changed: their document names with them.
  void documentsChanged();

  // Other judges' relations files, compared with the relations text (judge 0) pair by pair.
  void addJudge(const QString& path, std::string fileBytes);
  void clearJudges();
  int judgeFileCount() const { return static_cast<int>(m_judgeFiles.size()); }
  QString judgeFileName(int k) const;  // k from 0: the files in the order loaded
  // The types judge j (0: the relations text, 1 on: the files) recorded on a pair, joined by ", ".
  QString judgeTypes(int judge, int i, int j) const;
  bool judgesDisagree(int i, int j) const;
  // The sorted list indexes of the candidates on which the judges disagree, and of those on
  // which any file's judge recorded something.
  const std::vector<std::uint32_t>& disagreements() const;
  const std::vector<std::uint32_t>& comparedCandidates() const;
  // The comparison as it stands, shared and immutable like reading(); null without files.
  struct Compared {
    JudgesTexts texts;
    std::unique_ptr<JudgeComparison> comparison;
    std::string document1, document2;  // in the comparison's encoding
    std::vector<std::uint32_t> disagreements, compared;
    // Pairs of the open texts that are no candidates, on which the judges' records differ.
    std::size_t disagreementsOffCandidates = 0;
  };
  std::shared_ptr<const Compared> comparison() const;
  // The types judge j recorded on a pair in a comparison, as judgeTypes gives them.
  static QString judgeTypes(const Compared& c, int judge, int i, int j);
  static bool judgesDisagree(const Compared& c, int i, int j);
  // The per-type agreement table of the comparison.
  QString agreementTable() const;
  // The records file k holds on a pair, as written there, converted to the relations text's
  // encoding; a record with a character that encoding cannot hold is refused.
  std::vector<std::string> judgeRecords(int k, int i, int j) const;

  // Told by the page.
  void setCandidates(std::shared_ptr<const CandidateList> candidates);
  void setCurrentPair(std::pair<int, int> pair);

 signals:
  void candidatesChanged();
  void relationsChanged();
  void currentPairChanged();
  void judgesChanged();
  // A view asks the page to choose this pair.
  void pairRequested(int i, int j);

 private:
  void readAgain();
  // The name by which records call the document of text k, in the encoding.
  std::string documentName(int k, TextEncoding encoding) const;

  QStringList m_listedTypes;
  const ModelSuggestions* m_suggestions = nullptr;
  const AnnotationSession& m_session;
  RelationsEditor& m_relations;
  std::shared_ptr<const CandidateList> m_candidates;
  mutable std::shared_ptr<const PairScorer> m_scorer;
  std::pair<int, int> m_currentPair{0, 0};
  mutable std::shared_ptr<const RelationsReading> m_reading;

  struct JudgeFile {
    QString path;
    std::string bytes;  // as read, byte-order mark and all
  };
  std::vector<JudgeFile> m_judgeFiles;
  mutable std::shared_ptr<const Compared> m_compared;
  mutable std::optional<QString> m_judgesOnlyTable;  // the agreement of the judges' files alone
  static std::optional<std::size_t> unitOf(const Compared& c, int i, int j);
};

}  // namespace velnor
