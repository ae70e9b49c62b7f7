// One segmented text on the structuring page: its path, its Open and Clear buttons, and its
// numbered view with the segment of the chosen pair highlighted. Used for text 1 and text 2.
#pragma once

#include <QWidget>
#include <memory>

#include "core/text/encoding.h"

class QPlainTextEdit;

namespace Ui {
class TextPane;
}

namespace velnor {

class SegmentTable;

class TextPane : public QWidget {
  Q_OBJECT
 public:
  explicit TextPane(QWidget* parent = nullptr);
  ~TextPane() override;

  // Names and captions the controls for text 1 or text 2 ("Edit4" or "Edit5", ...).
  void setTextNumber(int k);

  // Shows the path of the open text (which the session holds).
  void showPath(const QString& path);
  // Empties the view and the path field.
  void clear();
  // Shows the segments numbered, each on a line of its own: "<n> segment".
  void showSegments(const SegmentTable& segments, TextEncoding encoding);
  // The numbered view, for its context menu.
  QPlainTextEdit* view() const;
  // Highlights segment n (all of its wrapped lines) and scrolls to it; 0 highlights nothing.
  void highlightSegment(int n);

 signals:
  void openRequested();
  void clearRequested();

 private:
  std::unique_ptr<Ui::TextPane> m_ui;
};

}  // namespace velnor
