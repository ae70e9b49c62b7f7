/*
 * Fills a stop word list and a lemma dictionary from resource files and answers lemma lookups. The
 * dictionary is held in one of two forms: text that adopt() splits into views over m_text and
 * indexes, or a binary image that compileLemmas() makes from such a text and that is probed where
 * it lies. LoadLemmas() takes the image only if the size and hash in its header match the text
 * file, and parses the text otherwise. Both forms are adopted after ReleaseLemmas(), and a
 * non-null m_compiledSlots tells the lookups which one is in force.
 */
#include "core/pass/lexicon.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

#include "core/common/failure.h"
#include "core/text/encoding.h"

namespace velnor {

std::optional<std::size_t> StopWordList::load(LineReader& reader) {
  const std::optional<std::size_t> cut = loadLines(reader, m_words);
  m_index.clear();
  // Segments of m_words are numbered from 1, and the index stores those numbers.
  for (int i = 1; i <= m_words.count(); ++i) m_index.insert(m_words[i], i);
  return cut;
}

namespace {
// Applies only before the first entry; later entries begin at the next word character instead.
bool isBlankOrBreak(char c) { return c == '\t' || c == '\n' || c == '\r' || c == ' '; }
}  // namespace

void LemmaDictionary::adopt(std::string file) {
  ReleaseLemmas();
  // The entries are views into m_text, so the move must come before any view is taken and m_text
  // must stay unchanged while they are in use.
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
    // Without a further comma the rest of the text becomes the word, its lemma is empty, and the
    // entry is dropped below as the loop ends.
    if (comma == std::string_view::npos) comma = n;
    std::string_view word = text.substr(p, comma - p);
    p = comma;
    if (p < n) ++p;
    std::size_t lemmaStart = p;
    while (p < n && IsWordChar(static_cast<unsigned char>(text[p]))) ++p;
    // For "casas,casa\nfoi,ser" the comma is at 5, the lemma is bytes 6 to 9, and the skip over
    // the line break leaves p at 11, where "foi" starts.
    std::string_view lemma = text.substr(lemmaStart, p - lemmaStart);
    if (!word.empty() && !lemma.empty()) m_entries.push_back({word, lemma});
    while (p < n && !IsWordChar(static_cast<unsigned char>(text[p]))) ++p;
  }
  m_index.reserve(m_entries.size());
  // Goes from the last entry to the first, as compileLemmas() does when it fills its slots: both
  // forms must pick the same entry for a repeated word.
  for (std::size_t k = m_entries.size(); k-- > 0;) m_index.insert(m_entries[k].word, static_cast<int>(k));
}

// The hash must be hashOf(word). A word without an entry comes back as the very view passed in,
// and WordInterner relies on that by comparing data pointers. Any other result points into the
// dictionary's text and lasts only until ReleaseLemmas().
std::string_view LemmaDictionary::LemmaOf(std::string_view word, std::uint32_t hash) const {
  if (m_compiledSlots) {
    // Linear probing from the hash's home slot. The step count ends the search after one full
    // round even if the table has no empty slot.
    for (std::size_t k = hash & m_compiledMask, steps = 0; steps <= m_compiledMask;
         k = (k + 1) & m_compiledMask, ++steps) {
      const std::uint32_t position = m_compiledSlots[2 * k + 1];
      if (position == 0) return word;
      if (m_compiledSlots[2 * k] != hash) continue;
      // Equal hashes only preselect an entry; the word itself decides. An entry that does not fit
      // the text is passed over and probing goes on.
      const std::optional<LemmaEntry> entry = compiledEntry(position);
      if (entry && entry->word == word) return entry->lemma;
    }
    return word;
  }
  const int found = m_index.find(word, hash);
  return found < 0 ? word : m_entries[static_cast<std::size_t>(found)].lemma;
}

// Positions count from 1, since 0 marks an empty slot. Offsets are checked here at each use
// because adoptCompiled() checks the header and the total size, not the single entries.
std::optional<LemmaEntry> LemmaDictionary::compiledEntry(std::uint32_t position) const {
  if (position == 0 || position > m_compiledCount) return std::nullopt;
  const std::uint32_t* e = m_compiledEntries + 4 * (position - 1);
  // The sums are made in 64 bits: an offset of 4294967295 and a length of 2 would wrap to 1 in 32
  // bits and pass the test.
  if (std::uint64_t{e[0]} + e[1] > m_compiledText.size() || std::uint64_t{e[2]} + e[3] > m_compiledText.size())
    return std::nullopt;
  return LemmaEntry{m_compiledText.substr(e[0], e[1]), m_compiledText.substr(e[2], e[3])};
}

