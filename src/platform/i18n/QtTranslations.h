#pragma once
// Qt's own texts (print dialog, calendar tool tips, standard buttons, edit menus) in the
// interface language, from the translations Debian ships in Qt's translations folder.
// The main dispatcher's language drives them (see setMainDispatcher).

#include <QString>

namespace i18n {

// Installs Qt's translations of `language` (1 Portuguese, 2 Spanish, 3 English: none needed),
// replacing the ones installed before. False when the files are missing: Qt's texts stay
// English, nothing fails.
bool loadQtTranslations(int language);
// Takes them out again; a module that unloads must leave no translator of its own behind.
void removeQtTranslations();

}  // namespace i18n
