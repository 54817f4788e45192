#pragma once
// A window's translator: its table of texts in the three languages, applied whenever the
// dispatcher it follows changes language.

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <vector>

#include "i18n/LangDispatcher.h"

namespace i18n {

// A window's translation table: component name (objectName; empty = the window itself),
// property ("caption", "hint", "items" of a list, one per line, or a Qt property name), and the
// three texts. `dispatcher` nullptr: the main dispatcher, whichever it is now or later.
// An empty text leaves the property as designed. A property the program has set to something
// else since (a looked-up name, a caption set when shown) is left alone.
class Translator : public QObject {
    Q_OBJECT
public:
    Translator(QObject *window, LangDispatcher *dispatcher);
    void add(const QString &component, const QString &property, const QString &portuguese,
             const QString &spanish = {}, const QString &english = {});
    // Texts the window shows itself (messages, captions it sets while running), known by their
    // Portuguese text.
    void addString(const QString &portuguese, const QString &spanish = {}, const QString &english = {});
    // `portuguese` in the active language; as it is where the table gives no text.
    QString text(const QString &portuguese) const;
    // Sets `target`'s property to text(portuguese) and keeps it in the active language for as
    // long as it still shows one of that string's texts.
    void show(QObject *target, const QString &property, const QString &portuguese);
    // The table's text for a component's property in `language` (null when the table gives none);
    // an empty `property`: the text of the string `component` (its Portuguese text).
    QString tableText(const QString &component, const QString &property, int language) const;

    void apply(int language);  // applied at once on binding and on every dispatcher change
    int language() const { return m_language; }
    LangDispatcher *dispatcher() const;
signals:
    void applied(int language);  // after every change of language: texts a window composes itself
private:
    struct Row {
        QString component, property, texts[3];
        QVariant designed;
        bool captured = false;
        bool string = false;  // an addString row: applied to no component
        bool holds(const QVariant &value) const;
    };
    struct Shown {
        QPointer<QObject> target;
        QByteArray property;
        QString id;
    };
    Row &appendRow(const QString &component, const QString &property, const QString &portuguese,
                   const QString &spanish, const QString &english);
    void applyRow(Row &row);
    const Row *stringRow(const QString &id) const;
    QPointer<LangDispatcher> m_dispatcher;
    QPointer<QObject> m_window;
    std::vector<Row> m_rows;
    std::vector<Shown> m_shown;
    int m_language = 1;
    bool m_followsMain = false;
};

}  // namespace i18n
