#include "ui/structuring/structuringpage.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QSettings>
#include <QShortcut>

#include "core/common/resources.h"
#include "core/common/threshold.h"
#include "core/pass/annotationsession.h"
#include "core/pass/candidateorder.h"
#include "core/project/projectfiles.h"
#include "core/project/projectlayout.h"
#include "core/relations/relationdefinitions.h"
#include "core/relations/relations.h"
#include "platform/controlmap.h"
#include "platform/textcodec.h"
#include "platform/translations.h"
#include "ui/project/projectcontroller.h"
#include "ui/review/pairreviewwindow.h"
#include "ui/review/reviewstate.h"
#include "ui/structuring/modelsuggestions.h"
#include "ui/structuring/relationseditor.h"
#include "ui/structuring/relationspanel.h"
#include "ui/structuring/textpane.h"
#include "ui/widgets/typechooser.h"
#include "ui/widgets/windowplacement.h"
#include "ui/windowservices.h"
#include "ui_structuringpage.h"

namespace velnor {

namespace {

// A value's name, marked for translation where the record is made, in the user's language.
QString valueName(const char* what) { return QCoreApplication::translate("velnor::StructuringPage", what); }

// The bytes of a value that goes into a relation record. A character the relations file
// could not hold stops the record rather than turning into "?", and so does one that would
// break the record's form.
std::string recordValue(const QString& value, const char* what, TextEncoding encoding) {
  if (std::optional<UnwritableCharacter> bad = firstUnwritable(value, encoding))
    failWith(QCoreApplication::translate("velnor::StructuringPage",
                                         "No relation was included: the character \"%1\" in the %2 cannot be "
                                         "written in the Windows-1252 code page of the relations file")
                 .arg(bad->character, valueName(what)));
  std::string bytes = toBytes(value, encoding);
  if (const char breaking = recordBreakingCharacter(bytes)) {
    const QString character =
        breaking == '\r' || breaking == '\n'
            ? QCoreApplication::translate("velnor::StructuringPage", "a line break")
            : QCoreApplication::translate("velnor::StructuringPage", "the character %1").arg(QChar(breaking));
    failWith(QCoreApplication::translate("velnor::StructuringPage",
                                         "No relation was included: the %1 holds %2, which would break the record")
                 .arg(valueName(what), character));
  }
  return bytes;
}

// Fails unless the number names a segment of the text, when the text is open.
void checkSegmentExists(const std::string& number, const AnnotationSession::Text& text, int k) {
  if (!text.loaded) return;
  const int count = text.segments.count();
  const int n = segmentNumber(number);
  if (n >= 1 && n <= count) return;
  failWith(QCoreApplication::translate("velnor::StructuringPage", "Segment %1 does not exist in text %2 (%3 %4).")
               .arg(toQString(number))
               .arg(k)
               .arg(count)
               .arg(count == 1 ? QCoreApplication::translate("velnor::StructuringPage", "segment")
                               : QCoreApplication::translate("velnor::StructuringPage", "segments")));
}

}  // namespace

StructuringPage::StructuringPage(WindowServices& window, QWidget* parent)
    : QWidget(parent),
      m_ui(std::make_unique<Ui::StructuringPage>()),
      m_window(window),
      m_textDialog({"OpenDialog2", FileDialogSettings::Mode::Open, {"*.seg", "*.txt", "*.*"}, {}, {}, 0}) {
  m_ui->setupUi(this);
  instructionLabel()->adjustSize();
  m_ui->text2Pane->setTextNumber(2);
  relationsPanel().attach(window);
  for (int k : {1, 2}) {
    // A text opened or cleared by hand leaves the project's pair: the report goes where it goes
    // outside a project.
    connect(&pane(k), &TextPane::openRequested, this, [this, k] {
      m_window.runHandler([&] {
        leaveProjectPair();
        openText(k);
      });
    });
    connect(&pane(k), &TextPane::clearRequested, this, [this, k] {
      m_window.runHandler([&] {
        leaveProjectPair();
        clearText(k);
      });
    });
  }
  RelationsPanel* panel = &relationsPanel();
  connect(panel, &RelationsPanel::thresholdLeft, this, [this] { m_window.runHandler([this] { applyThreshold(); }); });
  connect(panel, &RelationsPanel::pairChanged, this, &StructuringPage::highlightPair);
  connect(panel, &RelationsPanel::includeRequested, this,
          [this] { m_window.runHandler([this] { includeRelation(); }); });

  m_reviewState = new ReviewState(window.session(), panel->relations(), this);
  m_suggestions = new ModelSuggestions(window.session(), window.platform(), this);
  m_reviewState->setSuggestions(m_suggestions);
  connect(m_reviewState, &ReviewState::candidatesChanged, this,
          [this] { m_suggestions->setCandidates(m_reviewState->candidates()); });
  connect(m_suggestions, &ModelSuggestions::changed, this, &StructuringPage::showSuggestion);
  panel->setAnnotatedTest([this](std::int64_t candidate) { return m_reviewState->isAnnotated(candidate); });
  connect(m_reviewState, &ReviewState::pairRequested, this, &StructuringPage::choosePair);
  addShortcuts(this, Qt::WidgetWithChildrenShortcut);  // from any of the page's controls
  m_project = new ProjectController(*this, window);
  for (QWidget* widget :
       {static_cast<QWidget*>(pane(1).view()), static_cast<QWidget*>(pane(2).view()), panel->pairList()})
    addReviewToContextMenu(widget);
}

void StructuringPage::addShortcuts(QWidget* owner, Qt::ShortcutContext context) {
  auto add = [this, owner, context](const QKeySequence& keys, auto handler) {
    auto* shortcut = new QShortcut(keys, owner, nullptr, nullptr, context);
    connect(shortcut, &QShortcut::activated, this, handler);
  };
  // The keys of the annotation loop, in the main window and the review window alike.
  add(QKeySequence(Qt::Key_F3), [this] { stepCandidate(1, false); });
  add(QKeySequence(Qt::SHIFT | Qt::Key_F3), [this] { stepCandidate(-1, false); });
  add(QKeySequence(Qt::Key_F4), [this] { stepCandidate(1, true); });
  add(QKeySequence(Qt::SHIFT | Qt::Key_F4), [this] { stepCandidate(-1, true); });
  add(QKeySequence(Qt::Key_F8), [this] { walkToUnrecorded(); });
  add(QKeySequence(Qt::CTRL | Qt::Key_L), [this] { relationsPanel().focusPairField(); });
  for (int key : {Qt::Key_Return, Qt::Key_Enter})
    add(QKeySequence(Qt::CTRL | key), [this] { m_window.runHandler([this] { includeRelation(); }); });
  for (int k = 0; k < 9; ++k)
    add(QKeySequence(Qt::CTRL | (Qt::Key_1 + k)), [this, k] { relationsPanel().chooseKeyedType(k); });
  add(QKeySequence(Qt::CTRL | Qt::Key_D), [this] { relationsPanel().cycleDirection(); });
  add(QKeySequence(Qt::CTRL | Qt::Key_G), [this] { takeSuggestion(); });
  // One key for each direction.
  const std::pair<int, RelationDirection> directions[] = {
      {Qt::Key_Right, RelationDirection::Forward},
      {Qt::Key_Left, RelationDirection::Backward},
      {Qt::Key_Down, RelationDirection::None},
  };
  for (const auto& [key, direction] : directions)
    add(QKeySequence(Qt::ALT | key), [this, direction = direction] { relationsPanel().chooseDirection(direction); });
  add(QKeySequence(Qt::CTRL | Qt::Key_T), [this, owner] { chooseTypeByLetters(owner); });
  add(QKeySequence::Save, [this] { relationsPanel().saveRelationsFile(); });
  add(QKeySequence::Open, [this] { relationsPanel().openRelationsFile(); });
  add(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_O),
      [this] { m_window.runHandler([this] { m_project->openProject(); }); });
  add(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_C),
      [this] { m_window.runHandler([this] { m_project->curateProject(); }); });
  add(QKeySequence(Qt::Key_F6), [this] { m_window.runHandler([this] { m_project->openNextUnfinishedPair(); }); });
  add(QKeySequence(Qt::Key_F7), [this] { m_window.runHandler([this] { m_project->toggleFinished(); }); });
  if (owner == this) {
    add(QKeySequence(Qt::Key_F2), [this] { showReview(); });
  } else {
    // The relations text has its own undo keys; elsewhere they reach its history from here.
    RelationsEditor& relations = relationsPanel().relations();
    add(QKeySequence::Undo, [&relations] { relations.undo(); });
    for (const QKeySequence& redo : {QKeySequence(QKeySequence::Redo), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z)})
      add(redo, [&relations] { relations.redo(); });
  }
}

