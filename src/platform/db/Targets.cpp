// Targets as they may be shown, and the secrets they carry: one masking for every text that
// can hold a target (shown targets, libpq's and the server's messages, our own errors).

#include <libpq-fe.h>

#include <QRegularExpression>
#include <algorithm>
#include <QStringList>
#include <QUrl>

#include "db/Database.h"
#include "db/Targets.h"

namespace db {
namespace {

struct ParsedTarget {
    PQconninfoOption *options = nullptr;
    QString reason;  // why libpq cannot read it, in our words
    ~ParsedTarget() {
        if (options) PQconninfoFree(options);
    }
};

// libpq's parse errors quote the faulty part of the target, which may be a password: only
// the kind of fault is passed on.
QString parseFault(const char *libpqMessage) {
    static const char *const kinds[] = {
        "invalid IPv6 host address", "end of string reached when looking for matching \"]\"",
        "unterminated quoted string", "invalid percent-encoded token", "forbidden value %00",
        "invalid URI query parameter", "invalid connection option", "extra key/value separator",
        "unexpected spaces found", "missing \"=\"", "invalid URI", "unexpected character",
    };
    const QByteArray m(libpqMessage ? libpqMessage : "");
    for (const char *k : kinds)
        if (m.contains(k)) return QString::fromLatin1(k);
    return QStringLiteral("not a connection string libpq can read");
}

void parseTarget(const QString &target, ParsedTarget &out) {
    char *err = nullptr;
    out.options = PQconninfoParse(target.toUtf8().constData(), &err);
    if (!out.options) out.reason = parseFault(err);
    if (err) PQfreemem(err);
}

QString quotedValue(const QString &v) {
    bool plain = !v.isEmpty();
    for (QChar c : v)
        if (c.isSpace() || c == QLatin1Char('\'') || c == QLatin1Char('\\')) plain = false;
    if (plain) return v;
    QString q = v;
    q.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
    q.replace(QLatin1Char('\''), QLatin1String("\\'"));
    return QLatin1Char('\'') + q + QLatin1Char('\'');
}

bool isSecret(const char *keyword) { return qstrcmp(keyword, "password") == 0; }

// A value that may itself be a connection string (a database name holding one).
bool mayBeTarget(const QString &v) {
    return v.contains(QLatin1Char('=')) || v.contains(QLatin1Char('@')) || v.contains(QLatin1String("://"));
}

// "user:password@" of a URI, well or badly formed: after a slash, a blank, a quote, "=" or the
// start of the text.
const QRegularExpression &userInfo() {
    static const QRegularExpression re(QStringLiteral("((?:^|[/\\s'\"=])[^\\s:/@'\"]+):([^\\s@'\"/]+)@"));
    return re;
}
// password=value (key=value strings, URI query parameters), quoted or not.
const QRegularExpression &passwordPair() {
    static const QRegularExpression re(QStringLiteral("(password\\s*=\\s*)('(?:[^'\\\\]|\\\\.)*'?|[^\\s'&]+)"),
                                       QRegularExpression::CaseInsensitiveOption);
    return re;
}

void collect(const QString &target, QStringList &out, int depth) {
    if (depth > 4) return;
    auto add = [&](const QString &s) {
        if (s.isEmpty() || out.contains(s)) return;
        out << s;
        const QString decoded = QUrl::fromPercentEncoding(s.toUtf8());
        if (decoded != s && !out.contains(decoded)) out << decoded;
    };
    ParsedTarget parsed;
    parseTarget(target, parsed);
    for (const PQconninfoOption *o = parsed.options; o && o->keyword; ++o) {
        if (!o->val) continue;
        const QString value = QString::fromUtf8(o->val);
        if (isSecret(o->keyword)) add(value);
        else if (qstrcmp(o->keyword, "dbname") == 0 && mayBeTarget(value)) collect(value, out, depth + 1);
    }
    // What libpq cannot parse, or reads as something else, may still hold one.
    for (auto it = userInfo().globalMatch(target); it.hasNext();) add(it.next().captured(2));
    for (auto it = passwordPair().globalMatch(target); it.hasNext();) {
        QString v = it.next().captured(2);
        if (v.startsWith(QLatin1Char('\''))) {
            v = v.mid(1);
            if (v.endsWith(QLatin1Char('\''))) v.chop(1);
            v.replace(QLatin1String("\\'"), QLatin1String("'")).replace(QLatin1String("\\\\"), QLatin1String("\\"));
        }
        add(v);
    }
}

}  // namespace

QString targetParseFault(const QString &target) {
    ParsedTarget parsed;
    parseTarget(target.trimmed(), parsed);
    return parsed.options ? QString() : parsed.reason;
}

QStringList targetSecrets(const QString &target) {
    QStringList out;
    collect(target.trimmed(), out, 0);
    return out;
}

QString maskSecrets(const QString &text, const QString &target, const QStringList &more) {
    QStringList secrets = targetSecrets(target) + more;
    // Longest first, so a secret inside a longer one leaves no piece of it.
    std::sort(secrets.begin(), secrets.end(), [](const QString &a, const QString &b) { return a.size() > b.size(); });
    QString out = text;
    for (const QString &s : secrets)
        if (s.size() >= 3) out.replace(s, QStringLiteral("***"));  // one or two letters tell nothing
    out.replace(userInfo(), QStringLiteral("\\1:***@"));
    out.replace(passwordPair(), QStringLiteral("\\1***"));
    return out;
}

bool isMistypedUri(const QString &target) {
    const QString t = target.trimmed();
    if (t.startsWith(QLatin1String("postgresql://"), Qt::CaseInsensitive) ||
        t.startsWith(QLatin1String("postgres://"), Qt::CaseInsensitive))
        return false;
    // "scheme:/..." and "postgresql:..." are no folder names; "postgresql//u:p@h" is a URI
    // that lost its colon.
    static const QRegularExpression schemeSlash(QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]*:[/\\\\]"));
    static const QRegularExpression pgColon(QStringLiteral("^postgres(ql)?:"), QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression pgSlashes(QStringLiteral("^postgres(ql)?[/\\\\]+[^/\\\\]*@"),
                                              QRegularExpression::CaseInsensitiveOption);
    return schemeSlash.match(t).hasMatch() || pgColon.match(t).hasMatch() || pgSlashes.match(t).hasMatch();
}

QString targetRefusal(const QString &target) {
    const QString t = target.trimmed();
    if (t.isEmpty()) return QStringLiteral("no database named");
    if (isMistypedUri(t))
        return QStringLiteral("\"%1\" looks like a mistyped PostgreSQL connection URI; write "
                              "postgresql://user@host/database, or name a directory")
            .arg(maskSecrets(t, t));
    return {};
}

QString displayTarget(const QString &target) {
    const QString t = target.trimmed();
    if (driverOfTarget(t) != Driver::PostgreSQL) return maskSecrets(t, t);
    ParsedTarget parsed;
    parseTarget(t, parsed);
    if (!parsed.options) return QStringLiteral("<unreadable PostgreSQL connection string>");
    QStringList parts;
    for (const PQconninfoOption *o = parsed.options; o->keyword; ++o) {
        if (!o->val) continue;
        QString value = QString::fromUtf8(o->val);
        if (isSecret(o->keyword)) value = QStringLiteral("***");
        // A database name may itself be a connection string.
        else if (qstrcmp(o->keyword, "dbname") == 0 && mayBeTarget(value))
            value = driverOfTarget(value) == Driver::PostgreSQL ? displayTarget(value) : maskSecrets(value, value);
        parts << QString::fromLatin1(o->keyword) + QLatin1Char('=') + quotedValue(value);
    }
    return parts.join(QLatin1Char(' '));
}

}  // namespace db
