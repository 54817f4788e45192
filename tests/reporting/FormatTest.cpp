/*
 * Checks rpt::DisplayFormat, which turns a value into text from a format string, a locale and a
 * short date format. Every table case uses the Brazilian locale and "dd/MM/yyyy", so "." groups
 * thousands and "," marks decimals. The cases cover rounding, nulls, formats split by semicolons
 * into positive, negative and zero parts, literal text before the pattern, dates, date-times and
 * numeric strings. The second test shows that separators and date order come from the locale
 * passed in.
 */
#include <QDate>
#include <QDateTime>
#include <gtest/gtest.h>

#include "reporting/Format.h"

namespace {

// One table row: the value, the format string, and the text expected back.
struct Case {
    QVariant value;
    const char *format;
    const char *expected;
};

TEST(DisplayFormat, BrazilianNumbersDatesAndNulls) {
    const QLocale br(QLocale::Portuguese, QLocale::Brazil);
    // An empty format prints a whole number without grouping ("1234"), while "#,##0.00" groups it
    // and adds decimals. 0.5 with "#,##0" rounds up to "1", and a date-time at midnight with no
    // format shows only the date.
    const Case cases[] = {
        {1234.56, "#,##0.00", "1.234,56"},
        {-1234.5, "#,##0.00", "-1.234,50"},
        {0.0, "#,##0.00", "0,00"},
        {-0.001, "#,##0.00", "0,00"},  // rounds to zero: no minus sign
        {1234567.891, "#,##0.00", "1.234.567,89"},
        {0.5, "#,##0", "1"},
        {999.999, "#,##0.00", "1.000,00"},
        {QVariant(), "#,##0.00", ""},
        {QVariant(QMetaType(QMetaType::Double)), "#,##0.00", ""},
        {qlonglong(1234), "", "1234"},
        {qlonglong(1234), "#,##0.00", "1.234,00"},
        {2.5, "", "2,5"},
        {12345.5, "", "12345,5"},
        {12345, "Total:,0", "Total:12.345"},
        {-3.0, "#,##0.00;(#,##0.00)", "(3,00)"},
        {0.0, "#,##0.00;-#,##0.00;zero", "zero"},
        {QDate(2024, 3, 5), "", "05/03/2024"},
        {QDateTime(QDate(2024, 3, 5), QTime(9, 7)), "dd/MM/yyyy h:mm", "05/03/2024 9:07"},
        {QDateTime(QDate(2024, 3, 5), QTime(0, 0)), "", "05/03/2024"},
        {QString("Boi Gordo"), "", "Boi Gordo"},
        {QString("1234.5"), "#,##0.00", "1.234,50"},
    };
    for (const Case &c : cases) {
        rpt::DisplayFormat f(c.format, br, "dd/MM/yyyy");
        EXPECT_EQ(f.format(c.value).toStdString(), std::string(c.expected))
            << "value " << c.value.toString().toStdString() << " format " << c.format;
    }
}

TEST(DisplayFormat, LocaleGivesTheSeparators) {
    rpt::DisplayFormat us("#,##0.00", QLocale(QLocale::English, QLocale::UnitedStates), "MM/dd/yyyy");
    EXPECT_EQ(us.format(1234.56), "1,234.56");
    EXPECT_EQ(us.format(QDate(2024, 3, 5)), "03/05/2024");
}

}  // namespace
