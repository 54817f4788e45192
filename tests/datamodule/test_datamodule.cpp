// The shared data module and the session helpers, on both backends.

#include <gtest/gtest.h>

#include "TestRun.h"

#include <libpq-fe.h>
#include <sqlite3.h>

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <cstdlib>
#include <memory>
#include <functional>

#include "../pg/PgTestDb.h"
#include "datamodule/ConnectionSettings.h"
#include "datamodule/U_Datamodule_Library.h"
#include "datamodule/U_ORVEL.h"
#include "db/Database.h"
#include "db/Query.h"
#include "erpdb/ErpDb.h"

namespace {

// The backend a parameterized case runs on; PostgreSQL cases are skipped when no test server is
// available.
enum class Kind { SQLite, PostgreSQL };

// Encodes an image as BMP bytes in memory, the form the logo column holds.
QByteArray bmpOf(const QImage &image) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "BMP");
    return bytes;
}

// A fixed two-colour drawing in RGB32, so a logo read back and converted to RGB32 can be compared
// pixel for pixel.
QImage testLogo() {
    QImage image(37, 21, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    p.fillRect(3, 2, 20, 10, QColor(200, 30, 40));
    p.fillRect(15, 8, 19, 12, QColor(10, 120, 220));
    return image;
}

// The host's own connection to the same database, as a host program opens it.
struct RawConnection {
    // Only the pointer that matches kind is set; the other stays null.
    Kind kind;
    sqlite3 *lite = nullptr;
    PGconn *pg = nullptr;
    std::vector<std::string> traced;  // SQLite: statements run on the connection

    // SQLite: an in-memory database with each schema's file under target attached by schema name,
    // the ERP routines registered for user host_user, then a statement trace. PostgreSQL: target
    // is a conninfo string.
    RawConnection(Kind k, const QString &target) : kind(k) {
        if (kind == Kind::SQLite) {
            EXPECT_EQ(sqlite3_open(":memory:", &lite), SQLITE_OK);
            for (const QString &schema : erpdb::schemaNames()) {
                const QString attach = QStringLiteral("ATTACH '%1' AS %2")
                                           .arg(QDir(target).filePath(schema + ".db"), schema);
                EXPECT_EQ(sqlite3_exec(lite, attach.toUtf8().constData(), nullptr, nullptr, nullptr), SQLITE_OK);
            }
            erpdb::registerSqliteRoutines(lite, QStringLiteral("host_user"));
            // Installed last, so the ATTACH statements are not traced and traced holds only what
            // runs after the data module adopts the handle.
            sqlite3_trace_v2(lite, SQLITE_TRACE_STMT, &RawConnection::trace, this);
        } else {
            pg = PQconnectdb(target.toUtf8().constData());
            EXPECT_EQ(PQstatus(pg), CONNECTION_OK) << PQerrorMessage(pg);
        }
    }
    // Closes what this object opened; the data module letting go of the handle leaves it open.
    ~RawConnection() {
        if (lite) sqlite3_close(lite);
        if (pg) PQfinish(pg);
    }
    db::NativeHandle handle() const {
        return kind == Kind::SQLite ? db::NativeHandle{db::Driver::SQLite, lite}
                                    : db::NativeHandle{db::Driver::PostgreSQL, pg};
    }
    // With SQLITE_TRACE_STMT the last argument is the statement's SQL text as prepared, with
    // parameters unexpanded, so bound values show as ?1.
    static int trace(unsigned, void *self, void *, void *sql) {
        static_cast<RawConnection *>(self)->traced.emplace_back(static_cast<const char *>(sql));
        return 0;
    }
};

// Each test gets a fresh database filled with the same rows, and a fresh data module pointed at
// it.
class DataModule : public ::testing::TestWithParam<Kind> {
protected:
    QTemporaryDir dir;
    std::unique_ptr<PgTestDb> pg;
    QString target;
    std::unique_ptr<TDataModule_Library> dm;

    void SetUp() override {
        if (GetParam() == Kind::PostgreSQL) {
            pg = std::make_unique<PgTestDb>();
            // GTEST_SKIP in SetUp also skips the test body.
            if (!pg->available()) GTEST_SKIP() << pg->skipReason().toStdString();
            target = pg->conninfo();
        } else {
            // For SQLite the target is a directory that holds one database file per schema.
            target = dir.filePath(QStringLiteral("erp"));
        }
        erpdb::createSchema(target);
        // The data module is created once the schema exists. USER NAME maria is what
        // UsuarioConectado reports on SQLite; on PostgreSQL it is cleared, and the test compares
        // the result with the user of a raw conninfo connection.
        dm = std::make_unique<TDataModule_Library>();
        dm->Database1->Params().setValues(QStringLiteral("SERVER NAME"), target);
        dm->Database1->Params().setValues(QStringLiteral("USER NAME"), QStringLiteral("maria"));
        if (GetParam() == Kind::PostgreSQL) dm->Database1->Params().setValues(QStringLiteral("USER NAME"), QString());

        // Company 1 has a valid BMP logo, 2 has none and 3 has bytes that only begin like a BMP;
        // entity 124 has an empty name and 125 a null one.
        exec("INSERT INTO orvel_fis.empresa (codigo_empresa, razao_social, logotipo) VALUES (1, :n, :l)",
             {{"n", QString::fromUtf8("Frigorífico São João ltda")}, {"l", bmpOf(testLogo())}});
        exec("INSERT INTO orvel_fis.empresa (codigo_empresa, razao_social, logotipo) VALUES (2, 'Sem Logo', NULL)");
        exec("INSERT INTO orvel_fis.empresa (codigo_empresa, razao_social, logotipo) VALUES (3, 'Logo Quebrado', :l)",
             {{"l", QByteArray("BM not really a bitmap")}});
        exec("INSERT INTO orvel_ven.entidade (id_entidade, codigo_entidade, nome) VALUES (1, 123, 'Fazenda Boa Vista')");
        exec("INSERT INTO orvel_ven.entidade (id_entidade, codigo_entidade, nome) VALUES (2, 124, '')");
        exec("INSERT INTO orvel_ven.entidade (id_entidade, codigo_entidade, nome) VALUES (3, 125, NULL)");
        exec("INSERT INTO orvel_fin.cidade (id_cidade, descricao, uf) VALUES (10, 'Pelotas', 'RS')");
        exec("INSERT INTO orvel_fin.cidade (id_cidade, descricao, uf) VALUES (11, 'Bagé', 'RS')");
    }
    // The data module goes first, while the database files or server database it uses still exist.
    void TearDown() override {
        dm.reset();
    }

    // Runs a statement on the data module's connection, found by the name Data_Base. The bound
    // type follows the QVariant: invalid binds null, QByteArray a blob, double a float, and
    // anything else its text, so numbers meant as numbers are passed as doubles.
    void exec(const char *sql, std::initializer_list<std::pair<const char *, QVariant>> params = {}) {
        db::Query q;
        q.setDatabaseName(QStringLiteral("Data_Base"));
        q.SQL().setText(QString::fromUtf8(sql));
        for (const auto &[name, value] : params) {
            auto &p = q.ParamByName(QString::fromLatin1(name));
            if (!value.isValid()) p.Clear();
            else if (value.typeId() == QMetaType::QByteArray) p.setAsBlob(value.toByteArray());
            else if (value.typeId() == QMetaType::Double) p.setAsFloat(value.toDouble());
            else p.setAsString(value.toString());
        }
        q.ExecSQL();
    }
    // Returns the first column of the first row, or an invalid QVariant when no row comes back.
    QVariant scalar(const char *sql) {
        db::Query q;
        q.setDatabaseName(QStringLiteral("Data_Base"));
        q.SQL().setText(QString::fromUtf8(sql));
        q.Open();
        return q.Eof() ? QVariant() : q.value(0);
    }
    // Adds a session row with a name, a text value and the order number n_value; an invalid
    // QVariant leaves the value or the order null.
    void addSession(const char *name, const QVariant &value, const QVariant &order) {
        exec("INSERT INTO orvel.orvel_session (name, c_value, n_value) VALUES (:n, :c, :o)",
             {{"n", QString::fromUtf8(name)}, {"c", value}, {"o", order}});
    }
};

}  // namespace

