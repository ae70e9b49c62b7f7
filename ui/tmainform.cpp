/*
 * Builds the main window with its segmentation and structuring pages and runs what the judge does
 * on them. Button clicks pass through runHandler, which shows a failure in a message box. Once
 * both texts are loaded into m_state, their candidate pairs fill ComboBox1 and a report is
 * written; choosing a pair marks its segments in both views, and including a relation appends a
 * record to Memo4. m_state also carries the threshold, the loaded flags and RelationsModified,
 * which decides whether closing asks about saving.
 */
#include "ui/tmainform.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFileInfo>
#include <QFocusEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTabWidget>
#include <QTextBlock>

#include "core/cp1252.h"
#include "core/errors.h"
#include "core/relations.h"
#include "core/report.h"
#include "core/startup.h"
#include "core/texts.h"
#include "core/threshold.h"
#include "platform/textcodec.h"
#include "ui/completingcombobox.h"
#include "ui/paircombobox.h"
#include "ui/textboxfile.h"

namespace velnor {

namespace {

// Names and places a control and hands it back in its own type, so that creating and assigning fit
// in one expression. No layout manages the controls: the pixel coordinates count from the parent's
// corner.
template <typename T>
T* place(T* widget, const char* name, int x, int y, int w, int h) {
  widget->setObjectName(QString::fromLatin1(name));
  widget->setGeometry(x, y, w, h);
  return widget;
}

// The label takes the size of its caption here, once. Code that changes the caption later must
// call adjustSize again, as ClearText and FindCandidatePairs do for Label5.
QLabel* label(QWidget* parent, const char* name, const QString& caption, int x, int y) {
  auto* l = new QLabel(caption, parent);
  l->setObjectName(QString::fromLatin1(name));
  l->move(x, y);
  l->adjustSize();
  return l;
}

QPushButton* button(QWidget* parent, const char* name, const QString& caption, int x, int y, int w, int h) {
  return place(new QPushButton(caption, parent), name, x, y, w, h);
}

// Tab leaves the box instead of typing a tab. Lines wrap at the box's width, so no horizontal
// scroll bar is wanted; Memo4 reverses both for its records.
QPlainTextEdit* memo(QWidget* parent, const char* name, int x, int y, int w, int h) {
  auto* m = place(new QPlainTextEdit(parent), name, x, y, w, h);
  m->setTabChangesFocus(true);
  m->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  m->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  m->setLineWrapMode(QPlainTextEdit::WidgetWidth);
  return m;
}

void setBaseColour(QWidget* widget, const QColor& colour) {
  QPalette palette = widget->palette();
  palette.setColor(QPalette::Base, colour);
  widget->setPalette(palette);
}

// A red arrow pointing down, outlined in black: a thin shaft from the top edge to the middle,
// then a wide head narrowing to a point at the bottom edge.
QPixmap arrowGlyph(const QColor& fill, const QColor& outline) {
  QPixmap pixmap(16, 16);
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing, false);
  QPainterPath arrow;
  // Coordinates ending in .5 lie on pixel centres, so that the one-pixel outline falls on whole
  // pixels of the 16 by 16 square without antialiasing.
  arrow.moveTo(6.5, 0.5);
  arrow.lineTo(9.5, 0.5);
  arrow.lineTo(9.5, 7.5);
  arrow.lineTo(14.5, 7.5);
  arrow.lineTo(8, 15.5);
  arrow.lineTo(1.5, 7.5);
  arrow.lineTo(6.5, 7.5);
  arrow.closeSubpath();
  painter.setPen(QPen(outline, 1));
  painter.setBrush(fill);
  painter.drawPath(arrow);
  return pixmap;
}

QIcon includeGlyph() {
  QIcon icon(arrowGlyph(QColor(220, 0, 0), Qt::black));
  // Without a picture for the disabled state Qt would derive one by itself from the red arrow.
  icon.addPixmap(arrowGlyph(Qt::white, QColor(128, 128, 128)), QIcon::Disabled);
  return icon;
}

}  // namespace

QString applicationTitleFor(const QString& executablePath) {
  QString name = QFileInfo(executablePath).fileName();
  // Cut at the first dot, not the last: VELNOR.v2.exe becomes VELNOR and then Velnor. The first
  // letter keeps its case, and a name without a dot is used whole.
  const qsizetype dot = name.indexOf('.');
  if (dot >= 0) name.truncate(dot);
  return name.left(1) + name.mid(1).toLower();
}

