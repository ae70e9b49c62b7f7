#include "core/relations/judgerecords.h"

#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <stdexcept>

#include "core/agreement/agreement.h"
#include "core/common/failure.h"
#include "core/relations/relations.h"
#include "core/text/cp1252.h"
#include "core/text/textfile.h"

namespace velnor {

void adviseHugePages(const void* data, std::size_t bytes) {
  // Only the whole huge pages inside the block: the rest of it is the allocator's.
  constexpr std::uintptr_t kHuge = std::uintptr_t{1} << 21;
  const auto begin = (reinterpret_cast<std::uintptr_t>(data) + kHuge - 1) & ~(kHuge - 1);
  const auto end = (reinterpret_cast<std::uintptr_t>(data) + bytes) & ~(kHuge - 1);
  if (end > begin) ::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
}

void giveBackMemory(void* data, std::size_t bytes) {
  const auto page = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
  const auto begin = (reinterpret_cast<std::uintptr_t>(data) + page - 1) & ~(page - 1);
  const auto end = (reinterpret_cast<std::uintptr_t>(data) + bytes) & ~(page - 1);
  if (end > begin) ::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_DONTNEED);
}

namespace {

// The line's start when it is the piece, taken off; false otherwise.
template <std::size_t N>
bool eat(std::string_view& line, const char (&piece)[N]) {
  if (line.size() < N - 1 || std::memcmp(line.data(), piece, N - 1) != 0) return false;
  line.remove_prefix(N - 1);
  return true;
}

// A value: everything up to the next quote, which stays.
bool quoted(std::string_view& line, std::string_view& value) {
  const std::size_t close = line.find('"');
  if (close == std::string_view::npos) return false;
  value = line.substr(0, close);
  line.remove_prefix(close);
  return true;
}

// The lines of a record as RelationRecord writes them, every attribute present, in order and
// quoted; their values, free of quotes, go to `values`.
bool isStartLine(std::string_view line, std::string_view* values) {
  return eat(line, "<R SDID=\"") && quoted(line, values[0]) && eat(line, "\" SSENT=\"") && quoted(line, values[1]) &&
         eat(line, "\" TDID=\"") && quoted(line, values[2]) && eat(line, "\" TSENT=\"") && quoted(line, values[3]) &&
         eat(line, "\">") && line.empty();
}

bool isRelationLine(std::string_view line, std::string_view* values) {
  return eat(line, "<RELATION TYPE=\"") && quoted(line, values[0]) && eat(line, "\" JUDGE=\"") &&
         quoted(line, values[1]) && eat(line, "\"/>") && line.empty();
}

bool isBlankLine(std::string_view line) { return line.find_first_not_of(" \t") == std::string_view::npos; }

constexpr std::uint64_t kOnes = 0x0101010101010101u, kHighs = 0x8080808080808080u;

bool hasByte(std::uint64_t word, unsigned char byte) {
  const std::uint64_t x = word ^ (kOnes * byte);
  return ((x - kOnes) & ~x & kHighs) != 0;
}

// The offset of the first CR or LF from `from` on, or the size; sets `high` when a byte of
// 0x80 or above comes before it. Eight bytes at a time: lines are short but files are large.
std::size_t lineEnd(std::string_view s, std::size_t from, bool& high) {
  std::size_t p = from;
  std::uint64_t highBits = 0;
  for (; p + 8 <= s.size(); p += 8) {
    std::uint64_t word;
    std::memcpy(&word, s.data() + p, 8);
    if (hasByte(word, '\n') || hasByte(word, '\r')) break;
    highBits |= word;
  }
  high = high || (highBits & kHighs) != 0;
  for (; p < s.size(); ++p) {
    const unsigned char c = static_cast<unsigned char>(s[p]);
    if (c == '\n' || c == '\r') break;
    high = high || c >= 0x80;
  }
  return p;
}

}  // namespace

RecordScanner::RecordScanner(OnRecord onRecord, OnMalformed onMalformed)
    : m_onRecord(std::move(onRecord)), m_onMalformed(std::move(onMalformed)) {}

