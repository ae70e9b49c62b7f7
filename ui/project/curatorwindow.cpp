/*
 * Shows a curator the units that judges recorded relations on and writes down what the curator
 * decides for each. The table model reads the curation directly, a filter proxy can hide decided
 * units, and the window fills its fields from the unit that m_current indexes. Judge keys, the
 * own-relation buttons and "no relation" meet in decide(), which stores the decision, refreshes
 * the queue and moves to the next open unit. Notes follow a second path: text on an undecided unit
 * waits in m_pendingNotes until a decision can carry it. Model rows and unit indexes are the same
 * numbers, while view rows must go through the proxy.
 */
#include "ui/project/curatorwindow.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QSortFilterProxyModel>
#include <QTableView>
#include <QTableWidget>
#include <QVBoxLayout>
#include <exception>
#include <set>

#include "core/common/failure.h"
#include "core/project/remapreview.h"
#include "ui/widgets/headerfit.h"
#include "ui/windowservices.h"

namespace velnor {

namespace {

// The length is passed along, so the conversion does not stop at a zero byte inside the text.
QString fromUtf8(const std::string& text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

QString pairText(const CurationKey& key) { return fromUtf8(key.first + " - " + key.second); }

}  // namespace

// Row n of the model is unit n of the curation's queue. The window relies on this when it turns a
// source row into a unit index, so the model must not sort or skip units itself.
CurationQueueModel::CurationQueueModel(const Curation& curation, QObject* parent)
    : QAbstractTableModel(parent), m_curation(curation) {}

int CurationQueueModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(m_curation.queue().size());
}

int CurationQueueModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : ColumnCount; }

// The text stands in the Judges column and also in the unit line of the window, so both name a
// standing alike. A value outside the four cases gives an empty text.
QString CurationQueueModel::standingText(UnitStanding standing) {
  switch (standing) {
    case UnitStanding::TypesDiffer:
      return tr("types differ");
    case UnitStanding::DirectionDiffers:
      return tr("direction differs");
    case UnitStanding::OneJudge:
      return tr("one judge");
    case UnitStanding::Agree:
      return tr("agree");
  }
  return {};
}

QVariant CurationQueueModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid()) return {};
  const CurationUnit& unit = m_curation.queue()[static_cast<std::size_t>(index.row())];
  // The proxy filters on this role: "0" for an open unit, "1" for a decided one. It is answered
  // before the column is looked at, so any column gives the same value.
  if (role == DecidedRole) return m_curation.decided(unit) ? QString("1") : QString("0");
  // The marks are keyed by cluster index and unit key together, as the same document pair and
  // segments may occur in more than one cluster.
  const bool toLook = m_toLook.count({unit.cluster, unit.key}) > 0;
  // Only a marked unit's Segments cell has a tooltip of its own. Other tooltips fall through and
  // repeat the cell's text, which helps where a narrow column cuts it.
  if (role == Qt::ToolTipRole && index.column() == SegmentsColumn && toLook)
    return tr("A remap moved this unit onto a changed sentence: look at it");
  if (role != Qt::DisplayRole && role != Qt::ToolTipRole) return {};
  const CurationDecision* decision = m_curation.decision(unit);
  switch (index.column()) {
    case ClusterColumn:
      return fromUtf8(m_curation.project().clusters[static_cast<std::size_t>(unit.cluster)].name);
    case PairColumn:
      return pairText(unit.key);
    case SegmentsColumn:
      return QString("%1 - %2").arg(unit.key.firstSegment).arg(unit.key.secondSegment) +
             (toLook ? QString::fromUtf8("  \u26A0") : QString());
    case JudgesColumn:
      return standingText(unit.standing);
    case DecisionColumn:
      if (decision) {
        switch (decision->kind) {
          case CurationDecision::Kind::Judge:
            return tr("judge %1").arg(fromUtf8(decision->judge));
          case CurationDecision::Kind::None:
            return tr("no relation");
          case CurationDecision::Kind::Custom:
            return tr("own");
          case CurationDecision::Kind::Agreed:
            return tr("agreed");
        }
      }
      // A unit can have curated relations without a decision stored for it. Such relations are
      // shown as the curator's own, and the cell stays empty only when there are none.
      return m_curation.curated(unit).empty() ? QString() : tr("own");
    case NoteColumn:
      return decision ? fromUtf8(decision->note) : QString();
  }
  return {};
}

