#pragma once
// An empty SQLite layout: one empty file per ERP schema, which the db layer opens as empty
// databases (it never creates them itself). The schemas are named to the db layer here, as the
// ERP layer does when it is loaded.

#include <QDir>
#include <QFile>
#include <QStringList>

#include "db/SqliteHook.h"

inline QStringList erpSqliteSchemas() {
    return {QStringLiteral("orvel"),     QStringLiteral("orvel_fis"), QStringLiteral("orvel_pec"),
            QStringLiteral("orvel_ven"), QStringLiteral("orvel_mat"), QStringLiteral("orvel_fin"),
            QStringLiteral("orvel_pcp")};
}

inline void createEmptySqliteLayout(const QString &dir) {
    QDir().mkpath(dir);
    for (const QString &s : erpSqliteSchemas()) {
        QFile f(QDir(dir).filePath(s + QStringLiteral(".db")));
        if (!f.exists()) f.open(QIODevice::WriteOnly);
    }
    db::setSqliteDirectorySchemas(erpSqliteSchemas());
}
