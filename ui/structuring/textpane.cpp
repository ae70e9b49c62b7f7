/*
 * Renders a segment table as numbered plain text, one text block per segment, so segment n is
 * block n - 1 and can be highlighted by number alone. That mapping holds only while no segment
 * contains a line break. The buttons merely emit signals; opening and clearing are left to whoever
 * receives them.
 */
#include "ui/structuring/textpane.h"

#include <QTextBlock>

#include "core/text/segmenttable.h"
#include "platform/textcodec.h"
#include "ui_textpane.h"

namespace velnor {

namespace {

// The most bytes of one segment the view shows.
constexpr std::size_t kLongestShownSegment = 20000;

// A pale yellow with black text on it, readable under a light palette and a dark one alike.
const QColor kHighlightColour(255, 236, 140);

struct PaneNames {
  const char* caption;
  const char* pathField;
  const char* openButton;
  const char* clearButton;
  const char* view;
  const char* captionText;
  const char* openText;
};

// The captions are only marked for translation here; setTextNumber() translates them through tr(),
// whose context must match the one named in the macro.
constexpr PaneNames kPaneNames[] = {
    {"Label2", "Edit4", "Button3", "Button5", "Memo1", QT_TRANSLATE_NOOP("velnor::TextPane", "Text 1"),
     QT_TRANSLATE_NOOP("velnor::TextPane", "Open Text 1")},
    {"Label3", "Edit5", "Button4", "Button6", "Memo2", QT_TRANSLATE_NOOP("velnor::TextPane", "Text 2"),
     QT_TRANSLATE_NOOP("velnor::TextPane", "Open Text 2")},
};

}  // namespace

TextPane::TextPane(QWidget* parent) : QWidget(parent), m_ui(std::make_unique<Ui::TextPane>()) {
  m_ui->setupUi(this);
  QPalette palette = m_ui->pathField->palette();
  palette.setColor(QPalette::Base, palette.color(QPalette::Button));
  m_ui->pathField->setPalette(palette);
  connect(m_ui->openButton, &QPushButton::clicked, this, &TextPane::openRequested);
  connect(m_ui->clearButton, &QPushButton::clicked, this, &TextPane::clearRequested);
  setTextNumber(1);
}

// Defined here because the unique_ptr needs the complete Ui::TextPane to delete it.
TextPane::~TextPane() = default;

void TextPane::setTextNumber(int k) {
  // Any k other than 1 selects the names of text 2.
  const PaneNames& names = kPaneNames[k == 1 ? 0 : 1];
  m_ui->caption->setObjectName(names.caption);
  m_ui->pathField->setObjectName(names.pathField);
  m_ui->openButton->setObjectName(names.openButton);
  m_ui->clearButton->setObjectName(names.clearButton);
  m_ui->view->setObjectName(names.view);
  m_ui->caption->setText(tr(names.captionText));
  m_ui->caption->adjustSize();
  m_ui->openButton->setText(tr(names.openText));
}

QPlainTextEdit* TextPane::view() const { return m_ui->view; }

void TextPane::showPath(const QString& path) { m_ui->pathField->setText(path); }

void TextPane::clear() {
  m_ui->view->clear();
  m_ui->pathField->clear();
}

void TextPane::showSegments(const SegmentTable& segments, TextEncoding encoding) {
  QString text;
  for (int i = 1; i <= segments.count(); ++i) {
    // The break goes before each later segment, not after each one, so no empty block follows the
    // last.
    if (i > 1) text += QChar('\n');
    text += QStringLiteral("<%1> ").arg(i);
    // A segment far longer than any sentence (a text that was never segmented) is shown cut:
    // laying out megabytes on one line would hold the window for seconds. The pass and the
    // report read the whole segment.
    const std::string& segment = segments[i];
    if (segment.size() <= kLongestShownSegment) {
      text += toQString(segment, encoding);
    } else {
      // Steps back over UTF-8 continuation bytes so that no character is split. If a three-byte
      // character starts at byte 19999, cut drops from 20000 to 19999 and the whole character is
      // left out; a segment of 20500 bytes then reports 501 more.
      std::size_t cut = kLongestShownSegment;
      while (cut > 0 && isUtf8(encoding) && (static_cast<unsigned char>(segment[cut]) & 0xC0) == 0x80) --cut;
      text += toQString(std::string_view(segment).substr(0, cut), encoding);
      text += tr(" [... %1 more bytes not shown]").arg(segment.size() - cut);
    }
  }
  m_ui->view->setExtraSelections({});
  m_ui->view->setPlainText(text);
}

// Segment 3 is block 2. For 0 or a number past the end the list stays empty, which removes the old
// highlight without scrolling.
void TextPane::highlightSegment(int n) {
  QPlainTextEdit* view = m_ui->view;
  QList<QTextEdit::ExtraSelection> selections;
  const QTextBlock block = n > 0 ? view->document()->findBlockByNumber(n - 1) : QTextBlock();
  if (block.isValid()) {
    QTextEdit::ExtraSelection selection;
    selection.format.setBackground(kHighlightColour);
    selection.format.setForeground(QColor(Qt::black));
    selection.format.setProperty(QTextFormat::FullWidthSelection, true);
    selection.cursor = QTextCursor(block);
    // Selecting to the block's end extends the full-width background over every wrapped line, not
    // just the first.
    selection.cursor.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
    selections << selection;
    // A cursor without a selection keeps the selection colour off the highlight and gives
    // centerCursor() its target.
    view->setTextCursor(QTextCursor(block));
    view->centerCursor();
  }
  view->setExtraSelections(selections);
}

}  // namespace velnor