QVariant CurationQueueModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (role != Qt::DisplayRole || orientation != Qt::Horizontal) return {};
  // The titles are picked by section number, so their order must follow the column constants.
  // QT_TR_NOOP only marks them for translation; tr() translates when a header is asked for.
  static const char* const titles[] = {QT_TR_NOOP("Cluster"), QT_TR_NOOP("Document pair"), QT_TR_NOOP("Segments"),
                                       QT_TR_NOOP("Judges"),  QT_TR_NOOP("Decision"),      QT_TR_NOOP("Note")};
  return section >= 0 && section < ColumnCount ? tr(titles[section]) : QVariant();
}

void CurationQueueModel::setToLook(std::set<std::pair<int, CurationKey>> units) {
  m_toLook = std::move(units);
  // Only the Segments column shows the mark, so only its cells are announced as changed. An empty
  // queue has no last row to name and announces nothing.
  if (rowCount() > 0) emit dataChanged(index(0, SegmentsColumn), index(rowCount() - 1, SegmentsColumn));
}

// Covers the whole row because a decision changes several cells, and because the range must
// include the Decision column, which is the proxy's filter key: that is what makes the proxy test
// the row again.
void CurationQueueModel::unitChanged(int unit) { emit dataChanged(index(unit, 0), index(unit, ColumnCount - 1)); }

