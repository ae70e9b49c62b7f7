// The sentence segmenter itself: a text decoded character by character into paragraphs, each
// cut into sentences by ICU's sentence iterator, with the breaks after abbreviations and
// initials taken back.
#include "segmenter.h"

#include <unicode/brkiter.h>
#include <unicode/locid.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/ures.h>
#include <unicode/utext.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <set>

#include "core/text/cp1252.h"
#include "segmentertext.h"

namespace velnor {

namespace {

using namespace segmenting;

// Adds to the set passed in, which already holds the rules' entries; duplicates collapse there.
// The ICU calls share one status and do nothing once it holds a failure, so data that cannot be
// opened adds nothing and is no error. Entries read before a failure stay. Only a lack of memory
// is passed on, after the three bundles are closed.
void addIcuAbbreviations(std::set<std::string, std::less<>>& abbreviations) {
  // The Portuguese exceptions of ICU's own sentence data, as its filtered iterator would use
  // them; here they are matched as whole words.
  UErrorCode status = U_ZERO_ERROR;
  UResourceBundle* data = ures_open(U_ICUDATA_NAME "-brkitr", "pt", &status);
  UResourceBundle* exceptions = ures_getByKey(data, "exceptions", nullptr, &status);
  UResourceBundle* sentences = ures_getByKey(exceptions, "SentenceBreak", nullptr, &status);
  while (U_SUCCESS(status) && ures_hasNext(sentences)) {
    int32_t length = 0;
    const UChar* s = ures_getNextString(sentences, &length, nullptr, &status);
    if (U_FAILURE(status)) break;
    std::string entry;
    // The false makes the string an alias of ICU's own characters, which stay valid while the
    // bundle is open; the UTF-8 copy is what outlives it.
    icu::UnicodeString(false, s, length).toUTF8String(entry);
    abbreviations.insert(entry);
  }
  ures_close(sentences);
  ures_close(exceptions);
  ures_close(data);
  if (status == U_MEMORY_ALLOCATION_ERROR) throw std::bad_alloc();
}

// Grows with realloc, so that a huge paragraph is moved by the system rather than copied
// into a second block while the first is still held.
class ParagraphBuffer {
 public:
  ParagraphBuffer() = default;
  ParagraphBuffer(const ParagraphBuffer&) = delete;
  ParagraphBuffer& operator=(const ParagraphBuffer&) = delete;
  ~ParagraphBuffer() { std::free(m_data); }

  const char* data() const { return m_data; }
  std::size_t size() const { return m_size; }
  // May move the block, so pointers and views taken from data() before the call must not be used
  // after it.
  void append(std::string_view bytes) {
    if (m_size + bytes.size() > m_capacity) grow(m_size + bytes.size());
    std::memcpy(m_data + m_size, bytes.data(), bytes.size());
    m_size += bytes.size();
  }
  // Only shrinks: size must not exceed the present size. The capacity stays for the next
  // paragraph.
  void truncate(std::size_t size) { m_size = size; }

 private:
  void grow(std::size_t needed) {
    // At least doubling keeps the number of moves small: with 4096 bytes held and 5000 needed, the
    // block becomes 8192.
    const std::size_t capacity = std::max(needed, std::max<std::size_t>(m_capacity * 2, 4096));
    void* grown = std::realloc(m_data, capacity);
    // A failed realloc leaves the old block in place; m_data still points to it, and the
    // destructor frees it.
    if (!grown) throw std::bad_alloc();
    m_data = static_cast<char*>(grown);
    m_capacity = capacity;
  }
  char* m_data = nullptr;
  std::size_t m_size = 0;
  std::size_t m_capacity = 0;
};
}  // namespace

// Characters go from feed through decode (Windows-1252 bytes directly) to put, which finds lines
// and paragraphs, and on to squeeze, which stores them as UTF-8. A paragraph that ends or grows
// too long is flushed: segmentParagraph asks ICU for breaks, suppressed takes some back, and emit
// writes what lies between them. All positions are byte offsets into m_paragraph, lie on character
// boundaries and are valid only until the flush empties it.
struct Segmenter::Impl {
  Impl(const SegmenterRules& rules, TextEncoding encoding, Output output, Warn warn, std::size_t paragraphLimit);
  // m_text refers to the bytes of m_paragraph; it is closed here, before the members are
  // destroyed.
  ~Impl() { utext_close(m_text); }

