#include "ui/review/pairreviewwindow.h"

#include <algorithm>

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QFontDatabase>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSaveFile>
#include <QScopeGuard>
#include <QScreen>
#include <QSettings>
#include <QShortcut>
#include <QSplitter>
#include <QTableView>
#include <QTextBlock>
#include <QTimer>
#include <QVBoxLayout>

#include "core/common/failure.h"
#include "core/pass/annotationsession.h"
#include "core/text/textfile.h"
#include "platform/platform.h"
#include "platform/textcodec.h"
#include "ui/review/reviewmodels.h"
#include "ui/review/reviewstate.h"
#include "ui/review/similaritymap.h"
#include "ui/structuring/modelsuggestions.h"
#include "ui/structuring/relationseditor.h"
#include "ui/widgets/headerfit.h"
#include "ui/widgets/uniformrowview.h"

namespace velnor {

namespace {

QTableView* makeTable(const QString& name, QAbstractItemModel* model, QWidget* parent) {
  auto* view = new QTableView(parent);
  view->setObjectName(name);
  view->setModel(model);
  view->setSelectionBehavior(QAbstractItemView::SelectRows);
  view->setWordWrap(false);
  view->setTextElideMode(Qt::ElideRight);
  view->setAlternatingRowColors(true);
  // Rows of one height, never measured one by one.
  view->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  view->verticalHeader()->setDefaultSectionSize(view->fontMetrics().height() + 6);
  view->verticalHeader()->hide();
  view->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
  view->horizontalHeader()->setStretchLastSection(true);
  fitSectionsToTitles(*view->horizontalHeader());
  return view;
}

// The position in the box where a line of the relations text begins, as that text counts its
// lines (a paragraph break and a line break typed within a paragraph each end one); the end of
// the box for a line past the last.
int linePosition(const QTextDocument* document, std::size_t line) {
  const QString raw = document->toRawText();
  std::size_t current = 1;
  for (qsizetype k = 0; k < raw.size() && current < line; ++k) {
    const QChar c = raw[k];
    if (c == QChar::ParagraphSeparator || c == QChar::LineSeparator || c == QChar('\n'))
      if (++current == line) return static_cast<int>(k + 1);
  }
  return current == line ? 0 : document->characterCount() - 1;
}

}  // namespace

PairReviewWindow::PairReviewWindow(ReviewState& state, Platform& platform, QWidget* parent)
    : QWidget(parent, Qt::Window), m_state(state), m_platform(platform) {
  setObjectName("PairReview");
  setWindowTitle(tr("Pair review"));
  // Escape closes the window, as it closes a dialog; the main window stays where it was.
  auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
  connect(escape, &QShortcut::activated, this, &QWidget::close);
  m_candidates = new CandidatesModel(
      state,
      [this](int column, bool descending, CandidateFilter filter) { return buildOrder(column, descending, filter); },
      this);
  m_relations = new RelationsModel(state, this);

  // Candidates: filter, count, table.
  auto* candidatesBox = new QGroupBox(tr("Candidates"));
  m_filter = new QComboBox;
  m_filter->setObjectName("reviewFilter");
  m_filter->addItems({tr("All"), tr("Not yet annotated"), tr("Annotated"), tr("Judges disagree")});
  m_count = new QLabel;
  m_count->setObjectName("annotatedCount");
  m_candidatesView = new UniformRowView(candidatesBox);
  m_candidatesView->setObjectName("candidatesTable");
  m_candidatesView->setHeaderShown(true);
  m_candidatesView->setModel(m_candidates);
  m_candidatesView->setAlternatingRowColors(true);
  m_candidatesView->header()->setObjectName("candidatesHeader");
  m_candidatesView->header()->setSortIndicator(CandidatesModel::PairColumn, Qt::AscendingOrder);
  m_candidatesView->setSortingEnabled(true);
  m_candidatesView->setColumnWidth(CandidatesModel::PairColumn, 90);
  m_candidatesView->setColumnWidth(CandidatesModel::ScoreColumn, 60);
  m_candidatesView->setColumnWidth(CandidatesModel::Text1Column, 220);
  m_candidatesView->setColumnWidth(CandidatesModel::Text2Column, 220);
  m_candidatesView->setColumnWidth(CandidatesModel::SharedColumn, 140);
  fitSectionsToTitles(*m_candidatesView->header());
  auto* filterRow = new QHBoxLayout;
  auto* filterLabel = new QLabel(tr("&Show:"));
  filterLabel->setBuddy(m_filter);
  filterRow->addWidget(filterLabel);
  filterRow->addWidget(m_filter);
  filterRow->addStretch();
  filterRow->addWidget(m_count);
  auto* compare = new QPushButton(tr("Compare with judges..."));
  compare->setObjectName("compareJudges");
  compare->setToolTip(tr("Load another judge's relations file to compare with the relations text"));
  connect(compare, &QPushButton::clicked, this, &PairReviewWindow::compareWithJudge);
  filterRow->addWidget(compare);
  auto* candidatesLayout = new QVBoxLayout(candidatesBox);
  candidatesLayout->addLayout(filterRow);
  candidatesLayout->addWidget(m_candidatesView);

  // Relations: the records as the relations text holds them.
  auto* relationsBox = new QGroupBox(tr("Relations text"));
  m_relationsView = makeTable("relationsTable", m_relations, relationsBox);
  m_relationsView->setSelectionMode(QAbstractItemView::ExtendedSelection);
  auto* deleteAction = new QAction(tr("Delete records"), m_relationsView);
  deleteAction->setShortcut(QKeySequence::Delete);
  deleteAction->setShortcutContext(Qt::WidgetShortcut);
  connect(deleteAction, &QAction::triggered, this, &PairReviewWindow::deleteChosenRecords);
  m_relationsView->addAction(deleteAction);
  m_relationsView->setContextMenuPolicy(Qt::ActionsContextMenu);
  auto* relationsLayout = new QVBoxLayout(relationsBox);
  relationsLayout->addWidget(m_relationsView);

  // The map.
  auto* mapBox = new QGroupBox(tr("Similarity map"));
  m_map = new SimilarityMap(state, mapBox);
  auto* save = new QPushButton(tr("Save picture..."));
  save->setObjectName("savePicture");
  connect(save, &QPushButton::clicked, this, &PairReviewWindow::saveMapPicture);
  auto* mapLayout = new QVBoxLayout(mapBox);
  mapLayout->addWidget(m_map, 1);
  auto* saveRow = new QHBoxLayout;
  saveRow->addStretch();
  saveRow->addWidget(save);
  mapLayout->addLayout(saveRow);

  // The comparison with other judges: their agreement, and taking a judge's record.
  m_agreementBox = new QGroupBox(tr("Agreement with other judges"));
  m_agreementBox->setObjectName("agreementBox");
  m_agreement = new QPlainTextEdit;
  m_agreement->setObjectName("agreementTable");
  m_agreement->setReadOnly(true);
  m_agreement->setLineWrapMode(QPlainTextEdit::NoWrap);
  m_agreement->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
  m_takeFrom = new QComboBox;
  m_takeFrom->setObjectName("takeFrom");
  auto* take = new QPushButton(tr("Take record"));
  take->setObjectName("takeRecord");
  take->setToolTip(tr("Add the chosen judge's records on the chosen pair to the relations text"));
  connect(take, &QPushButton::clicked, this, &PairReviewWindow::takeJudgeRecord);
  auto* clearJudges = new QPushButton(tr("Clear judges"));
  clearJudges->setObjectName("clearJudges");
  connect(clearJudges, &QPushButton::clicked, this, [this] { m_state.clearJudges(); });
  auto* takeRow = new QHBoxLayout;
  takeRow->addWidget(new QLabel(tr("From:")));
  takeRow->addWidget(m_takeFrom, 1);
  takeRow->addWidget(take);
  takeRow->addStretch();
  takeRow->addWidget(clearJudges);
  auto* agreementLayout = new QVBoxLayout(m_agreementBox);
  agreementLayout->addWidget(m_agreement);
  agreementLayout->addLayout(takeRow);
  m_agreementBox->hide();

  auto* tables = m_tables = new QSplitter(Qt::Vertical);
  tables->addWidget(candidatesBox);
  tables->addWidget(relationsBox);
  tables->addWidget(m_agreementBox);
  tables->setStretchFactor(0, 3);
  tables->setStretchFactor(1, 2);
  m_splitter = new QSplitter(Qt::Horizontal);
  m_splitter->setObjectName("reviewSplitter");
  m_splitter->addWidget(tables);
  m_splitter->addWidget(mapBox);
  m_splitter->setStretchFactor(0, 3);
  m_splitter->setStretchFactor(1, 2);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(m_splitter);
  resize(QSize(1100, 680).boundedTo(screen()->availableGeometry().size() * 0.9));

  QSettings settings;
  m_splitter->restoreState(settings.value("review/splitter").toByteArray());
  // The order and filter of the last run, built when the table first shows. Another judge's
  // column and the judges' disagreements need judges that this run has not loaded.
  const int column = settings.value("review/sortColumn", CandidatesModel::PairColumn).toInt();
  const int filter = settings.value("review/filter", 0).toInt();
  m_candidates->wantOrder(column >= 0 && column < CandidatesModel::ColumnCount ? column : CandidatesModel::PairColumn,
                          settings.value("review/descending").toBool() ? Qt::DescendingOrder : Qt::AscendingOrder,
                          filter >= 0 && filter < static_cast<int>(CandidateFilter::Chosen)
                              ? static_cast<CandidateFilter>(filter)
                              : CandidateFilter::All);
  // With the project's learned model, the learned order stands in for list order.
  if (m_state.likelihoods() && m_candidates->sortColumn() == CandidatesModel::PairColumn &&
      m_candidates->sortOrder() == Qt::AscendingOrder) {
    m_candidates->wantOrder(m_candidates->likelihoodColumn(), Qt::DescendingOrder, m_candidates->filter());
    m_candidatesView->header()->setSortIndicator(m_candidates->likelihoodColumn(), Qt::DescendingOrder);
  }

  connect(m_filter, &QComboBox::activated, this, [this](int k) {
    m_candidates->setFilter(static_cast<CandidateFilter>(k));
    showCount();
    followCurrentPair();
  });
  // The header and the filter show the order that stands, also after a cancelled one; a new
  // order keeps the chosen pair chosen, wherever it now stands.
  auto showOrder = [this] {
    {
      const QSignalBlocker quiet(m_candidatesView->header());
      m_candidatesView->header()->setSortIndicator(m_candidates->sortColumn(), m_candidates->sortOrder());
    }
    m_filter->setCurrentIndex(static_cast<int>(m_candidates->filter()));
  };
  connect(m_candidates, &QAbstractItemModel::modelReset, this, [this, showOrder] {
    showOrder();
    followCurrentPair();
  });
  connect(m_candidates, &CandidatesModel::orderKept, this, showOrder);
  connect(m_candidatesView->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
          &PairReviewWindow::candidateChosen);
  connect(m_relationsView, &QAbstractItemView::activated, this, &PairReviewWindow::recordActivated);
  connect(&state, &ReviewState::candidatesChanged, this, &PairReviewWindow::candidatesChanged);
  connect(&state, &ReviewState::relationsChanged, this, &PairReviewWindow::relationsChanged);
  connect(&state, &ReviewState::currentPairChanged, this, &PairReviewWindow::followCurrentPair);
  connect(&state, &ReviewState::judgesChanged, this, &PairReviewWindow::judgesChanged);
  if (state.suggestions())
    connect(state.suggestions(), &ModelSuggestions::changed, this, &PairReviewWindow::likelihoodsChanged);
  candidatesChanged();
}

// Closing the main window takes this one with it without a close event of its own.
PairReviewWindow::~PairReviewWindow() {
  if (isVisible()) keepPlace();
}

namespace {

// What ordering the candidates reads, held for as long as an order is built: the candidates,
// the scorer, the relations as read when it was asked for and the comparison, all shared and
// immutable, and the texts: the session's own for an order built at once, copies for one built
// on the pool, since the session's change as texts are opened.
struct OrderInputs {
  std::shared_ptr<const CandidateList> candidates;
  std::shared_ptr<const PairScorer> scorer;
  std::shared_ptr<const RelationsReading> reading;
  std::shared_ptr<const ReviewState::Compared> compared;
  const SegmentTable* text1 = nullptr;
  const SegmentTable* text2 = nullptr;
  std::optional<SegmentTable> copy1, copy2;
  CandidateColumn kind = CandidateColumn::Pair;
  bool differ = false;  // the column that marks disagreements
  int judge = 0;        // else the judge of another judge's column