// Builds the widgets first, connects them next and shows the first unit last, since showUnit()
// writes to the labels, the judges table and the queue. Qt::Window makes this a window of its own
// even when it has a parent.
CuratorWindow::CuratorWindow(std::unique_ptr<Curation> curation, WindowServices& window, QWidget* parent)
    : QWidget(parent, Qt::Window), m_curation(std::move(curation)), m_window(window) {
  setObjectName("CuratorWindow");
  setWindowTitle(
      tr("Curation of %1 \u2014 %2").arg(fromUtf8(m_curation->project().name), fromUtf8(m_curation->curator())));
  m_model = new CurationQueueModel(*m_curation, this);
  m_proxy = new QSortFilterProxyModel(this);
  m_proxy->setSourceModel(m_model);
  // The filter compares the "0" or "1" of DecidedRole and not the translated text of the Decision
  // column, so it works alike in any language.
  m_proxy->setFilterRole(CurationQueueModel::DecidedRole);
  m_proxy->setFilterKeyColumn(CurationQueueModel::DecisionColumn);
  m_queue = new QTableView;
  m_queue->setObjectName("curatorQueue");
  m_queue->setModel(m_proxy);
  m_queue->setSelectionBehavior(QAbstractItemView::SelectRows);
  m_queue->setSelectionMode(QAbstractItemView::SingleSelection);
  m_queue->setEditTriggers(QAbstractItemView::NoEditTriggers);
  m_queue->verticalHeader()->hide();
  m_queue->setWordWrap(false);
  // Fixed row heights, together with no word wrap, spare the view from measuring the contents of
  // each row of a long queue.
  m_queue->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  m_queue->horizontalHeader()->setStretchLastSection(true);
  m_queue->setColumnWidth(CurationQueueModel::ClusterColumn, 90);
  m_queue->setColumnWidth(CurationQueueModel::PairColumn, 200);
  m_queue->setColumnWidth(CurationQueueModel::SegmentsColumn, 84);
  m_queue->setColumnWidth(CurationQueueModel::JudgesColumn, 110);
  m_queue->setColumnWidth(CurationQueueModel::DecisionColumn, 100);
  fitSectionsToTitles(*m_queue->horizontalHeader());

  m_onlyUndecided = new QCheckBox(tr("&Only units not decided"));
  m_onlyUndecided->setObjectName("curatorOnlyUndecided");
  m_progress = new QLabel;
  m_progress->setObjectName("curatorProgress");
  auto* takeAgreedButton = new QPushButton(tr("Take the agreed units..."));
  takeAgreedButton->setObjectName("curatorTakeAgreed");
  takeAgreedButton->setToolTip(
      tr("Takes the judges' records on every unit they agree on that is not decided yet (Ctrl+Shift+A)"));
  auto* top = new QHBoxLayout;
  top->addWidget(m_onlyUndecided);
  top->addWidget(takeAgreedButton);
  top->addStretch();
  top->addWidget(m_progress);

  // Lines of a judge's file that are no record (cut short by a kill while typing, a stray word)
  // count as nothing anywhere; the curator is told which files hold them.
  m_strayLines = new QLabel;
  m_strayLines->setObjectName("curatorStrayLines");
  m_strayLines->setWordWrap(true);
  m_strayLines->setTextInteractionFlags(Qt::TextSelectableByMouse);
  QStringList strayFiles;
  const ProjectLayout projectFiles(m_curation->folder());
  for (int c = 0; c < static_cast<int>(m_curation->project().clusters.size()); ++c)
    for (const LinesOfNoRecord& stray : linesOfNoRecord(m_curation->cluster(c))) {
      QStringList numbers;
      for (const std::size_t line : stray.lines) numbers << QString::number(line);
      strayFiles << tr("%1 holds lines of no relation record, not counted: %2")
                        .arg(QString::fromStdString(projectFiles.relativePath(stray.file)), numbers.join(", "));
    }
  m_strayLines->setText(strayFiles.join("\n"));
  m_strayLines->setVisible(!strayFiles.isEmpty());

  m_unit = new QLabel;
  m_unit->setObjectName("curatorUnit");
  QFont bold = m_unit->font();
  bold.setBold(true);
  m_unit->setFont(bold);
  auto sentenceLabel = [](const char* name) {
    auto* label = new QLabel;
    label->setObjectName(name);
    label->setWordWrap(true);
    // Sentences come from the corpus, so a "<" or "&" in them must show as typed and not be read
    // as markup.
    label->setTextFormat(Qt::PlainText);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
  };
  m_firstSentence = sentenceLabel("curatorFirstSentence");
  m_secondSentence = sentenceLabel("curatorSecondSentence");

  // Row j of this table is judge j of the unit's cluster. acceptJudge() takes the row as that
  // index, so the table must not be sorted.
  m_judges = new QTableWidget(0, 3);
  m_judges->setObjectName("curatorJudges");
  m_judges->setHorizontalHeaderLabels({tr("Key"), tr("Judge"), tr("Records")});
  m_judges->verticalHeader()->hide();
  m_judges->horizontalHeader()->setStretchLastSection(true);
  m_judges->setColumnWidth(0, 60);
  m_judges->setColumnWidth(1, 120);
  fitSectionsToTitles(*m_judges->horizontalHeader());
  m_judges->setEditTriggers(QAbstractItemView::NoEditTriggers);
  m_judges->setSelectionBehavior(QAbstractItemView::SelectRows);
  m_judges->setSelectionMode(QAbstractItemView::SingleSelection);
  m_judges->setMaximumHeight(150);

  m_decision = new QLabel;
  m_decision->setObjectName("curatorDecision");
  m_decision->setTextFormat(Qt::PlainText);

  m_type = new QComboBox;
  m_type->setObjectName("curatorType");
  // The project's types, then any other a judge recorded, each once.
  std::set<std::string> seen;
  // If the project names types A and B and a judge recorded B and C, the box lists A, B, C:
  // insert() reports B as already seen the second time.
  for (const std::string& type : m_curation->project().relationTypes)
    if (seen.insert(type).second) m_type->addItem(fromUtf8(type));
  for (std::size_t c = 0; c < m_curation->project().clusters.size(); ++c)
    for (const ClusterJudge& judge : m_curation->cluster(static_cast<int>(c)).judges)
      for (const ParsedRecord& record : judge.records.records)
        if (seen.insert(record.type).second) m_type->addItem(fromUtf8(record.type));
  m_direction = new QComboBox;
  m_direction->setObjectName("curatorDirection");
  // The order matters: recordOwn() reads index 0 as forward and anything else as backward, and
  // Ctrl+D switches between the two indexes.
  m_direction->addItems({"-->", "<--"});
  auto* record = new QPushButton(tr("&Record"));
  record->setObjectName("curatorRecord");
  auto* add = new QPushButton(tr("&Add"));
  add->setObjectName("curatorAdd");
  auto* none = new QPushButton(tr("&No relation"));
  none->setObjectName("curatorNone");
  auto* own = new QHBoxLayout;
  auto* typeLabel = new QLabel(tr("&Type:"));
  typeLabel->setBuddy(m_type);
  own->addWidget(typeLabel);
  own->addWidget(m_type, 1);
  own->addWidget(m_direction);
  own->addWidget(record);
  own->addWidget(add);
  own->addSpacing(16);
  own->addWidget(none);

  m_note = new QLineEdit;
  m_note->setObjectName("curatorNote");
  m_note->setPlaceholderText(tr("Why, for whoever reads the corpus later (optional)"));
  auto* form = new QFormLayout;
  form->addRow(tr("Curated:"), m_decision);
  form->addRow(tr("Not&e:"), m_note);

  auto* keys =
      new QLabel(tr("Ctrl+1..9 takes a judge's records \u00b7 Ctrl+0 no relation \u00b7 Ctrl+Enter records the type "
                    "chosen, Ctrl+Shift+Enter adds it \u00b7 Ctrl+D direction \u00b7 F3 / Shift+F3 next / previous "
                    "unit \u00b7 F6 next unit not decided \u00b7 Ctrl+Shift+A takes the agreed units"));
  keys->setWordWrap(true);
  // Disabled only to grey the text out: it is a hint, not a control.
  keys->setEnabled(false);

  auto* layout = new QVBoxLayout(this);
  layout->addLayout(top);
  layout->addWidget(m_strayLines);
  layout->addWidget(m_queue, 1);
  layout->addWidget(m_unit);
  layout->addWidget(m_firstSentence);
  layout->addWidget(m_secondSentence);
  layout->addWidget(m_judges);
  layout->addLayout(own);
  layout->addLayout(form);
  layout->addWidget(keys);
  resize(720, 640);

  // Wraps a handler so that it runs inside the main window's runHandler(), where failures are
  // dealt with, instead of throwing through Qt's signal code. The handler is copied into the
  // result, because the connection calls it long after this constructor has returned.
  auto run = [this](auto handler) { return [this, handler] { m_window.runHandler(handler); }; };
  connect(m_onlyUndecided, &QCheckBox::toggled, this, [this](bool only) {
    // With the box ticked, the pattern "0" keeps the rows whose DecidedRole is "0". The change
    // goes through refilter() so that rows vanishing from the view do not switch the unit shown.
    refilter([&] { m_proxy->setFilterFixedString(only ? "0" : ""); });
    // A decided unit shown would stay, hidden, while the queue marks another: the next one it shows comes.
    if (m_current && !m_proxy->mapFromSource(m_model->index(*m_current, 0)).isValid())
      m_window.runHandler([this] { showNextUndecided(); });
  });
  connect(m_queue->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this](const QModelIndex& current) {
    const QModelIndex source = m_proxy->mapToSource(current);
    // While the queue filters again, its rows move under the unit shown: the unit stays.
    if (m_refiltering) return;
    // showUnit() moves the queue's current row itself, after it has set m_current. The comparison
    // stops that signal from calling showUnit() again.
    if (source.isValid() && source.row() != m_current) m_window.runHandler([&] { showUnit(source.row()); });
  });
  // run() only builds the wrapped handler, so the trailing () calls it at once. The row is copied
  // out of the index first.
  connect(m_judges, &QAbstractItemView::activated, this,
          [this, run](const QModelIndex& index) { run([this, row = index.row()] { acceptJudge(row); })(); });
  connect(record, &QPushButton::clicked, this, run([this] { recordOwn(false); }));
  connect(add, &QPushButton::clicked, this, run([this] { recordOwn(true); }));
  connect(none, &QPushButton::clicked, this, run([this] { acceptNone(); }));
  connect(takeAgreedButton, &QPushButton::clicked, this, run([this] { takeAgreed(); }));
  connect(m_note, &QLineEdit::returnPressed, this, run([this] { keepNote(); }));

  auto key = [this](const QKeySequence& keys, auto handler) {
    // A window shortcut works whichever field of this window has the focus, so a judge can be
    // taken while the cursor is in the note.
    auto* shortcut = new QShortcut(keys, this, nullptr, nullptr, Qt::WindowShortcut);
    connect(shortcut, &QShortcut::activated, this, handler);
  };
  // Ctrl+1 gives k = 0, the first row of the judges table, and Ctrl+9 gives k = 8. A tenth judge
  // has no key and is taken by activating the row.
  for (int k = 0; k < 9; ++k) key(QKeySequence(Qt::CTRL | (Qt::Key_1 + k)), run([this, k] { acceptJudge(k); }));
  key(QKeySequence(Qt::CTRL | Qt::Key_0), run([this] { acceptNone(); }));
  // Qt tells the main Enter key (Key_Return) from the one on the number pad (Key_Enter), so each
  // shortcut is registered for both.
  for (int enter : {Qt::Key_Return, Qt::Key_Enter}) {
    key(QKeySequence(Qt::CTRL | enter), run([this] { recordOwn(false); }));
    key(QKeySequence(Qt::CTRL | Qt::SHIFT | enter), run([this] { recordOwn(true); }));
  }
  // 1 minus the index turns 0 into 1 and 1 into 0. Nothing is stored here, so this handler is not
  // wrapped by run().
  key(QKeySequence(Qt::CTRL | Qt::Key_D), [this] { m_direction->setCurrentIndex(1 - m_direction->currentIndex()); });
  key(QKeySequence(Qt::Key_F3), run([this] { stepUnit(1); }));
  key(QKeySequence(Qt::SHIFT | Qt::Key_F3), run([this] { stepUnit(-1); }));
  key(QKeySequence(Qt::Key_F6), run([this] { showNextUndecided(); }));
  key(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_A), run([this] { takeAgreed(); }));

  markRemapReview();
  showProgress();
  if (!m_curation->queue().empty()) {
    // The first unit not decided, else the first.
    m_current = static_cast<int>(m_curation->queue().size()) - 1;
    // With m_current on the last unit, the search starts one further and wraps round to unit 0. In
    // a queue of 5, m_current is 4 and the first unit tested is (4 + 1) % 5 = 0.
    showNextUndecided();
    // If the search found nothing, m_current still names the last unit, which is decided, and the
    // first unit is shown instead.
    if (!m_current || m_curation->decided(m_curation->queue()[static_cast<std::size_t>(*m_current)])) showUnit(0);
  } else {
    m_unit->setText(tr("No judge of this project recorded a relation yet: there is nothing to decide."));
  }
  m_queue->setFocus();
}