// The compiled form needs no entry list for lookups, so the list is built on the first call and
// kept. The lock lets several threads make that first call.
const std::vector<LemmaEntry>& LemmaDictionary::entries() const {
  if (!m_compiledSlots) return m_entries;
  const std::lock_guard<std::mutex> lock(m_listing);
  if (!m_listed) {
    auto& entries = const_cast<std::vector<LemmaEntry>&>(m_entries);
    entries.reserve(m_compiledCount);
    for (std::uint32_t k = 1; k <= m_compiledCount; ++k)
      if (const std::optional<LemmaEntry> entry = compiledEntry(k)) entries.push_back(*entry);
    m_listed = true;
  }
  return m_entries;
}

// Leaves an empty text form, in which each word is its own lemma. Views handed out earlier lose
// their storage here, and no lock is taken, so no lookup may be running.
void LemmaDictionary::ReleaseLemmas() {
  m_compiledSlots = nullptr;
  m_compiledEntries = nullptr;
  m_compiledMask = m_compiledCount = 0;
  m_compiledText = {};
  m_listed = false;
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
  const TextEncoding encoding = detectEncoding(content);
  return toWindows1252(TextOf(content, encoding), encoding);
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
  // The struct is copied byte for byte to and from the image, so its field order and the machine's
  // byte order are part of the format.
  char magic[8];
  // These describe the original text file's bytes, not the image, and tie the image to the file it
  // was made from.
  std::uint64_t fileSize, fileHash;
  std::uint64_t entries, slots, textSize;
};
constexpr char kCompiledMagic[8] = {'V', 'L', 'N', 'L', 'E', 'M', '1', '\n'};

// A hash of a file's bytes, eight at a time, fed in pieces of any size: a few milliseconds
// for the shipped lexicon.
class BytesHash {
 public:
  // The result does not depend on how the bytes are split. Given 5 bytes and then 6, the first 5
  // are carried, the next 3 complete a step, and the last 3 are carried again.
  void add(std::string_view bytes) {
    m_size += bytes.size();
    while (!bytes.empty() && m_carried > 0 && m_carried < 8) {
      m_carry[m_carried++] = bytes[0];
      bytes.remove_prefix(1);
      if (m_carried == 8) {
        step(m_carry);
        m_carried = 0;
      }
    }
    std::size_t p = 0;
    for (; p + 8 <= bytes.size(); p += 8) step(bytes.data() + p);
    // Either no bytes are left or the carry is empty at this point, so the at most 7 remaining
    // bytes fit.
    for (; p < bytes.size(); ++p) m_carry[m_carried++] = bytes[p];
  }
  std::uint64_t size() const { return m_size; }
  // Works on a copy of the hash and leaves the state alone, mixing in the carried bytes one by one
  // and then the size.
  std::uint64_t finish() const {
    std::uint64_t hash = m_hash;
    for (std::size_t p = 0; p < m_carried; ++p) hash = (hash ^ static_cast<unsigned char>(m_carry[p])) * 0x100000001B3u;
    hash ^= m_size;
    return hash ^ (hash >> 31);
  }

 private:
  void step(const char* eight) {
    std::uint64_t word;
    // Copied because the eight bytes may lie at any alignment.
    std::memcpy(&word, eight, 8);
    m_hash = (m_hash ^ word) * 0x9E3779B97F4A7C15u;
    m_hash ^= m_hash >> 29;
  }
  std::uint64_t m_hash = 0x243F6A8885A308D3u, m_size = 0;
  char m_carry[8] = {};
  std::size_t m_carried = 0;
};

// The size and hash of a regular file's bytes, read block by block; nothing when it cannot be
// read whole.
std::optional<std::pair<std::uint64_t, std::uint64_t>> fileSizeAndHash(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return std::nullopt;
  }
  BytesHash hash;
  char block[kReadBlockSize];
  for (;;) {
    const ssize_t n = ::read(fd, block, sizeof block);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      ::close(fd);
      // A read error discards everything, so a hash of only part of the file is never returned.
      if (n < 0) return std::nullopt;
      break;
    }
    hash.add(std::string_view(block, static_cast<std::size_t>(n)));
  }
  // The size is the count of bytes actually hashed, not the one fstat reported, so both numbers
  // describe the same bytes.
  return std::pair(hash.size(), hash.finish());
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
    // data keeps its initial MAP_FAILED when the file is empty or not regular, so this one test
    // covers those cases and a failed mmap. The mapping outlives the closed descriptor.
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