QColor TMainForm::clAqua() { return QColor(0, 255, 255); }

// The light face of three-dimensional elements: between the button face and the window white.
QColor TMainForm::cl3DLight() const {
  const QColor face = QApplication::palette().color(QPalette::Button);
  const QColor base = QApplication::palette().color(QPalette::Base);
  // The midpoint of the two colours in each channel, rounded down: 240 and 255 give 247.
  return QColor((face.red() + base.red()) / 2, (face.green() + base.green()) / 2, (face.blue() + base.blue()) / 2);
}

// The order matters: the controls must exist before connectHandlers connects them, and Edit6 must
// hold its default threshold before FormCreate passes its text to RunStartUp. The texts set while
// the pages are built reach no handler of the window, since nothing is connected yet.
TMainForm::TMainForm(Platform& platform, QString applicationTitle, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint),
      m_platform(platform),
      m_applicationTitle(std::move(applicationTitle)) {
  setObjectName("MainForm");
  setWindowTitle("Velnor");
  // Where the design font is missing, a sans-serif face of the same metrics class stands in.
  QFont::insertSubstitutions("MS Sans Serif", {"Liberation Sans", "Arial", "Helvetica", "DejaVu Sans"});
  QFont font("MS Sans Serif");
  font.setStyleHint(QFont::SansSerif);
  font.setPointSize(8);
  setFont(font);
  setAutoFillBackground(true);
  QPalette windowPalette = palette();
  windowPalette.setColor(QPalette::Window, palette().color(QPalette::Button));
  setPalette(windowPalette);
  setFixedSize(854, 564);

  TabbedNotebook1 = place(new QTabWidget(this), "TabbedNotebook1", 0, 0, 854, 564);
  // Created without a parent; addTab below hands both pages to the tab widget, which then owns
  // them and their controls.
  segmentationPage = new QWidget;
  structuringPage = new QWidget;
  TabbedNotebook1->addTab(segmentationPage, "Text Segmentation");
  TabbedNotebook1->addTab(structuringPage, "QOR Structuring");
  buildSegmentationPage();
  buildStructuringPage();
  setTabOrder();
  TabbedNotebook1->setCurrentWidget(structuringPage);

  OpenDialog1 = {"OpenDialog1", FileDialogSettings::Mode::Open, {"*.txt", "*.*"}, {}, {}, 0};
  OpenDialog2 = {"OpenDialog2", FileDialogSettings::Mode::Open, {"*.seg", "*.txt", "*.*"}, {}, {}, 0};
  OpenDialog3 = {"OpenDialog3", FileDialogSettings::Mode::Open, {"*.qor", "*.*"}, {}, {}, 0};
  SaveDialog1 = {"SaveDialog1", FileDialogSettings::Mode::Save, {"*.seg", "*.txt", "*.*"}, "seg", {}, 0};
  SaveDialog2 = {"SaveDialog2", FileDialogSettings::Mode::Save, {"*.qor", "*.*"}, "qor", {}, 0};

  const int separator = unicodeToByte(m_platform.decimalSeparator().unicode());
  // A separator without a positive byte value is replaced by a full stop, so that the threshold's
  // text and its parsing agree on one character.
  m_decimalSeparator = separator > 0 ? static_cast<char>(separator) : '.';
  Edit6->setText(toQString(defaultThresholdText(m_decimalSeparator)));

  connectHandlers();
  FormCreate();

  if (QScreen* screen = QGuiApplication::primaryScreen()) {
    QRect area = screen->availableGeometry();
    move(area.center() - rect().center());
  }
}

TMainForm::~TMainForm() = default;

