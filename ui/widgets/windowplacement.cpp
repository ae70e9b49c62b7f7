#include "ui/widgets/windowplacement.h"

#include <QEvent>
#include <QLayout>
#include <QScreen>
#include <QSettings>
#include <QTimer>
#include <QVariant>
#include <QWidget>
#include <algorithm>

#include "platform/controlmap.h"

namespace velnor {

namespace {

// The window at the size, inside the free place and as near to the main window's right and top
// as the place allows.
QRect placedIn(const QRect& free, const QSize& size, const QRect& main) {
  const int x =
      std::clamp(main.right() + 1 + kPlacementGap, free.left(), std::max(free.left(), free.right() - size.width() + 1));
  const int y = std::clamp(main.top(), free.top(), std::max(free.top(), free.bottom() - size.height() + 1));
  return {QPoint(x, y), size};
}

// The largest rectangles of the screen that meet none of the rectangles kept clear.
QList<QRect> freePlaces(const QRect& screen, const QList<QRect>& keepClear) {
  QList<int> lefts{screen.left()}, rights{screen.right()}, tops{screen.top()}, bottoms{screen.bottom()};
  for (const QRect& kept : keepClear) {
    lefts << kept.right() + 1 + kPlacementGap;
    rights << kept.left() - 1 - kPlacementGap;
    tops << kept.bottom() + 1 + kPlacementGap;
    bottoms << kept.top() - 1 - kPlacementGap;
  }
  QList<QRect> places;
  for (int left : lefts)
    for (int right : rights)
      for (int top : tops)
        for (int bottom : bottoms) {
          const QRect place = QRect(QPoint(left, top), QPoint(right, bottom)) & screen;
          if (place.isEmpty() || !coversNone(place, keepClear)) continue;
          // A place inside another adds nothing.
          if (std::any_of(places.begin(), places.end(), [&](const QRect& other) { return other.contains(place); }))
            continue;
          places.erase(
              std::remove_if(places.begin(), places.end(), [&](const QRect& other) { return place.contains(other); }),
              places.end());
          places << place;
        }
  return places;
}

qint64 area(const QSize& size) { return qint64(size.width()) * size.height(); }

}  // namespace

bool coversNone(const QRect& frame, const QList<QRect>& keepClear) {
  return std::none_of(keepClear.begin(), keepClear.end(), [&](const QRect& kept) { return frame.intersects(kept); });
}

QRect placeWindow(const PlacementRequest& request) {
  const QRect& screen = request.screen;
  const QRect& main = request.main;
  const QSize minimum = request.minimum.boundedTo(screen.size());
  QList<QRect> keepClear;
  for (const QRect& kept : request.keepClear)
    if (kept.intersects(screen)) keepClear << (kept & screen);

  // The remembered place, moved onto the screen where it stands out of it; its size is the one
  // wanted wherever the window goes.
  QSize wanted = request.wanted;
  if (request.remembered && request.remembered->isValid()) {
    QRect remembered = *request.remembered;
    remembered.setSize(remembered.size().expandedTo(minimum).boundedTo(screen.size()));
    remembered.moveLeft(std::clamp(remembered.left(), screen.left(), screen.right() - remembered.width() + 1));
    remembered.moveTop(std::clamp(remembered.top(), screen.top(), screen.bottom() - remembered.height() + 1));
    if (coversNone(remembered, keepClear)) return remembered;
    wanted = remembered.size();
  }
  wanted = wanted.expandedTo(minimum).boundedTo(screen.size());

  const int top = std::clamp(main.top(), screen.top(), screen.bottom() - wanted.height() + 1);
  const QRect right(QPoint(main.right() + 1 + kPlacementGap, top), wanted);
  if (screen.contains(right)) return right;
  const QRect left(QPoint(main.left() - kPlacementGap - wanted.width(), top), wanted);
  if (screen.contains(left)) return left;

  const QList<QRect> places = freePlaces(screen, keepClear);
  std::optional<QRect> best;
  for (const QRect& place : places) {
    const QSize size = wanted.boundedTo(place.size());
    if (size.width() < minimum.width() || size.height() < minimum.height()) continue;
    const QRect frame = placedIn(place, size, main);
    // The larger window wins; of two as large, the one whose top is nearer the main window's.
    if (!best || area(size) > area(best->size()) ||
        (area(size) == area(best->size()) && std::abs(frame.top() - main.top()) < std::abs(best->top() - main.top())))
      best = frame;
  }
  if (best) return *best;

  // No free place holds the window at its minimum: at its minimum, where it covers the least of
  // what is kept clear, starting from each free place and from the screen's corners.
  QList<QRect> starts = places;
  for (const QPoint corner : {screen.topLeft(), screen.topRight(), screen.bottomLeft(), screen.bottomRight()})
    starts << QRect(corner, QSize(1, 1));
  std::optional<QRect> least;
  qint64 leastCovered = 0;
  for (const QRect& start : starts) {
    QRect frame = placedIn(start, minimum, main);
    frame.moveLeft(std::clamp(frame.left(), screen.left(), screen.right() - minimum.width() + 1));
    frame.moveTop(std::clamp(frame.top(), screen.top(), screen.bottom() - minimum.height() + 1));
    qint64 covered = 0;
    for (const QRect& kept : keepClear) covered += area((frame & kept).size());
    if (!least || covered < leastCovered) least = frame, leastCovered = covered;
  }
  return *least;
}

std::optional<QPoint> roomForWindow(const PlacementRequest& request) {
  if (coversNone(placeWindow(request), request.keepClear)) return std::nullopt;
  const QRect& screen = request.screen;
  const QSize size = request.main.size();
  for (const QPoint corner : {screen.topLeft(), QPoint(screen.right() - size.width() + 1, screen.top()),
                              QPoint(screen.left(), screen.bottom() - size.height() + 1)}) {
    PlacementRequest moved = request;
    const QPoint by = corner - request.main.topLeft();
    moved.main.translate(by);
    for (QRect& kept : moved.keepClear) kept.translate(by);
    if (screen.contains(moved.main) && coversNone(placeWindow(moved), moved.keepClear)) return corner;
  }
  return std::nullopt;
}

QList<QRect> mainWindowFields(const QWidget& main) {
  QList<QRect> fields;
  for (const char* name : {"Memo1", "Memo2", "ComboBox1", "ComboBox3", "ComboBox4", "BitBtn1"})
    if (const auto* field = main.findChild<const QWidget*>(QString::fromLatin1(name)))
      fields << QRect(field->mapToGlobal(QPoint(0, 0)), field->size());
  return fields;
}

QString placementKey(const QString& name, const QSize& screen) {
  return QStringLiteral("placement/%1/%2x%3").arg(name).arg(screen.width()).arg(screen.height());
}

namespace {

// Remembers the place of a window once the user moves or resizes it away from where it was put.
class PlaceKeeper : public QObject {
 public:
  explicit PlaceKeeper(QWidget& window) : QObject(&window), m_window(window) {
    setObjectName(kName);
    window.installEventFilter(this);
  }
  static constexpr const char* kName = "velnorPlaceKeeper";
  void placed(const QString& key, const QRect& frame) {
    m_key = key;
    m_placed = frame;
  }
  bool eventFilter(QObject* watched, QEvent* event) override {
    // Kept as it changes, and as the window closes: a change not yet delivered counts too.
    const QEvent::Type type = event->type();
    if (watched == &m_window && (type == QEvent::Move || type == QEvent::Resize || type == QEvent::Close) &&
        m_window.isVisible() && !m_key.isEmpty() && m_window.frameGeometry() != m_placed)
      QSettings().setValue(m_key, m_window.frameGeometry());
    return false;
  }

