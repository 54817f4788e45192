// SQLite backend: an in-memory main database with one attached file per schema.

#include <sqlite3.h>

#include <QDir>
#include <QFileInfo>
#include <QMutex>
#include <QUrl>
#include <memory>
#include <optional>

#include "db/Backend_p.h"
#include "db/Database.h"
#include "db/SqliteHook.h"
#include "db/Values_p.h"

namespace db {
namespace {

// Guards both the connection hook and the directory layout. Setters write under it, and readers
// copy the value out under it before using it.
QMutex &hookMutex() { static QMutex m; return m; }
// Schema names and refusal wording that openSqliteDirectory copies under the mutex. A setter
// running during an open therefore never changes a layout half-way through.
struct DirectoryLayout {
    QStringList schemas;
    // Filled by arg(dir, file): %1 is the directory as given, %2 the absolute path of the missing
    // schema file.
    QString missing = QStringLiteral("\"%1\" is missing the schema file %2");
};
DirectoryLayout &layoutSlot() {
    static DirectoryLayout l;
    return l;
}
std::function<void(sqlite3 *, const QString &)> &hookSlot() {
    static std::function<void(sqlite3 *, const QString &)> h;
    return h;
}

// Copies the hook under the lock and calls it after the lock is released. The hook may then call
// setSqliteConnectionHook or setSqliteDirectorySchemas without locking the mutex twice. An
// exception from the hook propagates to the open or adopt that called it.
void runHook(sqlite3 *db, const QString &user) {
    std::function<void(sqlite3 *, const QString &)> h;
    {
        QMutexLocker lock(&hookMutex());
        h = hookSlot();
    }
    if (h) h(db, user);
}

QString errorText(sqlite3 *db) { return QString::fromUtf8(sqlite3_errmsg(db)).trimmed(); }

// The connection's last error with its extended result code.
Error lastError(sqlite3 *db) {
    // The code is the extended result code as decimal text; runReadOnly reads it back with toInt()
    // to recognise SQLITE_AUTH.
    return Error(errorText(db), Driver::SQLite, QString::number(sqlite3_extended_errcode(db)));
}

// Maps a declared column type by substring, and the order of the tests matters. "DATETIME" and
// "TIMESTAMP" are tested before "DATE", and "INT" before the float words. For example, "BIGINT"
// gives Integer, "DOUBLE PRECISION" gives Float and "VARCHAR(20)" gives Text. A null or empty
// declaration, as for an expression column, gives Unknown for settleTypes to decide.
FieldType declaredType(const char *decl) {
    if (!decl || !*decl) return FieldType::Unknown;
    const QString t = QString::fromUtf8(decl).toUpper();
    if (t.contains(QLatin1String("DATETIME")) || t.contains(QLatin1String("TIMESTAMP"))) return FieldType::DateTime;
    if (t.contains(QLatin1String("DATE"))) return FieldType::Date;
    if (t.contains(QLatin1String("INT"))) return FieldType::Integer;
    if (t.contains(QLatin1String("REAL")) || t.contains(QLatin1String("FLOA")) || t.contains(QLatin1String("DOUB")) ||
        t.contains(QLatin1String("NUMERIC")) || t.contains(QLatin1String("DECIMAL")))
        return FieldType::Float;
    if (t.contains(QLatin1String("BLOB"))) return FieldType::Blob;
    return FieldType::Text;
}

// Every placeholder of the statement is bound, so a ?N used twice gets the same value twice. A
// parameter with a null name, or a name not starting with "?", takes the value at its own index.
void bindAll(sqlite3 *db, sqlite3_stmt *st, const std::vector<BoundParam> &params) {
    const int count = sqlite3_bind_parameter_count(st);
    for (int i = 1; i <= count; ++i) {
        // Placeholders are ?N; N picks the value.
        const char *name = sqlite3_bind_parameter_name(st, i);
        size_t n = size_t(i);
        // "?0" or an unreadable number gives n = 0. Like "?3" with only two values, it binds NULL
        // instead of failing.
        if (name && name[0] == '?' && name[1]) n = size_t(QByteArray(name + 1).toLongLong());
        if (n < 1 || n > params.size()) {
            sqlite3_bind_null(st, i);
            continue;
        }
        const BoundParam &p = params[n - 1];
        int rc = SQLITE_OK;
        switch (p.type) {
        case ParamType::Unbound:
        case ParamType::Null: rc = sqlite3_bind_null(st, i); break;
        case ParamType::Integer: rc = sqlite3_bind_int64(st, i, p.value.toLongLong()); break;
        case ParamType::Float: rc = sqlite3_bind_double(st, i, p.value.toDouble()); break;
        case ParamType::Blob: {
            const QByteArray b = p.value.toByteArray();
            // An empty array still binds as a blob of length zero, not as NULL.
            rc = b.isEmpty() ? sqlite3_bind_zeroblob(st, i, 0)
                             : sqlite3_bind_blob64(st, i, b.constData(), sqlite3_uint64(b.size()), SQLITE_TRANSIENT);
            break;
        }
        case ParamType::Date:
        case ParamType::DateTime:
        case ParamType::Text: {
            QString s;
            // Dates and date-times are stored as ISO text; value() turns such text back with
            // detail::parseDate and parseDateTime.
            if (p.type == ParamType::Date) s = detail::isoDate(p.value.toDate());
            else if (p.type == ParamType::DateTime) s = detail::isoDateTime(p.value.toDateTime());
            else s = p.value.toString();
            const QByteArray u = s.toUtf8();
            // The length is the UTF-8 byte count, not the character count of s.
            rc = sqlite3_bind_text64(st, i, u.constData(), sqlite3_uint64(u.size()), SQLITE_TRANSIENT, SQLITE_UTF8);
            break;
        }
        }
        // A failed bind throws the connection's error; callers finalize the statement they were
        // binding.
        if (rc != SQLITE_OK) throw lastError(db);
    }
}

// Prepares the statements of `sql` one by one; every statement before the last one with
// content runs to completion. Returns the last statement, bound and not yet stepped
// (nullptr when the text holds no statement).
sqlite3_stmt *prepareLast(sqlite3 *db, const QString &sql, const std::vector<BoundParam> &params) {
    const QByteArray u = sql.toUtf8();
    const char *p = u.constData();
    const char *end = p + u.size();
    sqlite3_stmt *pending = nullptr;
    while (p < end) {
        sqlite3_stmt *st = nullptr;
        const char *tail = nullptr;
        // On a prepare error the pending statement is finalized first; sqlite3_finalize on nullptr
        // does nothing. Statements that already ran keep their effects, because no transaction is
        // opened here.
        if (sqlite3_prepare_v2(db, p, int(end - p), &st, &tail) != SQLITE_OK) {
            const Error e = lastError(db);
            sqlite3_finalize(pending);
            throw e;
        }
        p = tail;
        // tail is taken before this test, so a blank or comment-only stretch is skipped and the
        // loop still advances.
        if (!st) continue;  // whitespace or comment only
        if (pending) {
            int rc;
            // Rows of earlier statements are read and dropped. Only the last statement's rows
            // reach the caller. For example, in "UPDATE t SET a = ?1; SELECT a FROM t" the UPDATE
            // runs and the SELECT is returned.
            while ((rc = sqlite3_step(pending)) == SQLITE_ROW) {}
            if (rc != SQLITE_DONE) {
                const Error e = lastError(db);
                sqlite3_finalize(pending);
                sqlite3_finalize(st);
                throw e;
            }
            sqlite3_finalize(pending);
        }
        pending = st;
        try {
            // Every statement receives the same whole parameter list, so ?1 means the same value
            // in each of them.
            bindAll(db, pending, params);
        } catch (...) {
            sqlite3_finalize(pending);
            throw;
        }
    }
    // nullptr for text with no statement. SqliteResult then has no columns and no rows, and exec
    // returns at once.
    return pending;
}

// Set while a read-only statement is prepared or stepped on a connection this layer owns: its
// authorizer then lets through only reading (nested statements that a table-valued function
// prepares while stepping included).
struct ReadOnlyArm {
    // Shared through shared_ptr by the backend and each read-only result, so the authorizer's user
    // pointer stays usable while either exists.
    bool armed = false;
};

// Unarmed, it allows everything. Armed, it allows reads, selects, recursive queries and any
// function except load_extension, matched without regard to case. A denial during prepare makes
// the prepare fail with SQLITE_AUTH.
int readOnlyAuthorizer(void *user, int action, const char *, const char *name, const char *, const char *) {
    if (!static_cast<ReadOnlyArm *>(user)->armed) return SQLITE_OK;
    switch (action) {
    case SQLITE_SELECT:
    case SQLITE_READ:
    case SQLITE_RECURSIVE: return SQLITE_OK;
    case SQLITE_FUNCTION: return name && qstricmp(name, "load_extension") == 0 ? SQLITE_DENY : SQLITE_OK;
    default: return SQLITE_DENY;  // pragmas, ATTACH, transactions, writes, virtual table set-up
    }
}

// Arms for the length of a scope and disarms on leaving it, even when an exception leaves it. A
// null arm, as on connections this layer does not own, does nothing.
class Armed {
public:
    explicit Armed(ReadOnlyArm *arm) : m_arm(arm) {
        if (m_arm) m_arm->armed = true;
    }
    ~Armed() {
        if (m_arm) m_arm->armed = false;
    }
    Armed(const Armed &) = delete;
    Armed &operator=(const Armed &) = delete;

private:
    ReadOnlyArm *m_arm;
};

// True when the rest of a text after a statement holds nothing but blanks, comments and
// semicolons.
bool onlyBlanks(const char *p, const char *end) {
    // For example, "SELECT 1; -- done" passes and "SELECT 1; SELECT 2" does not. A "--" comment
    // stops before its line break, which the next pass takes as a blank.
    while (p < end) {
        if (*p == ';' || *p == ' ' || *p == '\t' || *p == '\n' || *p == '\r' || *p == '\f' || *p == '\v') {
            ++p;
        } else if (p + 1 < end && p[0] == '-' && p[1] == '-') {
            while (p < end && *p != '\n') ++p;
        } else if (p + 1 < end && p[0] == '/' && p[1] == '*') {
            const char *close = p + 2;
            while (close + 1 < end && !(close[0] == '*' && close[1] == '/')) ++close;
            if (close + 1 >= end) return true;  // an open comment runs to the end
            p = close + 2;
        } else {
            return false;
        }
    }
    return true;
}

class SqliteResult : public ResultSet {
public:
    SqliteResult(sqlite3 *db, sqlite3_stmt *st, std::shared_ptr<ReadOnlyArm> arm = {})
        : m_db(db), m_st(st), m_arm(std::move(arm)) {
        const int n = st ? sqlite3_column_count(st) : 0;
        m_names.reserve(n);
        m_types.resize(size_t(n), FieldType::Unknown);
        for (int i = 0; i < n; ++i) {
            m_names.push_back(QString::fromUtf8(sqlite3_column_name(st, i)));
            m_types[size_t(i)] = declaredType(sqlite3_column_decltype(st, i));
        }
        step();  // errors surface at open; the first row's values also settle expression types
        // A constructor that throws runs no destructor, so the statement must be finalized here or
        // it would leak.
        if (m_error) {
            sqlite3_finalize(m_st);
            throw *m_error;
        }
    }
    ~SqliteResult() override { sqlite3_finalize(m_st); }

