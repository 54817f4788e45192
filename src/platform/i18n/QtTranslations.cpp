/*
 * Holds at most one Qt translator installed by this module, together with the language it was
 * loaded for. loadQtTranslations returns early when that language is already installed; otherwise
 * it removes the old translator before trying the new one. removeQtTranslations resets both, so
 * the next load always reloads.
 */
#include "i18n/QtTranslations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>
#include <memory>

namespace i18n {

namespace {

std::unique_ptr<QTranslator> g_translator;
int g_language = 0;

}  // namespace

void removeQtTranslations() {
    if (g_translator && QCoreApplication::instance()) QCoreApplication::removeTranslator(g_translator.get());
    g_translator.reset();
    g_language = 0;
}

bool loadQtTranslations(int language) {
    if (language == g_language && g_translator) return true;
    removeQtTranslations();
    // English needs no files and reports success with nothing installed; without an application
    // nothing can be installed. Any number other than 2 or 3 loads Portuguese.
    if (!QCoreApplication::instance() || language == 3) return language == 3;
    const QLocale locale = language == 2 ? QLocale(QLocale::Spanish, QLocale::Spain)
                                         : QLocale(QLocale::Portuguese, QLocale::Brazil);
    auto translator = std::make_unique<QTranslator>();
    // "qt" pulls in qtbase and the other modules' files that Debian installs beside it.
    const QString dir = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    // The "qtbase" file is tried only when no "qt" file loads; if both fail, nothing stays
    // installed and g_language remains 0.
    if (!translator->load(locale, QStringLiteral("qt"), QStringLiteral("_"), dir) &&
        !translator->load(locale, QStringLiteral("qtbase"), QStringLiteral("_"), dir))
        return false;
    QCoreApplication::installTranslator(translator.get());
    // Kept alive here because Qt's installTranslator does not take ownership of the translator.
    g_translator = std::move(translator);
    g_language = language;
    return true;
}

}  // namespace i18n
