#pragma once
// One dispatcher of the interface language (1 Portuguese, 2 Spanish, 3 English). Switching it
// retranslates every window bound to it by a translator (i18n/Translator.h).

#include <QObject>
#include <QString>
#include <QStringList>

namespace i18n {

class LangDispatcher : public QObject {
    Q_OBJECT
public:
    explicit LangDispatcher(QObject *owner = nullptr);
    QStringList LangNames() const { return {QStringLiteral("Portuguese"), QStringLiteral("Spanish"), QStringLiteral("English")}; }
    int ActiveLanguage() const { return m_active; }
    // Out-of-range values keep the language as it is.
    void setActiveLanguage(int language);
signals:
    void languageChanged(int language);
private:
    int m_active = 1;
};

// The BCP 47 tag of a language number: "pt-BR", "es", "en"; empty for any other number.
QString languageTag(int language);

// The dispatcher every window follows: the data module's, once it has registered it; before
// that (or in a program without the data module) a process-wide default one.
// A registered dispatcher also sets the module's interface language (message dialog captions,
// calendar names) and Qt's own translations, now and at every change; nullptr takes Qt's
// translations out again.
LangDispatcher *mainDispatcher();
void setMainDispatcher(LangDispatcher *dispatcher);  // nullptr: back to the default
// The dispatcher a translator follows when it follows the main one: it repeats the language of
// whichever dispatcher is the main one, so windows made before the data module registers its
// dispatcher follow that one all the same.
LangDispatcher *relayingDispatcher();
// Frees the default and relaying dispatchers once no window is left (a library being unloaded
// must not leave them behind); they are made again on next use.
void releaseDispatchers();

}  // namespace i18n