  void copyTexts() {
    text1 = &copy1.emplace(*text1);
    text2 = &copy2.emplace(*text2);
  }
};

// The facts view the inputs, which outlive them.
CandidateFacts factsOf(const OrderInputs& in) {
  CandidateFacts facts{*in.candidates,
                       *in.scorer,
                       *in.text1,
                       *in.text2,
                       in.reading->annotated,
                       [candidates = in.candidates, reading = in.reading](std::int64_t index) {
                         const CandidateList::Pair pair = candidates->at(index);
                         return reading->records.typesOf(pair.i, pair.j);
                       }};
  if (in.compared) facts.chosen = in.compared->disagreements;
  if (in.kind == CandidateColumn::Extra) {
    facts.extra = [candidates = in.candidates, compared = in.compared, differ = in.differ,
                   judge = in.judge](std::int64_t index) {
      const CandidateList::Pair pair = candidates->at(index);
      if (differ) return std::string(ReviewState::judgesDisagree(*compared, pair.i, pair.j) ? "differ" : "");
      return ReviewState::judgeTypes(*compared, judge, pair.i, pair.j).toStdString();
    };
    facts.extraCandidates = in.compared->compared;
  }
  return facts;
}

}  // namespace

std::optional<CandidateOrder> PairReviewWindow::buildOrder(int column, bool descending, CandidateFilter filter) {
  if (column >= 0 && column == m_candidates->likelihoodColumn()) return learnedOrder(descending, filter);
  if (m_takingSorted && m_sorted && m_sorted->first.column == column && m_sorted->first.descending == descending &&
      m_sorted->first.filter == filter) {
    CandidateOrder order = std::move(m_sorted->second);
    m_sorted.reset();
    return order;
  }
  static const auto noCandidates = std::make_shared<const CandidateList>();
  auto inputs = std::make_shared<OrderInputs>();
  inputs->candidates = m_state.candidates() ? m_state.candidates() : noCandidates;
  inputs->scorer = m_state.sharedScorer();
  inputs->reading = m_state.reading();
  inputs->compared = m_state.comparison();
  inputs->text1 = &m_state.session().text(1).segments;
  inputs->text2 = &m_state.session().text(2).segments;
  switch (column) {
    case CandidatesModel::PairColumn:
      inputs->kind = CandidateColumn::Pair;
      break;
    case CandidatesModel::ScoreColumn:
      inputs->kind = CandidateColumn::Score;
      break;
    case CandidatesModel::Text1Column:
      inputs->kind = CandidateColumn::Segment1;
      break;
    case CandidatesModel::Text2Column:
      inputs->kind = CandidateColumn::Segment2;
      break;
    case CandidatesModel::SharedColumn:
      inputs->kind = CandidateColumn::SharedWords;
      break;
    case CandidatesModel::RelationsColumn:
      inputs->kind = CandidateColumn::Relations;
      break;
    default:
      // Another judge's column, or the one that marks disagreements: only compared pairs have text.
      if (!inputs->compared) break;
      inputs->kind = CandidateColumn::Extra;
      inputs->differ = column == m_candidates->disagreementColumn();
      inputs->judge = column - CandidatesModel::ColumnCount + 1;
      break;
  }
  // Cheap orders are built at once.
  const std::atomic<bool> go{false};
  if (inputs->kind == CandidateColumn::Pair || filter == CandidateFilter::Annotated ||
      filter == CandidateFilter::Chosen)
    return orderCandidates(factsOf(*inputs), inputs->kind, descending, filter, go);

  // The others on the pool, from copies; the table keeps the order it shows until the new one
  // comes, and a later request drops this one.
  inputs->copyTexts();
  m_sorts.supersede();
  m_sorted.reset();
  const SortRequest request{column, descending, filter, m_relationsGeneration};
  m_sorting = request;
  auto order = std::make_shared<std::optional<CandidateOrder>>();
  m_platform.startInBackground(
      m_sorts,
      [inputs, order, descending, filter](const std::atomic<bool>& cancel) {
        *order = orderCandidates(factsOf(*inputs), inputs->kind, descending, filter, cancel);
      },
      [this, request, order](std::exception_ptr failure) { sortArrived(request, std::move(*order), failure); });
  // A platform that ran the work at once has delivered its order already.
  if (m_sorted && m_sorted->first == request) {
    CandidateOrder sorted = std::move(m_sorted->second);
    m_sorted.reset();
    return sorted;
  }
  return std::nullopt;
}

CandidateOrder PairReviewWindow::learnedOrder(bool descending, CandidateFilter filter) const {
  const CandidateList& list = m_state.candidateList();
  const std::vector<std::uint32_t>& chosen = m_state.disagreements();
  const auto accept = [&](std::uint32_t index) {
    switch (filter) {
      case CandidateFilter::All:
        return true;
      case CandidateFilter::NotAnnotated:
        return !m_state.isAnnotated(index);
      case CandidateFilter::Annotated:
        return m_state.isAnnotated(index);
      case CandidateFilter::Chosen:
        break;
    }
    return std::binary_search(chosen.begin(), chosen.end(), index);
  };
  // The order the pool made with the likelihoods; list order until they came.
  const std::shared_ptr<const ModelSuggestions::Likelihoods>& learned = m_state.suggestions()->likelihoods();
  const bool known = learned && learned->candidates == m_state.candidates();
  std::vector<std::uint32_t> head, named;
  for (std::int64_t row = 0; row < list.size(); ++row) {
    const auto index = static_cast<std::uint32_t>(row);
    if (accept(index)) named.push_back(index);
    if (known && accept(learned->order[static_cast<std::size_t>(row)]))
      head.push_back(learned->order[static_cast<std::size_t>(row)]);
  }
  if (!known) head = named;
  CandidateOrder order(list.size(), std::move(head), {}, std::move(named), false);
  if (!descending) order.reverse();
  return order;
}

void PairReviewWindow::likelihoodsChanged() {
  if (!isVisible()) {
    m_stale = true;
    return;
  }
  // The learned order is what the table shows once it stands, unless the judge sorted otherwise.
  const int column = m_candidates->likelihoodColumn();
  if (column >= 0 && m_state.likelihoods() && m_candidates->sortColumn() == CandidatesModel::PairColumn &&
      m_candidates->sortOrder() == Qt::AscendingOrder)
    m_candidates->wantOrder(column, Qt::DescendingOrder, m_candidates->filter());
  m_candidates->refresh();
  m_candidatesView->header()->setSortIndicator(m_candidates->sortColumn(), m_candidates->sortOrder());
  showCount();
  followCurrentPair();
}

void PairReviewWindow::sortArrived(const SortRequest& request, std::optional<CandidateOrder> order,
                                   std::exception_ptr failure) {
  m_sorting.reset();
  if (failure) {
    try {
      std::rethrow_exception(failure);
    } catch (const std::exception& e) {
      m_platform.showMessage(this, windowTitle(), QString::fromStdString(e.what()), MessageIcon::Error);
    }
  } else if (order) {  // else cancelled: the table keeps its order
    m_sorted.emplace(request, std::move(*order));
    QMetaObject::invokeMethod(this, &PairReviewWindow::showSorted, Qt::QueuedConnection);
  }
  // The order stands for the relations it read; when they changed meanwhile, the views follow
  // the new ones next.
  if (request.relations != m_relationsGeneration)
    QMetaObject::invokeMethod(this, &PairReviewWindow::relationsChanged, Qt::QueuedConnection);
}

void PairReviewWindow::showSorted() {
  if (!m_sorted) return;
  const SortRequest request = m_sorted->first;
  m_takingSorted = true;
  const auto taken = qScopeGuard([this] {
    m_takingSorted = false;
    m_sorted.reset();
  });
  m_candidates->wantOrder(request.column, request.descending ? Qt::DescendingOrder : Qt::AscendingOrder,
                          request.filter);
  m_candidates->refresh();
}

void PairReviewWindow::compareWithJudge() {
  FileDialogSettings settings{"OpenJudgeDialog", FileDialogSettings::Mode::Open, {"*.qor", "*.*"}, "qor", {}, 0};
  const std::optional<FileChoice> choice = m_platform.runFileDialog(this, settings);
  if (!choice) return;
  try {
    FileBytes file = readWholeFile(osPath(choice->path));
    file.end.throwIfFailed();
    m_state.addJudge(choice->path, std::move(file.bytes));
  } catch (const Failure& failure) {
    QString text = QString::fromStdString(failure.what());
    if (!failure.file().empty()) text += "\n" + fromOsPath(failure.file());
    m_platform.showMessage(this, windowTitle(), text, MessageIcon::Error);
  }
}

void PairReviewWindow::judgesChanged() {
  const int files = m_state.judgeFileCount();
  if (files > 0 && m_agreementBox->isHidden()) {
    // The panel comes up with a share of the height, not squeezed to nothing.
    m_agreementBox->show();
    QList<int> sizes = m_tables->sizes();
    const int total = sizes.value(0) + sizes.value(1) + sizes.value(2);
    m_tables->setSizes({total * 2 / 5, total / 4, total - total * 2 / 5 - total / 4});
  }
  m_agreementBox->setVisible(files > 0);
  m_takeFrom->clear();
  for (int k = 0; k < files; ++k) m_takeFrom->addItem(m_state.judgeFileName(k));
  m_agreement->setPlainText(m_state.agreementTable());
  m_candidates->refresh();
  showCount();
}

void PairReviewWindow::takeJudgeRecord() {
  m_state.flushPending();
  const auto [i, j] = m_state.currentPair();
  try {
    const std::vector<std::string> records = m_state.judgeRecords(m_takeFrom->currentIndex(), i, j);
    if (records.empty()) {
      QApplication::beep();
      return;
    }
    m_state.relationsEditor().appendRecords(records);
  } catch (const Failure& failure) {
    m_platform.showMessage(this, windowTitle(), QString::fromStdString(failure.what()), MessageIcon::Error);
  }
}

void PairReviewWindow::showCount() {
  const std::int64_t total = m_state.candidateList().size();
  QString count = tr("%1 of %2 annotated").arg(m_state.annotated().size()).arg(total);
  // Disagreements the table cannot list, since their pairs are no candidates at this threshold.
  if (const std::shared_ptr<const ReviewState::Compared> compared = m_state.comparison()) {
    const std::size_t off = compared->disagreementsOffCandidates;
    if (off == 1) count += tr("; judges disagree on 1 pair that is no candidate");
    if (off > 1) count += tr("; judges disagree on %1 pairs that are no candidates").arg(off);
  }
  m_count->setText(count);
}

void PairReviewWindow::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (m_stale) {
    candidatesChanged();
    likelihoodsChanged();
  }
}

