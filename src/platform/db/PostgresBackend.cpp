// PostgreSQL backend over libpq. Rows stream in single-row mode; when another statement needs
// the connection while a stream is pending, that stream's remaining rows move into its own
// buffer first.

#include <libpq-fe.h>

#include <deque>
#include <optional>

#include <QStringList>

#include "db/Backend_p.h"
#include "db/Database.h"
#include "db/PgConnect_p.h"
#include "db/Values_p.h"

namespace db {
namespace {

// Type OIDs of the built-in types we read and send.
enum : Oid {
    kBool = 16, kBytea = 17, kInt8 = 20, kInt2 = 21, kInt4 = 23, kOid = 26,
    kFloat4 = 700, kFloat8 = 701, kDate = 1082, kTimestamp = 1114, kTimestampTz = 1184, kNumeric = 1700,
};

FieldType typeOfOid(Oid oid) {
    switch (oid) {
    case kBool: case kInt2: case kInt4: case kInt8: case kOid: return FieldType::Integer;
    case kFloat4: case kFloat8: case kNumeric: return FieldType::Float;
    case kDate: return FieldType::Date;
    case kTimestamp: case kTimestampTz: return FieldType::DateTime;
    case kBytea: return FieldType::Blob;
    default: return FieldType::Text;
    }
}

QString trimmed(const char *msg) { return QString::fromUtf8(msg ? msg : "").trimmed(); }

// SQLSTATEs the client gives itself when the server cannot say: the link broke, or never was.
const QString kConnectionFailure = QStringLiteral("08006");
const QString kNoConnection = QStringLiteral("08003");
const QString kCannotConnect = QStringLiteral("08001");

Error pgError(const QString &text, const QString &code) { return Error(text, Driver::PostgreSQL, code); }

class PgResult;

struct PgShared {
    PGconn *conn = nullptr;
    PgResult *streaming = nullptr;  // the result whose rows are still arriving
    int lockTimeout = 0;            // seconds, 0: none set by us
    QStringList secrets;            // of the connection's target, masked in every message
    QString lastWarning;            // the server's last warning, told with the failure it explains
};

void dropNotice(void *, const char *) {}

// Server notices never go to standard error: a warning is kept to explain the failure that
// usually follows it (an immediate shutdown warns before the link breaks).
void keepNotice(void *arg, const char *message) {
    auto *shared = static_cast<PgShared *>(arg);
    QString text = QString::fromUtf8(message ? message : "").trimmed();
    if (!text.startsWith(QLatin1String("WARNING:"))) return;
    text = text.mid(8).trimmed();
    shared->lastWarning = text.section(QLatin1Char('\n'), 0, 0).trimmed();
}

// The error of a failed result, or of the connection when there is no result to ask; a lock
// wait that ran out says so in plain words.
Error pgError(const PGresult *r, const PgShared &shared) {
    QString text = r ? trimmed(PQresultErrorMessage(r)) : QString();
    QString code = r ? QString::fromLatin1(PQresultErrorField(r, PG_DIAG_SQLSTATE)) : QString();
    if (text.isEmpty()) text = trimmed(PQerrorMessage(shared.conn));
    const bool broken = !shared.conn || PQstatus(shared.conn) != CONNECTION_OK;
    if (code.isEmpty() && broken) code = kConnectionFailure;
    // One line: libpq's own texts run over several.
    text = text.simplified();
    if (broken && !shared.lastWarning.isEmpty() && !text.contains(shared.lastWarning))
        text += QStringLiteral(" (the server said: %1)").arg(shared.lastWarning);
    text = maskSecrets(text, {}, shared.secrets);
    if (shared.lockTimeout > 0 && code == QLatin1String("55P03"))
        text = QStringLiteral("Gave up after waiting %1 s for data another session keeps locked; try again later (%2)")
                   .arg(shared.lockTimeout)
                   .arg(text);
    return pgError(text, code);
}

QVariant cellValue(const PGresult *r, int row, int col, FieldType type, Oid oid) {
    if (PQgetisnull(r, row, col)) return {};
    const char *v = PQgetvalue(r, row, col);
    const int len = PQgetlength(r, row, col);
    switch (type) {
    case FieldType::Integer: {
        if (oid == kBool) return qint64(len == 1 && v[0] == 't' ? 1 : 0);  // as the ERP's number flags
        bool ok = false;
        const qint64 i = QByteArray::fromRawData(v, len).toLongLong(&ok);
        return ok ? QVariant(i) : QVariant(QString::fromUtf8(v, len));
    }
    case FieldType::Float: {
        bool ok = false;
        const double d = QByteArray::fromRawData(v, len).toDouble(&ok);
        return ok ? QVariant(d) : QVariant(QString::fromUtf8(v, len));
    }
    case FieldType::Date: {
        const QString s = QString::fromUtf8(v, len);
        const QDate d = detail::parseDate(s);
        return d.isValid() ? QVariant(d) : QVariant(s);
    }
    case FieldType::DateTime: {
        const QString s = QString::fromUtf8(v, len);
        const QDateTime d = detail::parseDateTime(s);
        return d.isValid() ? QVariant(d) : QVariant(s);
    }
    case FieldType::Blob: {
        size_t n = 0;
        unsigned char *raw = PQunescapeBytea(reinterpret_cast<const unsigned char *>(v), &n);
        if (!raw) throw Error(QStringLiteral("Out of memory reading a binary column"));
        QByteArray b(reinterpret_cast<const char *>(raw), qsizetype(n));
        PQfreemem(raw);
        return b;
    }
    default: return QString::fromUtf8(v, len);
    }
}

class PgResult : public ResultSet {
public:
    // `endSql`: what ends the read-only transaction the statement runs in, once its rows are in
    // or dropped (empty: none).
    explicit PgResult(std::shared_ptr<PgShared> shared, QByteArray endSql = {})
        : m_shared(std::move(shared)), m_endSql(std::move(endSql)) {
        m_streaming = true;
        m_shared->streaming = this;
        // Read up to the first row so errors and the column list are known at open.
        try {
            while (m_streaming && m_rows.empty()) readOne();
        } catch (...) {
            discard();
            throw;
        }
        if (m_error) {
            const Error e = *m_error;
            throw e;
        }
    }
    ~PgResult() override { discard(); }

