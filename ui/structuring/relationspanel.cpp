/*
 * Lets the judge put together a relation (a pair of segments, a type, a direction and a name)
 * beside the box that holds the recorded ones, whose text belongs to a RelationsEditor made here.
 * The window fills in the candidates and types, reads the choices back through relationInputs, and
 * is told of a click on Include by includeRequested; recording itself is left to it. Choosing
 * another candidate empties the type and gives the direction back to the type's default, which it
 * follows until somebody chooses one. One status line is shared by save problems, the last record
 * and a suggestion, and sayStatus composes it from the fields. attach must come before Open or
 * Save, which reach the dialogs through m_window.
 */
#include "ui/structuring/relationspanel.h"

#include <QApplication>
#include <QFocusEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QSettings>
#include <QSignalBlocker>
#include <QTextDocument>

#include "core/pass/candidates.h"
#include "core/relations/relations.h"
#include "core/text/texts.h"
#include "platform/textcodec.h"
#include "ui/structuring/relationseditor.h"
#include "ui/textboxes/textboxfile.h"
#include "ui/widgets/captionnote.h"
#include "ui/windowservices.h"
#include "ui_relationspanel.h"

namespace velnor {

namespace {

// The judge's name field is aqua while it is empty, to ask for the name.
const QColor kAqua(0, 255, 255);

// The light face of three-dimensional elements: halfway between the button face and the
// window white.
QColor light3D() {
  // Read from the application's palette at each call. A face of 240 and a base of 255 in one
  // channel give (240 + 255) / 2 = 247.
  const QColor face = QApplication::palette().color(QPalette::Button);
  const QColor base = QApplication::palette().color(QPalette::Base);
  return QColor((face.red() + base.red()) / 2, (face.green() + base.green()) / 2, (face.blue() + base.blue()) / 2);
}

// Changes a copy of the widget's palette and gives it back, so its other colours stay as they are.
void setBaseColour(QWidget* widget, const QColor& colour) {
  QPalette palette = widget->palette();
  palette.setColor(QPalette::Base, colour);
  widget->setPalette(palette);
}

// A red arrow pointing down, outlined in black: a thin shaft from the top edge to the middle,
// then a wide head narrowing to a point at the bottom edge.
constexpr int kGlyphSize = 16;

// The half coordinates put the one-pixel outline on the centres of pixels, so that it stays sharp
// without antialiasing. The shaft runs from x 6.5 to 9.5 and the head from 1.5 to 14.5, with the
// point at (8, 15.5), all inside the 16 by 16 square.
QPixmap arrowGlyph(const QColor& fill, const QColor& outline) {
  QPixmap pixmap(kGlyphSize, kGlyphSize);
  // A new pixmap's contents are undefined, so what lies around the arrow has to be made
  // transparent first.
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing, false);
  QPainterPath arrow;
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

// Red on black when enabled; white on grey, as disabled glyphs are drawn, when not.
QIcon includeGlyph() {
  const QColor red(220, 0, 0), grey(128, 128, 128);
  QIcon icon(arrowGlyph(red, Qt::black));
  // Without a pixmap of its own for this mode, the icon would let the style derive the disabled
  // look from the red arrow.
  icon.addPixmap(arrowGlyph(Qt::white, grey), QIcon::Disabled);
  return icon;
}

}  // namespace

RelationsPanel::RelationsPanel(QWidget* parent)
    : QGroupBox(parent),
      m_ui(std::make_unique<Ui::RelationsPanel>()),
      m_openDialog({"OpenDialog3", FileDialogSettings::Mode::Open, {"*.qor", "*.*"}, {}, {}, 0}),
      m_saveDialog({"SaveDialog2", FileDialogSettings::Mode::Save, {"*.qor", "*.*"}, "qor", {}, 0}) {
  m_ui->setupUi(this);
  // Comes after setupUi, which creates the box handed over here.
  m_relations = new RelationsEditor(relationsBox(), this);
  for (QLabel* label : findChildren<QLabel*>()) label->adjustSize();
  // The form's own caption, kept so that clearCandidates can put it back after showCandidates
  // replaced it.
  m_pairsCaption = pairsLabel()->text();
  m_status = new CaptionNote(*relationsLabel(), *relationsBox(), "recordedLabel");  // the status line
  // A project's file that cannot be written is said there until a save succeeds.
  connect(m_relations, &RelationsEditor::keptSaveProblem, this, [this](const QString& problem) {
    // m_said holds either a save problem or the last record. Clearing m_recordedShown marks it as
    // a problem, so that followPairText and startNewPair do not wipe it when the pair changes. An
    // empty problem, sent when a save succeeds again, empties the text too.
    m_said = problem;
    m_problemShown = !problem.isEmpty();
    m_recordedShown = false;
    sayStatus();
  });
  includeButton()->setIcon(includeGlyph());
  includeButton()->setIconSize(QSize(kGlyphSize, kGlyphSize));
  pairBox()->setEditText({});
  typeBox()->setEditText({});
  directionBox()->setCurrentIndex(0);
  setBaseColour(thresholdField(), light3D());
  setBaseColour(newTypeField(), light3D());
  judgeField()->setText(QSettings().value("judge/name").toString());  // the name typed last
  // Called by hand because the field's textChanged is connected only in attach.
  showJudgeColour();
  thresholdField()->installEventFilter(this);  // leaving the field is a focus-out event
  // Connected before pairChanged, and Qt calls connections in the order they were made: whoever
  // hears pairChanged finds the type and direction already reset for the new candidate.
  connect(pairBox(), &QComboBox::editTextChanged, this, &RelationsPanel::followPairText);
  connect(pairBox(), &QComboBox::editTextChanged, this, &RelationsPanel::pairChanged);
  connect(typeBox(), &QComboBox::currentTextChanged, this, &RelationsPanel::followType);
  // Must be read before showTypeToolTip runs for the first time, since that replaces the form's
  // tooltip.
  m_keysToolTip = typeBox()->toolTip();
  connect(typeBox(), &QComboBox::currentTextChanged, this, &RelationsPanel::showTypeToolTip);
  // activated comes from the user's choice and not from setCurrentIndex, so a direction set by
  // followType does not count as chosen.
  connect(directionBox(), &QComboBox::activated, this, [this] { m_directionChosen = true; });
  connect(includeButton(), &QPushButton::clicked, this, &RelationsPanel::includeRequested);
}

// Defined here, where the form's generated header makes the type behind m_ui complete; a
// unique_ptr cannot delete an incomplete type.
RelationsPanel::~RelationsPanel() = default;

// The window must outlive the panel's use of it, as only its address is kept. Meant to be called
// once: a second call would connect each button again and run its handler twice per click.
void RelationsPanel::attach(WindowServices& window) {
  m_window = &window;
  const std::pair<QPushButton*, void (RelationsPanel::*)()> clicks[] = {
      {addTypeButton(), &RelationsPanel::addRelationType},        // Add
      {openRelationsButton(), &RelationsPanel::openRelations},    // Open
      {saveRelationsButton(), &RelationsPanel::saveRelations},    // Save
      {clearRelationsButton(), &RelationsPanel::clearRelations},  // Clear
  };
  // The handler is copied into the lambda because the array is gone by the time of a click. Going
  // through runHandler puts the button clicks on the same path as openRelationsFile and
  // saveRelationsFile.
  for (const auto& [button, handler] : clicks)
    connect(button, &QPushButton::clicked, this,
            [this, handler = handler] { m_window->runHandler([&] { (this->*handler)(); }); });
  connect(judgeField(), &QLineEdit::textChanged, this, &RelationsPanel::showJudgeColour);
  // textEdited reports typing only, so a name given by setJudgeName changes the field's colour but
  // not the remembered name.
  connect(judgeField(), &QLineEdit::textEdited, this,
          [](const QString& name) { QSettings().setValue("judge/name", name); });
}

bool RelationsPanel::eventFilter(QObject* watched, QEvent* event) {
  if (watched == thresholdField() && event->type() == QEvent::FocusOut) {
    // Leaving the field for another control; the window losing activation or a popup
    // opening is no exit.
    const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
    if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) emit thresholdLeft();
  }
  return QGroupBox::eventFilter(watched, event);
}