void StructuringPage::chooseTypeByLetters(QWidget* from) {
  RelationsPanel* panel = &relationsPanel();
  const QStringList keyed = panel->keyedTypes();
  std::vector<TypeChooser::Entry> entries;
  for (const QString& type : panel->relationTypes()) {
    const int k = static_cast<int>(keyed.indexOf(type));
    entries.push_back(
        {type, panel->definitionOf(type),
         k < 0 ? QString() : QKeySequence(Qt::CTRL | (Qt::Key_1 + k)).toString(QKeySequence::NativeText)});
  }
  auto* chooser = new TypeChooser(
      std::move(entries), [panel](const QString& type) { panel->chooseRelationType(type); }, from->window());
  QWidget* anchor = from == this ? panel->findChild<QWidget*>("ComboBox3") : from->focusWidget();
  chooser->popUpAt(anchor ? anchor : from);
}

void StructuringPage::loadRelationDefinitions(const QString& projectFolder) {
  std::vector<std::string> types;
  for (const QString& type : relationsPanel().relationTypes()) types.push_back(type.toStdString());
  QString folder = fromOsPath(m_window.session().startDirectory());
  if (QDir(folder).entryList({"relation-definitions*.txt"}, QDir::Files).isEmpty())
    folder = m_window.platform().installedDataFolder();
  const std::string projectFile =
      projectFolder.isEmpty() ? std::string() : ProjectLayout(osPath(projectFolder)).relationDefinitionsFile();
  relationsPanel().setRelationDefinitions(
      readRelationDefinitions(osPath(folder), translationLanguage().toStdString(), projectFile, types));
}