    int columnCount() const override { return int(m_names.size()); }
    QString columnName(int i) const override { return m_names[size_t(i)]; }
    FieldType columnType(int i) const override { return m_types[size_t(i)]; }

    bool next(std::vector<QVariant> &row) override {
        while (m_rows.empty()) {
            if (m_error) {
                const Error e = *m_error;
                m_error.reset();
                throw e;
            }
            if (!m_streaming) return false;
            readOne();
        }
        row = std::move(m_rows.front());
        m_rows.pop_front();
        return true;
    }

    // The connection is needed for another statement: keep the rest of this result here.
    void drainIntoBuffer() {
        while (m_streaming) readOne();
    }

    // The connection goes away: nothing more will arrive.
    void connectionLost() {
        if (m_streaming) {
            m_streaming = false;
            if (m_shared->streaming == this) m_shared->streaming = nullptr;
            if (!m_error) m_error = pgError(QStringLiteral("The database connection was closed"), kNoConnection);
        }
    }

private:
    void readOne() {
        PGresult *r = PQgetResult(m_shared->conn);
        if (!r) { finish(); return; }
        const ExecStatusType st = PQresultStatus(r);
        switch (st) {
        case PGRES_SINGLE_TUPLE:
        case PGRES_TUPLES_OK:
            takeColumns(r);
            for (int i = 0, n = PQntuples(r); i < n; ++i) {
                std::vector<QVariant> row(m_types.size());
                for (size_t c = 0; c < m_types.size(); ++c) row[c] = cellValue(r, i, int(c), m_types[c], m_oids[c]);
                m_rows.push_back(std::move(row));
            }
            PQclear(r);
            if (st == PGRES_TUPLES_OK) finish();
            break;
        case PGRES_COMMAND_OK:
        case PGRES_EMPTY_QUERY:
            PQclear(r);
            finish();
            break;
        default:
            if (!m_error) m_error = pgError(r, *m_shared);
            PQclear(r);
            finish();
            break;
        }
    }

