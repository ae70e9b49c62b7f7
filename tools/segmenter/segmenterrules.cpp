// The segmenter's rules: the rules file read, and the rules built into the program.
#include <sys/stat.h>
#include <unicode/uchar.h>

#include <cerrno>

#include "builtinrules.h"
#include "core/common/failure.h"
#include "core/text/cp1252.h"
#include "core/text/textfile.h"
#include "segmenter.h"
#include "segmentertext.h"

namespace velnor {

namespace {

using namespace segmenting;

// Returns a view into the same bytes, valid as long as the text it came from. Only blanks and tabs
// go; other spaces stay part of the line.
std::string_view trimBlanks(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

// A rules line that is no setting: an abbreviation with its blank runs made single, or the
// reason it is none.
std::string abbreviationOf(std::string_view line, std::string& problem) {
  std::string entry;
  bool blank = false;
  for (char c : line) {
    if (c == ' ' || c == '\t') {
      blank = true;
      continue;
    }
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) {
      problem = "holds a control character";
      return {};
    }
    // Written only once a character follows. A blank, tab and blank between "S." and "Exa." give
    // "S. Exa.", the form in which the segmenter holds its paragraphs and looks entries up.
    if (blank) entry += ' ';
    blank = false;
    entry += c;
  }
  std::size_t next = 0;
  // The size is tested first, so back() and the decoding below never see an empty entry; a lone
  // "." is refused too.
  if (entry.size() < 2 || entry.back() != '.') {
    problem = "does not end in a full stop after a word";
  } else if (!u_isalnum(static_cast<UChar32>(codePointAt(entry.data(), 0, next)))) {
    // An entry beginning with punctuation could never match, since the lookup passes over
    // punctuation at the start of a word.
    problem = "does not begin with a letter or digit";
  }
  return problem.empty() ? entry : std::string();
}
}  // namespace

const SegmenterRules& builtInRules() {
  // Parsed once, on the first call; the reference stays valid until the program ends.
  static const SegmenterRules rules = [] {
    std::vector<std::string> ignored;  // a test reads the shipped file and finds none
    return parseRules(kBuiltInRulesText, ignored);
  }();
  return rules;
}

// Goes line by line and never fails as a whole: each bad line adds a warning, and the rest still
// count. Duplicate abbreviations are kept here.
SegmenterRules parseRules(std::string_view text, std::vector<std::string>& warnings) {
  SegmenterRules rules;
  text = textFileContent(text);
  if (text.starts_with(kByteOrderMark)) text.remove_prefix(kByteOrderMark.size());
  std::size_t number = 0;
  for (std::size_t pos = 0; pos < text.size();) {
    std::size_t end = text.find_first_of("\r\n", pos);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view line = trimBlanks(text.substr(pos, end - pos));
    // Counted before empty lines and comments are skipped, so that warnings give the line an
    // editor shows. CR LF is passed over as one line end.
    ++number;
    pos = end + 1;
    if (end < text.size() && text[end] == '\r' && pos < text.size() && text[pos] == '\n') ++pos;
    if (line.empty() || line.front() == '#') continue;

    const std::string where = "line " + std::to_string(number) + ": ";
    // Checked for each line, so one bad line costs only itself, and before abbreviationOf decodes
    // the first character.
    if (!isValidUtf8(line)) {
      warnings.push_back(where + "not UTF-8; skipped");
      continue;
    }
    // Any line with "=" is a setting, never an abbreviation. If "initials" is set more than once,
    // the last valid value holds.
    if (const std::size_t equals = line.find('='); equals != std::string_view::npos) {
      const std::string_view name = trimBlanks(line.substr(0, equals));
      const std::string_view value = trimBlanks(line.substr(equals + 1));
      if (name != "initials")
        warnings.push_back(where + "unknown setting \"" + std::string(name) + "\"; skipped");
      else if (value == "on" || value == "off")
        rules.initials = value == "on";
      else
        warnings.push_back(where + "initials must be on or off; skipped");
      continue;
    }
    std::string problem;
    std::string entry = abbreviationOf(line, problem);
    if (!problem.empty())
      warnings.push_back(where + "\"" + std::string(line) + "\" " + problem + "; skipped");
    else
      rules.abbreviations.push_back(std::move(entry));
  }
  return rules;
}

SegmenterRules loadRules(const std::string& osPath, std::vector<std::string>& warnings) {
  struct stat st {};
  // A missing file is normal and gives no warning. Other stat errors, such as a denied folder, go
  // on to the read, whose failure is reported.
  if (::stat(osPath.c_str(), &st) != 0 && (errno == ENOENT || errno == ENOTDIR)) return builtInRules();
  try {
    return parseRules(readWholeFileOrFail(osPath), warnings);
  } catch (const Failure& error) {
    warnings.push_back(std::string(error.what()) + "; the built-in rules apply");
    return builtInRules();
  }
}
}  // namespace velnor
