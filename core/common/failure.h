// The one failure type of the program, the messages of file errors, and the text of the
// error box that shows a failure.
#pragma once

#include <stdexcept>
#include <string>

namespace velnor {

// A failure that ends what the user asked for; its message (UTF-8) is shown as it stands.
// File, number and window failures are all of this type.
class Failure : public std::runtime_error {
 public:
  explicit Failure(const std::string& message, std::string file = {}, int osError = 0)
      : std::runtime_error(message), m_file(std::move(file)), m_osError(osError) {}
  // The file the failure concerns (its path as the operating system takes it), or empty. A
  // message such as "File not found" does not name it, so the error box shows it too.
  const std::string& file() const { return m_file; }
  // The operating system's errno of a file error, else 0.
  int osError() const { return m_osError; }

 private:
  std::string m_file;
  int m_osError = 0;
};

// The message for an operating-system file error: "File not found", "Invalid filename", ...
std::string fileErrorMessage(int osError);

[[noreturn]] void throwFileError(int osError, const std::string& file = {});

// The text of the error box for a message (UTF-8): with a full stop appended when its last
// character sorts after the full stop.
std::string errorBoxText(std::string message);

}  // namespace velnor