    void takeColumns(const PGresult *r) {
        if (m_haveColumns) return;
        m_haveColumns = true;
        const int n = PQnfields(r);
        for (int i = 0; i < n; ++i) {
            m_names.push_back(QString::fromUtf8(PQfname(r, i)));
            m_oids.push_back(PQftype(r, i));
            m_types.push_back(typeOfOid(m_oids.back()));
        }
    }

    // Consumes what is left of this statement on the connection, up to the null result.
    void finish() {
        if (!m_streaming) return;
        m_streaming = false;
        if (m_shared->streaming == this) m_shared->streaming = nullptr;
        if (!m_shared->conn) return;
        while (PGresult *r = PQgetResult(m_shared->conn)) {
            const ExecStatusType st = PQresultStatus(r);
            if (st == PGRES_FATAL_ERROR && !m_error) m_error = pgError(r, *m_shared);
            PQclear(r);
        }
        endTransaction();
    }

    // Drops the rest of a stream nobody will read. The server is asked to stop first: the
    // rest may be endless, or far more than anyone waits for.
    void discard() {
        if (!m_streaming) return;
        m_streaming = false;
        if (m_shared->streaming == this) m_shared->streaming = nullptr;
        if (!m_shared->conn) return;
        PGconn *conn = m_shared->conn;
        // What has arrived already is dropped without waiting; only a statement still running
        // is cancelled, so no late cancel can meet the next statement.
        bool running = true;
        if (PQconsumeInput(conn)) {
            while (!PQisBusy(conn)) {
                PGresult *r = PQgetResult(conn);
                if (!r) { running = false; break; }
                PQclear(r);
            }
        }
        if (running) {
            if (PGcancel *cancel = PQgetCancel(conn)) {
                char why[256];
                PQcancel(cancel, why, int(sizeof why));  // too late or refused: the drain below ends it
                PQfreeCancel(cancel);
            }
            while (PGresult *r = PQgetResult(conn)) PQclear(r);
        }
        endTransaction();
    }

    void endTransaction() {
        if (m_endSql.isEmpty() || !m_shared->conn) return;
        // A broken link has ended it already; a cancel meant for the statement may still meet
        // this one: once more then.
        for (int attempt = 0; attempt < 2; ++attempt) {
            PGresult *r = PQexec(m_shared->conn, m_endSql.constData());
            const bool done = PQresultStatus(r) == PGRES_COMMAND_OK;
            PQclear(r);
            if (done || PQstatus(m_shared->conn) != CONNECTION_OK) break;
        }
        m_endSql.clear();
    }

    std::shared_ptr<PgShared> m_shared;
    QByteArray m_endSql;
    std::vector<QString> m_names;
    std::vector<FieldType> m_types;
    std::vector<Oid> m_oids;
    std::deque<std::vector<QVariant>> m_rows;
    std::optional<Error> m_error;
    bool m_streaming = false;
    bool m_haveColumns = false;
};

class PgBackend : public Backend {
public:
    PgBackend(PGconn *conn, bool own, int lockTimeout = 0) : m_shared(std::make_shared<PgShared>()), m_own(own) {
        m_shared->conn = conn;
        m_shared->lockTimeout = lockTimeout;
        if (const char *pw = PQpass(conn); pw && *pw) m_shared->secrets << QString::fromUtf8(pw);
        if (const char *name = PQdb(conn)) m_shared->secrets << targetSecrets(QString::fromUtf8(name));
        // A host's connection keeps the host's notice processor: libpq cannot hand back the
        // argument it was set with, so it could not be put back.
        if (own) PQsetNoticeProcessor(conn, keepNotice, m_shared.get());
    }
    ~PgBackend() override {
        if (m_shared->streaming) m_shared->streaming->drainIntoBuffer();
        if (m_shared->streaming) m_shared->streaming->connectionLost();
        if (m_own) PQfinish(m_shared->conn);
        m_shared->conn = nullptr;
    }
    Driver driver() const override { return Driver::PostgreSQL; }
    void *native() const override { return m_shared->conn; }
    bool ownsConnection() const override { return m_own; }

