/*
 * Converts between database text and Qt dates, date-times and numbers: ISO text on the way out,
 * and on the way in a fixed-position read of the common plain shapes before a general pattern that
 * also takes fractions and zones. The looksLike checks pair an exact-shape pattern with the
 * parsers, so a well-shaped but impossible date is refused.
 */
#include "db/Values_p.h"

#include <QRegularExpression>
#include <QTimeZone>
#include <cmath>

namespace db::detail {

QString isoDate(const QDate &d) { return d.toString(QStringLiteral("yyyy-MM-dd")); }

QString isoDateTime(const QDateTime &dt) {
    const QTime t = dt.time();
    // Milliseconds are written only when nonzero, so a whole-second value keeps the 19-character
    // form that parseDateTime reads on its fast path.
    return dt.toString(t.msec() ? QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")
                                : QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

bool looksLikeDate(const QString &s) {
    static const QRegularExpression re(QStringLiteral("^\\d{4}-\\d{2}-\\d{2}$"));
    // The pattern fixes the shape and parseDate adds the calendar check, so 2023-02-29 matches the
    // pattern but is refused.
    return re.match(s).hasMatch() && parseDate(s).isValid();
}

bool looksLikeDateTime(const QString &s) {
    static const QRegularExpression re(QStringLiteral("^\\d{4}-\\d{2}-\\d{2} \\d{2}:\\d{2}:\\d{2}(\\.\\d+)?$"));
    return re.match(s).hasMatch() && parseDateTime(s).isValid();
}

namespace {

// The digits of s[from, from + n) as a number; -1 when one of them is no digit.
int digits(const QChar *s, int from, int n) {
    int v = 0;
    for (int i = from; i < from + n; ++i) {
        const char16_t c = s[i].unicode();
        // The -1 makes the QDate or QTime built from it invalid, which callers treat as no match,
        // not as a separate error.
        if (c < u'0' || c > u'9') return -1;
        v = v * 10 + (c - u'0');
    }
    return v;
}

// yyyy-MM-dd at the start of s, read without the general parser (a report reads one per row);
// invalid when it is not exactly that.
QDate plainDate(const QString &s) {
    if (s.size() < 10) return {};
    const QChar *p = s.constData();
    if (p[4] != u'-' || p[7] != u'-') return {};
    const int y = digits(p, 0, 4), m = digits(p, 5, 2), d = digits(p, 8, 2);
    if (y < 0 || m < 0 || d < 0) return {};
    // Month 13 or day 32 pass the digit check, but QDate makes them invalid.
    return QDate(y, m, d);
}

}  // namespace

QDate parseDate(const QString &s) {
    if (s.size() < 10) return {};
    const QDate d = plainDate(s);
    if (d.isValid()) return d;
    return QDate::fromString(s.left(10), QStringLiteral("yyyy-MM-dd"));
}

QDateTime parseDateTime(const QString &text) {
    // The forms a database gives without a fraction or zone: yyyy-MM-dd and yyyy-MM-dd HH:mm:ss.
    if (text.size() == 10 || text.size() == 19) {
        const QDate d = plainDate(text);
        if (d.isValid() && text.size() == 10) return QDateTime(d, QTime(0, 0));
        const QChar *p = text.constData();
        // A T is accepted as well as a space, and a non-digit in the time gives -1 and an invalid
        // QTime, so such text falls through to the pattern below.
        if (d.isValid() && (p[10] == u' ' || p[10] == u'T') && p[13] == u':' && p[16] == u':') {
            const QTime t(digits(p, 11, 2), digits(p, 14, 2), digits(p, 17, 2));
            if (t.isValid()) return QDateTime(d, t);
        }
    }
    static const QRegularExpression re(QStringLiteral(
        "^(\\d{4}-\\d{2}-\\d{2})(?:[ T](\\d{2}):(\\d{2})(?::(\\d{2})(?:\\.(\\d+))?)?)?"
        "\\s*(Z|[+-]\\d{2}(?::?\\d{2})?)?$"));
    const auto m = re.match(text.trimmed());
    if (!m.hasMatch()) return {};
    const QDate d = QDate::fromString(m.captured(1), QStringLiteral("yyyy-MM-dd"));
    if (!d.isValid()) return {};
    int ms = 0;
    // Only the first six fraction digits count, rounded to milliseconds: .1234567 reads as
    // 0.123456 and gives 123 ms; .9996 rounds to 1000, which the next line holds at 999 so the
    // time stays valid.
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
        // +05:30 becomes +0530, giving 5*3600 + 30*60 = 19800 seconds; +05 alone has three
        // characters and gives 18000.
        z.remove(QLatin1Char(':'));
        const int sign = z[0] == QLatin1Char('-') ? -1 : 1;
        offset = sign * (z.mid(1, 2).toInt() * 3600 + (z.size() >= 5 ? z.mid(3, 2).toInt() * 60 : 0));
    }
    // A zoned value is converted to local time, so its clock time can differ from the text; a
    // value without a zone stays as written.
    return QDateTime(d, t, QTimeZone(offset)).toLocalTime();
}

QString plainNumber(double v) {
    // Whole numbers below 1e15 print as plain integers: 100.0 gives 100.
    if (std::isfinite(v) && v == std::floor(v) && std::fabs(v) < 1e15)
        return QString::number(qint64(v));
    QString s = QString::number(v, 'g', 15);
    // The g form uses an exponent for some magnitudes; between 1e-6 and 1e21 that is rewritten in
    // fixed notation with trailing zeros and point dropped, so 1e20 gives 100000000000000000000
    // and 0.0000123 stays 0.0000123.
    if (s.contains(QLatin1Char('e')) && std::fabs(v) >= 1e-6 && std::fabs(v) < 1e21) {
        s = QString::number(v, 'f', 15);
        while (s.endsWith(QLatin1Char('0'))) s.chop(1);
        if (s.endsWith(QLatin1Char('.'))) s.chop(1);
    }
    return s;
}

}  // namespace db::detail