void TMainForm::buildSegmentationPage() {
  QWidget* page = segmentationPage;
  Label8 = label(page, "Label8",
                 "You may choose to segment the text automatically or not. If you decide to do it automatically, "
                 "you may still revise/correct it in the text box for manual segmentation.",
                 8, 16);
  GroupBox2 = place(new QGroupBox(" Automatic segmentation ", page), "GroupBox2", 8, 48, 833, 97);
  Label1 = label(GroupBox2, "Label1", "Select the file you want to segment", 16, 24);
  Edit1 = place(new QLineEdit(GroupBox2), "Edit1", 16, 40, 721, 21);
  Button1 = button(GroupBox2, "Button1", "Open", 742, 38, 75, 25);
  Button2 = button(GroupBox2, "Button2", "Segment file", 372, 64, 89, 25);

  GroupBox3 = place(new QGroupBox(" Manual segmentation ", page), "GroupBox3", 8, 152, 833, 377);
  Label4 = label(GroupBox3, "Label4", "Text you want to segment (put one sentence per line for segmenting it)", 16, 24);
  Memo3 = memo(GroupBox3, "Memo3", 16, 40, 801, 297);
  Button7 = button(GroupBox3, "Button7", "Open text", 16, 344, 75, 25);
  Button8 = button(GroupBox3, "Button8", "Save segmented text", 96, 344, 129, 25);
  Button10 = button(GroupBox3, "Button10", "Do not wrap lines", 630, 344, 107, 25);
  Button9 = button(GroupBox3, "Button9", "Clear", 742, 344, 75, 25);
}

void TMainForm::buildStructuringPage() {
  QWidget* page = structuringPage;
  Label9 = label(page, "Label9",
                 "Open the texts (already segmented) that you want to analyze and put the relations among their "
                 "segments using the box in the bottom. Do not forget to identify yourself.",
                 8, 16);
  Label2 = label(page, "Label2", "Text 1", 8, 56);
  Edit4 = place(new QLineEdit(page), "Edit4", 48, 48, 217, 21);
  Button3 = button(page, "Button3", "Open Text 1", 280, 48, 75, 22);
  Button5 = button(page, "Button5", "Clear", 360, 48, 57, 22);
  Memo1 = memo(page, "Memo1", 8, 72, 409, 249);
  Label3 = label(page, "Label3", "Text 2", 432, 56);
  Edit5 = place(new QLineEdit(page), "Edit5", 472, 48, 217, 21);
  Button4 = button(page, "Button4", "Open Text 2", 704, 48, 75, 22);
  Button6 = button(page, "Button6", "Clear", 784, 48, 57, 22);
  Memo2 = memo(page, "Memo2", 432, 72, 409, 249);
  // Coloured like the page, for the judge cannot type here: a path comes in through OpenText. It
  // is read back from these fields for the report and for the document names in a relation.
  for (QLineEdit* path : {Edit4, Edit5}) {
    path->setReadOnly(true);
    setBaseColour(path, palette().color(QPalette::Button));
  }
  Memo1->setReadOnly(true);
  Memo2->setReadOnly(true);

  GroupBox1 = place(new QGroupBox(" Select relations and their directionality among the segment pairs that you judge "
                                  "appropriate (you do not need to put relations among all segment pairs) ",
                                  page),
                    "GroupBox1", 8, 328, 833, 201);
  QWidget* box = GroupBox1;
  Label6 = label(box, "Label6", "Threshold", 16, 24);
  Edit6 = place(new QLineEdit(box), "Edit6", 16, 40, 49, 21);
  Label5 = label(box, "Label5", "Segment pairs", 96, 24);
  ComboBox1 = place(new PairComboBox(box), "ComboBox1", 96, 40, 185, 21);
  Label7 = label(box, "Label7", "QOR relation", 288, 24);
  ComboBox3 = place(new CompletingComboBox(box), "ComboBox3", 288, 40, 105, 21);
  Label12 = label(box, "Label12", "Directionality", 400, 24);
  ComboBox4 = place(new CompletingComboBox(box), "ComboBox4", 400, 40, 65, 21);
  // IncludeRelation passes the index of the chosen item, 0 to 2, to OrientRelation, so a change in
  // the order of these items changes what a record says.
  ComboBox4->addItems({"None", "-->", "<--"});
  ComboBox4->clearChosenItem();
  ComboBox4->setEditText({});
  BitBtn1 = button(box, "BitBtn1", "Include", 472, 38, 73, 25);
  BitBtn1->setIcon(includeGlyph());
  BitBtn1->setIconSize(QSize(16, 16));
  BitBtn1->setLayoutDirection(Qt::RightToLeft);  // the glyph stands right of the caption
  Label10 = label(box, "Label10", "New relation", 576, 24);
  Edit2 = place(new QLineEdit(box), "Edit2", 576, 40, 73, 21);
  Button11 = button(box, "Button11", "Add", 656, 38, 41, 25);
  Label13 = label(box, "Label13", "Your name", 744, 24);
  Edit3 = place(new QLineEdit(box), "Edit3", 736, 40, 81, 21);
  Label11 = label(box, "Label11",
                  "Relations that you included (you may also edit this text box directly if you wish)", 16, 72);
  Memo4 = memo(box, "Memo4", 16, 88, 737, 105);
  Memo4->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  Memo4->setLineWrapMode(QPlainTextEdit::NoWrap);
  Button14 = button(box, "Button14", "Open", 760, 88, 59, 25);
  Button12 = button(box, "Button12", "Save", 760, 128, 59, 25);
  Button13 = button(box, "Button13", "Clear", 760, 168, 59, 25);

  setBaseColour(Edit6, cl3DLight());
  setBaseColour(Edit2, cl3DLight());
  setBaseColour(Edit3, clAqua());
}

