/*
 * Names, reads, counts and marks the lists that a remap leaves to be looked at. Reading goes from
 * the state folder through one parse per list file to typed entries, and a list of the wrong shape
 * ends the whole read with a Failure. Counting then works on those entries alone, without touching
 * the disk. Marking works on a list's text and returns the new text, so writing it back is up to
 * the caller.
 */
#include "core/project/remapreview.h"

#include <algorithm>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>
#include <tuple>

#include "core/common/failure.h"
#include "core/projectio/jsonfile.h"
#include "core/text/textfile.h"

namespace velnor {

namespace {

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;

// Being noreturn, it lets the checks below go straight on to use what they have just tested.
[[noreturn]] void notAList(const std::string& file, const std::string& what) {
  throw Failure("not a remap's list to look at: " + what, file);
}

std::string text(const Json& object, const char* name, const std::string& file) {
  const auto found = object.find(name);
  if (found == object.end() || !found->is_string()) notAList(file, std::string("no text \"") + name + "\"");
  return found->get<std::string>();
}

// `record` says which shape is due: a record must name its judge, while a unit's judge stays
// empty, which openReviewPairs relies on.
RemapReviewEntry entryOf(const Json& entry, bool record, const std::string& file) {
  if (!entry.is_object()) notAList(file, "an entry is not an object");
  RemapReviewEntry read;
  read.cluster = text(entry, "cluster", file);
  if (record) read.judge = text(entry, "judge", file);
  const auto pair = entry.find("pair");
  const auto segments = entry.find("segments");
  // The order matters: the size tests come before the indexing, so a short array is refused and
  // not read past its end. A number such as 3.0 is refused too, as it is not stored as an integer.
  if (pair == entry.end() || !pair->is_array() || pair->size() != 2 || !(*pair)[0].is_string() ||
      !(*pair)[1].is_string() || segments == entry.end() || !segments->is_array() || segments->size() != 2 ||
      !(*segments)[0].is_number_integer() || !(*segments)[1].is_number_integer())
    notAList(file, "an entry has no \"pair\" of two documents and \"segments\" of two numbers");
  read.unit = {(*pair)[0].get<std::string>(), (*pair)[1].get<std::string>(), (*segments)[0].get<int>(),
               (*segments)[1].get<int>()};
  return read;
}

}  // namespace

std::string remapDateNow() {
  const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
  std::tm utc{};
  gmtime_r(&now, &utc);
  char date[32];
  std::strftime(date, sizeof date, "%Y%m%dT%H%M%SZ", &utc);
  return date;
}

std::string freeRemapDate(const ProjectLayout& layout) {
  const std::string now = remapDateNow();
  std::string date = now;
  std::error_code error;
  // symlink_status does not follow links, so even a dangling link takes its date. With the plain
  // date and "-2" both taken, the loop ends at "-3".
  for (int k = 2; fs::exists(fs::symlink_status(layout.remapReviewFile(date), error)); ++k)
    date = now + "-" + std::to_string(k);
  return date;
}

std::vector<RemapReview> readRemapReviews(const ProjectLayout& layout) {
  std::vector<RemapReview> reviews;
  std::error_code error;
  if (!fs::is_directory(layout.stateFolder(), error)) return reviews;
  for (const fs::directory_entry& entry : fs::directory_iterator(layout.stateFolder(), error)) {
    const std::optional<std::string> date = ProjectLayout::remapDateOfFileName(entry.path().filename().string());
    if (!date || !entry.is_regular_file()) continue;
    RemapReview review;
    review.date = *date;
    review.file = layout.remapReviewFile(*date);
    const Json list = parseJsonText(readWholeFileOrFail(review.file), "not a remap's list to look at");
    if (!list.is_object()) notAList(review.file, "no JSON object");
    // Both members must be there, though either may be an empty array; the flag picks the entry's
    // shape and the vector it goes to.
    for (const auto& [member, record] : {std::pair{"records", true}, std::pair{"units", false}}) {
      const auto found = list.find(member);
      if (found == list.end() || !found->is_array()) notAList(review.file, std::string("no list \"") + member + "\"");
      for (const Json& item : *found)
        (record ? review.records : review.units).push_back(entryOf(item, record, review.file));
    }
    // The key alone decides; its value is not looked at.
    review.seen = list.contains("seen");
    reviews.push_back(std::move(review));
  }
  // A folder that fails to open gives an end iterator, so the loop above is passed over and the
  // error comes out here.
  if (error) throw Failure(error.message(), layout.stateFolder());
  std::sort(reviews.begin(), reviews.end(), [](const RemapReview& a, const RemapReview& b) { return a.date < b.date; });
  return reviews;
}

std::vector<OpenReviewPair> openReviewPairs(const std::vector<RemapReview>& reviews, const std::string* judge) {
  std::map<std::tuple<std::string, std::string, std::string>, OpenReviewPair> pairs;
  for (const RemapReview& review : reviews) {
    if (review.seen) continue;
    for (const auto* list : {&review.records, &review.units})
      for (const RemapReviewEntry& entry : *list) {
        // Units carry an empty judge, so naming a judge drops them along with other judges'
        // records.
        if (judge && entry.judge != *judge) continue;
        OpenReviewPair& pair = pairs[{entry.cluster, entry.unit.first, entry.unit.second}];
        pair.cluster = entry.cluster;
        pair.first = entry.unit.first;
        pair.second = entry.unit.second;
        ++(list == &review.records ? pair.records : pair.units);
      }
  }
  std::vector<OpenReviewPair> open;
  // The map's key order gives the result its order: cluster, then first, then second document.
  for (auto& [key, pair] : pairs) open.push_back(std::move(pair));
  return open;
}

std::string seenReviewText(std::string_view text, std::string_view date) {
  Json list = parseJsonText(text, "not a remap's list to look at");
  if (!list.is_object()) throw Failure("not a remap's list to look at: no JSON object");
  // A new key goes last in an ordered object; on a list already marked, the date is replaced where
  // it stands.
  list["seen"] = std::string(date);
  return list.dump(2, ' ', false, Json::error_handler_t::replace) + "\n";
}

}  // namespace velnor