QString RelationsPanel::thresholdText() const { return thresholdField()->text(); }

void RelationsPanel::setThresholdText(const QString& text) { thresholdField()->setText(text); }

// Adds the types after those already listed. With chooseFirst the first type is shown but does not
// count as chosen: relationInputs gives an empty type until followType runs for a real choice.
void RelationsPanel::setRelationTypes(const std::vector<std::string>& types, bool chooseFirst) {
  CompletingComboBox* list = typeBox();
  const int direction = directionBox()->currentIndex();  // the start's, whatever the first type is
  for (const std::string& type : types) {
    list->addItem(QString::fromStdString(type));
    showDefinitionOfItem(list->count() - 1);
  }
  if (chooseFirst && list->count() > 0) {
    list->setCurrentIndex(0);
  } else {
    list->setCurrentIndex(-1);
    list->setEditText({});
  }
  // Choosing or clearing the type above runs followType, which may have moved the direction to the
  // type's default; the one from before is put back.
  directionBox()->setCurrentIndex(direction);
  // Has to come last, since followType clears this flag whenever the type's text changes. When no
  // type is shown the index is -1 and the flag stays false.
  m_typeUnchosen = list->currentIndex() >= 0;  // shown as the window starts, but nobody's choice
}

// The pair box's signals are blocked while the list changes, so pairChanged is not emitted and
// followPairText does not run. What the latter would have done, noting the shown candidate and
// starting a new pair, is done here directly. A null list is treated as an empty one.
void RelationsPanel::showCandidates(std::shared_ptr<const CandidateList> candidates, const QString& caption) {
  const QSignalBlocker quiet(pairBox());
  // Asked before the move below, which leaves the pointer null.
  const bool any = candidates && !candidates->empty();
  pairBox()->setCandidates(std::move(candidates));
  if (any) pairBox()->setCurrentIndex(0);
  showPairsCaption(caption);
  m_shownCandidate = chosenCandidate();
  startNewPair();
}