CuratorWindow::~CuratorWindow() = default;

// The questions about the queue are the queue's: their boxes sit over it, not over the main
// window, which would come up in front of it.
QString CuratorWindow::caption() const {
  // Message boxes carry the title of the main window although they are children of this one. The
  // fixed name serves a queue opened without a parent.
  return parentWidget() ? parentWidget()->window()->windowTitle() : QString("Velnor");
}

Answer CuratorWindow::ask(const QString& text, Answer defaultButton) {
  return m_window.platform().ask(this, caption(), text, defaultButton);
}

// Type X forward and type Y backward give "X -->, Y <--". An empty list gives an empty text, so
// callers choose their own words for "no relation".
QString CuratorWindow::relationsText(const std::vector<CuratedRelation>& relations) const {
  QStringList items;
  for (const CuratedRelation& relation : relations)
    items << fromUtf8(relation.type) + (relation.forward ? " -->" : " <--");
  return items.join(", ");
}

// Makes a unit the current one and fills all the fields from it. It is also called for the unit
// already shown, to refresh the fields after a decision. An index outside the queue changes
// nothing.
void CuratorWindow::showUnit(int index) {
  if (index < 0 || index >= static_cast<int>(m_curation->queue().size())) return;
  // Must come before m_current changes, as keepNote() files the typed text under the unit
  // m_current names. If storing the note throws, the old unit stays on screen with its text.
  if (m_current && *m_current != index) keepNote();
  m_current = index;
  const CurationUnit& unit = m_curation->queue()[static_cast<std::size_t>(index)];
  const ProjectCluster& cluster = m_curation->project().clusters[static_cast<std::size_t>(unit.cluster)];
  m_unit->setText(tr("%1: %2 %3 - %4 %5 \u00b7 %6")
                      .arg(fromUtf8(cluster.name), fromUtf8(unit.key.first))
                      .arg(unit.key.firstSegment)
                      .arg(fromUtf8(unit.key.second))
                      .arg(unit.key.secondSegment)
                      .arg(CurationQueueModel::standingText(unit.standing)));
  m_firstSentence->setText(
      QString("%1  %2").arg(unit.key.firstSegment).arg(fromUtf8(m_curation->sentence(unit, false))));
  m_secondSentence->setText(
      QString("%1  %2").arg(unit.key.secondSegment).arg(fromUtf8(m_curation->sentence(unit, true))));
  const std::vector<ClusterJudge>& judges = m_curation->cluster(unit.cluster).judges;
  m_judges->setRowCount(static_cast<int>(judges.size()));
  for (std::size_t j = 0; j < judges.size(); ++j) {
    // unit.judges runs parallel to the cluster's judges and has three states: no value means the
    // judge has not finished, an empty list means the judge saw no relation, and anything else is
    // the judge's records.
    const auto& said = unit.judges[j];
    const QString records = !said           ? tr("(said nothing: not finished)")
                            : said->empty() ? tr("no relation")
                                            : relationsText(*said);
    // Only the first nine rows name a key, matching the nine shortcuts set up in the constructor.
    const QStringList cells = {j < 9 ? QString("Ctrl+%1").arg(j + 1) : QString(), fromUtf8(judges[j].name), records};
    for (int column = 0; column < 3; ++column) {
      auto* item = new QTableWidgetItem(cells[column]);
      if (!said) item->setForeground(palette().color(QPalette::Disabled, QPalette::Text));
      m_judges->setItem(static_cast<int>(j), column, item);
    }
  }
  const std::vector<CuratedRelation>& curated = m_curation->curated(unit);
  // An empty list of curated relations has two meanings, so decided() is asked to tell a
  // deliberate "no relation" from a unit still open.
  m_decision->setText(curated.empty() ? (m_curation->decided(unit) ? tr("no relation") : tr("not decided yet"))
                                      : relationsText(curated));
  const CurationDecision* decision = m_curation->decision(unit);
  const auto pending = m_pendingNotes.find(index);
  // A note still waiting for its decision goes before the stored one. Without either, the field is
  // cleared, so the previous unit's note does not carry over.
  m_note->setText(pending != m_pendingNotes.end() ? pending->second : decision ? fromUtf8(decision->note) : QString());
  m_note->setModified(false);
  const QModelIndex at = m_proxy->mapFromSource(m_model->index(index, 0));
  // A unit the filter hides has no row in the view, and the selection is then left as it is.
  // mapFromSource() returns an invalid index in that case.
  if (at.isValid() && m_queue->currentIndex().row() != at.row()) {
    m_queue->setCurrentIndex(at);
    m_queue->scrollTo(at);
  }
}