    std::unique_ptr<ResultSet> run(const QString &sql, const std::vector<BoundParam> &params) override {
        makeIdle();
        Bound b(params);
        const QByteArray text = sql.toUtf8();
        if (!PQsendQueryParams(m_shared->conn, text.constData(), b.count(), b.types.data(), b.values.data(),
                               b.lengths.data(), b.formats.data(), 0))
            throw pgError(nullptr, *m_shared);
        PQsetSingleRowMode(m_shared->conn);
        return std::make_unique<PgResult>(m_shared);
    }

    void exec(const QString &sql, const std::vector<BoundParam> &params) override {
        makeIdle();
        const QByteArray text = sql.toUtf8();
        PGresult *r;
        if (params.empty()) {
            r = PQexec(m_shared->conn, text.constData());  // a script of several statements is fine here
        } else {
            Bound b(params);
            r = PQexecParams(m_shared->conn, text.constData(), b.count(), b.types.data(), b.values.data(),
                             b.lengths.data(), b.formats.data(), 0);
        }
        const ExecStatusType st = r ? PQresultStatus(r) : PGRES_FATAL_ERROR;
        if (st == PGRES_COMMAND_OK || st == PGRES_TUPLES_OK || st == PGRES_EMPTY_QUERY) {
            PQclear(r);
            return;
        }
        const Error e = pgError(r, *m_shared);
        PQclear(r);
        throw e;
    }

    // One statement in a read-only transaction: the server refuses every write, a writing WITH
    // and SELECT INTO included. Parsing it as a prepared statement refuses a second statement;
    // a statement that describes no rows (COPY, DO, SET, ...) is refused before it runs. Inside
    // a transaction of the host's, a savepoint makes only this statement read-only.
    std::unique_ptr<ResultSet> runReadOnly(const QString &sql, const std::vector<BoundParam> &params) override {
        makeIdle();
        PGconn *conn = m_shared->conn;
        QByteArray begin, end;
        switch (PQtransactionStatus(conn)) {
        case PQTRANS_IDLE:
            begin = "BEGIN READ ONLY";
            end = "ROLLBACK";
            break;
        case PQTRANS_INTRANS:
            begin = "SAVEPOINT freight_read_only; SET LOCAL transaction_read_only = on";
            end = "ROLLBACK TO SAVEPOINT freight_read_only; RELEASE SAVEPOINT freight_read_only";
            break;
        default: break;  // a failed transaction refuses the statement anyway
        }
        if (!begin.isEmpty()) exec(QString::fromLatin1(begin), {});
        auto endNow = [&] {
            if (!end.isEmpty()) PQclear(PQexec(conn, end.constData()));
        };
        try {
            Bound b(params);
            const QByteArray text = sql.toUtf8();
            PGresult *r = PQprepare(conn, "", text.constData(), b.count(), b.types.data());
            if (PQresultStatus(r) != PGRES_COMMAND_OK) {
                const Error e = pgError(r, *m_shared);
                PQclear(r);
                throw e.code() == QLatin1String("42601") && e.message().contains(QLatin1String("multiple commands"))
                    ? readOnlyError(QStringLiteral("the text holds more than one statement"), Driver::PostgreSQL, e.code())
                    : e;
            }
            PQclear(r);
            r = PQdescribePrepared(conn, "");
            if (PQresultStatus(r) != PGRES_COMMAND_OK) {
                const Error e = pgError(r, *m_shared);
                PQclear(r);
                throw e;
            }
            const int columns = PQnfields(r);
            PQclear(r);
            if (columns == 0) throw readOnlyError(QStringLiteral("it returns no rows"), Driver::PostgreSQL);
            if (!PQsendQueryPrepared(conn, "", b.count(), b.values.data(), b.lengths.data(), b.formats.data(), 0))
                throw pgError(nullptr, *m_shared);
            PQsetSingleRowMode(conn);
        } catch (...) {
            endNow();
            throw;
        }
        try {
            return std::make_unique<PgResult>(m_shared, end);  // ends the transaction, also when it throws
        } catch (const Error &e) {
            if (e.code() == QLatin1String("25006")) throw readOnlyError(QStringLiteral("it would write (%1)").arg(e.message()),
                                                                       Driver::PostgreSQL, e.code());
            throw;
        }
    }

