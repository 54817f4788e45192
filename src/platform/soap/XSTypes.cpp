/*
 * Implements the XML Schema value wrappers: decimals are validated and kept as their trimmed text
 * and compared through a normalised form, while date-times are parsed field by field into
 * year-to-second values, an optional fraction and a zone. Each constructor, the copy constructors
 * included, calls countObject(1) and each destructor countObject(-1). The text constructors reuse
 * setText and turn its error message into a thrown soap::Error; setText itself reports failure
 * through its return value and leaves the object unchanged.
 */
#include "soap/XSTypes.h"

#include "soap/ObjectCount.h"
#include "soap/Remotable.h"

namespace soap {

namespace {

// Long enough for any real amount; bounds what one value may cost.
constexpr int kMaxDecimalLength = 256;

bool isDigit(QChar c) { return c >= u'0' && c <= u'9'; }

bool validDecimal(const QString &t, QString *error) {
    auto fail = [&](const QString &why) {
        if (error) *error = why;
        return false;
    };
    if (t.isEmpty()) return fail(QStringLiteral("empty decimal"));
    if (t.size() > kMaxDecimalLength) return fail(QStringLiteral("decimal longer than %1 characters").arg(kMaxDecimalLength));
    int i = 0;
    // One leading sign is allowed, then digits with at most one point anywhere: "5.", ".5" and
    // "-0.10" pass; "1.2.3" and "1e5" fail in the loop, and "+" or "." alone fail the digit count.
    if (t[0] == u'+' || t[0] == u'-') ++i;
    int digits = 0, dots = 0;
    for (; i < t.size(); ++i) {
        if (isDigit(t[i])) ++digits;
        else if (t[i] == u'.' && dots == 0) ++dots;
        else return fail(QStringLiteral("\"%1\" is not a decimal").arg(t.left(40)));
    }
    if (digits == 0) return fail(QStringLiteral("\"%1\" is not a decimal").arg(t.left(40)));
    return true;
}

// Digits without sign, leading and trailing zeros; the point position as scale.
struct Normal {
    bool negative;
    QString digits;
    int scale;
};

// Strips the sign, trailing zeros of the fraction and leading zeros of the integer part, so
// "-012.500" gives digits "125", scale 1, negative. Zeros such as "0.000" or "-0" give empty
// digits, and the sign is dropped so they equal "0".
Normal normalise(const QString &t) {
    Normal n{false, {}, 0};
    QString s = t;
    if (s.startsWith(u'-')) {
        n.negative = true;
        s.remove(0, 1);
    } else if (s.startsWith(u'+')) {
        s.remove(0, 1);
    }
    const int dot = s.indexOf(u'.');
    QString intPart = dot < 0 ? s : s.left(dot);
    QString frac = dot < 0 ? QString() : s.mid(dot + 1);
    while (frac.endsWith(u'0')) frac.chop(1);
    while (intPart.startsWith(u'0')) intPart.remove(0, 1);
    n.digits = intPart + frac;
    n.scale = int(frac.size());
    if (n.digits.isEmpty()) n.negative = false;
    return n;
}

// The month must be 1..12, which setText checks before calling. February has 29 days when the year
// is divisible by 4 but not by 100, or by 400: 2000 and 2024 yes, 1900 no.
int daysIn(int year, int month) {
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month == 2 && ((year % 4 == 0 && year % 100 != 0) || year % 400 == 0)) return 29;
    return days[month - 1];
}

}  // namespace

TXSDecimal::TXSDecimal() : m_text(QStringLiteral("0")) { countObject(1); }
TXSDecimal::TXSDecimal(const QString &text) : TXSDecimal() {
    QString error;
    // The delegated constructor has run, so the destructor balances the count.
    if (!setText(text, &error)) throw Error(error);
}
TXSDecimal::TXSDecimal(const TXSDecimal &other) : m_text(other.m_text) { countObject(1); }
TXSDecimal::~TXSDecimal() { countObject(-1); }

bool TXSDecimal::setText(const QString &text, QString *error) {
    // Only surrounding white space is dropped; the sign and zeros stay as written, so text()
    // returns "+0.10" for that input, while equals ignores such differences.
    const QString t = text.trimmed();
    if (!validDecimal(t, error)) return false;
    m_text = t;
    return true;
}

bool TXSDecimal::equals(const TXSDecimal &other) const {
    const Normal a = normalise(m_text), b = normalise(other.m_text);
    return a.negative == b.negative && a.digits == b.digits && a.scale == b.scale;
}

TXSDateTime::TXSDateTime() { countObject(1); }
TXSDateTime::TXSDateTime(const QString &text) : TXSDateTime() {
    QString error;
    // The delegated constructor has run, so the destructor balances the count.
    if (!setText(text, &error)) throw Error(error);
}
TXSDateTime::TXSDateTime(const TXSDateTime &other)
    : m_year(other.m_year), m_month(other.m_month), m_day(other.m_day), m_hour(other.m_hour),
      m_minute(other.m_minute), m_second(other.m_second), m_fraction(other.m_fraction), m_zone(other.m_zone),
      m_offset(other.m_offset) {
    countObject(1);
}
TXSDateTime::~TXSDateTime() { countObject(-1); }

