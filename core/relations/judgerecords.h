// Judges' relations files read record by record: the scanner that cuts a text given in pieces
// into records and malformed lines, and the interned records a JudgeComparison is made of, so
// that comparing judges holds their units and types, never the text of their files.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "core/text/encoding.h"

namespace velnor {

struct JudgeSummary;

// The values of one well-formed record, valid only while the callback that gets them runs.
struct RecordValues {
  std::size_t line = 0;  // 1-based line of its "<R" line
  std::string_view sourceDocument, sourceSegment, targetDocument, targetSegment, type, judge;
};

// Cuts a relations text into well-formed records and malformed lines exactly as
// parseRelationsText does, while the text arrives in pieces of any size; it holds the line
// being read and the record being completed, nothing more. It also tells the text's encoding
// as detectEncoding would from the bytes it was given.
class RecordScanner {
 public:
  using OnRecord = std::function<void(const RecordValues&)>;
  using OnMalformed = std::function<void(std::size_t line)>;

  RecordScanner(OnRecord onRecord, OnMalformed onMalformed);

  void feed(std::string_view bytes);
  // The end of the text: a last line without a line break, a record cut short.
  void finish();

  // Whether a byte of 0x80 or above was seen, and whether the bytes are valid UTF-8.
  bool sawHighByte() const { return m_highByte; }
  bool validUtf8() const { return m_validUtf8; }

 private:
  // A line; `lasting` when its text stays where it is until feed() returns.
  void line(std::string_view text, bool lasting);
  void flagPending();
  // Copies the values of the record being read out of the piece that holds them.
  void keepValues();

  OnRecord m_onRecord;
  OnMalformed m_onMalformed;
  std::string m_partial;   // a line whose end has not arrived yet
  bool m_afterCr = false;  // the last piece ended in CR: an LF that follows belongs to it
  bool m_partialHigh = false;
  std::size_t m_number = 0;  // lines seen
  // A record being read: 0 waits for its "<R" line, 1 has it, 2 has its relation line too.
  int m_stage = 0;
  std::size_t m_startLine = 0, m_relationLine = 0;
  // Its values: the ends, the type and the judge, viewed in the piece being read or in m_kept.
  std::string_view m_values[6];
  std::string m_kept[6];
  bool m_endsKept = false, m_relationKept = false;
  bool m_highByte = false, m_validUtf8 = true;
};

// Several judges' records with every value interned: documents, segment texts and types once
// each, ends and units as numbers. Judges are added one after the other.
class JudgeRecords {
 public:
  JudgeRecords();
  ~JudgeRecords();
  JudgeRecords(JudgeRecords&&) noexcept;
  JudgeRecords& operator=(JudgeRecords&&) noexcept;

  // Starts the records of the next judge.
  void beginJudge();
  void add(const RecordValues& record);
  // A line of the current judge's text that is part of no record.
  void skipLine();
  std::size_t judgeCount() const { return m_judges.size(); }
  // The number of records added, for every judge.
  std::size_t recordCount() const { return m_entries.size(); }
  // Room for this many records in all, asked before they are added.
  void reserve(std::size_t records);

 private:
  friend class JudgeComparison;

  // Strings given numbers in order of first appearance.
  struct Interned {
    struct Hash {
      using is_transparent = void;
      std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
    };
    std::unordered_map<std::string, std::uint32_t, Hash, std::equal_to<>> ids;
    std::vector<std::string_view> names;  // by number, viewing the map's keys
    // Numbers found lately, by a hash of the value's length and ends: a few values (types,
    // documents) fill nearly every record.
    std::uint32_t recent[16] = {UINT32_MAX, UINT32_MAX, UINT32_MAX, UINT32_MAX, UINT32_MAX, UINT32_MAX,
                                UINT32_MAX, UINT32_MAX, UINT32_MAX, UINT32_MAX, UINT32_MAX, UINT32_MAX,
                                UINT32_MAX, UINT32_MAX, UINT32_MAX, UINT32_MAX};
    std::uint32_t idOf(std::string_view value);
  };

  // A segment end as one number: the document's number in the high half; in the low half the
  // segment number, or the segment text's number with the top bit set.
  std::uint64_t endKey(std::string_view document, std::string_view segment);
  std::uint32_t endId(std::uint64_t key);
  std::uint32_t hashedEndId(std::uint64_t key);

  // One record: its ends' ids (source high, target low), its judge (high) and type (low).
  struct Entry {
    std::uint64_t ends;
    std::uint64_t judgeType;
  };
  std::vector<Entry> m_entries;
  std::vector<JudgeSummary> m_judges;
  std::unordered_set<std::string, Interned::Hash, std::equal_to<>> m_names;  // the current judge's JUDGE values
  Interned m_documents, m_segmentTexts, m_types;
  // Open addressing from end keys (never 0) to end ids.
  struct EndSlot {
    std::uint64_t key;
    std::uint32_t id;
  };
  std::vector<EndSlot> m_endSlots;
  // Most ends are small segment numbers of a few documents: their ids, plus one, by document
  // and number, read without a hash. Kept to a few slots per end, so that no input makes it
  // large; ends that do not fit go to the hash slots.
  std::vector<std::vector<std::uint32_t>> m_numberIds;
  std::size_t m_numberSlots = 0;
  std::vector<std::uint64_t> m_endKeys;  // by end id
};

// Judges' relations files read one after the other, in the one encoding their values are
// compared in (as parseJudgesTexts chooses it), with the line numbers of each file's
// malformed lines. A file that cannot be read fails as readWholeFile does, with the path as given.
struct [[nodiscard]] JudgeFilesReading {
  TextEncoding encoding = TextEncoding::Windows1252;
  JudgeRecords records;
  std::vector<std::vector<std::size_t>> malformed;  // by file
};
JudgeFilesReading readJudgeFiles(const std::vector<std::string>& paths);

// Asks the system to back a large block of memory, filled soon and whole, with huge pages:
// far fewer page faults than one per 4 KiB. Only a hint; nothing changes where it is not taken.
void adviseHugePages(const void* data, std::size_t bytes);
// Gives the whole pages of a block of memory that is no longer needed back to the system; they
// read as zeros if touched again.
void giveBackMemory(void* data, std::size_t bytes);

}  // namespace velnor