    // SET LOCAL lasts until the transaction ends: the statement gets a transaction of its own,
    // or inside a host's transaction a savepoint, rolled back afterwards so that the settings
    // go with it (the statement only reads).
    std::unique_ptr<ResultSet> runWithSettings(const QString &sql, const std::vector<BoundParam> &params,
                                               const QStringList &settings) override {
        makeIdle();
        PGconn *conn = m_shared->conn;
        QByteArray begin, end;
        switch (PQtransactionStatus(conn)) {
        case PQTRANS_IDLE:
            begin = "BEGIN";
            end = "COMMIT";
            break;
        case PQTRANS_INTRANS:
            begin = "SAVEPOINT freight_settings";
            end = "ROLLBACK TO SAVEPOINT freight_settings; RELEASE SAVEPOINT freight_settings";
            break;
        default: return run(sql, params);  // a failed transaction refuses the statement anyway
        }
        for (const QString &s : settings) begin += "; SET LOCAL " + s.toUtf8();
        exec(QString::fromLatin1(begin), {});
        try {
            Bound b(params);
            const QByteArray text = sql.toUtf8();
            if (!PQsendQueryParams(conn, text.constData(), b.count(), b.types.data(), b.values.data(), b.lengths.data(),
                                   b.formats.data(), 0))
                throw pgError(nullptr, *m_shared);
            PQsetSingleRowMode(conn);
        } catch (...) {
            PQclear(PQexec(conn, end.constData()));
            throw;
        }
        return std::make_unique<PgResult>(m_shared, end);  // ends the transaction, also when it throws
    }

    bool alive() const override { return m_shared->conn && PQstatus(m_shared->conn) == CONNECTION_OK; }

private:
    // Parameter arrays for libpq: text values with a type OID, blobs in binary.
    struct Bound {
        explicit Bound(const std::vector<BoundParam> &params) {
            const size_t n = params.size();
            storage.resize(n);
            types.resize(n, 0);
            values.resize(n, nullptr);
            lengths.resize(n, 0);
            formats.resize(n, 0);
            for (size_t i = 0; i < n; ++i) {
                const BoundParam &p = params[i];
                QByteArray &s = storage[i];
                switch (p.type) {
                case ParamType::Unbound:
                case ParamType::Null: continue;
                case ParamType::Text: s = p.value.toString().toUtf8(); break;
                case ParamType::Float: types[i] = kFloat8; s = QByteArray::number(p.value.toDouble(), 'g', 17); break;
                case ParamType::Integer: types[i] = kInt8; s = QByteArray::number(p.value.toLongLong()); break;
                case ParamType::Date: types[i] = kDate; s = detail::isoDate(p.value.toDate()).toUtf8(); break;
                case ParamType::DateTime: types[i] = kTimestamp; s = detail::isoDateTime(p.value.toDateTime()).toUtf8(); break;
                case ParamType::Blob:
                    types[i] = kBytea;
                    s = p.value.toByteArray();
                    formats[i] = 1;
                    lengths[i] = int(s.size());
                    break;
                }
                values[i] = s.constData();  // never null for a non-null value, even when empty
            }
        }
        int count() const { return int(values.size()); }
        std::vector<QByteArray> storage;
        std::vector<Oid> types;
        std::vector<const char *> values;
        std::vector<int> lengths;
        std::vector<int> formats;
    };

    void makeIdle() {
        if (!m_shared->conn) throw pgError(QStringLiteral("The database connection was closed"), kNoConnection);
        if (m_shared->streaming) m_shared->streaming->drainIntoBuffer();
        m_shared->lastWarning.clear();  // a warning explains only the statement it came with
    }

