/*
 * Holds a relations text with its encoding, its undo history and a parsed snapshot made on demand.
 * Every change of bytes goes through splice, which also lowers m_unchangedBefore, the offset up to
 * which the text still equals the last snapshot's. The edit then calls changed, and the raised
 * revision makes the next snapshot() parse again, reusing the records that lie before that offset.
 * The live text, the saved text and snapshots may share one string, which writableText copies
 * before it is written to. Edits return their changes in the order they were made.
 */
#include "core/relations/relationsdocument.h"

#include <algorithm>
#include <functional>
#include <limits>

#include "core/relations/pairrecords.h"
#include "core/text/texts.h"

namespace velnor {

namespace {

bool hasLineBreak(std::string_view text) { return text.find_first_of("\r\n") != std::string_view::npos; }

// Covers the same six values as sameRelation and leaves out the position, so equal relations hash
// alike. Different relations may do so too, which is why each lookup confirms a hit with
// sameRelation.
std::uint64_t valuesHash(const ParsedRecord& r) {
  std::uint64_t hash = 0;
  for (const std::string* value :
       {&r.sourceDocument, &r.sourceSegment, &r.targetDocument, &r.targetSegment, &r.type, &r.judge})
    hash = (hash ^ std::hash<std::string>()(*value)) * 0x100000001B3ull + 0x9E3779B97F4A7C15ull;
  return hash;
}

}  // namespace

// Appends one entry for each record from the given index on: 0 for the first of its relation, else
// the line of that first one. Lines count from 1, so 0 is free for this. On entry, duplicates must
// hold exactly the entries before that index, and the map the first records among them.
void RelationsDocument::findDuplicates(const std::vector<ParsedRecord>& records, std::size_t from,
                                       std::vector<std::size_t>& duplicates, FirstRecords& first) {
  duplicates.reserve(records.size());
  for (std::size_t k = from; k < records.size(); ++k) {
    const std::uint64_t hash = valuesHash(records[k]);
    std::size_t line = 0;
    for (auto [at, end] = first.equal_range(hash); at != end; ++at)
      if (records[at->second].sameRelation(records[k])) {
        line = records[at->second].line;
        break;
      }
    if (line == 0) first.emplace(hash, k);
    duplicates.push_back(line);
  }
}

// Makes a snapshot of the present text, keeping the leading records an edit cannot have touched
// and parsing only what follows. It also brings m_firstRecords in line with the new records, so
// its result has to become m_snapshot, as snapshot() sees to.
std::shared_ptr<RelationsSnapshot> RelationsDocument::parsedAgain() const {
  auto made = std::make_shared<RelationsSnapshot>();
  made->text = m_text;
  made->encoding = m_encoding;
  made->revision = m_revision;
  const std::string_view text(*m_text);
  // The records kept: those that end on a line break in the part of the text that did not
  // change, so that the lines after them split as they did.
  std::size_t kept = 0;
  if (m_snapshot && m_unchangedBefore > 0) {
    const std::vector<ParsedRecord>& before = m_snapshot->parsed.records;
    // Records stand in text order, so their ends rise and can be searched: with ends 60, 120 and
    // 180 and a change at 130, the first end past it is 180 and two records are kept.
    kept = static_cast<std::size_t>(
        std::upper_bound(before.begin(), before.end(), m_unchangedBefore,
                         [](std::size_t at, const ParsedRecord& record) { return at < record.end; }) -
        before.begin());
    // A record that ends just where the change begins keeps its end only after a whole CR LF or LF.
    if (kept > 0 && before[kept - 1].end == m_unchangedBefore && m_snapshot->bytes()[m_unchangedBefore - 1] != '\n')
      --kept;
  }
  // With nothing to keep, the map is emptied first, as its indexes belong to the old records.
  if (kept == 0) {
    made->parsed = parseRelationsText(text);
    m_firstRecords.clear();
    findDuplicates(made->parsed.records, 0, made->duplicates, m_firstRecords);
    return made;
  }
  const ParsedRecord& last = m_snapshot->parsed.records[kept - 1];
  const std::size_t from = last.end, firstLine = last.line + 3;  // a record is three lines
  // The records after the kept ones are no longer the first of their relation.
  for (std::size_t k = kept; k < m_snapshot->parsed.records.size(); ++k)
    if (m_snapshot->duplicates[k] == 0)
      for (auto [at, end] = m_firstRecords.equal_range(valuesHash(m_snapshot->parsed.records[k])); at != end; ++at)
        if (at->second == k) {
          // The erase makes the iterator invalid, so the loop must be left at once; an index
          // stands in the map no more than once.
          m_firstRecords.erase(at);
          break;
        }
  // The records before are taken from the snapshot before: moved when nothing else holds it.
  if (m_snapshot.use_count() == 1) {
    auto& owned = const_cast<RelationsSnapshot&>(*m_snapshot);  // made here, never const
    made->parsed.records = std::move(owned.parsed.records);
    made->parsed.records.resize(kept);
    made->duplicates = std::move(owned.duplicates);
    made->duplicates.resize(kept);
  } else {
    made->parsed.records.assign(m_snapshot->parsed.records.begin(), m_snapshot->parsed.records.begin() + kept);
    made->duplicates.assign(m_snapshot->duplicates.begin(), m_snapshot->duplicates.begin() + kept);
  }
  // These are still in the old snapshot, as only its records and duplicates were moved out. Those
  // from firstLine on are found again by the parse below.
  for (const MalformedLine& line : m_snapshot->parsed.malformed)
    if (line.number < firstLine) made->parsed.malformed.push_back(line);
  RelationsText rest = parseRelationsText(text.substr(from));
  made->parsed.records.reserve(kept + rest.records.size());
  for (ParsedRecord& record : rest.records) {
    record.line += firstLine - 1;
    record.begin += from;
    record.end += from;
    made->parsed.records.push_back(std::move(record));
  }
  for (MalformedLine& line : rest.malformed) {
    line.number += firstLine - 1;
    made->parsed.malformed.push_back(std::move(line));
  }
  // The entries of kept records stay right, since each names a line before its own, and that
  // record is kept as well.
  findDuplicates(made->parsed.records, kept, made->duplicates, m_firstRecords);
  return made;
}

// Both pointers share one empty string, so the text of a new document equals its saved text. The
// second is copied from the first, which must therefore be declared earlier in the class.
RelationsDocument::RelationsDocument() : m_text(std::make_shared<std::string>()), m_savedText(m_text) {}

std::shared_ptr<const RelationsSnapshot> RelationsDocument::snapshot() const {
  // A step that changes only the encoding leaves the bytes alone but raises the revision; the
  // snapshot is then renewed because it carries the encoding too.
  if (m_snapshot && m_snapshot->revision == m_revision && m_snapshot->text == m_text) return m_snapshot;
  m_snapshot = parsedAgain();
  // Nothing differs from the new snapshot yet. The largest value lets the first splice lower the
  // mark to its own offset.
  m_unchangedBefore = std::numeric_limits<std::size_t>::max();
  return m_snapshot;
}

std::size_t RelationsDocument::lineOfSameRelation(const ParsedRecord& record) const {
  // This call must come first: it brings m_firstRecords up to date, and the indexes in the map
  // count into the records of this very snapshot.
  const std::shared_ptr<const RelationsSnapshot> now = snapshot();
  for (auto [at, end] = m_firstRecords.equal_range(valuesHash(record)); at != end; ++at)
    if (now->parsed.records[at->second].sameRelation(record)) return now->parsed.records[at->second].line;
  return 0;
}

bool RelationsDocument::isModified() const {
  // Byte-order marks are compared rather than encodings, so a change between two encodings with
  // the same mark does not by itself count as modified.
  if (byteOrderMarkOf(m_encoding) != byteOrderMarkOf(m_savedEncoding)) return true;
  // One shared string needs no comparison of bytes. Different strings with the same bytes, as
  // after undoing back to the saved text, are not modified either.
  return m_text != m_savedText && *m_text != *m_savedText;
}

std::string& RelationsDocument::writableText() {
  // The snapshot is stale from here on (whoever else holds it keeps it): the next one is parsed
  // again from it.
  // Snapshots and the saved text share the bytes: they keep theirs, the edit gets a copy.
  if (m_text.use_count() > 1) m_text = std::make_shared<std::string>(*m_text);
  return *m_text;
}

// Changes the bytes only; the history and the revision are left to the caller, which must call
// changed afterwards. Out-of-range values are cut down, the offset first so that the subtraction
// cannot wrap: in 10 bytes, offset 8 with length 5 removes 2.
TextChange RelationsDocument::splice(std::size_t offset, std::size_t length, std::string_view inserted) {
  std::string& text = writableText();
  offset = std::min(offset, text.size());
  length = std::min(length, text.size() - offset);
  // Several splices may come before the next snapshot. The lowest offset holds for them all, as
  // none touched a byte before it.
  m_unchangedBefore = std::min(m_unchangedBefore, offset);
  text.replace(offset, length, inserted);
  return {offset, length, std::string(inserted)};
}

void RelationsDocument::changed() { ++m_revision; }

// Makes all the splices one undo step. They are applied in turn, so each offset refers to the text
// as the splices before it left it.
std::vector<TextChange> RelationsDocument::apply(std::vector<Splice> splices, TextEncoding after) {
  Step step{{}, m_encoding, after};
  std::vector<TextChange> changes;
  for (Splice& s : splices) {
    const std::string& text = *m_text;
    s.offset = std::min(s.offset, text.size());
    // The caller names the length by the removed text's size; the bytes themselves come from here.
    const std::size_t length = std::min(s.removed.size(), text.size() - s.offset);
    s.removed.assign(text, s.offset, length);
    changes.push_back(splice(s.offset, length, s.inserted));
    step.splices.push_back(std::move(s));
  }
  m_encoding = after;
  // Drops the steps that were undone, which no longer fit the text: with five steps and m_done at
  // 3, the last two go and the new one becomes the fourth.
  m_history.resize(m_done);
  m_history.push_back(std::move(step));
  ++m_done;
  m_typingOpen = false;
  changed();
  return changes;
}

// The load itself becomes an undo step and earlier steps stay, so undo can lead back to the text
// before. If text and encoding are the same, only the saved state and path are set.
std::vector<TextChange> RelationsDocument::open(std::string text, TextEncoding encoding, std::string path) {
  std::vector<TextChange> changes;
  if (text != *m_text || encoding != m_encoding) {
    std::vector<Splice> splices;
    if (text != *m_text) splices.push_back({0, std::string(m_text->size(), '\0'), std::move(text)});
    changes = apply(std::move(splices), encoding);
  }
  markSaved(std::move(path));
  return changes;
}

std::vector<TextChange> RelationsDocument::appendRecords(const std::vector<std::string>& records) {
  if (records.empty()) return {};
  // Include's line rule needs only the end of the text: whether it ends with CR LF.
  const std::string& text = *m_text;
  std::string added;
  std::string tail = text.size() >= 2 ? text.substr(text.size() - 2) : text;
  for (const std::string& record : records) {
    const std::string line = appendedLine(tail, record);
    added += line;
    // Keeps the last two bytes of the text as it will stand after this record. A joined size of 5
    // cuts at 3; sizes below 2 cut at 0 and keep everything.
    tail = (tail + line).substr(std::max<std::size_t>(tail.size() + line.size(), 2) - 2);
  }
  return apply({{text.size(), {}, std::move(added)}}, m_encoding);
}

std::vector<TextChange> RelationsDocument::deleteRecords(std::vector<std::size_t> lines) {
  return deleteLines(std::move(lines), false);
}

std::vector<TextChange> RelationsDocument::deleteRecordsAndStrayLines(std::vector<std::size_t> lines) {
  return deleteLines(std::move(lines), true);
}

// The numbers refer to the text as it is at the call, and a record is named by its first line. The
// number of its second or third line matches nothing.
std::vector<TextChange> RelationsDocument::deleteLines(std::vector<std::size_t> lines, bool strayLinesToo) {
  const std::shared_ptr<const RelationsSnapshot> now = snapshot();
  std::sort(lines.begin(), lines.end());
  lines.erase(std::unique(lines.begin(), lines.end()), lines.end());
  const auto named = [&](std::size_t line) { return std::binary_search(lines.begin(), lines.end(), line); };
  // Byte ranges to cut, each a record with its line break or a stray line with its own.
  std::vector<std::pair<std::size_t, std::size_t>> cuts;
  for (const ParsedRecord& record : now->parsed.records)
    if (named(record.line)) cuts.emplace_back(record.begin, record.end);
  if (strayLinesToo && !now->parsed.malformed.empty()) {
    // A malformed line carries its number but no offsets, so the text is split again to find its
    // bytes; line n stands at index n - 1.
    const std::vector<TextLine> textLines = splitTextLines(*now->text);
    for (const MalformedLine& stray : now->parsed.malformed)
      if (named(stray.number) && stray.number <= textLines.size())
        cuts.emplace_back(textLines[stray.number - 1].begin, textLines[stray.number - 1].next);
  }
  if (cuts.empty()) return {};
  // From the back, so that each cut leaves the offsets of those before it as they were.
  std::sort(cuts.begin(), cuts.end());
  std::vector<Splice> splices;
  for (auto cut = cuts.rbegin(); cut != cuts.rend(); ++cut)
    splices.push_back({cut->first, std::string(cut->second - cut->first, '\0'), {}});
  return apply(std::move(splices), m_encoding);
}

// Unlike open, this leaves the path and the saved state alone. A change of encoding alone makes a
// step without splices, which undo can still take back.
std::vector<TextChange> RelationsDocument::replaceAll(std::string text, TextEncoding encoding) {
  if (text == *m_text && encoding == m_encoding) return {};
  std::vector<Splice> splices;
  if (text != *m_text) splices.push_back({0, std::string(m_text->size(), '\0'), std::move(text)});
  return apply(std::move(splices), encoding);
}

// Sets the encoding back to Windows1252 along with emptying the text, and one undo brings both
// back.
std::vector<TextChange> RelationsDocument::clear() {
  if (m_text->empty() && m_encoding == TextEncoding::Windows1252) return {};
  std::vector<Splice> splices;
  if (!m_text->empty()) splices.push_back({0, std::string(m_text->size(), '\0'), {}});
  return apply(std::move(splices), TextEncoding::Windows1252);
}

std::vector<TextChange> RelationsDocument::replace(std::size_t offset, std::size_t length, std::string inserted) {
  offset = std::min(offset, m_text->size());
  length = std::min(length, m_text->size() - offset);
  if (length == 0 && inserted.empty()) return {};
  const bool typing = !hasLineBreak(inserted) && (length == 0 || inserted.empty());
  // Joining rewrites the newest step, so that step must also be the last one done: none may be
  // waiting for redo, and it must consist of one splice.
  if (typing && m_typingOpen && m_done == m_history.size() && m_done > 0 && m_history.back().splices.size() == 1) {
    Splice& last = m_history.back().splices.back();
    const std::string removed = m_text->substr(offset, length);
    bool joined = false;
    // After "ab" was inserted at 5, the next character has to go in at 5 + 2 = 7 to join; typing
    // anywhere else starts a new step.
    if (length == 0 && last.removed.empty() && offset == last.offset + last.inserted.size()) {
      last.inserted += inserted;  // typed on
      joined = true;
    } else if (inserted.empty() && last.inserted.empty() && !hasLineBreak(removed)) {
      // After removing "c" at 7, Backspace removes "b" at 6: 6 + 1 meets 7, so the step becomes
      // "bc" at 6. The new bytes go in front to keep text order.
      if (offset + length == last.offset) {  // Backspace on
        last.offset = offset;
        last.removed.insert(0, removed);
        joined = true;
      } else if (offset == last.offset) {  // Delete on
        // The text after the cut moves up, so repeated Delete stays at one offset and its bytes
        // follow those already removed.
        last.removed += removed;
        joined = true;
      }
    }
    if (joined) {
      // The step in the history already covers this change, so it goes straight to splice; apply
      // would add a second step.
      std::vector<TextChange> changes{splice(offset, length, inserted)};
      changed();
      return changes;
    }
  }
  std::vector<TextChange> changes = apply({{offset, std::string(length, '\0'), std::move(inserted)}}, m_encoding);
  // This has to follow apply, which closes the run of typing.
  m_typingOpen = typing;
  return changes;
}

std::vector<TextChange> RelationsDocument::undo() {
  if (!canUndo()) return {};
  const Step& step = m_history[--m_done];
  std::vector<TextChange> changes;
  // Taken back last to first, because each offset holds for the text as the earlier splices left
  // it. The step stays in the history for redo, just past m_done.
  for (auto s = step.splices.rbegin(); s != step.splices.rend(); ++s)
    changes.push_back(splice(s->offset, s->inserted.size(), s->removed));
  m_encoding = step.before;
  m_typingOpen = false;
  changed();
  return changes;
}

std::vector<TextChange> RelationsDocument::redo() {
  if (!canRedo()) return {};
  const Step& step = m_history[m_done++];
  std::vector<TextChange> changes;
  for (const Splice& s : step.splices) changes.push_back(splice(s.offset, s.removed.size(), s.inserted));
  m_encoding = step.after;
  m_typingOpen = false;
  changed();
  return changes;
}

// Shares the live string instead of copying it; the next edit then gets its own copy. Closing the
// run makes later typing a new step, so that undo can stop at the saved text.
void RelationsDocument::markSaved(std::string path) {
  m_path = std::move(path);
  m_savedText = m_text;
  m_savedEncoding = m_encoding;
  m_typingOpen = false;
}

// For saved bytes that need not be the present ones: isModified compares with what is passed here,
// so edits made since then still count. A run of typing is closed only if the live text is that
// same string.
void RelationsDocument::markSaved(std::string path, std::shared_ptr<const std::string> text, TextEncoding encoding) {
  m_path = std::move(path);
  m_savedText = std::move(text);
  m_savedEncoding = encoding;
  if (m_savedText == m_text) m_typingOpen = false;
}

// Both are reset together, since m_done counts the done steps at the front of m_history and may
// not exceed its size. Text and saved state stay as they are.
void RelationsDocument::forgetHistory() {
  m_history.clear();
  m_done = 0;
  m_typingOpen = false;
}

}  // namespace velnor
