// Where the window's controls stand on the screen, written to a file so that a script driving
// the real program can click them by name instead of by guessed pixel offsets; and what their
// captions say, so that it can tell the window's language.
#pragma once

#include <QString>

class QWidget;

namespace velnor {

// Writes one line "name x y width height" (global screen coordinates) for the window and every
// descendant with an objectName of its own (not empty, not Qt's internal "qt_" names), depth
// first in children order; each tab of a named QTabWidget and each section of a named header
// follows it as "name/index x y w h".
// Controls on tab pages not on show are listed where they will stand once their page is shown.
// The file is replaced whole or left as it was.
void writeControlMap(const QWidget& window, const QString& path);

// Writes one line "name<TAB>caption" for the window (its title) and every listed descendant that
// shows a caption (not empty) of its own: a button's or a label's text, a group box's title, and each tab of a
// named QTabWidget as "name/index". A line break in a caption is written as \n. A script reads the
// language the window speaks from it.
void writeCaptionMap(const QWidget& window, const QString& path);

// When VELNOR_CONTROL_MAP names a file, writes the map there (with the suffix added to its
// name, for a second window) once, after the window has been shown and exposed on the screen.
// The captions go beside it, to the same name with ".captions" added, and are there before the map
// is. Without the variable it does nothing.
void writeControlMapWhenShown(QWidget& window, const QString& suffix = {});

// Writes the map of a window shown already (with its suffix) again, as it stands now: after the
// program itself moved it. Without the variable it does nothing.
void writeControlMapAgain(const QWidget& window, const QString& suffix = {});

}  // namespace velnor