    int columnCount() const override { return int(m_names.size()); }
    QString columnName(int i) const override { return m_names[size_t(i)]; }
    FieldType columnType(int i) const override { return m_types[size_t(i)]; }

    // Rows are read one ahead. Each call hands out the current row, then steps to the next one.
    bool next(std::vector<QVariant> &row) override {
        if (!m_hasRow) {
            // An error met while stepping ahead belongs after the rows already delivered.
            if (m_error) {
                const Error e = *m_error;
                // Reset after throwing once, so later calls return false; m_done stays set.
                m_error.reset();
                throw e;
            }
            return false;
        }
        const int n = columnCount();
        row.resize(size_t(n));
        // Values are copied before step(), since stepping replaces the statement's current column
        // values.
        for (int i = 0; i < n; ++i) row[size_t(i)] = value(i);
        step();
        return true;
    }

private:
    void step() {
        // After SQLITE_DONE or an error the statement is not stepped again; further calls only
        // report that there is no row.
        if (!m_st || m_done) { m_hasRow = false; return; }
        // Armed around each step, not just the prepare, so statements that a table-valued function
        // prepares while stepping are also checked. Other work on the connection between steps is
        // not restricted.
        const Armed armed(m_arm.get());
        const int rc = sqlite3_step(m_st);
        if (rc == SQLITE_ROW) {
            m_hasRow = true;
            // settleTypes runs on every row but changes only columns still Unknown. The first
            // non-null value fixes a column's type, and later rows never change it.
            settleTypes();
        } else {
            m_hasRow = false;
            m_done = true;
            if (rc != SQLITE_DONE) m_error = lastError(m_db);
        }
    }

