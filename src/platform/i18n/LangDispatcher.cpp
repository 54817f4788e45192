#include "i18n/LangDispatcher.h"

#include <QAbstractButton>
#include <QAction>
#include <QGroupBox>
#include <QLabel>
#include <QMetaProperty>
#include <QWidget>

#include "app/ModuleSettings.h"
#include "i18n/QtTranslations.h"

namespace i18n {

namespace {

LangDispatcher *g_main = nullptr;
QMetaObject::Connection g_follow;

void followLanguage(int language) {
    app::setInterfaceLanguage(language);
    loadQtTranslations(language);
}

LangDispatcher *defaultDispatcher() {
    // Deliberately never deleted: windows may still point at it while the process ends.
    static LangDispatcher *d = new LangDispatcher();
    return d;
}

bool hasProperty(const QObject *o, const char *name) {
    return o->metaObject()->indexOfProperty(name) >= 0;
}

// The Qt property that stands for a design property name on this object.
QByteArray qtPropertyFor(const QObject *o, const QString &property) {
    const QByteArray name = property.toLatin1();
    if (hasProperty(o, name.constData())) return name;  // the object has it under this very name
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
    return name;
}

}  // namespace

LangDispatcher::LangDispatcher(QObject *owner) : QObject(owner) {}

void LangDispatcher::setActiveLanguage(int language) {
    if (language < 1 || language > 3 || language == m_active) return;
    m_active = language;
    emit languageChanged(language);
}

LangDispatcher *mainDispatcher() { return g_main ? g_main : defaultDispatcher(); }

void setMainDispatcher(LangDispatcher *dispatcher) {
    QObject::disconnect(g_follow);
    g_main = dispatcher;
    if (dispatcher) {
        g_follow = QObject::connect(dispatcher, &LangDispatcher::languageChanged, dispatcher, &followLanguage);
        followLanguage(dispatcher->ActiveLanguage());
    } else {
        removeQtTranslations();
        app::setInterfaceLanguage(defaultDispatcher()->ActiveLanguage());
    }
}

Translator::Translator(QObject *window, LangDispatcher *dispatcher)
    : QObject(window), m_dispatcher(dispatcher ? dispatcher : mainDispatcher()), m_window(window) {
    m_language = m_dispatcher->ActiveLanguage();
    connect(m_dispatcher, &LangDispatcher::languageChanged, this, &Translator::apply);
}

void Translator::add(const QString &component, const QString &property, const QString &portuguese,
                     const QString &spanish, const QString &english) {
    Row row;
    row.component = component;
    row.property = property;
    row.texts[0] = portuguese;
    row.texts[1] = spanish;
    row.texts[2] = english;
    m_rows.push_back(row);
    applyRow(m_rows.back());
}

void Translator::apply(int language) {
    if (language < 1 || language > 3) return;
    m_language = language;
    for (auto &row : m_rows) applyRow(row);
}

void Translator::applyRow(Row &row) {
    if (!m_window) return;
    QObject *target = m_window.data();
    if (!row.component.isEmpty() && row.component != target->objectName()) {
        target = target->findChild<QObject *>(row.component);
        if (!target) return;  // not built (yet): nothing to translate
    }
    const QByteArray prop = qtPropertyFor(target, row.property);
    if (!row.captured) {
        row.designed = target->property(prop.constData());
        row.captured = true;
    }
    const QString &text = row.texts[m_language - 1];
    target->setProperty(prop.constData(), text.isEmpty() ? row.designed : QVariant(text));
}

}  // namespace i18n
