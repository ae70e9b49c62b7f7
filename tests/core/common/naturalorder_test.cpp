// Names in natural order: digits by value, the rest by bytes; and the project's listings in it,
// while the pairs keep text 1 as the first document in byte order.
#include "core/common/naturalorder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/project/listingorder.h"

namespace velnor {
namespace {

TEST(NaturalOrder, ComparesRunsOfDigitsByValueAndTheRestByBytes) {
  struct Case {
    const char* a;
    const char* b;
    int expected;  // -1: a first, 0: equal, 1: b first
  };
  const Case cases[] = {
      {"C2", "C10", -1},
      {"d9.seg", "d10.seg", -1},
      {"C10", "C10", 0},
      {"a", "b", -1},       // no digits: bytes
      {"B", "a", -1},       // bytes, upper case first as now
      {"C", "C1", -1},      // a name before its longer continuation
      {"C1", "C1a", -1},    //
      {"C1b", "C1a", 1},    // the rest after equal numbers
      {"7", "007", 1},      // equal values: by bytes, "0" < "7"
      {"x07y", "x7z", -1},  // equal values go on with the rest
      {"10", "9", 1},       //
      {"000", "0", 1},      // zero however written, then bytes: the shorter first
      {"1a2", "1a10", -1},  // every run of digits
      {"99999999999999999999999", "100000000000000000000000", -1},  // longer than any integer
      {"a-1", "a1", -1},                                            // a digit against another byte: bytes ('-' < '1')
      {"S\xC3\xA3o 2", "S\xC3\xA3o 10", -1},                        // UTF-8 bytes around the digits
      {"", "0", -1},
  };
  for (const Case& c : cases) {
    const auto order = naturalCompare(c.a, c.b);
    const int got = order < 0 ? -1 : order > 0 ? 1 : 0;
    EXPECT_EQ(got, c.expected) << c.a << " vs " << c.b;
    const auto reverse = naturalCompare(c.b, c.a);
    EXPECT_EQ(reverse < 0 ? -1 : reverse > 0 ? 1 : 0, -c.expected) << c.b << " vs " << c.a;
    EXPECT_EQ(naturalLess(c.a, c.b), c.expected < 0);
  }
}

TEST(NaturalOrder, ListsClustersDocumentsAndPairsSoWhileTextOneStaysFirstInByteOrder) {
  Project project;
  project.clusters = {{"C1", {}}, {"C10", {}}, {"C2", {}}};  // byte order, as the project keeps them
  EXPECT_EQ(listedClusters(project), (std::vector<std::size_t>{0, 2, 1}));
  ProjectCluster& cluster = project.clusters[0];
  cluster.documents = {{"d1.seg", ""}, {"d10.seg", ""}, {"d2.seg", ""}, {"d9.seg", ""}};
  EXPECT_EQ(listedDocuments(cluster), (std::vector<std::size_t>{0, 2, 3, 1}));
  std::vector<std::string> labels;
  for (const auto& [a, b] : listedDocumentPairs(cluster))
    labels.push_back(cluster.documents[a].name + " - " + cluster.documents[b].name);
  EXPECT_EQ(labels, (std::vector<std::string>{"d1.seg - d2.seg", "d1.seg - d9.seg", "d1.seg - d10.seg",
                                              "d2.seg - d9.seg", "d10.seg - d2.seg", "d10.seg - d9.seg"}));
}

}  // namespace
}  // namespace velnor
