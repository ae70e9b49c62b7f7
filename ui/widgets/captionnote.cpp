/*
 * Fits a label into the gap between a caption and a box's right edge and cuts its text to that
 * width.
 */
#include "ui/widgets/captionnote.h"

namespace velnor {

CaptionNote::CaptionNote(const QLabel& caption, const QWidget& box, const QString& objectName)
    : QLabel(caption.parentWidget()) {
  setObjectName(objectName);
  const QRect line = caption.geometry();
  const int left = line.right() + 16;
  // QRect::right() is x + width - 1, so the + 1 makes both right edges coincide.
  setGeometry(left, line.y(), box.geometry().right() + 1 - left, line.height());
  setAlignment(Qt::AlignRight | Qt::AlignVCenter);
}

void CaptionNote::say(const QString& text, Qt::TextElideMode elide, const QString& whole) {
  setText(fontMetrics().elidedText(text, elide, width()));
  setToolTip(whole);
}

}  // namespace velnor