void RecordScanner::feed(std::string_view bytes) {
  std::size_t p = 0;
  if (m_afterCr && !bytes.empty()) {
    m_afterCr = false;
    if (bytes[0] == '\n') p = 1;
  }
  while (p < bytes.size()) {
    bool high = false;
    const std::size_t end = lineEnd(bytes, p, high);
    if (end == bytes.size()) {  // the line goes on in the next piece
      m_partial.append(bytes.substr(p));
      m_partialHigh = m_partialHigh || high;
      break;
    }
    std::string_view text = bytes.substr(p, end - p);
    const bool lasting = m_partial.empty();
    if (!lasting) {
      m_partial.append(text);
      text = m_partial;
      high = high || m_partialHigh;
    }
    if (high) {
      m_highByte = true;
      m_validUtf8 = m_validUtf8 && isValidUtf8(text);
    }
    line(text, lasting);
    m_partial.clear();
    m_partialHigh = false;
    p = end + 1;
    if (bytes[end] == '\r') {
      if (p == bytes.size())
        m_afterCr = true;
      else if (bytes[p] == '\n')
        ++p;
    }
  }
  keepValues();  // the piece is the caller's only until now
}

void RecordScanner::finish() {
  if (!m_partial.empty()) {
    if (m_partialHigh) {
      m_highByte = true;
      m_validUtf8 = m_validUtf8 && isValidUtf8(m_partial);
    }
    line(m_partial, false);
    m_partial.clear();
  }
  flagPending();
  m_stage = 0;
}

void RecordScanner::flagPending() {
  if (m_stage >= 1) m_onMalformed(m_startLine);
  if (m_stage == 2) m_onMalformed(m_relationLine);
  m_stage = 0;
}

void RecordScanner::keepValues() {
  if (m_stage >= 1 && !m_endsKept) {
    for (std::size_t k = 0; k < 4; ++k) m_values[k] = m_kept[k].assign(m_values[k]);
    m_endsKept = true;
  }
  if (m_stage == 2 && !m_relationKept) {
    for (std::size_t k = 4; k < 6; ++k) m_values[k] = m_kept[k].assign(m_values[k]);
    m_relationKept = true;
  }
}

void RecordScanner::line(std::string_view text, bool lasting) {
  const std::size_t number = ++m_number;
  if (m_stage == 1) {
    std::string_view relation[2];
    if (isRelationLine(text, relation)) {
      m_values[4] = relation[0];
      m_values[5] = relation[1];
      m_relationKept = false;
      m_relationLine = number;
      m_stage = 2;
      if (!lasting) keepValues();
      return;
    }
    flagPending();  // and the line is read again as the start of something
  } else if (m_stage == 2) {
    if (text == "</R>") {
      RecordValues record{m_startLine, m_values[0], m_values[1], m_values[2], m_values[3], m_values[4], m_values[5]};
      m_stage = 0;
      m_onRecord(record);
      return;
    }
    flagPending();
  }
  if (isBlankLine(text)) return;
  if (!isStartLine(text, m_values)) {
    m_onMalformed(number);
    return;
  }
  m_endsKept = false;
  m_startLine = number;
  m_stage = 1;
  if (!lasting) keepValues();
}

std::uint32_t JudgeRecords::Interned::idOf(std::string_view value) {
  // The slot: from the length and the last eight bytes, where names of one series differ.
  std::uint64_t tail = value.size();
  if (value.size() >= 8) {
    std::memcpy(&tail, value.data() + value.size() - 8, 8);
    tail += value.size();
  } else {
    for (unsigned char c : value) tail = tail * 131 + c;
  }
  const std::size_t slot = (tail * 0x9E3779B97F4A7C15u) >> 60;
  if (recent[slot] != UINT32_MAX && names[recent[slot]] == value) return recent[slot];
  auto found = ids.find(value);
  if (found == ids.end()) {
    if (names.size() >= UINT32_MAX / 2) throw std::length_error("too many distinct values");
    found = ids.emplace(std::string(value), static_cast<std::uint32_t>(names.size())).first;
    names.push_back(found->first);
  }
  return recent[slot] = found->second;
}