void PairReviewWindow::candidatesChanged() {
  // A hidden window catches up when it shows again: ordering 10^8 candidates is no work to do
  // for nobody.
  m_stale = !isVisible();
  if (m_stale) return;
  if (m_state.judgeFileCount()) m_agreement->setPlainText(m_state.agreementTable());
  m_candidates->refresh();
  m_filter->setCurrentIndex(static_cast<int>(m_candidates->filter()));
  m_relations->refresh();
  showCount();
  followCurrentPair();
}

void PairReviewWindow::relationsChanged() {
  ++m_relationsGeneration;
  if (!isVisible()) {
    m_stale = true;
    return;
  }
  if (m_state.judgeFileCount()) m_agreement->setPlainText(m_state.agreementTable());
  // A sort under way asks again once it has come (sortArrived): one sort at a time.
  if (!m_sorting) m_candidates->relationsChanged();
  m_relations->refresh();
  showCount();
  followCurrentPair();
}

void PairReviewWindow::followCurrentPair() {
  if (m_stale) return;
  const auto [i, j] = m_state.currentPair();
  const std::int64_t candidate = m_state.candidateList().indexOf(i, j);
  const int row = candidate < 0 ? -1 : m_candidates->rowOf(candidate, m_lastRow);
  m_following = true;
  if (row >= 0) m_lastRow = row;
  if (row < 0) {
    m_candidatesView->selectionModel()->clear();
  } else if (m_candidatesView->currentIndex().row() != row) {
    const QModelIndex index = m_candidates->index(
        row, m_candidatesView->currentIndex().isValid() ? m_candidatesView->currentIndex().column() : 0);
    m_candidatesView->selectionModel()->setCurrentIndex(
        index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    m_candidatesView->scrollTo(index);
  }
  m_following = false;
}

void PairReviewWindow::candidateChosen() {
  if (m_following) return;
  // A row the judge chose is selected; the view making its first row current as it takes the
  // focus selects nothing, and must not choose a pair over the one the main window holds.
  const QModelIndex current = m_candidatesView->currentIndex();
  if (!current.isValid() || !m_candidatesView->selectionModel()->isRowSelected(current.row(), {})) return;
  const std::int64_t candidate = m_candidates->candidateAt(current.row());
  if (candidate < 0) return;
  m_lastRow = m_candidatesView->currentIndex().row();
  const CandidateList::Pair pair = m_state.candidateList().at(candidate);
  emit m_state.pairRequested(pair.i, pair.j);
}

void PairReviewWindow::recordActivated(const QModelIndex& index) {
  if (m_state.flushPending()) return;  // the table showed the text as it was; it is read again now
  const std::size_t line = m_relations->lineAt(index.row());
  if (line == 0) return;
  // The record's pair, when it joins the open texts; then the cursor on its line.
  const int record = m_relations->recordAt(index.row());
  if (record >= 0)
    if (const std::optional<std::pair<int, int>> pair = m_state.pairOfRecord(static_cast<std::size_t>(record)))
      emit m_state.pairRequested(pair->first, pair->second);
  QPlainTextEdit* box = m_state.relationsBox();
  QTextCursor cursor(box->document());
  cursor.setPosition(linePosition(box->document(), line));
  box->setTextCursor(cursor);
  box->ensureCursorVisible();
}

void PairReviewWindow::deleteChosenRecords() {
  if (m_state.flushPending()) return;  // the chosen rows named lines of the text as it was
  std::vector<std::size_t> lines;
  // A row is a record or a line of no record (one cut short, a stray word): Delete removes both.
  for (const QModelIndex& index : m_relationsView->selectionModel()->selectedRows())
    lines.push_back(m_relations->lineAt(index.row()));
  if (lines.empty()) return;
  m_state.relationsEditor().deleteRecordsAndStrayLines(lines);  // one edit, which undo takes back
}

void PairReviewWindow::saveMapPicture() {
  FileDialogSettings settings{"SavePictureDialog", FileDialogSettings::Mode::Save, {"*.png"}, "png", {}, 0};
  const std::optional<FileChoice> choice = m_platform.runFileDialog(this, settings);
  if (!choice) return;
  QString path = choice->path;
  if (!path.endsWith(".png", Qt::CaseInsensitive)) path += ".png";
  const QImage picture = m_map->picture();
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly) || !picture.save(&file, "PNG") || !file.commit())
    m_platform.showMessage(this, windowTitle(),
                           tr("The picture could not be saved to %1:\n%2").arg(path, file.errorString()),
                           MessageIcon::Error);
}

