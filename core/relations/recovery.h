// Recovery files: the unsaved text of a box, written whole every moment it changes, so that
// a crash, a kill or a power cut loses no more than the last seconds of a judge's work.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/text/encoding.h"

namespace velnor {

struct Recovery {
  std::string box;   // which text box: "relations" or "segmentation"
  std::string path;  // the file the text was opened from or saved to, UTF-8; empty for a new text
  TextEncoding encoding = TextEncoding::Windows1252;  // the encoding a save writes
  std::int64_t savedAt = 0;                           // when it was written, seconds since 1970 (UTC)
  std::string session;                                // the window that wrote it: letters and digits
  std::string text;  // the box's text in UTF-8, line breaks CR LF: nothing the box shows is lost
};

// The file's bytes: a header of "name: value" lines, an empty line, then the text.
std::string recoveryBytes(const Recovery& recovery);
// Nothing for bytes that are no complete recovery file (another file, or one cut short).
std::optional<Recovery> parseRecovery(std::string_view bytes);

// The file name of a box's recovery: tied to the file being edited and to the window's session,
// so that two windows never write over each other's: "relations-one.qor-<hash>-<session>.recovery".
std::string recoveryFileName(std::string_view box, std::string_view path, std::string_view session);
inline constexpr std::string_view kRecoverySuffix = ".recovery";

}  // namespace velnor
