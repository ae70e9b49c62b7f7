// The relations document: its edits and their undo, whether it differs from its file, and
// snapshots that stay as they were made while the document moves on.
#include "core/relations/relationsdocument.h"

#include <gtest/gtest.h>

#include <functional>

#include "core/relations/pairrecords.h"

namespace velnor {
namespace {

std::string record(const char* source, int s, const char* target, int t, const char* type = "T") {
  return RelationRecord({source, std::to_string(s), target, std::to_string(t)}, type, "Ana");
}

// Applies reported changes to a copy of the text, as a view of the document does.
void follow(std::string& view, const std::vector<TextChange>& changes) {
  for (const TextChange& c : changes) view.replace(c.offset, c.removed, c.inserted);
}

TEST(RelationsDocument, EachEditIsOneStepThatUndoTakesBackAndRedoRepeats) {
  RelationsDocument document;
  std::string view;
  const std::string r1 = record("a", 1, "b", 2), r2 = record("a", 3, "b", 4), r3 = record("b", 5, "a", 6);
  struct Step {
    const char* what;
    std::function<std::vector<TextChange>()> edit;
    std::string text;
    TextEncoding encoding;
  };
  const std::string opened = "note\r\n" + r1 + "\r\n";
  const std::vector<Step> steps = {
      {"open", [&] { return document.open(opened, TextEncoding::Utf8WithBom, "/c/a.qor"); }, opened,
       TextEncoding::Utf8WithBom},
      {"append two",
       [&] {
         return document.appendRecords({r2, r3});
       },
       opened + r2 + "\r\n" + r3 + "\r\n", TextEncoding::Utf8WithBom},
      // Lines 2 and 8 begin records, line 1 ("note") does not and is passed over.
      {"delete two",
       [&] {
         return document.deleteRecords({8, 1, 2});
       },
       "note\r\n" + r2 + "\r\n", TextEncoding::Utf8WithBom},
      {"type", [&] { return document.replace(4, 0, "!"); }, "note!\r\n" + r2 + "\r\n", TextEncoding::Utf8WithBom},
      {"clear", [&] { return document.clear(); }, "", TextEncoding::Windows1252},
      {"append to an empty text", [&] { return document.appendRecords({r1}); }, r1 + "\r\n", TextEncoding::Windows1252},
      {"replace all, as a recovered text", [&] { return document.replaceAll("kept\r\n", TextEncoding::Utf8); },
       "kept\r\n", TextEncoding::Utf8},
  };
  std::vector<std::string> texts{""};
  std::vector<TextEncoding> encodings{TextEncoding::Windows1252};
  for (const Step& step : steps) {
    follow(view, step.edit());
    EXPECT_EQ(document.text(), step.text) << step.what;
    EXPECT_EQ(view, step.text) << step.what;
    EXPECT_EQ(document.encoding(), step.encoding) << step.what;
    texts.push_back(step.text);
    encodings.push_back(step.encoding);
  }
  for (std::size_t k = texts.size() - 1; k-- > 0;) {
    ASSERT_TRUE(document.canUndo());
    follow(view, document.undo());
    EXPECT_EQ(document.text(), texts[k]) << "undo to step " << k;
    EXPECT_EQ(view, texts[k]);
    EXPECT_EQ(document.encoding(), encodings[k]) << "undo to step " << k;
  }
  EXPECT_FALSE(document.canUndo());
  for (std::size_t k = 1; k < texts.size(); ++k) {
    follow(view, document.redo());
    EXPECT_EQ(document.text(), texts[k]) << "redo to step " << k;
    EXPECT_EQ(document.encoding(), encodings[k]);
  }
  EXPECT_FALSE(document.canRedo());
  EXPECT_EQ(document.path(), "/c/a.qor");  // the file stays the one the text came from
}

TEST(RelationsDocument, DeletingStrayLinesTooRemovesEachNamedLineOfNoRecordWithItsBreak) {
  // Records with their line breaks.
  const std::string r1 = record("a", 1, "b", 2) + "\r\n", r2 = record("a", 3, "b", 4) + "\r\n";
  struct Case {
    const char* what;
    std::string text;
    std::vector<std::size_t> lines;
    std::string after;
  };
  const std::vector<Case> cases = {
      {"a record cut short after a record", r1 + "<R SDID=\"a\" SSENT=\"7\"\r\n" + r2, {4, 1}, r2},
      {"the last line, without a break", r1 + "<R SDID=\"a\"", {4}, r1},
      {"a blank line is passed over", r1 + "\r\n" + r2, {4}, r1 + "\r\n" + r2},
      {"lone LF and CR breaks", "x\ny\rz", {1, 3}, "y\r"},
      {"a line of a record is not a line of no record", r1, {2, 3}, r1},
  };
  for (const Case& c : cases) {
    RelationsDocument document;
    document.open(c.text, TextEncoding::Utf8, "/a.qor");
    std::string view = c.text;
    follow(view, document.deleteRecordsAndStrayLines(c.lines));
    EXPECT_EQ(document.text(), c.after) << c.what;
    EXPECT_EQ(view, c.after) << c.what;
    if (c.after != c.text) {
      document.undo();
      EXPECT_EQ(document.text(), c.text) << c.what;
    }
  }
}

TEST(RelationsDocument, IncludesLineRuleAfterATextWithoutAFinalLineBreak) {
  RelationsDocument document;
  document.replace(0, 0, "note");
  document.appendRecords({"R1", "R2"});
  EXPECT_EQ(document.text(), "note\r\nR1\r\nR2");  // a break before each, none after
  document.appendRecords({"R3"});
  EXPECT_EQ(document.text(), "note\r\nR1\r\nR2\r\nR3");
}

TEST(RelationsDocument, TypingJoinsOneStepUntilALineBreakOrAnotherEdit) {
  RelationsDocument document;
  for (char c : std::string("abc")) document.replace(document.text().size(), 0, std::string(1, c));
  document.replace(3, 0, "\r\n");
  document.replace(5, 0, "d");
  document.replace(5, 1, "");  // Backspace
  document.replace(2, 1, "");  // Backspace on the first line
  document.replace(1, 1, "");
  EXPECT_EQ(document.text(), "a\r\n");
  document.undo();  // both Backspaces of the first line
  EXPECT_EQ(document.text(), "abc\r\n");
  document.undo();  // the Backspace of "d"
  EXPECT_EQ(document.text(), "abc\r\nd");
  document.undo();
  document.undo();  // the line break
  EXPECT_EQ(document.text(), "abc");
  document.undo();  // "abc" typed at once
  EXPECT_EQ(document.text(), "");
  EXPECT_FALSE(document.canUndo());
}

TEST(RelationsDocument, ModifiedOnlyWhileTheTextDiffersFromItsFile) {
  RelationsDocument document;
  EXPECT_FALSE(document.isModified());
  EXPECT_TRUE(document.clear().empty());  // clearing an empty text changes nothing
  EXPECT_FALSE(document.isModified());

  document.open("R\r\n", TextEncoding::Windows1252, "/a.qor");
  EXPECT_FALSE(document.isModified());  // opening is no change
  document.replace(3, 0, "x");
  EXPECT_TRUE(document.isModified());
  document.undo();
  EXPECT_FALSE(document.isModified());  // back to the file's text
  document.redo();
  document.replace(3, 1, "");  // typed away by hand: the same text again
  EXPECT_FALSE(document.isModified());
  document.appendRecords({"S"});
  document.markSaved("/b.qor");
  EXPECT_FALSE(document.isModified());
  EXPECT_EQ(document.path(), "/b.qor");
  document.undo();
  EXPECT_TRUE(document.isModified());  // no longer the saved text
  document.redo();
  EXPECT_FALSE(document.isModified());

  // The same bytes with a byte-order mark are another file.
  document.open("", TextEncoding::Utf8WithBom, "/bom.qor");
  EXPECT_FALSE(document.isModified());
  document.clear();
  EXPECT_EQ(document.encoding(), TextEncoding::Windows1252);
  EXPECT_TRUE(document.isModified());
  // An undone open makes the text before it, which differs from the file opened.
  document.undo();
  document.undo();
  EXPECT_EQ(document.text(), "R\r\nS\r\n");
  EXPECT_TRUE(document.isModified());
}

TEST(RelationsDocument, ANewEditDropsWhatCouldBeRedone) {
  RelationsDocument document;
  document.appendRecords({"A"});
  document.appendRecords({"B"});
  document.undo();
  document.appendRecords({"C"});
  EXPECT_FALSE(document.canRedo());
  EXPECT_EQ(document.text(), "A\r\nC\r\n");
  document.undo();
  document.undo();
  EXPECT_EQ(document.text(), "");
}

TEST(RelationsDocument, SnapshotsStayAsTheyWereMadeWhileTheDocumentChanges) {
  RelationsDocument document;
  document.open(record("a", 1, "b", 1) + "\r\nbroken\r\n", TextEncoding::Utf8, "/a.qor");
  const std::shared_ptr<const RelationsSnapshot> first = document.snapshot();
  EXPECT_EQ(document.snapshot(), first);  // one parse per revision
  const std::string text = first->bytes();
  ASSERT_EQ(first->parsed.records.size(), 1u);
  ASSERT_EQ(first->parsed.malformed.size(), 1u);

  document.appendRecords({record("a", 1, "b", 1), record("a", 2, "b", 2)});
  const std::shared_ptr<const RelationsSnapshot> second = document.snapshot();
  document.deleteRecords({1});
  document.replace(0, 0, "typed ");
  document.clear();
  document.undo();

  // The first snapshot is untouched by all of it: its bytes, its records, its encoding.
  EXPECT_EQ(first->bytes(), text);
  EXPECT_EQ(first->parsed.records.size(), 1u);
  EXPECT_EQ(first->parsed.records[0].sourceSegment, "1");
  EXPECT_EQ(first->encoding, TextEncoding::Utf8);
  EXPECT_EQ(second->parsed.records.size(), 3u);
  EXPECT_EQ(second->duplicates, (std::vector<std::size_t>{0, 1, 0}));  // line 6 repeats line 1
  EXPECT_GT(second->revision, first->revision);

  const std::shared_ptr<const RelationsSnapshot> now = document.snapshot();
  EXPECT_EQ(now->bytes(), document.text());
  EXPECT_EQ(now->parsed.malformed.size(), 1u);
  EXPECT_EQ(now->parsed.records.size(), 2u);  // the first one deleted
  EXPECT_EQ(now->parsed.malformed[0].text, "typed broken");
}

// A snapshot parsed again from the one before reads as the whole text parsed anew: the records
// with their places, the lines of no record, the duplicates and the first record of a relation,
// whatever the edit and wherever it falls.
TEST(RelationsDocument, ASnapshotParsedFromTheOneBeforeIsTheTextParsedAnew) {
  const std::string r1 = record("a", 1, "b", 2), r2 = record("a", 3, "b", 4), r3 = record("b", 5, "a", 6);
  const std::string opened = r1 + "\r\nnote\r\n" + r2 + "\r\n" + r1 + "\r\n";
  struct Step {
    const char* what;
    std::function<void(RelationsDocument&)> edit;
  };
  const auto replace = [](std::size_t offset, std::size_t length, std::string text) {
    return [=](RelationsDocument& d) { (void)d.replace(offset, length, text); };
  };
  const auto atEnd = [](std::string text) {
    return [=](RelationsDocument& d) { (void)d.replace(d.text().size(), 0, text); };
  };
  const std::vector<Step> steps = {
      {"Include", [&](RelationsDocument& d) { (void)d.appendRecords({r3}); }},
      {"Include of a duplicate",
       [&](RelationsDocument& d) {
         (void)d.appendRecords({r2, r1});
       }},
      {"typing a record at the end", atEnd("<R SDID=\"a\" SSENT=\"9\"")},
      {"the record typed on", atEnd(" TDID=\"b\" TSENT=\"9\">\r\n<RELATION TYPE=\"T\" JUDGE=\"Ana\"/>\r\n</R>")},
      {"its line break", atEnd("\r\n")},
      {"Backspace at the end", [](RelationsDocument& d) { (void)d.replace(d.text().size() - 1, 1, ""); }},
      {"a lone LF after the CR left", atEnd("\n")},
      {"a stray word at the end", atEnd("stray")},
      {"Include after it", [&](RelationsDocument& d) { (void)d.appendRecords({r3}); }},
      {"undo", [](RelationsDocument& d) { (void)d.undo(); }},
      {"redo", [](RelationsDocument& d) { (void)d.redo(); }},
      {"an edit inside the second record", replace(opened.find("SSENT=\"3\"") + 7, 1, "7")},
      {"the first record cut short", replace(r1.size() - 3, 3, "")},
      {"a line break before everything", replace(0, 0, "\r\n")},
      {"a record deleted", [](RelationsDocument& d) { (void)d.deleteRecords({2}); }},
      {"the encoding alone", [](RelationsDocument& d) { (void)d.replaceAll(d.text(), TextEncoding::Utf8); }},
      {"clear", [](RelationsDocument& d) { (void)d.clear(); }},
      {"Include into nothing",
       [&](RelationsDocument& d) {
         (void)d.appendRecords({r1, r1});
       }},
  };
  // Each step once with a snapshot taken after every edit, once with several edits between two.
  for (const int every : {1, 3}) {
    RelationsDocument document;
    (void)document.open(opened, TextEncoding::Utf8WithBom, "/c/a.qor");
    (void)document.snapshot();
    for (std::size_t k = 0; k < steps.size(); ++k) {
      SCOPED_TRACE(std::string(steps[k].what) + (every == 1 ? ", each snapshot" : ", every third"));
      steps[k].edit(document);
      if ((k + 1) % every != 0) continue;
      const std::shared_ptr<const RelationsSnapshot> now = document.snapshot();
      const RelationsText anew = parseRelationsText(document.text());
      ASSERT_EQ(now->parsed.records.size(), anew.records.size()) << document.text();
      for (std::size_t r = 0; r < anew.records.size(); ++r) {
        const ParsedRecord &a = now->parsed.records[r], &b = anew.records[r];
        EXPECT_TRUE(a.line == b.line && a.begin == b.begin && a.end == b.end && a.sameRelation(b)) << "record " << r;
        // The first record of its relation: an earlier one it repeats, else itself.
        const std::vector<std::size_t> duplicates = DuplicateLines(anew.records);
        EXPECT_EQ(document.lineOfSameRelation(b), duplicates[r] ? duplicates[r] : b.line) << "record " << r;
      }
      ASSERT_EQ(now->parsed.malformed.size(), anew.malformed.size());
      for (std::size_t m = 0; m < anew.malformed.size(); ++m) {
        EXPECT_EQ(now->parsed.malformed[m].number, anew.malformed[m].number);
        EXPECT_EQ(now->parsed.malformed[m].text, anew.malformed[m].text);
      }
      EXPECT_EQ(now->duplicates, DuplicateLines(anew.records));
    }
  }
  RelationsDocument empty;
  EXPECT_EQ(empty.lineOfSameRelation(parseRelationsText(r1).records[0]), 0u);
}

}  // namespace
}  // namespace velnor
