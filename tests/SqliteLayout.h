#pragma once
// An empty SQLite layout: one empty file per ERP schema, which the db layer opens as empty
// databases (it never creates them itself).

#include <QDir>
#include <QFile>

inline void createEmptySqliteLayout(const QString &dir) {
    QDir().mkpath(dir);
    for (const char *s : {"orvel", "orvel_fis", "orvel_pec", "orvel_ven", "orvel_mat", "orvel_fin", "orvel_pcp"}) {
        QFile f(QDir(dir).filePath(QString::fromLatin1(s) + QStringLiteral(".db")));
        if (!f.exists()) f.open(QIODevice::WriteOnly);
    }
}