// Only ASCII letters are upper-cased, so í and ã keep their case. Code 0 or below stands for all
// companies, and an unknown code gives an empty name.
TEST_P(DataModule, NomeDaEmpresaUpperCasesPlainLettersOnly) {
    struct { double code; const char *expected; } cases[] = {
        {1, "FRIGORíFICO SãO JOãO LTDA"},
        {2, "SEM LOGO"},
        {99, ""},
        {0, "<Todas>"},
        {-5, "<Todas>"},
    };
    for (const auto &c : cases) EXPECT_EQ(NomeDaEmpresa(c.code), QString::fromUtf8(c.expected)) << c.code;
}

// The current company is 1, from the connection's DEFAULT COMPANY. A null logo, bytes that do not
// decode, a missing company and even a dropped table all give a null image, not an error.
TEST_P(DataModule, LogoOfTheCurrentCompany) {
    EXPECT_EQ(EmpresaCorrente().toInt(), 1);  // DEFAULT COMPANY of the own connection
    const QImage logo = LogotipoDaEmpresa();
    ASSERT_FALSE(logo.isNull());
    EXPECT_EQ(logo.convertToFormat(QImage::Format_RGB32), testLogo());
    for (double company : {2.0, 3.0, 99.0}) {  // null logo, unreadable logo, no company
        dm->SetEmpresa(company);
        EXPECT_EQ(EmpresaCorrente().toInt(), int(company));
        EXPECT_TRUE(LogotipoDaEmpresa().isNull()) << company;
    }
    exec("DROP TABLE orvel_fis.empresa");
    EXPECT_TRUE(LogotipoDaEmpresa().isNull());  // a database error yields no logo either
}

