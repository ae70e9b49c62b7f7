// Every caption of every page and window shown in full, in English and in Brazilian Portuguese:
// labels, buttons, check boxes, group titles and table headers, at the windows' designed sizes.
#include <QAbstractButton>
#include <QCheckBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QStyle>
#include <QTabWidget>

#include "core/common/sha256.h"
#include "core/project/project.h"
#include "core/project/projectfiles.h"
#include "core/relations/relations.h"
#include "platform/translations.h"
#include "ui/project/curatorwindow.h"
#include "ui/project/projectnavigator.h"
#include "ui/structuring/structuringpage.h"
#include "windowfixture.h"

namespace velnor {
namespace {

// A caption that does not fit: where, what, the room it needs and the room it has.
struct Misfit {
  // The window's name and the widget's, joined by a slash; a header adds # and the section number.
  QString where;
  QString caption;
  // Both in pixels. They are widths, except for a label with word wrap, where they are heights.
  int needed, room;
};

// One row for each misfit, used as the failure message. Where and caption go into a single arg
// call so that a %2 inside the first is not replaced by the second.
std::string tableOf(const std::vector<Misfit>& misfits) {
  std::string table;
  for (const Misfit& m : misfits)
    table +=
        QString("  %1 | \"%2\" | needs %3 | has %4\n").arg(m.where, m.caption).arg(m.needed).arg(m.room).toStdString();
  return table;
}

// The width a widget shows of itself: its own, or less where its parent cuts it off.
int shownWidth(const QWidget& widget, const QRect& contents) {
  // The contents' left edge lies at x plus contents.left() in the parent, and what remains up to
  // the parent's right edge is all that can show. A widget 100 wide at x 300 in a parent 350 wide
  // shows 50. A window is left out because its x is a position on the screen.
  int width = contents.width();
  if (const QWidget* parent = widget.parentWidget(); parent && !widget.isWindow())
    width = std::min(width, parent->width() - widget.x() - contents.left());
  return width;
}

// Falls back to the class name, so that a widget without an object name can still be found from
// the failure message.
QString nameOf(const QWidget& widget) {
  return widget.window()->objectName() + '/' +
         (widget.objectName().isEmpty() ? QString(widget.metaObject()->className()) : widget.objectName());
}

// The captions shown in the window that do not fit their widget or header section.
void misfitsIn(const QWidget& window, std::vector<Misfit>& misfits) {
  for (const QWidget* widget : window.findChildren<QWidget*>()) {
    // Visibility is judged relative to the window, so pages behind the current tab are skipped and
    // the caller has to bring each one to the front. The qt_ names belong to helper widgets that
    // Qt makes for itself.
    if (!widget->isVisibleTo(&window) || widget->objectName().startsWith(QLatin1String("qt_"))) continue;
    const QFontMetrics metrics = widget->fontMetrics();
    const QStyle* style = widget->style();
    // A caption that needs exactly the room it has counts as fitting.
    const auto add = [&](const QString& caption, int needed, int room) {
      if (needed > room) misfits.push_back({nameOf(*widget), caption, needed, room});
    };
    if (const auto* label = qobject_cast<const QLabel*>(widget)) {
      // The markup of rich text would be measured as if it were shown, so these labels are passed
      // over.
      if (label->text().isEmpty() || label->textFormat() == Qt::RichText || Qt::mightBeRichText(label->text()))
        continue;
      // Only a label with a buddy treats & as a shortcut mark; elsewhere it is shown as it is. The
      // pattern drops each & that no other & follows: "&Open" becomes "Open" and "A && B" becomes
      // "A & B".
      const QString shown =
          label->buddy() ? QString(label->text()).remove(QRegularExpression("&(?!&)")) : label->text();
      const QRect contents = label->contentsRect();
      if (label->wordWrap()) {
        // Wrapped text adapts to the width, so what can run out is the height.
        add(shown, label->heightForWidth(label->width()), label->height());
      } else {
        // Line breaks in the caption start new lines, so the longest line decides rather than the
        // whole text.
        int widest = 0;
        for (const QString& line : shown.split('\n')) widest = std::max(widest, metrics.horizontalAdvance(line));
        add(shown, widest, shownWidth(*label, contents));
      }
    } else if (const auto* box = qobject_cast<const QCheckBox*>(widget)) {
      // QCheckBox is also a QAbstractButton, so this branch has to come before the one for
      // buttons, which would leave out the indicator and its spacing.
      const QString shown = QString(box->text()).remove('&');
      add(shown,
          metrics.horizontalAdvance(shown) + style->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, box) +
              style->pixelMetric(QStyle::PM_CheckBoxLabelSpacing, nullptr, box),
          shownWidth(*box, box->rect()));
    } else if (const auto* button = qobject_cast<const QAbstractButton*>(widget)) {
      // A button without text, such as one with only an icon, has no caption to cut.
      if (button->text().isEmpty()) continue;
      const QString shown = QString(button->text()).remove('&');
      add(shown, metrics.horizontalAdvance(shown) + 8, shownWidth(*button, button->rect()));
    } else if (const auto* group = qobject_cast<const QGroupBox*>(widget)) {
      add(group->title(), metrics.horizontalAdvance(QString(group->title()).remove('&')) + 16,
          shownWidth(*group, group->rect()));
    } else if (const auto* header = qobject_cast<const QHeaderView*>(widget)) {
      // Only column titles are checked. Without a model there are no titles to ask for.
      if (header->orientation() != Qt::Horizontal || !header->model()) continue;
      const int margin = 2 * style->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
      // The sort mark's width is asked of each section, whichever one the table is sorted by at
      // the moment.
      const int mark =
          header->isSortIndicatorShown() ? style->pixelMetric(QStyle::PM_HeaderMarkSize, nullptr, header) : 0;
      for (int section = 0; section < header->count(); ++section) {
        // A hidden section has size 0 and would be reported although nobody sees it.
        if (header->isSectionHidden(section)) continue;
        const QString title = header->model()->headerData(section, Qt::Horizontal).toString();
        const QFontMetrics bold(header->font());
        const int needed = bold.horizontalAdvance(title) + margin + mark;
        // Does not go through add, because the section number has to become part of the name.
        if (needed > header->sectionSize(section))
          misfits.push_back(
              {nameOf(*header) + '#' + QString::number(section), title, needed, header->sectionSize(section)});
      }
    } else if (const auto* field = qobject_cast<const QLineEdit*>(widget); field && field->text().isEmpty()) {
      // The placeholder shows only while the field is empty, which the branch's condition has made
      // sure of.
      if (!field->placeholderText().isEmpty())
        add(field->placeholderText(), metrics.horizontalAdvance(field->placeholderText()) + 8,
            shownWidth(*field, field->rect()));
    }
  }
}

class CaptionFitTest : public testing::WindowTest {
 protected:
  // Set by writeProject; the file dialogs are answered with this path, so writeProject has to run
  // first.
  std::string projectFile;

