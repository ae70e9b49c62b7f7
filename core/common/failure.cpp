#include "core/common/failure.h"

#include <cerrno>

namespace velnor {

std::string fileErrorMessage(int osError) {
  switch (osError) {
    case ENOENT:
      return "File not found";
    case ENOTDIR:
    case ENAMETOOLONG:
    case EINVAL:
      return "Invalid filename";
    case EMFILE:
    case ENFILE:
      return "Too many open files";
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
      return "File access denied";
    case ENOSPC:
    case EDQUOT:
      return "Disk full";
    default:
      return "I/O error " + std::to_string(osError);
  }
}

void throwFileError(int osError, const std::string& file) { throw Failure(fileErrorMessage(osError), file, osError); }

std::string errorBoxText(std::string message) {
  // The last byte of a UTF-8 sequence is above 127, as is the character it ends: both sort
  // after the full stop, so testing the byte is testing the character.
  if (!message.empty() && static_cast<unsigned char>(message.back()) > '.') message += '.';
  return message;
}

}  // namespace velnor
