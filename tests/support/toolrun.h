// Runs a command-line tool of the build as a user would, from a shell in a folder.
#pragma once

#include <sys/wait.h>

#include <cstdio>
#include <string>
#include <vector>

namespace velnor::testing {

struct ToolRun {
  int status;
  std::string out;
};

// Runs the program in the folder with the arguments (each quoted for the shell), after the
// shell commands of the setup; standard error goes to stderr.txt there. A run that hangs is
// ended after 10 s, with status 124.
inline ToolRun runTool(const std::string& program, const std::string& folder, const std::vector<std::string>& arguments,
                       const std::string& setup = "") {
  std::string command = "cd '" + folder + "' && " + setup + " timeout 10 '" + program + "'";
  for (const std::string& a : arguments) command += " '" + a + "'";
  command += " 2>stderr.txt";
  FILE* pipe = ::popen(command.c_str(), "r");
  std::string out;
  char buffer[4096];
  std::size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
  const int status = ::pclose(pipe);
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, out};
}

}  // namespace velnor::testing
