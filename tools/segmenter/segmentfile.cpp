// Segmenting a text in memory or a file into another, and telling a text's encoding from its
// bytes fed in blocks.
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "core/common/failure.h"
#include "core/common/filepaths.h"
#include "segmenter.h"
#include "segmentertext.h"

namespace velnor {

namespace {

using namespace segmenting;

class InputFile {
 public:
  explicit InputFile(const std::string& path) : m_path(path), m_fd(openRegularFile(path)) {}
  InputFile(const InputFile&) = delete;
  InputFile& operator=(const InputFile&) = delete;
  ~InputFile() { ::close(m_fd); }

  // Hands the file's blocks to `take` until the end or until it returns false.
  template <class Take>
  void read(Take take) {
    std::vector<char> block(kReadBlock);
    for (;;) {
      const ssize_t n = ::read(m_fd, block.data(), block.size());
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) throwFileError(errno, m_path);
      if (n == 0 || !take(std::string_view(block.data(), static_cast<std::size_t>(n)))) return;
    }
  }
  void rewind() {
    if (::lseek(m_fd, 0, SEEK_SET) < 0) throwFileError(errno, m_path);
  }

 private:
  std::string m_path;
  int m_fd;
};
}  // namespace

bool EncodingDetector::feed(std::string_view bytes) {
  if (m_ended) return false;
  if (const std::size_t stop = bytes.find('\x1A'); stop != std::string_view::npos) {
    bytes = bytes.substr(0, stop);
    m_ended = true;
  }
  for (const char byte : bytes) {
    const auto b = static_cast<unsigned char>(byte);
    if (m_count < 3) m_start[m_count] = b;
    ++m_count;
    if (!m_valid) continue;
    const Utf8Step step = utf8Step(m_utf8, b);
    if (step == Utf8Step::Done)
      m_multiByte = m_multiByte || b >= 0x80;
    else if (step != Utf8Step::More)
      m_valid = false;
  }
  // No later byte can change a byte-order mark or undo an invalid sequence.
  const bool decided = !m_valid || (m_count >= 3 && std::memcmp(m_start, kByteOrderMark.data(), 3) == 0);
  return !m_ended && !decided;
}

TextEncoding EncodingDetector::encoding() const {
  if (m_count >= 3 && std::memcmp(m_start, kByteOrderMark.data(), 3) == 0) return TextEncoding::Utf8WithBom;
  if (m_valid && m_utf8.need == 0 && m_multiByte) return TextEncoding::Utf8;
  return TextEncoding::Windows1252;
}
SegmentedText SegmentText(std::string_view input, const SegmenterRules& rules) {
  SegmentedText result;
  EncodingDetector detector;
  detector.feed(input);
  Segmenter segmenter(
      rules, detector.encoding(), [&](std::string_view bytes) { result.bytes += bytes; },
      [&](const std::string& warning) { result.warnings.push_back(warning); });
  segmenter.feed(input);
  segmenter.finish();
  return result;
}

WriteResult SegmentFile(const std::string& inputPath, const std::string& outputPath, const SegmenterRules& rules,
                        const Segmenter::Warn& warn, const std::function<bool()>& stopRequested,
                        PendingSyncs* unsynced) {
  auto checkStop = [&] {
    if (stopRequested && stopRequested()) throw SegmentingStopped{};
  };
  if (sameRegularFile(inputPath, outputPath))
    throw Failure("its output " + outputPath + " is this file under another name; segmenting would overwrite it",
                  inputPath);
  InputFile input(inputPath);
  EncodingDetector detector;
  input.read([&](std::string_view block) {
    checkStop();
    return detector.feed(block);
  });
  input.rewind();
  // A stop thrown while writing takes the temporary file away with it.
  const auto produce = [&](ByteSink& sink) {
    Segmenter segmenter(
        rules, detector.encoding(), [&](std::string_view bytes) { sink.write(bytes); }, warn);
    // A write that failed is reported at the end; reading on would be wasted.
    input.read([&](std::string_view block) {
      checkStop();
      return segmenter.feed(block) && !sink.error();
    });
    segmenter.finish();
  };
  return unsynced ? writeFileReplacingUnsynced(outputPath, produce, *unsynced)
                  : writeFileReplacing(outputPath, produce);
}
}  // namespace velnor
