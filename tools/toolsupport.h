// What the command-line tools share: their messages and exit statuses, the guard that turns
// an exception into a message, their file messages, and the checks that keep an output from
// replacing an input.
#pragma once

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/common/failure.h"
#include "core/common/filepaths.h"
#include "core/common/resources.h"
#include "core/common/threshold.h"
#include "core/text/cp1252.h"

namespace velnor::tool {

// Exit status 2 for a wrong command line, with the message and the usage text.
[[nodiscard]] inline int usageError(const char* program, const std::string& message, const char* usage) {
  std::fprintf(stderr, "%s: %s\n%s", program, message.c_str(), usage);
  return 2;
}

// Answers --help (or -h) with the usage and --version with the program's version; the exit
// status when the argument was one of them.
[[nodiscard]] inline std::optional<int> answerHelpOrVersion(std::string_view arg, const char* program,
                                                            const char* usage) {
  if (arg == "--help" || arg == "-h") {
    std::fputs(usage, stdout);
    return 0;
  }
  if (arg == "--version") {
    std::printf("%s %s\n", program, kVersion);
    return 0;
  }
  return std::nullopt;
}

// Exit status 1 for a file that could not be read or written.
[[nodiscard]] inline int failure(const char* program, const std::string& file, const std::string& message) {
  std::fprintf(stderr, "%s: %s: %s\n", program, file.c_str(), message.c_str());
  return 1;
}

// Runs the tool; huge inputs may not fit in memory, which ends the run with a message, not an abort.
template <typename Run>
[[nodiscard]] int guarded(const char* program, Run&& run) {
  try {
    return run();
  } catch (const std::bad_alloc&) {
    std::fprintf(stderr, "%s: out of memory\n", program);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "%s: %s\n", program, error.what());
  }
  return 1;
}

using velnor::sameFile;
using velnor::sameRegularFile;

// What is wrong with a threshold given on a command line, or nothing: a number from 0 to 1 with
// "." or "," as its decimal separator, with a digit before any exponent and one after its mark. The
// window's field takes "," alone as 0 and "1e" as 1; a command line is stricter.
[[nodiscard]] inline std::optional<std::string> thresholdProblem(const std::string& text) {
  const std::size_t mark = text.find_first_of("eE");
  const std::string_view mantissa = std::string_view(text).substr(0, mark);
  const bool digits = mantissa.find_first_of("0123456789") != std::string_view::npos &&
                      (mark == std::string::npos || text.find_first_of("0123456789", mark) != std::string::npos);
  const std::string cp1252 = utf8ToCp1252(text);
  for (const char separator : {'.', ','}) {
    try {
      const double threshold = ParseThreshold(cp1252, separator);
      if (digits && !(threshold >= 0 && threshold <= 1)) return "'" + text + "' is not within 0..1";
      if (digits) return std::nullopt;
    } catch (const Failure& error) {
      if (separator == ',' || std::string_view(error.what()) == "Floating point overflow") return error.what();
    }
  }
  return "'" + text + "' is not a valid floating point value";
}

// The value of a threshold that thresholdProblem accepts, with either decimal separator.
[[nodiscard]] inline double thresholdValue(const std::string& text) {
  const std::string cp1252 = utf8ToCp1252(text);
  try {
    return ParseThreshold(cp1252, '.');
  } catch (const Failure&) {
    return ParseThreshold(cp1252, ',');
  }
}

[[nodiscard]] inline std::string absolutePath(const std::string& path) {
  return std::filesystem::absolute(std::filesystem::path(path)).lexically_normal().string();
}

// The message of a file error on the command line: the window's messages, but plainer for
// what a command line gets wrong more often (a folder for a file, a link loop, a name too
// long), and a FIFO that no program reads from says so.
[[nodiscard]] inline std::string fileMessage(const std::string& path, int osError) {
  struct stat st {};
  switch (osError) {
    case ENXIO:
      if (::stat(path.c_str(), &st) == 0 && S_ISFIFO(st.st_mode)) return "no program reads from this FIFO";
      break;
    case EISDIR:
      return "is a folder, not a file";
    case ELOOP:
      return "too many levels of symbolic links";
    case ENAMETOOLONG:
      return "file name too long";
  }
  return fileErrorMessage(osError);
}

// The message of a failure to read or write a file.
[[nodiscard]] inline std::string failureMessage(const Failure& failure) {
  return failure.osError() ? fileMessage(failure.file(), failure.osError()) : failure.what();
}

// Reads a command line one argument at a time: options, the values that follow them, and
// operands. "--" is no argument itself; every argument after it is an operand.
class ArgumentReader {
 public:
  ArgumentReader(int argc, char* argv[]) : m_argc(argc), m_argv(argv) {}

  // Moves to the next argument; false at the end of the line.
  [[nodiscard]] bool next() {
    if (++m_at >= m_argc) return false;
    if (!m_afterDashes && std::string_view(m_argv[m_at]) == "--") {
      m_afterDashes = true;
      return next();
    }
    return true;
  }
  // Moves to the next option, the operands on the way put into `operands`; false at the end.
  [[nodiscard]] bool nextOption(std::vector<std::string>& operands) {
    while (next()) {
      if (!isOperand()) return true;
      operands.push_back(arg());
    }
    return false;
  }
  [[nodiscard]] std::string arg() const { return m_argv[m_at]; }
  // An operand: "-" or an argument that does not start with "-", and every one after "--".
  [[nodiscard]] bool isOperand() const { return m_afterDashes || m_argv[m_at][0] != '-' || m_argv[m_at][1] == '\0'; }
  // The argument after the current one, taken as its value; nothing at the end of the line.
  [[nodiscard]] std::optional<std::string> value() {
    if (m_at + 1 >= m_argc) return std::nullopt;
    return std::string(m_argv[++m_at]);
  }

 private:
  int m_argc;
  char** m_argv;
  int m_at = 0;
  bool m_afterDashes = false;
};

}  // namespace velnor::tool
