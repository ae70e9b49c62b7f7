#include "platform/translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QRegularExpression>
#include <QStringList>
#include <QTranslator>
#include <memory>
#include <optional>
#include <vector>

namespace velnor {

namespace {

// Qt 6 asks for the kinds of file its file dialog lists ("Folder", "%1 File", "Drive") under
// QAbstractFileIconProvider, while its translations (up to 6.4 at least) still hold them under
// QFileDialog, where Qt 5 asked: this translator answers the one with the other.
class FileKindTranslator : public QTranslator {
 public:
  explicit FileKindTranslator(const QTranslator& qt) : m_qt(qt) {}
  bool isEmpty() const override { return false; }
  QString translate(const char* context, const char* source, const char* disambiguation, int n) const override {
    if (qstrcmp(context, "QAbstractFileIconProvider") != 0) return {};
    const QString translated = m_qt.translate(context, source, disambiguation, n);
    return translated.isEmpty() ? m_qt.translate("QFileDialog", source, nullptr, n) : translated;
  }

 private:
  const QTranslator& m_qt;
};

struct Installed {
  std::unique_ptr<QTranslator> own;
  std::unique_ptr<QTranslator> qt;
  std::unique_ptr<QTranslator> fileKinds;
};

Installed& installed() {
  static Installed translators;
  return translators;
}

// The fixed messages the core builds, as it builds them; %1 and %2 stand for what it fills in.
// The context is the core's, which has no Qt to translate with.
constexpr const char* kCoreContext = "velnor::core";
const char* const kCoreMessages[] = {
    QT_TRANSLATE_NOOP("velnor::core", "File not found"),
    QT_TRANSLATE_NOOP("velnor::core", "Invalid filename"),
    QT_TRANSLATE_NOOP("velnor::core", "Too many open files"),
    QT_TRANSLATE_NOOP("velnor::core", "File access denied"),
    QT_TRANSLATE_NOOP("velnor::core", "Disk full"),
    QT_TRANSLATE_NOOP("velnor::core", "I/O error %1"),
    QT_TRANSLATE_NOOP("velnor::core", "Not a regular file"),
    QT_TRANSLATE_NOOP("velnor::core", "Out of memory"),
    QT_TRANSLATE_NOOP("velnor::core", "Floating point overflow"),
    QT_TRANSLATE_NOOP("velnor::core", "'%1' is not a valid floating point value"),
    QT_TRANSLATE_NOOP("velnor::core", "Segment pairs (%1 out of %2)"),
    QT_TRANSLATE_NOOP("velnor::core", "%1 is no project: it has no %2 (see velnor-corpus init)"),
    QT_TRANSLATE_NOOP("velnor::core",
                      "%1 holds no cluster: put the texts of each cluster in a folder of its own inside it"),
    QT_TRANSLATE_NOOP("velnor::core", "cluster %1 holds one text only (%2): a cluster needs two texts or more"),
    QT_TRANSLATE_NOOP("velnor::core", "%1: not a folder"),
    QT_TRANSLATE_NOOP("velnor::core", "%1: a file name that is not UTF-8"),
    QT_TRANSLATE_NOOP("velnor::core", "%1: a folder name that is not UTF-8"),
    QT_TRANSLATE_NOOP("velnor::core",
                      "%1 was segmented again after the project was written: its relations may name other sentences "
                      "now. Run velnor-corpus remap on the project before curating it."),
    QT_TRANSLATE_NOOP("velnor::core",
                      "the records of judge %1 number another segmentation of %2 than the project's; run "
                      "velnor-corpus remap on the project before curating it"),
    QT_TRANSLATE_NOOP("velnor::core",
                      "\"%1\" is a judge of this project: the curator decides under a name of their own."),
    QT_TRANSLATE_NOOP("velnor::core", "\"%1\" cannot be written in the curated file's encoding (Windows-1252)"),
    QT_TRANSLATE_NOOP("velnor::core", "not a notes file: not JSON"),
    QT_TRANSLATE_NOOP("velnor::core", "not a notes file: no list \"decisions\""),
    QT_TRANSLATE_NOOP("velnor::core", "not a notes file: a decision without text \"%1\""),
    QT_TRANSLATE_NOOP("velnor::core", "not a notes file: a decision without a segment number \"%1\""),
    QT_TRANSLATE_NOOP("velnor::core",
                      "not a notes file: a decision that is none of \"judge\", \"none\", \"custom\" and \"agreed\""),
};

struct CoreMessage {
  const char* source;
  QRegularExpression pattern;  // the whole message, with a group for each %n in order
};

const std::vector<CoreMessage>& coreMessages() {
  static const std::vector<CoreMessage> messages = [] {
    std::vector<CoreMessage> list;
    for (const char* source : kCoreMessages) {
      QStringList pieces = QString::fromUtf8(source).split(QRegularExpression(QStringLiteral("%\\d")));
      for (QString& piece : pieces) piece = QRegularExpression::escape(piece);
      list.push_back({source, QRegularExpression('^' + pieces.join(QStringLiteral("(.+)")) + '$')});
    }
    return list;
  }();
  return messages;
}

// The line as one of the core's messages in the user's language, or nothing when it is none.
std::optional<QString> translateMessage(const QString& line) {
  for (const CoreMessage& message : coreMessages()) {
    const QRegularExpressionMatch match = message.pattern.match(line);
    if (!match.hasMatch()) continue;
    const QString translated = QCoreApplication::translate(kCoreContext, message.source);
    switch (match.lastCapturedIndex()) {
      case 0:
        return translated;
      case 1:
        return translated.arg(match.captured(1));
      default:
        return translated.arg(match.captured(1), match.captured(2));
    }
  }
  return std::nullopt;
}

// The message, or the message with the error box's full stop.
std::optional<QString> translateEnded(const QString& text) {
  if (auto translated = translateMessage(text)) return translated;
  if (text.endsWith('.'))
    if (auto translated = translateMessage(text.chopped(1))) return *translated + '.';
  return std::nullopt;
}

// A line longer than this is no message of the core (a program's whole output, say): left as it is.
constexpr qsizetype kLongestMessage = 4096;

QString translateLine(const QString& line) {
  if (line.size() > kLongestMessage) return line;
  if (auto translated = translateEnded(line)) return *translated;
  // A message behind the name of the file or the folder it concerns.
  for (qsizetype colon = line.indexOf(QLatin1String(": ")); colon > 0;
       colon = line.indexOf(QLatin1String(": "), colon + 1))
    if (auto translated = translateEnded(line.mid(colon + 2))) return line.left(colon + 2) + *translated;
  return line;
}

}  // namespace

bool installTranslations(const QLocale& locale) {
  removeTranslations();
  Installed& current = installed();
  auto own = std::make_unique<QTranslator>();
  if (!own->load(locale, QStringLiteral("velnor"), QStringLiteral("_"), QStringLiteral(":/i18n"))) return false;
  QCoreApplication::installTranslator(own.get());
  current.own = std::move(own);
  // Qt's own is a separate package; without it the standard buttons stay in English.
  auto qt = std::make_unique<QTranslator>();
  if (qt->load(locale, QStringLiteral("qtbase"), QStringLiteral("_"),
               QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
    QCoreApplication::installTranslator(qt.get());
    current.fileKinds = std::make_unique<FileKindTranslator>(*qt);
    QCoreApplication::installTranslator(current.fileKinds.get());
    current.qt = std::move(qt);
  }
  return true;
}

void removeTranslations() {
  Installed& current = installed();
  for (std::unique_ptr<QTranslator>* translator : {&current.fileKinds, &current.qt, &current.own}) {
    if (*translator) QCoreApplication::removeTranslator(translator->get());
    translator->reset();
  }
}

QString translationLanguage() {
  const Installed& current = installed();
  return current.own ? current.own->language() : QString();
}

QString translateCoreMessage(const QString& text) {
  QStringList lines = text.split('\n');
  for (QString& line : lines) line = translateLine(line);
  return lines.join('\n');
}

}  // namespace velnor
