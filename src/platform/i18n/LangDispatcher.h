#pragma once
// One dispatcher of the interface language (1 Portuguese, 2 Spanish, 3 English) and a
// translator per window. Switching the dispatcher retranslates every bound window.

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <vector>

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

// A window's translation table: component name (objectName; empty = the window itself),
// property ("caption", "hint", or a Qt property name), and the three texts.
// An empty text leaves the property as designed.
class Translator : public QObject {
    Q_OBJECT
public:
    Translator(QObject *window, LangDispatcher *dispatcher);
    void add(const QString &component, const QString &property, const QString &portuguese,
             const QString &spanish = {}, const QString &english = {});
    void apply(int language);  // applied at once on binding and on every dispatcher change
    int language() const { return m_language; }
    LangDispatcher *dispatcher() const { return m_dispatcher; }
private:
    struct Row { QString component, property, texts[3]; QVariant designed; bool captured = false; };
    void applyRow(Row &row);
    QPointer<LangDispatcher> m_dispatcher;
    QPointer<QObject> m_window;
    std::vector<Row> m_rows;
    int m_language = 1;
};

// The dispatcher every window follows: the data module's, once it has registered it; before
// that (or in a program without the data module) a process-wide default one.
// A registered dispatcher also sets the module's interface language (message dialog captions,
// calendar names) and Qt's own translations, now and at every change; nullptr takes Qt's
// translations out again.
LangDispatcher *mainDispatcher();
void setMainDispatcher(LangDispatcher *dispatcher);  // nullptr: back to the default

}  // namespace i18n