JudgeRecords::JudgeRecords() = default;
JudgeRecords::~JudgeRecords() = default;
JudgeRecords::JudgeRecords(JudgeRecords&&) noexcept = default;
JudgeRecords& JudgeRecords::operator=(JudgeRecords&&) noexcept = default;

void JudgeRecords::reserve(std::size_t records) {
  m_entries.reserve(records);
  adviseHugePages(m_entries.data(), m_entries.capacity() * sizeof(Entry));
}

void JudgeRecords::beginJudge() {
  m_judges.emplace_back();
  m_names.clear();
}

void JudgeRecords::skipLine() { ++m_judges.back().skippedLines; }

std::uint64_t JudgeRecords::endKey(std::string_view document, std::string_view segment) {
  const std::uint64_t high = static_cast<std::uint64_t>(m_documents.idOf(document)) << 32;
  const int number = segmentNumber(segment);
  // Segment numbers have at most nine digits, so they never reach the top bit.
  return high | (number > 0 ? static_cast<std::uint32_t>(number) : (0x80000000u | m_segmentTexts.idOf(segment)));
}

namespace {
std::size_t slotOf(std::uint64_t key, std::size_t mask) { return (key * 0x9E3779B97F4A7C15u) >> 32 & mask; }
}  // namespace

std::uint32_t JudgeRecords::endId(std::uint64_t key) {
  const auto document = static_cast<std::size_t>(key >> 32);
  const auto low = static_cast<std::uint32_t>(key);
  if (low & 0x80000000u) return hashedEndId(key);
  if (document >= m_numberIds.size()) m_numberIds.resize(document + 1);
  std::vector<std::uint32_t>& ids = m_numberIds[document];
  if (low < ids.size() && ids[low] != 0) return ids[low] - 1;
  if (low >= ids.size()) {
    // Room up to this number only while all documents' rooms stay within a few slots per end.
    const std::size_t grown = std::max<std::size_t>(low + 1, ids.size() * 2);
    if (m_numberSlots + (grown - ids.size()) > 8 * m_endKeys.size() + 65536) return hashedEndId(key);
    m_numberSlots += grown - ids.size();
    ids.resize(grown, 0);
  }
  // The number may have been given a hashed id before its document had room for it.
  const std::uint32_t id = hashedEndId(key);
  ids[low] = id + 1;
  return id;
}

std::uint32_t JudgeRecords::hashedEndId(std::uint64_t key) {
  if ((m_endKeys.size() + 1) * 2 > m_endSlots.size()) {
    const std::size_t size = m_endSlots.empty() ? 1024 : m_endSlots.size() * 2;
    m_endSlots.assign(size, EndSlot{0, 0});
    for (std::uint32_t id = 0; id < m_endKeys.size(); ++id) {
      std::size_t k = slotOf(m_endKeys[id], size - 1);
      while (m_endSlots[k].key != 0) k = (k + 1) & (size - 1);
      m_endSlots[k] = {m_endKeys[id], id};
    }
  }
  const std::size_t mask = m_endSlots.size() - 1;
  for (std::size_t k = slotOf(key, mask);; k = (k + 1) & mask) {
    EndSlot& slot = m_endSlots[k];
    if (slot.key == key) return slot.id;
    if (slot.key == 0) {
      slot = {key, static_cast<std::uint32_t>(m_endKeys.size())};
      m_endKeys.push_back(key);
      return slot.id;
    }
  }
}

void JudgeRecords::add(const RecordValues& record) {
  JudgeSummary& judge = m_judges.back();
  ++judge.records;
  if ((judge.names.empty() || judge.names.back() != record.judge) && !m_names.contains(record.judge)) {
    m_names.emplace(record.judge);
    judge.names.emplace_back(record.judge);
  }
  const std::uint64_t source = endId(endKey(record.sourceDocument, record.sourceSegment));
  const std::uint64_t target = endId(endKey(record.targetDocument, record.targetSegment));
  m_entries.push_back(
      {source << 32 | target, static_cast<std::uint64_t>(m_judges.size() - 1) << 32 | m_types.idOf(record.type)});
}

