// A line of text on a caption's line, from the caption's end to a box's right edge, right
// aligned: what the box holds or what was last done to it. Text too long for it is elided,
// and the whole shows in the tooltip.
#pragma once

#include <QLabel>

namespace velnor {

class CaptionNote : public QLabel {
  Q_OBJECT
 public:
  // Made in the caption's parent, beside the caption, ending where the box ends.
  CaptionNote(const QLabel& caption, const QWidget& box, const QString& objectName);

  void say(const QString& text, Qt::TextElideMode elide, const QString& whole);
};

}  // namespace velnor
