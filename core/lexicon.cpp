#include "core/lexicon.h"

#include "core/errors.h"
#include "core/textfile.h"

namespace velnor {

namespace {

constexpr std::array<bool, 256> makeWordChars() {
  std::array<bool, 256> table{};
  for (int c = 'a'; c <= 'z'; ++c) table[c] = true;
  for (int c = 'A'; c <= 'Z'; ++c) table[c] = true;
  for (int c = '0'; c <= '9'; ++c) table[c] = true;
  table['-'] = table['_'] = true;
  for (int c : {225, 233, 237, 243, 250, 253, 193, 201, 205, 211, 218, 221,  // acute
                226, 234, 238, 244, 251, 194, 202, 206, 212, 219,            // circumflex
                227, 245, 195, 213,                                          // tilde
                224, 232, 236, 242, 249, 192, 200, 204, 210, 217,            // grave
                228, 235, 239, 246, 252, 255, 196, 203, 207, 214, 220, 159,  // diaeresis
                231, 199})                                                   // cedilla
    table[static_cast<std::size_t>(c)] = true;
  return table;
}

constexpr std::array<bool, 256> kWordChars = makeWordChars();

}  // namespace

bool IsWordChar(unsigned char byte) { return kWordChars[byte]; }

void StopWordList::indexEntries() {
  m_index.clear();
  for (int i = 1; i < table.NextFree; ++i) m_index.insert(table.Entries[static_cast<std::size_t>(i)]);
}

bool StopWordList::IsStopWord(std::string_view word) const { return m_index.count(word) != 0; }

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
}

std::string_view LemmaDictionary::LemmaOf(std::string_view word) const {
  for (const node* entry = m_buckets[static_cast<std::size_t>(bucketOf(word))]; entry; entry = entry->next)
    if (entry->word == word) return entry->lemma;
  return word;
}

void LemmaDictionary::ReleaseLemmas() {
  m_buckets.fill(nullptr);
  m_nodes.clear();
}

void LoadLemmas(LemmaDictionary& dictionary, const std::string& osPath) {
  dictionary.clearBuckets();
  FileBytes file = readWholeFile(osPath);
  dictionary.loadFrom(textFileContent(file.bytes));
  if (file.readError) throwFileError(file.readError);
}

}  // namespace velnor
