// What each remap left for a person to look at: the records and the curator's units it moved onto
// sentences that were split, merged, changed or removed. Every remap writes its own list in the
// project's state folder (ProjectLayout::remapReviewFile), and the list stays open until a
// person marks it seen (velnor-corpus seen); status counts what is still open, the navigator
// and the curator's queue mark where it lies.
//
// A list is JSON: {"remapped": [documents], "records": [...], "units": [...], "date": DATE} and,
// once marked, "seen": DATE. A record: {"file", "line", "document", "before", "after", "cluster",
// "judge" (the curated file's is "curated"), "pair": [text 1, text 2] (the record's documents,
// in byte order), "segments": [on text 1, on text 2] after the remap (0 for a segment that is no
// number)}. A unit: {"file", "unit", "cluster", "pair", "segments"}.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "core/project/curation.h"
#include "core/project/projectlayout.h"

namespace velnor {

// One record or unit of a list, where it lies after the remap.
struct RemapReviewEntry {
  std::string cluster;
  std::string judge;  // the judge whose relations file holds the record, kCuratedName for the curated
                      // file; empty for a curator's unit of the notes file
  CurationKey unit;   // its documents (text 1 first, in byte order) and segments
};

struct RemapReview {
  std::string date;  // as in the file's name
  std::string file;  // its path
  std::vector<RemapReviewEntry> records, units;
  bool seen = false;
};

// The current time (UTC) as a remap's date: "20261218T043000Z".
[[nodiscard]] std::string remapDateNow();
// A date for a remap now whose list no other remap's takes: remapDateNow(), with "-2", "-3"...
// after it while a list of that date stands.
[[nodiscard]] std::string freeRemapDate(const ProjectLayout& layout);

// Every remap's list in the project's state folder, by date. Fails (Failure naming the file) for a
// list that cannot be read or is not one.
[[nodiscard]] std::vector<RemapReview> readRemapReviews(const ProjectLayout& layout);

// The records and units of the lists not marked seen, per cluster and document pair (by their
// names, the pair's text 1 first in byte order).
struct OpenReviewPair {
  std::string cluster, first, second;
  std::size_t records = 0, units = 0;
  friend bool operator==(const OpenReviewPair&, const OpenReviewPair&) = default;
};
// With a judge: that judge's records alone (no curated record, no unit).
[[nodiscard]] std::vector<OpenReviewPair> openReviewPairs(const std::vector<RemapReview>& reviews,
                                                          const std::string* judge = nullptr);

// The text of a list marked seen at `date`: the list as it was, with "seen" after its members.
// Fails (Failure) for a text that is no list.
[[nodiscard]] std::string seenReviewText(std::string_view text, std::string_view date);

}  // namespace velnor
