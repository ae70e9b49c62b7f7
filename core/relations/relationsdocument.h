// The relations document: the one owner of the relations text, its encoding, the file it came
// from and whether it differs from that file. Every edit is an undoable step; readers take
// immutable snapshots of the text parsed into records, which stay valid whatever the document
// does afterwards.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/relations/relations.h"
#include "core/text/encoding.h"

namespace velnor {

// The relations text at one revision, parsed. Shared and never changed once made, so that a
// view or a worker thread can hold it while the document moves on.
struct RelationsSnapshot {
  std::shared_ptr<const std::string> text;  // bytes in the encoding, no byte-order mark
  TextEncoding encoding = TextEncoding::Windows1252;
  std::uint64_t revision = 0;
  RelationsText parsed;
  std::vector<std::size_t> duplicates;  // per record: the line of an earlier identical one, or 0

  const std::string& bytes() const { return *text; }
};

// One replacement in the text: `removed` bytes at `offset` (of the text as it stood before
// this change) gave way to `inserted`.
struct TextChange {
  std::size_t offset = 0;
  std::size_t removed = 0;
  std::string inserted;
};

class RelationsDocument {
 public:
  RelationsDocument();

  const std::string& text() const { return *m_text; }
  // The text as it stands, shared: it stays as it is whatever the document does afterwards.
  std::shared_ptr<const std::string> sharedText() const { return m_text; }
  TextEncoding encoding() const { return m_encoding; }
  // The file opened or saved last (UTF-8); empty for a text begun here.
  const std::string& path() const { return m_path; }
  // Grows with every change of the text or its encoding.
  std::uint64_t revision() const { return m_revision; }
  // The text as it stands, parsed on the first request after a change. Only what changed since
  // the snapshot before is parsed again: from the last record that ends before the first byte
  // changed, so that appending a record reads the record alone.
  std::shared_ptr<const RelationsSnapshot> snapshot() const;
  // The line of the first record of the text that holds the same relation, or 0 when none does.
  [[nodiscard]] std::size_t lineOfSameRelation(const ParsedRecord& record) const;

  // Whether the text or its encoding differ from what was last opened or saved: undoing back
  // to it makes the document unmodified again.
  bool isModified() const;

  // The edits. Each is one undoable step and returns how the text changed, in order (nothing
  // when it did not change).
  //
  // Replaces the text with a file's (line breaks already CR LF, no byte-order mark). The
  // document then stands for that file, unmodified.
  std::vector<TextChange> open(std::string text, TextEncoding encoding, std::string path);
  // Appends records as Include does: each on a line of its own, followed by CR LF.
  std::vector<TextChange> appendRecords(const std::vector<std::string>& records);
  // Removes the records whose "<R" line is one of the lines (of the text as it stands), each
  // with the line break after it. Lines that begin no record are passed over.
  std::vector<TextChange> deleteRecords(std::vector<std::size_t> lines);
  // As deleteRecords, and removes too the named lines that belong to no well-formed record (a
  // record cut short, a stray word), each with its line break; blank lines are passed over.
  std::vector<TextChange> deleteRecordsAndStrayLines(std::vector<std::size_t> lines);
  // Replaces the whole text and its encoding as one edit (a text recovered after a crash put
  // back over its file's).
  std::vector<TextChange> replaceAll(std::string text, TextEncoding encoding);
  // Empties the text; what follows is a new Windows-1252 text.
  std::vector<TextChange> clear();
  // An edit made by hand: `length` bytes at `offset` replaced. Typing that goes on where the
  // last typing ended joins its step, up to a line break.
  std::vector<TextChange> replace(std::size_t offset, std::size_t length, std::string inserted);

  bool canUndo() const { return m_done > 0; }
  bool canRedo() const { return m_done < m_history.size(); }
  std::vector<TextChange> undo();
  std::vector<TextChange> redo();

  // The text was written to the file (in the document's encoding): it now stands for it.
  void markSaved(std::string path);
  // A version of the text (shared from a snapshot, in that encoding) was written to the file:
  // the document stands for it, and counts as modified when it moved on since.
  void markSaved(std::string path, std::shared_ptr<const std::string> text, TextEncoding encoding);
  // Nothing before this point can be undone any more (the text stays as it is): for a text whose
  // earlier versions number another segmentation, which must not come back.
  void forgetHistory();

 private:
  struct Splice {
    std::size_t offset;
    std::string removed, inserted;
  };
  struct Step {
    std::vector<Splice> splices;  // applied in order
    TextEncoding before, after;
  };
  // Applies the splices as a new step (dropping what could be redone) and reports them.
  std::vector<TextChange> apply(std::vector<Splice> splices, TextEncoding after);
  std::vector<TextChange> deleteLines(std::vector<std::size_t> lines, bool strayLinesToo);
  TextChange splice(std::size_t offset, std::size_t length, std::string_view inserted);
  std::string& writableText();
  void changed();
  // Parses the text as it stands, from the snapshot before where the change left it as it was.
  std::shared_ptr<RelationsSnapshot> parsedAgain() const;
  // The first record of each relation, for the duplicates: hash of its values -> its index.
  using FirstRecords = std::unordered_multimap<std::uint64_t, std::size_t>;
  // Records from `from` on (indexes into `records`): their duplicates, each first one indexed.
  static void findDuplicates(const std::vector<ParsedRecord>& records, std::size_t from,
                             std::vector<std::size_t>& duplicates, FirstRecords& first);

  std::shared_ptr<std::string> m_text;
  TextEncoding m_encoding = TextEncoding::Windows1252;
  std::string m_path;
  std::uint64_t m_revision = 0;
  std::shared_ptr<const std::string> m_savedText;
  TextEncoding m_savedEncoding = TextEncoding::Windows1252;
  std::vector<Step> m_history;
  std::size_t m_done = 0;     // steps in effect; those after it can be redone
  bool m_typingOpen = false;  // the last step is typing that more typing may join
  // The snapshot made last; once the text changed, what the next one is parsed again from.
  mutable std::shared_ptr<const RelationsSnapshot> m_snapshot;
  // The bytes before this offset are those of m_snapshot's text still.
  mutable std::size_t m_unchangedBefore = 0;
  mutable FirstRecords m_firstRecords;  // of m_snapshot's records
};

}  // namespace velnor
