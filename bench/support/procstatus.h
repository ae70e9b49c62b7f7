// A figure of this process's /proc/self/status in kB: "VmRSS:" (resident now) or "VmHWM:" (the
// highest resident since start or the last reset); 0 when the kernel does not give it.
#pragma once

#include <fstream>
#include <string>

inline long ProcStatusKb(const char* field = "VmRSS:") {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind(field, 0) == 0) return std::stol(line.substr(std::string(field).size()));
  return 0;
}