void TMainForm::setTabOrder() {
  const std::initializer_list<QWidget*> segmentation = {Edit1, Button1, Button2, Memo3, Button7, Button8, Button10, Button9};
  const std::initializer_list<QWidget*> structuring = {Edit4,     Button3,   Button5,  Memo1,    Edit5,    Button4,
                                                       Button6,   Memo2,     ComboBox1, ComboBox3, ComboBox4, BitBtn1,
                                                       Edit2,     Button11,  Edit3,    Memo4,    Button14, Button12,
                                                       Button13,  Edit6};
  for (const auto& chain : {segmentation, structuring}) {
    QWidget* previous = nullptr;
    for (QWidget* w : chain) {
      // Qualified because the member function of this name hides the static one of QWidget. A call
      // links just two controls, so a chain is built pair by pair, and the two pages stay separate
      // chains.
      if (previous) QWidget::setTabOrder(previous, w);
      previous = w;
    }
  }
}

void TMainForm::connectHandlers() {
  const std::pair<QPushButton*, std::function<void()>> clicks[] = {
      {Button1, [this] { Button1Click(); }},      {Button2, [this] { Button2Click(); }},
      {Button7, [this] { Button7Click(); }},      {Button8, [this] { Button8Click(); }},
      {Button9, [this] { Button9Click(); }},      {Button10, [this] { Button10Click(); }},
      {Button3, [this] { OpenText(1); }},         {Button4, [this] { OpenText(2); }},
      {Button5, [this] { ClearText(1); }},        {Button6, [this] { ClearText(2); }},
      {BitBtn1, [this] { IncludeRelation(); }},   {Button11, [this] { AddRelationType(); }},
      {Button14, [this] { OpenRelations(); }},    {Button12, [this] { SaveRelations(); }},
      {Button13, [this] { ClearRelations(); }},
  };
  // The table of clicks is gone when this function returns, so each connection keeps its own copy
  // of the handler.
  for (const auto& [button, handler] : clicks)
    connect(button, &QPushButton::clicked, this, [this, handler = handler] { runHandler(handler); });
  connect(Memo4, &QPlainTextEdit::textChanged, this, [this] { runHandler([this] { Memo4Change(); }); });
  connect(Edit3, &QLineEdit::textChanged, this, [this] { runHandler([this] { Edit3Change(); }); });
  // editTextChanged comes for a chosen pair as well as for a typed one, so the views follow both.
  connect(ComboBox1, &QComboBox::editTextChanged, this, [this](const QString& text) { showPair(text); });
  Edit6->installEventFilter(this);  // its exit is a focus-out event
}

// The event is only observed: it goes on to QWidget::eventFilter whatever Edit6Exit did, so the
// field still handles its loss of focus.
bool TMainForm::eventFilter(QObject* watched, QEvent* event) {
  if (watched == Edit6 && event->type() == QEvent::FocusOut) {
    // Leaving the field for another control; the window losing activation or a popup
    // opening is no exit.
    const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
    if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
      runHandler([this] { Edit6Exit(); });
  }
  return QWidget::eventFilter(watched, event);
}

