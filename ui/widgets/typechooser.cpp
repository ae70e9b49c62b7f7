/*
 * Narrows a list of relation types as letters are typed and hands the picked one to a callback.
 * Typed text goes to the line edit, whose textChanged refills the list through filter(), while
 * eventFilter() takes the keys that choose, close or move in the list before the edit sees them.
 * Items carry their definition and key under the two roles, which the delegate reads back to
 * measure and draw them. choose() relies on the list's current row, so filter() selects the first
 * one after a refill.
 */
#include "ui/widgets/typechooser.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QScreen>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

namespace velnor {

namespace {

// Draws an item as its type with its key at the right, and its definition below in a smaller
// font, wrapped to the list's width.
class TypeItemDelegate : public QStyledItemDelegate {
 public:
  // The list is also the delegate's parent, since setItemDelegate() takes no ownership.
  TypeItemDelegate(QListWidget* list) : QStyledItemDelegate(list), m_list(list) {}

  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    QStyleOptionViewItem item = option;
    initStyleOption(&item, index);
    const QString type = item.text, definition = index.data(TypeChooser::kDefinitionRole).toString(),
                  key = index.data(TypeChooser::kKeyRole).toString();
    // Without its text the style draws only the background, the selection and the like; the texts
    // are painted over that below.
    item.text.clear();
    QStyle* style = item.widget ? item.widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &item, painter, item.widget);
    painter->save();
    const bool selected = item.state & QStyle::State_Selected;
    painter->setPen(item.palette.color(selected ? QPalette::HighlightedText : QPalette::Text));
    const QRect area = item.rect.adjusted(kMargin, kMargin, -kMargin, -kMargin);
    const QFontMetrics typeMetrics(item.font);
    QRect top(area.topLeft(), QSize(area.width(), typeMetrics.height()));
    if (!key.isEmpty()) {
      painter->setFont(item.font);
      painter->drawText(top, Qt::AlignRight | Qt::AlignVCenter, key);
      // Takes the key's room off the line, so that a long type is elided before it: a key 40
      // pixels wide leaves 46 fewer for the type.
      top.setRight(top.right() - typeMetrics.horizontalAdvance(key) - 2 * kMargin);
    }
    QFont bold = item.font;
    bold.setBold(true);
    painter->setFont(bold);
    painter->drawText(top, Qt::AlignLeft | Qt::AlignVCenter,
                      QFontMetrics(bold).elidedText(type, Qt::ElideRight, top.width()));
    if (!definition.isEmpty()) {
      painter->setFont(definitionFont(item.font));
      const QRect below(area.left() + kMargin, top.bottom() + 1, area.width() - kMargin, area.bottom() - top.bottom());
      painter->drawText(below, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, definition);
    }
    painter->restore();
  }

  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    const QString definition = index.data(TypeChooser::kDefinitionRole).toString();
    // Has to lead to the same wrapping width as paint(), or the height would not fit the
    // definition: for an item 430 pixels wide both wrap at 430 - 6 - 3 = 421.
    const int width = std::max(80, m_list->viewport()->width() - 2 * kMargin);
    int height = QFontMetrics(option.font).height() + 2 * kMargin;
    if (!definition.isEmpty())
      height += QFontMetrics(definitionFont(option.font))
                    .boundingRect(QRect(0, 0, width - kMargin, 10000), Qt::TextWordWrap, definition)
                    .height() +
                1;
    return {width, height};
  }

 private:
  static constexpr int kMargin = 3;
  static QFont definitionFont(QFont font) {
    font.setPointSizeF(std::max(6.0, font.pointSizeF() - 1));
    return font;
  }
  QListWidget* m_list;
};

}  // namespace