// Runs a change that may add or remove view rows. While it runs, the view may pick another current
// row, and the flag keeps that from switching the unit. Afterwards the view's current row is put
// back on the unit shown, if it still has one.
void CuratorWindow::refilter(const std::function<void()>& change) {
  m_refiltering = true;
  change();
  m_refiltering = false;
  if (!m_current) return;
  const QModelIndex at = m_proxy->mapFromSource(m_model->index(*m_current, 0));
  if (at.isValid()) m_queue->setCurrentIndex(at);
}

// Does nothing unless the user edited the field, as text set by the program does not count as
// modified. A decided unit's note is stored in the curation at once; that of an open unit waits in
// m_pendingNotes.
void CuratorWindow::keepNote() {
  if (!m_current || !m_note->isModified()) return;
  const int unit = *m_current;
  const QString note = m_note->text().trimmed();
  if (m_curation->decided(m_curation->queue()[static_cast<std::size_t>(unit)])) {
    m_curation->setNote(static_cast<std::size_t>(unit), note.toStdString());
    m_pendingNotes.erase(unit);
    m_model->unitChanged(unit);
  } else {
    m_pendingNotes[unit] = note;
  }
  // Reached only when storing did not throw. After a failure the field still counts as modified,
  // so the next call tries again and closeEvent() can tell that the note is not kept.
  m_note->setModified(false);
}