  bool feed(std::string_view bytes);
  void finish();

 private:
  void decode(unsigned char byte);
  void invalidSequence();
  void endOfInput();
  void put(char32_t c);
  void squeeze(char32_t c);
  void endLine();
  void endParagraph();
  void cutParagraph();
  // Segments what the paragraph holds, and goes on with it empty.
  void flushParagraph();
  void segmentParagraph();
  void emit(std::size_t start, std::size_t end);
  void write(std::string_view utf8);

  bool suppressed(std::size_t breakAt) const;
  bool isAbbreviation(std::size_t start, std::size_t end) const;
  bool isInitialBreak(std::size_t start, std::size_t end, std::size_t breakAt) const;
  std::size_t skipBlanksBack(std::size_t p) const;
  std::size_t skipBlanksForward(std::size_t p) const;
  std::size_t wordStart(std::size_t end) const;
  std::size_t wordEnd(std::size_t start) const;
  std::size_t skipOpeningPunctuation(std::size_t start, std::size_t end) const;
  bool isInitialWord(std::size_t start, std::size_t end) const;
  bool isCapitalisedWord(std::size_t start, std::size_t end) const;
  bool startsUpper(std::size_t start, std::size_t end) const;
  bool endsSentence(std::size_t start, std::size_t end) const;
  std::string_view view(std::size_t start, std::size_t end) const { return {m_paragraph.data() + start, end - start}; }

  const TextEncoding m_encoding;
  const Output m_output;
  const Warn m_warn;
  const std::size_t m_paragraphLimit;
  // An eighth above the limit. With a limit of 800 bytes, a cut waits for a blank from 800 on and
  // is forced at 900. The default limit of 2^30 gives 1207959552, which still fits ICU's 32-bit
  // offsets.
  const std::size_t m_paragraphHardLimit;
  // The transparent std::less<> lets contains() look up a view of the paragraph without building a
  // string.
  std::set<std::string, std::less<>> m_abbreviations;
  std::size_t m_abbreviationWords = 1;  // words of the longest abbreviation
  const bool m_initials;
  std::unique_ptr<icu::BreakIterator> m_sentences;
  UText* m_text = nullptr;

  // The input.
  detail::Utf8State m_utf8;
  bool m_firstCharacter = true;
  bool m_ended = false;
  std::uint64_t m_invalidSequences = 0;
  std::uint64_t m_firstInvalidLine = 0;