void RelationsPanel::clearCandidates() {
  showPairsCaption(m_pairsCaption);
  dropCandidates();
}

// Unlike clearCandidates, leaves the caption as it stands.
void RelationsPanel::dropCandidates() { pairBox()->clearItems(); }

// A chosen candidate gives its own numbers; otherwise the text is cut in two and each part read as
// a segment number.
std::pair<int, int> RelationsPanel::currentPair() const {
  const PairComboBox* pairs = pairBox();
  if (std::optional<CandidateList::Pair> chosen = pairs->chosenCandidate()) return {chosen->i, chosen->j};
  // A pair typed by hand.
  const PairNumbers numbers = cutPairText(toBytes(pairs->currentText()));
  return {segmentNumber(numbers.first), segmentNumber(numbers.second)};
}

// candidate is a place in the list, counted from 0; a place outside it means that the pair is
// written as text. In a list of 50, candidate 3 selects the fourth item, while -1 or 50 writes the
// label of i and j as if typed by hand. Nothing happens when that candidate is chosen already, so
// the type is not emptied again.
void RelationsPanel::choosePair(int i, int j, std::int64_t candidate) {
  PairComboBox* pairs = pairBox();
  if (candidate >= 0 && candidate < pairs->count()) {
    if (pairs->currentIndex() == candidate && pairs->chosenCandidate()) return;
    pairs->setCurrentIndex(static_cast<int>(candidate));
  } else {
    pairs->setCurrentIndex(-1);
    pairs->setEditText(QString::fromLatin1(PairLabel(i, j)));
  }
}

// Gives -1 for a pair typed by hand, whatever index the box still has.
std::int64_t RelationsPanel::chosenCandidate() const {
  return pairBox()->chosenCandidate() ? pairBox()->currentIndex() : -1;
}

void RelationsPanel::chooseRelationType(int k) {
  if (k >= 0 && k < typeBox()->count()) typeBox()->setCurrentIndex(k);
}

