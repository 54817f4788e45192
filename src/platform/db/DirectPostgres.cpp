// DirectConnection on PostgreSQL: PQexec for scripts, COPY ... FROM STDIN in text format for
// loads, sent in blocks of about a megabyte.

#include <libpq-fe.h>

#include <QDate>
#include <cstdio>

#include "db/DirectConnection.h"
#include "db/PgConnect_p.h"

namespace db {
namespace {

// A Dec value's divisor is kPow10[scale], so scale must stay within 0..6 to index this table.
constexpr int64_t kPow10[] = {1, 10, 100, 1000, 10000, 100000, 1000000};
// loadRow hands the buffer to libpq once it holds at least this many bytes; beginLoad reserves
// 4096 bytes more for the row that crosses the mark.
constexpr size_t kCopyBlock = 1 << 20;

// A null text from libpq becomes an empty string, so callers can test isEmpty() without a null
// check.
QString trimmed(const char *text) { return QString::fromUtf8(text ? text : "").trimmed(); }

// Prefers the result's own message and falls back to the connection's, for example when PQexec
// returned no result. The SQLSTATE is read only when there is a result to ask.
Error failure(const PGresult *r, PGconn *conn) {
    QString msg = trimmed(PQresultErrorMessage(r));
    if (msg.isEmpty()) msg = trimmed(PQerrorMessage(conn));
    return Error(msg, Driver::PostgreSQL, r ? QString::fromLatin1(PQresultErrorField(r, PG_DIAG_SQLSTATE)) : QString());
}

// Appends one field in COPY text format. Null is written as \N, and every other kind is written in
// the text form the server parses for its column.
void appendCopyText(std::string &buf, const BulkValue &v) {
    switch (v.kind) {
    case BulkValue::Null: buf += "\\N"; break;
    case BulkValue::Int: buf += std::to_string(v.i); break;
    // Writes the sign, then the integer part of the magnitude, then exactly `scale` fraction
    // digits, leading zeros kept. Example: i = -1205, scale 3 gives p = 1000 and a = 1205, so "-1"
    // then "."; frac 205 yields '2', '0', '5', for "-1.205".
    case BulkValue::Dec: {
        const int64_t p = kPow10[v.scale];
        const int64_t a = v.i < 0 ? -v.i : v.i;
        if (v.i < 0) buf += '-';
        buf += std::to_string(a / p);
        if (v.scale) {
            buf += '.';
            int64_t frac = a % p;
            for (int64_t d = p / 10; d > 0; d /= 10) {
                buf += char('0' + frac / d);
                frac %= d;
            }
        }
        break;
    }
    // Tab separates fields and newline ends a row in COPY text, so these characters and the
    // backslash itself are escaped. All other bytes pass through unchanged.
    case BulkValue::Text:
        for (int k = 0; k < v.n; ++k) {
            const char ch = v.p[k];
            switch (ch) {
            case '\\': buf += "\\\\"; break;
            case '\t': buf += "\\t"; break;
            case '\n': buf += "\\n"; break;
            case '\r': buf += "\\r"; break;
            default: buf += ch;
            }
        }
        break;
    // The Julian day becomes ISO YYYY-MM-DD through QDate. That is ten characters plus the
    // terminating NUL.
    case BulkValue::Date: {
        char date[11];
        int y = 0, m = 0, d = 0;
        QDate::fromJulianDay(v.i).getDate(&y, &m, &d);
        std::snprintf(date, sizeof date, "%04d-%02d-%02d", y, m, d);
        buf += date;
        break;
    }
    // The value is written in bytea hex form. The backslash is doubled because COPY removes one
    // level of escaping, so the server receives \x followed by two lowercase hex digits per byte
    // (0xA7 becomes "a7").
    case BulkValue::Blob: {
        static const char hex[] = "0123456789abcdef";
        buf += "\\\\x";
        for (int k = 0; k < v.n; ++k) {
            const auto b = static_cast<unsigned char>(v.p[k]);
            buf += hex[b >> 4];
            buf += hex[b & 15];
        }
        break;
    }
    }
}

class DirectPostgres : public DirectConnection {
public:
    explicit DirectPostgres(PGconn *conn) : m_conn(conn) {}
    // Rolls back first, which also ends a COPY left open, before the connection is finished.
    ~DirectPostgres() override {
        if (m_conn) {
            rollback();
            PQfinish(m_conn);
        }
    }

    Driver driver() const override { return Driver::PostgreSQL; }
    NativeHandle handle() const override { return {Driver::PostgreSQL, m_conn}; }

    // PQexec accepts several statements separated by ";". Its result reports the last statement,
    // or the first one that failed.
    void exec(const QString &script) override {
        PGresult *r = PQexec(m_conn, script.toUtf8().constData());
        const ExecStatusType st = PQresultStatus(r);
        if (st != PGRES_COMMAND_OK && st != PGRES_TUPLES_OK) {
            const Error e = failure(r, m_conn);
            PQclear(r);
            throw e;
        }
        PQclear(r);
    }