namespace {

// Reads a regular file block by block into the scanner; the encoding of its bytes as
// detectEncoding tells it, the byte-order mark not fed.
TextEncoding scanFile(const std::string& path, RecordScanner& scanner) {
  const int fd = openRegularFile(path);
  struct Closer {
    int fd;
    ~Closer() { ::close(fd); }
  } closer{fd};
  constexpr std::size_t kBlock = std::size_t{1} << 20;
  const std::unique_ptr<char[]> buffer(new char[kBlock]);
  std::size_t filled = 0;
  bool first = true, bom = false;
  for (;;) {
    const ssize_t n = ::read(fd, buffer.get() + filled, kBlock - filled);
    if (n < 0) {
      if (errno == EINTR) continue;
      ReadEnd{errno, path}.throwIfFailed();
    }
    filled += static_cast<std::size_t>(n);
    // The byte-order mark is told from the first three bytes, which one read may not give.
    if (first && filled < kUtf8Bom.size() && n > 0) continue;
    std::string_view piece(buffer.get(), filled);
    if (first) {
      first = false;
      bom = piece.substr(0, kUtf8Bom.size()) == kUtf8Bom;
      if (bom) piece.remove_prefix(kUtf8Bom.size());
    }
    scanner.feed(piece);
    filled = 0;
    if (n == 0) break;
  }
  scanner.finish();
  if (bom) return TextEncoding::Utf8WithBom;
  return scanner.sawHighByte() && scanner.validUtf8() ? TextEncoding::Utf8 : TextEncoding::Windows1252;
}

}  // namespace

JudgeFilesReading readJudgeFiles(const std::vector<std::string>& paths) {
  // Each file is read once with its values as they stand. Only where UTF-8 files meet
  // Windows-1252 files with letters beyond ASCII must the latter's values be converted, and
  // which files those are is known only at the end: then those files are read again.
  std::vector<TextEncoding> encodings;
  std::vector<bool> highBytes;
  std::vector<bool> convert(paths.size(), false);
  JudgeFilesReading reading;
  for (int pass = 0; pass < 2; ++pass) {
    reading.records = JudgeRecords();
    reading.malformed.assign(paths.size(), {});
    std::size_t bytes = 0;
    for (const std::string& path : paths) {
      struct stat st {};
      if (::stat(path.c_str(), &st) == 0 && st.st_size > 0) bytes += static_cast<std::size_t>(st.st_size);
    }
    // No record is shorter than 60 bytes: the room asked is never too little, and what is
    // not filled is never touched.
    reading.records.reserve(bytes / 60 + 1);
    std::string converted[6];
    for (std::size_t f = 0; f < paths.size(); ++f) {
      reading.records.beginJudge();
      std::vector<std::size_t>& malformed = reading.malformed[f];
      JudgeRecords& records = reading.records;
      RecordScanner::OnRecord onRecord = [&](const RecordValues& record) { records.add(record); };
      if (convert[f])
        onRecord = [&](const RecordValues& record) {
          const std::string_view values[6] = {record.sourceDocument, record.sourceSegment, record.targetDocument,
                                              record.targetSegment,  record.type,          record.judge};
          for (std::size_t k = 0; k < 6; ++k) converted[k] = cp1252ToUtf8(values[k]);
          records.add(
              {record.line, converted[0], converted[1], converted[2], converted[3], converted[4], converted[5]});
        };
      RecordScanner scanner(onRecord, [&](std::size_t line) {
        malformed.push_back(line);
        records.skipLine();
      });
      TextEncoding encoding;
      try {
        encoding = scanFile(paths[f], scanner);
      } catch (const Failure& error) {
        throw Failure(error.what(), paths[f], error.osError());  // named as the caller named it
      }
      if (pass == 0) {
        encodings.push_back(encoding);
        highBytes.push_back(scanner.sawHighByte());
      }
    }
    reading.encoding = TextEncoding::Windows1252;
    for (TextEncoding encoding : encodings)
      if (isUtf8(encoding)) reading.encoding = TextEncoding::Utf8;
    bool again = false;
    for (std::size_t f = 0; f < paths.size(); ++f) {
      convert[f] = isUtf8(reading.encoding) && !isUtf8(encodings[f]) && highBytes[f];
      again = again || convert[f];
    }
    if (!again || pass == 1) break;
  }
  return reading;
}

}  // namespace velnor