 private:
  QWidget& m_window;
  QString m_key;
  QRect m_placed;
};

// Moves the main window's frame to the place, and what the request says of it with it.
void moveMainWindow(QWidget& main, const QPoint& to, PlacementRequest& request) {
  const QPoint by = to - request.main.topLeft();
  main.move(to);
  writeControlMapAgain(main);  // for the end-to-end test, which clicks where the controls are
  request.main.translate(by);
  for (QRect& kept : request.keepClear) kept.translate(by);
}

}  // namespace

void showPlaced(QWidget& window, QWidget& main, const QString& name, QSize minimum) {
  if (!window.isVisible()) {
    const QRect screen = main.screen()->availableGeometry();
    const QSize margins = main.frameGeometry().size() - main.size();
    // The size the window was made at, kept from its first showing for every later one.
    QVariant designed = window.property("velnorDesignedSize");
    if (!designed.isValid()) window.setProperty("velnorDesignedSize", designed = window.size());
    window.ensurePolished();
    if (window.layout()) window.layout()->activate();
    PlacementRequest request{screen,
                             main.frameGeometry(),
                             mainWindowFields(main),
                             designed.toSize() + margins,
                             minimum.expandedTo(window.minimumSizeHint()) + margins,
                             std::nullopt};
    const QString key = placementKey(name, screen.size());
    QSettings settings;
    if (settings.contains(key)) request.remembered = settings.value(key).toRect();
    QRect frame = placeWindow(request);
    if (const std::optional<QPoint> room = roomForWindow(request)) {
      moveMainWindow(main, *room, request);
      frame = placeWindow(request);
    }
    auto* keeper =
        dynamic_cast<PlaceKeeper*>(window.findChild<QObject*>(PlaceKeeper::kName, Qt::FindDirectChildrenOnly));
    if (!keeper) keeper = new PlaceKeeper(window);
    keeper->placed(QString(), {});  // its own placing is no move of the user's
    window.resize(frame.size() - margins);
    window.move(frame.topLeft());
    window.show();
    keeper->placed(key, window.frameGeometry());
    // Shown, its contents may take more room than they said before (its layout settles once the
    // events of the showing are through): placed again then, at the size they take.
    QTimer::singleShot(0, &window, [&window, &main, keeper, key, request, margins, planned = frame.size()]() mutable {
      const QSize taken = window.size() + margins;
      if (taken == planned) return;
      request.minimum = request.minimum.expandedTo(taken);
      request.remembered.reset();
      if (const std::optional<QPoint> room = roomForWindow(request)) moveMainWindow(main, *room, request);
      const QRect frame = placeWindow(request);
      keeper->placed(QString(), {});
      window.resize(frame.size() - margins);
      window.move(frame.topLeft());
      keeper->placed(key, window.frameGeometry());
    });
  }
  window.raise();
  window.activateWindow();
}

}  // namespace velnor