// Qt does not support exceptions that leave a slot and pass through its event loop, so they stop
// here. The catch for std::exception must come last, for it would take std::bad_alloc too and hide
// the message meant for it.
void TMainForm::runHandler(const std::function<void()>& handler) {
  try {
    handler();
  } catch (const WindowFailure& failure) {
    reportFailure(failure.message);
  } catch (const Failure& failure) {
    reportFailure(toQString(failure.what()));
  } catch (const std::bad_alloc&) {
    reportFailure("Out of memory");
  } catch (const std::exception& error) {
    reportFailure(QString::fromLocal8Bit(error.what()));
  }
}

void TMainForm::reportFailure(QString message) {
  // The test for an empty message comes first, since back must not be called on an empty string.
  if (!message.isEmpty() && needsFullStop(message.back().unicode())) message += '.';
  m_platform.showMessage(this, m_applicationTitle, message, MessageIcon::Error);
}

void TMainForm::reportTableCut(const TableCut& cut) {
  m_platform.showMessage(
      this, m_applicationTitle,
      QString("The file %1 holds more than %2 lines. Only the first %2 were loaded; everything from line %3 on "
              "was left out.")
          .arg(fromOsPath(cut.fileName))
          .arg(SegmentTable::Capacity)
          .arg(cut.firstLineLeftOut),
      MessageIcon::Warning);
}

// Takes the settings by reference, because the chosen path and filter are stored in them for the
// next time. No value means that the judge chose nothing, and then neither the settings nor the
// current directory are changed here.
std::optional<QString> TMainForm::runFileDialog(FileDialogSettings& dialog) {
  std::optional<FileChoice> choice = m_platform.runFileDialog(this, dialog);
  if (!choice || choice->path.isEmpty()) return std::nullopt;
  QString path = choice->path;
  // In a save dialog a name without a dot gets the suffix: notes becomes notes.seg, while
  // notes.txt and v1.2 stay as typed.
  if (dialog.mode == FileDialogSettings::Mode::Save && !dialog.defaultSuffix.isEmpty() &&
      !QFileInfo(path).fileName().contains('.'))
    path += "." + dialog.defaultSuffix;
  dialog.lastPath = path;
  dialog.lastFilter = choice->filter;
  // FindCandidatePairs writes its report to the current directory, so this line also decides where
  // the report goes.
  m_platform.setCurrentDirectory(QFileInfo(path).absolutePath());
  return path;
}

void TMainForm::FormCreate() {
  // Taken before a file dialog can move the current directory; Button2Click later looks for the
  // segmenter here.
  m_state.StartDir = osPath(m_platform.currentDirectory());
  ComboBox1->setEditText({});
  ComboBox3->setEditText({});
  ComboBox4->setCurrentIndex(0);
  Edit3->setText({});

  StartUpResult result = RunStartUp(m_state, toBytes(Edit6->text()), m_decimalSeparator);
  for (const std::string& type : result.relationTypes) ComboBox3->addItem(toQString(type));
  // The first type is chosen only when the list is complete; otherwise the types that did come
  // through stay on offer with none chosen.
  if (result.relationTypesComplete && ComboBox3->count() > 0) {
    ComboBox3->setCurrentIndex(0);
  } else {
    ComboBox3->setCurrentIndex(-1);
    ComboBox3->setEditText({});
  }
  for (const TableCut& cut : result.cuts) reportTableCut(cut);
  // Start-up hands its failure back as a value, so it is shown here and the window still opens.
  if (result.failure) reportFailure(toQString(*result.failure));
}

