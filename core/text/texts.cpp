#include "core/text/texts.h"

#include <algorithm>

#include "core/text/cp1252.h"

#include "core/text/textfile.h"

namespace velnor {

std::string ViewEntry(int n, std::string_view segment) {
  std::string entry = "<" + std::to_string(n) + "> ";
  entry.append(segment);
  entry += "\n\r\n\r";
  return entry;
}

std::string appendedLine(std::string_view text, std::string_view line) {
  const bool endsWithBreak = text.size() >= 2 && text.substr(text.size() - 2) == "\r\n";
  if (text.empty() || endsWithBreak) return std::string(line) + "\r\n";
  return "\r\n" + std::string(line);
}

void AppendLine(std::string& text, std::string_view line) { text += appendedLine(text, line); }

std::string viewText(const SegmentTable& table) {
  std::string text;
  std::size_t size = 0;
  // "<n> " and the six line-break bytes take at most 14 bytes besides the segment.
  for (int i = 1; i <= table.count(); ++i) size += table[i].size() + 16;
  text.reserve(size);
  for (int i = 1; i <= table.count(); ++i) AppendLine(text, ViewEntry(i, table[i]));
  return text;
}

TextEncoding textEncodingOf(const SegmentTable& lines, bool byteOrderMark) {
  if (byteOrderMark) return TextEncoding::Utf8WithBom;
  // The line breaks and blanks between the lines are ASCII: the lines decide alone.
  bool multiByte = false;
  for (int n = 1; n <= lines.count(); ++n) {
    if (!isValidUtf8(lines[n])) return TextEncoding::Windows1252;
    multiByte = multiByte || std::any_of(lines[n].begin(), lines[n].end(), [](char c) { return c & 0x80; });
  }
  return multiByte ? TextEncoding::Utf8 : TextEncoding::Windows1252;
}

std::string segmentedPath(const std::string& inputPath) {
  const std::size_t nameStart = inputPath.rfind('/') == std::string::npos ? 0 : inputPath.rfind('/') + 1;
  const std::size_t dot = inputPath.rfind('.');
  // A dot that begins the name starts a hidden file's name, not an extension.
  const bool extension = dot != std::string::npos && dot > nameStart;
  std::string output = (extension ? inputPath.substr(0, dot) : inputPath) + ".seg";
  if (output == inputPath) output += ".seg";
  return output;
}

SegmentLoad loadSegments(SegmentTable& table, const std::string& osPath) {
  table.clear();
  LineReader reader(LineReader::FromFile{}, osPath);
  const std::optional<std::size_t> cut = loadLines(reader, table);
  return {cut, reader.end(), reader.hadByteOrderMark()};
}

}  // namespace velnor
