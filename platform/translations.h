// The user's language: the program's translation and Qt's own, chosen by the locale, and the
// fixed English messages of the core shown in that language.
#pragma once

#include <QLocale>
#include <QString>

namespace velnor {

// Installs the program's translation for the locale and, with it, Qt's translation of its
// standard buttons and dialogs; true when the program has a translation for the locale. Under
// a locale it has none for, nothing is installed (Qt's translation neither, which would put
// foreign buttons into an English window) and every text stays as designed.
bool installTranslations(const QLocale& locale);
// Removes what installTranslations installed.
void removeTranslations();
// The language of the program's translation installed ("pt_BR"), empty while the window is in
// its designed English.
QString translationLanguage();

// A message of the core, or a text that holds one on a line of its own, in the user's language.
// The core builds its messages in English without Qt; a line that is one of its fixed messages
// (with the error box's full stop, a "name: " in front, or numbers and names filled in) is
// translated, every other line is left as it is.
QString translateCoreMessage(const QString& text);

}  // namespace velnor