void StructuringPage::addReviewToContextMenu(QWidget* widget) {
  if (auto* field = widget->findChild<QLineEdit*>()) widget = field;  // a drop-down's edit field
  widget->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(widget, &QWidget::customContextMenuRequested, this, [this, widget](const QPoint& at) {
    QMenu* menu = nullptr;
    if (auto* view = qobject_cast<QPlainTextEdit*>(widget))
      menu = view->createStandardContextMenu(at);
    else if (auto* edit = qobject_cast<QLineEdit*>(widget))
      menu = edit->createStandardContextMenu();
    else
      menu = new QMenu;
    menu->addSeparator();
    QAction* review = menu->addAction(tr("Pair review..."), this, [this] { showReview(); });
    review->setShortcut(QKeySequence(Qt::Key_F2));
    review->setObjectName("pairReviewAction");
    QAction* project = menu->addAction(tr("Open project..."), this,
                                       [this] { m_window.runHandler([this] { m_project->openProject(); }); });
    project->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_O));
    project->setObjectName("openProjectAction");
    QAction* curate = menu->addAction(tr("Curate project..."), this,
                                      [this] { m_window.runHandler([this] { m_project->curateProject(); }); });
    curate->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_C));
    curate->setObjectName("curateProjectAction");
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(widget->mapToGlobal(at));
  });
}

void StructuringPage::showReview() {
  if (!m_review) {
    m_review = new PairReviewWindow(*m_reviewState, m_window.platform(), this);
    addShortcuts(m_review, Qt::WindowShortcut);
    writeControlMapWhenShown(*m_review, ".review");  // for the end-to-end test
  }
  showPlaced(*m_review, *window(), "review", {});  // at least its layout's minimum
}

void StructuringPage::choosePair(int i, int j) {
  relationsPanel().choosePair(i, j, m_reviewState->candidateList().indexOf(i, j));
}

std::int64_t StructuringPage::currentCandidate() const {
  std::int64_t from = relationsPanel().chosenCandidate();
  if (from < 0) {
    const auto [i, j] = relationsPanel().currentPair();
    from = m_reviewState->candidateList().indexOf(i, j);
  }
  return from;
}

void StructuringPage::stepCandidate(int step, bool notAnnotated) {
  const std::int64_t to = nextCandidate(currentCandidate(), step, notAnnotated, m_review && m_review->isVisible());
  if (to < 0) {
    QApplication::beep();
    return;
  }
  chooseCandidate(to);
}

