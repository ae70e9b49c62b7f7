// Portuguese-like text for the benchmarks: a vocabulary of syllable words with Zipf
// frequencies, whose 200 most frequent words are the stop list and a few thousand of the
// others have an inflected form with a lemma entry. Words are Windows-1252, as the program's.
#pragma once

#include <algorithm>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "core/text/cp1252.h"
#include "core/text/segmenttable.h"

struct ZipfCorpus {
  std::vector<std::string> words;      // by rank
  std::vector<std::string> inflected;  // "" when the word has no entry
  std::vector<double> cumulative;
  std::mt19937 random;

  explicit ZipfCorpus(unsigned seed, int vocabulary = 20000, int lemmaEntries = 4000) : random(seed) {
    const std::vector<std::string> syllables = {"ca", "de",  "ção", "ma", "to",  "ri", "pre", "sen", "ta", "lo",
                                                "vi", "nha", "gu",  "ar", "es",  "po", "li",  "ti",  "co", "mu",
                                                "ni", "ci",  "pal", "go", "ver", "no", "fe",  "dé",  "ra", "ção"};
    std::set<std::string> used;
    while (static_cast<int>(words.size()) < vocabulary) {
      std::string w;
      const int n = 1 + static_cast<int>(random() % 4);
      for (int k = 0; k < n; ++k) w += syllables[random() % syllables.size()];
      if (used.insert(w).second) words.push_back(w);
    }
    inflected.assign(words.size(), "");
    for (int r = 200; r < 200 + lemmaEntries; ++r)
      inflected[static_cast<std::size_t>(r)] = words[static_cast<std::size_t>(r)] + "s";
    double sum = 0;
    for (std::size_t r = 0; r < words.size(); ++r) cumulative.push_back(sum += 1.0 / static_cast<double>(r + 1));
    for (double& c : cumulative) c /= sum;
    // The syllables are UTF-8 literals.
    for (auto& w : words) w = velnor::utf8ToCp1252(w);
    for (auto& w : inflected) w = velnor::utf8ToCp1252(w);
  }

  std::string word() {
    const double u = std::uniform_real_distribution<double>(0, 1)(random);
    const auto r =
        static_cast<std::size_t>(std::lower_bound(cumulative.begin(), cumulative.end(), u) - cumulative.begin());
    const std::size_t rank = std::min(r, words.size() - 1);
    if (!inflected[rank].empty() && random() % 2) return inflected[rank];
    return words[rank];
  }

  // A sentence of 15 to 25 words.
  std::string sentence() {
    std::string s;
    const int n = 15 + static_cast<int>(random() % 11);
    for (int k = 0; k < n; ++k) {
      std::string w = word();
      if (k == 0 && w[0] >= 'a' && w[0] <= 'z') w[0] = static_cast<char>(w[0] - 32);
      s += w;
      s += k + 1 == n ? "." : (random() % 8 == 0 ? ", " : " ");
    }
    return s;
  }

  velnor::SegmentTable text(int n) {
    velnor::SegmentTable t;
    for (int k = 0; k < n; ++k) t.append(sentence());
    return t;
  }

  // A segmented text of n sentences, one a line, CR LF.
  std::string segmented(int n) {
    std::string s;
    for (int k = 0; k < n; ++k) s += sentence() + "\r\n";
    return s;
  }

  std::string stopFile() const {
    std::string s;
    for (int r = 0; r < 200; ++r) s += words[static_cast<std::size_t>(r)] + "\r\n";
    return s;
  }
  std::string lemmaFile() const {
    std::string s;
    for (std::size_t r = 0; r < words.size(); ++r)
      if (!inflected[r].empty()) s += inflected[r] + "," + words[r] + "\r\n";
    return s;
  }
};
