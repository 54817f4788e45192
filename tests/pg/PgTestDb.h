#pragma once
// A fresh, uniquely named database on the test cluster, dropped again at the end.
//
//   PgTestDb pg;                       // in a test or fixture
//   if (!pg.available()) GTEST_SKIP() << pg.skipReason();
//   db->Params().setValues("SERVER NAME", pg.conninfo());
//
// The cluster's conninfo is read from the file named by FREIGHT_TEST_PG_FILE (set by
// freight_add_test(... POSTGRES)). Without that variable the test is skipped; with it, a
// cluster that cannot be reached is an error.

#include <libpq-fe.h>

#include <QAtomicInt>
#include <QCoreApplication>
#include <QFile>
#include <QRandomGenerator>
#include <QString>
#include <stdexcept>
#include <unistd.h>

class PgTestDb {
public:
    PgTestDb() {
        const QByteArray file = qgetenv("FREIGHT_TEST_PG_FILE");
        if (file.isEmpty()) {
            m_skip = QStringLiteral("FREIGHT_TEST_PG_FILE is not set (no PostgreSQL test cluster)");
            return;
        }
        QFile f(QString::fromLocal8Bit(file));
        if (!f.open(QIODevice::ReadOnly))
            throw std::runtime_error("cannot read the test cluster's conninfo file " + file.toStdString());
        m_admin = QString::fromUtf8(f.readAll()).trimmed();
        static QAtomicInt counter;
        m_name = QStringLiteral("freight_t%1_%2_%3")
                     .arg(getpid())
                     .arg(counter.fetchAndAddRelaxed(1))
                     .arg(QRandomGenerator::global()->generate() % 1000000);
        admin(QStringLiteral("CREATE DATABASE %1").arg(m_name));
        m_conninfo = m_admin + QStringLiteral(" dbname=") + m_name;  // a later key wins
    }
    ~PgTestDb() {
        if (m_name.isEmpty()) return;
        try {
            admin(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(m_name));
        } catch (...) {
        }
    }
    PgTestDb(const PgTestDb &) = delete;
    PgTestDb &operator=(const PgTestDb &) = delete;

    bool available() const { return !m_conninfo.isEmpty(); }
    QString skipReason() const { return m_skip; }
    // libpq key=value conninfo of the fresh database.
    QString conninfo() const { return m_conninfo; }
    QString name() const { return m_name; }
    // conninfo of the cluster's maintenance database.
    QString adminConninfo() const { return m_admin; }

    // Runs one statement on the maintenance database; throws on failure.
    void admin(const QString &sql) const {
        PGconn *c = PQconnectdb(m_admin.toUtf8().constData());
        if (PQstatus(c) != CONNECTION_OK) {
            const std::string msg = PQerrorMessage(c);
            PQfinish(c);
            throw std::runtime_error("test cluster unreachable: " + msg);
        }
        PGresult *r = PQexec(c, sql.toUtf8().constData());
        const bool ok = PQresultStatus(r) == PGRES_COMMAND_OK || PQresultStatus(r) == PGRES_TUPLES_OK;
        const std::string msg = ok ? std::string() : PQresultErrorMessage(r);
        PQclear(r);
        PQfinish(c);
        if (!ok) throw std::runtime_error(msg);
    }

private:
    QString m_admin, m_name, m_conninfo, m_skip;
};
