/*
 * Builds the text of relation records and reads such text back. On the way out, a pair text is cut
 * in two, the direction decides which half is the source, and the ends are joined with type and
 * judge into three lines. On the way in, splitTextLines cuts the text into lines with their byte
 * offsets, and parseRelationsText matches those lines against fixed pieces, gathering what fits no
 * record as malformed. Writer and parser each spell out the record's form, so a change to one
 * needs the same change in the other.
 */
#include "core/relations/relations.h"

#include <algorithm>
#include <cctype>
#include <initializer_list>

namespace velnor {

// "12 - 15" gives "12" and "15"; "7" gives "7" and an empty second; "-5" gives an empty first and
// "5". Blanks after the second number stay in it, and segmentNumber then turns it into 0.
PairNumbers cutPairText(std::string_view pairText) {
  PairNumbers numbers;
  std::size_t p = pairText.find_first_of(" -");
  if (p == std::string_view::npos) p = pairText.size();
  numbers.first.assign(pairText.substr(0, p));
  while (p < pairText.size() && (pairText[p] == ' ' || pairText[p] == '-')) ++p;
  numbers.second.assign(pairText.substr(p));
  return numbers;
}

int segmentNumber(std::string_view number) {
  // Nine digits reach 999999999, which a 32-bit int holds, so the loop below cannot overflow.
  // Leading zeros count as digits too: ten characters give 0 whatever their value.
  constexpr std::size_t kMostDigits = 9;
  if (number.empty() || number.size() > kMostDigits || number.find_first_not_of("0123456789") != std::string_view::npos)
    return 0;
  int value = 0;
  for (char digit : number) value = value * 10 + (digit - '0');
  return value;
}

std::string DocumentName(std::string_view path) {
  const std::size_t separator = path.find_last_of("/\\");
  return std::string(separator == std::string_view::npos ? path : path.substr(separator + 1));
}

RelationDirection directionOfItem(int index) {
  if (index == 0) return RelationDirection::None;
  if (index == 1) return RelationDirection::Forward;
  return RelationDirection::Backward;
}

// Undoes directionOfItem for the items 0 to 2. An index of -1 does not survive the round trip: it
// becomes Backward and comes back as 2.
int itemOfDirection(RelationDirection direction) {
  switch (direction) {
    case RelationDirection::None:
      return 0;
    case RelationDirection::Forward:
      return 1;
    case RelationDirection::Backward:
      break;
  }
  return 2;
}

RelationDirection defaultDirection(std::string_view type) {
  // The directed types of resources/relations.txt; the symmetric ones and any other type
  // default to None.
  static constexpr std::string_view kDirected[] = {"Subsumption", "Elaboration", "Historical background",
                                                   "Follow-up",   "Attribution", "Indirect speech",
                                                   "Modality",    "Summary",     "Citation",
                                                   "Description", "Fulfilment",  "Change of perspective"};
  const auto sameName = [type](std::string_view name) {
    return name.size() == type.size() && std::equal(name.begin(), name.end(), type.begin(), [](char a, char b) {
             // The casts are needed because std::tolower is undefined for negative values other
             // than EOF, which bytes past ASCII are where char is signed.
             return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
           });
  };
  return std::any_of(std::begin(kDirected), std::end(kDirected), sameName) ? RelationDirection::Forward
                                                                           : RelationDirection::None;
}

// Document and segment change sides together: Backward with the pair 3 and 7 makes segment 7 of
// document 2 the source. The ends are views into the arguments, the strings of the pair included,
// so those must outlive the result.
RelationEnds orientRelation(RelationDirection direction, std::string_view document1, std::string_view document2,
                            const PairNumbers& pair) {
  if (direction != RelationDirection::Backward) return {document1, pair.first, document2, pair.second};
  return {document2, pair.second, document1, pair.first};
}

std::string recordStartLine(const RelationEnds& ends) {
  std::string line = "<R SDID=\"";
  line.append(ends.sourceDocument);
  line += "\" SSENT=\"";
  line.append(ends.sourceSegment);
  line += "\" TDID=\"";
  line.append(ends.targetDocument);
  line += "\" TSENT=\"";
  line.append(ends.targetSegment);
  line += "\">";
  return line;
}

std::string RelationRecord(const RelationEnds& ends, std::string_view relationType, std::string_view judge) {
  std::string record = recordStartLine(ends);
  record += "\r\n<RELATION TYPE=\"";
  record.append(relationType);
  record += "\" JUDGE=\"";
  record.append(judge);
  record += "\"/>\r\n</R>";
  return record;
}

// A zero byte is not among the characters looked for, so a result of 0 can only mean that none was
// found.
char recordBreakingCharacter(std::string_view value) {
  const std::size_t found = value.find_first_of("\"<>\r\n");
  return found == std::string_view::npos ? '\0' : value[found];
}

namespace {

// The quoted values of a line that is the fixed pieces in order with a value, free of quotes,
// between each two of them; false when the line has another form.
bool matchForm(std::string_view line, std::initializer_list<std::string_view> pieces,
               std::vector<std::string_view>& values) {
  // The values are views into the line. After a false result the vector may hold the first few of
  // them, so it is to be read only after true.
  values.clear();
  bool first = true;
  for (std::string_view piece : pieces) {
    if (!first) {
      // The closing quote stays in the line, since each piece after the first begins with one and
      // is compared against it next.
      const std::size_t close = line.find('"');
      if (close == std::string_view::npos) return false;
      values.push_back(line.substr(0, close));
      line.remove_prefix(close);
    }
    first = false;
    if (line.substr(0, piece.size()) != piece) return false;
    line.remove_prefix(piece.size());
  }
  // Anything after the last piece, even one space, makes the line another form.
  return line.empty();
}

bool isBlankLine(std::string_view line) { return line.find_first_not_of(" \t") == std::string_view::npos; }

}  // namespace

std::vector<TextLine> splitTextLines(std::string_view text) {
  std::vector<TextLine> lines;
  for (std::size_t start = 0, number = 1; start <= text.size(); ++number) {
    std::size_t end = text.find_first_of("\r\n", start);
    if (end == std::string_view::npos) end = text.size();
    const std::size_t next = end == text.size() ? end : end + (text.compare(end, 2, "\r\n") == 0 ? 2 : 1);
    lines.push_back({number, start, next, text.substr(start, end - start)});
    if (end == text.size()) break;
    start = next;
    if (start == text.size()) break;  // a final line break ends the last line, it starts none
  }
  return lines;
}

bool ParsedRecord::sameRelation(const ParsedRecord& other) const {
  return sourceDocument == other.sourceDocument && sourceSegment == other.sourceSegment &&
         targetDocument == other.targetDocument && targetSegment == other.targetSegment && type == other.type &&
         judge == other.judge;
}

RelationsText parseRelationsText(std::string_view text) {
  const std::vector<TextLine> lines = splitTextLines(text);
  RelationsText parsed;
  // Both vectors are refilled by each match. A record can still read its start line's values after
  // isRelation has run, because the two forms write to different vectors.
  std::vector<std::string_view> ends, relation;
  auto isStart = [&](std::string_view l) {
    return matchForm(l, {"<R SDID=\"", "\" SSENT=\"", "\" TDID=\"", "\" TSENT=\"", "\">"}, ends);
  };
  auto isRelation = [&](std::string_view l) {
    return matchForm(l, {"<RELATION TYPE=\"", "\" JUDGE=\"", "\"/>"}, relation);
  };
  auto flag = [&](std::size_t k) { parsed.malformed.push_back({lines[k].number, std::string(lines[k].text)}); };
  for (std::size_t k = 0; k < lines.size(); ++k) {
    const std::string_view line = lines[k].text;
    if (isBlankLine(line)) continue;
    if (!isStart(line)) {
      flag(k);
      continue;
    }
    // A record: its start, then its relation and its end on the next two lines.
    if (k + 1 < lines.size() && isRelation(lines[k + 1].text)) {
      if (k + 2 < lines.size() && lines[k + 2].text == "</R>") {
        ParsedRecord record;
        record.line = lines[k].number;
        record.begin = lines[k].begin;
        // The range takes in the line break after "</R>", so cutting begin to end removes whole
        // lines and leaves no blank one behind.
        record.end = lines[k + 2].next;
        record.sourceDocument = ends[0];
        record.sourceSegment = ends[1];
        record.targetDocument = ends[2];
        record.targetSegment = ends[3];
        record.type = relation[0];
        record.judge = relation[1];
        parsed.records.push_back(std::move(record));
        // With the loop's own step this moves on three lines, past the whole record.
        k += 2;
        continue;
      }
      // The third line is not flagged here but looked at afresh, since it may start the next
      // record: start, relation, start, relation, "</R>" gives two malformed lines and then one
      // record.
      flag(k);
      flag(k + 1);
      ++k;
      continue;
    }
    flag(k);
  }
  return parsed;
}

}  // namespace velnor
