// What velnor-corpus sets down while it reads a project and prints at the end: the columns as
// columnsText lays out the same rows, and JSON written member by member as one document dumped
// whole.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "core/agreement/agreementreport.h"
#include "tools/corpus/spool.h"

namespace velnor::corpus {
namespace {

using Json = nlohmann::ordered_json;

// A file's bytes from where `write` put them.
template <typename Write>
std::string printed(Write write) {
  std::FILE* file = std::tmpfile();
  write(file);
  std::string bytes(static_cast<std::size_t>(std::ftell(file)), '\0');
  std::rewind(file);
  EXPECT_EQ(std::fread(bytes.data(), 1, bytes.size(), file), bytes.size());
  std::fclose(file);
  return bytes;
}

TEST(ColumnSpool, LaysOutTheRowsAsColumnsTextDoes) {
  // Widths in characters (UTF-8, a combining accent), an empty last cell, a row shorter than
  // the others, a blank row, and more than a buffer's worth of rows.
  std::vector<std::vector<std::string>> rows = {{"cluster", "document pair", "judges", "units", "alpha"},
                                                {"S\xC3\xA3o Paulo", "a.seg - b.seg", "2", "14", "0.512"},
                                                {"Se\xCC\x81", "(cluster)", "", "3", ""},
                                                {"c10"},
                                                {"", "", ""}};
  for (int k = 0; k < 3000; ++k) rows.push_back({"c" + std::to_string(k), std::string(k % 7, 'x'), std::to_string(k)});
  const std::vector<bool> right = {false, false, true, true, true};
  ColumnSpool spool(right);
  for (const auto& row : rows) spool.add(row);
  EXPECT_EQ(printed([&](std::FILE* file) { spool.copyTo(file); }), columnsText(rows, right));
}

TEST(JsonArrays, WrittenOneByOneMakeTheDocumentDumpedWhole) {
  // Elements with arrays of their own written one by one too, an array left empty, and strings
  // that read like the members looked for.
  const std::vector<Json> pairs = {{{"documents", {"a.seg", "b.seg"}}, {"judges", Json::object()}},
                                   {{"documents", {"\"pairs\": []", "x\ny"}}, {"judges", {{"ana", 1}}}}};
  Json whole = {{"project", "\n  \"clusters\": []"}, {"clusters", Json::array()}, {"changed", Json::array()}};
  Json document = whole;
  JsonArraySpool clusters;
  for (const std::string name : {"c1", "c2", "c3"}) {
    Json cluster = {{"name", name}, {"pairs", Json::array()}, {"curation", {{"units", 0}}}};
    const std::size_t count = name == "c2" ? 0 : pairs.size();
    for (std::size_t k = 0; k < count; ++k) cluster["pairs"].push_back(pairs[k]);
    whole["clusters"].push_back(cluster);
    clusters.add({{"name", name}, {"pairs", Json::array()}, {"curation", {{"units", 0}}}},
                 {{"pairs", count == 0, [&](const std::function<void(std::string_view)>& sink) {
                     for (std::size_t k = 0; k < count; ++k) {
                       if (k > 0) sink(",\n");
                       sink(indentedJson(pairs[k], 4));
                     }
                   }}});
  }
  JsonArraySpool none;
  std::string written;
  writeJsonWithArrays(document.dump(2), 0, {clusters.member("clusters"), none.member("changed")},
                      [&](std::string_view bytes) { written += bytes; });
  EXPECT_EQ(written, whole.dump(2));
}

}  // namespace
}  // namespace velnor::corpus