// The one path by which a single unit is decided. The note in the field is stored with the
// decision, whether or not it was edited.
void CuratorWindow::decide(CurationDecision::Kind kind, const std::string& judge,
                           const std::vector<CuratedRelation>& relations) {
  if (!m_current) return;
  const int unit = *m_current;
  m_curation->decide(static_cast<std::size_t>(unit), kind, judge, relations, m_note->text().trimmed().toStdString());
  // The waiting copy is dropped only after the curation has taken the note, so a decide() that
  // throws leaves it in place.
  m_pendingNotes.erase(unit);
  m_note->setModified(false);
  // The proxy filters as the data changes: a decided unit leaves it then.
  refilter([this, unit] { m_model->unitChanged(unit); });
  showProgress();
  // Looks for an open unit after this one and wraps round. If there is none, m_current does not
  // move, and the line below refreshes the unit in place.
  showNextUndecided();
  if (m_current == unit) showUnit(unit);  // the last one: its decision shows
}

void CuratorWindow::acceptJudge(int row) {
  if (!m_current) return;
  const CurationUnit& unit = m_curation->queue()[static_cast<std::size_t>(*m_current)];
  const std::vector<ClusterJudge>& judges = m_curation->cluster(unit.cluster).judges;
  // The checks run in this order because the row must be in range before unit.judges is indexed
  // with it. A judge without a value is refused, as "said nothing" must not be stored as "no
  // relation".
  if (row < 0 || row >= static_cast<int>(judges.size()) || !unit.judges[static_cast<std::size_t>(row)]) {
    QApplication::beep();  // no such judge, or one who said nothing here
    return;
  }
  decide(CurationDecision::Kind::Judge, judges[static_cast<std::size_t>(row)].name,
         *unit.judges[static_cast<std::size_t>(row)]);
}