  // A project of one cluster whose two texts judges ana and rui finished.
  void writeProject() {
    Project project;
    project.name = "Chuvas";
    project.relationTypes = {"Elaboration", "Summary"};
    project.clusters = {{"c1", {}}};
    std::filesystem::create_directories(folder.file("corpus/c1/relations"));
    for (const auto& [name, text] : {std::pair{"a.seg", "O gato dorme.\r\nA casa caiu.\r\n"},
                                     std::pair{"b.seg", "Os gatos dormem.\r\nA casa caiu ontem.\r\n"}}) {
      folder.write(std::string("corpus/c1/") + name, text);
      // The hash is taken from the same bytes that were written to the file, so the project's
      // record agrees with the text on disk.
      project.clusters[0].documents.push_back({name, sha256Hex(text)});
    }
    projectFile = folder.write("corpus/velnor-project.json", projectFileText(project));
    for (const char* judge : {"ana", "rui"}) {
      // The judges differ on purpose: ana relates segment 1 to segment 1, rui to segment 2.
      folder.write(std::string("corpus/c1/relations/") + judge + ".qor",
                   RelationRecord({"a.seg", "1", "b.seg", judge[0] == 'a' ? "1" : "2"}, "Elaboration", judge) + "\r\n");
      folder.write(std::string("corpus/c1/relations/") + judge + ".progress.json",
                   progressFileText({{{"a.seg", "b.seg"}}}));
    }
  }
  // The navigator or another window may have become active in the meantime. The main window is
  // activated first because a widget gets the keyboard focus only in the active window.
  void keyInPage(Qt::Key key, Qt::KeyboardModifiers modifiers = {}) {
    QApplication::setActiveWindow(window.get());
    memo("Memo1")->setFocus();
    QTest::keyClick(memo("Memo1"), key, modifiers);
  }

