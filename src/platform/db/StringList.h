#pragma once
// A list of text lines that tells its owner when it changes (statement lines, Params).

#include <QString>
#include <QStringList>
#include <functional>

namespace db {

class StringList {
public:
    std::function<void()> OnChange;

    int Count() const { return int(m_lines.size()); }
    const QString &operator[](int i) const { return m_lines[i]; }
    const QStringList &lines() const { return m_lines; }

    void Clear() { m_lines.clear(); changed(); }
    void Add(const QString &line) { m_lines.append(line); changed(); }
    void Insert(int i, const QString &line) { m_lines.insert(i, line); changed(); }
    void Delete(int i) { m_lines.removeAt(i); changed(); }
    void Set(int i, const QString &line) { m_lines[i] = line; changed(); }
    void Assign(const QStringList &lines) { m_lines = lines; changed(); }

    // Lines joined by line breaks, each ended by one (as a platform string list gives them).
    QString Text() const {
        QString t;
        for (const auto &l : m_lines) { t += l; t += QLatin1Char('\n'); }
        return t;
    }
    // Splits on CR LF, LF or CR; a trailing break does not make an empty last line.
    void setText(const QString &text) {
        QString t = text;
        t.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
        QStringList l = t.split(QLatin1Char('\n'));
        if (!l.isEmpty() && l.last().isEmpty()) l.removeLast();
        m_lines = l;
        changed();
    }

    // name=value access (name matched without regard to case).
    QString Values(const QString &name) const {
        int i = IndexOfName(name);
        return i < 0 ? QString() : m_lines[i].mid(m_lines[i].indexOf(QLatin1Char('=')) + 1);
    }
    void setValues(const QString &name, const QString &value) {
        int i = IndexOfName(name);
        if (i < 0) m_lines.append(name + QLatin1Char('=') + value);
        else m_lines[i] = name + QLatin1Char('=') + value;
        changed();
    }
    int IndexOfName(const QString &name) const {
        for (int i = 0; i < m_lines.size(); ++i) {
            int eq = m_lines[i].indexOf(QLatin1Char('='));
            if (eq >= 0 && m_lines[i].left(eq).compare(name, Qt::CaseInsensitive) == 0) return i;
        }
        return -1;
    }

private:
    void changed() { if (OnChange) OnChange(); }
    QStringList m_lines;
};

}  // namespace db
