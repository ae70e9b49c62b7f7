#include "core/judgerecords.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <stdexcept>

#include "core/agreement.h"
#include "core/cp1252.h"
#include "core/failure.h"
#include "core/relations.h"
#include "core/textfile.h"

namespace velnor {

namespace {

// The quoted values of a line that is the fixed pieces in order with a value, free of quotes,
// between each two of them; false when the line has another form (as ParseRelationsText reads).
bool matchForm(std::string_view line, std::initializer_list<std::string_view> pieces,
               std::vector<std::string_view>& values) {
  values.clear();
  bool first = true;
  for (std::string_view piece : pieces) {
    if (!first) {
      const std::size_t close = line.find('"');
      if (close == std::string_view::npos) return false;
      values.push_back(line.substr(0, close));
      line.remove_prefix(close);
    }
    first = false;
    if (line.substr(0, piece.size()) != piece) return false;
    line.remove_prefix(piece.size());
  }
  return line.empty();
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
      return;
    }
    std::string_view text = bytes.substr(p, end - p);
    if (!m_partial.empty()) {
      m_partial.append(text);
      text = m_partial;
      high = high || m_partialHigh;
    }
    if (high) {
      m_highByte = true;
      m_validUtf8 = m_validUtf8 && isValidUtf8(text);
    }
    line(text);
    m_partial.clear();
    m_partialHigh = false;
    p = end + 1;
    if (bytes[end] == '\r') {
      if (p == bytes.size()) m_afterCr = true;
      else if (bytes[p] == '\n') ++p;
    }
  }
}

void RecordScanner::finish() {
  if (!m_partial.empty()) {
    if (m_partialHigh) {
      m_highByte = true;
      m_validUtf8 = m_validUtf8 && isValidUtf8(m_partial);
    }
    line(m_partial);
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

void RecordScanner::line(std::string_view text) {
  const std::size_t number = ++m_number;
  if (m_stage == 1) {
    if (matchForm(text, {"<RELATION TYPE=\"", "\" JUDGE=\"", "\"/>"}, m_values)) {
      m_type.assign(m_values[0]);
      m_judge.assign(m_values[1]);
      m_relationLine = number;
      m_stage = 2;
      return;
    }
    flagPending();  // and the line is read again as the start of something
  } else if (m_stage == 2) {
    if (text == "</R>") {
      RecordValues record{m_startLine, m_ends[0], m_ends[1], m_ends[2], m_ends[3], m_type, m_judge};
      m_stage = 0;
      m_onRecord(record);
      return;
    }
    flagPending();
  }
  if (isBlankLine(text)) return;
  if (!matchForm(text, {"<R SDID=\"", "\" SSENT=\"", "\" TDID=\"", "\" TSENT=\"", "\">"}, m_values)) {
    m_onMalformed(number);
    return;
  }
  for (std::size_t k = 0; k < 4; ++k) m_ends[k].assign(m_values[k]);
  m_startLine = number;
  m_stage = 1;
}

std::uint32_t JudgeRecords::Interned::idOf(std::string_view value) {
  if (last != UINT32_MAX && names[last] == value) return last;
  auto found = ids.find(value);
  if (found == ids.end()) {
    if (names.size() >= UINT32_MAX / 2) throw std::length_error("too many distinct values");
    found = ids.emplace(std::string(value), static_cast<std::uint32_t>(names.size())).first;
    names.push_back(found->first);
  }
  return last = found->second;
}

JudgeRecords::JudgeRecords() = default;
JudgeRecords::~JudgeRecords() = default;
JudgeRecords::JudgeRecords(JudgeRecords&&) noexcept = default;
JudgeRecords& JudgeRecords::operator=(JudgeRecords&&) noexcept = default;

void JudgeRecords::beginJudge() {
  m_judges.emplace_back();
  m_names.clear();
}

void JudgeRecords::skipLine() { ++m_judges.back().skippedLines; }

std::uint64_t JudgeRecords::endKey(std::string_view document, std::string_view segment) {
  const std::uint64_t high = static_cast<std::uint64_t>(m_documents.idOf(document)) << 32;
  const int number = SegmentNumber(segment);
  // Segment numbers have at most nine digits, so they never reach the top bit.
  return high | (number > 0 ? static_cast<std::uint32_t>(number) : (0x80000000u | m_segmentTexts.idOf(segment)));
}

std::uint32_t JudgeRecords::endId(std::uint64_t key) {
  if ((m_endKeys.size() + 1) * 2 > m_endSlots.size()) {
    const std::size_t size = m_endSlots.empty() ? 1024 : m_endSlots.size() * 2;
    m_endSlots.assign(size, 0);
    m_endSlotIds.assign(size, 0);
    for (std::uint32_t id = 0; id < m_endKeys.size(); ++id) {
      std::size_t k = (m_endKeys[id] * 0x9E3779B97F4A7C15u) >> 20 & (size - 1);
      while (m_endSlots[k] != 0) k = (k + 1) & (size - 1);
      m_endSlots[k] = m_endKeys[id];
      m_endSlotIds[k] = id;
    }
  }
  const std::size_t mask = m_endSlots.size() - 1;
  for (std::size_t k = (key * 0x9E3779B97F4A7C15u) >> 20 & mask;; k = (k + 1) & mask) {
    if (m_endSlots[k] == key) return m_endSlotIds[k];
    if (m_endSlots[k] == 0) {
      const auto id = static_cast<std::uint32_t>(m_endKeys.size());
      m_endSlots[k] = key;
      m_endSlotIds[k] = id;
      m_endKeys.push_back(key);
      return id;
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
  m_entries.push_back({source << 32 | target, static_cast<std::uint64_t>(m_judges.size() - 1) << 32 | m_types.idOf(record.type)});
}

namespace {

// Reads a regular file block by block into the scanner; the encoding of its bytes as
// DetectEncoding tells it, the byte-order mark not fed.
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

JudgeFilesReading ReadJudgeFiles(const std::vector<std::string>& paths) {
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
                                              record.targetSegment, record.type, record.judge};
          for (std::size_t k = 0; k < 6; ++k) converted[k] = cp1252ToUtf8(values[k]);
          records.add({record.line, converted[0], converted[1], converted[2], converted[3], converted[4], converted[5]});
        };
      RecordScanner scanner(onRecord, [&](std::size_t line) {
        malformed.push_back(line);
        records.skipLine();
      });
      TextEncoding encoding;
      try {
        encoding = scanFile(paths[f], scanner);
      } catch (const Failure& error) {
        throw Failure(error.what(), paths[f]);  // named as the caller named it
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