// ValorDoCampo returns the field from the first row whose key equals the value, with an optional
// extra condition. Keys that cannot match, such as a 20-digit code, 1e20, 123.5, letters, empty or
// null, give null without an error; the quoted text in the last row finds nothing because the
// value is bound as a parameter, as the trace test shows.
TEST_P(DataModule, ValorDoCampoFindsTheFirstColumnOrNull) {
    const QString ent = QStringLiteral("ORVEL_VEN.ENTIDADE"), cid = QStringLiteral("ORVEL_FIN.CIDADE");
    struct Case {
        const char *label;
        QString table, field, key, condition;
        QVariant value;
        QVariant expected;  // invalid: null
    } cases[] = {
        {"number key", ent, "NOME", "CODIGO_ENTIDADE", {}, 123.0, QStringLiteral("Fazenda Boa Vista")},
        {"text key", ent, "NOME", "CODIGO_ENTIDADE", {}, QStringLiteral("123"), QStringLiteral("Fazenda Boa Vista")},
        {"integer key", cid, "DESCRICAO", "ID_CIDADE", {}, 11, QString::fromUtf8("Bagé")},
        {"empty text is a value", ent, "NOME", "CODIGO_ENTIDADE", {}, 124.0, QString()},
        {"null column", ent, "NOME", "CODIGO_ENTIDADE", {}, 125.0, QVariant()},
        {"no such key", ent, "NOME", "CODIGO_ENTIDADE", {}, 999.0, QVariant()},
        {"condition holds", cid, "DESCRICAO", "ID_CIDADE", "UF = 'RS'", 10.0, QStringLiteral("Pelotas")},
        {"condition fails", cid, "DESCRICAO", "ID_CIDADE", "UF = 'SC'", 10.0, QVariant()},
        {"expression field", cid, "DESCRICAO || '/' || UF", "ID_CIDADE", {}, 10.0, QStringLiteral("Pelotas/RS")},
        {"20-digit code", ent, "NOME", "CODIGO_ENTIDADE", {}, QStringLiteral("12345678901234567890"), QVariant()},
        {"huge number", ent, "NOME", "CODIGO_ENTIDADE", {}, 1e20, QVariant()},
        {"fraction", ent, "NOME", "CODIGO_ENTIDADE", {}, 123.5, QVariant()},
        {"letters", ent, "NOME", "CODIGO_ENTIDADE", {}, QStringLiteral("abc"), QVariant()},
        {"empty key", ent, "NOME", "CODIGO_ENTIDADE", {}, QString(), QVariant()},
        {"null key", ent, "NOME", "CODIGO_ENTIDADE", {}, QVariant(), QVariant()},
        {"text column, any text", cid, "ID_CIDADE", "UF", {}, QStringLiteral("x' OR '1'='1"), QVariant()},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.label);
        QVariant v;
        ASSERT_NO_THROW(v = ValorDoCampo(c.table, c.field, c.key, c.condition, c.value));
        // An invalid expected value means null; otherwise the result must be present and not null,
        // and an empty name counts as a value.
        if (!c.expected.isValid()) {
            EXPECT_FALSE(v.isValid()) << v.toString().toStdString();
        } else {
            ASSERT_TRUE(v.isValid());
            EXPECT_FALSE(v.isNull());
            EXPECT_EQ(v.toString(), c.expected.toString());
        }
    }
    // A pasted name that does not exist is the caller's fault: the database says so.
    EXPECT_THROW(ValorDoCampo(ent, "NOME", "NAO_EXISTE", {}, 1.0), db::Error);
}

