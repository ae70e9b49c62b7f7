// A scratch file without a name, for output that must be held back until its place is known
// or it may be given out: bytes written once in order, then read back in ranges.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "core/text/textfile.h"

namespace velnor {

class SpoolFile {
 public:
  // A file in `folder` that no name reaches (O_TMPFILE), or where the folder's file system
  // has none such, one whose name is removed as soon as it is open; nothing is left of it
  // whatever ends the process. A file that cannot be made is the first error().
  explicit SpoolFile(const std::string& folder);
  ~SpoolFile();
  SpoolFile(const SpoolFile&) = delete;
  SpoolFile& operator=(const SpoolFile&) = delete;

  // Buffered; after the first failure nothing more is written.
  void write(std::string_view bytes);
  // The bytes written so far.
  [[nodiscard]] std::uint64_t size() const { return m_size; }
  // The first failure to make, write or read the file (errno), 0 while there is none.
  [[nodiscard]] int error();
  // Gives the bytes [offset, offset + length) to the sink; a failure to read them is kept as
  // error() and nothing more is given.
  void copyTo(ByteSink& sink, std::uint64_t offset, std::uint64_t length);

 private:
  int m_fd = -1;
  int m_error = 0;
  std::uint64_t m_size = 0;
  ByteSink m_sink;
};

// The system's folder for temporary files: TMPDIR (or TMP, TEMP, TEMPDIR) when it names a
// folder, else /tmp.
[[nodiscard]] std::string systemTemporaryFolder();

}  // namespace velnor