// Adds the type when it is not listed. The match is on the whole text and minds case, so "cause"
// is added beside a listed "Cause"; listedRelationType finds the listed spelling instead.
void RelationsPanel::chooseRelationType(const QString& type) {
  CompletingComboBox* list = typeBox();
  int k = list->findText(type, Qt::MatchFixedString | Qt::MatchCaseSensitive);
  if (k < 0) {
    list->addItem(type);
    k = list->count() - 1;
    showDefinitionOfItem(k);
  }
  list->setCurrentIndex(k);
}

QStringList RelationsPanel::relationTypes() const {
  QStringList types;
  for (int k = 0; k < typeBox()->count(); ++k) types << typeBox()->itemText(k);
  return types;
}

// Goes through all items again, because one whose type has lost its definition must lose its
// tooltip as well.
void RelationsPanel::setRelationDefinitions(const RelationDefinitions& definitions) {
  m_definitions = definitions;
  for (int k = 0; k < typeBox()->count(); ++k) showDefinitionOfItem(k);
  showTypeToolTip();
}

QString RelationsPanel::definitionOf(const QString& type) const {
  const auto found = m_definitions.find(type.toStdString());
  return found == m_definitions.end() ? QString() : QString::fromStdString(found->second);
}

void RelationsPanel::showDefinitionOfItem(int index) {
  const QString definition = definitionOf(typeBox()->itemText(index));
  // An invalid QVariant removes the item's tooltip.
  typeBox()->setItemData(index, definition.isEmpty() ? QVariant() : QVariant(definition), Qt::ToolTipRole);
}

void RelationsPanel::showTypeToolTip() {
  const QString keys = m_typeUses ? tr("Ctrl+1 to Ctrl+9: choose the nine types you used most in this project\n"
                                       "Ctrl+T: any type by a few of its letters")
                                  : m_keysToolTip;
  const QString type = typeBox()->currentText();
  const QString definition = definitionOf(type);
  typeBox()->setToolTip(definition.isEmpty() ? keys : type + ": " + definition + "\n\n" + keys);
}

// The function is kept and called anew each time keyedTypes runs, so the keys follow the counts of
// that moment. An empty function brings back the choice by place and the form's tooltip.
void RelationsPanel::setTypeUses(std::function<std::map<std::string, int>()> uses) {
  m_typeUses = std::move(uses);
  showTypeToolTip();
}

// The types behind the number keys, in key order: the first nine of the list, or fewer when it is
// shorter, if no uses were set; else the order typesByUse gives.
QStringList RelationsPanel::keyedTypes() const {
  QStringList keyed;
  const QStringList types = relationTypes();
  if (!m_typeUses) return types.mid(0, 9);
  std::vector<std::string> listed;
  for (const QString& type : types) listed.push_back(type.toStdString());
  for (const std::string& type : typesByUse(listed, m_typeUses())) keyed << QString::fromStdString(type);
  return keyed;
}

// k counts from 0. A k past the end changes nothing.
void RelationsPanel::chooseKeyedType(int k) {
  // Outside a project the keys choose by place, as they always did.
  if (!m_typeUses) return chooseRelationType(k);
  const QStringList keyed = keyedTypes();
  if (k >= 0 && k < keyed.size()) chooseRelationType(keyed[k]);
}

// An exact match wins over one that differs in case: with "Cause" and "cause" both listed, "cause"
// gives itself, and "CAUSE" gives whichever stands first. Empty when neither kind matches.
QString RelationsPanel::listedRelationType(const QString& typed) const {
  const QStringList types = relationTypes();
  if (types.contains(typed)) return typed;
  for (const QString& type : types)
    if (type.compare(typed, Qt::CaseInsensitive) == 0) return type;
  return {};
}

void RelationsPanel::cycleDirection() {
  QComboBox* direction = directionBox();
  // No selection is index -1 and goes to 0. With three items, 2 goes to (2 + 1) % 3 = 0.
  direction->setCurrentIndex((std::max(direction->currentIndex(), -1) + 1) % direction->count());
  // Set by hand because setCurrentIndex does not emit activated.
  m_directionChosen = true;
}