namespace {

// A view shows each segment on a line of its own: "<n> segment".
QString viewDisplay(const SegmentTable& table) {
  QString text;
  // Entries is read from 1 on, so line n of the view holds segment n, which highlightLine relies
  // on. The break goes before each segment but the first, so no empty line follows the last.
  for (int i = 1; i <= table.count(); ++i) {
    if (i > 1) text += QChar('\n');
    text += QStringLiteral("<%1> ").arg(i);
    text += toQString(table.Entries[static_cast<std::size_t>(i)]);
  }
  return text;
}

void highlightLine(QPlainTextEdit* view, int number) {
  QList<QTextEdit::ExtraSelection> selections;
  // Blocks count from 0 and segments from 1, so segment 3 is block 2. Number 0, or a line that the
  // view does not have, leaves the block invalid, and the empty list of selections then takes the
  // old highlight away.
  QTextBlock block = number > 0 ? view->document()->findBlockByNumber(number - 1) : QTextBlock();
  if (block.isValid()) {
    QTextEdit::ExtraSelection selection;
    selection.format.setBackground(QColor(255, 236, 140));
    selection.format.setProperty(QTextFormat::FullWidthSelection, true);
    // The whole segment, every wrapped line of it.
    selection.cursor = QTextCursor(block);
    selection.cursor.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
    selections << selection;
    QTextCursor cursor(block);
    view->setTextCursor(cursor);
    view->centerCursor();
  }
  view->setExtraSelections(selections);
}

// The segment number a pair text names, or 0.
int segmentNumber(const std::string& text, int count) {
  // At most five digits are let through, so std::stoi sees 99999 at the largest and cannot
  // overflow. With 12 segments, "12" gives 12, while "0", "13" and "1a" give 0.
  if (text.empty() || text.size() > 5 || text.find_first_not_of("0123456789") != std::string::npos) return 0;
  const int n = std::stoi(text);
  return n >= 1 && n <= count ? n : 0;
}

}  // namespace

// Loads text 1 when k is 1 and text 2 otherwise, each with its own path field, view, table and
// flag.
void TMainForm::OpenText(int k) {
  std::optional<QString> path = runFileDialog(OpenDialog2);
  if (!path) return;
  QLineEdit* pathField = k == 1 ? Edit4 : Edit5;
  QPlainTextEdit* view = k == 1 ? Memo1 : Memo2;
  SegmentTable& table = k == 1 ? m_state.Text1Segments : m_state.Text2Segments;
  std::uint8_t& loaded = k == 1 ? m_state.Text1Loaded : m_state.Text2Loaded;

  pathField->setText(*path);
  view->clear();
  SegmentLoad load = LoadSegments(table, osPath(*path));
  view->setPlainText(viewDisplay(table));
  showPair(ComboBox1->currentText());
  // A cut table only brings a warning, and the shortened text still counts as loaded. A read error
  // throws instead, so the search for pairs is skipped, though the view already shows what the
  // table holds.
  if (load.cutAtLine) reportTableCut({osPath(*path), *load.cutAtLine});
  if (load.readError) throwFileError(load.readError);
  loaded = 1;
  // Whichever text is loaded second starts the search, and opening either one again renews the
  // pairs.
  if (m_state.Text1Loaded && m_state.Text2Loaded) FindCandidatePairs();
}

// The pairs belong to both texts, so clearing one empties the whole list. The segment table keeps
// its entries; the flag set to 0 is what stops showPair and Edit6Exit from using them.
void TMainForm::ClearText(int k) {
  (k == 1 ? Memo1 : Memo2)->clear();
  Label5->setText("Segment pairs");
  Label5->adjustSize();
  ComboBox1->clearItems();
  (k == 1 ? Edit4 : Edit5)->clear();
  (k == 1 ? m_state.Text1Loaded : m_state.Text2Loaded) = 0;
}

void TMainForm::Edit6Exit() {
  const double value = ParseThreshold(toBytes(Edit6->text()), m_decimalSeparator);
  // Leaving the field without a new value must not start the search again. The comparison can be
  // exact, because the same text parses to the same number.
  if (value == m_state.Threshold) return;
  m_state.Threshold = value;
  if (m_state.Text1Loaded && m_state.Text2Loaded) FindCandidatePairs();
}

void TMainForm::FindCandidatePairs() {
  QApplication::setOverrideCursor(Qt::WaitCursor);
  // Puts the cursor back on the way out even when the search or the report throws. Override
  // cursors stack, so one left behind would keep the wait cursor on.
  struct RestoreCursor {
    ~RestoreCursor() { QApplication::restoreOverrideCursor(); }
  } restoreCursor;

  // Emptied first, so that a failure in the search leaves no pairs of the former texts on offer.
  ComboBox1->clearItems();
  // The call needs the namespace in front, because the member function of the same name hides the
  // free one.
  PassResult pass = velnor::FindCandidatePairs(m_state.Text1Segments, m_state.Text2Segments, m_state.StopList,
                                               m_state.LemmaTable, m_state.Threshold);
  // The pair list owns the candidates; the report reads them while they are listed.
  const auto candidates = std::make_shared<const CandidateList>(std::move(pass.candidates));
  ComboBox1->setCandidates(candidates);
  Label5->setText(QString::fromLatin1(pass.caption));
  Label5->adjustSize();
  if (!candidates->empty()) ComboBox1->setCurrentIndex(0);

  const std::string path1 = toBytes(Edit4->text()), path2 = toBytes(Edit5->text());
  const std::string view1 = ViewText(m_state.Text1Segments), view2 = ViewText(m_state.Text2Segments);
  const std::string reportPath = joinPath(osPath(m_platform.currentDirectory()), kAnalysisReportName);
  WriteAnalysisReport(reportPath, {path1, view1, path2, view2, pass.caption, candidates.get()});
}