std::string compileLemmas(std::string_view fileBytes) {
  LemmaDictionary dictionary;
  dictionary.adopt(windows1252Text(fileBytes));
  const std::string& text = dictionary.m_text;
  const std::vector<LemmaEntry>& entries = dictionary.m_entries;
  // A power of two of at least twice the entries plus 2, so that hash & (slots - 1) works and
  // empty slots always remain to end a probe. With 100 entries, 202 are needed and 64 doubles to
  // 256.
  std::size_t slots = 64;
  while (slots < entries.size() * 2 + 2) slots *= 2;
  CompiledHeader header{};
  std::memcpy(header.magic, kCompiledMagic, sizeof header.magic);
  header.fileSize = fileBytes.size();
  // Taken over the raw bytes, before the conversion to Windows-1252, because LoadLemmas() hashes
  // the file as it lies on disk.
  header.fileHash = LemmaFileHash(fileBytes);
  header.entries = entries.size();
  header.slots = slots;
  header.textSize = text.size();
  std::vector<std::uint32_t> numbers;
  numbers.reserve(entries.size() * 4 + slots * 2);
  for (const LemmaEntry& entry : entries)
    numbers.insert(
        numbers.end(),
        {static_cast<std::uint32_t>(entry.word.data() - text.data()), static_cast<std::uint32_t>(entry.word.size()),
         static_cast<std::uint32_t>(entry.lemma.data() - text.data()), static_cast<std::uint32_t>(entry.lemma.size())});
  // A word's slot holds its latest entry, as the text's own index does.
  std::vector<std::uint32_t> slotNumbers(slots * 2, 0);
  for (std::size_t k = entries.size(); k-- > 0;) {
    const std::uint32_t hash = hashOf(entries[k].word);
    // Must probe in the same order as LemmaOf(), or stored words would not be found.
    for (std::size_t at = hash & (slots - 1);; at = (at + 1) & (slots - 1)) {
      const std::uint32_t position = slotNumbers[2 * at + 1];
      if (position == 0) {
        slotNumbers[2 * at] = hash;
        slotNumbers[2 * at + 1] = static_cast<std::uint32_t>(k + 1);
        break;
      }
      // A later entry already holds this word's slot; the earlier one stays in the entry table but
      // gets no slot.
      if (entries[position - 1].word == entries[k].word) break;
    }
  }
  numbers.insert(numbers.end(), slotNumbers.begin(), slotNumbers.end());
  std::string compiled(reinterpret_cast<const char*>(&header), sizeof header);
  compiled.append(reinterpret_cast<const char*>(numbers.data()), numbers.size() * sizeof(std::uint32_t));
  compiled += text;
  return compiled;
}

std::uint64_t LemmaFileHash(std::string_view bytes) {
  BytesHash hash;
  hash.add(bytes);
  return hash.finish();
}

// On false the dictionary is left empty, since the old content is released first. The owner keeps
// the compiled bytes alive; without one, the caller has to.
bool LemmaDictionary::adoptCompiled(std::string_view compiled, std::uint64_t fileSize, std::uint64_t fileHash,
                                    std::shared_ptr<const void> owner) {
  ReleaseLemmas();
  CompiledHeader header{};
  if (compiled.size() < sizeof header) return false;
  std::memcpy(&header, compiled.data(), sizeof header);
  // The limits on entries, slots and text size are tested before the size formula, which therefore
  // cannot overflow 64 bits. The slot count must be a power of two because slots - 1 serves as the
  // probe mask.
  if (std::memcmp(header.magic, kCompiledMagic, sizeof header.magic) != 0 || header.fileSize != fileSize ||
      header.fileHash != fileHash || header.entries > UINT32_MAX || header.slots == 0 ||
      (header.slots & (header.slots - 1)) != 0 || header.slots > (std::uint64_t{1} << 32) ||
      header.textSize > UINT32_MAX ||
      compiled.size() !=
          sizeof header + (header.entries * 4 + header.slots * 2) * sizeof(std::uint32_t) + header.textSize)
    return false;
  // The numbers lie right after the 48 bytes of the header: aligned for 32-bit reads.
  const auto* numbers = reinterpret_cast<const std::uint32_t*>(compiled.data() + sizeof header);
  m_compiledEntries = numbers;
  m_compiledSlots = numbers + 4 * header.entries;
  m_compiledCount = header.entries;
  m_compiledMask = header.slots - 1;
  m_compiledText = compiled.substr(compiled.size() - header.textSize);
  m_compiledOwner = std::move(owner);
  return true;
}

std::string compiledLemmaPath(const std::string& lemmaPath) { return lemmaPath + ".bin"; }

ReadEnd LoadLemmas(LemmaDictionary& dictionary, const std::string& osPath) {
  dictionary.ReleaseLemmas();
  // The compiled form is taken only for the very bytes it was made of; the text is then
  // hashed block by block, never held.
  if (const auto mapped = MappedFile::open(compiledLemmaPath(osPath)))
    if (const auto sizeAndHash = fileSizeAndHash(osPath))
      if (dictionary.adoptCompiled(mapped->bytes(), sizeAndHash->first, sizeAndHash->second, mapped))
        return ReadEnd{0, osPath};
  // Reached when the image is absent, does not match or cannot be compared; its mapping, if there
  // was one, is already gone.
  FileBytes file = readWholeFile(osPath);
  dictionary.adopt(windows1252Text(file.bytes));
  return file.end;
}

}  // namespace velnor
