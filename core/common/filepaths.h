// Which file a path names: one file under two names, and the file that a write to a path
// creates or replaces.
#pragma once

#include <string>

namespace velnor {

// Whether both paths name one regular file, under any name (a link, a hard link).
bool sameRegularFile(const std::string& a, const std::string& b);

// Whether both paths name one existing file of any kind (a device such as /dev/stdout too).
bool sameFile(const std::string& a, const std::string& b);

struct LinkEnd {
  std::string path;  // where the chain of links ends, whether or not a file is there
  int osError = 0;
};

// Follows the links that the path itself is, one by one, as a write to it does: a link that
// names no file yet ends at the file to create.
LinkEnd followLinks(const std::string& osPath);

// The absolute path of the file that a write to osPath creates or replaces: its links
// followed, then its folder's links and "." and ".." resolved. Where the folder cannot be
// resolved (it does not exist, or a link loops), the path as written, made absolute.
std::string writtenPath(const std::string& osPath);

// Whether writes to both paths would reach one file, whether or not it exists yet.
bool sameWrittenFile(const std::string& a, const std::string& b);

}  // namespace velnor