void RelationsPanel::chooseDirection(RelationDirection direction) {
  directionBox()->setCurrentIndex(itemOfDirection(direction));
  m_directionChosen = true;
}

// Forgets the chosen direction and then applies the default of the type shown now, without waiting
// for the type to change.
void RelationsPanel::resetDirection() {
  m_directionChosen = false;
  followType();
}

// Runs on each change of the type's text, typed letters included. Such a change makes the type
// count as chosen, and the direction moves only while nobody has chosen one.
void RelationsPanel::followType() {
  m_typeUnchosen = false;
  if (!m_directionChosen)
    directionBox()->setCurrentIndex(itemOfDirection(defaultDirection(toBytes(typeBox()->currentText()))));
}

// Runs on each change of the pair's text. Going from candidate 4 to a typed pair stores -1 and
// keeps the type; going back to candidate 4 then differs from -1 and starts a new pair.
void RelationsPanel::followPairText() {
  if (m_recordedShown) {
    m_said.clear();
    m_recordedShown = false;
    sayStatus();
  }
  // Typing a pair by hand leaves the type as it is; choosing another candidate does not.
  const std::int64_t candidate = chosenCandidate();
  if (candidate == m_shownCandidate) return;
  // Stored before startNewPair, and for typed pairs too, so that the next change is compared with
  // what is shown now.
  m_shownCandidate = candidate;
  if (candidate >= 0) startNewPair();
}

void RelationsPanel::startNewPair() {
  CompletingComboBox* types = typeBox();
  types->setCurrentIndex(-1);
  types->setEditText({});
  // After the type is emptied, so that the direction becomes the default of an empty type and not
  // of the last one.
  resetDirection();
  // Needed for showCandidates, where the blocked signals keep followPairText from clearing the
  // note.
  if (m_recordedShown) {
    m_said.clear();
    m_recordedShown = false;
    sayStatus();
  }
}

void RelationsPanel::focusPairField() {
  window()->activateWindow();
  pairBox()->setFocus(Qt::ShortcutFocusReason);
  // Selecting the whole text lets the next key typed replace the pair.
  if (QLineEdit* field = pairBox()->lineEdit()) field->selectAll();
}

void RelationsPanel::showRecorded(const QString& what) {
  m_said = what;
  m_problemShown = false;
  m_recordedShown = true;
  sayStatus();
  // The new record is the text's last: the view shows the end.
  QPlainTextEdit* box = relationsBox();
  box->verticalScrollBar()->setValue(box->verticalScrollBar()->maximum());
  box->horizontalScrollBar()->setValue(0);
}

// Kept apart from m_said, so clearing the last record leaves the suggestion standing. shown goes
// into the line and whole is its full wording.
void RelationsPanel::showSuggestion(const QString& shown, const QString& whole) {
  if (shown == m_suggestionShown && whole == m_suggestionWhole) return;
  m_suggestionShown = shown;
  m_suggestionWhole = whole;
  sayStatus();
}

QString RelationsPanel::statusText() const { return m_status->toolTip(); }

// Must follow each change of m_said, m_problemShown or the suggestion, as the line is composed
// only here. With suggestion "A" and record "B" the line reads "A · B"; during a save problem the
// suggestion is left out but kept, and it returns once the problem is over.
void RelationsPanel::sayStatus() {
  // A save that failed is said alone; else the suggestion comes first, then what was recorded.
  if (m_problemShown || m_suggestionShown.isEmpty()) {
    m_status->say(m_said, Qt::ElideRight, m_said);
    return;
  }
  if (m_said.isEmpty()) {
    m_status->say(m_suggestionShown, Qt::ElideRight, m_suggestionWhole);
    return;
  }
  m_status->say(m_suggestionShown + QString::fromUtf8("  \u00B7  ") + m_said, Qt::ElideRight,
                m_suggestionWhole + "\n" + m_said);
}

// The direction counts as chosen, so it stays if the type is changed afterwards, until a new pair
// starts.
void RelationsPanel::takeSuggestion(const QString& type, RelationDirection direction) {
  chooseRelationType(type);
  chooseDirection(direction);
}