std::int64_t PairReviewWindow::stepCandidate(std::int64_t from, int step, bool notAnnotated) const {
  const int rows = m_candidates->rowCount();
  if (rows == 0) return -1;
  int row = from < 0 ? -1 : m_candidates->rowOf(from, m_lastRow);
  if (row < 0 && from >= 0 && m_lastRow >= 0) {
    // The pair left the table (annotated while only free pairs show): go on from where it stood.
    row = step > 0 ? std::min(m_lastRow, rows) - 1 : std::min(m_lastRow, rows);
  } else if (row < 0) {
    row = step > 0 ? -1 : rows;
  }
  return m_candidates->order().step(row, step,
                                    [&](std::int64_t index) { return !notAnnotated || !m_state.isAnnotated(index); });
}

void PairReviewWindow::keepPlace() const {
  QSettings settings;
  settings.setValue("review/splitter", m_splitter->saveState());
  settings.setValue("review/sortColumn", m_candidates->sortColumn());
  settings.setValue("review/descending", m_candidates->sortOrder() == Qt::DescendingOrder);
  settings.setValue("review/filter", static_cast<int>(m_candidates->filter()));
}

void PairReviewWindow::closeEvent(QCloseEvent* event) {
  keepPlace();
  QWidget::closeEvent(event);
}

}  // namespace velnor
