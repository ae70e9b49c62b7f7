#include "core/lexicon.h"

#include <algorithm>

#include "core/encoding.h"
#include "core/failure.h"

namespace velnor {

std::optional<std::size_t> StopWordList::load(LineReader& reader) {
  const std::optional<std::size_t> cut = loadLines(reader, m_words);
  m_index.clear();
  for (int i = 1; i <= m_words.count(); ++i) m_index.insert(m_words[i], i);
  return cut;
}

namespace {
bool isBlankOrBreak(char c) { return c == '\t' || c == '\n' || c == '\r' || c == ' '; }
}  // namespace

void LemmaDictionary::adopt(std::string file) {
  ReleaseLemmas();
  m_text = std::move(file);
  const std::string_view text = m_text;
  // Every entry has its comma, so the commas bound the entries and the index is sized once.
  const auto commas = static_cast<std::size_t>(std::count(text.begin(), text.end(), ','));
  m_entries.reserve(commas);
  std::size_t p = 0;
  const std::size_t n = text.size();
  while (p < n && isBlankOrBreak(text[p])) ++p;
  while (p < n) {
    // The word runs to the next comma, over line breaks too; the lemma is the run of word
    // characters right after the comma; everything up to the next word character is skipped.
    std::size_t comma = text.find(',', p);
    if (comma == std::string_view::npos) comma = n;
    std::string_view word = text.substr(p, comma - p);
    p = comma;
    if (p < n) ++p;
    std::size_t lemmaStart = p;
    while (p < n && IsWordChar(static_cast<unsigned char>(text[p]))) ++p;
    std::string_view lemma = text.substr(lemmaStart, p - lemmaStart);
    if (!word.empty() && !lemma.empty()) m_entries.push_back({word, lemma});
    while (p < n && !IsWordChar(static_cast<unsigned char>(text[p]))) ++p;
  }
  m_index.reserve(m_entries.size());
  for (std::size_t k = m_entries.size(); k-- > 0;) m_index.insert(m_entries[k].word, static_cast<int>(k));
}

std::string_view LemmaDictionary::LemmaOf(std::string_view word, std::uint32_t hash) const {
  const int found = m_index.find(word, hash);
  return found < 0 ? word : m_entries[static_cast<std::size_t>(found)].lemma;
}

void LemmaDictionary::ReleaseLemmas() {
  m_index.clear();
  m_entries.clear();
  m_entries.shrink_to_fit();
  m_text.clear();
  m_text.shrink_to_fit();
}

namespace {

// A resource file's text as the word rules read it: Windows-1252, cut at byte 26.
std::string windows1252Text(std::string_view bytes) {
  const std::string_view content = textFileContent(bytes);
  const TextEncoding encoding = DetectEncoding(content);
  return ToWindows1252(TextOf(content, encoding), encoding);
}

}  // namespace

SegmentLoad LoadStopList(StopWordList& stopList, const std::string& osPath) {
  FileBytes file = readWholeFile(osPath);
  const std::string text = windows1252Text(file.bytes);
  LineReader reader(text);
  return {stopList.load(reader), file.end};
}

ReadEnd LoadLemmas(LemmaDictionary& dictionary, const std::string& osPath) {
  dictionary.ReleaseLemmas();
  FileBytes file = readWholeFile(osPath);
  dictionary.adopt(windows1252Text(file.bytes));
  return file.end;
}

}  // namespace velnor
