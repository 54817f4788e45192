/*
 * Compiles a display pattern once and turns QVariants into text with it. The constructor decides
 * whether the pattern is numeric. If it is, it splits the pattern into up to three sections
 * (positive, negative, zero) and parses each into a prefix, suffix, decimal count, minimum integer
 * digits and a grouping flag. format() dispatches on the variant's type. formatNumber() picks a
 * section, and formatSection() builds the digits by hand from a rounded integer, using the
 * locale's separators. Values too large for that integer go through QLocale instead.
 */
#include "reporting/Format.h"

#include <QDate>
#include <QDateTime>
#include <cmath>

namespace rpt {

namespace {

// Any of these letters anywhere, literal text included, makes the pattern non-numeric; for example
// "Items: 0" counts as a date pattern. A pattern with neither letters nor '0'/'#' is also
// non-numeric.
bool isNumberPattern(const QString &p) {
    // A pattern is numeric when it has a digit placeholder and no date/time letters.
    bool digit = false;
    for (QChar c : p) {
        if (c == u'0' || c == u'#') digit = true;
        else if (c == u'd' || c == u'M' || c == u'y' || c == u'h' || c == u'H' || c == u'm' ||
                 c == u's')
            return false;
    }
    return digit;
}

}  // namespace

DisplayFormat::DisplayFormat(const QString &pattern, const QLocale &locale,
                             const QString &shortDateFormat)
    : m_pattern(pattern), m_shortDate(shortDateFormat), m_locale(locale) {
    // Only the first character of each locale symbol is kept, with pt_BR-style fallbacks when the
    // locale gives an empty string.
    m_decimal = locale.decimalPoint().isEmpty() ? QChar(u',') : locale.decimalPoint().at(0);
    m_group = locale.groupSeparator().isEmpty() ? QChar(u'.') : locale.groupSeparator().at(0);
    m_minus = locale.negativeSign().isEmpty() ? QChar(u'-') : locale.negativeSign().at(0);
    m_numeric = isNumberPattern(pattern);
    if (!m_numeric) return;

    // The span from the first to the last of '#', '0', ',', '.' is the number, and everything
    // around it is literal. For example "Total: #,##0.00 kg" gives prefix "Total: ", suffix " kg",
    // grouping on, minInt 1 and 2 decimals.
    auto parse = [](const QString &sec) {
        Section s;
        int first = -1, last = -1;
        for (int i = 0; i < sec.size(); ++i) {
            QChar c = sec.at(i);
            if (c == u'#' || c == u'0' || c == u',' || c == u'.') {
                if (first < 0) first = i;
                last = i;
            }
        }
        // A section with no placeholders prints as fixed text; decimals -1 marks it for
        // formatSection.
        if (first < 0) {  // literal only
            s.prefix = sec;
            s.valid = true;
            s.minInt = 0;
            s.decimals = -1;
            return s;
        }
        s.prefix = sec.left(first);
        s.suffix = sec.mid(last + 1);
        const QString core = sec.mid(first, last - first + 1);
        const int dot = core.indexOf(u'.');
        const QString intPart = dot < 0 ? core : core.left(dot);
        const QString decPart = dot < 0 ? QString() : core.mid(dot + 1);
        s.grouping = intPart.contains(u',');
        s.minInt = int(intPart.count(u'0'));
        // '#' after the point counts like '0', so "#.##" always prints two decimals.
        s.decimals = int(decPart.count(u'0') + decPart.count(u'#'));
        s.valid = true;
        return s;
    };
    const QStringList secs = pattern.split(u';');
    m_pos = parse(secs.value(0));
    // An empty or missing second or third section stays invalid, and formatNumber then falls back
    // to the positive section.
    if (secs.size() > 1 && !secs.at(1).isEmpty()) m_neg = parse(secs.at(1));
    if (secs.size() > 2 && !secs.at(2).isEmpty()) m_zero = parse(secs.at(2));
}

QString DisplayFormat::formatSection(const Section &s, double v, bool withSign) const {
    if (s.decimals < 0) return s.prefix;  // literal section
    // Decimals are capped at 9 to stay inside the pow10 table.
    const int dec = std::min(s.decimals, 9);
    static const double pow10[] = {1, 10, 100, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9};
    const double scaled = std::fabs(v) * pow10[dec];
    // 9e18 keeps the rounded value below the range of unsigned long long, so the digit loop cannot
    // overflow.
    if (!std::isfinite(scaled) || scaled >= 9.0e18) {
        // Out of the fast path's range: let the locale do it.
        QLocale l = m_locale;
        if (!s.grouping) l.setNumberOptions(QLocale::OmitGroupSeparator);
        QString t = l.toString(withSign ? v : std::fabs(v), 'f', dec);
        return s.prefix + t + s.suffix;
    }
    unsigned long long n = (unsigned long long)std::llround(scaled);
    // Checked after rounding, so -0.001 with two decimals prints "0,00" without a minus sign.
    const bool negative = withSign && v < 0 && n != 0;

    char16_t buf[64];
    int pos = 64;
    // decimals
    for (int i = 0; i < dec; ++i) {
        buf[--pos] = char16_t(u'0' + n % 10);
        n /= 10;
    }
    if (dec > 0) buf[--pos] = m_decimal.unicode();
    int digits = 0;
    // Integer digits are written right to left, with a group mark before every fourth digit. For
    // example n=123457 with dec 2 gives "57", then ",", then "1.234", and with withSign and a
    // negative value "-1.234,57". When minInt is 0, 0.5 prints ",50".
    while (n > 0 || digits < s.minInt) {
        if (s.grouping && digits > 0 && digits % 3 == 0) buf[--pos] = m_group.unicode();
        buf[--pos] = char16_t(u'0' + n % 10);
        n /= 10;
        ++digits;
    }
    if (negative) buf[--pos] = m_minus.unicode();
    QString out;
    out.reserve(s.prefix.size() + (64 - pos) + s.suffix.size());
    out += s.prefix;
    out.append(reinterpret_cast<const QChar *>(buf + pos), 64 - pos);
    out += s.suffix;
    return out;
}

QString DisplayFormat::formatNumber(double v) const {
    if (!m_numeric) {  // plain: no grouping
        QLocale plain = m_locale;
        plain.setNumberOptions(QLocale::OmitGroupSeparator);
        return plain.toString(v, 'f', QLocale::FloatingPointShortest);
    }
    // Exact zero selects the zero section, and negatives select the negative section. Those two
    // are given no sign, so any minus must be literal text in the section. Only the positive
    // section adds the locale's sign.
    if (v == 0 && m_zero.valid) return formatSection(m_zero, v, false);
    if (v < 0 && m_neg.valid) return formatSection(m_neg, v, false);
    return formatSection(m_pos, v, true);
}

QString DisplayFormat::format(const QVariant &value) const {
    // Invalid and null variants both print as empty text.
    if (!value.isValid() || value.isNull()) return QString();
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
        return formatNumber(value.toDouble());
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    case QMetaType::Long:
    case QMetaType::Short:
        if (m_numeric) return formatNumber(value.toDouble());
        // Without a numeric pattern, integers print plain, with no locale separators.
        return QString::number(value.toLongLong());
    case QMetaType::QDate:
        // A numeric or empty pattern cannot format a date, so the short date format is used.
        return value.toDate().toString(m_pattern.isEmpty() || m_numeric ? m_shortDate : m_pattern);
    case QMetaType::QDateTime: {
        const QDateTime dt = value.toDateTime();
        if (!m_pattern.isEmpty() && !m_numeric) return dt.toString(m_pattern);
        // Midnight is treated as a date only; any other time is appended as hh:mm:ss.
        if (dt.time() == QTime(0, 0)) return dt.date().toString(m_shortDate);
        return dt.date().toString(m_shortDate) + u' ' + dt.time().toString(QStringLiteral("hh:mm:ss"));
    }
    case QMetaType::QString:
        // Text that parses as a C-locale number is formatted as a number; anything else prints
        // unchanged.
        if (m_numeric) {
            bool ok = false;
            const double d = value.toString().toDouble(&ok);
            if (ok) return formatNumber(d);
        }
        return value.toString();
    default:
        return value.toString();
    }
}

}  // namespace rpt
