// A small popup for choosing a relation type by a few of its letters: the types whose name
// holds what was typed (letter case ignored) are listed, those that begin with it first;
// Enter chooses the first listed or the one picked with the arrow keys, Escape closes.
#pragma once

#include <QFrame>
#include <functional>

class QLineEdit;
class QListWidget;

namespace velnor {

class TypeChooser : public QFrame {
  Q_OBJECT
 public:
  TypeChooser(const QStringList& types, std::function<void(const QString&)> chosen, QWidget* parent);

  // Opens the popup under the widget, or where it fits on the screen.
  void popUpAt(QWidget* anchor);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void filter(const QString& typed);
  void choose();

  QStringList m_types;
  std::function<void(const QString&)> m_chosen;
  QLineEdit* m_letters;
  QListWidget* m_list;
};

}  // namespace velnor
