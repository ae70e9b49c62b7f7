#include "core/lexicon.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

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
  if (m_compiledSlots) {
    for (std::size_t k = hash & m_compiledMask;; k = (k + 1) & m_compiledMask) {
      const std::uint32_t position = m_compiledSlots[2 * k + 1];
      if (position == 0) return word;
      if (m_compiledSlots[2 * k] == hash && m_entries[position - 1].word == word) return m_entries[position - 1].lemma;
    }
  }
  const int found = m_index.find(word, hash);
  return found < 0 ? word : m_entries[static_cast<std::size_t>(found)].lemma;
}

void LemmaDictionary::ReleaseLemmas() {
  m_compiledSlots = nullptr;
  m_compiledMask = 0;
  m_compiledOwner.reset();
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

namespace {

// The compiled form: this header, the entries as four numbers each (word offset and length,
// lemma offset and length, in the text), the slots as two (hash, entry position + 1, 0 for
// none), then the text.
struct CompiledHeader {
  char magic[8];
  std::uint64_t fileSize, fileHash;
  std::uint64_t entries, slots, textSize;
};
constexpr char kCompiledMagic[8] = {'V', 'L', 'N', 'L', 'E', 'M', '1', '\n'};

// A hash of a whole file's bytes, eight at a time: a few milliseconds for the shipped lexicon.
std::uint64_t bytesHash(std::string_view bytes) {
  std::uint64_t hash = 0x243F6A8885A308D3u ^ bytes.size();
  std::size_t p = 0;
  for (; p + 8 <= bytes.size(); p += 8) {
    std::uint64_t word;
    std::memcpy(&word, bytes.data() + p, 8);
    hash = (hash ^ word) * 0x9E3779B97F4A7C15u;
    hash ^= hash >> 29;
  }
  for (; p < bytes.size(); ++p) hash = (hash ^ static_cast<unsigned char>(bytes[p])) * 0x100000001B3u;
  return hash ^ (hash >> 31);
}

// A regular file mapped read-only into memory for as long as the object lives.
class MappedFile {
 public:
  static std::shared_ptr<const MappedFile> open(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return nullptr;
    struct stat st {};
    void* data = MAP_FAILED;
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0)
      data = ::mmap(nullptr, static_cast<std::size_t>(st.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
    ::close(fd);
    if (data == MAP_FAILED) return nullptr;
    return std::shared_ptr<const MappedFile>(new MappedFile(data, static_cast<std::size_t>(st.st_size)));
  }
  ~MappedFile() { ::munmap(m_data, m_size); }
  MappedFile(const MappedFile&) = delete;
  MappedFile& operator=(const MappedFile&) = delete;
  std::string_view bytes() const { return {static_cast<const char*>(m_data), m_size}; }

 private:
  MappedFile(void* data, std::size_t size) : m_data(data), m_size(size) {}
  void* m_data;
  std::size_t m_size;
};

}  // namespace

std::string CompileLemmas(std::string_view fileBytes) {
  LemmaDictionary dictionary;
  dictionary.adopt(windows1252Text(fileBytes));
  const std::string& text = dictionary.m_text;
  const std::vector<LemmaEntry>& entries = dictionary.m_entries;
  std::size_t slots = 64;
  while (slots < entries.size() * 2 + 2) slots *= 2;
  CompiledHeader header{};
  std::memcpy(header.magic, kCompiledMagic, sizeof header.magic);
  header.fileSize = fileBytes.size();
  header.fileHash = bytesHash(fileBytes);
  header.entries = entries.size();
  header.slots = slots;
  header.textSize = text.size();
  std::vector<std::uint32_t> numbers;
  numbers.reserve(entries.size() * 4 + slots * 2);
  for (const LemmaEntry& entry : entries)
    numbers.insert(numbers.end(), {static_cast<std::uint32_t>(entry.word.data() - text.data()),
                                   static_cast<std::uint32_t>(entry.word.size()),
                                   static_cast<std::uint32_t>(entry.lemma.data() - text.data()),
                                   static_cast<std::uint32_t>(entry.lemma.size())});
  // A word's slot holds its latest entry, as the text's own index does.
  std::vector<std::uint32_t> slotNumbers(slots * 2, 0);
  for (std::size_t k = entries.size(); k-- > 0;) {
    const std::uint32_t hash = hashOf(entries[k].word);
    for (std::size_t at = hash & (slots - 1);; at = (at + 1) & (slots - 1)) {
      const std::uint32_t position = slotNumbers[2 * at + 1];
      if (position == 0) {
        slotNumbers[2 * at] = hash;
        slotNumbers[2 * at + 1] = static_cast<std::uint32_t>(k + 1);
        break;
      }
      if (entries[position - 1].word == entries[k].word) break;
    }
  }
  numbers.insert(numbers.end(), slotNumbers.begin(), slotNumbers.end());
  std::string compiled(reinterpret_cast<const char*>(&header), sizeof header);
  compiled.append(reinterpret_cast<const char*>(numbers.data()), numbers.size() * sizeof(std::uint32_t));
  compiled += text;
  return compiled;
}

bool LemmaDictionary::adoptCompiled(std::string_view compiled, std::string_view fileBytes,
                                    std::shared_ptr<const void> owner) {
  ReleaseLemmas();
  CompiledHeader header{};
  if (compiled.size() < sizeof header) return false;
  std::memcpy(&header, compiled.data(), sizeof header);
  if (std::memcmp(header.magic, kCompiledMagic, sizeof header.magic) != 0 || header.fileSize != fileBytes.size() ||
      header.entries > UINT32_MAX || header.slots == 0 || (header.slots & (header.slots - 1)) != 0 ||
      header.slots > (std::uint64_t{1} << 32) || header.textSize > UINT32_MAX ||
      compiled.size() != sizeof header + (header.entries * 4 + header.slots * 2) * sizeof(std::uint32_t) + header.textSize ||
      header.fileHash != bytesHash(fileBytes))
    return false;
  // The numbers lie right after the 48 bytes of the header: aligned for 32-bit reads.
  const auto* numbers = reinterpret_cast<const std::uint32_t*>(compiled.data() + sizeof header);
  const std::string_view text = compiled.substr(compiled.size() - header.textSize);
  m_entries.reserve(header.entries);
  for (std::size_t k = 0; k < header.entries; ++k) {
    const std::uint32_t* e = numbers + 4 * k;
    if (std::uint64_t{e[0]} + e[1] > text.size() || std::uint64_t{e[2]} + e[3] > text.size()) {
      ReleaseLemmas();
      return false;
    }
    m_entries.push_back({text.substr(e[0], e[1]), text.substr(e[2], e[3])});
  }
  // Every position names an entry, and some slot is empty, or a lookup would never end.
  const std::uint32_t* slots = numbers + 4 * header.entries;
  bool anEmptySlot = false;
  for (std::size_t k = 0; k < header.slots; ++k) {
    if (slots[2 * k + 1] > header.entries) {
      ReleaseLemmas();
      return false;
    }
    anEmptySlot = anEmptySlot || slots[2 * k + 1] == 0;
  }
  if (!anEmptySlot) {
    ReleaseLemmas();
    return false;
  }
  m_compiledSlots = slots;
  m_compiledMask = header.slots - 1;
  m_compiledOwner = std::move(owner);
  return true;
}

std::string CompiledLemmaPath(const std::string& lemmaPath) { return lemmaPath + ".bin"; }

ReadEnd LoadLemmas(LemmaDictionary& dictionary, const std::string& osPath) {
  dictionary.ReleaseLemmas();
  FileBytes file = readWholeFile(osPath);
  if (!file.end.osError)
    if (const auto mapped = MappedFile::open(CompiledLemmaPath(osPath)))
      if (dictionary.adoptCompiled(mapped->bytes(), file.bytes, mapped)) return file.end;
  dictionary.adopt(windows1252Text(file.bytes));
  return file.end;
}

}  // namespace velnor
