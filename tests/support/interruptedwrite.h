// Runs a command-line program of the build and ends it by a signal while it writes a file,
// to see what the write leaves behind.
#pragma once

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

namespace velnor::testing {

// Whether the folder's file system has unnamed temporary files (O_TMPFILE).
inline bool hasUnnamedTemporaries(const std::string& folder) {
  const int fd = ::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  ::close(fd);
  return true;
}

// The hidden temporary files (".NAME.xxxxxxxx.tmp") in the folder.
inline std::vector<std::string> hiddenTemporaries(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    const std::string name = entry.path().filename().string();
    if (name.starts_with(".") && name.ends_with(".tmp")) names.push_back(name);
  }
  return names;
}

// Whether the process holds a temporary file open in the folder: a hidden one there, or an
// unnamed one, which /proc shows as "FOLDER/#INODE (deleted)".
inline bool writesTemporary(pid_t pid, const std::string& folder) {
  if (!hiddenTemporaries(folder).empty()) return true;
  const std::string fds = "/proc/" + std::to_string(pid) + "/fd";
  DIR* dir = ::opendir(fds.c_str());
  if (!dir) return false;
  bool found = false;
  while (const dirent* entry = ::readdir(dir)) {
    char target[4096];
    const ssize_t n = ::readlink((fds + "/" + entry->d_name).c_str(), target, sizeof target);
    if (n <= 0) continue;
    const std::string link(target, static_cast<std::size_t>(n));
    found = found || (link.starts_with(folder + "/#") && link.ends_with(" (deleted)"));
  }
  ::closedir(dir);
  return found;
}

struct Interruption {
  bool duringWrite = false;  // the signal came while a temporary file was being written
  int status = 0;            // as waitpid gives it
};

// Starts the program in the folder (standard output and error to files out.txt and err.txt
// beside it, which the caller expects), waits until it writes a temporary file there, and
// sends the signal. The program is stopped while the temporary file is checked once more, so
// that the signal surely comes before the write ends. namedTemporary makes the writes take
// the named temporary file, as on a file system without unnamed ones.
inline Interruption interruptWhileWriting(const std::string& program, const std::string& folder,
                                          const std::vector<std::string>& arguments, int signal, bool namedTemporary) {
  const pid_t child = ::fork();
  if (child == 0) {
    if (::chdir(folder.c_str()) != 0) ::_exit(127);
    if (namedTemporary)
      ::setenv("VELNOR_NAMED_TEMPORARY", "1", 1);
    else
      ::unsetenv("VELNOR_NAMED_TEMPORARY");
    const int out = ::open("out.txt", O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int err = ::open("err.txt", O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ::dup2(out, 1);
    ::dup2(err, 2);
    ::alarm(120);  // a run that hangs ends the test rather than the suite
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    ::execv(program.c_str(), argv.data());
    ::_exit(127);
  }
  Interruption result;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  int status = 0;
  bool ended = false;
  while (!ended && std::chrono::steady_clock::now() < deadline) {
    if (::waitpid(child, &status, WNOHANG) == child) {
      ended = true;
    } else if (!writesTemporary(child, folder)) {
      ::usleep(200);
    } else {
      ::kill(child, SIGSTOP);
      ::waitpid(child, &status, WUNTRACED);
      ended = !WIFSTOPPED(status);
      result.duringWrite = !ended && writesTemporary(child, folder);
      if (result.duringWrite) ::kill(child, signal);
      ::kill(child, SIGCONT);
      break;
    }
  }
  if (!ended) ::waitpid(child, &status, 0);
  result.status = status;
  return result;
}

}  // namespace velnor::testing