std::int64_t StructuringPage::nextCandidate(std::int64_t from, int step, bool notAnnotated, bool reviewOrder) const {
  if (reviewOrder) return m_review->stepCandidate(from, step, notAnnotated);
  const auto accept = [&](std::int64_t index) { return !notAnnotated || !m_reviewState->isAnnotated(index); };
  // The learned order, when the project's model gave one for these candidates: likeliest first.
  if (const std::shared_ptr<const ModelSuggestions::Likelihoods>& learned = m_suggestions->likelihoods();
      learned && learned->candidates == m_reviewState->candidates()) {
    const auto rows = static_cast<std::int64_t>(learned->order.size());
    std::int64_t row =
        from >= 0 && from < rows ? learned->rowOf[static_cast<std::size_t>(from)] : (step > 0 ? -1 : rows);
    for (row += step; row >= 0 && row < rows; row += step)
      if (accept(learned->order[static_cast<std::size_t>(row)])) return learned->order[static_cast<std::size_t>(row)];
    return -1;
  }
  // List order: a candidate's row is its index.
  const CandidateList& list = m_reviewState->candidateList();
  if (from < 0) from = step > 0 ? -1 : list.size();
  return CandidateOrder(list.size()).step(from, step, accept);
}

void StructuringPage::chooseCandidate(std::int64_t index) {
  const CandidateList::Pair pair = m_reviewState->candidateList().at(index);
  relationsPanel().choosePair(pair.i, pair.j, index);
}

std::int64_t StructuringPage::unrecordedCandidate(std::int64_t from, bool reviewOrder) const {
  // After it, then from the top; never the candidate itself, whose record may not be read yet.
  for (std::int64_t start : {from, std::int64_t{-1}}) {
    const std::int64_t to = nextCandidate(start, 1, true, reviewOrder);
    if (to >= 0 && to != from) return to;
  }
  return -1;
}

void StructuringPage::walkToUnrecorded() {
  // The whole list of the texts' candidates, whatever the review window shows.
  const std::int64_t to = unrecordedCandidate(currentCandidate(), false);
  if (to < 0) {
    QApplication::beep();
    return;
  }
  chooseCandidate(to);
}

void StructuringPage::documentsChanged(bool candidatesStand) {
  m_reviewState->documentsChanged();
  // The scores and the segments the views show come from the texts, so the candidates follow too.
  m_reviewState->setCandidates(candidatesStand ? m_window.session().candidates() : nullptr);
}

StructuringPage::~StructuringPage() = default;

TextPane& StructuringPage::pane(int k) const { return k == 1 ? *m_ui->text1Pane : *m_ui->text2Pane; }

QString StructuringPage::thresholdText() const { return relationsPanel().thresholdText(); }

void StructuringPage::setThresholdText(const QString& text) {
  relationsPanel().setThresholdText(text);
  m_lastThresholdText = text;
}

void StructuringPage::setRelationTypes(const std::vector<std::string>& types, bool chooseFirst) {
  relationsPanel().setRelationTypes(types, chooseFirst);
  loadRelationDefinitions();
  QStringList listed;
  for (const std::string& type : types) listed << QString::fromStdString(type);
  m_reviewState->setListedTypes(std::move(listed));
}

bool StructuringPage::offerToSaveBeforeClose() {
  if (!m_project->closeCurator()) return false;
  return relationsPanel().offerToSaveChanges();
}

RelationsEditor& StructuringPage::relations() const { return relationsPanel().relations(); }

RelationsPanel& StructuringPage::relationsPanel() const { return *m_ui->GroupBox1; }

ProjectNavigator* StructuringPage::navigator() const { return m_project->navigator(); }

CuratorWindow* StructuringPage::curator() const { return m_project->curator(); }

void StructuringPage::offerRelationsFileName(const QString& path) { relationsPanel().offerFileName(path); }

void StructuringPage::openText(int k) {
  std::optional<QString> path = m_textDialog.run(m_window.platform(), window());
  if (!path) return;
  openTextFile(k, *path);
}

void StructuringPage::openTextFile(int k, const QString& chosen) {
  const std::optional<QString> path = chosen;
  AnnotationSession& session = m_window.session();
  TextPane& textPane = pane(k);
  // What a failed open or a cancelled pass puts back.
  AnnotationSession::Text previous = session.text(k);
  const auto putBack = [&] {
    session.restoreText(k, std::move(previous));
    textPane.showPath(QString::fromStdString(session.text(k).path));
    textPane.showSegments(session.text(k).lines(), session.text(k).encoding);
    documentsChanged();
    highlightPair();
  };
  textPane.showPath(*path);
  textPane.showSegments({}, TextEncoding::Windows1252);
  // A file that cannot be opened or read (a mistyped name) changes nothing: the text that was
  // open stays open, with its candidates.
  const SegmentLoad load = [&] {
    try {
      return session.openText(k, path->toStdString(), osPath(*path));
    } catch (...) {
      putBack();
      throw;
    }
  }();
  if (load.end.osError) {
    putBack();
    load.end.throwIfFailed();
  }
  textPane.showSegments(session.text(k).lines(), session.text(k).encoding);
  // The candidates of the texts before are no candidates of these: the views show none
  // until the pass has listed the new ones.
  documentsChanged(false);
  // One highlight per open: by the pass when one follows, else now, before any notice.
  const bool passFollows = session.bothTextsLoaded();
  if (!passFollows) highlightPair();
  if (load.cutAtLine) m_window.reportTableCut({osPath(*path), *load.cutAtLine});
  // Cancelled: the text that was open stays open, as if this one never came.
  if (passFollows && !listCandidatePairs()) putBack();
}

