/*
 * Keeps three process-wide dispatcher pointers: the registered main one (not owned), a default one
 * made on demand, and a relaying one that copies the language of whichever of those is current.
 * setMainDispatcher rewires the relay and the connection that drives module settings and Qt
 * translations. releaseDispatchers deletes the two made here and forgets the registration; the
 * getters make them again on next use.
 */
#include "i18n/LangDispatcher.h"

#include "app/ModuleSettings.h"
#include "i18n/QtTranslations.h"

namespace i18n {

namespace {

LangDispatcher *g_main = nullptr;
// Disconnected before each registration, so only one dispatcher at a time drives the interface
// language.
QMetaObject::Connection g_follow;

void followLanguage(int language) {
    app::setInterfaceLanguage(language);
    loadQtTranslations(language);
}

// Kept until releaseDispatchers(), not destroyed at exit: windows may still point at it while
// the process ends.
LangDispatcher *g_default = nullptr;
LangDispatcher *defaultDispatcher() {
    if (!g_default) g_default = new LangDispatcher();
    return g_default;
}

QMetaObject::Connection g_relayed;
void relayFrom(LangDispatcher *source) {
    // The old relay connection goes first, so the relay repeats a single source; copying the
    // current language at once makes it match even before the source changes.
    QObject::disconnect(g_relayed);
    g_relayed = QObject::connect(source, &LangDispatcher::languageChanged, relayingDispatcher(),
                                 [](int language) { relayingDispatcher()->setActiveLanguage(language); });
    relayingDispatcher()->setActiveLanguage(source->ActiveLanguage());
}
LangDispatcher *g_relay = nullptr;  // kept as the default one

}  // namespace

LangDispatcher::LangDispatcher(QObject *owner) : QObject(owner) {}

void LangDispatcher::setActiveLanguage(int language) {
    // Only 1..3 are taken, and the current value is ignored, so languageChanged fires only on an
    // actual change.
    if (language < 1 || language > 3 || language == m_active) return;
    m_active = language;
    emit languageChanged(language);
}

QString languageTag(int language) {
    switch (language) {
    case 1: return QStringLiteral("pt-BR");
    case 2: return QStringLiteral("es");
    case 3: return QStringLiteral("en");
    default: return {};
    }
}

LangDispatcher *mainDispatcher() { return g_main ? g_main : defaultDispatcher(); }

void setMainDispatcher(LangDispatcher *dispatcher) {
    QObject::disconnect(g_follow);
    g_main = dispatcher;
    relayFrom(dispatcher ? dispatcher : defaultDispatcher());
    if (dispatcher) {
        // With the dispatcher itself as context, the connection ends when that dispatcher is
        // destroyed.
        g_follow = QObject::connect(dispatcher, &LangDispatcher::languageChanged, dispatcher, &followLanguage);
        followLanguage(dispatcher->ActiveLanguage());
    } else {
        // Without a registered dispatcher, Qt's translations are removed while the module's
        // language still follows the default dispatcher.
        removeQtTranslations();
        app::setInterfaceLanguage(defaultDispatcher()->ActiveLanguage());
    }
}

LangDispatcher *relayingDispatcher() {
    if (!g_relay) {
        g_relay = new LangDispatcher();
        // A relay made on first use starts out following whichever dispatcher is the main one now.
        relayFrom(g_main ? g_main : defaultDispatcher());
    }
    return g_relay;
}

void releaseDispatchers() {
    // Connections are cut before the deletes; g_main is only forgotten, since it is not owned
    // here.
    QObject::disconnect(g_relayed);
    QObject::disconnect(g_follow);
    delete g_relay;
    g_relay = nullptr;
    delete g_default;
    g_default = nullptr;
    g_main = nullptr;
}

}  // namespace i18n
