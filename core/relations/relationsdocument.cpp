#include "core/relations/relationsdocument.h"

#include <algorithm>

#include "core/relations/pairrecords.h"
#include "core/text/texts.h"

namespace velnor {

namespace {

bool hasLineBreak(std::string_view text) { return text.find_first_of("\r\n") != std::string_view::npos; }

}  // namespace

RelationsDocument::RelationsDocument() : m_text(std::make_shared<std::string>()), m_savedText(m_text) {}

std::shared_ptr<const RelationsSnapshot> RelationsDocument::snapshot() const {
  if (m_snapshot && m_snapshot->revision == m_revision) return m_snapshot;
  auto made = std::make_shared<RelationsSnapshot>();
  made->text = m_text;
  made->encoding = m_encoding;
  made->revision = m_revision;
  made->parsed = parseRelationsText(*m_text);
  made->duplicates = DuplicateLines(made->parsed.records);
  m_snapshot = std::move(made);
  return m_snapshot;
}

bool RelationsDocument::isModified() const {
  if (byteOrderMarkOf(m_encoding) != byteOrderMarkOf(m_savedEncoding)) return true;
  return m_text != m_savedText && *m_text != *m_savedText;
}

std::string& RelationsDocument::writableText() {
  m_snapshot.reset();  // stale from here on; whoever else holds it keeps it
  // Snapshots and the saved text share the bytes: they keep theirs, the edit gets a copy.
  if (m_text.use_count() > 1) m_text = std::make_shared<std::string>(*m_text);
  return *m_text;
}

TextChange RelationsDocument::splice(std::size_t offset, std::size_t length, std::string_view inserted) {
  std::string& text = writableText();
  offset = std::min(offset, text.size());
  length = std::min(length, text.size() - offset);
  text.replace(offset, length, inserted);
  return {offset, length, std::string(inserted)};
}

void RelationsDocument::changed() { ++m_revision; }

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
  m_history.resize(m_done);
  m_history.push_back(std::move(step));
  ++m_done;
  m_typingOpen = false;
  changed();
  return changes;
}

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

std::vector<TextChange> RelationsDocument::replaceAll(std::string text, TextEncoding encoding) {
  if (text == *m_text && encoding == m_encoding) return {};
  std::vector<Splice> splices;
  if (text != *m_text) splices.push_back({0, std::string(m_text->size(), '\0'), std::move(text)});
  return apply(std::move(splices), encoding);
}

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
  if (typing && m_typingOpen && m_done == m_history.size() && m_done > 0 && m_history.back().splices.size() == 1) {
    Splice& last = m_history.back().splices.back();
    const std::string removed = m_text->substr(offset, length);
    bool joined = false;
    if (length == 0 && last.removed.empty() && offset == last.offset + last.inserted.size()) {
      last.inserted += inserted;  // typed on
      joined = true;
    } else if (inserted.empty() && last.inserted.empty() && !hasLineBreak(removed)) {
      if (offset + length == last.offset) {  // Backspace on
        last.offset = offset;
        last.removed.insert(0, removed);
        joined = true;
      } else if (offset == last.offset) {  // Delete on
        last.removed += removed;
        joined = true;
      }
    }
    if (joined) {
      std::vector<TextChange> changes{splice(offset, length, inserted)};
      changed();
      return changes;
    }
  }
  std::vector<TextChange> changes = apply({{offset, std::string(length, '\0'), std::move(inserted)}}, m_encoding);
  m_typingOpen = typing;
  return changes;
}

std::vector<TextChange> RelationsDocument::undo() {
  if (!canUndo()) return {};
  const Step& step = m_history[--m_done];
  std::vector<TextChange> changes;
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

void RelationsDocument::markSaved(std::string path) {
  m_path = std::move(path);
  m_savedText = m_text;
  m_savedEncoding = m_encoding;
  m_typingOpen = false;
}

void RelationsDocument::forgetHistory() {
  m_history.clear();
  m_done = 0;
  m_typingOpen = false;
}

}  // namespace velnor
