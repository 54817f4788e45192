#pragma once
// A connection of its own for building a database rather than working in one: schema scripts,
// loads of millions of rows at each backend's native speed (prepared inserts on SQLite, COPY on
// PostgreSQL), and a look into a database file. It is opened apart from the Database/Query
// components: no connection hook, no lock timeout, notices dropped.

#include <QString>
#include <QStringList>
#include <QVariant>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "db/Database.h"
#include "db/SqliteHook.h"
#include "db/Types.h"

namespace db {

// One value of a loaded row. Decimals are exact: `i` scaled by 10^scale (scale 0..6).
struct BulkValue {
    enum Kind : uint8_t { Null, Int, Dec, Text, Date, Blob } kind = Null;
    uint8_t scale = 0;
    int64_t i = 0;            // Int, Dec (scaled), Date (Julian day)
    const char *p = nullptr;  // Text (UTF-8), Blob; not copied, valid for the row
    int n = 0;

    static BulkValue null() { return {}; }
    static BulkValue integer(int64_t v) { BulkValue x; x.kind = Int; x.i = v; return x; }
    static BulkValue dec(int64_t scaled, int scale) { BulkValue x; x.kind = Dec; x.i = scaled; x.scale = uint8_t(scale); return x; }
    static BulkValue text(const std::string &s) { BulkValue x; x.kind = Text; x.p = s.data(); x.n = int(s.size()); return x; }
    static BulkValue text(const char *s) { BulkValue x; x.kind = Text; x.p = s; x.n = int(strlen(s)); return x; }
    static BulkValue date(int64_t julianDay) { BulkValue x; x.kind = Date; x.i = julianDay; return x; }
    static BulkValue blob(const QByteArray &b) { BulkValue x; x.kind = Blob; x.p = b.constData(); x.n = int(b.size()); return x; }
};

class DirectConnection {
public:
    // SQLite: an in-memory main database with files[i] attached as schemas[i], each created when
    // missing; `functions` runs once the files are attached. Throws db::Error ("cannot open
    // \"<file>\": ...").
    static std::unique_ptr<DirectConnection> openSqliteFiles(const QStringList &schemas, const QStringList &files,
                                                             const SqliteFunctions &functions = {});
    // SQLite: one database file, read only; nullptr when it cannot be opened.
    static std::unique_ptr<DirectConnection> openSqliteFileReadOnly(const QString &file);
    // PostgreSQL: connects to `target` with UTF-8 and ISO dates and no lock timeout. Throws
    // db::Error with the reason only, never a password.
    static std::unique_ptr<DirectConnection> connectPostgres(const QString &target);

    // Closes the connection; a transaction still open is rolled back.
    virtual ~DirectConnection() = default;
    virtual Driver driver() const = 0;
    // The native connection (sqlite3* or PGconn*), for handing to code that speaks the native
    // library itself, as the ERP host of `freight view` does; this object keeps owning it.
    virtual NativeHandle handle() const = 0;

    // Runs a script: one statement or several separated by ";", without parameters. Throws
    // db::Error with the database's text.
    virtual void exec(const QString &script) = 0;
    void exec(const QStringList &statements) {
        for (const QString &s : statements) exec(s);
    }
    // The rows of a query without parameters: null as QVariant(), integers as qint64, floats
    // as double, text as QString, blobs as QByteArray. Throws db::Error.
    virtual std::vector<std::vector<QVariant>> rows(const QString &query) = 0;

    // Loads rows into `table` (the named columns, in order): begin, one call per row, end.
    // Throws db::Error; after a failure only rollback() is left.
    virtual void beginLoad(const QString &table, const QStringList &columns) = 0;
    virtual void loadRow(const BulkValue *values, int count) = 0;
    virtual void endLoad() = 0;

    // Ends a load in progress and rolls back the open transaction, if any. Never throws.
    virtual void rollback() noexcept = 0;
    // Closes the connection; false when it could not close cleanly (SQLite: a file not written
    // out), in which case it is closed as soon as it can be.
    virtual bool close() = 0;
};

}  // namespace db