// Only names that start with *BDE*, in that letter case, are taken, and every *BDE* in the name is
// removed, so *BDE*A*BDE*B becomes AB. Lines come in n_value order with a null order last, a null
// value leaves nothing after '=', and the rows read are deleted, so the second call is empty and
// the three others stay.
TEST_P(DataModule, SessionParametersAreSelectedOrderedAndConsumed) {
    addSession("*BDE*LANGUAGE", "2", 2.0);
    addSession("*BDE*SERVER NAME", "host-db", 1.0);
    addSession("*BDE*A*BDE*B", "v", 3.0);       // every occurrence of the marker goes
    addSession("*BDE*SEM VALOR", QVariant(), 4.0);
    addSession("*BDE*POR ULTIMO", "z", QVariant());  // no order number: last
    addSession("X*BDE*USER", "nao", 0.0);        // something before the marker
    addSession("*bde*minusculo", "nao", 0.5);    // the marker's letter case counts
    addSession("OUTRO", "nao", 0.0);
    EXPECT_EQ(ParametrosDaSessao(), "SERVER NAME=host-db\nLANGUAGE=2\nAB=v\nSEM VALOR=\nPOR ULTIMO=z\n");
    EXPECT_EQ(ParametrosDaSessao(), "");
    EXPECT_EQ(scalar("SELECT count(*) FROM orvel.orvel_session").toInt(), 3);  // the others stay
}

// The connected user is USER NAME on SQLite and the login user on PostgreSQL; the server clock is
// within five minutes of the local one and carries no milliseconds.
TEST_P(DataModule, UserClockAndCompanyOfTheConnection) {
    if (GetParam() == Kind::SQLite) {
        EXPECT_EQ(UsuarioConectado(), "maria");
    } else {
        RawConnection raw(Kind::PostgreSQL, target);
        EXPECT_EQ(UsuarioConectado(), QString::fromUtf8(PQuser(raw.pg)));
    }
    const QDateTime server = DataHoraDoServidor();
    ASSERT_TRUE(server.isValid());
    EXPECT_LT(std::abs(server.secsTo(QDateTime::currentDateTime())), 300);
    EXPECT_EQ(server.time().msec(), 0);

    dm->SetEmpresa(7);
    EXPECT_EQ(EmpresaCorrente(), QVariant(7));
}

// Each round closes the database so the next query reconnects and reads DEFAULT COMPANY again:
// absent, empty or letters give 1, "3" gives 3, and "2,0" gives 2.
TEST_P(DataModule, OwnConnectionMakesTheDefaultCompanyCurrent) {
    struct { const char *value; int expected; } cases[] = {
        {nullptr, 1}, {"3", 3}, {"", 1}, {"abc", 1}, {"2,0", 2},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.value ? c.value : "(absent)");
        dm->Database1->Close();
        auto &params = dm->Database1->Params();
        const int i = params.IndexOfName(QStringLiteral("DEFAULT COMPANY"));
        if (i >= 0) params.Delete(i);
        if (c.value) params.setValues(QStringLiteral("DEFAULT COMPANY"), QString::fromUtf8(c.value));
        EXPECT_EQ(EmpresaCorrente().toInt(), c.expected);
    }
}

// A handle adopted from a host connection runs no connect statements, so no company is current,
// and on SQLite the company query is the only statement traced. setHandle(nullptr) disconnects
// without closing the host's connection.
TEST_P(DataModule, AdoptedHandleRunsNoConnectStatement) {
    RawConnection raw(GetParam(), target);
    dm->Database1->setHandle(raw.handle());
    EXPECT_EQ(EmpresaCorrente().toInt(), 0);  // nobody made a company current
    if (GetParam() == Kind::SQLite) {
        ASSERT_EQ(raw.traced.size(), 1u);
        EXPECT_EQ(raw.traced[0], "select get_empresa() EMPRESA\n");
    }
    // Letting go of the handle leaves the host's connection open.
    dm->Database1->setHandle(nullptr);
    EXPECT_FALSE(dm->Database1->Connected());
    if (GetParam() == Kind::SQLite)
        EXPECT_EQ(sqlite3_exec(raw.lite, "SELECT 1", nullptr, nullptr, nullptr), SQLITE_OK);
    else
        EXPECT_EQ(PQstatus(raw.pg), CONNECTION_OK);
}

