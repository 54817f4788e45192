#pragma once
#include <QString>
#include <stdexcept>
#include <string>

namespace db {

enum class Driver { None = 0, SQLite = 1, PostgreSQL = 2 };

enum class FieldType { Unknown, Text, Float, Integer, Date, DateTime, Blob };

enum class ParamType { Unbound, Null, Text, Float, Integer, Date, DateTime, Blob };

// Every database failure: the message is the database's own text.
class Error : public std::runtime_error {
public:
    explicit Error(const QString &message) : std::runtime_error(message.toStdString()) {}
    QString message() const { return QString::fromStdString(what()); }
};

}  // namespace db
