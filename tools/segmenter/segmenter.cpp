#include "segmenter.h"

#include <unicode/brkiter.h>
#include <unicode/filteredbrk.h>
#include <unicode/locid.h>
#include <unicode/unistr.h>

#include <memory>

#include "core/cp1252.h"

namespace velnor {

namespace {

// Common abbreviations after which ICU's Portuguese data still breaks.
constexpr const char* kAbbreviations[] = {
    "Sr.",   "Sra.",  "Srs.",  "Sras.", "Srta.", "Dr.",   "Dra.",  "Drs.",  "Dras.", "Gen.",  "Dep.",  "Deps.",
    "Pres.", "Prof.", "Profa.", "Profs.", "Eng.", "Arq.",  "Adv.",  "Cel.",  "Cap.",  "Ten.",  "Sgt.",  "Maj.",
    "Alm.",  "Brig.", "Sen.",  "Gov.",  "Min.",  "Embx.", "Exmo.", "Exma.", "Ilmo.", "Ilma.", "Revmo.", "Pe.",
    "Fr.",   "D.",    "Sto.",  "Sta.",  "Av.",   "R.",    "Pç.",   "Lgo.",  "Rod.",  "Km.",   "km.",   "nº.",
    "n.",    "núm.",  "pág.",  "págs.", "p.",    "pp.",   "vol.",  "vols.", "cap.",  "art.",  "arts.", "inc.",
    "al.",   "fl.",   "fls.",  "tel.",  "aprox.", "ex.",  "obs.",  "séc.",  "Ltda.", "Cia.",  "S.A.",  "Jr.",
    "a.C.",  "d.C.",  "jan.",  "fev.",  "abr.",  "jun.",  "jul.",  "ago.",  "set.",  "out.",  "nov.",  "dez.",
};

std::unique_ptr<icu::BreakIterator> sentenceIterator() {
  UErrorCode status = U_ZERO_ERROR;
  const icu::Locale portuguese("pt");
  std::unique_ptr<icu::FilteredBreakIteratorBuilder> builder(
      icu::FilteredBreakIteratorBuilder::createInstance(portuguese, status));
  if (U_FAILURE(status)) {
    status = U_ZERO_ERROR;
    builder.reset(icu::FilteredBreakIteratorBuilder::createEmptyInstance(status));
  }
  for (const char* abbreviation : kAbbreviations)
    builder->suppressBreakAfter(icu::UnicodeString::fromUTF8(abbreviation), status);
  icu::BreakIterator* plain = icu::BreakIterator::createSentenceInstance(portuguese, status);
  if (U_FAILURE(status) || !plain) return nullptr;
  return std::unique_ptr<icu::BreakIterator>(builder->wrapIteratorWithFilter(plain, status));
}

bool isBlank(UChar32 c) { return c == ' ' || c == '\t' || c == 0xA0 || c == '\f' || c == '\v'; }

}  // namespace

SegmentedText SegmentText(std::string_view input) {
  SegmentedText result;
  const bool utf8 = isValidUtf8(input);
  // Decode to UTF-8 text and report what Windows-1252 cannot hold, line by line.
  std::string text;
  if (utf8) {
    text.assign(input);
    if (text.compare(0, 3, "\xEF\xBB\xBF") == 0) text.erase(0, 3);
    int line = 1;
    icu::UnicodeString unicode = icu::UnicodeString::fromUTF8(text);
    for (int32_t k = 0; k < unicode.length(); k = unicode.moveIndex32(k, 1)) {
      const UChar32 c = unicode.char32At(k);
      if (c == '\n') ++line;
      else if (c != '\r' && unicodeToByte(static_cast<char32_t>(c)) < 0) {
        char code[16];
        std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(c));
        std::string character;
        icu::UnicodeString(c).toUTF8String(character);
        result.warnings.push_back("line " + std::to_string(line) + ": the character " + character + " (" + code +
                                  ") cannot be written in Windows-1252 and was written as ?");
      }
    }
  } else {
    text = cp1252ToUtf8(input);
  }

  // Paragraphs end at blank lines; the lines of one paragraph are joined with a blank.
  std::vector<icu::UnicodeString> paragraphs;
  icu::UnicodeString current;
  icu::UnicodeString unicode = icu::UnicodeString::fromUTF8(text);
  int32_t lineStart = 0;
  auto endLine = [&](int32_t end) {
    icu::UnicodeString line(unicode, lineStart, end - lineStart);
    line.trim();
    if (line.isEmpty()) {
      if (!current.isEmpty()) paragraphs.push_back(current);
      current.remove();
    } else {
      if (!current.isEmpty()) current += ' ';
      current += line;
    }
  };
  for (int32_t k = 0; k < unicode.length(); ++k) {
    const UChar c = unicode.charAt(k);
    if (c == '\n' || c == '\r' || c == 0x2029 || c == 0x85 || c == 0x2028) {
      endLine(k);
      if (c == '\r' && k + 1 < unicode.length() && unicode.charAt(k + 1) == '\n') ++k;
      lineStart = k + 1;
    }
  }
  endLine(unicode.length());
  if (!current.isEmpty()) paragraphs.push_back(current);

  std::unique_ptr<icu::BreakIterator> sentences = sentenceIterator();
  for (icu::UnicodeString& paragraph : paragraphs) {
    // Runs of blanks inside a sentence become one blank.
    icu::UnicodeString squeezed;
    bool blank = false;
    for (int32_t k = 0; k < paragraph.length(); k = paragraph.moveIndex32(k, 1)) {
      const UChar32 c = paragraph.char32At(k);
      if (isBlank(c)) {
        blank = true;
        continue;
      }
      if (blank && !squeezed.isEmpty()) squeezed += ' ';
      blank = false;
      squeezed.append(c);
    }
    std::vector<icu::UnicodeString> pieces;
    if (sentences) {
      sentences->setText(squeezed);
      for (int32_t start = sentences->first(), end = sentences->next(); end != icu::BreakIterator::DONE;
           start = end, end = sentences->next())
        pieces.emplace_back(squeezed, start, end - start);
    } else {
      pieces.push_back(squeezed);
    }
    for (icu::UnicodeString& sentence : pieces) {
      sentence.trim();
      if (sentence.isEmpty()) continue;
      std::string utf8Sentence;
      sentence.toUTF8String(utf8Sentence);
      result.bytes += utf8ToCp1252(utf8Sentence);
      result.bytes += "\r\n";
    }
  }
  return result;
}

}  // namespace velnor
