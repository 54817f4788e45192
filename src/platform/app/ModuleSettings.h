#pragma once
// Module-wide formats fixed at load.

#include <QLocale>
#include <QString>

namespace app {

// Qt date format every date shown without a format of its own follows ("dd/MM/yyyy").
QString shortDateFormat();
void setShortDateFormat(const QString &format);

// The module's number format: the user's locale, Brazilian Portuguese when the environment
// names none (the C/POSIX locale).
QLocale numberLocale();

// Text → number the way the module reads settings: the locale's decimal separator, no group
// separators, surrounding blanks ignored. `ok` tells whether the whole text was a number.
double textToFloat(const QString &text, bool *ok);

// The interface language of the module's windows (1 Portuguese, 2 Spanish, 3 English), as the
// main language dispatcher last set it, and the locale that names months and days in it.
int interfaceLanguage();
void setInterfaceLanguage(int language);  // out-of-range values are ignored
QLocale interfaceLocale();

}  // namespace app
