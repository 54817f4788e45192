#pragma once
// Display formats of field and sum items, compiled once per item.
//  numbers: "#,##0.00" (grouping when a ',' is present, decimals from the zeros after '.'),
//           literal text before/after ("Total:,0"), up to three sections "pos;neg;zero";
//           the locale gives the separators (pt_BR: "1.234,56").
//  dates:   a Qt date pattern ("dd/MM/yyyy", "dd/MM/yyyy h:mm"); without a format, dates print
//           with the short date format and integers and text print plain.
//  null:    always "".

#include <QLocale>
#include <QString>
#include <QVariant>

namespace rpt {

class DisplayFormat {
public:
    DisplayFormat() = default;
    DisplayFormat(const QString &pattern, const QLocale &locale, const QString &shortDateFormat);

    QString format(const QVariant &value) const;
    QString formatNumber(double v) const;

private:
    struct Section {
        QString prefix, suffix;
        int decimals = 0;
        int minInt = 1;
        bool grouping = false;
        bool valid = false;
    };
    QString formatSection(const Section &s, double v, bool withSign) const;

    QString m_pattern;
    QString m_shortDate = QStringLiteral("dd/MM/yyyy");
    QLocale m_locale{QLocale::Portuguese, QLocale::Brazil};
    QChar m_decimal = u',', m_group = u'.', m_minus = u'-';
    Section m_pos, m_neg, m_zero;
    bool m_numeric = false;
};

}  // namespace rpt