  // Lines and paragraphs: the paragraph holds its text as UTF-8, blank runs made single. The
  // blanks at the end of the current line stay until the line turns out to go on.
  std::uint64_t m_line = 1;
  // A member, not a local, because a CR may end one block and its LF begin the next.
  bool m_afterCr = false;
  bool m_lineHasContent = false;
  // Stays true over a cut, since the paragraph of the input goes on although the buffer is empty.
  bool m_paragraphStarted = false;
  bool m_blank = false;
  std::size_t m_keep = 0;  // the paragraph up to the last character that is no blank
  ParagraphBuffer m_paragraph;
  // Scratch for squeeze, kept to reuse its memory: one character, with the pending blank before
  // it.
  std::string m_character;
};

Segmenter::Impl::Impl(const SegmenterRules& rules, TextEncoding encoding, Output output, Warn warn,
                      std::size_t paragraphLimit)
    : m_encoding(encoding),
      m_output(std::move(output)),
      m_warn(std::move(warn)),
      m_paragraphLimit(paragraphLimit),
      m_paragraphHardLimit(paragraphLimit + paragraphLimit / 8),
      m_abbreviations(rules.abbreviations.begin(), rules.abbreviations.end()),
      m_initials(rules.initials) {
  addIcuAbbreviations(m_abbreviations);
  // Counted after ICU's entries are in, since they too can have several words: "S. Exa." holds one
  // blank and counts as 2.
  for (const std::string& entry : m_abbreviations)
    m_abbreviationWords = std::max<std::size_t>(m_abbreviationWords, 1 + std::count(entry.begin(), entry.end(), ' '));
  UErrorCode status = U_ZERO_ERROR;
  m_sentences.reset(icu::BreakIterator::createSentenceInstance(icu::Locale("pt"), status));
  if (status == U_MEMORY_ALLOCATION_ERROR) throw std::bad_alloc();
  if (U_FAILURE(status)) m_sentences.reset();  // then every paragraph is one sentence
  // Written before any text is fed, so a text with nothing but the mark still yields the mark.
  if (m_encoding == TextEncoding::Utf8WithBom) m_output(kByteOrderMark);
}

bool Segmenter::Impl::feed(std::string_view bytes) {
  if (m_ended) return false;
  // Looking for the raw byte works in both encodings: in UTF-8, a byte below 0x80 is never part of
  // a longer sequence.
  const std::size_t stop = bytes.find('\x1A');
  const std::string_view text = bytes.substr(0, stop);
  if (m_encoding == TextEncoding::Windows1252) {
    for (const char b : text) put(byteToUnicode(static_cast<unsigned char>(b)));
  } else {
    for (const char b : text) decode(static_cast<unsigned char>(b));
  }
  if (stop != std::string_view::npos) {
    endOfInput();
    m_warn("line " + std::to_string(m_line) +
           ": the text ends at a byte 26 (Ctrl-Z); what follows it is not segmented");
  }
  return !m_ended;
}

void Segmenter::Impl::finish() {
  // The order matters: a sequence left incomplete first becomes a replacement character in the
  // last line, then the line's trailing blanks are dropped, then the paragraph is segmented. The
  // warning comes last so that its count includes that sequence.
  endOfInput();
  endLine();
  endParagraph();
  if (m_invalidSequences)
    m_warn("line " + std::to_string(m_firstInvalidLine) + ": " +
           (m_invalidSequences == 1 ? std::string("a byte sequence that is not UTF-8 was")
                                    : std::to_string(m_invalidSequences) +
                                          " byte sequences that are not UTF-8, the first on this line, were") +
           " written as U+FFFD");
}

// Runs once, whether the end comes from a byte 26 or from finish.
void Segmenter::Impl::endOfInput() {
  if (m_ended) return;
  m_ended = true;
  if (m_utf8.need) {
    m_utf8.need = 0;
    invalidSequence();
  }
}

void Segmenter::Impl::decode(unsigned char byte) {
  switch (utf8Step(m_utf8, byte)) {
    case Utf8Step::More:
      return;
    case Utf8Step::Done:
      // The byte-order mark is no text; the output gets its own.
      if (!(m_firstCharacter && m_utf8.codePoint == kByteOrderMarkCharacter)) put(m_utf8.codePoint);
      m_firstCharacter = false;
      return;
    case Utf8Step::Invalid:
      invalidSequence();
      return;
    case Utf8Step::InvalidAgain:
      // The byte that broke the sequence may itself begin a character, so it is decoded again
      // rather than lost.
      invalidSequence();
      decode(byte);
      return;
  }
}

void Segmenter::Impl::invalidSequence() {
  // Only a text with a byte-order mark gets here: any other invalid text is Windows-1252.
  if (!m_invalidSequences++) m_firstInvalidLine = m_line;
  m_firstCharacter = false;
  put(kReplacementCharacter);
}

// Takes each character of the text in order. CR LF is one line break, while two CRs are two and
// leave an empty line between them. Blanks before the first other character of a line are dropped,
// so a line of blanks alone counts as empty.
void Segmenter::Impl::put(char32_t c) {
  if (m_afterCr) {
    m_afterCr = false;
    if (c == '\n') return;
  }
  if (isLineBreak(c)) {
    endLine();
    ++m_line;
    m_afterCr = c == '\r';
    return;
  }
  if (isSpace(c)) {
    if (m_lineHasContent) squeeze(c);  // kept only if the line goes on
    return;
  }
  if (!m_lineHasContent) {
    m_lineHasContent = true;
    if (m_paragraphStarted) squeeze(' ');  // the lines of a paragraph are joined with a blank
    m_paragraphStarted = true;
  }
  squeeze(c);
  // Set only after a character that is no space; spaces stored since then lie beyond m_keep and
  // are cut off by endLine.
  m_keep = m_paragraph.size();
}

// A blank is only remembered here and written before the next character, so a run of them becomes
// one and none begins a paragraph. Spaces that isBlank does not accept are stored as they are.
void Segmenter::Impl::squeeze(char32_t c) {
  if (isBlank(c)) {
    // Cuts only at the first blank of a run that directly follows text. The blank is then
    // remembered against an empty buffer and so is never written.
    if (!m_blank && m_paragraph.size() >= m_paragraphLimit && m_paragraph.size() == m_keep) cutParagraph();
    m_blank = true;
    return;
  }
  m_character.clear();
  if (m_blank && m_paragraph.size()) m_character += ' ';
  m_blank = false;
  appendUtf8(m_character, c);
  m_paragraph.append(m_character);
  // Reached when no blank came in time; the cut may fall inside a word.
  if (m_paragraph.size() >= m_paragraphHardLimit) cutParagraph();
}

// An empty line ends the paragraph; a line with content leaves it open for the next one to join.
void Segmenter::Impl::endLine() {
  if (!m_lineHasContent) {
    endParagraph();
    return;
  }
  m_paragraph.truncate(m_keep);
  m_blank = false;  // a blank joins the next line anyway
  m_lineHasContent = false;
}

void Segmenter::Impl::endParagraph() {
  // Makes a run of empty lines, or an empty line at the start, do nothing.
  if (!m_paragraphStarted) return;
  m_paragraphStarted = false;
  flushParagraph();
}

void Segmenter::Impl::cutParagraph() {
  m_warn("line " + std::to_string(m_line) + ": a paragraph of more than " + std::to_string(m_paragraphLimit) +
         " bytes is cut here");
  flushParagraph();
}

void Segmenter::Impl::flushParagraph() {
  segmentParagraph();
  m_paragraph.truncate(0);
  m_keep = 0;
  m_blank = false;
}

void Segmenter::Impl::segmentParagraph() {
  const std::size_t size = m_paragraph.size();
  // A cut may have emptied the buffer just before the paragraph ended.
  if (!size) return;
  if (!m_sentences) {
    emit(0, size);
    return;
  }
  UErrorCode status = U_ZERO_ERROR;
  // Opened anew for each paragraph, since the buffer may have moved and its size has changed; the
  // UText object itself is reused. As the text is UTF-8, the iterator's positions are byte
  // offsets.
  m_text = utext_openUTF8(m_text, m_paragraph.data(), static_cast<int64_t>(size), &status);
  if (U_SUCCESS(status)) m_sentences->setText(m_text, status);
  if (status == U_MEMORY_ALLOCATION_ERROR) throw std::bad_alloc();
  if (U_FAILURE(status)) {
    emit(0, size);
    return;
  }
  std::size_t start = 0;
  m_sentences->first();
  for (int32_t at = m_sentences->next(); at != icu::BreakIterator::DONE; at = m_sentences->next()) {
    const auto end = static_cast<std::size_t>(at);
    // The break at the very end is never taken back. Skipping a break leaves start where it was,
    // so the next sentence written includes this piece.
    if (end < size && suppressed(end)) continue;
    emit(start, end);
    start = end;
  }
  if (start < size) emit(start, size);
}

// Drops the spaces at both ends, among them those ICU leaves after a sentence; a piece of nothing
// but spaces writes no line.
void Segmenter::Impl::emit(std::size_t start, std::size_t end) {
  const char* text = m_paragraph.data();
  for (std::size_t next = 0; start < end && isSpace(codePointAt(text, start, next));) start = next;
  for (std::size_t previous = 0; end > start && isSpace(codePointBefore(text, end, previous));) end = previous;
  if (start == end) return;
  write(view(start, end));
  m_output("\r\n");
}

void Segmenter::Impl::write(std::string_view utf8) {
  if (m_encoding != TextEncoding::Windows1252) {
    m_output(utf8);
    return;
  }
  // Every character came from a Windows-1252 byte, so each goes back to the same byte.
  while (!utf8.empty()) {
    // Steps back to the start of a character, so that none is split between two chunks: if "é" (C3
    // A9) straddles the end, n moves from A9 to C3, which begins the next chunk.
    std::size_t n = std::min(utf8.size(), kConversionChunk);
    while (n < utf8.size() && (static_cast<unsigned char>(utf8[n]) & 0xC0) == 0x80) --n;
    m_output(utf8ToCp1252(utf8.substr(0, n)));
    utf8.remove_prefix(n);
  }
}

// A break of ICU's sentence iterator that the abbreviations or the initials take back.
bool Segmenter::Impl::suppressed(std::size_t breakAt) const {
  // ICU puts the break after the blanks: in "O Sr. Silva" it is at 6, the word ends at 5 and
  // starts at 2, which gives "Sr.".
  const std::size_t end = skipBlanksBack(breakAt);
  if (end == 0) return false;
  const std::size_t start = wordStart(end);
  return isAbbreviation(start, end) || (m_initials && isInitialBreak(start, end, breakAt));
}

bool Segmenter::Impl::isAbbreviation(std::size_t start, std::size_t end) const {
  // Whole words only: "Sr." is no abbreviation at the end of "Marcos Sr." but "al." is none in
  // "hospital." either.
  for (std::size_t words = 1;; ++words) {
    // Tries the last word, then the last two, and so on up to the longest entry. Before a break
    // after "S. Exa." it looks up "Exa." and then "S. Exa.". This relies on single blanks both in
    // the paragraph and in the entries. Opening punctuation is passed over, so "(Sr." is looked up
    // as "Sr.".
    if (m_abbreviations.contains(view(skipOpeningPunctuation(start, end), end))) return true;
    if (words == m_abbreviationWords) return false;
    const std::size_t previousEnd = skipBlanksBack(start);
    if (previousEnd == 0) return false;
    start = wordStart(previousEnd);
  }
}

// True when the word before the break is one capital and a full stop and looks like part of a
// name. In "João M. Silva chegou." the word before is capitalised and "Silva" ends no sentence, so
// the break goes.
bool Segmenter::Impl::isInitialBreak(std::size_t start, std::size_t end, std::size_t breakAt) const {
  if (!isInitialWord(skipOpeningPunctuation(start, end), end)) return false;
  const std::size_t nextStart = skipBlanksForward(breakAt);
  if (nextStart == m_paragraph.size()) return false;
  const std::size_t nextEnd = wordEnd(nextStart);
  const std::size_t next = skipOpeningPunctuation(nextStart, nextEnd);
  // Initials in a row: the break between "J." and "R." in "J. R. Silva".
  if (isInitialWord(next, nextEnd)) return true;
  if (!isCapitalisedWord(next, nextEnd)) return false;
  if (const std::size_t beforeEnd = skipBlanksBack(start); beforeEnd > 0) {
    const std::size_t beforeStart = wordStart(beforeEnd);
    const std::size_t before = skipOpeningPunctuation(beforeStart, beforeEnd);
    const bool title = startsUpper(before, beforeEnd) && m_abbreviations.contains(view(before, beforeEnd));
    // After a title or another initial the name is certain enough that the next word may end the
    // sentence, as in "J. M. Silva.".
    if (title || isInitialWord(before, beforeEnd)) return true;
    // A lower-case word before means the letter is no initial: "vitamina C. Depois" keeps its
    // break. If that word ends a sentence, as in "chegou. J. Silva", the letter begins a new one
    // and may still be an initial.
    if (!startsUpper(before, beforeEnd) && !endsSentence(beforeStart, beforeEnd)) return false;
  }
  // After a plain name, the word after must not end the sentence: "Bloco C. Fim." is two.
  return !endsSentence(nextStart, nextEnd);
}

std::size_t Segmenter::Impl::skipBlanksBack(std::size_t p) const {
  for (std::size_t previous = 0; p > 0 && isSpace(codePointBefore(m_paragraph.data(), p, previous));) p = previous;
  return p;
}

std::size_t Segmenter::Impl::skipBlanksForward(std::size_t p) const {
  for (std::size_t next = 0; p < m_paragraph.size() && isSpace(codePointAt(m_paragraph.data(), p, next));) p = next;
  return p;
}

std::size_t Segmenter::Impl::wordStart(std::size_t end) const {
  for (std::size_t previous = 0; end > 0 && !isSpace(codePointBefore(m_paragraph.data(), end, previous));)
    end = previous;
  return end;
}

std::size_t Segmenter::Impl::wordEnd(std::size_t start) const {
  for (std::size_t next = 0; start < m_paragraph.size() && !isSpace(codePointAt(m_paragraph.data(), start, next));)
    start = next;
  return start;
}

std::size_t Segmenter::Impl::skipOpeningPunctuation(std::size_t start, std::size_t end) const {
  for (std::size_t next = 0;
       start < end && u_ispunct(static_cast<UChar32>(codePointAt(m_paragraph.data(), start, next)));)
    start = next;
  // Equals end when the word is all punctuation; callers must allow for an empty range.
  return start;
}

bool Segmenter::Impl::isInitialWord(std::size_t start, std::size_t end) const {
  if (start >= end) return false;
  std::size_t next = 0;
  // The offset is in bytes: "É." has three, so next is 2 and end is 3. The full stop is read only
  // once next is known to lie inside the word.
  return isUpper(codePointAt(m_paragraph.data(), start, next)) && next + 1 == end && m_paragraph.data()[next] == '.';
}

bool Segmenter::Impl::startsUpper(std::size_t start, std::size_t end) const {
  std::size_t next = 0;
  return start < end && isUpper(codePointAt(m_paragraph.data(), start, next));
}

// Asks for two letters, so that a one-letter word such as the article "O" does not pass for a
// surname: "Bloco C. O prédio" stays two sentences.
bool Segmenter::Impl::isCapitalisedWord(std::size_t start, std::size_t end) const {
  if (!startsUpper(start, end)) return false;
  int letters = 0;
  for (std::size_t p = start, next = 0; p < end && letters < 2; p = next)
    letters += u_isalpha(static_cast<UChar32>(codePointAt(m_paragraph.data(), p, next))) ? 1 : 0;
  return letters >= 2;
}

// Looks from the end past closing punctuation to the first other character, which decides; a word
// of closing punctuation alone ends nothing.
bool Segmenter::Impl::endsSentence(std::size_t start, std::size_t end) const {
  std::size_t previous = 0;
  while (end > start) {
    const char32_t c = codePointBefore(m_paragraph.data(), end, previous);
    if (!isClosingPunctuation(c)) return isSentenceEndMark(c);
    end = previous;
  }
  return false;
}
Segmenter::Segmenter(const SegmenterRules& rules, TextEncoding encoding, Output output, Warn warn,
                     std::size_t paragraphLimit)
    : m(std::make_unique<Impl>(rules, encoding, std::move(output), std::move(warn), paragraphLimit)) {}

// Defined here because the unique_ptr can destroy Impl only where the type is complete.
Segmenter::~Segmenter() = default;

bool Segmenter::feed(std::string_view bytes) { return m->feed(bytes); }

void Segmenter::finish() { m->finish(); }
}  // namespace velnor
