// What the command-line tools share: their messages and exit statuses, the guard that turns
// an exception into a message, and the checks that keep an output from replacing an input.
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

#include "core/failure.h"
#include "core/resources.h"

namespace velnor::tool {

// Exit status 2 for a wrong command line, with the message and the usage text.
inline int usageError(const char* program, const std::string& message, const char* usage) {
  std::fprintf(stderr, "%s: %s\n%s", program, message.c_str(), usage);
  return 2;
}

// Answers --help (or -h) with the usage and --version with the program's version; the exit
// status when the argument was one of them.
inline std::optional<int> answerHelpOrVersion(std::string_view arg, const char* program, const char* usage) {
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
inline int failure(const char* program, const std::string& file, const std::string& message) {
  std::fprintf(stderr, "%s: %s: %s\n", program, file.c_str(), message.c_str());
  return 1;
}

// Runs the tool; huge inputs may not fit in memory, which ends the run with a message, not an abort.
template <typename Run>
int guarded(const char* program, Run&& run) {
  try {
    return run();
  } catch (const std::bad_alloc&) {
    std::fprintf(stderr, "%s: out of memory\n", program);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "%s: %s\n", program, error.what());
  }
  return 1;
}

// Whether both paths name one regular file, under any name (a link, a hard link).
inline bool sameRegularFile(const std::string& a, const std::string& b) {
  struct stat first {}, second {};
  return ::stat(a.c_str(), &first) == 0 && ::stat(b.c_str(), &second) == 0 && S_ISREG(first.st_mode) &&
         first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

// Whether both paths name one existing file of any kind (a device such as /dev/stdout too).
inline bool sameFile(const std::string& a, const std::string& b) {
  struct stat first {}, second {};
  return ::stat(a.c_str(), &first) == 0 && ::stat(b.c_str(), &second) == 0 && first.st_dev == second.st_dev &&
         first.st_ino == second.st_ino;
}

inline std::string absolutePath(const std::string& path) {
  return std::filesystem::absolute(std::filesystem::path(path)).lexically_normal().string();
}

// The message of an output that could not be written: a FIFO that no program reads from says so.
inline std::string writeFailureMessage(const std::string& path, int osError) {
  struct stat st {};
  if (osError == ENXIO && ::stat(path.c_str(), &st) == 0 && S_ISFIFO(st.st_mode)) return "no program reads from this FIFO";
  return fileErrorMessage(osError);
}

}  // namespace velnor::tool
