#pragma once
// Built-in texts of our own controls (date edit buttons, grid texts...), translated by the
// optional file "traducaodevexpress.ini" beside the host executable.
//
// The file holds one section per language, named by its locale number ("[1046]", "[1034]"),
// each with key=text lines, and optionally a section "[Custom Resource Strings]" of the same
// form. The module uses the file's second language (index 1), or its last one when the file
// holds a single language. A key missing from that language falls back to the custom section,
// then to the control's own text.

#include <QString>
#include <QStringList>

namespace i18n {

QString controlsTranslationFileName();    // "traducaodevexpress.ini"
QString controlsTranslationPath();        // beside the running executable

// Loads `path` and activates it; false (and inactive) when the file does not exist or holds
// no language section. Replaces whatever was loaded before.
bool loadControlsTranslation(const QString &path);
// Loads the file beside the executable when it exists; else leaves the texts untranslated.
bool loadControlsTranslationBesideExecutable();
void clearControlsTranslation();

bool controlsTranslationActive();
QStringList controlsLanguages();          // locale numbers in file order
int controlsLanguageIndex();              // the selected one, -1 when inactive

// The translated text for `key`, or `fallback` when there is none.
QString controlsText(const QString &key, const QString &fallback);

}  // namespace i18n
