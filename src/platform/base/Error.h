#pragma once
// The base of the failures this system raises itself: a message for people and, where the
// failure has one, a code for programs (a server's SQLSTATE or SQLite result code, an errno). A
// failure passed on keeps its type and code. Derived types exist only where a caller acts on the
// kind: db::Error (driver, coded text), files::FileError (errno), soap::Error (line and column),
// cli::BadInput (a refused option). rpt::Error and framework::ExportError are this type itself.

#include <QString>
#include <stdexcept>

namespace base {

class Error : public std::runtime_error {
public:
    explicit Error(const QString &message, const QString &code = {})
        : std::runtime_error(message.toStdString()), m_code(code) {}
    QString message() const { return QString::fromUtf8(what()); }
    QString code() const { return m_code; }  // empty when the failure has none

private:
    QString m_code;
};

}  // namespace base
