#include "platform/controlmap.h"

#include <QAbstractButton>
#include <QEvent>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QPointer>
#include <QSaveFile>
#include <QStackedWidget>
#include <QTabBar>
#include <QTabWidget>
#include <QTextStream>
#include <QTimer>
#include <QWidget>
#include <QWindow>

namespace velnor {

namespace {

bool isListed(const QWidget& widget) {
  const QString name = widget.objectName();
  return !name.isEmpty() && !name.startsWith(QLatin1String("qt_"));
}

// A stack sizes only the page on show; the others keep whatever geometry they had (a page never
// shown still has its default size) until they come up in the shown page's place.
QRect globalRect(const QWidget& widget) {
  for (const QWidget* w = &widget; !w->isWindow(); w = w->parentWidget()) {
    const auto* stack = qobject_cast<const QStackedWidget*>(w->parentWidget());
    const QWidget* shown = stack ? stack->currentWidget() : nullptr;
    if (shown && shown != w && stack->indexOf(w) >= 0) {
      const QPoint pageOrigin = globalRect(*shown).topLeft();
      if (w == &widget) return {pageOrigin, shown->size()};
      return {pageOrigin + widget.mapTo(w, QPoint(0, 0)), widget.size()};
    }
  }
  return {widget.mapToGlobal(QPoint(0, 0)), widget.size()};
}

void writeLine(QTextStream& out, const QString& name, const QRect& rect) {
  out << name << ' ' << rect.x() << ' ' << rect.y() << ' ' << rect.width() << ' ' << rect.height() << '\n';
}

void writeControls(QTextStream& out, const QWidget& widget) {
  if (isListed(widget)) {
    const QRect rect = globalRect(widget);
    writeLine(out, widget.objectName(), rect);
    if (const auto* tabs = qobject_cast<const QTabWidget*>(&widget)) {
      const QTabBar* bar = tabs->tabBar();
      const QPoint barOrigin = globalRect(*bar).topLeft();
      for (int i = 0; i < bar->count(); ++i)
        writeLine(out, widget.objectName() + '/' + QString::number(i), bar->tabRect(i).translated(barOrigin));
    } else if (const auto* header = qobject_cast<const QHeaderView*>(&widget)) {
      // Each section of a named header, "name/index", where it shows now.
      for (int i = 0; i < header->count(); ++i) {
        const int at = header->sectionViewportPosition(i), size = header->sectionSize(i);
        const QRect section = header->orientation() == Qt::Horizontal ? QRect(at, 0, size, header->height())
                                                                      : QRect(0, at, header->width(), size);
        writeLine(out, widget.objectName() + '/' + QString::number(i),
                  section.translated(header->viewport()->mapToGlobal(QPoint(0, 0))));
      }
    }
  }
  for (const QObject* child : widget.children())
    if (const auto* childWidget = qobject_cast<const QWidget*>(child)) writeControls(out, *childWidget);
}

void writeCaption(QTextStream& out, const QString& name, QString caption) {
  if (caption.isEmpty()) return;
  out << name << '\t' << caption.replace('\n', QLatin1String("\\n")) << '\n';
}

void writeCaptions(QTextStream& out, const QWidget& widget) {
  if (isListed(widget)) {
    if (widget.isWindow()) writeCaption(out, widget.objectName(), widget.windowTitle());
    if (const auto* button = qobject_cast<const QAbstractButton*>(&widget)) {
      writeCaption(out, widget.objectName(), button->text());
    } else if (const auto* label = qobject_cast<const QLabel*>(&widget)) {
      writeCaption(out, widget.objectName(), label->text());
    } else if (const auto* group = qobject_cast<const QGroupBox*>(&widget)) {
      writeCaption(out, widget.objectName(), group->title());
    } else if (const auto* tabs = qobject_cast<const QTabWidget*>(&widget)) {
      for (int i = 0; i < tabs->count(); ++i)
        writeCaption(out, widget.objectName() + '/' + QString::number(i), tabs->tabText(i));
    }
  }
  for (const QObject* child : widget.children())
    if (const auto* childWidget = qobject_cast<const QWidget*>(child)) writeCaptions(out, *childWidget);
}

// Both maps are replaced whole or left as they were.
template <typename Write>
void writeWhole(const QString& path, const Write& write) {
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly)) {
    qWarning("control map: cannot write %s: %s", qPrintable(path), qPrintable(file.errorString()));
    return;
  }
  {
    QTextStream out(&file);
    out.setEncoding(QStringConverter::Utf8);
    write(out);
  }
  if (!file.commit()) qWarning("control map: cannot write %s: %s", qPrintable(path), qPrintable(file.errorString()));
}

// Waits for the first exposure of the window's native window, then writes the map once.
class ControlMapWriter : public QObject {
 public:
  ControlMapWriter(QWidget& window, QString path) : QObject(&window), m_window(window), m_path(std::move(path)) {
    window.installEventFilter(this);
    watchNativeWindow();
    if (m_native && m_native->isExposed()) scheduleWrite();
  }

  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == &m_window && event->type() == QEvent::Show) {
      watchNativeWindow();
    } else if (watched == m_native.data() && event->type() == QEvent::Expose) {
      scheduleWrite();
    }
    return false;
  }

 private:
  // The window takes the exposure only after this filter; write on the next turn of the loop.
  void scheduleWrite() {
    if (m_pending) return;
    m_pending = true;
    QTimer::singleShot(0, this, [this] { write(); });
  }

  // The native window exists only once the widget has been shown (or created).
  void watchNativeWindow() {
    QWindow* native = m_window.windowHandle();
    if (!native || native == m_native) return;
    if (m_native) m_native->removeEventFilter(this);
    m_native = native;
    native->installEventFilter(this);
  }

  void write() {
    if (!m_native || !m_native->isExposed()) {  // an expose that hid it again: wait for the next
      m_pending = false;
      return;
    }
    // A round trip to the window system, so that every placement it made before the exposure
    // (a configure notification on X11) has reached the window's geometry.
    QGuiApplication::sync();
    writeCaptionMap(m_window, m_path + QLatin1String(".captions"));
    writeControlMap(m_window, m_path);
    m_window.removeEventFilter(this);
    if (m_native) m_native->removeEventFilter(this);
    deleteLater();
  }

  QWidget& m_window;
  QString m_path;
  QPointer<QWindow> m_native;
  bool m_pending = false;
};

}  // namespace

void writeControlMap(const QWidget& window, const QString& path) {
  writeWhole(path, [&](QTextStream& out) { writeControls(out, window); });
}

void writeCaptionMap(const QWidget& window, const QString& path) {
  writeWhole(path, [&](QTextStream& out) { writeCaptions(out, window); });
}

void writeControlMapWhenShown(QWidget& window, const QString& suffix) {
  const QString path = qEnvironmentVariable("VELNOR_CONTROL_MAP");
  if (path.isEmpty()) return;
  new ControlMapWriter(window, path + suffix);
}

void writeControlMapAgain(const QWidget& window, const QString& suffix) {
  const QString path = qEnvironmentVariable("VELNOR_CONTROL_MAP");
  if (path.isEmpty()) return;
  QGuiApplication::sync();  // the move reached the window system
  writeCaptionMap(window, path + suffix + QLatin1String(".captions"));
  writeControlMap(window, path + suffix);
}

}  // namespace velnor
