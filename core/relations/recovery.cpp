/*
 * Turns a box's unsaved text into the bytes of a recovery file, reads such bytes back, and builds
 * the file's name. recoveryBytes and parseRecovery mirror each other: a fixed first line, header
 * lines, an empty line, then the text as it is. The header holds the text's size in bytes, by
 * which the reader notices a file cut short. A change to the form on one side needs the same
 * change on the other.
 */
#include "core/relations/recovery.h"

#include <charconv>
#include <cstdio>

#include "core/relations/relations.h"

namespace velnor {

namespace {

// The first line must equal this whole, number included, so changing it makes parseRecovery refuse
// files already written.
constexpr std::string_view kMagic = "velnor-recovery 1";

std::string_view encodingName(TextEncoding encoding) {
  switch (encoding) {
    case TextEncoding::Windows1252:
      return "windows-1252";
    case TextEncoding::Utf8:
      return "utf-8";
    case TextEncoding::Utf8WithBom:
      return "utf-8-bom";
  }
  return "windows-1252";
}

// A header value is one line: a path's CR, LF and "%" are written as %0D, %0A and %25.
std::string escaped(std::string_view value) {
  // Escaping "%" as well is what makes this reversible: a path holding the characters %0D is
  // written as %250D, which unescaped turns back into %0D and not into a line break.
  std::string out;
  for (char c : value) {
    if (c == '%')
      out += "%25";
    else if (c == '\r')
      out += "%0D";
    else if (c == '\n')
      out += "%0A";
    else
      out += c;
  }
  return out;
}

std::string unescaped(std::string_view value) {
  std::string out;
  for (std::size_t k = 0; k < value.size(); ++k) {
    // A code needs two characters after the "%". A shorter rest, as in "a%2", and an unknown code,
    // as in "%41", are kept as they stand.
    if (value[k] == '%' && k + 2 < value.size()) {
      const std::string_view code = value.substr(k + 1, 2);
      if (code == "25")
        out += '%';
      else if (code == "0D")
        out += '\r';
      else if (code == "0A")
        out += '\n';
      else
        out += value.substr(k, 3);
      k += 2;
    } else {
      out += value[k];
    }
  }
  return out;
}

// from_chars stops at the first character that is no part of the number, so the end is compared
// too: "12x" fails, as do an empty text and a value out of range. A minus sign is accepted.
bool parseNumber(std::string_view text, std::int64_t& value) {
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  return error == std::errc() && end == text.data() + text.size();
}

}  // namespace

std::string recoveryBytes(const Recovery& r) {
  std::string bytes(kMagic);
  bytes += "\r\nbox: " + escaped(r.box);
  bytes += "\r\nfile: " + escaped(r.path);
  bytes += "\r\nencoding: " + std::string(encodingName(r.encoding));
  bytes += "\r\ntime: " + std::to_string(r.savedAt);
  bytes += "\r\nsession: " + r.session;
  // Counts bytes, not characters: an "é" in UTF-8 adds 2.
  bytes += "\r\nlength: " + std::to_string(r.text.size());
  bytes += "\r\n\r\n";
  bytes += r.text;
  return bytes;
}

std::optional<Recovery> parseRecovery(std::string_view bytes) {
  Recovery r;
  // Stays -1 when no length line comes, which the last check refuses. The encoding has a valid
  // default, so a missing line shows only in sawEncoding.
  std::int64_t length = -1;
  bool first = true, sawEncoding = false;
  while (true) {
    const std::size_t end = bytes.find("\r\n");
    if (end == std::string_view::npos) return std::nullopt;
    const std::string_view line = bytes.substr(0, end);
    // Each line is cut off the front once read, so at the empty line that ends the header, bytes
    // holds exactly the text.
    bytes.remove_prefix(end + 2);
    if (first) {
      if (line != kMagic) return std::nullopt;
      first = false;
      continue;
    }
    if (line.empty()) break;
    // The first ": " splits the line, so a value may itself contain one.
    const std::size_t colon = line.find(": ");
    if (colon == std::string_view::npos) return std::nullopt;
    const std::string_view name = line.substr(0, colon), value = line.substr(colon + 2);
    if (name == "box") {
      r.box = unescaped(value);
    } else if (name == "file") {
      r.path = unescaped(value);
    } else if (name == "encoding") {
      sawEncoding = true;
      if (value == "windows-1252")
        r.encoding = TextEncoding::Windows1252;
      else if (value == "utf-8")
        r.encoding = TextEncoding::Utf8;
      else if (value == "utf-8-bom")
        r.encoding = TextEncoding::Utf8WithBom;
      else
        return std::nullopt;
    } else if (name == "time") {
      // A time line that does not parse refuses the file, but a missing one only leaves savedAt at
      // 0.
      if (!parseNumber(value, r.savedAt)) return std::nullopt;
    } else if (name == "session") {
      // It names the session's lock file too: letters and digits only.
      if (value.empty() || value.size() > 64) return std::nullopt;
      for (char c : value)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'))) return std::nullopt;
      r.session.assign(value);
    } else if (name == "length") {
      if (!parseNumber(value, length)) return std::nullopt;
    }
    // Other names come from later versions and are passed over.
  }
  // A file cut short (the disk filled up under the writer) is no recovery.
  if (!sawEncoding || r.box.empty() || r.session.empty() || length < 0 ||
      static_cast<std::uint64_t>(length) != bytes.size())
    return std::nullopt;
  r.text.assign(bytes);
  return r;
}

std::string recoveryFileName(std::string_view box, std::string_view path, std::string_view session) {
  // FNV-1a of the whole path tells files of one name in other folders apart.
  std::uint64_t hash = 14695981039346656037ull;
  // Going through unsigned char keeps bytes of 0x80 and above from being sign-extended where char
  // is signed, so a path gives the same hash everywhere. The product wraps modulo 2 to the 64th,
  // as FNV-1a is defined.
  for (unsigned char c : path) hash = (hash ^ c) * 1099511628211ull;
  // The file's own name, readable in a listing of the folder, in characters any file system takes.
  std::string name;
  for (char c : DocumentName(path)) {
    if (name.size() >= 40) break;
    const bool plain =
        (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '-' || c == '_';
    // Each byte outside the plain set becomes one underscore, so an "é" in UTF-8 gives two. The
    // name is then pure ASCII, and the limit of 40 cannot cut a character in half.
    name += plain ? c : '_';
  }
  if (name.empty()) name = "new";
  // Sixteen digits and the terminating zero; the padding with zeros keeps this part at a fixed
  // width.
  char hex[17];
  std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(hash));
  return std::string(box) + "-" + name + "-" + hex + "-" + std::string(session) + std::string(kRecoverySuffix);
}

}  // namespace velnor
