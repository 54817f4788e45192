#pragma once
// Pieces shared by the schema, routine and demo code of the ERP database.

#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

#include "db/DirectConnection.h"
#include "db/Types.h"
#include "files/OutputFile.h"

namespace erpdb::detail {

enum class ColType { Int, Num, Text, Date, Stamp, Blob };

struct ColumnDef {
    const char *name;
    ColType type;
    int length = 0;        // text: maximum length (0: unbounded)
    bool nocase = false;   // compared without regard to letter case
};

struct TableDef {
    const char *schema;
    const char *name;
    std::vector<ColumnDef> columns;
    std::vector<const char *> key;  // primary key columns; empty: none
    QString qualified() const { return QString::fromLatin1(schema) + QLatin1Char('.') + QString::fromLatin1(name); }
};

const std::vector<TableDef> &tables();
const TableDef &table(const char *qualifiedName);  // "orvel_pec.lote_abate"

// DDL, in execution order. Tables and indexes are created only when missing.
QStringList sqliteTableDdl();    // the session view and its triggers included
QStringList sqliteSessionDdl();
void migrateSqliteSession(db::DirectConnection &conn);
QStringList sqliteIndexDdl();
QStringList postgresSchemaDdl();   // schemas, tables and routines
QStringList postgresIndexDdl();

// Wording rules of mensagem_erro: a case-insensitive regular expression (the common subset of
// PCRE and PostgreSQL's regular expressions) and the message shown when it matches; the first
// matching rule wins.
struct ErrorRule {
    const char *pattern;
    const char *message;
};
const std::vector<ErrorRule> &errorRules();

// Opens the SQLite layout of a directory (created when missing): an in-memory main database with
// every schema file attached. Throws db::Error naming the directory.
std::unique_ptr<db::DirectConnection> openSqliteLayout(const QString &dir);
// The same over the given schema files, one per schema in schemaNames() order.
std::unique_ptr<db::DirectConnection> openSqliteFiles(const QStringList &files, const db::SqliteFunctions &functions = {});

// Runs `work`; a database or file failure leaves it with `lead` in front of its text, keeping its
// kind and its code (the server's code, the errno).
template <class Work>
void withLead(const QString &lead, Work &&work) {
    try {
        work();
    } catch (const files::FileError &e) {
        throw files::FileError(lead + e.message(), e.errorNumber());
    } catch (const db::Error &e) {
        throw e.reworded(lead + e.message());
    }
}

}  // namespace erpdb::detail