TypeChooser::TypeChooser(std::vector<Entry> types, std::function<void(const QString&)> chosen, QWidget* parent)
    : QFrame(parent, Qt::Popup), m_types(std::move(types)), m_chosen(std::move(chosen)) {
  setObjectName("typeChooser");
  setAttribute(Qt::WA_DeleteOnClose);
  setFrameStyle(QFrame::Box | QFrame::Plain);
  m_letters = new QLineEdit(this);
  m_letters->setObjectName("typeChooserLetters");
  m_letters->setPlaceholderText(tr("Type a few letters of the relation type"));
  m_list = new QListWidget(this);
  m_list->setObjectName("typeChooserList");
  // Focus stays in the line edit, so letters still arrive there after a click in the list.
  m_list->setFocusPolicy(Qt::NoFocus);
  m_list->setItemDelegate(new TypeItemDelegate(m_list));
  m_list->setUniformItemSizes(false);
  m_list->setResizeMode(QListView::Adjust);
  m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(2, 2, 2, 2);
  layout->setSpacing(2);
  layout->addWidget(m_letters);
  layout->addWidget(m_list);
  m_letters->installEventFilter(this);
  connect(m_letters, &QLineEdit::textChanged, this, &TypeChooser::filter);
  connect(m_list, &QListWidget::itemActivated, this, &TypeChooser::choose);
  // The empty text begins every type, so the popup opens with all of them in the order given.
  filter({});
  resize(440, 380);
}

void TypeChooser::popUpAt(QWidget* anchor) {
  const QRect screen = anchor->screen()->availableGeometry();
  QPoint at = anchor->mapToGlobal(QPoint(0, anchor->height()));
  // The inner max keeps the upper bound from falling below the lower one, which std::clamp does
  // not allow, when the popup is wider than the screen. On a screen from 0 to 1919, an anchor at
  // 1700 puts a popup 440 wide at 1479.
  at.setX(std::clamp(at.x(), screen.left(), std::max(screen.left(), screen.right() - width())));
  if (at.y() + height() > screen.bottom())
    at.setY(std::max(screen.top(), anchor->mapToGlobal(QPoint()).y() - height()));
  move(at);
  show();
  m_letters->setFocus(Qt::PopupFocusReason);
}

void TypeChooser::filter(const QString& typed) {
  // Both lists point into m_types and keep its order; typing "is" puts "is a" before "this".
  std::vector<const Entry*> starting, holding;
  for (const Entry& entry : m_types) {
    if (entry.type.startsWith(typed, Qt::CaseInsensitive))
      starting.push_back(&entry);
    else if (entry.type.contains(typed, Qt::CaseInsensitive))
      holding.push_back(&entry);
  }
  starting.insert(starting.end(), holding.begin(), holding.end());
  m_list->clear();
  for (const Entry* entry : starting) {
    // Given the list as parent, the item appends itself and belongs to the list, whose clear()
    // deletes it.
    auto* item = new QListWidgetItem(entry->type, m_list);
    item->setData(kDefinitionRole, entry->definition);
    item->setData(kKeyRole, entry->key);
    if (!entry->definition.isEmpty()) item->setToolTip(entry->definition);
  }
  if (m_list->count() > 0) m_list->setCurrentRow(0);
}

void TypeChooser::choose() {
  if (QListWidgetItem* item = m_list->currentItem()) {
    const QString type = item->text();
    // The popup leaves the screen before the callback runs. WA_DeleteOnClose deletes it only
    // later, from the event loop, so m_chosen can still be called.
    close();
    m_chosen(type);
  } else {
    QApplication::beep();
  }
}

bool TypeChooser::eventFilter(QObject* watched, QEvent* event) {
  if (watched == m_letters && event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    switch (key->key()) {
      case Qt::Key_Return:
      case Qt::Key_Enter:
        choose();
        return true;
      case Qt::Key_Escape:
        close();
        return true;
      case Qt::Key_Up:
      case Qt::Key_Down:
      case Qt::Key_PageUp:
      case Qt::Key_PageDown:
        // The list has no focus, so the key is passed on by hand to move its current row.
        QApplication::sendEvent(m_list, event);
        return true;
      default:
        break;
    }
  }
  return QFrame::eventFilter(watched, event);
}

}  // namespace velnor