void RelationsPanel::setAnnotatedTest(std::function<bool(std::int64_t)> test) {
  pairBox()->setAnnotatedTest(std::move(test));
}

QPlainTextEdit* RelationsPanel::relationsBox() const { return m_ui->Memo4; }

QWidget* RelationsPanel::pairList() const { return pairBox(); }

RelationsPanel::RelationInputs RelationsPanel::relationInputs() const {
  // A type that is merely shown since the start is given as empty, so that it cannot be recorded
  // without a choice.
  return {pairBox()->currentText(), m_typeUnchosen ? QString() : typeBox()->currentText(),
          directionBox()->currentText(), directionOfItem(directionBox()->currentIndex()), judgeField()->text()};
}

// Empties the box of a type nobody chose. The change of text runs followType, which clears
// m_typeUnchosen, so a second call does nothing.
void RelationsPanel::dropUnchosenType() {
  if (!m_typeUnchosen) return;
  typeBox()->setCurrentIndex(-1);
  typeBox()->setEditText({});
}

void RelationsPanel::addRelationType() {
  CompletingComboBox* list = typeBox();
  const QString type = newTypeField()->text();
  if (type.isEmpty()) return;
  // The new type is not chosen and the list's text stays as it is.
  const int chosen = list->currentIndex();
  const QString text = list->currentText();
  list->addItem(type);
  showDefinitionOfItem(list->count() - 1);
  // QComboBox selects the first item added to an empty list. The index then goes from -1 to 0, and
  // both the index and the text typed in the box have to be put back.
  if (list->currentIndex() != chosen) {
    list->setCurrentIndex(chosen);
    list->setEditText(text);
  }
  newTypeField()->clear();
}

void RelationsPanel::openRelationsFile() {
  m_window->runHandler([this] { openRelations(); });
}

void RelationsPanel::saveRelationsFile() {
  m_window->runHandler([this] { saveRelations(); });
}

void RelationsPanel::showPairsCaption(const QString& caption) {
  QLabel* label = pairsLabel();
  label->setText(caption);
  // An earlier long caption may have shrunk the font, so fitting starts from the full size each
  // time.
  label->setFont(label->parentWidget()->font());  // the window's font again
  label->setToolTip({});
  label->adjustSize();
  // The width up to 6 pixels before the type's label, which the caption must not run into.
  const int room = typeLabel()->x() - label->x() - 6;
  QFont font = label->font();
  // A caption of very many pairs: a smaller font first, then the end elided (the whole in the tooltip).
  while (label->width() > room && font.pointSizeF() > 6) {
    // Half a point at a time: from 8 points that is at most four steps, down to 6. The label's
    // width changes only with adjustSize, so the loop depends on that call. A font sized in pixels
    // reports -1 points and goes straight to eliding.
    font.setPointSizeF(font.pointSizeF() - 0.5);
    label->setFont(font);
    label->adjustSize();
  }
  if (label->width() > room) {
    label->setToolTip(caption);
    label->setText(QFontMetrics(font).elidedText(caption, Qt::ElideRight, room));
    label->adjustSize();
  }
}

void RelationsPanel::openRelations() {
  // Asked before the file dialog, so that a judge who cancels here is not made to pick a file
  // first.
  if (!offerToSaveChanges()) return;
  if (std::optional<QString> path = m_openDialog.run(m_window->platform(), window())) {
    // Another file is no project's: it is saved by hand again, and the project's file stays as saved.
    // The judge was asked about unsaved changes just now.
    if (m_relations->stopKeepingSaved(nullptr)) m_relations->open(*path, *m_window);
  }
}

void RelationsPanel::saveRelations() { saveRelationsAs(); }