    // Every non-null cell is returned as a QString of the server's text form, whatever the
    // column's type.
    std::vector<std::vector<QVariant>> rows(const QString &query) override {
        PGresult *r = PQexec(m_conn, query.toUtf8().constData());
        if (PQresultStatus(r) != PGRES_TUPLES_OK) {
            const Error e = failure(r, m_conn);
            PQclear(r);
            throw e;
        }
        std::vector<std::vector<QVariant>> out;
        for (int i = 0, n = PQntuples(r); i < n; ++i) {
            std::vector<QVariant> row;
            for (int c = 0, m = PQnfields(r); c < m; ++c)
                row.push_back(PQgetisnull(r, i, c) ? QVariant() : QVariant(QString::fromUtf8(PQgetvalue(r, i, c))));
            out.push_back(std::move(row));
        }
        PQclear(r);
        return out;
    }

    // Table and column names are inserted into the SQL as given. On success the connection is in
    // COPY_IN state until endLoad or rollback, and m_copying records this for rollback.
    void beginLoad(const QString &table, const QStringList &columns) override {
        const QString sql = QStringLiteral("COPY %1 (%2) FROM STDIN").arg(table, columns.join(QLatin1String(", ")));
        PGresult *r = PQexec(m_conn, sql.toUtf8().constData());
        const bool ok = PQresultStatus(r) == PGRES_COPY_IN;
        const Error e = ok ? Error(QString()) : failure(r, m_conn);
        PQclear(r);
        if (!ok) throw e;
        m_copying = true;
        m_buf.clear();
        m_buf.reserve(kCopyBlock + 4096);
    }

    // Fields are tab-separated and each row ends with a newline. Rows are sent in blocks rather
    // than one at a time.
    void loadRow(const BulkValue *v, int n) override {
        for (int i = 0; i < n; ++i) {
            if (i) m_buf += '\t';
            appendCopyText(m_buf, v[i]);
        }
        m_buf += '\n';
        if (m_buf.size() >= kCopyBlock) flush();
    }

    // Sends what remains, ends the COPY, then reads results until the null one so the connection
    // is idle again. Only the first failed result becomes the thrown error.
    void endLoad() override {
        flush();
        m_copying = false;
        if (PQputCopyEnd(m_conn, nullptr) != 1) throw Error(trimmed(PQerrorMessage(m_conn)), Driver::PostgreSQL);
        QString msg;
        QString code;
        while (PGresult *r = PQgetResult(m_conn)) {
            if (PQresultStatus(r) != PGRES_COMMAND_OK && msg.isEmpty()) {
                msg = trimmed(PQresultErrorMessage(r));
                code = QString::fromLatin1(PQresultErrorField(r, PG_DIAG_SQLSTATE));
            }
            PQclear(r);
        }
        if (!msg.isEmpty()) throw Error(msg, Driver::PostgreSQL, code);
    }

    // Does nothing on a closed or broken connection, where there is nothing left to end.
    void rollback() noexcept override {
        if (!m_conn || PQstatus(m_conn) != CONNECTION_OK) return;
        if (m_copying) {
            // A COPY in progress must be ended before the transaction can be rolled back.
            PQputCopyEnd(m_conn, "load abandoned");
            while (PGresult *r = PQgetResult(m_conn)) PQclear(r);
            m_copying = false;
        }
        // A ROLLBACK is sent only while a transaction is open; its result and any failure are
        // discarded, keeping this noexcept.
        if (PQtransactionStatus(m_conn) != PQTRANS_IDLE) PQclear(PQexec(m_conn, "ROLLBACK"));
    }

    // Closes without a rollback and always reports true; the destructor then skips the connection.
    bool close() override {
        if (m_conn) PQfinish(m_conn);
        m_conn = nullptr;
        return true;
    }

private:
    // An empty buffer sends nothing, which keeps endLoad valid after a flush already happened in
    // loadRow.
    void flush() {
        if (m_buf.empty()) return;
        if (PQputCopyData(m_conn, m_buf.data(), int(m_buf.size())) != 1)
            throw Error(trimmed(PQerrorMessage(m_conn)), Driver::PostgreSQL);
        m_buf.clear();
    }

    PGconn *m_conn;
    bool m_copying = false;
    std::string m_buf;
};

}  // namespace

// No user or password override, and a lock timeout of 0, which leaves lock waits unbounded.
std::unique_ptr<DirectConnection> DirectConnection::connectPostgres(const QString &target) {
    // Schema work and bulk loads are no lock waits to give up on; connectPostgres drops notices
    // ("already exists, skipping").
    return std::make_unique<DirectPostgres>(db::connectPostgres(target, {}, {}, 0));
}

}  // namespace db
