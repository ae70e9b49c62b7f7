#include "ui/reviewstate.h"

#include <QPlainTextEdit>
#include <algorithm>

#include "core/annotationsession.h"
#include "platform/textcodec.h"
#include "ui/textboxfile.h"

namespace velnor {

ReviewState::ReviewState(const AnnotationSession& session, QPlainTextEdit* relationsBox,
                         std::function<TextEncoding()> encoding, QObject* parent)
    : QObject(parent), m_session(session), m_relationsBox(relationsBox), m_encoding(std::move(encoding)) {
  connect(relationsBox->document(), &QTextDocument::contentsChanged, this, [this] {
    m_parsed.reset();
    emit relationsChanged();
  });
}

const CandidateList& ReviewState::candidateList() const {
  static const CandidateList none;
  return m_candidates ? *m_candidates : none;
}

const PairScorer& ReviewState::scorer() const {
  if (!m_scorer) {
    const AnnotationSession::Text &text1 = m_session.text(1), &text2 = m_session.text(2);
    m_scorer = std::make_unique<PairScorer>(text1.segments, text2.segments, m_session.stopList(), m_session.lemmas());
  }
  return *m_scorer;
}

QString ReviewState::segmentText(int k, int n) const {
  const AnnotationSession::Text& text = m_session.text(k);
  const SegmentTable& lines = text.lines();
  if (n < 1 || n > lines.count()) return {};
  return toQString(lines[n], text.encoding);
}

void ReviewState::parse() const {
  if (m_parsed) return;
  const TextEncoding encoding = m_encoding();
  // Records name documents by file name, in the relations text's encoding.
  auto name = [encoding](const QString& path) {
    return toBytes(QString::fromStdString(DocumentName(path.toStdString())), encoding);
  };
  Parsed parsed;
  parsed.text = ParseRelationsText(memoBytes(m_relationsBox, encoding));
  parsed.document1 = name(m_path1);
  parsed.document2 = name(m_path2);
  parsed.records = PairRecords(parsed.text, parsed.document1, parsed.document2);
  parsed.duplicates = DuplicateLines(parsed.text.records);
  parsed.annotated = parsed.records.annotatedCandidates(candidateList());
  m_parsed = std::move(parsed);
}

const RelationsText& ReviewState::relations() const {
  parse();
  return m_parsed->text;
}

const PairRecords& ReviewState::records() const {
  parse();
  return m_parsed->records;
}

const std::vector<std::size_t>& ReviewState::duplicateLines() const {
  parse();
  return m_parsed->duplicates;
}

const std::vector<std::uint32_t>& ReviewState::annotated() const {
  parse();
  return m_parsed->annotated;
}

bool ReviewState::isAnnotated(std::int64_t index) const {
  const std::vector<std::uint32_t>& indexes = annotated();
  return index >= 0 && std::binary_search(indexes.begin(), indexes.end(), static_cast<std::uint32_t>(index));
}

std::optional<std::pair<int, int>> ReviewState::pairOfRecord(std::size_t record) const {
  parse();
  if (record >= m_parsed->text.records.size()) return std::nullopt;
  return PairOfRecord(m_parsed->text.records[record], m_parsed->document1, m_parsed->document2);
}

QString ReviewState::typesOf(int i, int j) const { return recordText(records().typesOf(i, j)); }

QString ReviewState::recordText(const std::string& bytes) const { return toQString(bytes, m_encoding()); }

void ReviewState::setCandidates(std::shared_ptr<const CandidateList> candidates) {
  m_candidates = std::move(candidates);
  m_scorer.reset();  // the texts changed with the candidates
  m_parsed.reset();
  emit candidatesChanged();
}

void ReviewState::setDocuments(const QString& path1, const QString& path2) {
  m_path1 = path1;
  m_path2 = path2;
  m_parsed.reset();
  emit relationsChanged();
}

void ReviewState::setCurrentPair(std::pair<int, int> pair) {
  if (pair == m_currentPair) return;
  m_currentPair = pair;
  emit currentPairChanged();
}

}  // namespace velnor
