#include "ui/widgets/typechooser.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QScreen>
#include <QVBoxLayout>

namespace velnor {

TypeChooser::TypeChooser(const QStringList& types, std::function<void(const QString&)> chosen, QWidget* parent)
    : QFrame(parent, Qt::Popup), m_types(types), m_chosen(std::move(chosen)) {
  setObjectName("typeChooser");
  setAttribute(Qt::WA_DeleteOnClose);
  setFrameStyle(QFrame::Box | QFrame::Plain);
  m_letters = new QLineEdit(this);
  m_letters->setObjectName("typeChooserLetters");
  m_letters->setPlaceholderText(tr("Type a few letters of the relation type"));
  m_list = new QListWidget(this);
  m_list->setObjectName("typeChooserList");
  m_list->setFocusPolicy(Qt::NoFocus);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(2, 2, 2, 2);
  layout->setSpacing(2);
  layout->addWidget(m_letters);
  layout->addWidget(m_list);
  m_letters->installEventFilter(this);
  connect(m_letters, &QLineEdit::textChanged, this, &TypeChooser::filter);
  connect(m_list, &QListWidget::itemActivated, this, &TypeChooser::choose);
  filter({});
  resize(260, 240);
}

void TypeChooser::popUpAt(QWidget* anchor) {
  const QRect screen = anchor->screen()->availableGeometry();
  QPoint at = anchor->mapToGlobal(QPoint(0, anchor->height()));
  at.setX(std::clamp(at.x(), screen.left(), std::max(screen.left(), screen.right() - width())));
  if (at.y() + height() > screen.bottom())
    at.setY(std::max(screen.top(), anchor->mapToGlobal(QPoint()).y() - height()));
  move(at);
  show();
  m_letters->setFocus(Qt::PopupFocusReason);
}

void TypeChooser::filter(const QString& typed) {
  QStringList starting, holding;
  for (const QString& type : m_types) {
    if (type.startsWith(typed, Qt::CaseInsensitive))
      starting << type;
    else if (type.contains(typed, Qt::CaseInsensitive))
      holding << type;
  }
  m_list->clear();
  m_list->addItems(starting + holding);
  if (m_list->count() > 0) m_list->setCurrentRow(0);
}

void TypeChooser::choose() {
  if (QListWidgetItem* item = m_list->currentItem()) {
    const QString type = item->text();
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
        QApplication::sendEvent(m_list, event);
        return true;
      default:
        break;
    }
  }
  return QFrame::eventFilter(watched, event);
}

}  // namespace velnor
