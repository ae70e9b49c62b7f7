// The window's languages: English exactly as designed under every locale without a translation,
// Brazilian Portuguese under pt_BR with the records and files unchanged, and a translation source
// whose entries keep the placeholders, mnemonics and edges of their English.
#include <QAbstractButton>
#include <QFile>
#include <QFileDialog>
#include <QFileIconProvider>
#include <QFileSystemModel>
#include <QGroupBox>
#include <QLibraryInfo>
#include <QRegularExpression>
#include <QTabWidget>
#include <QXmlStreamReader>
#include <algorithm>
#include <limits>
#include <map>

#include "platform/translations.h"
#include "windowfixture.h"

namespace velnor {
namespace {

// The translations a test installs, removed again however it ends.
class Language {
 public:
  explicit Language(const char* locale) : m_found(installTranslations(QLocale(QString::fromLatin1(locale)))) {}
  ~Language() { removeTranslations(); }
  bool found() const { return m_found; }

 private:
  bool m_found;
};

// Every caption, tooltip and list item the window shows, by control name.
std::map<QString, QString> captionsOf(const QWidget& window) {
  std::map<QString, QString> captions;
  captions["window"] = window.windowTitle();
  for (const QWidget* widget : window.findChildren<QWidget*>()) {
    const QString name = widget->objectName();
    if (name.isEmpty() || name.startsWith(QLatin1String("qt_"))) continue;
    if (!widget->toolTip().isEmpty()) captions[name + "#tooltip"] = widget->toolTip();
    if (const auto* button = qobject_cast<const QAbstractButton*>(widget)) captions[name] = button->text();
    if (const auto* label = qobject_cast<const QLabel*>(widget)) captions[name] = label->text();
    if (const auto* group = qobject_cast<const QGroupBox*>(widget)) captions[name] = group->title();
    if (const auto* tabs = qobject_cast<const QTabWidget*>(widget))
      for (int k = 0; k < tabs->count(); ++k) captions[name + '/' + QString::number(k)] = tabs->tabText(k);
    if (const auto* box = qobject_cast<const QComboBox*>(widget))
      for (int k = 0; k < box->count(); ++k) captions[name + '/' + QString::number(k)] = box->itemText(k);
  }
  return captions;
}

class TranslationTest : public testing::WindowTest {
 protected:
  std::map<QString, QString> freshWindowCaptions() {
    window.reset();
    start();
    return captionsOf(*window);
  }
};

TEST_F(TranslationTest, LocalesWithoutATranslationKeepTheDesignedEnglish) {
  const std::map<QString, QString> designed = freshWindowCaptions();
  ASSERT_EQ(designed.at("BitBtn1"), "Include");
  for (const char* locale : {"C", "en_US", "en_GB", "de_DE", "fr_FR", "es_ES"}) {
    SCOPED_TRACE(locale);
    Language language(locale);
    EXPECT_FALSE(language.found());
    EXPECT_EQ(freshWindowCaptions(), designed);
    // Qt's own translation stays out too: German or French buttons in an English window would be
    // no design at all (Qt ships these languages where its translations are installed).
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "&Yes"), "&Yes");
    EXPECT_EQ(translateCoreMessage("File not found.\n/tmp/one.seg"), "File not found.\n/tmp/one.seg");
  }
}

