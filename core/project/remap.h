// Moving relation records to a new segmentation of their text: aligning the old segments with
// the new ones, and rewriting the segment numbers of the records by that alignment.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace velnor {

// How the segments of an old segmentation of a text land in a new one.
struct [[nodiscard]] SegmentMap {
  // For old segment n (index n, 1-based; index 0 unused): the new segment that holds its text,
  // or 0 when its text is in no new segment any more.
  std::vector<int> newOf;
  // Old segments whose text the new segmentation split over several segments, or merged with
  // others into one: a record on them lands on the first new segment that holds part of the
  // text, and a person must look at it. Indexed as newOf.
  std::vector<bool> changedShape;
};

// Where an old segment lands: its new number, or the old one when its text is in no new segment
// (or the number names no old segment); and whether a person must look at what stands on it,
// as for such a segment or one that was split or merged.
struct [[nodiscard]] SegmentMove {
  int segment = 0;
  bool needsLook = false;
};
[[nodiscard]] SegmentMove movedSegment(const SegmentMap& map, int oldSegment);

// Aligns the two segmentations by their text. Segments equal after collapsing runs of blanks
// (spaces, tabs) and trimming match one to one in order, as a longest common subsequence.
// Between matched runs, an old segment whose text equals the concatenation (joined by one
// space) of consecutive new segments is split, and consecutive old segments whose joined text
// equals one new segment are merged. The subsequence takes about n*m/64 word steps and n*m/8
// bytes for what lies between a common beginning and end (12.5 MB for 10000 segments each,
// however different); the splits and merges take a pass over each segment's words and a sort
// of hashes of their word prefixes, so n log n in the text's length however long a segment is
// (a one-word change in a 2 MB sentence costs a few hundredths of a second). The whole stays
// well under a second at that size, unless thousands of equal lines each nearly join into others.
[[nodiscard]] SegmentMap alignSegmentations(const std::vector<std::string>& oldSegments,
                                            const std::vector<std::string>& newSegments);

// A record that the remap moved or that a person must look at.
struct RemappedRecord {
  std::size_t line = 0;       // 1-based line of its "<R" line, the same before and after
  std::string before, after;  // its "<R" line, without line break, before and after the remap
  bool needsLook = false;     // an end lost its segment or sits on a split or merged one
};

struct [[nodiscard]] RemapResult {
  std::string text;                     // the relations text with the records rewritten
  std::vector<RemappedRecord> records;  // in text order
};

// Rewrites the well-formed records of a relations text (bytes, any line breaks) whose source
// or target document is `document` (compared as it stands, e.g. "a.seg"): their segment
// numbers on that document by the map. Everything else stays byte for byte: other records,
// lines that are no record, line breaks, and a number that does not change (also "007" when
// segment 7 stays 7). A number that names no old segment or one whose text is in no new
// segment is kept and the record listed with needsLook; a number on a changedShape segment is
// moved and the record listed with needsLook.
[[nodiscard]] RemapResult remapRecords(std::string_view relationsText, std::string_view document,
                                       const SegmentMap& map);

}  // namespace velnor
