/*
 * Scores pairs of segments, one from each of two texts, by the content-word lemmas they have in
 * common. The constructor gives each distinct lemma an id valid for both texts and keeps two lists
 * per segment: counts sorted by id, and ids in order of first occurrence. From the counts of text
 * 2 it then builds an index from lemma id to segments. The queries only read these tables, using
 * the sorted counts for searching and merging.
 */
#include "core/pass/pairscorer.h"

#include <algorithm>
#include <unordered_map>

#include "core/pass/candidates.h"

namespace velnor {

PairScorer::PairScorer(const SegmentTable& text1, const SegmentTable& text2, const StopWordList& stopList,
                       const LemmaDictionary& lemmas) {
  std::unordered_map<std::string, int> ids;
  auto read = [&](const SegmentTable& text, std::vector<Segment>& segments) {
    segments.resize(static_cast<std::size_t>(text.count()) + 1);
    for (int k = 1; k <= text.count(); ++k) {
      Segment& segment = segments[static_cast<std::size_t>(k)];
      for (std::string& lemma : ContentWords(text[k], stopList, lemmas)) {
        // The new id is the size of m_lemmas before the push below, which keeps each id equal to
        // its lemma's position there.
        auto [it, added] = ids.try_emplace(std::move(lemma), static_cast<int>(m_lemmas.size()));
        if (added) m_lemmas.push_back(it->first);
        ++segment.words;
        // Stored counts are at least 1, so (id, 0) sorts just before the id's own entry, or marks
        // where to insert it.
        auto at = std::lower_bound(segment.counts.begin(), segment.counts.end(), std::pair<int, int>(it->second, 0));
        if (at != segment.counts.end() && at->first == it->second) {
          ++at->second;
        } else {
          segment.counts.insert(at, {it->second, 1});
          segment.order.push_back(it->second);
        }
      }
    }
  };
  read(text1, m_segments1);
  read(text2, m_segments2);
  // Counts are stored one place ahead so that the running sum yields start positions. Lemmas found
  // in 2, 0 and 3 segments give {0, 2, 0, 3}, then {0, 2, 2, 5}: id 2 owns postings 2 to 4.
  m_postStart.assign(m_lemmas.size() + 1, 0);
  for (const Segment& segment : m_segments2)
    for (const auto& count : segment.counts) ++m_postStart[static_cast<std::size_t>(count.first) + 1];
  for (std::size_t id = 0; id < m_lemmas.size(); ++id) m_postStart[id + 1] += m_postStart[id];
  m_postings.resize(m_postStart.back());
  std::vector<std::uint32_t> fill(m_postStart.begin(), m_postStart.end() - 1);
  for (int j = 1; j <= count2(); ++j)
    for (const auto& [id, c] : m_segments2[static_cast<std::size_t>(j)].counts)
      m_postings[fill[static_cast<std::size_t>(id)]++] = {j, c};
}

// The 0 for an index out of range doubles as the bounds check of overlap(), sharedLemmaIds() and
// score(), which test it before they index the segments.
int PairScorer::words1(int i) const {
  return i >= 1 && i <= count1() ? m_segments1[static_cast<std::size_t>(i)].words : 0;
}

int PairScorer::words2(int j) const {
  return j >= 1 && j <= count2() ? m_segments2[static_cast<std::size_t>(j)].words : 0;
}

PairScorer::Overlap PairScorer::overlap(int i, int j) const {
  Overlap result;
  result.words1 = words1(i);
  result.words2 = words2(j);
  if (result.words1 == 0 || result.words2 == 0) return result;
  const Segment& a = m_segments1[static_cast<std::size_t>(i)];
  const Segment& b = m_segments2[static_cast<std::size_t>(j)];
  for (int id : a.order) {
    auto in = [id](const Segment& s) {
      auto at = std::lower_bound(s.counts.begin(), s.counts.end(), std::pair<int, int>(id, 0));
      return at != s.counts.end() && at->first == id ? at->second : 0;
    };
    const int c2 = in(b);
    if (c2 == 0) continue;
    result.matched += std::min(in(a), c2);
    result.shared.push_back(m_lemmas[static_cast<std::size_t>(id)]);
  }
  return result;
}

void PairScorer::sharedLemmaIds(int i, int j, std::vector<int>& ids) const {
  ids.clear();
  if (words1(i) == 0 || words2(j) == 0) return;
  const Segment& b = m_segments2[static_cast<std::size_t>(j)];
  for (int id : m_segments1[static_cast<std::size_t>(i)].order) {
    auto at = std::lower_bound(b.counts.begin(), b.counts.end(), std::pair<int, int>(id, 0));
    if (at != b.counts.end() && at->first == id) ids.push_back(id);
  }
}

double PairScorer::score(int i, int j) const {
  const int w = words1(i) + words2(j);
  if (w == 0 || words1(i) == 0 || words2(j) == 0) return 0.0;
  const Segment& a = m_segments1[static_cast<std::size_t>(i)];
  const Segment& b = m_segments2[static_cast<std::size_t>(j)];
  int m = 0;
  // Both lists are sorted by id, so one pass finds the common ids. Counts {(1,2), (4,1)} and
  // {(1,1), (4,3)} give m = 1 + 1 = 2, and with 3 and 4 words the score is 4/7.
  auto x = a.counts.begin(), y = b.counts.begin();
  while (x != a.counts.end() && y != b.counts.end()) {
    if (x->first < y->first) {
      ++x;
    } else if (y->first < x->first) {
      ++y;
    } else {
      m += std::min(x->second, y->second);
      ++x;
      ++y;
    }
  }
  return 2.0 * m / w;
}

}  // namespace velnor
