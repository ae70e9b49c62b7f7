#include "platform/textcodec.h"

#include <QFile>

#include "core/cp1252.h"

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

std::string toBytes(const QString& text) {
  std::string bytes;
  bytes.reserve(static_cast<std::size_t>(text.size()));
  for (char32_t c : text.toUcs4()) {
    int b = unicodeToByte(c);
    bytes += b < 0 ? '?' : static_cast<char>(b);
  }
  return bytes;
}

std::optional<UnwritableCharacter> firstUnwritable(const QString& text, TextEncoding encoding) {
  if (isUtf8(encoding)) return std::nullopt;
  int line = 1;
  for (char32_t c : text.toUcs4()) {
    if (c == '\n' || c == QChar::ParagraphSeparator || c == QChar::LineSeparator) ++line;
    else if (unicodeToByte(c) < 0) return UnwritableCharacter{QString::fromUcs4(&c, 1), line};
  }
  return std::nullopt;
}

std::string boxTextToBytes(const QString& text, TextEncoding encoding) {
  QString crlf = text;
  crlf.replace(QChar::ParagraphSeparator, QChar('\n'));
  crlf.replace(QChar::LineSeparator, QChar('\n'));
  crlf.replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
  return toBytes(crlf, encoding);
}

QString bytesToBoxText(std::string_view bytes, TextEncoding encoding) {
  QString text = toQString(bytes, encoding);
  text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  return text;
}

std::string osPath(const QString& path) { return QFile::encodeName(path).toStdString(); }

QString fromOsPath(const std::string& path) { return QFile::decodeName(QByteArray::fromStdString(path)); }

}  // namespace velnor