// YYYY-MM-DDThh:mm:ss[.f+][Z|(+|-)hh:mm]
bool TXSDateTime::setText(const QString &text, QString *error) {
    const QString t = text.trimmed();
    const QString shown = t.left(40);
    auto fail = [&](const QString &why) {
        if (error) *error = QStringLiteral("\"%1\" is not a date-time: %2").arg(shown, why);
        return false;
    };
    auto num = [&](int pos, int len, int *out) {
        if (pos + len > t.size()) return false;
        int v = 0;
        for (int i = pos; i < pos + len; ++i) {
            if (!isDigit(t[i])) return false;
            v = v * 10 + (t[i].unicode() - u'0');
        }
        *out = v;
        return true;
    };
    int y, mo, d, h, mi, s;
    // The fixed prefix is 19 characters, and num rejects any non-digit, so a short field such as
    // "2024-1-05T..." fails here.
    if (t.size() < 19 || !num(0, 4, &y) || t[4] != u'-' || !num(5, 2, &mo) || t[7] != u'-' || !num(8, 2, &d) ||
        t[10] != u'T' || !num(11, 2, &h) || t[13] != u':' || !num(14, 2, &mi) || t[16] != u':' || !num(17, 2, &s))
        return fail(QStringLiteral("expected YYYY-MM-DDThh:mm:ss"));
    if (y < 1) return fail(QStringLiteral("year out of range"));
    if (mo < 1 || mo > 12) return fail(QStringLiteral("month out of range"));
    if (d < 1 || d > daysIn(y, mo)) return fail(QStringLiteral("no such day"));
    if (h > 23 || mi > 59 || s > 59) return fail(QStringLiteral("time out of range"));
    int pos = 19;
    QString fraction;
    if (pos < t.size() && t[pos] == u'.') {
        ++pos;
        const int start = pos;
        while (pos < t.size() && isDigit(t[pos])) ++pos;
        // The fraction needs 1 to 12 digits after the point and is kept as text, so ":05.500"
        // keeps "500".
        if (pos == start || pos - start > 12) return fail(QStringLiteral("bad fraction of a second"));
        fraction = t.mid(start, pos - start);
    }
    Zone zone = Zone::None;
    int offset = 0;
    // Anything after the seconds or fraction must be exactly "Z" or a six-character signed hh:mm
    // offset that ends the text.
    if (pos < t.size()) {
        if (t[pos] == u'Z' && pos + 1 == t.size()) {
            zone = Zone::Utc;
        } else if ((t[pos] == u'+' || t[pos] == u'-') && pos + 6 == t.size() && t[pos + 3] == u':') {
            int oh, om;
            // Offsets range from -14:00 to +14:00 with minutes up to 59. Stored as signed minutes:
            // "+05:30" gives 330, "-03:00" gives -180.
            if (!num(pos + 1, 2, &oh) || !num(pos + 4, 2, &om) || om > 59 || oh > 14 || (oh == 14 && om != 0))
                return fail(QStringLiteral("offset out of range"));
            zone = Zone::Offset;
            offset = (oh * 60 + om) * (t[pos] == u'-' ? -1 : 1);
        } else {
            return fail(QStringLiteral("bad time zone"));
        }
    }
    // Fields are assigned only after every check has passed, so a failed parse leaves the previous
    // value whole.
    m_year = y, m_month = mo, m_day = d, m_hour = h, m_minute = mi, m_second = s;
    m_fraction = fraction;
    m_zone = zone;
    m_offset = offset;
    return true;
}

QString TXSDateTime::text() const {
    QString out = QStringLiteral("%1-%2-%3T%4:%5:%6")
                      .arg(m_year, 4, 10, QLatin1Char('0'))
                      .arg(m_month, 2, 10, QLatin1Char('0'))
                      .arg(m_day, 2, 10, QLatin1Char('0'))
                      .arg(m_hour, 2, 10, QLatin1Char('0'))
                      .arg(m_minute, 2, 10, QLatin1Char('0'))
                      .arg(m_second, 2, 10, QLatin1Char('0'));
    if (!m_fraction.isEmpty()) out += u'.' + m_fraction;
    if (m_zone == Zone::Utc) {
        out += u'Z';
    } else if (m_zone == Zone::Offset) {
        // Sign and magnitude are written separately, so -330 gives "-05:30". The year is padded to
        // four digits, so the default renders as 0001-01-01T00:00:00.
        const int a = m_offset < 0 ? -m_offset : m_offset;
        out += QStringLiteral("%1%2:%3")
                   .arg(QChar(m_offset < 0 ? u'-' : u'+'))
                   .arg(a / 60, 2, 10, QLatin1Char('0'))
                   .arg(a % 60, 2, 10, QLatin1Char('0'));
    }
    return out;
}

}  // namespace soap
