// velnor-corpus run as a program on small corpora made here: init (raw texts and .seg, UTF-8
// and Windows-1252), its refusals, status figures worked out by hand, a changed segmentation
// and its remap, the reports of pairs against velnor-pairs, and wrong command lines.
#include <gtest/gtest.h>

#include "core/common/sha256.h"
#include "core/project/curation.h"
#include "corpusfixture.h"

namespace velnor {
namespace {

// The fixture's corpus is taken from raw files to a project. Later tests rely on what is pinned
// here: the fingerprint is the SHA-256 of a .seg file's bytes, and the same digest names the kept
// copy of that segmentation.
TEST_F(CorpusToolTest, InitSegmentsThePlainTextsAndFingerprintsEveryDocument) {
  makeCorpus();
  const ToolRun init = run({"init", "--name", "Chuvas", corpus});
  ASSERT_EQ(init.status, 0) << error();
  // c1 has three documents, which make 3 pairs, and c2 has two, which make 1: 4 in all. Documents
  // are paired within their cluster, not across clusters.
  EXPECT_EQ(init.out, "Chuvas: 2 clusters, 5 documents (2 segmented now), 4 document pairs\n");
  // The segmenter's work: one sentence a line, in the text's own encoding.
  EXPECT_EQ(readBytes(corpus + "/c1/b.seg"), "Os gatos dormem na casa.\r\nA casa caiu ontem.\r\n");
  // The byte E3 is the Windows-1252 letter; a conversion to UTF-8 would put two bytes here and
  // fail the comparison.
  EXPECT_EQ(readBytes(corpus + "/c1/c.seg"), "Nada em S\xE3o Paulo.\r\n");
  EXPECT_EQ(readBytes(corpus + "/c1/a.seg"), "O gato dorme.\r\nA casa caiu.\r\n");  // left as it was

  const nlohmann::json project = projectFile();
  EXPECT_EQ(project["name"], "Chuvas");
  // The command line gave no --threshold, so this is the value init writes by itself.
  EXPECT_EQ(project["threshold"], 0.12);
  EXPECT_EQ(project["relation_types"], nlohmann::json({"Elaboration", "Summary"}));
  ASSERT_EQ(project["clusters"].size(), 2u);
  EXPECT_EQ(project["clusters"][0]["name"], "c1");
  // Documents in the order the project file must list them. One counter k runs through both loops
  // below, so a document in the wrong cluster or out of order shows up as a wrong name.
  const std::vector<std::pair<std::string, std::string>> documents = {
      {"c1", "a.seg"}, {"c1", "b.seg"}, {"c1", "c.seg"}, {"c2", "x.seg"}, {"c2", "y.seg"}};
  std::size_t k = 0;
  for (const auto& cluster : project["clusters"])
    for (const auto& document : cluster["documents"]) {
      // Fatal on purpose: with a document too many, going on would read past the end of the
      // expected list.
      ASSERT_LT(k, documents.size());
      EXPECT_EQ(cluster["name"], documents[k].first);
      EXPECT_EQ(document["name"], documents[k].second);
      const std::string bytes = readBytes(corpus + "/" + documents[k].first + "/" + documents[k].second);
      // The digest is worked out from the file on disk after init, so for b.seg and c.seg it
      // covers the segmenter's output and not the raw text.
      EXPECT_EQ(document["sha256"], sha256Hex(bytes));
      // The project keeps the segmentation its fingerprint names.
      EXPECT_EQ(readBytes(corpus + "/.velnor/segmentations/" + sha256Hex(bytes) + ".seg"), bytes);
      ++k;
    }
  // The loops alone would pass on a project that lists too few documents; this catches that.
  EXPECT_EQ(k, documents.size());

  // A second init changes nothing.
  const std::string written = readBytes(corpus + "/velnor-project.json");
  // Exit status 1 is a refusal by a well-formed command; a wrong command line gives 2 and a
  // changed segmentation 3, as the tests below show.
  EXPECT_EQ(run({"init", corpus}).status, 1);
  EXPECT_NE(error().find("is a project already"), std::string::npos) << error();
  EXPECT_EQ(readBytes(corpus + "/velnor-project.json"), written);
}

// Each case builds a corpus from nothing, runs init and compares the number of entries before and
// after. In the second case c1 is in order and only c2 is wrong, so c1/a.txt must stay unsegmented
// too: the whole corpus has to be checked before the first file is written.
TEST_F(CorpusToolTest, InitRefusesWhatIsNoCorpusAndChangesNothing) {
  const struct {
    // The messages speak of the document, not the raw file: x.txt is reported as x.seg. The last
    // case needs a file system that tells a.txt from a.TXT; otherwise the second write replaces
    // the first and no clash is left.
    const char* what;
    std::vector<std::pair<std::string, std::string>> files;
    std::string message;
  } cases[] = {
      {"no cluster", {{"loose.txt", "Um texto.\n"}}, "holds no cluster"},
      {"a cluster of one text",
       {{"c1/a.txt", "Um.\n"}, {"c1/b.seg", "Dois.\n"}, {"c2/x.txt", "S\xC3\xB3.\n"}},
       "cluster c2 holds one text only (x.seg)"},
      {"two texts of one document name",
       {{"c1/a.txt", "Um.\n"}, {"c1/a.TXT", "Outro.\n"}},
       "a.TXT and a.txt would both be the document a.seg"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Without this the files of the case before would stay and could make a cluster valid, or
    // wrong for another reason.
    fs::remove_all(corpus);
    for (const auto& [name, bytes] : c.files) {
      fs::create_directories(fs::path(corpus + "/" + name).parent_path());
      folder.write("corpus/" + name, bytes);
    }
    std::size_t before = 0;
    // Counts directories as well as files, so a new .velnor directory would be noticed even if
    // empty. A default-constructed iterator is the end of the walk.
    for (auto it = fs::recursive_directory_iterator(corpus); it != fs::recursive_directory_iterator(); ++it) ++before;
    const ToolRun init = run({"init", corpus});
    EXPECT_EQ(init.status, 1);
    EXPECT_NE(error().find(c.message), std::string::npos) << error();
    std::size_t after = 0;
    for (auto it = fs::recursive_directory_iterator(corpus); it != fs::recursive_directory_iterator(); ++it) ++after;
    EXPECT_EQ(after, before);  // nothing segmented, no project file
  }
}

// The figures come from files written by hand, as judges and a curator would leave them.
// Directions are mixed on purpose: a relation or a finished pair belongs to the same document pair
// whichever document it names first.
TEST_F(CorpusToolTest, StatusCountsEachJudgesRelationsAnnotationsAndFinishedPairs) {
  makeCorpus();
  ASSERT_EQ(run({"init", corpus}).status, 0) << error();
  fs::create_directories(corpus + "/c1/relations");
  // Ana: 1 - 1 (recorded backwards), 2 - 2 twice, and a - c; a - b finished (named backwards).
  folder.write("corpus/c1/relations/ana.qor",
               rec("b.seg", 1, "a.seg", 1, "Elaboration") + rec("a.seg", 2, "b.seg", 2, "Summary") +
                   rec("a.seg", 2, "b.seg", 2, "Elaboration") + rec("a.seg", 1, "c.seg", 1, "Summary"));
  folder.write("corpus/c1/relations/ana.progress.json", R"({"finished": [["b.seg", "a.seg"]]})");
  folder.write("corpus/c1/relations/rui.qor", rec("c.seg", 1, "b.seg", 2, "Summary", "Rui"));
  // The curator decided two of the four units someone annotated: one in the curated file, one in the notes.
  folder.write("corpus/c1/relations/curated.qor", rec("a.seg", 1, "b.seg", 1, "Elaboration", "cur"));
  // A key is the two documents and then a sentence number in each. Kind None, the decision that
  // there is no relation, leaves no record in curated.qor, so the notes are the only place where
  // it can be counted.
  CurationNotes notes;
  notes[{"a.seg", "c.seg", 1, 1}] = {CurationDecision::Kind::None, "", "cur", ""};
  folder.write("corpus/c1/relations/curated.notes.json", curationNotesText(notes));
  const ToolRun status = run({"status", "--json", corpus});
  ASSERT_EQ(status.status, 0) << error();
  const nlohmann::json figures = nlohmann::json::parse(status.out);
  // The pairs of c1 come as a - b, a - c, b - c, so index 0 is a - b and index 2, used further
  // down, is b - c.
  const nlohmann::json& ab = figures["clusters"][0]["pairs"][0];
  EXPECT_EQ(ab["documents"], nlohmann::json({"a.seg", "b.seg"}));
  EXPECT_EQ(ab["segments"], nlohmann::json({2, 2}));
  // Two sentences by two give 4 sentence pairs, of which 3 reach the threshold.
  EXPECT_EQ(ab["candidates"], 3);
  // Three relations lie on two sentence pairs: one on 1 - 1 and two on 2 - 2, hence 3 and 2. A
  // list of name and value pairs becomes a JSON object here, while the plain lists above become
  // arrays.
  EXPECT_EQ(ab["judges"]["ana"], nlohmann::json({{"relations", 3}, {"annotated", 2}, {"finished", true}}));
  // Rui has a file in c1 but no record on a - b, so he is listed with zeros rather than left out.
  // The key is rui, as in the file's name, although rec was given Rui.
  EXPECT_EQ(ab["judges"]["rui"], nlohmann::json({{"relations", 0}, {"annotated", 0}, {"finished", false}}));
  const nlohmann::json& bc = figures["clusters"][0]["pairs"][2];
  EXPECT_EQ(bc["documents"], nlohmann::json({"b.seg", "c.seg"}));
  EXPECT_EQ(bc["judges"]["rui"]["relations"], 1);
  EXPECT_EQ(figures["clusters"][1]["pairs"][0]["judges"], nlohmann::json::object());  // c2: no judge yet
  // The 4 is made of 3 pairs in c1 and 1 in c2.
  EXPECT_EQ(figures["totals"]["document_pairs"], 4);
  // Ana's relation on a - c raises the relations from 3 to 4 but leaves annotated at 2, because
  // annotated counts candidates and that sentence pair is not one.
  EXPECT_EQ(figures["totals"]["judges"]["ana"],
            nlohmann::json({{"relations", 4}, {"annotated", 2}, {"finished_pairs", 1}}));
  EXPECT_EQ(figures["changed"], nlohmann::json::array());
  // The units are a1 - b1, a2 - b2 and a1 - c1 from Ana and b2 - c1 from Rui: 4, including those
  // that are no candidates. The curated record decides a1 - b1 and the note a1 - c1. No unit has
  // both judges, and Ana's two types on a2 - b2 are no disagreement.
  EXPECT_EQ(figures["totals"]["curation"],
            nlohmann::json({{"units", 4}, {"decided", 2}, {"disagreements", 0}, {"disagreements_decided", 0}}));
  EXPECT_EQ(figures["clusters"][1]["curation"]["units"], 0);

  const ToolRun table = run({"status", corpus});
  ASSERT_EQ(table.status, 0) << error();
  EXPECT_NE(table.out.find("judges: ana, rui"), std::string::npos) << table.out;
  EXPECT_NE(table.out.find("ana: 4 relations, 2 candidates annotated, 1 of 4 document pairs finished"),
            std::string::npos)
      << table.out;
  EXPECT_NE(table.out.find("\ncuration: 2 of 4 units decided, 0 of 0 where judges disagree\n"), std::string::npos)
      << table.out;
}

// Two orders are kept apart. Byte order, C1, C10, C2, rules the project file and which document of
// a pair is text 1; natural order, C1, C2, C10, rules what the commands list. Swapping text 1 to
// suit the listing would change the names of pairs and report files.
TEST_F(CorpusToolTest, ClustersDocumentsAndPairsAreListedInNaturalOrderWhileText1StaysFirstInByteOrder) {
  for (const char* cluster : {"C1", "C10", "C2"}) {
    fs::create_directories(corpus + "/" + cluster);
    for (const char* document : {"d10", "d2", "d9"})
      folder.write(std::string("corpus/") + cluster + "/" + document + ".seg", "O gato dorme.\r\n");
  }
  ASSERT_EQ(run({"init", corpus}).status, 0) << error();
  // The project file keeps byte order.
  const nlohmann::json file = projectFile();
  EXPECT_EQ(file["clusters"][1]["name"], "C10");
  EXPECT_EQ(file["clusters"][0]["documents"][0]["name"], "d10.seg");
  // d10.seg is text 1 of its pairs (first in byte order), and its pairs come after d2's and d9's.
  const std::vector<std::string> pairs = {"d2.seg - d9.seg", "d10.seg - d2.seg", "d10.seg - d9.seg"};
  const ToolRun table = run({"status", corpus});
  ASSERT_EQ(table.status, 0) << error();
  std::vector<std::string> listed;
  // Cuts the output into lines and keeps those that open with a cluster name, up to the sentence
  // counts. All documents have one sentence, so "1 x 1" marks the end of the pair in each row.
  for (std::size_t start = 0, end; (end = table.out.find('\n', start)) != std::string::npos; start = end + 1) {
    const std::string line = table.out.substr(start, end - start);
    if (line.rfind("C", 0) == 0) listed.push_back(line.substr(0, line.find("  1 x 1")));
  }
  std::vector<std::string> expected;
  // Names are padded to the width of C10, the longest, and six spaces follow before the pair.
  for (const char* cluster : {"C1 ", "C2 ", "C10"})
    for (const std::string& pair : pairs) expected.push_back(cluster + std::string("      ") + pair);
  // Drops the padding after the shorter pair names, so the comparison does not hang on the width
  // of that column. On a line of spaces only, npos + 1 is 0 and the line is emptied.
  for (std::string& line : listed) line.erase(line.find_last_not_of(' ') + 1);
  for (std::string& line : expected) line.erase(line.find_last_not_of(' ') + 1);
  EXPECT_EQ(listed, expected) << table.out;

  const nlohmann::json status = nlohmann::json::parse(run({"status", "--json", corpus}).out);
  std::vector<std::string> clusters;
  for (const auto& cluster : status["clusters"]) clusters.push_back(cluster["name"]);
  EXPECT_EQ(clusters, (std::vector<std::string>{"C1", "C2", "C10"}));
  // Index 1 is the second pair listed. It still names d10.seg first, though 10 comes after 2.
  EXPECT_EQ(status["clusters"][0]["pairs"][1]["documents"], nlohmann::json({"d10.seg", "d2.seg"}));

  const nlohmann::json agree = nlohmann::json::parse(run({"agree", "--json", corpus}).out);
  std::vector<std::string> agreePairs;
  for (const auto& pair : agree["document_pairs"])
    agreePairs.push_back(pair["cluster"].get<std::string>() + " " + pair["pair"].get<std::string>());
  EXPECT_EQ(agreePairs.front(), "C1 d2.seg - d9.seg");
  // Three pairs to a cluster, so index 3 is the first pair of the second cluster listed, C2 and
  // not C10.
  EXPECT_EQ(agreePairs[3], "C2 d2.seg - d9.seg");
  EXPECT_EQ(agreePairs.back(), "C10 d10.seg - d9.seg");

  // Export's rows: by cluster and pair as listed, whichever document a record names first.
  for (const char* cluster : {"C1", "C10", "C2"}) {
    fs::create_directories(corpus + "/" + cluster + "/relations");
    // Ana's file has the d10 record before the d9 one, the reverse of the listing, so rows merely
    // copied in file order would fail below.
    folder.write(std::string("corpus/") + cluster + "/relations/ana.qor",
                 rec("d10.seg", 1, "d2.seg", 1, "Elaboration") + rec("d9.seg", 1, "d2.seg", 1, "Elaboration"));
  }
  ASSERT_EQ(run({"export", "--jsonl", folder.file("rows.jsonl"), corpus}).status, 0) << error();
  std::vector<std::string> rows;
  for (const nlohmann::json& row : jsonLines(readBytes(folder.file("rows.jsonl"))))
    rows.push_back(row["cluster"].get<std::string>() + " " + row["source_document"].get<std::string>() + " " +
                   row["target_document"].get<std::string>());
  // A row keeps the direction of its record, d9 to d2, but is placed by its pair, d2 - d9, which
  // is listed before d10 - d2.
  EXPECT_EQ(rows, (std::vector<std::string>{"C1 d9.seg d2.seg", "C1 d10.seg d2.seg", "C2 d9.seg d2.seg",
                                            "C2 d10.seg d2.seg", "C10 d9.seg d2.seg", "C10 d10.seg d2.seg"}));

  ASSERT_EQ(run({"pairs", corpus}).status, 0) << error();
  // The report's name takes the documents in byte order too, without their .seg.
  EXPECT_TRUE(fileExists(corpus + "/C10/pairs/d10--d2.txt"));
}

// y.seg is rewritten behind the project's back, so its bytes no longer match the fingerprint init
// stored. The commands must stop with status 3, as sentence numbers in the judges' files could now
// point at other sentences.
TEST_F(CorpusToolTest, StatusAndAgreeNameADocumentWhoseSegmentationChanged) {
  makeCorpus();
  ASSERT_EQ(run({"init", corpus}).status, 0) << error();
  folder.write("corpus/c2/y.seg", "Uma frase nova no alto.\r\nAs ruas ficaram alagadas.\r\n");
  for (const std::vector<std::string>& command :
       {std::vector<std::string>{"status", corpus}, {"agree", corpus}, {"agree", "--json", corpus}}) {
    SCOPED_TRACE(command[0]);
    EXPECT_EQ(run(command).status, 3);
    EXPECT_NE(error().find("c2/y.seg: the segmented text changed"), std::string::npos) << error();
    // Only the changed document may be named; a.seg of c1 still matches its fingerprint.
    EXPECT_EQ(error().find("a.seg"), std::string::npos) << error();
  }
}

// velnor-pairs serves as the reference: it is run on the same two documents and the reports are
// compared byte for byte. The threshold goes to init alone, so pairs must read it back from the
// project.
TEST_F(CorpusToolTest, PairsWritesTheReportOfVelnorPairsForEachDocumentPair) {
  makeCorpus();
  // Written with a decimal comma here and with a point for velnor-pairs below; both must mean the
  // same number for the reports to be equal.
  ASSERT_EQ(run({"init", "--threshold", "0,2", corpus}).status, 0) << error();
  const ToolRun pairs = run({"pairs", corpus});
  ASSERT_EQ(pairs.status, 0) << error();
  EXPECT_NE(pairs.out.find("c1/pairs/a--b.txt: Segment pairs (3 out of 4)"), std::string::npos) << pairs.out;
  EXPECT_NE(pairs.out.find("4 reports written"), std::string::npos) << pairs.out;
  for (const auto& [cluster, a, b] :
       {std::tuple{"c1", "a", "b"}, std::tuple{"c1", "b", "c"}, std::tuple{"c2", "x", "y"}}) {
    const std::string text1 = corpus + "/" + cluster + "/" + a + ".seg",
                      text2 = corpus + "/" + cluster + "/" + b + ".seg";
    // expected.txt is written anew on each round, so it has to be compared before the next one
    // starts.
    const ToolRun expected = testing::runTool(
        VELNOR_PAIRS, folder.path(),
        {"--threshold", "0.2", "--resources", resources, "--output", folder.file("expected.txt"), text1, text2});
    ASSERT_EQ(expected.status, 0);
    EXPECT_EQ(readBytes(corpus + "/" + cluster + "/pairs/" + a + "--" + b + ".txt"),
              readBytes(folder.file("expected.txt")))
        << cluster << " " << a << " - " << b;
  }
}

// The old b.seg has sentences 1 and 2; the new one has a headline, the old 1 as sentence 2, and
// the old 2 cut into 3 and 4. So 1 becomes 2, and 2 becomes 3, the first part of the split, which
// is reported for a person to look at.
TEST_F(CorpusToolTest, ADocumentSegmentedAgainIsRefusedUntilRemappedThenItsRecordsKeepTheirSentences) {
  makeCorpus();
  ASSERT_EQ(run({"init", corpus}).status, 0) << error();
  fs::create_directories(corpus + "/c1/relations");
  // The loose line between the records checks that remap changes sentence numbers in place and
  // keeps text that is no record.
  const std::string ana =
      rec("a.seg", 1, "b.seg", 1, "Elaboration") + "my note\r\n" + rec("a.seg", 2, "b.seg", 2, "Summary");
  folder.write("corpus/c1/relations/ana.qor", ana);
  folder.write("corpus/c1/relations/rui.qor", rec("c.seg", 1, "a.seg", 2, "Summary", "Rui"));  // not on b.seg
  // A headline above, and the second sentence split in two.
  folder.write("corpus/c1/b.seg", "Manchete.\r\nOs gatos dormem na casa.\r\nA casa caiu\r\nontem.\r\n");
  EXPECT_EQ(run({"status", corpus}).status, 3);
  EXPECT_NE(error().find("c1/b.seg"), std::string::npos);

  const ToolRun remap = run({"remap", corpus});
  ASSERT_EQ(remap.status, 0) << error();
  const std::string file = corpus + "/c1/relations/ana.qor";
  EXPECT_NE(remap.out.find(file + ": line 5: <R SDID=\"a.seg\" SSENT=\"2\" TDID=\"b.seg\" TSENT=\"2\"> -> "
                                  "<R SDID=\"a.seg\" SSENT=\"2\" TDID=\"b.seg\" TSENT=\"3\">: its sentence was split"),
            std::string::npos)
      << remap.out;
  // Both of Ana's records moved, but only the one on the split sentence needs a look. Rui's is not
  // counted, as it does not touch b.seg.
  EXPECT_NE(remap.out.find("1 documents remapped, 2 records moved or listed, 1 to look at"), std::string::npos)
      << remap.out;
  EXPECT_EQ(readBytes(file),
            rec("a.seg", 1, "b.seg", 2, "Elaboration") + "my note\r\n" + rec("a.seg", 2, "b.seg", 3, "Summary"));
  // The backup's suffix is the first 12 hex digits of the old segmentation's fingerprint, so it
  // tells which text the numbers inside refer to.
  EXPECT_EQ(readBytes(file + ".before-remap-" +
                      sha256Hex("Os gatos dormem na casa.\r\nA casa caiu ontem.\r\n").substr(0, 12)),
            ana);
  EXPECT_EQ(readBytes(corpus + "/c1/relations/rui.qor"), rec("c.seg", 1, "a.seg", 2, "Summary", "Rui"));  // untouched

  // The project knows the new segmentation; the record on the unchanged sentence names its text still.
  EXPECT_EQ(run({"status", corpus}).status, 0) << error();
  // Reading the moved record through export shows that the new number and the new text agree:
  // sentence 2 is the one the judge had seen as sentence 1.
  ASSERT_EQ(run({"export", "--jsonl", folder.file("after.jsonl"), "--judge", "ana", corpus}).status, 0) << error();
  const std::string exported = readBytes(folder.file("after.jsonl"));
  EXPECT_NE(exported.find(R"("target_document":"b.seg","target_sentence":2,"target_text":"Os gatos dormem na casa.")"),
            std::string::npos)
      << exported;
}

// The same change of b.seg as in the test before, now for the curator's two files. The second
// record runs from b.seg to a.seg, so there the source number must move and not the target's.
TEST_F(CorpusToolTest, TheCuratedFileAndTheCuratorsDecisionsFollowARemap) {
  makeCorpus();
  ASSERT_EQ(run({"init", corpus}).status, 0) << error();
  fs::create_directories(corpus + "/c1/relations");
  const std::string curated =
      rec("a.seg", 1, "b.seg", 1, "Elaboration", "cur") + rec("b.seg", 2, "a.seg", 2, "Summary", "cur");
  folder.write("corpus/c1/relations/curated.qor", curated);
  CurationNotes notes;
  notes[{"a.seg", "b.seg", 1, 1}] = {CurationDecision::Kind::Judge, "ana", "cur", "fine"};
  notes[{"a.seg", "b.seg", 2, 2}] = {CurationDecision::Kind::Custom, "", "cur", ""};
  notes[{"a.seg", "c.seg", 1, 1}] = {CurationDecision::Kind::None, "", "cur", ""};  // not on b.seg
  const std::string notesText = curationNotesText(notes);
  folder.write("corpus/c1/relations/curated.notes.json", notesText);
  folder.write("corpus/c1/b.seg", "Manchete.\r\nOs gatos dormem na casa.\r\nA casa caiu\r\nontem.\r\n");

  const ToolRun remap = run({"remap", corpus});
  ASSERT_EQ(remap.status, 0) << error();
  const std::string relations = corpus + "/c1/relations/";
  const std::string backup =
      ".before-remap-" + sha256Hex("Os gatos dormem na casa.\r\nA casa caiu ontem.\r\n").substr(0, 12);
  EXPECT_EQ(readBytes(relations + "curated.qor"),
            rec("a.seg", 1, "b.seg", 2, "Elaboration", "cur") + rec("b.seg", 3, "a.seg", 2, "Summary", "cur"));
  EXPECT_EQ(readBytes(relations + "curated.qor" + backup), curated);
  // The expected notes are the old decisions under new keys: only the sentence number in b.seg
  // changes, while kind, judge, curator and note carry over. The a - c decision keeps its key.
  CurationNotes moved;
  moved[{"a.seg", "b.seg", 1, 2}] = notes[{"a.seg", "b.seg", 1, 1}];
  moved[{"a.seg", "b.seg", 2, 3}] = notes[{"a.seg", "b.seg", 2, 2}];
  moved[{"a.seg", "c.seg", 1, 1}] = notes[{"a.seg", "c.seg", 1, 1}];
  // Compared after parsing, so the layout of the rewritten file is left free; the backup must
  // match byte for byte.
  EXPECT_EQ(parseCurationNotes(readBytes(relations + "curated.notes.json")), moved);
  EXPECT_EQ(readBytes(relations + "curated.notes.json" + backup), notesText);
  EXPECT_NE(
      remap.out.find(relations + "curated.notes.json: a.seg 2 - b.seg 2 -> a.seg 2 - b.seg 3: its sentence was split"),
      std::string::npos)
      << remap.out;
  // The 2 records are those of curated.qor; the moved decisions are not added to them. The 2 to
  // look at are the split record and the split decision.
  EXPECT_NE(remap.out.find("1 documents remapped, 2 records moved or listed, 2 to look at"), std::string::npos)
      << remap.out;
}

// Remap has to read all it will change before it writes. Were the judges' records moved and the
// run then stopped at the notes, the next run would move them again, from 1 to 2 and then from 2
// to 3.
TEST_F(CorpusToolTest, ABrokenNotesFileStopsARemapBeforeAnyRecordMoves) {
  makeCorpus();
  ASSERT_EQ(run({"init", corpus}).status, 0) << error();
  fs::create_directories(corpus + "/c1/relations");
  const std::string ana = rec("a.seg", 1, "b.seg", 1, "Elaboration");
  folder.write("corpus/c1/relations/ana.qor", ana);
  folder.write("corpus/c1/relations/curated.qor", rec("a.seg", 1, "b.seg", 1, "Elaboration", "cur"));
  const std::string notes = corpus + "/c1/relations/curated.notes.json";
  folder.write("corpus/c1/relations/curated.notes.json", "{\"decisions\": [");
  // Only a headline is added, so each old sentence moves down by one and none is split.
  folder.write("corpus/c1/b.seg", "Manchete.\r\nOs gatos dormem na casa.\r\nA casa caiu ontem.\r\n");

  EXPECT_EQ(run({"remap", corpus}).status, 1);
  EXPECT_NE(error().find(notes + ": not a notes file"), std::string::npos) << error();
  EXPECT_EQ(readBytes(corpus + "/c1/relations/ana.qor"), ana);
  EXPECT_EQ(readBytes(corpus + "/c1/relations/curated.qor"), rec("a.seg", 1, "b.seg", 1, "Elaboration", "cur"));
  // A backup left by the failed run would mean that it had begun to write.
  for (const auto& entry : fs::directory_iterator(corpus + "/c1/relations"))
    EXPECT_EQ(entry.path().filename().string().find(".before-remap-"), std::string::npos) << entry.path();

  // Once the notes file is mended, the records move once.
  folder.write("corpus/c1/relations/curated.notes.json", curationNotesText({}));
  ASSERT_EQ(run({"remap", corpus}).status, 0) << error();
  // Sentence 2 and not 3: the failed run has left no shift behind.
  EXPECT_EQ(readBytes(corpus + "/c1/relations/ana.qor"), rec("a.seg", 1, "b.seg", 2, "Elaboration"));
  EXPECT_EQ(readBytes(corpus + "/c1/relations/curated.qor"), rec("a.seg", 1, "b.seg", 2, "Elaboration", "cur"));
}

// No init is run, so the corpus is no project. The command lines must still fail with 2 and the
// usage text, which shows that they are checked before the project is looked for.
TEST_F(CorpusToolTest, AWrongCommandLineOrNoProjectIsRefused) {
  makeCorpus();
  // The first list is spelled out as a vector because bare nested braces would give the range no
  // element type. The cases cover a missing or second directory, options of another command,
  // export without an output or with two, sources that exclude each other, and curated given as a
  // judge's name.
  for (const std::vector<std::string>& arguments : {std::vector<std::string>{"status"},
                                                    {"frobnicate", corpus},
                                                    {"status", corpus, corpus},
                                                    {"init", "--json", corpus},
                                                    {"status", "--name", "x", corpus},
                                                    {"status", "--bogus", corpus},
                                                    {"export", corpus},
                                                    {"export", "--csv", "a", "--jsonl", "b", corpus},
                                                    {"export", "--csv", "a", "--judge", "ana", "--consensus", corpus},
                                                    {"export", "--csv", "a", "--judge", "ana", "--curated", corpus},
                                                    {"export", "--csv", "a", "--consensus", "--curated", corpus},
                                                    {"export", "--csv", "a", "--judge", "curated", corpus},
                                                    {"status", "--negatives", corpus},
                                                    {"agree", "--curated", corpus}}) {
    const ToolRun refused = testing::runTool(VELNOR_CORPUS, folder.path(), arguments);
    EXPECT_EQ(refused.status, 2) << arguments[0];
    EXPECT_NE(error().find("usage: velnor-corpus"), std::string::npos);
  }
  // The same command well formed: now the missing project is the reason, with status 1.
  EXPECT_EQ(run({"status", corpus}).status, 1);
  EXPECT_NE(error().find("is no project"), std::string::npos) << error();
  const ToolRun version = testing::runTool(VELNOR_CORPUS, folder.path(), {"--version"});
  // rfind from position 0 tests the start of the output only, so the version number can change
  // without touching this test.
  EXPECT_EQ(version.out.rfind("velnor-corpus ", 0), 0u);
}

}  // namespace
}  // namespace velnor