void TMainForm::showPair(const QString& pairText) {
  const PairNumbers numbers = CutPairText(toBytes(pairText));
  const int i = m_state.Text1Loaded ? segmentNumber(numbers.first, m_state.Text1Segments.count()) : 0;
  const int j = m_state.Text2Loaded ? segmentNumber(numbers.second, m_state.Text2Segments.count()) : 0;
  // Both numbers must name a segment of a loaded text, or neither view is marked; a pair with only
  // its first number typed thus clears both highlights.
  const bool named = i > 0 && j > 0;
  highlightLine(Memo1, named ? i : 0);
  highlightLine(Memo2, named ? j : 0);
}

void TMainForm::Button1Click() {
  if (std::optional<QString> path = runFileDialog(OpenDialog1)) Edit1->setText(*path);
}

void TMainForm::Button2Click() {
  const QString file = Edit1->text();
  if (file.isEmpty()) return;
  // Built from StartDir and not from the current directory, which the file dialogs change.
  const QString program = fromOsPath(joinPath(m_state.StartDir, "KALDER_Por.exe"));
  const ProcessStart start = m_platform.startDetached(program, {file});
  if (!start.started) throw WindowFailure{QString("The segmenter %1 could not be started: %2").arg(program, start.error)};
  // Shown once the program has started; nothing here waits for it to end.
  m_platform.showMessage(this, m_applicationTitle, "Done!", MessageIcon::None);
}

void TMainForm::Button7Click() {
  if (std::optional<QString> path = runFileDialog(OpenDialog1)) LoadTextBox(Memo3, *path);
}

void TMainForm::Button8Click() {
  // No encoding is given, so the file is written in Windows-1252, and a character outside that
  // code page stops the save before anything is written.
  if (std::optional<QString> path = runFileDialog(SaveDialog1)) SaveTextBox(Memo3, *path);
}

// QPlainTextEdit::clear also drops the undo history, so unlike the edit that ClearTextBox makes,
// this one cannot be undone.
void TMainForm::Button9Click() { Memo3->clear(); }