    void settleTypes() {
        for (size_t i = 0; i < m_types.size(); ++i) {
            if (m_types[i] != FieldType::Unknown) continue;
            switch (sqlite3_column_type(m_st, int(i))) {
            case SQLITE_INTEGER: m_types[i] = FieldType::Integer; break;
            case SQLITE_FLOAT: m_types[i] = FieldType::Float; break;
            case SQLITE_BLOB: m_types[i] = FieldType::Blob; break;
            case SQLITE_TEXT: {
                const QString s = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(m_st, int(i))));
                // Date is tested before DateTime; text matching neither makes the column Text.
                m_types[i] = detail::looksLikeDate(s)       ? FieldType::Date
                             : detail::looksLikeDateTime(s) ? FieldType::DateTime
                                                            : FieldType::Text;
                break;
            }
            default: break;  // null: still open
            }
        }
    }

    // One call that locks the connection per value; the value is read while nobody else can
    // step this statement (it belongs to the thread reading the rows).
    QVariant value(int i) const {
        sqlite3_value *cell = sqlite3_column_value(m_st, i);
        const int storage = sqlite3_value_type(cell);
        if (storage == SQLITE_NULL) return {};
        auto text = [&] {
            const auto *p = reinterpret_cast<const char *>(sqlite3_value_text(cell));
            return QString::fromUtf8(p, sqlite3_value_bytes(cell));
        };
        auto blob = [&] {
            const auto *p = static_cast<const char *>(sqlite3_value_blob(cell));
            return QByteArray(p ? p : "", sqlite3_value_bytes(cell));
        };
        // Conversions follow the settled column type, not each value's storage. In an Integer
        // column a float stays a double, and text tries integer, then double, then itself: "42"
        // gives 42, "4.5" gives 4.5 and "n/a" gives "n/a".
        switch (m_types[size_t(i)]) {
        case FieldType::Integer:
            if (storage == SQLITE_FLOAT) return sqlite3_value_double(cell);
            if (storage == SQLITE_TEXT) {
                const QString s = text();
                bool ok = false;
                const qint64 v = s.toLongLong(&ok);
                if (ok) return v;
                const double d = s.toDouble(&ok);
                return ok ? QVariant(d) : QVariant(s);
            }
            return qint64(sqlite3_value_int64(cell));
        case FieldType::Float:
            if (storage == SQLITE_TEXT) {
                const QString s = text();
                bool ok = false;
                const double d = s.toDouble(&ok);
                return ok ? QVariant(d) : QVariant(s);
            }
            return sqlite3_value_double(cell);
        case FieldType::Date: {
            // Non-text storage in a date column leaves this switch and is returned as stored.
            if (storage != SQLITE_TEXT) break;
            const QString s = text();
            const QDate d = detail::parseDate(s);
            return d.isValid() ? QVariant(d) : QVariant(s);
        }
        case FieldType::DateTime: {
            if (storage != SQLITE_TEXT) break;
            const QString s = text();
            const QDateTime d = detail::parseDateTime(s);
            return d.isValid() ? QVariant(d) : QVariant(s);
        }
        // A Blob column returns bytes whatever the storage, text included.
        case FieldType::Blob: return blob();
        case FieldType::Text:
        case FieldType::Unknown: break;
        }
        // A value whose storage does not fit the column type comes back as itself.
        switch (storage) {
        case SQLITE_INTEGER: return qint64(sqlite3_value_int64(cell));
        case SQLITE_FLOAT: return sqlite3_value_double(cell);
        // Blob storage comes back as text only in a Text column; an Unknown, Date or DateTime
        // column returns the bytes.
        case SQLITE_BLOB: return m_types[size_t(i)] != FieldType::Text ? QVariant(blob()) : QVariant(text());
        // Only text storage reaches here, since NULL returned at the top.
        default: return text();
        }
    }

