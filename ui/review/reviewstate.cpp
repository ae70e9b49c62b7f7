/*
 * Gathers what the views need to know about the annotation in progress and computes it on first
 * use. The const getters fill caches: the scorer from the two texts, the reading from the
 * relations text and the candidate list, and the comparison from that reading and the judges'
 * files. A setter or an edit first drops the caches that depend on what changed and only then
 * emits its signal, so listeners that ask back get new results. References handed out by the
 * getters reach into these caches and are good only until the next drop.
 */
#include "ui/review/reviewstate.h"

#include "ui/structuring/modelsuggestions.h"

#include <QFileInfo>

#include <QPlainTextEdit>
#include <algorithm>

#include "core/agreement/agreementreport.h"
#include "core/common/failure.h"
#include "core/pass/annotationsession.h"
#include "core/project/project.h"
#include "platform/textcodec.h"
#include "ui/structuring/relationseditor.h"
#include "ui/textboxes/textboxfile.h"

namespace velnor {

ReviewState::ReviewState(const AnnotationSession& session, RelationsEditor& relations, QObject* parent)
    : QObject(parent), m_session(session), m_relations(relations) {
  // The editor tells of a long text once typing pauses; until then the views show it as it
  // was read last.
  connect(&relations, &RelationsEditor::changed, this, &ReviewState::readAgain);
}

QPlainTextEdit* ReviewState::relationsBox() const { return m_relations.box(); }

// The scorer stays, since it does not look at records, and so does m_judgesOnlyTable, which is
// made from the judges' files alone.
void ReviewState::readAgain() {
  // Whoever holds the old reading or comparison (a sort that runs) keeps it.
  m_reading.reset();
  m_compared.reset();
  emit relationsChanged();
}

bool ReviewState::flushPending() { return m_relations.flush(); }

// The open documents' names are held in both the reading and the comparison, so a new name alone
// changes which records match a pair.
void ReviewState::documentsChanged() { readAgain(); }

// Records are matched to documents by their bytes, so the name must be in the encoding of the
// records it is compared with: an accented name in UTF-8 would not equal the same name in
// Windows-1252.
std::string ReviewState::documentName(int k, TextEncoding encoding) const {
  // The session holds the path as the user sees it, in UTF-8.
  const std::string name = DocumentName(m_session.text(k).path);
  return isUtf8(encoding) ? name : toBytes(QString::fromStdString(name), encoding);
}

// Without a pass, callers get one shared empty list, so they can loop and look up without a null
// test.
const CandidateList& ReviewState::candidateList() const {
  static const CandidateList none;
  return m_candidates ? *m_candidates : none;
}

// Built at the first request and kept until setCandidates() drops it. The caches are filled
// without a lock, so the getters belong to one thread; work on another should be given the shared
// pointer before it starts.
std::shared_ptr<const PairScorer> ReviewState::sharedScorer() const {
  if (!m_scorer) {
    const AnnotationSession::Text &text1 = m_session.text(1), &text2 = m_session.text(2);
    m_scorer =
        std::make_shared<const PairScorer>(text1.segments, text2.segments, m_session.stopList(), m_session.lemmas());
  }
  return m_scorer;
}

const PairScorer& ReviewState::scorer() const { return *sharedScorer(); }

// Segments count from 1, so 0 and count() + 1 both give an empty string. Each text is decoded by
// its own encoding, as the two may differ.
QString ReviewState::segmentText(int k, int n) const {
  const AnnotationSession::Text& text = m_session.text(k);
  const SegmentTable& lines = text.lines();
  if (n < 1 || n > lines.count()) return {};
  return toQString(lines[n], text.encoding);
}

std::shared_ptr<const RelationsReading> ReviewState::reading() const {
  if (!m_reading) {
    std::shared_ptr<const RelationsSnapshot> snapshot = m_relations.snapshotAsTaken();
    // Copied out first: the snapshot is moved in the call below, and the order in which arguments
    // are evaluated is unspecified.
    const TextEncoding encoding = snapshot->encoding;
    m_reading =
        readRelations(std::move(snapshot), documentName(1, encoding), documentName(2, encoding), candidateList());
  }
  return m_reading;
}

// To keep the data past an edit or new candidates, hold the pointer from reading() and not this
// reference.
const RelationsText& ReviewState::relations() const { return reading()->snapshot->parsed; }

const PairRecords& ReviewState::records() const { return reading()->records; }

const std::vector<std::size_t>& ReviewState::duplicateLines() const { return reading()->snapshot->duplicates; }

const std::vector<std::uint32_t>& ReviewState::annotated() const { return reading()->annotated; }

bool ReviewState::isAnnotated(std::int64_t index) const {
  const std::vector<std::uint32_t>& indexes = annotated();
  // The search needs the indexes sorted. The sign is tested before the cast, which would turn -1
  // into 4294967295.
  return index >= 0 && std::binary_search(indexes.begin(), indexes.end(), static_cast<std::uint32_t>(index));
}

std::optional<std::pair<int, int>> ReviewState::pairOfRecord(std::size_t record) const {
  // Holding the pointer keeps the records and the document names of one reading together for the
  // whole call.
  const std::shared_ptr<const RelationsReading> now = reading();
  if (record >= now->snapshot->parsed.records.size()) return std::nullopt;
  return PairOfRecord(now->snapshot->parsed.records[record], now->document1, now->document2);
}

QString ReviewState::directionOfRecord(std::size_t record) const {
  const std::shared_ptr<const RelationsReading> now = reading();
  if (record >= now->snapshot->parsed.records.size()) return {};
  const ParsedRecord& held = now->snapshot->parsed.records[record];
  if (!PairOfRecord(held, now->document1, now->document2)) return {};
  // The pair lists text 1's segment first whichever way the record points, so the direction has to
  // come from the source document's name: a record whose source is text 2 gives "<--".
  return held.sourceDocument == now->document1 ? QStringLiteral("-->") : QStringLiteral("<--");
}

QString ReviewState::typesOf(int i, int j) const { return recordText(records().typesOf(i, j)); }

QString ReviewState::recordText(const std::string& bytes) const {
  return toQString(bytes, reading()->snapshot->encoding);
}

const std::vector<float>* ReviewState::likelihoods() const {
  // Likelihoods are found by list index, so those computed for another list would land on the
  // wrong pairs. The pointers are compared, not the contents: an equal list built anew counts as
  // another.
  if (!m_suggestions || !m_suggestions->likelihoods() || m_suggestions->likelihoods()->candidates != m_candidates)
    return nullptr;
  return &m_suggestions->likelihoods()->anyRelation;
}

void ReviewState::setCandidates(std::shared_ptr<const CandidateList> candidates) {
  m_candidates = std::move(candidates);
  m_scorer.reset();  // the texts changed with the candidates
  // The reading and the comparison hold indexes into the old list, which would now name other
  // pairs.
  m_reading.reset();
  m_compared.reset();
  emit candidatesChanged();
}

// Files are only appended or cleared together, so file k keeps its place, and its judge number k +
// 1, until clearJudges().
void ReviewState::addJudge(const QString& path, std::string fileBytes) {
  m_judgeFiles.push_back({path, std::move(fileBytes)});
  m_compared.reset();
  m_judgesOnlyTable.reset();
  emit judgesChanged();
}

void ReviewState::clearJudges() {
  m_judgeFiles.clear();
  m_compared.reset();
  m_judgesOnlyTable.reset();
  emit judgesChanged();
}

QString ReviewState::judgeFileName(int k) const {
  if (k < 0 || k >= judgeFileCount()) return {};
  return QString::fromStdString(DocumentName(m_judgeFiles[static_cast<std::size_t>(k)].path.toStdString()));
}

// Parses the relations text and the judges' files together, then maps the units they recorded to
// candidate indexes. Null without files.
std::shared_ptr<const ReviewState::Compared> ReviewState::comparison() const {
  if (m_judgeFiles.empty()) return nullptr;
  if (m_compared) return m_compared;
  const std::shared_ptr<const RelationsReading> relations = reading();
  // The relations text must come first: the rest of the class counts on it being judge 0 and on
  // file k being judge k + 1.
  std::vector<EncodedText> texts{{relations->snapshot->bytes(), relations->snapshot->encoding}};
  for (const JudgeFile& file : m_judgeFiles) texts.push_back(FileText(file.bytes));
  auto c = std::make_shared<Compared>();
  c->texts = parseJudgesTexts(texts);
  c->comparison = std::make_unique<JudgeComparison>(c->texts.judges);
  c->document1 = documentName(1, c->texts.encoding);
  c->document2 = documentName(2, c->texts.encoding);
  const CandidateList& list = candidateList();
  // The units between the open texts, as candidates.
  const std::vector<Unit>& units = c->comparison->units();
  for (std::size_t u = 0; u < units.size(); ++u) {
    const Unit& unit = units[u];
    const std::optional<std::pair<int, int>> pair = pairOfEnds(
        unit.first.document, unit.first.number, unit.second.document, unit.second.number, c->document1, c->document2);
    // Units of other documents stay in the comparison but have no candidate to mark.
    if (!pair) continue;
    // Judges who chose one type in opposite directions disagree too.
    const bool differ = c->comparison->recordsDiffer(u);
    // If the pair (3, 7) is candidate 12 and the judges differ on it, 12 goes into both vectors;
    // if they agree, only into compared. A pair that is not listed is counted when they differ and
    // otherwise passed over.
    const std::int64_t index = list.indexOf(pair->first, pair->second);
    if (index < 0) {
      if (differ) ++c->disagreementsOffCandidates;
      continue;
    }
    c->compared.push_back(static_cast<std::uint32_t>(index));
    if (differ) c->disagreements.push_back(static_cast<std::uint32_t>(index));
  }
  // Units need not come in list order, while both vectors are promised sorted.
  std::sort(c->compared.begin(), c->compared.end());
  std::sort(c->disagreements.begin(), c->disagreements.end());
  // Stored only when complete, so a failure while parsing leaves the cache empty and the next call
  // starts afresh.
  m_compared = std::move(c);
  return m_compared;
}

// Looks a pair up the way records name it: document names in the comparison's encoding, and
// segment numbers as decimal text, 3 as "3". Nothing is found for a pair that no judge recorded.
std::optional<std::size_t> ReviewState::unitOf(const Compared& c, int i, int j) {
  return c.comparison->findUnit(
      Unit::Of(SegmentEnd::Of(c.document1, std::to_string(i)), SegmentEnd::Of(c.document2, std::to_string(j))));
}

// Works on a comparison passed in and touches no cache, so a caller that holds one gets consistent
// answers while the state moves on.
QString ReviewState::judgeTypes(const Compared& c, int judge, int i, int j) {
  if (judge < 0 || judge >= static_cast<int>(c.comparison->judgeCount())) return {};
  const std::optional<std::size_t> unit = unitOf(c, i, j);
  if (!unit) return {};
  return toQString(joinedWithCommas(c.comparison->typesOf(*unit, static_cast<std::size_t>(judge))), c.texts.encoding);
}

bool ReviewState::judgesDisagree(const Compared& c, int i, int j) {
  const std::optional<std::size_t> unit = unitOf(c, i, j);
  // A pair without a unit has no records that could differ, so it counts as agreed.
  return unit && c.comparison->recordsDiffer(*unit);
}

QString ReviewState::judgeTypes(int judge, int i, int j) const {
  const std::shared_ptr<const Compared> c = comparison();
  return c ? judgeTypes(*c, judge, i, j) : QString();
}

bool ReviewState::judgesDisagree(int i, int j) const {
  const std::shared_ptr<const Compared> c = comparison();
  return c && judgesDisagree(*c, i, j);
}

const std::vector<std::uint32_t>& ReviewState::disagreements() const {
  static const std::vector<std::uint32_t> none;
  // Called to fill m_compared, which then owns the vector returned by reference. Without files it
  // stays null, as clearJudges() drops it too.
  comparison();
  return m_compared ? m_compared->disagreements : none;
}

const std::vector<std::uint32_t>& ReviewState::comparedCandidates() const {
  static const std::vector<std::uint32_t> none;
  comparison();
  return m_compared ? m_compared->compared : none;
}

QString ReviewState::agreementTable() const {
  const std::shared_ptr<const Compared> c = comparison();
  if (!c) return {};
  // A relations text with records of several judges, or of a judge whose file is loaded, or a
  // project's curated file, is a curator's, made of the judges' records: measuring it against
  // them would count their own records as agreement. The panel then measures the judges' files
  // against each other.
  const std::vector<JudgeSummary>& judges = c->comparison->judges();
  // judges[0] exists because a comparison starts with the relations text. Records under two names
  // are enough to make it a curator's.
  bool curated = judges[0].names.size() > 1 ||
                 QFileInfo(m_relations.filePath()).fileName() == QLatin1String(kCuratedRelationsFileName);
  // One shared name is enough: if the relations text holds a single judge's records and any loaded
  // file has that same name, the text is left out.
  for (std::size_t k = 1; k < judges.size() && !curated; ++k)
    for (const std::string& name : judges[0].names)
      if (std::find(judges[k].names.begin(), judges[k].names.end(), name) != judges[k].names.end()) curated = true;
  if (!curated) {
    AgreementReport report;
    // Goes in first so that the file names line up with the judges, the relations text being judge
    // 0.
    report.files.push_back("(relations text)");
    for (const JudgeFile& file : m_judgeFiles) report.files.push_back(file.path.toStdString());
    report.encoding = c->texts.encoding;
    report.judges = judges;
    report.figures = c->comparison->figures();
    return QString::fromStdString(agreementTableText(report));  // UTF-8
  }
  const QString leftOut =
      tr("The relations text is a curator's (records of several judges or of a judge loaded here, "
         "or a curated file), so it is left out: the figures are those of the judges' files.");
  if (m_judgeFiles.size() < 2) return leftOut + "\n" + tr("Load a second judge's file to measure their agreement.");
  // Parses the files again without the relations text, so that neither its records nor its
  // encoding enter the figures. Edits of that text leave the result valid; only adding or clearing
  // files drops it.
  if (!m_judgesOnlyTable) {
    std::vector<EncodedText> texts;
    for (const JudgeFile& file : m_judgeFiles) texts.push_back(FileText(file.bytes));
    const JudgesTexts parsed = parseJudgesTexts(texts);
    const JudgeComparison files(parsed.judges);
    AgreementReport report;
    for (const JudgeFile& file : m_judgeFiles) report.files.push_back(file.path.toStdString());
    report.encoding = parsed.encoding;
    report.judges = files.judges();
    report.figures = files.figures();
    m_judgesOnlyTable = QString::fromStdString(agreementTableText(report));
  }
  return leftOut + "\n\n" + *m_judgesOnlyTable;
}

// Gives all the pair's records or throws: one that cannot be converted discards those already
// gathered, so a caller never takes over half a judgement.
std::vector<std::string> ReviewState::judgeRecords(int k, int i, int j) const {
  const std::shared_ptr<const Compared> c = comparison();
  std::vector<std::string> records;
  if (!c || k < 0 || k >= judgeFileCount()) return records;
  const std::optional<std::size_t> unit = unitOf(*c, i, j);
  if (!unit) return records;
  const TextEncoding encoding = reading()->snapshot->encoding;
  // The + 1 skips the relations text, which is judge 0.
  for (const ParsedRecord& record : c->texts.judges[static_cast<std::size_t>(k) + 1].records) {
    if (unitRelationOf(record).unit != c->comparison->units()[*unit]) continue;
    const QString text = toQString(
        RelationRecord({record.sourceDocument, record.sourceSegment, record.targetDocument, record.targetSegment},
                       record.type, record.judge),
        c->texts.encoding);
    // Has to come before toBytes(), so that a character the target encoding lacks is reported and
    // not lost in the conversion.
    if (std::optional<UnwritableCharacter> bad = firstUnwritable(text, encoding))
      throw Failure(tr("The record cannot be taken: the character \"%1\" cannot be written in the "
                       "Windows-1252 code page of the relations text")
                        .arg(bad->character)
                        .toStdString());
    records.push_back(toBytes(text, encoding));
  }
  return records;
}

void ReviewState::setCurrentPair(std::pair<int, int> pair) {
  // Setting the same pair again sends no signal, so a listener that answers by setting the pair
  // does not start an endless round.
  if (pair == m_currentPair) return;
  m_currentPair = pair;
  emit currentPairChanged();
}

QColor ReviewState::typeColour(const QString& type) const {
  // Twenty colours that stay apart from each other and from the score shading.
  static const QColor colours[] = {{230, 25, 75},   {60, 180, 75},   {245, 130, 48},  {145, 30, 180}, {70, 200, 220},
                                   {240, 50, 230},  {210, 160, 0},   {0, 128, 128},   {170, 110, 40}, {128, 0, 0},
                                   {0, 0, 128},     {128, 128, 0},   {250, 190, 212}, {0, 200, 120},  {255, 215, 180},
                                   {100, 100, 100}, {170, 255, 195}, {220, 190, 255}, {255, 120, 90}, {0, 90, 200}};
  constexpr std::size_t kColours = std::size(colours);
  const qsizetype listed = m_listedTypes.indexOf(type);
  // The first 20 listed types take the colour at their own place, so no two of them share one. A
  // type listed at index 20 or later is coloured by its name, like an unlisted one, and may then
  // share a colour.
  if (listed >= 0 && static_cast<std::size_t>(listed) < kColours) return colours[listed];
  // FNV-1a of the name's UTF-8 bytes: the same name, the same colour, in every run.
  std::uint32_t hash = 2166136261u;
  // The cast matters: where char is signed, a byte from 0x80 up would be sign-extended and give
  // another hash than where it is unsigned. The product wraps at 32 bits, as the hash intends.
  for (const char byte : type.toUtf8()) hash = (hash ^ static_cast<unsigned char>(byte)) * 16777619u;
  // An empty name leaves the starting value, and 2166136261 % 20 = 1 picks the second colour.
  return colours[hash % kColours];
}

}  // namespace velnor
