// The alignment of two segmentations against the plain one it replaced (remap_oracle.h): random
// small texts from a small vocabulary, edited at random (a word changed, a sentence split, two
// merged, one inserted, deleted or moved), must align exactly as the oracle aligns them.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "core/project/remap.h"
#include "remap_oracle.h"

namespace velnor {
namespace {

using Texts = std::vector<std::string>;

class RandomTexts {
 public:
  explicit RandomTexts(unsigned seed) : m_random(seed) {}

  int below(int n) { return static_cast<int>(m_random() % static_cast<unsigned>(n)); }

  std::string word() {
    static const char* const words[] = {"a", "b", "c", "a.", "b,", "xy"};
    return words[below(6)];
  }

  // One to `most` words; now and then with extra blanks, which the alignment collapses, or none.
  std::string sentence(int most) {
    if (below(40) == 0) return below(2) ? "" : " \t ";
    std::string text = below(15) == 0 ? " " : "";
    const int words = 1 + below(most);
    for (int w = 0; w < words; ++w) {
      if (w > 0) text += below(12) == 0 ? (below(2) ? "  " : "\t") : " ";
      text += word();
    }
    if (below(15) == 0) text += '\t';
    return text;
  }

  Texts text(int segments, int mostWords) {
    Texts result;
    for (int k = 0; k < segments; ++k) result.push_back(sentence(mostWords));
    return result;
  }

  // The text with one random edit.
  void edit(Texts& text) {
    const int size = static_cast<int>(text.size());
    const int at = size > 0 ? below(size) : 0;
    switch (size > 0 ? below(7) : 3) {
      case 0: {  // a word changed
        std::string& s = text[static_cast<std::size_t>(at)];
        const std::size_t space = s.find(' ', static_cast<std::size_t>(below(static_cast<int>(s.size()) + 1)));
        s = (space == std::string::npos ? s : s.substr(0, space + 1)) + word();
        break;
      }
      case 1: {  // split at a space
        const std::string s = text[static_cast<std::size_t>(at)];
        const std::size_t space = s.find(' ', static_cast<std::size_t>(below(static_cast<int>(s.size()) + 1)));
        if (space == std::string::npos) break;
        text[static_cast<std::size_t>(at)] = s.substr(0, space);
        text.insert(text.begin() + at + 1, s.substr(space + 1));
        break;
      }
      case 2:  // merged with the next
        if (at + 1 >= size) break;
        text[static_cast<std::size_t>(at)] += below(4) ? " " : " \t ";
        text[static_cast<std::size_t>(at)] += text[static_cast<std::size_t>(at + 1)];
        text.erase(text.begin() + at + 1);
        break;
      case 3:  // inserted: a new sentence or a copy of one
        text.insert(text.begin() + at,
                    size > 0 && below(2) ? text[static_cast<std::size_t>(below(size))] : sentence(4));
        break;
      case 4:  // deleted
        text.erase(text.begin() + at);
        break;
      case 5: {  // moved elsewhere
        const std::string s = text[static_cast<std::size_t>(at)];
        text.erase(text.begin() + at);
        text.insert(text.begin() + below(size), s);
        break;
      }
      default:  // swapped with another
        std::swap(text[static_cast<std::size_t>(at)], text[static_cast<std::size_t>(below(size))]);
        break;
    }
  }

 private:
  std::mt19937 m_random;
};

TEST(alignSegmentations, AlignsRandomEditsExactlyAsThePlainAlignment) {
  struct Shape {
    const char* name;
    int cases, mostSegments, mostWords, mostEdits;
  };
  const Shape shapes[] = {
      {"short texts of short sentences", 3000, 8, 3, 4},
      {"longer texts, many edits", 1000, 30, 4, 12},
      {"few long sentences", 500, 5, 40, 6},
  };
  RandomTexts random(20261217);
  int reshaped = 0, lost = 0;
  for (const Shape& shape : shapes) {
    for (int n = 0; n < shape.cases; ++n) {
      const Texts olds = random.text(random.below(shape.mostSegments + 1), shape.mostWords);
      Texts news = olds;
      for (int e = 1 + random.below(shape.mostEdits); e > 0; --e) random.edit(news);
      const SegmentMap expected = oracle::alignSegmentations(olds, news);
      const SegmentMap actual = alignSegmentations(olds, news);
      ASSERT_EQ(actual.newOf, expected.newOf) << shape.name << ", case " << n;
      ASSERT_EQ(actual.changedShape, expected.changedShape) << shape.name << ", case " << n;
      for (std::size_t k = 1; k < expected.newOf.size(); ++k) {
        reshaped += expected.changedShape[k];
        lost += expected.newOf[k] == 0;
      }
    }
  }
  // The edits reach the splits and merges, and segments that land nowhere, not just matches.
  EXPECT_GT(reshaped, 1000);
  EXPECT_GT(lost, 1000);
}

// Old and new texts drawn apart, where most old segments land nowhere and repeated short lines
// give many candidates that fail.
TEST(alignSegmentations, AlignsUnrelatedTextsExactlyAsThePlainAlignment) {
  RandomTexts random(7);
  for (int n = 0; n < 1000; ++n) {
    const Texts olds = random.text(random.below(12), 1 + random.below(3));
    const Texts news = random.text(random.below(12), 1 + random.below(3));
    const SegmentMap expected = oracle::alignSegmentations(olds, news);
    const SegmentMap actual = alignSegmentations(olds, news);
    ASSERT_EQ(actual.newOf, expected.newOf) << "case " << n;
    ASSERT_EQ(actual.changedShape, expected.changedShape) << "case " << n;
  }
}

}  // namespace
}  // namespace velnor
