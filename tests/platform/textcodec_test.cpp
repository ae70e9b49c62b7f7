// The widget boundary's conversions: bytes to a text box's text and back, in both encodings.
#include "platform/textcodec.h"

#include <gtest/gtest.h>

namespace velnor {
namespace {

TEST(TextCodec, EveryWindows1252ByteComesBackThroughTheBox) {
  std::string all;
  for (int b = 0; b < 256; ++b)
    if (b != '\r' && b != '\n') all += static_cast<char>(b);
  const std::string lines = all + "\r\n" + all + "\r\n";
  const QString box = bytesToBoxText(lines, TextEncoding::Windows1252);
  EXPECT_EQ(box.size(), 2 * 254 + 2);       // each CR LF is one LF in the box
  EXPECT_EQ(box[0x80 - 2], QChar(0x20AC));  // byte 0x80, the euro sign, after the two bytes left out
  EXPECT_EQ(boxTextToBytes(box, TextEncoding::Windows1252), lines);
  EXPECT_EQ(toBytes(toQString(all)), all);
}

TEST(TextCodec, LineBreaksAndCharactersTheCodePageLacks) {
  // A paragraph or line separator (as a text document holds them) is a line break too.
  const QString box =
      QString("a\n\u00E9") + QChar(QChar::ParagraphSeparator) + "b" + QChar(QChar::LineSeparator) + "c\U0001F600\u0141";
  // A character beyond the BMP is two units of the box and two "?": the bytes keep in step.
  EXPECT_EQ(boxTextToBytes(box, TextEncoding::Windows1252), "a\r\n\xE9\r\nb\r\nc???");
  for (TextEncoding encoding : {TextEncoding::Windows1252, TextEncoding::Utf8})
    EXPECT_EQ(boxTextLength(boxTextToBytes(box, encoding), encoding), static_cast<std::size_t>(box.size()));
  EXPECT_EQ(boxTextToBytes(box, TextEncoding::Utf8), "a\r\n\xC3\xA9\r\nb\r\nc\xF0\x9F\x98\x80\xC5\x81");
  EXPECT_EQ(toBytes(QString("x\U0001F600y")), "x?y");  // one character, one "?"

  const std::optional<UnwritableCharacter> bad = firstUnwritable(box, TextEncoding::Windows1252);
  ASSERT_TRUE(bad);
  EXPECT_EQ(bad->character, QString("\U0001F600"));
  EXPECT_EQ(bad->line, 4);
  EXPECT_FALSE(firstUnwritable(box, TextEncoding::Utf8));
  EXPECT_FALSE(firstUnwritable("\u20AC\u0153 ok", TextEncoding::Windows1252));

  // A lone CR stays; only CR LF loses its CR.
  EXPECT_EQ(bytesToBoxText("a\rb\r\nc\r", TextEncoding::Windows1252), QString("a\rb\nc\r"));
  EXPECT_EQ(bytesToBoxText("\xC3\xA9\r\n\r\n", TextEncoding::Utf8), QString("\u00E9\n\n"));
}

}  // namespace
}  // namespace velnor
