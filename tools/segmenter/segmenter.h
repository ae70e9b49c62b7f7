// The automatic sentence segmenter: plain text in, one sentence per line out.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/text/encoding.h"
#include "core/text/textfile.h"

namespace velnor {

// The rules file, looked for in the segmenter's own folder.
inline constexpr const char* kSegmenterRulesFile = "segmenter.txt";

struct SegmenterRules {
  std::vector<std::string> abbreviations;  // UTF-8, each ending in a full stop
  bool initials = true;                    // "J." inside a name ends no sentence
  bool operator==(const SegmenterRules&) const = default;
};

// The rules of resources/segmenter.txt, built into the program.
[[nodiscard]] const SegmenterRules& builtInRules();

// Reads the rules file format (see resources/segmenter.txt). A malformed line is skipped with
// a warning "line N: ...".
[[nodiscard]] SegmenterRules parseRules(std::string_view text, std::vector<std::string>& warnings);

// The rules of a file; the built-in rules when it does not exist, or, with a warning, when it
// cannot be read.
[[nodiscard]] SegmenterRules loadRules(const std::string& osPath, std::vector<std::string>& warnings);

namespace detail {
// The state of a UTF-8 sequence that may continue in the next block.
struct Utf8State {
  char32_t codePoint = 0;
  unsigned char need = 0;                 // continuation bytes still missing
  unsigned char low = 0x80, high = 0xBF;  // range of the next continuation byte
};
}  // namespace detail

// Decides a text's encoding from its bytes fed in blocks: UTF-8 when it starts with a
// byte-order mark, or when it is valid UTF-8 with at least one multi-byte sequence; else
// Windows-1252. Only the text before its first byte 26 counts.
class EncodingDetector {
 public:
  // False once the text has ended at a byte 26: later bytes change nothing.
  bool feed(std::string_view bytes);
  [[nodiscard]] TextEncoding encoding() const;

 private:
  std::uint64_t m_count = 0;
  unsigned char m_start[3] = {};
  bool m_ended = false;
  bool m_valid = true;
  bool m_multiByte = false;
  detail::Utf8State m_utf8;
};

// Splits a Portuguese text, fed in blocks, into sentences, and hands them on paragraph by
// paragraph, each followed by CR LF, in the text's own encoding (a byte-order mark first when
// the text has one). Blank lines always end a sentence; single line breaks do not. The text
// ends at its first byte 26.
class Segmenter {
 public:
  using Output = std::function<void(std::string_view)>;
  using Warn = std::function<void(const std::string&)>;
  // A paragraph longer than this is cut at a blank after it, so that its offsets stay within
  // what the break iterator can count.
  static constexpr std::size_t kParagraphLimit = std::size_t{1} << 30;

  Segmenter(const SegmenterRules& rules, TextEncoding encoding, Output output, Warn warn,
            std::size_t paragraphLimit = kParagraphLimit);
  ~Segmenter();
  Segmenter(const Segmenter&) = delete;
  Segmenter& operator=(const Segmenter&) = delete;

  // False once the text has ended at a byte 26: later bytes are ignored.
  bool feed(std::string_view bytes);
  // Ends the last paragraph.
  void finish();

 private:
  struct Impl;
  std::unique_ptr<Impl> m;
};

struct [[nodiscard]] SegmentedText {
  std::string bytes;                  // one sentence per line, each ended by CR LF
  std::vector<std::string> warnings;  // with their lines
};

// Segments a whole text held in memory.
[[nodiscard]] SegmentedText SegmentText(std::string_view input, const SegmenterRules& rules = builtInRules());

// Segments a file into another, reading the input twice as a stream (first for its encoding)
// and replacing the output whole or not at all. An output that is the input under another
// name (a link, a hard link) fails (Failure) before anything is read, as does a file that
// cannot be read; the result tells how writing went. When stopRequested answers true between
// two blocks, the run ends with SegmentingStopped and the output stays as it was. Given pending
// syncs, the output is written without a sync of its own (writeFileReplacingUnsynced).
struct SegmentingStopped {};
[[nodiscard]] WriteResult SegmentFile(const std::string& inputPath, const std::string& outputPath,
                                      const SegmenterRules& rules, const Segmenter::Warn& warn,
                                      const std::function<bool()>& stopRequested = {},
                                      PendingSyncs* unsynced = nullptr);

}  // namespace velnor