// False when the judge declines to save malformed lines or cancels a dialog; offerToSaveChanges
// passes that on to stop what would replace the text.
bool RelationsPanel::saveRelationsAs() {
  // snapshot takes in typing still waiting, so the check covers the text as it stands. Holding the
  // pointer also keeps the list referred to below alive while the dialogs are open.
  const std::shared_ptr<const RelationsSnapshot> text = m_relations->snapshot();
  const std::vector<MalformedLine>& malformed = text->parsed.malformed;
  if (!malformed.empty()) {
    constexpr std::size_t kLinesShown = 5;
    QString message = malformed.size() == 1 ? tr("One line is not a relation record:")
                                            : tr("%1 lines are not relation records:").arg(malformed.size());
    // Shows at most five lines: with seven malformed ones the message counts seven, lists five and
    // ends in dots.
    for (std::size_t k = 0; k < malformed.size() && k < kLinesShown; ++k)
      message += tr("\nline %1: %2").arg(malformed[k].number).arg(toQString(malformed[k].text, text->encoding));
    if (malformed.size() > kLinesShown) message += "\n...";
    if (m_window->ask(message + "\n\n" + tr("Save anyway?"), Answer::No) != Answer::Yes) return false;
  }
  std::optional<QString> path = m_saveDialog.run(m_window->platform(), window());
  if (!path) return false;
  return m_relations->save(*path, m_window->platform());  // false when cancelled: still unsaved
}

void RelationsPanel::clearRelations() {
  // An edit of the text, so that undo brings the relations back. What is typed next begins a
  // new Windows-1252 text.
  m_relations->clear();
}

// True means that the caller may replace the text: it is saved, unchanged, or given up by the
// judge. For a project's file, a failed saveKept falls through to the question below.
bool RelationsPanel::offerToSaveChanges() {
  // A project's relations are saved as they are made; only a failed save leaves them to ask for.
  if (m_relations->keepsSaved() && m_relations->saveKept()) return true;
  if (!m_relations->isModified()) return true;
  switch (m_window->platform().ask(
      window(), tr("Attention"),
      tr("It looks that you changed your QOR analysis and did not save it. Do you want to save the changes?"),
      Answer::Yes)) {
    case Answer::Yes:
      return saveRelationsAs();  // a cancelled save keeps the relations
    case Answer::No:
      // The changes are not discarded here; they go when the caller replaces the text.
      return true;
    case Answer::Cancel:
      break;
  }
  return false;
}

void RelationsPanel::offerFileName(const QString& path) { m_saveDialog.offer(path); }

QString RelationsPanel::judgeName() const { return judgeField()->text(); }

void RelationsPanel::setJudgeName(const QString& name) { judgeField()->setText(name); }

void RelationsPanel::showJudgeColour() {
  // Also run by setJudgeName through textChanged, once attach has connected it.
  setBaseColour(judgeField(), judgeField()->text().isEmpty() ? kAqua : light3D());
}

// The controls under the names the form gives them.
QLineEdit* RelationsPanel::thresholdField() const { return m_ui->Edit6; }
// Apart from setupUi, the form's names are used only in these accessors and relationsBox, so a
// control renamed in the form needs a change in one place here.
QLabel* RelationsPanel::pairsLabel() const { return m_ui->Label5; }
QLabel* RelationsPanel::typeLabel() const { return m_ui->Label7; }
PairComboBox* RelationsPanel::pairBox() const { return m_ui->ComboBox1; }
CompletingComboBox* RelationsPanel::typeBox() const { return m_ui->ComboBox3; }
QComboBox* RelationsPanel::directionBox() const { return m_ui->ComboBox4; }
QPushButton* RelationsPanel::includeButton() const { return m_ui->BitBtn1; }
QLineEdit* RelationsPanel::newTypeField() const { return m_ui->Edit2; }
QPushButton* RelationsPanel::addTypeButton() const { return m_ui->Button11; }
QLineEdit* RelationsPanel::judgeField() const { return m_ui->Edit3; }
QLabel* RelationsPanel::relationsLabel() const { return m_ui->Label11; }
QPushButton* RelationsPanel::openRelationsButton() const { return m_ui->Button14; }
QPushButton* RelationsPanel::saveRelationsButton() const { return m_ui->Button12; }
QPushButton* RelationsPanel::clearRelationsButton() const { return m_ui->Button13; }

}  // namespace velnor
