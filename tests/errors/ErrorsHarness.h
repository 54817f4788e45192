#pragma once
// Shared pieces of the error-reporting tests: statements on "Data_Base", driving modal windows
// from the event loop they run, and counting the windows that were shown.

#include <QApplication>
#include <QEvent>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <ostream>
#include <vector>

#include "db/Query.h"

namespace harness {

inline void exec(const QString &sql, const std::vector<QString> &texts = {}) {
    db::Query q;
    q.setDatabaseName(QStringLiteral("Data_Base"));
    q.SQL().Add(sql);
    for (size_t i = 0; i < texts.size(); ++i) q.Params(int(i)).setAsString(texts[i]);
    q.ExecSQL();
}

inline qint64 count(const QString &table) {
    db::Query q;
    q.setDatabaseName(QStringLiteral("Data_Base"));
    q.SQL().Add(QStringLiteral("select count(*) n from ") + table);
    q.Open();
    return q.Fields(0).AsInteger();
}

inline void addInconsistency(const QString &table, int empresa, const QString &data, const QString &chave,
                             const QString &especie, const QString &documento, const QString &descricao) {
    db::Query q;
    q.setDatabaseName(QStringLiteral("Data_Base"));
    q.SQL().Add(QStringLiteral("insert into ") + table +
                QStringLiteral(" (codigo_empresa, data, chave, especie, documento, descricao_erro)"
                               " values (:e, :d, :c, :es, :doc, :desc)"));
    q.ParamByName(QStringLiteral("e")).setAsInteger(empresa);
    q.ParamByName(QStringLiteral("d")).setAsDate(QDate::fromString(data, Qt::ISODate));
    q.ParamByName(QStringLiteral("c")).setAsString(chave);
    q.ParamByName(QStringLiteral("es")).setAsString(especie);
    q.ParamByName(QStringLiteral("doc")).setAsString(documento);
    q.ParamByName(QStringLiteral("desc")).setAsString(descricao);
    q.ExecSQL();
}

// Runs `action` on each modal window as it opens (the n-th action for the n-th window), from
// the event loop of that window. Windows that open after the last action are left alone.
class ModalDriver : public QObject {
public:
    explicit ModalDriver(std::vector<std::function<void(QWidget *)>> actions) : m_actions(std::move(actions)) {
        qApp->installEventFilter(this);
    }
    ~ModalDriver() override { qApp->removeEventFilter(this); }
    int handled() const { return m_next; }

protected:
    bool eventFilter(QObject *o, QEvent *e) override {
        if (e->type() != QEvent::Show || !o->isWidgetType()) return false;
        auto *w = static_cast<QWidget *>(o);
        if (!w->isWindow() || w->windowModality() == Qt::NonModal || m_next >= int(m_actions.size())) return false;
        auto action = m_actions[size_t(m_next++)];
        QPointer<QWidget> target(w);
        QTimer::singleShot(0, this, [target, action] {
            if (target) action(target);
        });
        return false;
    }

private:
    std::vector<std::function<void(QWidget *)>> m_actions;
    int m_next = 0;
};

// Counts top-level windows being shown.
class ShowCounter : public QObject {
public:
    ShowCounter() { qApp->installEventFilter(this); }
    ~ShowCounter() override { qApp->removeEventFilter(this); }
    QStringList shown;

protected:
    bool eventFilter(QObject *o, QEvent *e) override {
        if (e->type() == QEvent::Show && o->isWidgetType() && static_cast<QWidget *>(o)->isWindow())
            shown << o->objectName();
        return false;
    }
};

}  // namespace harness

// Readable failures for Qt strings.
inline void PrintTo(const QString &s, std::ostream *os) { *os << '"' << s.toStdString() << '"'; }
inline void PrintTo(const QStringList &l, std::ostream *os) { *os << '[' << l.join(QStringLiteral(" | ")).toStdString() << ']'; }
