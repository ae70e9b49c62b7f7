// A small popup for choosing a relation type by a few of its letters: the types whose name
// holds what was typed (letter case ignored) are listed, those that begin with it first, each
// with its key (Ctrl+n) when it has one and its definition on a line below;
// Enter chooses the first listed or the one picked with the arrow keys, Escape closes.
#pragma once

#include <QFrame>
#include <functional>
#include <vector>

class QLineEdit;
class QListWidget;

namespace velnor {

class TypeChooser : public QFrame {
  Q_OBJECT
 public:
  struct Entry {
    QString type;
    QString definition;  // empty: none
    QString key;         // "Ctrl+3", or empty
  };
  // What each item of the list holds beside its text, the type (the definition is its tooltip too).
  static constexpr int kDefinitionRole = Qt::UserRole;
  static constexpr int kKeyRole = Qt::UserRole + 1;

  TypeChooser(std::vector<Entry> types, std::function<void(const QString&)> chosen, QWidget* parent);

  // Opens the popup under the widget, or where it fits on the screen.
  void popUpAt(QWidget* anchor);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void filter(const QString& typed);
  void choose();

  std::vector<Entry> m_types;
  std::function<void(const QString&)> m_chosen;
  QLineEdit* m_letters;
  QListWidget* m_list;
};

}  // namespace velnor
