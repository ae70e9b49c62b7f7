#include "ui/reviewstate.h"

#include <QPlainTextEdit>
#include <algorithm>

#include "core/agreementreport.h"
#include "core/annotationsession.h"
#include "core/failure.h"
#include "platform/textcodec.h"
#include "ui/textboxfile.h"

namespace velnor {

namespace {

// Characters of the relations text up to which it is read again at every edit.
constexpr int kReadAtOnce = 500000;

// The name by which records call the document of a path, in the encoding of their text.
std::string documentName(const QString& path, TextEncoding encoding) {
  return toBytes(QString::fromStdString(DocumentName(path.toStdString())), encoding);
}

}  // namespace

ReviewState::ReviewState(const AnnotationSession& session, QPlainTextEdit* relationsBox,
                         std::function<TextEncoding()> encoding, QObject* parent)
    : QObject(parent), m_session(session), m_relationsBox(relationsBox), m_encoding(std::move(encoding)) {
  // A long relations text is read again once typing pauses, not at every key; until then the
  // views show it as it was read last.
  m_pause.setSingleShot(true);
  m_pause.setInterval(300);
  connect(&m_pause, &QTimer::timeout, this, &ReviewState::readAgain);
  connect(relationsBox->document(), &QTextDocument::contentsChanged, this, [this] {
    if (m_parsed && m_relationsBox->document()->characterCount() > kReadAtOnce) {
      m_pause.start();
      return;
    }
    m_pause.stop();
    readAgain();
  });
}

void ReviewState::readAgain() {
  m_parsed.reset();
  m_compared.reset();
  emit relationsChanged();
}

bool ReviewState::flushPending() {
  if (!m_pause.isActive()) return false;
  m_pause.stop();
  readAgain();
  return true;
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
  Parsed parsed;
  parsed.text = ParseRelationsText(memoBytes(m_relationsBox, encoding));
  parsed.document1 = documentName(m_path1, encoding);
  parsed.document2 = documentName(m_path2, encoding);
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
  m_compared.reset();
  emit candidatesChanged();
}

void ReviewState::setDocuments(const QString& path1, const QString& path2) {
  m_path1 = path1;
  m_path2 = path2;
  m_parsed.reset();
  m_compared.reset();
  emit relationsChanged();
}

void ReviewState::addJudge(const QString& path, std::string fileBytes) {
  m_judgeFiles.push_back({path, std::move(fileBytes)});
  m_compared.reset();
  emit judgesChanged();
}

void ReviewState::clearJudges() {
  m_judgeFiles.clear();
  m_compared.reset();
  emit judgesChanged();
}

QString ReviewState::judgeFileName(int k) const {
  if (k < 0 || k >= judgeFileCount()) return {};
  return QString::fromStdString(DocumentName(m_judgeFiles[static_cast<std::size_t>(k)].path.toStdString()));
}

const ReviewState::Compared* ReviewState::compared() const {
  if (m_judgeFiles.empty()) return nullptr;
  if (m_compared) return &*m_compared;
  const TextEncoding encoding = m_encoding();
  const std::string relations = memoBytes(m_relationsBox, encoding);
  std::vector<EncodedText> texts{{relations, encoding}};
  for (const JudgeFile& file : m_judgeFiles) texts.push_back(FileText(file.bytes));
  Compared c;
  c.texts = ParseJudgesTexts(texts);
  c.comparison = std::make_unique<JudgeComparison>(c.texts.judges);
  c.document1 = documentName(m_path1, c.texts.encoding);
  c.document2 = documentName(m_path2, c.texts.encoding);
  const CandidateList& list = candidateList();
  // The units between the open texts, as candidates.
  const std::vector<Unit>& units = c.comparison->units();
  for (std::size_t u = 0; u < units.size(); ++u) {
    const Unit& unit = units[u];
    const std::optional<std::pair<int, int>> pair = PairOfEnds(unit.first.document, unit.first.number, unit.second.document,
                                                               unit.second.number, c.document1, c.document2);
    const std::int64_t index = pair ? list.indexOf(pair->first, pair->second) : -1;
    if (index < 0) continue;
    c.compared.push_back(static_cast<std::uint32_t>(index));
    if (c.comparison->typesDiffer(u)) c.disagreements.push_back(static_cast<std::uint32_t>(index));
  }
  std::sort(c.compared.begin(), c.compared.end());
  std::sort(c.disagreements.begin(), c.disagreements.end());
  m_compared = std::move(c);
  return &*m_compared;
}

std::optional<std::size_t> ReviewState::unitOf(const Compared& c, int i, int j) const {
  return c.comparison->findUnit(
      Unit::Of(SegmentEnd::Of(c.document1, std::to_string(i)), SegmentEnd::Of(c.document2, std::to_string(j))));
}

QString ReviewState::judgeTypes(int judge, int i, int j) const {
  const Compared* c = compared();
  if (!c || judge < 0 || judge >= static_cast<int>(c->comparison->judgeCount())) return {};
  const std::optional<std::size_t> unit = unitOf(*c, i, j);
  if (!unit) return {};
  return toQString(JoinedWithCommas(c->comparison->typesOf(*unit, static_cast<std::size_t>(judge))), c->texts.encoding);
}

bool ReviewState::judgesDisagree(int i, int j) const {
  const Compared* c = compared();
  if (!c) return false;
  const std::optional<std::size_t> unit = unitOf(*c, i, j);
  return unit && c->comparison->typesDiffer(*unit);
}

const std::vector<std::uint32_t>& ReviewState::disagreements() const {
  static const std::vector<std::uint32_t> none;
  const Compared* c = compared();
  return c ? c->disagreements : none;
}

const std::vector<std::uint32_t>& ReviewState::comparedCandidates() const {
  static const std::vector<std::uint32_t> none;
  const Compared* c = compared();
  return c ? c->compared : none;
}

QString ReviewState::agreementTable() const {
  const Compared* c = compared();
  if (!c) return {};
  AgreementReport report;
  report.files.push_back("(relations text)");
  for (const JudgeFile& file : m_judgeFiles) report.files.push_back(file.path.toStdString());
  report.encoding = c->texts.encoding;
  report.judges = c->comparison->judges();
  report.figures = c->comparison->figures();
  return QString::fromStdString(AgreementTableText(report));  // UTF-8
}

std::vector<std::string> ReviewState::judgeRecords(int k, int i, int j) const {
  const Compared* c = compared();
  std::vector<std::string> records;
  if (!c || k < 0 || k >= judgeFileCount()) return records;
  const std::optional<std::size_t> unit = unitOf(*c, i, j);
  if (!unit) return records;
  const TextEncoding encoding = m_encoding();
  for (const ParsedRecord& record : c->texts.judges[static_cast<std::size_t>(k) + 1].records) {
    if (UnitRelationOf(record).unit != c->comparison->units()[*unit]) continue;
    const QString text = toQString(RelationRecord({record.sourceDocument, record.sourceSegment, record.targetDocument,
                                                   record.targetSegment},
                                                  record.type, record.judge),
                                   c->texts.encoding);
    if (std::optional<UnwritableCharacter> bad = firstUnwritable(text, encoding))
      throw Failure(QString("The record cannot be taken: the character \"%1\" cannot be written in the "
                            "Windows-1252 code page of the relations text")
                        .arg(bad->character)
                        .toStdString());
    records.push_back(toBytes(text, encoding));
  }
  return records;
}

void ReviewState::setCurrentPair(std::pair<int, int> pair) {
  if (pair == m_currentPair) return;
  m_currentPair = pair;
  emit currentPairChanged();
}

}  // namespace velnor
