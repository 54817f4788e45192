/*
 * Converts between numbers and the module's number texts, using the separators of
 * app::numberLocale(). formatNumber prints an exact fixed expansion with 30 extra places, rounds
 * the decimal string by hand and inserts group separators. ValorDoTexto keeps only the digits and
 * the first decimal separator and parses what is left.
 */
#include "controls/NumberText.h"

#include <cfloat>
#include <charconv>
#include <cmath>
#include <string>

#include "app/ModuleSettings.h"

namespace controls {

QChar decimalSeparator() {
    const QString s = app::numberLocale().decimalPoint();
    // An empty decimal point falls back to ','.
    return s.isEmpty() ? QChar(u',') : s.at(0);
}

QString groupSeparator() { return app::numberLocale().groupSeparator(); }

namespace {

bool isDigit(QChar c) { return c.unicode() >= '0' && c.unicode() <= '9'; }

// Fixed-point text of `value` with `decimals` places, rounded half away from zero. Never
// switches to an exponent, however large the number: the text must read back as the same value.
QString formatNumber(double value, int decimals, bool grouped) {
    if (std::isnan(value)) value = 0;
    // NaN prints as 0 and infinities as the largest finite double, so the text always reads back
    // as a number.
    if (std::isinf(value)) value = value > 0 ? DBL_MAX : -DBL_MAX;
    const bool negative = std::signbit(value);
    const double a = std::fabs(value);

    // Exact digits well past the rounding position, then round the decimal text ourselves.
    static constexpr int kExtra = 30;
    // The buffer holds the longest fixed expansion: every integer digit of DBL_MAX, the point and
    // all requested places.
    std::string buf(size_t(DBL_MAX_10_EXP + 8 + decimals + kExtra), '\0');
    const auto res = std::to_chars(buf.data(), buf.data() + buf.size(), a, std::chars_format::fixed,
                                   decimals + kExtra);
    std::string s(buf.data(), res.ptr);
    const size_t point = s.find('.');
    std::string intPart = point == std::string::npos ? s : s.substr(0, point);
    std::string frac = point == std::string::npos ? std::string() : s.substr(point + 1);
    frac.resize(size_t(decimals + kExtra), '0');

    std::string digits = intPart + frac.substr(0, size_t(decimals));
    // Rounds on the first dropped digit: 2.375 to 2 places has frac '375...', and its '5' rounds
    // '237' up to '238'.
    if (frac[size_t(decimals)] >= '5') {
        int i = int(digits.size()) - 1;
        while (i >= 0 && digits[size_t(i)] == '9') digits[size_t(i--)] = '0';
        if (i >= 0) ++digits[size_t(i)];
        else digits.insert(digits.begin(), '1');
    }
    intPart = digits.substr(0, digits.size() - size_t(decimals));
    const std::string fracOut = digits.substr(digits.size() - size_t(decimals));
    // A value that rounds to zero loses its minus sign, so -0.004 with 2 decimals prints as an
    // unsigned zero.
    const bool zero = digits.find_first_not_of('0') == std::string::npos;

    QString out = QString::fromLatin1(intPart.data(), qsizetype(intPart.size()));
    if (grouped) {
        const QString sep = groupSeparator();
        // Separators go every three digits from the right, so '1234567' becomes '1.234.567' when
        // '.' is the group separator.
        for (int i = int(out.size()) - 3; i > 0; i -= 3) out.insert(i, sep);
    }
    if (decimals > 0) {
        out += decimalSeparator();
        out += QString::fromLatin1(fracOut.data(), qsizetype(fracOut.size()));
    }
    if (negative && !zero) out.prepend(QLatin1Char('-'));
    return out;
}

}  // namespace

double ValorDoTexto(const QString &text) {
    const QChar dec = decimalSeparator();
    std::string acc = "0";
    bool hasSeparator = false;
    bool nonZeroInteger = false;
    for (const QChar c : text) {
        if (isDigit(c)) {
            acc += char(c.unicode());
            if (!hasSeparator && c != QLatin1Char('0')) nonZeroInteger = true;
        } else if (c == dec && !hasSeparator) {
            acc += '.';
            hasSeparator = true;
        }
    }
    double v = 0;
    const auto res = std::from_chars(acc.data(), acc.data() + acc.size(), v);
    // Overflow reads as DBL_MAX when an integer digit is non-zero; otherwise a tiny fraction that
    // underflows reads as 0.
    if (res.ec == std::errc::result_out_of_range) v = nonZeroInteger ? DBL_MAX : 0.0;
    // Only a '-' in first place negates, and only when a digit or separator was read; a '-'
    // anywhere else is skipped.
    if (acc != "0" && !text.isEmpty() && text.at(0) == QLatin1Char('-')) v = -v;
    return v;
}

QString FixedText(double value, int decimals) { return formatNumber(value, decimals, false); }

QString GroupedText(double value, int decimals) { return formatNumber(value, decimals, true); }

}  // namespace controls
