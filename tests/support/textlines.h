// The lines of a text whose every line ends with CR LF, as the program writes them.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace velnor::testing {

// Fails the test when the text does not end with a line break.
inline std::vector<std::string> crlfLines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2)
    lines.push_back(text.substr(start, end - start));
  EXPECT_EQ(start, text.size()) << "every line ends with CR LF";
  return lines;
}

}  // namespace velnor::testing