void StructuringPage::clearText(int k) {
  pane(k).clear();
  relationsPanel().clearCandidates();
  m_window.session().clearText(k);
  documentsChanged();
}

void StructuringPage::applyThreshold() {
  AnnotationSession& session = m_window.session();
  const double previous = session.threshold();
  if (session.setThreshold(toBytes(thresholdText()), m_window.decimalSeparator()) && session.bothTextsLoaded() &&
      !listCandidatePairs()) {
    // Cancelled: the threshold the list was made with comes back, in the field too.
    session.restoreThreshold(previous);
    setThresholdText(m_lastThresholdText);
  }
  m_lastThresholdText = thresholdText();
  QSettings().setValue("structuring/threshold", session.threshold());  // the next run starts with it
}

bool StructuringPage::listCandidatePairs() {
  AnnotationSession& session = m_window.session();
  RelationsPanel* panel = &relationsPanel();
  std::optional<AnnotationSession::PassOutcome> outcome;
  const std::string report =
      m_pairReport ? *m_pairReport : joinPath(osPath(m_window.platform().currentDirectory()), kAnalysisReportName);
  // The pass and its report run off the window's thread; past half a second a progress box
  // offers to cancel them, which leaves everything as it was before.
  const bool finished = m_window.platform().runInBackground(
      window(), tr("Finding the candidate pairs..."),
      [&](const std::atomic<bool>& cancel) { outcome = session.computePass(report, cancel); });
  if (!finished || !outcome) return false;
  panel->dropCandidates();  // lets the old list go before the new one is kept
  auto showCandidates = [&] {
    if (session.candidates())
      panel->showCandidates(session.candidates(), translateCoreMessage(QString::fromLatin1(session.caption())));
    m_reviewState->setCandidates(session.candidates());
    highlightPair();
  };
  try {
    session.keepPass(std::move(*outcome));
  } catch (...) {
    showCandidates();  // the list stands when only the report failed
    throw;
  }
  showCandidates();
  return true;
}

void StructuringPage::highlightPair() {
  const AnnotationSession& session = m_window.session();
  auto [i, j] = relationsPanel().currentPair();
  const AnnotationSession::Text &text1 = session.text(1), &text2 = session.text(2);
  const bool named =
      text1.loaded && text2.loaded && i >= 1 && i <= text1.segments.count() && j >= 1 && j <= text2.segments.count();
  pane(1).highlightSegment(named ? i : 0);
  pane(2).highlightSegment(named ? j : 0);
  m_reviewState->setCurrentPair({i, j});
  showSuggestion();
}

void StructuringPage::setSuggestionProject(const std::string& folder, const Project& project) {
  m_suggestions->setProject(folder, project);
  showSuggestion();
}

void StructuringPage::leaveProjectPair() {
  m_pairReport.reset();
  m_suggestions->clearProject();
  showSuggestion();
}

void StructuringPage::showSuggestion() {
  const auto [i, j] = relationsPanel().currentPair();
  const std::optional<Suggestion> suggestion = m_suggestions->suggestionFor(i, j);
  if (!suggestion) {
    // A model the project turned on that cannot be read is said, so that nobody waits for it.
    const QString& problem = m_suggestions->problem();
    relationsPanel().showSuggestion(problem.isEmpty() ? QString() : tr("No suggestions: the model cannot be read"),
                                    problem);
    return;
  }
  const QString percent = QString::number(qRound(suggestion->probability * 100));
  if (suggestion->noRelation()) {
    relationsPanel().showSuggestion(tr("Suggested: no relation %1%").arg(percent),
                                    tr("The learned model finds no relation the most likely here (probability %1).")
                                        .arg(suggestion->probability, 0, 'f', 2));
    return;
  }
  const QString type = QString::fromStdString(suggestion->label);
  const QString arrow = suggestion->direction == RelationDirection::Forward    ? QStringLiteral(" -->")
                        : suggestion->direction == RelationDirection::Backward ? QStringLiteral(" <--")
                                                                               : QString();
  relationsPanel().showSuggestion(
      tr("Suggested: %1%2 %3%").arg(type, arrow, percent),
      tr("The learned model suggests %1%2 here (probability %3). Ctrl+G puts it in the type and direction fields.")
          .arg(type, arrow, QString::number(suggestion->probability, 'f', 2)));
}