TEST_F(TranslationTest, BrazilianPortugueseTranslatesCaptionsAndMessagesButNotTheRecords) {
  Language language("pt_BR");
  ASSERT_TRUE(language.found());
  start();
  window->show();
  EXPECT_EQ(text("BitBtn1"), "Incluir");
  EXPECT_EQ(text("Button4"), "Abrir texto 2");  // captioned by the code, not by the form
  EXPECT_EQ(control<QGroupBox>("GroupBox2")->title(), " Segmentação automática ");

  // A message of the window's own, through the window to the message box.
  const QString relations =
      QString::fromStdString(folder.write("broken.qor", "\xEF\xBB\xBFline one\r\nbad \xE9 byte\r\n"));
  openWith("Button14", relations);
  ASSERT_EQ(platform.messages.size(), 1u);
  EXPECT_EQ(platform.messages[0].text, relations +
                                           " começa como UTF-8, mas contém bytes que não são UTF-8 a partir "
                                           "da linha 2. Eles aparecem como \uFFFD, e ao salvar esse caractere "
                                           "é gravado no lugar deles.");

  // The record is the file format's, whatever the language of the window.
  openWith("Button3", QString::fromStdString(folder.write("one.seg", "a\r\nb\r\n")));
  openWith("Button4", QString::fromStdString(folder.write("two.seg", "c\r\nd\r\n")));
  list("ComboBox1")->setEditText("2 - 1");
  list("ComboBox3")->setEditText("Elaboration");
  list("ComboBox4")->setCurrentIndex(0);
  edit("Edit3")->setText("Ana");
  click("BitBtn1");
  EXPECT_EQ(bytesOf("Memo4").substr(bytesOf("Memo4").find("<R ")),
            "<R SDID=\"one.seg\" SSENT=\"2\" TDID=\"two.seg\" TSENT=\"1\">\r\n"
            "<RELATION TYPE=\"Elaboration\" JUDGE=\"Ana\"/>\r\n</R>\r\n");

  // Qt's standard buttons follow, where Qt's translations are installed.
  if (QFile::exists(QLibraryInfo::path(QLibraryInfo::TranslationsPath) + "/qtbase_pt_BR.qm")) {
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "&Yes"), "&Sim");
  }
}

// Qt's own file dialog, the one the window opens, speaks Portuguese too: its buttons and
// captions, and the kind "Folder" it lists, which Qt's translations hold under another name (the
// kinds of files are the MIME database's, in the system's language).
TEST(QtTranslation, TheFileDialogIsInPortuguese) {
  ASSERT_TRUE(QFile::exists(QLibraryInfo::path(QLibraryInfo::TranslationsPath) + "/qtbase_pt_BR.qm"))
      << "Qt's translations (Debian's qt6-translations-l10n, see scripts/deps.sh) are not installed";
  testing::TempFolder folder;
  std::filesystem::create_directories(folder.file("pasta"));
  const QFileInfo directory(QString::fromStdString(folder.file("pasta")));
  const QFileIconProvider kinds;
  {
    Language language("pt_BR");
    ASSERT_TRUE(language.found());
    EXPECT_EQ(QCoreApplication::translate("QFileDialog", "&Open"), "&Abrir");
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), "Cancelar");
    EXPECT_EQ(kinds.type(directory), "Pasta");
    // In the dialog itself, as the window sets it up.
    QFileDialog dialog(nullptr, QString(), QString::fromStdString(folder.path()));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    auto* model = dialog.findChild<QFileSystemModel*>();
    ASSERT_TRUE(model);
    EXPECT_EQ(model->headerData(2, Qt::Horizontal).toString(), "Tipo");
    QTRY_COMPARE(model->index(directory.absoluteFilePath(), 2).data().toString(), QString("Pasta"));
  }
  // Gone with the translation.
  EXPECT_EQ(kinds.type(directory), "Folder");
}

