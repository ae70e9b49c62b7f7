// Runs programs as processes of their own and reports their time and peak memory. The kernel
// counts in a child's peak the memory of the process it was forked from, so the benchmarks
// fork one small launcher at their very start, before they make any data, and have it start
// every measured program: the peaks are then the programs' own.
#pragma once

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

struct ProcessRun {
  double seconds = 0, userSeconds = 0, systemSeconds = 0, peakMiB = 0;
  int status = -1;
};

class Launcher {
 public:
  Launcher() {
    int toChild[2], fromChild[2];
    if (::pipe(toChild) != 0 || ::pipe(fromChild) != 0) std::exit(1);
    m_pid = ::fork();
    if (m_pid == 0) {
      ::close(toChild[1]);
      ::close(fromChild[0]);
      serve(toChild[0], fromChild[1]);
      _exit(0);
    }
    ::close(toChild[0]);
    ::close(fromChild[1]);
    m_to = toChild[1];
    m_from = fromChild[0];
  }
  ~Launcher() {
    ::close(m_to);
    ::close(m_from);
    ::waitpid(m_pid, nullptr, 0);
  }
  Launcher(const Launcher&) = delete;
  Launcher& operator=(const Launcher&) = delete;

  // Runs the program (args[0], a path) with its standard output into `out` and its standard
  // error into `err` (each thrown away when empty).
  ProcessRun run(const std::vector<std::string>& args, const std::string& out = "", const std::string& err = "") {
    std::string request = out + '\0' + err + '\0';
    for (const std::string& a : args) request += a + '\0';
    const std::size_t size = request.size();
    writeAll(m_to, &size, sizeof size);
    writeAll(m_to, request.data(), size);
    ProcessRun result;
    readAll(m_from, &result, sizeof result);
    return result;
  }

 private:
  static void writeAll(int fd, const void* data, std::size_t size) {
    const char* p = static_cast<const char*>(data);
    while (size > 0) {
      const ssize_t n = ::write(fd, p, size);
      if (n <= 0) std::exit(1);
      p += n;
      size -= static_cast<std::size_t>(n);
    }
  }
  static bool readAll(int fd, void* data, std::size_t size) {
    char* p = static_cast<char*>(data);
    while (size > 0) {
      const ssize_t n = ::read(fd, p, size);
      if (n <= 0) return false;
      p += n;
      size -= static_cast<std::size_t>(n);
    }
    return true;
  }
  static void serve(int in, int out) {
    for (;;) {
      std::size_t size = 0;
      if (!readAll(in, &size, sizeof size)) return;
      std::string request(size, '\0');
      if (!readAll(in, request.data(), size)) return;
      std::vector<std::string> parts;
      for (std::size_t p = 0; p < request.size();) {
        const std::size_t end = request.find('\0', p);
        parts.push_back(request.substr(p, end - p));
        p = end + 1;
      }
      const auto start = std::chrono::steady_clock::now();
      const pid_t pid = ::fork();
      if (pid == 0) {
        const auto openOutput = [](const std::string& path) {
          return path.empty() ? ::open("/dev/null", O_WRONLY)
                              : ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        };
        ::dup2(openOutput(parts[0]), 1);
        ::dup2(openOutput(parts[1]), 2);
        std::vector<char*> argv;
        for (std::size_t k = 2; k < parts.size(); ++k) argv.push_back(parts[k].data());
        argv.push_back(nullptr);
        ::execv(argv[0], argv.data());
        _exit(127);
      }
      int status = 0;
      rusage usage{};
      ::wait4(pid, &status, 0, &usage);
      ProcessRun run;
      run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
      run.userSeconds = static_cast<double>(usage.ru_utime.tv_sec) + static_cast<double>(usage.ru_utime.tv_usec) / 1e6;
      run.systemSeconds =
          static_cast<double>(usage.ru_stime.tv_sec) + static_cast<double>(usage.ru_stime.tv_usec) / 1e6;
      run.peakMiB = static_cast<double>(usage.ru_maxrss) / 1024.0;
      run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
      writeAll(out, &run, sizeof run);
    }
  }

  pid_t m_pid = -1;
  int m_to = -1, m_from = -1;
};
