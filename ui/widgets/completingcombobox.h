// An editable drop-down list whose typing completes to the first item that begins with
// what was typed, letter case ignored, selecting the added rest.
#pragma once

#include <QComboBox>

namespace velnor {

class CompletingComboBox : public QComboBox {
  Q_OBJECT
 public:
  explicit CompletingComboBox(QWidget* parent = nullptr);

  // Clears the chosen item but keeps the edit text as it stands.
  void clearChosenItem();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  // Typing reaches the box itself when it has the focus, and its line edit when sent there.
  void keyPressEvent(QKeyEvent* event) override;
  // Index of the first item that begins with the prefix, letter case ignored, or -1.
  virtual int findCompletion(const QString& prefix) const;

 private:
  // Completes the typed key; true when the key was used up.
  bool completeTyping(QKeyEvent* key);
};

}  // namespace velnor
