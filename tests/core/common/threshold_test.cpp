/*
 * Runs the threshold parser over tables of accepted, rejected and overflowing texts, each read
 * with a given decimal separator, and then checks the functions that write a threshold as text.
 * Accepted values are compared exactly, so the parser must round correctly and not just come
 * close. Bad input arrives as a Failure whose message is checked too. Written texts are parsed
 * again to show that both directions agree on the separator.
 */
#include "core/common/threshold.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "core/common/failure.h"

namespace velnor {
namespace {

struct Accepted {
  const char* text;
  char separator;
  double value;
};

// The lenient cases matter most: a lone separator is 0, digits may be missing on either side of
// it, an exponent without digits counts as none ("1e" is 1), and a value too small for a double
// becomes 0 without a failure.
TEST(ParseThreshold, AcceptedForms) {
  const std::vector<Accepted> cases = {
      {"0,12", ',', 0.12},   {"0.12", '.', 0.12},
      {"  0,5  ", ',', 0.5}, {"+1", ',', 1.0},
      {"-0,25", ',', -0.25}, {",5", ',', 0.5},
      {"5,", ',', 5.0},      {",", ',', 0.0},
      {"1,2e-1", ',', 0.12}, {"12E-2", ',', 0.12},
      {"1e", ',', 1.0},      {"1e+", ',', 1.0},
      {"3E2", '.', 300.0},   {"0000,1200", ',', 0.12},
      {"1e-400", ',', 0.0},  {"0,000000000000000000000000000000000000000000000001e-300", ',', 0.0},
  };
  for (const Accepted& c : cases) EXPECT_EQ(ParseThreshold(c.text, c.separator), c.value) << c.text;
}

TEST(ParseThreshold, RoundsToTheNearestDouble) {
  EXPECT_EQ(ParseThreshold("0,1000000000000000055511151231257827", ','), 0.1);
  EXPECT_EQ(ParseThreshold("2,2250738585072014e-308", ','), 2.2250738585072014e-308);
  EXPECT_EQ(ParseThreshold("4,9e-324", ','), 4.9e-324);
  EXPECT_EQ(ParseThreshold("1,7976931348623157e308", ','), 1.7976931348623157e308);
  // 17 digits and 292 zeros make a 309-digit number, which is 1.7976931348623157e308, the largest
  // double. Long input must not overflow on the way to a value that fits.
  EXPECT_EQ(ParseThreshold("17976931348623157" + std::string(292, '0'), ','), 1.7976931348623157e308);
}

TEST(ParseThreshold, RejectedFormsCarryTheWholeText) {
  // Only the given separator is taken, so "0.12" fails with a comma. Spaces around the number are
  // allowed but a tab is not, and the message quotes the text untrimmed.
  const std::vector<std::pair<const char*, char>> cases = {
      {"", ','},      {"   ", ','},   {"0.12", ','}, {"0,12", '.'}, {"1.000,5", ','}, {"abc", ','},
      {"1x", ','},    {"e5", ','},    {"+", ','},    {"- 1", ','},  {"1 2", ','},     {"\t1", ','},
      {"1,2,3", ','}, {"0,12%", ','}, {"1e5x", ','}, {"--1", ','},
  };
  for (const auto& [text, separator] : cases) {
    try {
      ParseThreshold(text, separator);
      ADD_FAILURE() << "accepted: '" << text << "'";
    } catch (const Failure& failure) {
      EXPECT_EQ(std::string(failure.what()), std::string("'") + text + "' is not a valid floating point value");
    }
  }
}

TEST(ParseThreshold, OverflowHasItsOwnMessage) {
  // The last exponent does not fit in 32 bits; it must still count as huge and not wrap round to a
  // small one.
  for (const char* text : {"1e400", "-2e308", "99999999e99999999999999"}) {
    try {
      ParseThreshold(text, ',');
      ADD_FAILURE() << text;
    } catch (const Failure& failure) {
      EXPECT_STREQ(failure.what(), "Floating point overflow");
    }
  }
}

TEST(ParseThreshold, DefaultTextUsesTheUsersSeparator) {
  EXPECT_EQ(defaultThresholdText(','), "0,12");
  EXPECT_EQ(defaultThresholdText('.'), "0.12");
  EXPECT_EQ(ParseThreshold(defaultThresholdText('.'), '.'), 0.12);
}

TEST(ThresholdText, WritesTheValueWithTheSeparatorAndNoTrailingZeros) {
  EXPECT_EQ(ThresholdText(0.12, ','), "0,12");
  EXPECT_EQ(ThresholdText(0.12, '.'), "0.12");
  EXPECT_EQ(ThresholdText(0.5, ','), "0,5");
  EXPECT_EQ(ThresholdText(1, ','), "1");
  EXPECT_EQ(ThresholdText(0, '.'), "0");
  EXPECT_DOUBLE_EQ(ParseThreshold(ThresholdText(0.123456, ','), ','), 0.123456);
}

}  // namespace
}  // namespace velnor