void StructuringPage::takeSuggestion() {
  const auto [i, j] = relationsPanel().currentPair();
  const std::optional<Suggestion> suggestion = m_suggestions->suggestionFor(i, j);
  if (!suggestion || suggestion->noRelation()) {
    QApplication::beep();
    return;
  }
  relationsPanel().takeSuggestion(QString::fromStdString(suggestion->label), suggestion->direction);
}

void StructuringPage::includeRelation() {
  const RelationsPanel::RelationInputs inputs = relationsPanel().relationInputs();
  // The designed message, and on a line of its own which fields are empty.
  QStringList empty;
  if (inputs.pair.isEmpty()) empty << tr("the segment pair");
  if (inputs.type.isEmpty()) empty << tr("the relation type");
  if (inputs.direction.isEmpty()) empty << tr("the direction");
  if (inputs.judge.isEmpty()) empty << tr("your name");
  if (!empty.isEmpty()) {
    const QString last = empty.takeLast();
    const QString fields = empty.isEmpty() ? last : tr("%1 and %2").arg(empty.join(", "), last);
    relationsPanel().dropUnchosenType();  // the field says what the message does
    m_window.showMessage(tr("Error: some information is missing!\nFill in %1.").arg(fields), MessageIcon::None);
    return;
  }
  RelationsPanel* panel = &relationsPanel();
  RelationsEditor& relations = panel->relations();
  const TextEncoding encoding = relations.encoding();
  // Only a text's file name goes into the record; its folders may hold any character. The
  // session keeps each path as the user sees it, in UTF-8.
  const AnnotationSession& session = m_window.session();
  auto documentName = [&](int k) { return QString::fromStdString(DocumentName(session.text(k).path)); };
  recordValue(documentName(1), QT_TR_NOOP("name of text 1"), encoding);
  recordValue(documentName(2), QT_TR_NOOP("name of text 2"), encoding);
  const std::string pair = recordValue(inputs.pair, QT_TR_NOOP("segment pair"), encoding);
  std::string type = recordValue(inputs.type, QT_TR_NOOP("relation type"), encoding);
  const std::string judge = recordValue(inputs.judge, QT_TR_NOOP("judge's name"), encoding);
  const PairNumbers numbers = cutPairText(pair);
  checkSegmentExists(numbers.first, session.text(1), 1);
  checkSegmentExists(numbers.second, session.text(2), 2);
  // A type the list lacks is most often a slip of the keys: it becomes a type only when the
  // judge says so. A type typed in another letter case is the list's.
  QString typeName = panel->listedRelationType(inputs.type);
  if (typeName.isEmpty()) {
    if (m_window.ask(tr("The relation type \"%1\" is not in the list.\nAdd it to the list and include the relation?")
                         .arg(inputs.type),
                     Answer::No) != Answer::Yes)
      return;
    typeName = inputs.type;
  }
  if (typeName != inputs.type)
    type = recordValue(typeName, QT_TR_NOOP("relation type"), encoding);  // the list's spelling
  const std::string record = session.relationRecord(pair, inputs.directionValue, type, judge, encoding);
  // The same record twice is one relation counted twice: refused, with the line that holds it.
  const RelationsText added = parseRelationsText(record);
  if (added.records.size() == 1)
    if (const std::size_t held = relations.document().lineOfSameRelation(added.records[0]))
      failWith(tr("No relation was included: line %1 of the relations text holds the same record already.").arg(held));
  panel->chooseRelationType(typeName);  // a new type joins the list once its record is made
  const std::int64_t included = panel->chosenCandidate();
  relations.appendRecords({record});
  // On to what is left: the next candidate with no record, in the order the judge walks.
  if (included >= 0) {
    const std::int64_t next = unrecordedCandidate(included, m_review && m_review->isVisible());
    if (next >= 0) chooseCandidate(next);
  }
  panel->resetDirection();
  panel->showRecorded(tr("Recorded: %1 %2 %3").arg(inputs.pair, typeName, inputs.direction));
}

// The controls under the names the form gives them.
QLabel* StructuringPage::instructionLabel() const { return m_ui->Label9; }

}  // namespace velnor
