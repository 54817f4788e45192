/*
 * Holds a window's table of rows. Component rows are written to the window or a named child, while
 * string rows are looked up by their Portuguese text through text() and show(). Each component row
 * captures its property's value on first application; later applications write only while the
 * property still holds that designed value or one of the row's texts. apply, connected to the
 * dispatcher's languageChanged, records the language, reapplies every row, refreshes or drops
 * shown targets, then emits applied.
 */
#include "i18n/Translator.h"

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QMetaProperty>
#include <QWidget>

namespace i18n {

namespace {

// Items of a list (a combo box's entries), one per line.
QString itemsOf(const QComboBox *box) {
    QStringList items;
    for (int i = 0; i < box->count(); ++i) items << box->itemText(i);
    // Joined by newlines, so the entries compare and are stored as one string value, in the same
    // form an "items" row gives.
    return items.join(QLatin1Char('\n'));
}
void setItems(QComboBox *box, const QString &text) {
    const QStringList items = text.split(QLatin1Char('\n'));
    // Only the first min(entries, lines) items are renamed: extra lines are ignored, and extra
    // entries keep their text.
    for (int i = 0; i < box->count() && i < items.size(); ++i) box->setItemText(i, items[i]);
}

bool hasProperty(const QObject *o, const char *name) {
    return o->metaObject()->indexOfProperty(name) >= 0;
}

// The Qt property that stands for a design property name on this object.
QByteArray qtPropertyFor(const QObject *o, const QString &property) {
    const QByteArray name = property.toLatin1();
    if (hasProperty(o, name.constData())) return name;  // the object has it under this very name
    // A "caption" maps to windowTitle for a top-level widget, to text for buttons, labels, actions
    // or anything with a text property, to title for group boxes or anything with a title
    // property, and otherwise to windowTitle.
    if (property.compare(QLatin1String("caption"), Qt::CaseInsensitive) == 0) {
        const auto *w = qobject_cast<const QWidget *>(o);
        if (w && w->isWindow()) return "windowTitle";
        if (qobject_cast<const QAbstractButton *>(o) || qobject_cast<const QLabel *>(o) ||
            qobject_cast<const QAction *>(o) || hasProperty(o, "text"))
            return "text";
        if (qobject_cast<const QGroupBox *>(o) || hasProperty(o, "title")) return "title";
        return "windowTitle";
    }
    if (property.compare(QLatin1String("hint"), Qt::CaseInsensitive) == 0) return "toolTip";
    // Any other name is passed through unchanged, even when the object has no such property.
    return name;
}

}  // namespace

Translator::Translator(QObject *window, LangDispatcher *dispatcher)
    : QObject(window), m_dispatcher(dispatcher ? dispatcher : relayingDispatcher()), m_window(window), m_followsMain(!dispatcher) {
    // Only the language is copied here; add() applies each row as it is added.
    m_language = m_dispatcher->ActiveLanguage();
    connect(m_dispatcher, &LangDispatcher::languageChanged, this, &Translator::apply);
}

LangDispatcher *Translator::dispatcher() const { return m_followsMain ? mainDispatcher() : m_dispatcher.data(); }

void Translator::add(const QString &component, const QString &property, const QString &portuguese,
                     const QString &spanish, const QString &english) {
    applyRow(appendRow(component, property, portuguese, spanish, english));
}

void Translator::addString(const QString &portuguese, const QString &spanish, const QString &english) {
    // A string row keeps its Portuguese text as `component`, which is the key stringRow searches
    // by; applyRow skips it.
    appendRow(portuguese, QString(), portuguese, spanish, english).string = true;
}

Translator::Row &Translator::appendRow(const QString &component, const QString &property, const QString &portuguese,
                                       const QString &spanish, const QString &english) {
    Row &row = m_rows.emplace_back();
    row.component = component;
    row.property = property;
    row.texts[0] = portuguese;
    row.texts[1] = spanish;
    row.texts[2] = english;
    return row;
}

const Translator::Row *Translator::stringRow(const QString &portuguese) const {
    // The first matching row wins, so adding the same Portuguese string again does not change what
    // is found.
    for (const Row &row : m_rows)
        if (row.string && row.component == portuguese) return &row;
    return nullptr;
}

QString Translator::text(const QString &portuguese) const {
    const Row *row = stringRow(portuguese);
    if (!row) return portuguese;
    // m_language is always 1..3: the dispatcher stores only those values, and apply rejects
    // others. So the index is 0..2.
    const QString &t = row->texts[m_language - 1];
    return t.isEmpty() ? portuguese : t;
}

void Translator::show(QObject *target, const QString &property, const QString &portuguese) {
    if (!target) return;
    const QByteArray prop = qtPropertyFor(target, property);
    target->setProperty(prop.constData(), text(portuguese));
    // One entry per target and Qt property: showing another string on the same property just
    // replaces the remembered id.
    for (Shown &s : m_shown) {
        if (s.target == target && s.property == prop) {
            s.id = portuguese;
            return;
        }
    }
    m_shown.push_back({target, prop, portuguese});
}

QString Translator::tableText(const QString &component, const QString &property, int language) const {
    if (language < 1 || language > 3) return {};
    if (property.isEmpty()) {
        const Row *row = stringRow(component);
        // A string row's text is returned even when empty; component rows with an empty text are
        // skipped, so a later row for the same property may supply it.
        return row ? row->texts[language - 1] : QString();
    }
    for (const Row &row : m_rows)
        if (!row.string && row.component == component && row.property.compare(property, Qt::CaseInsensitive) == 0 &&
            !row.texts[language - 1].isEmpty())
            return row.texts[language - 1];
    return {};
}

bool Translator::Row::holds(const QVariant &value) const {
    const QString v = value.toString();
    // Empty texts never match, so an empty property value is not taken for one of the row's texts.
    for (const QString &t : texts)
        if (!t.isEmpty() && t == v) return true;
    return false;
}

void Translator::apply(int language) {
    if (language < 1 || language > 3) return;
    m_language = language;
    for (auto &row : m_rows) applyRow(row);
    for (auto it = m_shown.begin(); it != m_shown.end();) {
        const Row *row = stringRow(it->id);
        // An entry is dropped when its target is destroyed, its string is not in the table, or the
        // program has put a text there that is not among that string's texts.
        if (!it->target || !row || !row->holds(it->target->property(it->property.constData()))) {
            it = m_shown.erase(it);  // gone, or showing something else now
            continue;
        }
        it->target->setProperty(it->property.constData(), text(it->id));
        ++it;
    }
    emit applied(language);
}

void Translator::applyRow(Row &row) {
    if (!m_window || row.string) return;
    QObject *target = m_window.data();
    // An empty component, or one equal to the window's objectName, means the window itself;
    // otherwise the first descendant with that name is used.
    if (!row.component.isEmpty() && row.component != target->objectName()) {
        target = target->findChild<QObject *>(row.component);
        if (!target) return;  // not built (yet): nothing to translate
    }
    auto *box = qobject_cast<QComboBox *>(target);
    const bool items = box && row.property.compare(QLatin1String("items"), Qt::CaseInsensitive) == 0;
    const QByteArray prop = items ? QByteArray() : qtPropertyFor(target, row.property);
    const QVariant current = items ? QVariant(itemsOf(box)) : target->property(prop.constData());
    // The first application records the designed value; later ones compare against it, and an
    // empty text restores it.
    if (!row.captured) {
        row.designed = current;
        row.captured = true;
    } else if (current != row.designed && !row.holds(current)) {
        return;  // the program has put something else there
    }
    const QString &text = row.texts[m_language - 1];
    // For texts {"Salvar", "Guardar", ""}, switching to English (3) finds an empty text and writes
    // the designed value back.
    const QVariant value = text.isEmpty() ? row.designed : QVariant(text);
    if (items) setItems(box, value.toString());
    else target->setProperty(prop.constData(), value);
}

}  // namespace i18n