// The core's messages arrive in English; the box shows their fixed text translated, with the
// names and numbers they hold, and leaves every other line alone.
TEST(CoreMessages, FixedMessagesAreTranslatedWithWhatTheyHold) {
  Language language("pt_BR");
  ASSERT_TRUE(language.found());
  const struct {
    const char* english;
    const char* portuguese;
  } cases[] = {
      {"File not found.\n/tmp/a b.seg", "Arquivo não encontrado.\n/tmp/a b.seg"},
      {"I/O error 5.", "Erro de E/S 5."},
      {"/res/stoplist.txt: Disk full.", "/res/stoplist.txt: Disco cheio."},
      {"'0,x' is not a valid floating point value.", "'0,x' não é um valor de ponto flutuante válido."},
      {"Segment pairs (3 out of 12)", "Pares de segmentos (3 de 12)"},
      {"cluster greve holds one text only (a.seg): a cluster needs two texts or more.",
       "a coleção greve contém um só texto (a.seg): uma coleção precisa de dois textos ou mais."},
      {"Error: some text of the window's own\nFile not found",
       "Error: some text of the window's own\nArquivo não encontrado"},
      {"File not found, or so", "File not found, or so"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(translateCoreMessage(QString::fromUtf8(c.english)), QString::fromUtf8(c.portuguese));
}

// A caption the window shows in full in English is shown in full in Portuguese: the controls
// keep their designed sizes, so a longer translation would be cut off.
TEST_F(TranslationTest, PortugueseCaptionsFitWhereTheEnglishOnesDo) {
  struct Fit {
    int excess;  // pixels beyond the control's width; not above 0 when the caption fits
    QString caption;
  };
  const auto fitOf = [](const QWidget& widget) -> std::optional<Fit> {
    const QFontMetrics metrics = widget.fontMetrics();
    if (const auto* button = qobject_cast<const QAbstractButton*>(&widget)) {
      const QString shown = QString(button->text()).remove('&');
      return Fit{metrics.horizontalAdvance(shown) + 8 - button->width(), shown};
    }
    if (const auto* label = qobject_cast<const QLabel*>(&widget); label && !label->wordWrap())
      return Fit{metrics.horizontalAdvance(label->text()) - label->width(), label->text()};
    if (const auto* group = qobject_cast<const QGroupBox*>(&widget))
      return Fit{metrics.horizontalAdvance(group->title()) + 16 - group->width(), group->title()};
    if (const auto* box = qobject_cast<const QComboBox*>(&widget); box && box->count() > 0) {
      // The list's items show in the box beside its arrow.
      Fit widest{std::numeric_limits<int>::min(), {}};
      for (int k = 0; k < box->count(); ++k)
        if (const int excess = metrics.horizontalAdvance(box->itemText(k)) + 24 - box->width(); excess > widest.excess)
          widest = {excess, box->itemText(k)};
      return widest;
    }
    return std::nullopt;
  };
  const auto measure = [&](const QWidget& root) {
    std::map<QString, Fit> fits;
    for (const QWidget* widget : root.findChildren<QWidget*>())
      if (const std::optional<Fit> fit = fitOf(*widget); fit && !widget->objectName().isEmpty())
        fits.emplace(widget->objectName(), *fit);
    return fits;
  };
  start();
  const std::map<QString, Fit> english = measure(*window);
  ASSERT_GT(english.size(), 20u);
  window.reset();
  Language language("pt_BR");
  start();
  for (const auto& [name, fit] : measure(*window)) {
    if (english.count(name) && english.at(name).excess <= 0) {
      EXPECT_LE(fit.excess, 0) << name.toStdString() << ": \"" << fit.caption.toStdString() << "\"";
    }
  }
}

// What lrelease cannot see: a translation that drops a placeholder, the mnemonic letter or the
// spaces at its edges, or that breaks into another number of lines.
TEST(TranslationSource, EveryTranslationKeepsTheShapeOfItsEnglish) {
  QFile file(QStringLiteral(VELNOR_TRANSLATION_SOURCE));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << VELNOR_TRANSLATION_SOURCE;
  QXmlStreamReader xml(&file);
  QString context, source;
  int messages = 0;
  const QRegularExpression placeholder(QStringLiteral("%\\d"));
  const auto placeholders = [&](const QString& text) {
    QStringList found;
    for (const QRegularExpressionMatch& m : placeholder.globalMatch(text)) found << m.captured();
    found.sort();
    return found;
  };
  const auto hasMnemonic = [](const QString& text) { return QString(text).remove("&&").contains('&'); };
  const auto edges = [](const QString& text) {
    const qsizetype start = text.size() - QString(text).remove(QRegularExpression("^\\s+")).size();
    const qsizetype end = text.size() - QString(text).remove(QRegularExpression("\\s+$")).size();
    return std::pair{start, end};
  };
  while (!xml.atEnd()) {
    if (xml.readNext() != QXmlStreamReader::StartElement) continue;
    if (xml.name() == QLatin1String("name")) {
      context = xml.readElementText();
    } else if (xml.name() == QLatin1String("source")) {
      source = xml.readElementText();
    } else if (xml.name() == QLatin1String("translation")) {
      const bool gone = xml.attributes().value("type") == QLatin1String("vanished") ||
                        xml.attributes().value("type") == QLatin1String("obsolete");
      const QString translation = xml.readElementText();
      if (gone) continue;
      ++messages;
      SCOPED_TRACE((context + ": " + source).toStdString());
      EXPECT_FALSE(translation.isEmpty());
      EXPECT_EQ(placeholders(translation), placeholders(source));
      EXPECT_EQ(hasMnemonic(translation), hasMnemonic(source));
      EXPECT_EQ(edges(translation), edges(source));
      EXPECT_EQ(translation.count('\n'), source.count('\n'));
    }
  }
  EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
  EXPECT_GT(messages, 50);
}

}  // namespace
}  // namespace velnor