    sqlite3 *m_db;
    sqlite3_stmt *m_st;
    std::shared_ptr<ReadOnlyArm> m_arm;  // null: not a read-only statement, or no authorizer of ours
    std::vector<QString> m_names;
    std::vector<FieldType> m_types;
    std::optional<Error> m_error;
    bool m_hasRow = false;
    bool m_done = false;
};

// m_own decides three things: whether the read-only authorizer is installed, whether it is removed
// again, and whether the connection is closed.
class SqliteBackend : public Backend {
public:
    SqliteBackend(sqlite3 *db, bool own) : m_db(db), m_own(own) {
        // Only on connections of our own: a host's connection keeps whatever authorizer the
        // host set (SQLite cannot tell it to us, so it could not be put back).
        if (m_own) {
            m_arm = std::make_shared<ReadOnlyArm>();
            sqlite3_set_authorizer(m_db, readOnlyAuthorizer, m_arm.get());
        }
    }
    ~SqliteBackend() override {
        if (m_own) {
            // The authorizer is removed before closing, since it points into m_arm.
            sqlite3_set_authorizer(m_db, nullptr, nullptr);
            sqlite3_close_v2(m_db);  // statements still open are finished by SQLite later
        }
    }
    Driver driver() const override { return Driver::SQLite; }
    void *native() const override { return m_db; }
    bool ownsConnection() const override { return m_own; }

