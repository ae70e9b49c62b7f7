// Relation records: the pair text cut into two numbers, document names and the record text.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace velnor {

struct [[nodiscard]] PairNumbers {
  std::string first;   // everything before the first space or "-"
  std::string second;  // everything after the spaces and "-" that follow
};

[[nodiscard]] PairNumbers cutPairText(std::string_view pairText);

// The segment number one side of a pair text names: decimal digits only, no more than an int
// holds; 0 for anything else. Whether the segment exists is the caller's question.
[[nodiscard]] int segmentNumber(std::string_view number);

// The last component of a path: what follows its last "/" or "\" (a path from Windows
// still gives its file name); the whole path without either, empty when it ends in one.
[[nodiscard]] std::string DocumentName(std::string_view path);

struct RelationEnds {
  std::string_view sourceDocument, sourceSegment, targetDocument, targetSegment;
};

// The direction a judge gives a relation between a segment of text 1 and one of text 2. The
// record does not say it: None and Forward both make text 1 the source, Backward text 2.
enum class RelationDirection { None, Forward, Backward };

// The direction of the items of the window's direction list ("None", "-->", "<--"); no item
// chosen (-1) counts as Backward, as any index past the first two does.
[[nodiscard]] RelationDirection directionOfItem(int index);
// The item of the direction list that shows the direction.
[[nodiscard]] int itemOfDirection(RelationDirection direction);

// The direction a relation of this type gets until the judge gives it one: None for the
// symmetric types (Identity, Equivalence, Overlap, Contradiction) and for types this table
// does not know, Forward for the other types of the shipped list, which read from text 1 to
// text 2. Letter case does not count.
[[nodiscard]] RelationDirection defaultDirection(std::string_view type);

[[nodiscard]] RelationEnds orientRelation(RelationDirection direction, std::string_view document1,
                                          std::string_view document2, const PairNumbers& pair);

// The three-line record, lines joined by CR LF, no line break after "</R>". Values go in as
// they stand: nothing is trimmed, quoted or escaped.
[[nodiscard]] std::string RelationRecord(const RelationEnds& ends, std::string_view relationType,
                                         std::string_view judge);
// Its first line, "<R SDID=... TSENT=...>", which names the two ends.
[[nodiscard]] std::string recordStartLine(const RelationEnds& ends);

// The first character of a value that would break a record's form (a quote, "<", ">", CR or
// LF), or 0 when there is none.
[[nodiscard]] char recordBreakingCharacter(std::string_view value);

// A line of a relations text as records count them: a CR LF, a CR or an LF ends one, and a
// final line break starts no line.
struct TextLine {
  std::size_t number;  // 1-based
  std::size_t begin;   // offset of its first byte
  std::size_t next;    // offset past its line break
  std::string_view text;
};
[[nodiscard]] std::vector<TextLine> splitTextLines(std::string_view text);

// A line of a relations text that is not part of a well-formed record.
struct MalformedLine {
  std::size_t number;  // 1-based
  std::string text;
};

// One well-formed record of a relations text, with where it stands.
struct ParsedRecord {
  std::size_t line = 0;   // 1-based line of its "<R" line
  std::size_t begin = 0;  // byte offset of its first line
  std::size_t end = 0;    // byte offset just past "</R>" and the line break after it, if any
  std::string sourceDocument, sourceSegment, targetDocument, targetSegment, type, judge;

  // The same relation: every value equal (where it stands aside).
  [[nodiscard]] bool sameRelation(const ParsedRecord& other) const;
};

// A relations text cut into its records and the lines that belong to none, both in text order.
// Lines end at CR LF, CR or LF. A record is the three lines as RelationRecord writes them, every
// attribute present, in order and quoted; blank lines between records are fine, and the lines
// of a record cut short are malformed.
struct [[nodiscard]] RelationsText {
  std::vector<ParsedRecord> records;
  std::vector<MalformedLine> malformed;
};

[[nodiscard]] RelationsText parseRelationsText(std::string_view text);

}  // namespace velnor