void CuratorWindow::acceptNone() { decide(CurationDecision::Kind::None, {}, {}); }

// Record replaces what is curated with the one relation chosen; Add keeps it and appends. With X
// --> curated and Y <-- chosen, Record leaves Y <-- and Add leaves both. Either way the decision
// becomes the curator's own, even if a judge's records were taken before.
void CuratorWindow::recordOwn(bool add) {
  if (!m_current || m_type->currentIndex() < 0) return;
  const CurationUnit& unit = m_curation->queue()[static_cast<std::size_t>(*m_current)];
  std::vector<CuratedRelation> relations;
  if (add) relations = m_curation->curated(unit);
  const CuratedRelation relation{m_type->currentText().toStdString(), m_direction->currentIndex() == 0};
  // Type and direction are compared together, so X --> and X <-- can stand side by side while the
  // same relation is not entered twice.
  if (std::find(relations.begin(), relations.end(), relation) == relations.end()) relations.push_back(relation);
  decide(CurationDecision::Kind::Custom, {}, relations);
}

void CuratorWindow::takeAgreed() {
  // Moves the text being typed into m_pendingNotes first, so that the loop below finds it if the
  // current unit is among those taken.
  keepNote();
  std::size_t agreed = 0;
  for (const CurationUnit& unit : m_curation->queue())
    agreed += unit.standing == UnitStanding::Agree && !m_curation->decided(unit);
  if (agreed == 0) {
    m_window.platform().showMessage(this, caption(), tr("Every unit the judges agree on is decided already."),
                                    MessageIcon::Information);
    return;
  }
  if (ask(tr("Take the judges' records on the %1 agreed units not decided yet?").arg(agreed), Answer::Yes) !=
      Answer::Yes)
    return;
  // The clusters written before a failure keep their decisions: their notes and the queue follow
  // them before the failure is told.
  std::exception_ptr failure;
  // The exception is held back so that notes, queue and progress can catch up with what was
  // already written. It is thrown again at the end, for runHandler() to deal with.
  try {
    m_curation->takeAgreed();
  } catch (...) {
    failure = std::current_exception();
  }
  // The notes typed on the units taken go with their decisions.
  for (auto note = m_pendingNotes.begin(); note != m_pendingNotes.end();) {
    // Asks the curation about each unit instead of assuming success: after a failure part of the
    // way, some units are still open and their notes go on waiting.
    if (m_curation->decided(m_curation->queue()[static_cast<std::size_t>(note->first)])) {
      m_curation->setNote(static_cast<std::size_t>(note->first), note->second.toStdString());
      note = m_pendingNotes.erase(note);
    } else {
      ++note;
    }
  }
  // Any number of units may have changed, so the whole table is announced. The last row exists
  // here, because at least one agreed unit was counted above.
  refilter([this] {
    emit m_model->dataChanged(m_model->index(0, 0),
                              m_model->index(m_model->rowCount() - 1, CurationQueueModel::ColumnCount - 1));
  });
  showProgress();
  if (m_current) {
    const int unit = *m_current;
    // If the unit shown was among those taken, the next open one comes up. If it was not, or if no
    // open unit is left, the next line refreshes it in place.
    if (m_curation->decided(m_curation->queue()[static_cast<std::size_t>(unit)])) showNextUndecided();
    if (m_current == unit) showUnit(unit);
  }
  if (failure) std::rethrow_exception(failure);
}

