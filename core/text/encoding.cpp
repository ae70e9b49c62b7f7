/*
 * Tells a file's encoding from its bytes, splits off the byte-order mark and converts text to and
 * from Windows-1252 or UTF-8. FileText is the way in: it detects the encoding, then has TextOf cut
 * the mark. The functions that return views copy nothing, so the file's bytes must outlive their
 * results.
 */
#include "core/text/encoding.h"

#include "core/text/cp1252.h"

namespace velnor {

TextEncoding detectEncoding(std::string_view bytes) {
  if (bytes.substr(0, kUtf8Bom.size()) == kUtf8Bom) return TextEncoding::Utf8WithBom;
  bool multiByte = false;
  for (unsigned char c : bytes)
    if (c >= 0x80) {
      multiByte = true;
      break;
    }
  // A lone E9 is not valid UTF-8 and means Windows-1252; C3 A9 is valid and means UTF-8.
  return multiByte && isValidUtf8(bytes) ? TextEncoding::Utf8 : TextEncoding::Windows1252;
}

std::string_view TextOf(std::string_view bytes, TextEncoding encoding) {
  if (encoding == TextEncoding::Utf8WithBom && bytes.substr(0, kUtf8Bom.size()) == kUtf8Bom)
    bytes.remove_prefix(kUtf8Bom.size());
  return bytes;
}

EncodedText FileText(std::string_view fileBytes) {
  const TextEncoding encoding = detectEncoding(fileBytes);
  return {TextOf(fileBytes, encoding), encoding};
}

std::string_view byteOrderMarkOf(std::string_view fileBytes, const EncodedText& text) {
  // Relies on the text being the tail of these same bytes, so that the difference in size is the
  // length of the mark.
  return fileBytes.substr(0, fileBytes.size() - text.text.size());
}

std::string toWindows1252(std::string_view text, TextEncoding encoding) {
  return isUtf8(encoding) ? utf8ToCp1252(text) : std::string(text);
}

std::string fromWindows1252(std::string_view bytes, TextEncoding encoding) {
  return isUtf8(encoding) ? cp1252ToUtf8(bytes) : std::string(bytes);
}

std::string toUtf8(std::string_view text, TextEncoding encoding) {
  return isUtf8(encoding) ? std::string(text) : cp1252ToUtf8(text);
}

std::size_t displayWidth(std::string_view utf8) {
  std::size_t width = 0;
  for (std::size_t at = 0; at < utf8.size();) {
    const auto lead = static_cast<unsigned char>(utf8[at]);
    // A byte that starts no sequence counts as a character of its own, so malformed text still
    // advances and takes a column.
    const std::size_t length = lead < 0x80           ? 1
                               : (lead >> 5) == 0x6  ? 2
                               : (lead >> 4) == 0xE  ? 3
                               : (lead >> 3) == 0x1E ? 4
                                                     : 1;
    // The mask keeps the payload bits of the lead byte: 0x1F, 0x0F or 0x07 for lengths 2, 3 and 4.
    // CC 83 gives 0x0C, then 0x303, a combining mark of no width.
    char32_t point = length == 1 ? lead : lead & (0x7F >> length);
    for (std::size_t k = 1; k < length && at + k < utf8.size(); ++k)
      point = (point << 6) | (static_cast<unsigned char>(utf8[at + k]) & 0x3F);
    const bool combining = (point >= 0x300 && point <= 0x36F) || (point >= 0x1AB0 && point <= 0x1AFF) ||
                           (point >= 0x1DC0 && point <= 0x1DFF) || (point >= 0x20D0 && point <= 0x20FF) ||
                           (point >= 0xFE20 && point <= 0xFE2F);
    width += combining ? 0 : 1;
    at += length;
  }
  return width;
}

std::string paddedTo(std::string_view utf8, std::size_t width) {
  std::string padded(utf8);
  const std::size_t have = displayWidth(utf8);
  // Text already wider is returned whole, not cut; the test also keeps the unsigned subtraction
  // from wrapping.
  if (have < width) padded.append(width - have, ' ');
  return padded;
}

}  // namespace velnor