    // No read-only checks and no arm: every statement in the text runs, and the last one's rows
    // are returned.
    std::unique_ptr<ResultSet> run(const QString &sql, const std::vector<BoundParam> &params) override {
        sqlite3_stmt *st = prepareLast(m_db, sql, params);
        return std::make_unique<SqliteResult>(m_db, st);  // finalizes st even when the first step throws
    }

    // Runs the last statement to completion and drops its rows. Earlier statements have already
    // run inside prepareLast.
    void exec(const QString &sql, const std::vector<BoundParam> &params) override {
        sqlite3_stmt *st = prepareLast(m_db, sql, params);
        if (!st) return;
        int rc;
        while ((rc = sqlite3_step(st)) == SQLITE_ROW) {}
        if (rc != SQLITE_DONE) {
            const Error e = lastError(m_db);
            sqlite3_finalize(st);
            throw e;
        }
        sqlite3_finalize(st);
    }

    // Only the first statement is prepared, and it is prepared while armed. On a connection of our
    // own, a forbidden action fails at this point. For example, "SELECT 1; DELETE FROM t" is
    // refused as more than one statement, and the DELETE is never prepared. On an adopted
    // connection m_arm is null, so only the checks after the prepare apply.
    std::unique_ptr<ResultSet> runReadOnly(const QString &sql, const std::vector<BoundParam> &params) override {
        const QByteArray u = sql.toUtf8();
        const char *tail = nullptr;
        sqlite3_stmt *st = nullptr;
        {
            const Armed armed(m_arm.get());
            if (sqlite3_prepare_v2(m_db, u.constData(), int(u.size()), &st, &tail) != SQLITE_OK) {
                const Error e = lastError(m_db);
                // The extended code is kept in the refusal, so the caller still sees SQLITE_AUTH.
                if (e.code().toInt() == SQLITE_AUTH) throw readOnlyError(QStringLiteral("it does more than read"),
                                                                         Driver::SQLite, e.code());
                throw e;
            }
        }
        // Finalizes the statement and returns the error, so each check can throw it in one line.
        auto refuse = [&](const QString &why) {
            sqlite3_finalize(st);
            return readOnlyError(why, Driver::SQLite);
        };
        // The rest is never prepared: preparing alone makes some pragmas take effect.
        if (!st) throw refuse(QStringLiteral("the text holds no statement"));
        if (!onlyBlanks(tail, u.constData() + u.size())) throw refuse(QStringLiteral("the text holds more than one statement"));
        if (!sqlite3_stmt_readonly(st)) throw refuse(QStringLiteral("it would write"));
        // Statements with no result columns are refused even when they only read.
        if (sqlite3_column_count(st) == 0) throw refuse(QStringLiteral("it returns no rows"));
        try {
            // Parameters are bound only after every check has passed.
            bindAll(m_db, st, params);
        } catch (...) {
            sqlite3_finalize(st);
            throw;
        }
        // The result keeps the arm, so each later step is armed as well.
        return std::make_unique<SqliteResult>(m_db, st, m_arm);
    }

