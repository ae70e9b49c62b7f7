#include "core/relations/keptfile.h"

#include <sys/stat.h>

#include <set>

#include "core/relations/relations.h"

namespace velnor {

FileStamp stampOf(const std::string& osPath) {
  struct stat st {};
  if (::stat(osPath.c_str(), &st) != 0) return {};
  return {true, static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino),
          static_cast<std::uint64_t>(st.st_size),
          static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec};
}

DiskChange compareWithDisk(const std::optional<std::string>& known, const std::optional<std::string>& disk) {
  if (known == disk) return {};
  if (!disk) return {DiskChange::Kind::Other, {}};
  const std::string_view before = known ? std::string_view(*known) : std::string_view();
  if (!std::string_view(*disk).starts_with(before)) return {DiskChange::Kind::Other, {}};
  return {DiskChange::Kind::Appended, disk->substr(before.size())};
}

std::string withAppendedLines(std::string text, std::string_view lines) {
  if (lines.empty()) return text;
  if (!text.empty() && !text.ends_with('\n') && !text.ends_with('\r')) text += "\r\n";
  text += lines;
  return text;
}

std::optional<ByteRange> lineBeingTyped(std::string_view text, std::size_t cursorLine) {
  const std::vector<TextLine> lines = splitTextLines(text);
  const auto blank = [](std::string_view line) { return line.find_first_not_of(" \t") == std::string_view::npos; };
  std::set<std::size_t> broken;
  for (const MalformedLine& line : parseRelationsText(text).malformed) broken.insert(line.number);
  std::size_t line = cursorLine;
  // Just after a line break the cursor stands on an empty line below the one being typed.
  if (!broken.count(line) && (line > lines.size() || blank(lines[line - 1].text)) && broken.count(line - 1)) --line;
  if (line == 0 || !broken.count(line)) return std::nullopt;
  std::size_t first = line, last = line;
  while (broken.count(first - 1)) --first;
  while (broken.count(last + 1)) ++last;
  return ByteRange{lines[first - 1].begin, lines[last - 1].next};
}

}  // namespace velnor
