// Failures that end a handler, and the texts the error box shows for them.
#pragma once

#include <stdexcept>
#include <string>

namespace velnor {

// A failure whose message (Windows-1252 bytes) is shown to the user as it stands.
class Failure : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The message for an operating-system file error: "File not found", "Invalid filename", ...
std::string fileErrorMessage(int osError);

[[noreturn]] void throwFileError(int osError);

// Whether the error box appends a full stop to a message ending in this character: when it
// sorts after the full stop.
inline bool needsFullStop(char32_t lastCharacter) { return lastCharacter > U'.'; }

// The text of the error box for a message: with a full stop appended when it needs one.
std::string errorBoxText(std::string message);

}  // namespace velnor