void TMainForm::Button10Click() {
  m_state.LinesUnwrapped = m_state.LinesUnwrapped ? 0 : 1;
  const bool unwrapped = m_state.LinesUnwrapped;
  Memo3->setLineWrapMode(unwrapped ? QPlainTextEdit::NoWrap : QPlainTextEdit::WidgetWidth);
  Memo3->setHorizontalScrollBarPolicy(unwrapped ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
  // The caption names what the next click will do, not the present state: while lines are
  // unwrapped it offers to wrap them.
  Button10->setText(unwrapped ? "Wrap lines" : "Do not wrap lines");
  Button10->repaint();
  // A change of wrapping alters how far the text reaches in both directions, so the view goes back
  // to the start.
  Memo3->verticalScrollBar()->setValue(0);
  Memo3->horizontalScrollBar()->setValue(0);
}

namespace {

// The bytes of a value that goes into a relation record; a character the relations file
// could not hold stops the record rather than turning into "?".
std::string recordValue(const QString& value, const char* what) {
  if (std::optional<UnwritableCharacter> bad = firstUnwritable(value))
    throw WindowFailure{QString("No relation was included: the character \"%1\" in the %2 cannot be written in the "
                                "Windows-1252 code page of the relations file")
                            .arg(bad->character, QString::fromLatin1(what))};
  return toBytes(value);
}

}  // namespace

void TMainForm::IncludeRelation() {
  if (ComboBox1->currentText().isEmpty() || ComboBox3->currentText().isEmpty() ||
      ComboBox4->currentText().isEmpty() || Edit3->text().isEmpty()) {
    m_platform.showMessage(this, m_applicationTitle, "Error: some information is missing!", MessageIcon::None);
    return;
  }
  // The values pass through recordValue before Memo4 is touched, so a character that cannot be
  // written leaves the relations as they were.
  const std::string document1 = DocumentName(recordValue(Edit4->text(), "name of text 1"));
  const std::string document2 = DocumentName(recordValue(Edit5->text(), "name of text 2"));
  const PairNumbers pair = CutPairText(recordValue(ComboBox1->currentText(), "segment pair"));
  const std::string type = recordValue(ComboBox3->currentText(), "relation type");
  const std::string judge = recordValue(Edit3->text(), "judge's name");
  const std::string record =
      RelationRecord(OrientRelation(ComboBox4->currentIndex(), document1, document2, pair), type, judge);

  // Inserted at the end rather than by replacing the text, so the view keeps its place.
  QTextCursor end(Memo4->document());
  end.movePosition(QTextCursor::End);
  // AppendedLine gets the present text as bytes, and its result goes in after that text: it must
  // be the addition alone, not the new whole.
  end.insertText(bytesToBoxText(AppendedLine(memoBytes(Memo4), record)));
  m_state.RelationsModified = 1;
}

void TMainForm::AddRelationType() {
  const QString type = Edit2->text();
  if (type.isEmpty()) return;
  // The new type is not chosen and the box's text stays as it is.
  const int chosen = ComboBox3->currentIndex();
  const QString text = ComboBox3->currentText();
  ComboBox3->addItem(type);
  // Qt chooses the first item that is added to an empty combo box, which moves the index from -1
  // to 0. The index is put back before the text, because setCurrentIndex changes the text as well.
  if (ComboBox3->currentIndex() != chosen) {
    ComboBox3->setCurrentIndex(chosen);
    ComboBox3->setEditText(text);
  }
  Edit2->clear();
}

void TMainForm::OpenRelations() {
  if (std::optional<QString> path = runFileDialog(OpenDialog3)) LoadTextBox(Memo4, *path);
}

void TMainForm::SaveRelations() {
  std::optional<QString> path = runFileDialog(SaveDialog2);
  if (!path) return;
  SaveTextBox(Memo4, *path);
  // Reached only when SaveTextBox did not throw, so a failed save leaves the relations marked as
  // unsaved.
  m_state.RelationsModified = 0;
}

void TMainForm::ClearRelations() {
  Memo4->clear();
  // Emptying the relations counts as an unsaved change too, so closing the window asks about it.
  m_state.RelationsModified = 1;
}

// Text that LoadTextBox puts into Memo4 comes through here just as typing does, so relations
// opened that way count as modified until they are saved.
void TMainForm::Memo4Change() { m_state.RelationsModified = 1; }

// True lets the window close. Answering no closes it without saving, and when the relations are
// unmodified nothing is asked; a save that fails leaves by exception.
bool TMainForm::FormClose() {
  if (m_state.RelationsModified) {
    const bool save = m_platform.askYesNo(
        this, "Attention",
        "It looks that you changed your QOR analysis and did not save it. Do you want to save the changes?");
    if (save) {
      // Cancelling the save dialog calls the close off: the judge asked to keep the relations.
      std::optional<QString> path = runFileDialog(SaveDialog2);
      if (!path) return false;
      SaveTextBox(Memo4, *path);
    }
  }
  // Released last, when nothing can call the close off any more: as long as the window stays open,
  // FindCandidatePairs still needs the table.
  m_state.LemmaTable.ReleaseLemmas();
  return true;
}

void TMainForm::closeEvent(QCloseEvent* event) {
  // Starts as false, so that when FormClose throws, runHandler shows the failure and the window
  // stays open with the unsaved relations.
  bool close = false;
  runHandler([&] { close = FormClose(); });
  if (close) event->accept();
  else event->ignore();
}

// Aqua marks a missing name, without which IncludeRelation adds nothing; the first character typed
// brings the light face, and emptying the field brings aqua back.
void TMainForm::Edit3Change() { setBaseColour(Edit3, Edit3->text().isEmpty() ? clAqua() : cl3DLight()); }

}  // namespace velnor