    bool alive() const override { return m_db != nullptr; }

private:
    sqlite3 *m_db;
    bool m_own;
    std::shared_ptr<ReadOnlyArm> m_arm;
};

}  // namespace

// Replaced under the mutex that runHook reads from. An empty function makes runHook do nothing.
void setSqliteConnectionHook(SqliteFunctions hook) {
    QMutexLocker lock(&hookMutex());
    hookSlot() = std::move(hook);
}

// The schema list is replaced as a whole. An empty `missing` keeps the wording already set.
void setSqliteDirectorySchemas(const QStringList &schemas, const QString &missing) {
    QMutexLocker lock(&hookMutex());
    layoutSlot().schemas = schemas;
    if (!missing.isEmpty()) layoutSlot().missing = missing;
}

// The connection stays the host's: no authorizer and no busy timeout are set here, and it is never
// closed here. If the hook throws, no backend is made and the handle is left as it was.
std::unique_ptr<Backend> adoptSqlite(void *handle) {
    if (!handle) throw Error(QStringLiteral("No SQLite connection to adopt"));
    auto *db = static_cast<sqlite3 *>(handle);
    runHook(db, QString());
    return std::make_unique<SqliteBackend>(db, false);
}

std::unique_ptr<Backend> openSqliteDirectory(const QString &dir, const QString &user) {
    const QFileInfo info(dir);
    if (!info.isDir()) throw Error(QStringLiteral("Database directory \"%1\" does not exist").arg(dir));
    DirectoryLayout layout;
    {
        QMutexLocker lock(&hookMutex());
        layout = layoutSlot();
    }
    // Without schemas, a directory connection is refused outright.
    if (layout.schemas.isEmpty()) throw Error(QStringLiteral("No schemas are set for directory databases"));
    // Only the schema files, and only when all are there: a folder of something else gets no
    // files of ours, and other *.db files are not ours.
    const QDir d(info.absoluteFilePath());
    // Every file is checked before anything is opened. With schemas "a" and "b" and no "b.db", the
    // refusal names b.db and no connection is made.
    for (const QString &schema : layout.schemas) {
        const QString file = d.absoluteFilePath(schema + QStringLiteral(".db"));
        if (!QFileInfo(file).isFile()) throw Error(layout.missing.arg(dir, file));
    }
    sqlite3 *db = nullptr;
    // SQLITE_OPEN_URI lets the "file:…?mode=rw" names in ATTACH be read as URIs. With NOMUTEX,
    // SQLite does not serialize calls on this connection.
    if (sqlite3_open_v2(":memory:", &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK) {
        // The handle can be null only when SQLite could not allocate it; then a NOMEM error is
        // made by hand.
        const Error e = db ? lastError(db) : Error(QStringLiteral("out of memory"), Driver::SQLite,
                                                   QString::number(SQLITE_NOMEM));
        sqlite3_close_v2(db);
        throw e;
    }
    auto backend = std::make_unique<SqliteBackend>(db, true);  // closes on every failure below
    sqlite3_busy_timeout(db, kSqliteBusyTimeoutMs);
    // Extended result codes become the codes that lastError reports for this connection.
    sqlite3_extended_result_codes(db, 1);

    for (const QString &schema : layout.schemas) {
        const QString file = d.absoluteFilePath(schema + QStringLiteral(".db"));
        // mode=rw: a file that vanished since is an error, never a new empty database.
        const QString uri = QStringLiteral("file:") + QString::fromLatin1(QUrl::toPercentEncoding(file, "/")) +
                            QStringLiteral("?mode=rw");
        QString quoted = schema;
        // Quotes are doubled so the schema name is a valid quoted identifier. The file itself goes
        // in as bound parameter ?1, never spliced into the text.
        quoted.replace(QLatin1Char('"'), QLatin1String("\"\""));
        try {
            backend->exec(QStringLiteral("ATTACH DATABASE ?1 AS \"%1\"").arg(quoted),
                          {BoundParam{ParamType::Text, uri}});
        } catch (const Error &e) {
            // The message names the file; the code from the failing ATTACH is kept.
            throw e.reworded(QStringLiteral("Cannot attach \"%1\": %2").arg(file, e.message()));
        }
    }
    // The hook runs after all schemas are attached. If it throws, backend is destroyed and the
    // connection is closed.
    runHook(db, user.isEmpty() ? osUserName() : user);
    return backend;
}

}  // namespace db
