#include "core/common/threshold.h"

#include <charconv>

#include <charconv>
#include <cmath>
#include <system_error>

#include "core/common/failure.h"
#include "core/text/cp1252.h"

namespace velnor {

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

[[noreturn]] void notValid(std::string_view text) {
  throw Failure("'" + cp1252ToUtf8(text) + "' is not a valid floating point value");
}

}  // namespace

double ParseThreshold(std::string_view text, char decimalSeparator) {
  std::size_t p = 0;
  const std::size_t n = text.size();
  while (p < n && text[p] == ' ') ++p;
  bool negative = false;
  if (p < n && (text[p] == '+' || text[p] == '-')) negative = text[p++] == '-';

  std::string digits;           // integer and fraction digits, without the separator
  long long pointPosition = 0;  // digits before the decimal separator
  bool readSomething = false;
  while (p < n && isDigit(text[p])) {
    digits += text[p++];
    readSomething = true;
  }
  pointPosition = static_cast<long long>(digits.size());
  if (p < n && text[p] == decimalSeparator) {
    ++p;
    readSomething = true;
    while (p < n && isDigit(text[p])) digits += text[p++];
  }
  if (!readSomething) notValid(text);

  long long exponent = 0;
  if (p < n && (text[p] == 'E' || text[p] == 'e')) {
    ++p;
    bool negativeExponent = false;
    if (p < n && (text[p] == '+' || text[p] == '-')) negativeExponent = text[p++] == '-';
    while (p < n && isDigit(text[p])) {
      // Past any exponent that matters; capped so that long digit runs cannot overflow.
      if (exponent < 100000000) exponent = exponent * 10 + (text[p] - '0');
      ++p;
    }
    if (negativeExponent) exponent = -exponent;
  }
  while (p < n && text[p] == ' ') ++p;
  if (p != n) notValid(text);

  // Drop leading zeros so the magnitude of the number is known from its first digit.
  std::size_t first = digits.find_first_not_of('0');
  if (first == std::string::npos) return negative ? -0.0 : 0.0;
  const long long magnitude = pointPosition - static_cast<long long>(first) + exponent;  // 10^(magnitude-1) <= |x|
  // Doubles reach 1.8e308 and 4.9e-324: past 10^400 either way the answer is known.
  if (magnitude > 400) throw Failure("Floating point overflow");
  if (magnitude < -400) return negative ? -0.0 : 0.0;

  std::string normal = "0." + digits.substr(first) + "e" + std::to_string(magnitude);
  double value = 0.0;
  auto [end, error] = std::from_chars(normal.data(), normal.data() + normal.size(), value);
  (void)end;
  if (error == std::errc::result_out_of_range) {
    if (magnitude > 0) throw Failure("Floating point overflow");
    value = 0.0;
  }
  if (std::isinf(value)) throw Failure("Floating point overflow");
  return negative ? -value : value;
}

std::string defaultThresholdText(char decimalSeparator) { return std::string("0") + decimalSeparator + "12"; }

std::string ThresholdText(double threshold, char decimalSeparator) {
  // to_chars: the same digits under every locale.
  char buffer[400];
  const auto written = std::to_chars(buffer, buffer + sizeof buffer, threshold, std::chars_format::fixed, 6);
  std::string text(buffer, written.ptr);
  while (text.size() > 1 && text.back() == '0') text.pop_back();
  if (text.back() == '.') text.pop_back();
  for (char& c : text)
    if (c == '.') c = decimalSeparator;
  return text;
}

}  // namespace velnor