// Walks the queue once from the unit after the current one, wrapping at the end; the current unit
// is tested last. With 5 units and unit 3 current, the order is 4, 0, 1, 2, 3. If all are decided,
// nothing changes. Units are taken in the curation's order, not the view's.
void CuratorWindow::showNextUndecided() {
  const int count = static_cast<int>(m_curation->queue().size());
  const int start = m_current ? *m_current + 1 : 0;
  for (int k = 0; k < count; ++k) {
    const int unit = (start + k) % count;
    if (!m_curation->decided(m_curation->queue()[static_cast<std::size_t>(unit)])) {
      showUnit(unit);
      return;
    }
  }
}

void CuratorWindow::stepUnit(int step) {
  // In the order the queue shows, within what it shows.
  const int rows = m_proxy->rowCount();
  if (rows == 0) return;
  const QModelIndex at = m_current ? m_proxy->mapFromSource(m_model->index(*m_current, 0)) : QModelIndex();
  // Stops at both ends instead of wrapping: from row 4 of 5, a step of 1 gives 5, which is clamped
  // to 4. If the filter hides the current unit, it has no row to step from and the first row is
  // taken.
  const int row = at.isValid() ? std::clamp(at.row() + step, 0, rows - 1) : 0;
  showUnit(m_proxy->mapToSource(m_proxy->index(row, 0)).row());
}

// Collects the units that remap reviews not yet seen name and hands them to the model, which marks
// them. A review already seen marks nothing.
void CuratorWindow::markRemapReview() {
  std::vector<RemapReview> reviews;
  try {
    reviews = readRemapReviews(ProjectLayout(m_curation->folder()));
  } catch (const Failure&) {
    return;  // a list that cannot be read marks nothing here; velnor-corpus seen and status name it
  }
  std::map<std::string, int> clusterIndex;
  // Reviews name clusters, while the model keys its marks by index. emplace() keeps the first
  // index if a name occurs twice.
  for (std::size_t c = 0; c < m_curation->project().clusters.size(); ++c)
    clusterIndex.emplace(m_curation->project().clusters[c].name, static_cast<int>(c));
  std::set<std::pair<int, CurationKey>> units;
  for (const RemapReview& review : reviews)
    if (!review.seen)
      for (const auto* entries : {&review.records, &review.units})
        for (const RemapReviewEntry& entry : *entries)
          if (const auto found = clusterIndex.find(entry.cluster); found != clusterIndex.end())
            units.emplace(found->second, entry.unit);
  m_model->setToLook(std::move(units));
}

// With 40 units, 25 decided, and 7 of 10 disagreements decided, it reads "25 of 40 units decided"
// and 3 disagreements left.
void CuratorWindow::showProgress() {
  const CurationProgress progress = m_curation->progress();
  m_progress->setText(tr("%1 of %2 units decided \u00b7 disagreements left: %3")
                          .arg(progress.decided)
                          .arg(progress.units)
                          .arg(progress.disagreements - progress.disagreementsDecided));
}

void CuratorWindow::closeEvent(QCloseEvent* event) {
  // A note that could not be written keeps the window open, with the note in it.
  bool kept = false;
  // The flag is set only after keepNote() has returned. If it fails, the flag stays false and the
  // close is refused. A note on an open unit has by then moved to m_pendingNotes, so the count
  // below includes it.
  m_window.runHandler([&] {
    keepNote();
    kept = true;
  });
  if (!kept) {
    event->ignore();
    return;
  }
  // A note is kept with a decision: one typed on a unit not decided yet would go with the window.
  const auto waiting = std::count_if(m_pendingNotes.begin(), m_pendingNotes.end(),
                                     [](const auto& note) { return !note.second.isEmpty(); });
  // Notes that were emptied again are not counted. No is the default answer, and anything but Yes
  // keeps the window open with its notes.
  if (waiting > 0 && ask(tr("%1 note(s) typed on units not decided yet would be lost: a note is kept with a decision. "
                            "Close the curator's queue anyway?")
                             .arg(waiting),
                         Answer::No) != Answer::Yes) {
    event->ignore();
    return;
  }
  // Reached when no typed note waits or the curator agreed to lose them, so closing this window
  // once more would not ask about the same notes.
  m_pendingNotes.clear();
  QWidget::closeEvent(event);
}

}  // namespace velnor
