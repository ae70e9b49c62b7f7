// Where the windows that work beside the main one (the project navigator, the curator's queue,
// the pair review) are shown: beside the main window when the screen has room, else wherever
// they leave its texts and relation fields in view, and where the user last moved them on a
// screen of that size as long as that place still leaves them in view.
#pragma once

#include <QList>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>
#include <optional>

class QWidget;

namespace velnor {

struct PlacementRequest {
  QRect screen;                     // the available geometry of the main window's screen
  QRect main;                       // the main window's frame
  QList<QRect> keepClear;           // what of the main window stays in view, in screen coordinates
  QSize wanted;                     // the window's frame size as designed
  QSize minimum;                    // the frame size below which it is not made smaller
  std::optional<QRect> remembered;  // where the user put it last on a screen of this size
};

// Gap left between the main window and one placed beside it.
inline constexpr int kPlacementGap = 8;

// The frame of the window, inside the screen:
// 1. the remembered place (moved onto the screen if it stands partly out of it), if it covers
//    nothing to keep clear; else the remembered size stands for the designed one in what follows;
// 2. beside the main window at the designed size, right of it, else left of it, at its top;
// 3. else the largest free place that covers nothing to keep clear, the window as large as its
//    designed size within it and at least its minimum; the nearer to the main window's top the better;
// 4. on a screen with no such place, at its minimum where it covers the least of what is kept clear.
QRect placeWindow(const PlacementRequest& request);

// Where the main window's frame could go (a corner of the screen: top left, top right, bottom
// left) so that the window covers nothing of it, when where it stands leaves no such place;
// nothing when it need not move or no corner helps.
std::optional<QPoint> roomForWindow(const PlacementRequest& request);

// Whether the frame covers none of the rectangles.
bool coversNone(const QRect& frame, const QList<QRect>& keepClear);

// The main window's text views and relation fields (Memo1, Memo2, ComboBox1, ComboBox3,
// ComboBox4, BitBtn1), in screen coordinates.
QList<QRect> mainWindowFields(const QWidget& main);

// The settings key under which the window's place on a screen of this size is remembered.
QString placementKey(const QString& name, const QSize& screen);

// Shows the window placed for the main window, raised and active, and remembers where the user
// moves it (under placementKey). The main window goes to a corner of the screen where only that
// leaves room (roomForWindow). minimum: its smallest frame size.
void showPlaced(QWidget& window, QWidget& main, const QString& name, QSize minimum);

}  // namespace velnor