    std::shared_ptr<PgShared> m_shared;
    bool m_own;
};

}  // namespace

std::unique_ptr<Backend> adoptPostgres(void *handle) {
    if (!handle) throw Error(QStringLiteral("No PostgreSQL connection to adopt"));
    auto *conn = static_cast<PGconn *>(handle);
    // The host's session settings stay the host's: a connection whose text or dates this layer
    // would misread is refused rather than read wrongly.
    const QByteArray encoding = PQparameterStatus(conn, "client_encoding");
    if (!encoding.isEmpty() && encoding.compare("UTF8", Qt::CaseInsensitive) != 0)
        throw Error(QStringLiteral("The host's PostgreSQL connection uses the client encoding %1; "
                                   "the module needs UTF8 (client_encoding = 'UTF8')")
                        .arg(QString::fromLatin1(encoding)));
    const QByteArray dateStyle = PQparameterStatus(conn, "DateStyle");
    if (!dateStyle.isEmpty() && !dateStyle.startsWith("ISO"))
        throw Error(QStringLiteral("The host's PostgreSQL connection uses DateStyle \"%1\": dates would arrive in a "
                                   "form the module cannot read; the module needs ISO dates (DateStyle = 'ISO')")
                        .arg(QString::fromLatin1(dateStyle)));
    return std::make_unique<PgBackend>(conn, false);
}

pg_conn *connectPostgres(const QString &target, const QString &user, const QString &password, int lockTimeoutSeconds) {
    const QString t = target.trimmed();
    auto fail = [](const QString &why, const QString &code = kCannotConnect) { return pgError(why, code); };
    const QString malformed = targetParseFault(t);
    if (!malformed.isEmpty()) throw fail(QStringLiteral("the connection string is malformed (%1)").arg(malformed));
    // Server texts may echo any part of the target, a database name that is itself a
    // connection string included.
    auto masked = [&](const char *text) { return maskSecrets(trimmed(text).simplified(), t, {password}); };

    const QByteArray ci = t.toUtf8(), u = user.toUtf8(), pw = password.toUtf8();
    std::vector<const char *> keys{"dbname", "client_encoding", "fallback_application_name"};
    std::vector<const char *> vals{ci.constData(), "UTF8", "freight"};
    if (!user.isEmpty()) { keys.push_back("user"); vals.push_back(u.constData()); }
    if (!password.isEmpty()) { keys.push_back("password"); vals.push_back(pw.constData()); }
    keys.push_back(nullptr);
    vals.push_back(nullptr);
    PGconn *conn = PQconnectdbParams(keys.data(), vals.data(), 1);
    if (!conn) throw fail(QStringLiteral("out of memory"));
    PQsetNoticeProcessor(conn, dropNotice, nullptr);  // never raw server text on standard error
    if (PQstatus(conn) != CONNECTION_OK) {
        const QString msg = masked(PQerrorMessage(conn));
        PQfinish(conn);
        throw fail(msg);
    }
    // Dates come back as ISO text whatever the server's default style; a lock held elsewhere
    // is waited for only so long.
    QByteArray setup = "SET DateStyle TO ISO, YMD";
    if (lockTimeoutSeconds > 0) setup += "; SET lock_timeout = " + QByteArray::number(qint64(lockTimeoutSeconds) * 1000);
    PGresult *r = PQexec(conn, setup.constData());
    const bool ok = PQresultStatus(r) == PGRES_COMMAND_OK;
    const QString msg = ok ? QString() : masked(PQresultErrorMessage(r));
    const QString code = ok ? QString() : QString::fromLatin1(PQresultErrorField(r, PG_DIAG_SQLSTATE));
    PQclear(r);
    if (!ok) {
        PQfinish(conn);
        throw fail(msg, code);
    }
    return conn;
}

std::unique_ptr<Backend> openPostgres(const QString &conninfo, const QString &user, const QString &password,
                                      int lockTimeoutSeconds) {
    return std::make_unique<PgBackend>(connectPostgres(conninfo, user, password, lockTimeoutSeconds), true,
                                       lockTimeoutSeconds);
}

}  // namespace db
