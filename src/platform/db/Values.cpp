#include "db/Values.h"

#include <QRegularExpression>
#include <QTimeZone>
#include <cmath>

namespace db::detail {

QString isoDate(const QDate &d) { return d.toString(QStringLiteral("yyyy-MM-dd")); }

QString isoDateTime(const QDateTime &dt) {
    const QTime t = dt.time();
    return dt.toString(t.msec() ? QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")
                                : QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

bool looksLikeDate(const QString &s) {
    static const QRegularExpression re(QStringLiteral("^\\d{4}-\\d{2}-\\d{2}$"));
    return re.match(s).hasMatch() && parseDate(s).isValid();
}

bool looksLikeDateTime(const QString &s) {
    static const QRegularExpression re(QStringLiteral("^\\d{4}-\\d{2}-\\d{2} \\d{2}:\\d{2}:\\d{2}(\\.\\d+)?$"));
    return re.match(s).hasMatch() && parseDateTime(s).isValid();
}

QDate parseDate(const QString &s) {
    if (s.size() < 10) return {};
    return QDate::fromString(s.left(10), QStringLiteral("yyyy-MM-dd"));
}

QDateTime parseDateTime(const QString &text) {
    static const QRegularExpression re(QStringLiteral(
        "^(\\d{4}-\\d{2}-\\d{2})(?:[ T](\\d{2}):(\\d{2})(?::(\\d{2})(?:\\.(\\d+))?)?)?"
        "\\s*(Z|[+-]\\d{2}(?::?\\d{2})?)?$"));
    const auto m = re.match(text.trimmed());
    if (!m.hasMatch()) return {};
    const QDate d = QDate::fromString(m.captured(1), QStringLiteral("yyyy-MM-dd"));
    if (!d.isValid()) return {};
    int ms = 0;
    if (m.hasCaptured(5)) ms = int(std::lround((QStringLiteral("0.") + m.captured(5).left(6)).toDouble() * 1000));
    if (ms >= 1000) ms = 999;
    const QTime t = m.hasCaptured(2) ? QTime(m.captured(2).toInt(), m.captured(3).toInt(),
                                             m.hasCaptured(4) ? m.captured(4).toInt() : 0, ms)
                                     : QTime(0, 0);
    if (!t.isValid()) return {};
    if (!m.hasCaptured(6)) return QDateTime(d, t);
    QString z = m.captured(6);
    int offset = 0;
    if (z != QLatin1String("Z")) {
        z.remove(QLatin1Char(':'));
        const int sign = z[0] == QLatin1Char('-') ? -1 : 1;
        offset = sign * (z.mid(1, 2).toInt() * 3600 + (z.size() >= 5 ? z.mid(3, 2).toInt() * 60 : 0));
    }
    return QDateTime(d, t, QTimeZone(offset)).toLocalTime();
}

QString plainNumber(double v) {
    if (std::isfinite(v) && v == std::floor(v) && std::fabs(v) < 1e15)
        return QString::number(qint64(v));
    QString s = QString::number(v, 'g', 15);
    if (s.contains(QLatin1Char('e')) && std::fabs(v) >= 1e-6 && std::fabs(v) < 1e21) {
        s = QString::number(v, 'f', 15);
        while (s.endsWith(QLatin1Char('0'))) s.chop(1);
        if (s.endsWith(QLatin1Char('.'))) s.chop(1);
    }
    return s;
}

}  // namespace db::detail
