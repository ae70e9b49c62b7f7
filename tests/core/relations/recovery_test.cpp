// Recovery files: what is written comes back whole, and what is not one is refused.
#include "core/relations/recovery.h"

#include <gtest/gtest.h>

namespace velnor {
namespace {

// The first half fills each field with awkward values and compares them one by one. ASSERT_TRUE
// stops the test before an empty optional would be dereferenced.
TEST(Recovery, ComesBackAsItWasWritten) {
  Recovery written;
  written.box = "relations";
  // The path holds the three characters "%0A" as well as a real CR LF, so a writer that escapes
  // line breaks must also keep a literal percent sign apart from its own escapes.
  written.path = "/home/ana/a%0A\r\nb/one.qor";  // a path may hold anything but NUL
  written.encoding = TextEncoding::Utf8WithBom;
  written.savedAt = 1796000000;
  written.session = "9f3a0c";
  // The text mixes UTF-8, an empty line, the control byte 0x1A and 0xFF, which is not valid UTF-8.
  // It has to return byte for byte, neither decoded nor cut at a control character.
  written.text = "l\xC3\xADnea\r\n\r\n\x1A\xFF trailing";
  const std::optional<Recovery> read = parseRecovery(recoveryBytes(written));
  ASSERT_TRUE(read);
  EXPECT_EQ(read->box, written.box);
  EXPECT_EQ(read->path, written.path);
  EXPECT_EQ(read->encoding, written.encoding);
  EXPECT_EQ(read->savedAt, written.savedAt);
  EXPECT_EQ(read->session, written.session);
  EXPECT_EQ(read->text, written.text);

  // An empty text and an empty path, as for a document without a file, still make a whole recovery
  // file, unlike the empty input refused below.
  written.text.clear();
  written.path.clear();
  written.encoding = TextEncoding::Windows1252;
  ASSERT_TRUE(parseRecovery(recoveryBytes(written)));
  EXPECT_EQ(parseRecovery(recoveryBytes(written))->text, "");
}

TEST(Recovery, RefusesWhatIsNoWholeRecoveryFile) {
  Recovery r;
  r.box = "segmentation";
  r.session = "1";
  r.text = "one\r\ntwo";
  const std::string bytes = recoveryBytes(r);
  // One byte less and one byte more are both refused, so the end of the text must be checked
  // exactly.
  EXPECT_FALSE(parseRecovery(bytes.substr(0, bytes.size() - 1)));  // cut short
  EXPECT_FALSE(parseRecovery(bytes + "x"));
  EXPECT_FALSE(parseRecovery(""));
  EXPECT_FALSE(parseRecovery("<R SDID=\"a\" SSENT=\"1\" TDID=\"b\" TSENT=\"2\">\r\n"));
  std::string badEncoding = bytes;
  // The encoding is left at its default, and the name must occur in the bytes: if find returned
  // npos, replace would throw std::out_of_range.
  badEncoding.replace(badEncoding.find("windows-1252"), 12, "latin-1");
  EXPECT_FALSE(parseRecovery(badEncoding));
  // The session names a lock file: nothing but letters and digits.
  std::string badSession = bytes;
  badSession.replace(badSession.find("session: 1"), 10, "session: ../x");
  EXPECT_FALSE(parseRecovery(badSession));
}

TEST(Recovery, FileNamesTellFilesAndProcessesApart) {
  const std::string name = recoveryFileName("relations", "/home/ana/corpus/one.qor", "17");
  // rfind with position 0 can match at the start alone, so a result of 0 means the name begins
  // with this prefix.
  EXPECT_EQ(name.rfind("relations-one.qor-", 0), 0u) << name;
  EXPECT_TRUE(name.ends_with("-17.recovery")) << name;
  EXPECT_NE(name, recoveryFileName("relations", "/home/rui/corpus/one.qor", "17"));  // same name, other folder
  EXPECT_NE(name, recoveryFileName("relations", "/home/ana/corpus/one.qor", "18"));
  EXPECT_NE(name, recoveryFileName("segmentation", "/home/ana/corpus/one.qor", "17"));
  EXPECT_EQ(recoveryFileName("segmentation", "", "1").rfind("segmentation-new-", 0), 0u);
  // Blanks and the bytes of accented letters must not reach the file name; the check lists the
  // characters that may.
  const std::string odd = recoveryFileName("relations", "/x/d\xC3\xA9j\xC3\xA0 vu/\xC3\xA9 t\xC3\xA9.qor", "1");
  EXPECT_EQ(odd.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789._-"),
            std::string::npos)
      << odd;
}

}  // namespace
}  // namespace velnor
