#include "core/lexicon.h"

#include "core/errors.h"
#include "core/textfile.h"

namespace velnor {


void StopWordList::indexEntries() {
  m_index.clear();
  for (int i = 1; i < table.NextFree; ++i) m_index.insert(table.Entries[static_cast<std::size_t>(i)], i);
}

bool StopWordList::IsStopWord(std::string_view word) const { return m_index.find(word) >= 0; }

int LemmaDictionary::bucketOf(std::string_view s) {
  unsigned long sum = 0;
  for (unsigned char c : s) sum += c;
  return static_cast<int>(sum % BucketCount);
}

void LemmaDictionary::clearBuckets() { m_buckets.fill(nullptr); }

void LemmaDictionary::add(std::string_view word, std::string_view lemma) {
  node& entry = m_nodes.emplace_back();
  entry.word.assign(word);
  entry.lemma.assign(lemma);
  node*& head = m_buckets[static_cast<std::size_t>(bucketOf(word))];
  entry.next = head;
  head = &entry;
}

void LemmaDictionary::loadFrom(std::string_view text) {
  std::size_t p = 0;
  const std::size_t n = text.size();
  while (p < n && (text[p] == '\t' || text[p] == '\n' || text[p] == '\r' || text[p] == ' ')) ++p;
  while (p < n) {
    std::size_t comma = text.find(',', p);
    if (comma == std::string_view::npos) comma = n;
    std::string_view word = text.substr(p, comma - p);
    p = comma;
    if (p < n) ++p;  // the comma
    std::size_t lemmaStart = p;
    while (p < n && IsWordChar(static_cast<unsigned char>(text[p]))) ++p;
    std::string_view lemma = text.substr(lemmaStart, p - lemmaStart);
    if (!word.empty() && !lemma.empty()) add(word, lemma);
    while (p < n && !IsWordChar(static_cast<unsigned char>(text[p]))) ++p;
  }
  indexNodes();
}

void LemmaDictionary::indexNodes() {
  m_index.clear();
  // Later lines stand first in their chains, so the latest node of a word is the one found.
  for (std::size_t k = m_nodes.size(); k-- > 0;) m_index.insert(m_nodes[k].word, static_cast<int>(k));
}

std::string_view LemmaDictionary::LemmaOf(std::string_view word, std::uint32_t hash) const {
  const int found = m_index.find(word, hash);
  return found < 0 ? word : std::string_view(m_nodes[static_cast<std::size_t>(found)].lemma);
}

void LemmaDictionary::ReleaseLemmas() {
  m_buckets.fill(nullptr);
  m_index.clear();
  m_nodes.clear();
}

SegmentLoad LoadStopList(StopWordList& stopList, const std::string& osPath) {
  FileBytes file = readWholeFile(osPath);
  LineReader reader(file.bytes);
  SegmentLoad result;
  result.cutAtLine = loadLines(reader, stopList.table);
  result.readError = file.readError;
  stopList.indexEntries();
  return result;
}

void LoadLemmas(LemmaDictionary& dictionary, const std::string& osPath) {
  dictionary.clearBuckets();
  FileBytes file = readWholeFile(osPath);
  dictionary.loadFrom(textFileContent(file.bytes));
  if (file.readError) throwFileError(file.readError);
}

}  // namespace velnor
