#include "platform/textcodec.h"

#include <QFile>

#include "core/text/cp1252.h"

namespace velnor {

QString toQString(std::string_view bytes) {
  QString text(static_cast<qsizetype>(bytes.size()), Qt::Uninitialized);
  QChar* out = text.data();
  for (unsigned char b : bytes) *out++ = QChar(byteToUnicode(b));
  return text;
}

QString toQString(std::string_view text, TextEncoding encoding) {
  if (!isUtf8(encoding)) return toQString(text);
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

std::string toBytes(const QString& text, TextEncoding encoding) {
  return isUtf8(encoding) ? text.toStdString() : toBytes(text);
}

namespace {

// The Windows-1252 byte of a UTF-16 unit, -1 for none (a surrogate never is one). Most text
// is ASCII or Latin-1, which map to themselves outside 0x80 to 0x9F.
inline int unitToByte(char16_t unit) {
  if (unit < 0x80 || (unit >= 0xA0 && unit <= 0xFF)) return unit;
  if (unit >= 0xD800 && unit <= 0xDFFF) return -1;
  return unicodeToByte(unit);
}

bool isBreak(char16_t unit) {
  return unit == '\n' || unit == QChar::ParagraphSeparator || unit == QChar::LineSeparator;
}

}  // namespace

std::string toBytes(const QString& text) {
  std::string bytes(static_cast<std::size_t>(text.size()), '\0');
  char* out = bytes.data();
  const char16_t* in = reinterpret_cast<const char16_t*>(text.utf16());
  for (qsizetype k = 0, n = text.size(); k < n; ++k) {
    const char16_t unit = in[k];
    if (unit >= 0xD800 && unit <= 0xDBFF && k + 1 < n && in[k + 1] >= 0xDC00 && in[k + 1] <= 0xDFFF) {
      ++k;  // one character outside the code page, one "?"
      bytes.resize(bytes.size() - 1);
      *out++ = '?';
      continue;
    }
    const int b = unitToByte(unit);
    *out++ = b < 0 ? '?' : static_cast<char>(b);
  }
  bytes.resize(static_cast<std::size_t>(out - bytes.data()));
  return bytes;
}

std::optional<UnwritableCharacter> firstUnwritable(const QString& text, TextEncoding encoding) {
  if (isUtf8(encoding)) return std::nullopt;
  int line = 1;
  const char16_t* in = reinterpret_cast<const char16_t*>(text.utf16());
  for (qsizetype k = 0, n = text.size(); k < n; ++k) {
    const char16_t unit = in[k];
    if (isBreak(unit)) {
      ++line;
    } else if (unitToByte(unit) < 0) {
      const bool pair = unit >= 0xD800 && unit <= 0xDBFF && k + 1 < n && in[k + 1] >= 0xDC00 && in[k + 1] <= 0xDFFF;
      return UnwritableCharacter{text.mid(k, pair ? 2 : 1), line};
    }
  }
  return std::nullopt;
}

std::string boxTextToBytes(const QString& text, TextEncoding encoding) {
  // Every line break of the box, whichever character it is, becomes CR LF.
  const char16_t* in = reinterpret_cast<const char16_t*>(text.utf16());
  const qsizetype n = text.size();
  if (isUtf8(encoding)) {
    QString crlf;
    crlf.reserve(n + n / 16);
    qsizetype from = 0;
    for (qsizetype k = 0; k < n; ++k) {
      if (!isBreak(in[k])) continue;
      crlf.append(QStringView(in + from, k - from));
      crlf.append(u"\r\n");
      from = k + 1;
    }
    crlf.append(QStringView(in + from, n - from));
    return crlf.toStdString();
  }
  std::string bytes;
  bytes.reserve(static_cast<std::size_t>(n + n / 16));
  for (qsizetype k = 0; k < n; ++k) {
    const char16_t unit = in[k];
    if (isBreak(unit)) {
      bytes += "\r\n";
      continue;
    }
    // A character outside the code page is a "?" for each of its UTF-16 units (two for one
    // beyond the BMP), so that the bytes stay in step with the box unit for unit.
    const int b = unitToByte(unit);
    bytes += b < 0 ? '?' : static_cast<char>(b);
  }
  return bytes;
}

std::size_t boxTextLength(std::string_view bytes, TextEncoding encoding) {
  std::size_t units = 0;
  if (isUtf8(encoding)) {
    for (unsigned char b : bytes) {
      if ((b & 0xC0) != 0x80) ++units;  // a character begins
      if (b >= 0xF0) ++units;           // and takes two units
    }
  } else {
    units = bytes.size();
  }
  // Each CR LF is one line break in the box.
  for (std::size_t at = bytes.find("\r\n"); at != std::string_view::npos; at = bytes.find("\r\n", at + 2)) --units;
  return units;
}

QString bytesToBoxText(std::string_view bytes, TextEncoding encoding) {
  // The box takes LF for a line break: the CR of each CR LF goes.
  if (isUtf8(encoding)) {
    QString text = QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()));
    char16_t* data = reinterpret_cast<char16_t*>(text.data());
    qsizetype out = 0;
    for (qsizetype k = 0, n = text.size(); k < n; ++k)
      if (!(data[k] == '\r' && k + 1 < n && data[k + 1] == '\n')) data[out++] = data[k];
    text.truncate(out);
    return text;
  }
  QString text(static_cast<qsizetype>(bytes.size()), Qt::Uninitialized);
  QChar* out = text.data();
  for (std::size_t k = 0, n = bytes.size(); k < n; ++k) {
    const auto b = static_cast<unsigned char>(bytes[k]);
    if (b == '\r' && k + 1 < n && bytes[k + 1] == '\n') continue;
    *out++ = QChar(b < 0x80 ? char16_t(b) : byteToUnicode(b));
  }
  text.truncate(out - text.data());
  return text;
}

std::string osPath(const QString& path) { return QFile::encodeName(path).toStdString(); }

QString fromOsPath(const std::string& path) { return QFile::decodeName(QByteArray::fromStdString(path)); }

}  // namespace velnor