  // Every page and window in the language installed: the main window's pages, the project
  // navigator with a pair open, the pair review, the curator's queue, the type chooser.
  std::vector<Misfit> misfitsEverywhere() {
    // A window built before a language change may keep its old captions, so each call destroys the
    // last one and builds anew.
    window.reset();
    start();
    window->show();
    writeProject();
    std::vector<Misfit> misfits;
    auto* tabs = control<QTabWidget>("TabbedNotebook1");
    for (int tab = 0; tab < tabs->count(); ++tab) {
      tabs->setCurrentIndex(tab);
      misfitsIn(*window, misfits);
    }
    // The answers must be waiting before the key is pressed, because the dialogs come up while the
    // key is handled.
    platform.answerDialog(QString::fromStdString(projectFile));
    platform.textAnswers = {QString("ana")};
    keyInPage(Qt::Key_O, Qt::ControlModifier | Qt::ShiftModifier);
    auto* page = window->findChild<StructuringPage*>();
    EXPECT_TRUE(page->navigator());
    // ASSERT cannot be used in a function that returns a value, so an EXPECT and an early return
    // stand in for it.
    if (!page->navigator()) return misfits;
    auto* pairs = testing::child<QAbstractItemView>(*page->navigator(), "projectPairs");
    // The review opened with F2 and the type chooser after it need an open pair, so the first one
    // is chosen and opened here.
    pairs->setCurrentIndex(pairs->model()->index(0, 0));
    QTest::keyClick(pairs, Qt::Key_Return);
    misfitsIn(*page->navigator(), misfits);
    keyInPage(Qt::Key_F2);
    QWidget* review = window->findChild<QWidget*>("PairReview");
    EXPECT_TRUE(review && review->isVisible());
    if (review) {
      review->resize(1100, 680);  // as designed, whatever room the screen left it
      misfitsIn(*review, misfits);
    }
    keyInPage(Qt::Key_T, Qt::ControlModifier);
    // There may be several choosers with this name; just those on view are measured.
    for (QWidget* chooser : window->findChildren<QWidget*>("typeChooser"))
      if (chooser->isVisible()) misfitsIn(*chooser, misfits);
    // The curator's window asks again for a file and a name, so both answers are set anew.
    platform.answerDialog(QString::fromStdString(projectFile));
    platform.textAnswers = {QString("cur")};
    keyInPage(Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_TRUE(page->curator());
    if (page->curator()) {
      page->curator()->resize(720, 640);
      misfitsIn(*page->curator(), misfits);
    }
    return misfits;
  }
};

TEST_F(CaptionFitTest, EveryCaptionFitsInEnglishAndInPortuguese) {
  {
    // Measured before any translation is installed, so the captions are those of the source text.
    const std::vector<Misfit> english = misfitsEverywhere();
    EXPECT_TRUE(english.empty()) << "English:\n" << tableOf(english);
  }
  ASSERT_TRUE(installTranslations(QLocale(QStringLiteral("pt_BR"))));
  const std::vector<Misfit> portuguese = misfitsEverywhere();
  // Translations apply to the whole application. They are removed before the result is checked, so
  // the tests that follow see English again.
  removeTranslations();
  EXPECT_TRUE(portuguese.empty()) << "Portuguese:\n" << tableOf(portuguese);
}

}  // namespace
}  // namespace velnor
