#include "core/text/encoding.h"

#include "core/text/cp1252.h"

namespace velnor {

TextEncoding DetectEncoding(std::string_view bytes) {
  if (bytes.substr(0, kUtf8Bom.size()) == kUtf8Bom) return TextEncoding::Utf8WithBom;
  bool multiByte = false;
  for (unsigned char c : bytes)
    if (c >= 0x80) {
      multiByte = true;
      break;
    }
  return multiByte && isValidUtf8(bytes) ? TextEncoding::Utf8 : TextEncoding::Windows1252;
}

std::string_view TextOf(std::string_view bytes, TextEncoding encoding) {
  if (encoding == TextEncoding::Utf8WithBom && bytes.substr(0, kUtf8Bom.size()) == kUtf8Bom)
    bytes.remove_prefix(kUtf8Bom.size());
  return bytes;
}

EncodedText FileText(std::string_view fileBytes) {
  const TextEncoding encoding = DetectEncoding(fileBytes);
  return {TextOf(fileBytes, encoding), encoding};
}

std::string_view byteOrderMarkOf(std::string_view fileBytes, const EncodedText& text) {
  return fileBytes.substr(0, fileBytes.size() - text.text.size());
}

std::string ToWindows1252(std::string_view text, TextEncoding encoding) {
  return isUtf8(encoding) ? utf8ToCp1252(text) : std::string(text);
}

std::string FromWindows1252(std::string_view bytes, TextEncoding encoding) {
  return isUtf8(encoding) ? cp1252ToUtf8(bytes) : std::string(bytes);
}

std::string toUtf8(std::string_view text, TextEncoding encoding) {
  return isUtf8(encoding) ? std::string(text) : cp1252ToUtf8(text);
}

}  // namespace velnor
