// Texts of real Portuguese sentences for the benchmarks: the sentences of bench/data/frases.txt
// and of the lexicon evaluation's rewordings (bench/lexicon/rewordings.txt), drawn at random
// with a fixed seed, so that pairs share words as the sentences of real texts do. Windows-1252
// bytes, as the program's.
#pragma once

#include <fstream>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/text/cp1252.h"
#include "core/text/segmenttable.h"

class RealSentences {
 public:
  RealSentences() {
    read(std::string(VELNOR_BENCH_DIR) + "/data/frases.txt", "");
    read(std::string(VELNOR_BENCH_DIR) + "/lexicon/rewordings.txt", "12-");
    if (m_sentences.size() < 200) throw std::runtime_error("the benchmark sentences are missing");
  }

  std::size_t size() const { return m_sentences.size(); }
  const std::string& operator[](std::size_t k) const { return m_sentences[k]; }

  // n sentences drawn at random, one a line, CR LF.
  std::string segmented(int n, unsigned seed) const {
    std::mt19937 random(seed);
    std::string text;
    for (int k = 0; k < n; ++k) text += m_sentences[random() % m_sentences.size()] + "\r\n";
    return text;
  }

  velnor::SegmentTable table(int n, unsigned seed) const {
    std::mt19937 random(seed);
    velnor::SegmentTable table;
    for (int k = 0; k < n; ++k) table.append(m_sentences[random() % m_sentences.size()]);
    return table;
  }

 private:
  // The file's sentences: every line but comments and blank lines; with `marks`, only the
  // lines that start with one of them and a space, the mark taken off.
  void read(const std::string& path, const std::string& marks) {
    std::ifstream in(path, std::ios::binary);
    std::string line;
    while (std::getline(in, line)) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      if (line.empty() || line[0] == '#') continue;
      if (!marks.empty()) {
        if (line.size() < 3 || marks.find(line[0]) == std::string::npos || line[1] != ' ') continue;
        line.erase(0, 2);
      }
      m_sentences.push_back(velnor::utf8ToCp1252(line));
    }
  }

  std::vector<std::string> m_sentences;
};
