// The SQLite layout of the ERP database as direct connections of the db layer, for schema
// creation and bulk loading.

#include <QDir>
#include <QFileInfo>

#include "db/Types.h"
#include "erpdb/ErpDb.h"
#include "erpdb/Internal.h"

namespace erpdb::detail {

// Accepts an existing directory or creates only its last level, since mkdir needs the parent to
// exist already. Each schema then gets a file named after it plus .db, such as orvel_pec.db.
std::unique_ptr<db::DirectConnection> openSqliteLayout(const QString &dirPath) {
    const QFileInfo info(dirPath);
    if (info.exists() && !info.isDir()) throw db::Error(QStringLiteral("\"%1\" is not a directory").arg(dirPath));
    if (!info.exists()) {
        const QFileInfo parent(info.absolutePath());
        if (!parent.isDir())
            throw db::Error(QStringLiteral("the directory \"%1\" does not exist").arg(parent.filePath()));
        if (!QDir().mkdir(info.absoluteFilePath()))
            throw db::Error(QStringLiteral("cannot create the directory \"%1\"").arg(info.absoluteFilePath()));
    }
    const QDir dir(info.absoluteFilePath());
    QStringList files;
    for (const QString &schema : schemaNames()) files << dir.absoluteFilePath(schema + QStringLiteral(".db"));
    return openSqliteFiles(files);
}

std::unique_ptr<db::DirectConnection> openSqliteFiles(const QStringList &files, const db::SqliteFunctions &functions) {
    // The files are taken in the order of schemaNames, which is the order openSqliteLayout lists
    // them in.
    return db::DirectConnection::openSqliteFiles(schemaNames(), files, functions);
}

}  // namespace erpdb::detail
