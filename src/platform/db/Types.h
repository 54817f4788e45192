#pragma once
#include <QString>

#include "base/Error.h"

namespace db {

enum class Driver { None = 0, SQLite = 1, PostgreSQL = 2 };

enum class FieldType { Unknown, Text, Float, Integer, Date, DateTime, Blob };

enum class ParamType { Unbound, Null, Text, Float, Integer, Date, DateTime, Blob };

// Every database failure: the message is the database's own text. Errors that come from the
// server also carry its code: PostgreSQL's SQLSTATE ("23505"), SQLite's extended result code
// ("2067"). Codes stay the same whatever language the server speaks.
class Error : public base::Error {
public:
    explicit Error(const QString &message, Driver driver = Driver::None, const QString &code = {})
        : base::Error(message, code), m_driver(driver) {}
    Driver driver() const { return m_driver; }
    // The same failure with other wording (context added), keeping the server's code.
    Error reworded(const QString &message) const { return Error(message, m_driver, code()); }
    // The text with its code in front, as the error wording reads it: "SQLSTATE 23505: ...";
    // SQLite gives its primary code too, "SQLite 19/2067: ...". The bare text without a code.
    QString codedMessage() const {
        const QString c = code();
        if (c.isEmpty()) return message();
        const QString tag = m_driver == Driver::PostgreSQL ? QStringLiteral("SQLSTATE ") + c
                                                           : QStringLiteral("SQLite %1/%2").arg(c.toInt() & 0xff).arg(c);
        return tag + QStringLiteral(": ") + message();
    }

private:
    Driver m_driver;
};

}  // namespace db
