#pragma once
// XML Schema value wrappers: exact decimals and date-times that keep their offset.

#include <QString>

namespace soap {

// An xs:decimal kept as its text: no binary floating point, so "0.10" stays "0.10".
class TXSDecimal {
public:
    TXSDecimal();  // "0"
    explicit TXSDecimal(const QString &text);  // throws soap::Error when not a decimal
    ~TXSDecimal();
    TXSDecimal(const TXSDecimal &other);
    TXSDecimal &operator=(const TXSDecimal &other) = default;

    // Replaces the value; false (value unchanged, *error set) when `text` is not an xs:decimal.
    bool setText(const QString &text, QString *error = nullptr);
    const QString &text() const { return m_text; }
    // Numerically equal, whatever the trailing zeros.
    bool equals(const TXSDecimal &other) const;

private:
    QString m_text;
};

// An xs:dateTime with its own offset (none, "Z" or +hh:mm) and its fraction digits kept.
class TXSDateTime {
public:
    enum class Zone { None, Utc, Offset };

    TXSDateTime();  // 0001-01-01T00:00:00
    explicit TXSDateTime(const QString &text);  // throws soap::Error when not a date-time
    ~TXSDateTime();
    TXSDateTime(const TXSDateTime &other);
    TXSDateTime &operator=(const TXSDateTime &other) = default;

    bool setText(const QString &text, QString *error = nullptr);
    QString text() const;

    int year() const { return m_year; }
    int month() const { return m_month; }
    int day() const { return m_day; }
    int hour() const { return m_hour; }
    int minute() const { return m_minute; }
    int second() const { return m_second; }
    const QString &fraction() const { return m_fraction; }  // digits after the point
    Zone zone() const { return m_zone; }
    int offsetMinutes() const { return m_offset; }  // Offset: minutes east of UTC

private:
    int m_year = 1, m_month = 1, m_day = 1, m_hour = 0, m_minute = 0, m_second = 0;
    QString m_fraction;
    Zone m_zone = Zone::None;
    int m_offset = 0;
};

}  // namespace soap