// Statements are traced on SQLite only, so this case runs there alone.
class DataModuleSqlite : public DataModule {};

// The exact SQL text: the key is compared with the parameter ?1, and a condition is appended on a
// line of its own as AND (...).
TEST_P(DataModuleSqlite, ValorDoCampoWithoutConditionIsOneLine) {
    RawConnection raw(Kind::SQLite, target);
    dm->Database1->setHandle(raw.handle());
    ValorDoCampo("ORVEL_FIN.CIDADE", "DESCRICAO", "ID_CIDADE", {}, 10.0);
    ValorDoCampo("ORVEL_FIN.CIDADE", "DESCRICAO", "ID_CIDADE", "UF = 'RS'", 10.0);
    ASSERT_EQ(raw.traced.size(), 2u);
    EXPECT_EQ(raw.traced[0], "SELECT DESCRICAO FROM ORVEL_FIN.CIDADE WHERE ID_CIDADE = ?1\n");
    EXPECT_EQ(raw.traced[1], "SELECT DESCRICAO FROM ORVEL_FIN.CIDADE WHERE ID_CIDADE = ?1\nAND (UF = 'RS')\n");
}

// Errors from a dropped view or table are thrown to the caller, not turned into an empty result.
TEST_P(DataModule, DatabaseErrorsReachTheCaller) {
    exec("DROP VIEW orvel.orvel_session");
    EXPECT_THROW(ParametrosDaSessao(), db::Error);
    exec("DROP TABLE orvel_fis.empresa");
    EXPECT_THROW(NomeDaEmpresa(1), db::Error);
}

// Names the instances by backend, so a test filter can pick one.
INSTANTIATE_TEST_SUITE_P(Backends, DataModule, ::testing::Values(Kind::SQLite, Kind::PostgreSQL),
                         [](const auto &info) { return info.param == Kind::SQLite ? "SQLite" : "PostgreSQL"; });
INSTANTIATE_TEST_SUITE_P(Backends, DataModuleSqlite, ::testing::Values(Kind::SQLite),
                         [](const auto &) { return "SQLite"; });

// Settings come from the [connection] section of the file named by FREIGHT_CONFIG, with
// FREIGHT_DB_USER overriding the file's user; the quoted password keeps its comma and equals sign
// and loses its quotes. The data module turns them into Database1's parameters but leaves the role
// password out.
TEST(DataModuleDesign, NamesParametersAndDispatcher) {
    QTemporaryDir dir;
    const QString ini = dir.filePath("connection.ini");
    QFile f(ini);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("[other]\nuser=wrong\n[connection]\ndatabase = /srv/erp\nuser=from_file\n"
            "password=\"p,w=1\"\nrole_password=ROLE\n");
    f.close();
    // Variables are set with overwrite and unset at the end, so later tests see the environment
    // main left.
    setenv("FREIGHT_CONFIG", ini.toUtf8().constData(), 1);
    setenv("FREIGHT_DB_USER", "from_env", 1);
    unsetenv("FREIGHT_DATABASE");
    unsetenv("FREIGHT_DB_PASSWORD");
    unsetenv("FREIGHT_ROLE_PASSWORD");

    const auto s = datamodule::loadConnectionSettings();
    EXPECT_EQ(s.database, "/srv/erp");
    EXPECT_EQ(s.user, "from_env");
    EXPECT_EQ(s.password, "p,w=1");
    EXPECT_EQ(s.rolePassword, "ROLE");

    TDataModule_Library dm;
    // Looking up a database by name ignores case: DATA_BASE finds Data_Base.
    EXPECT_EQ(db::Database::find("DATA_BASE"), dm.Database1);
    EXPECT_EQ(dm.Database1->DatabaseName(), "Data_Base");
    EXPECT_EQ(dm.Database1->DriverName(), "ORACLE");
    EXPECT_FALSE(dm.Database1->LoginPrompt());
    EXPECT_FALSE(dm.Database1->Connected());
    const auto &p = dm.Database1->Params();
    EXPECT_EQ(p.Count(), 22);
    EXPECT_EQ(p.Values("SERVER NAME"), "/srv/erp");
    EXPECT_EQ(p.Values("USER NAME"), "from_env");
    EXPECT_EQ(p.Values("PASSWORD"), "p,w=1");
    EXPECT_EQ(p.Values("SQLPASSTHRU MODE"), "SHARED AUTOCOMMIT");
    EXPECT_EQ(p.Values("DEFAULT COMPANY"), "1");
    EXPECT_EQ(p.IndexOfName("LANGUAGE"), -1);
    EXPECT_FALSE(p.Text().contains("ROLE"));  // the role password is not a connection parameter
    EXPECT_EQ(dm.siLangDispatcher_Main->ActiveLanguage(), 1);
    EXPECT_EQ(i18n::mainDispatcher(), dm.siLangDispatcher_Main);

    unsetenv("FREIGHT_CONFIG");
    unsetenv("FREIGHT_DB_USER");
}

