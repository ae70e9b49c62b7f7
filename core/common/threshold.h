// Conversion of the threshold text to a double.
#pragma once

#include <string>
#include <string_view>

namespace velnor {

// The text is Windows-1252 bytes. Spaces, an optional sign, digits with an optional decimal separator and fraction, an
// optional exponent, spaces. Fails with "'<text>' is not a valid floating point value", or
// with "Floating point overflow" for a number beyond the range of a double.
double ParseThreshold(std::string_view text, char decimalSeparator);

// The designed default threshold, written with the given decimal separator.
std::string defaultThresholdText(char decimalSeparator);

// A threshold written with the given decimal separator and no more digits than it needs
// (0.12 gives "0,12"; at most six decimals).
std::string ThresholdText(double threshold, char decimalSeparator);

}  // namespace velnor