// NomeDaEmpresa for 0 or below answers without connecting; code 1 tries the server that does not
// exist and throws.
TEST(DataModuleDesign, AllCompaniesNeedNoDatabase) {
    TDataModule_Library dm;
    dm.Database1->Params().setValues("SERVER NAME", "/nao/existe");
    EXPECT_EQ(NomeDaEmpresa(0), "<Todas>");
    EXPECT_EQ(NomeDaEmpresa(-5), "<Todas>");
    EXPECT_FALSE(dm.Database1->Connected());
    EXPECT_THROW(NomeDaEmpresa(1), db::Error);
}

TEST(DataModulePostgres, RoleIsTakenAndConnectFailuresReachTheOpener) {
    PgTestDb pg;
    if (!pg.available()) GTEST_SKIP() << pg.skipReason().toStdString();
    TDataModule_Library dm;
    dm.Database1->Params().setValues("SERVER NAME", pg.conninfo());
    // A database without the ERP routines: the connect statements fail and the opener hears it.
    EXPECT_THROW(UsuarioConectado(), db::Error);
    EXPECT_FALSE(dm.Database1->Connected());

    erpdb::createSchema(pg.conninfo());
    RawConnection raw(Kind::PostgreSQL, pg.conninfo());
    // Runs a command on the raw connection and expects it to succeed.
    auto run = [&](const QString &sql) {
        PGresult *r = PQexec(raw.pg, sql.toUtf8().constData());
        EXPECT_EQ(PQresultStatus(r), PGRES_COMMAND_OK) << PQresultErrorMessage(r);
        PQclear(r);
    };
    pg.admin("DROP ROLE IF EXISTS orvel_user");
    pg.admin("CREATE ROLE orvel_user NOLOGIN");
    // Declared after raw, so it is destroyed before raw and its DROP OWNED still has a connection;
    // the role drop is wrapped because a destructor must not throw.
    struct RoleGuard {  // the role is cluster-wide: never leave it behind
        PgTestDb &pg;
        std::function<void(const QString &)> run;
        ~RoleGuard() {
            run("DROP OWNED BY orvel_user");
            try { pg.admin("DROP ROLE IF EXISTS orvel_user"); } catch (...) {}
        }
    } guard{pg, run};
    // Usage on every ERP schema plus pkg_orvel, so the role can reach them once the data module's
    // connection switches to it.
    QStringList schemas = erpdb::schemaNames();
    schemas << "pkg_orvel";
    for (const QString &schema : schemas)
        run(QStringLiteral("GRANT USAGE ON SCHEMA %1 TO orvel_user").arg(schema));

    // A query on the data module's connection: current_user shows the role taken on connecting,
    // and session_user shows the login.
    db::Query q;
    q.setDatabaseName("Data_Base");
    q.SQL().Add("select current_user::text, session_user::text");
    q.Open();
    EXPECT_EQ(q.value(0).toString(), "orvel_user");
    EXPECT_EQ(q.value(1).toString(), QString::fromUtf8(PQuser(raw.pg)));
    EXPECT_EQ(UsuarioConectado(), q.value(1).toString());  // the login user, not the role
    EXPECT_EQ(EmpresaCorrente().toInt(), 1);
    // Closes the query and the connection before the guard drops the role at the end of the scope.
    q.Close();
    dm.Database1->Close();
}

// C locale and no FREIGHT_* variables, so the machine's settings cannot reach the tests; a GUI
// application object because the tests paint and decode images, and the SQLite routines installed
// before any test opens a database.
int main(int argc, char **argv) {
    setenv("LC_ALL", "C", 1);
    unsetenv("FREIGHT_CONFIG");
    unsetenv("FREIGHT_DATABASE");
    unsetenv("FREIGHT_DB_USER");
    unsetenv("FREIGHT_DB_PASSWORD");
    QGuiApplication app(argc, argv);
    erpdb::installSqliteRoutines();
    ::testing::InitGoogleTest(&argc, argv);
    return freight_test::runAllTests();
}
