// The ERP routines, the same cases on SQLite and PostgreSQL.

#include <pwd.h>
#include <sqlite3.h>
#include <unistd.h>

#include "ErpDbFixture.h"

namespace {

// Fixture for every routine test: each test gets a schema freshly created on its own target, one
// open connection and the user name that connection reports, so expectations can be compared with
// whichever backend the binary was built for.
class Routines : public ::testing::Test {
protected:
    void SetUp() override {
        // Only the PostgreSQL target can be unavailable (no reachable test cluster); the SQLite
        // target is always a path inside a temporary directory.
        if (!t.available()) GTEST_SKIP() << t.skipReason().toStdString();
        erpdb::createSchema(t.target());
        conn = openConn();
        // The user is read back from the database, not assumed, so the permission cases below
        // match whatever name the backend really reports: "tester" on SQLite, the cluster login on
        // PostgreSQL.
        user = value(*conn, sql("SELECT db_user()", "SELECT current_user::text")).toString();
    }
    // SQLite takes the user from the connection's parameters; PostgreSQL is the cluster's user.
    std::unique_ptr<Conn> openConn() { return ::openConn(t.target(), kPostgres ? QString() : QStringLiteral("tester")); }
    // Picks the statement text of this backend and requires exactly one row with one column;
    // value() throws db::Error otherwise, which fails the test.
    QVariant call(const char *sqlite, const char *postgres, const std::vector<QVariant> &params = {}) {
        return value(*conn, sql(sqlite, postgres), params);
    }

    // Declared before conn, so it is destroyed after it: the connection is closed before the
    // temporary directory or the test database goes away.
    ErpTarget t;
    std::unique_ptr<Conn> conn;
    QString user;
};

// Running createSchema on a database that already has data must leave that data in place.
TEST_F(Routines, SchemaCreationKeepsExistingRows) {
    exec(*conn, QStringLiteral("INSERT INTO orvel_fis.empresa (codigo_empresa, razao_social) VALUES (1, 'Empresa Um')"));
    // The connection is closed before the schema is created again, and a new one is opened for the
    // check, so the read goes through a connection made after the second run.
    conn.reset();
    erpdb::createSchema(t.target());  // again: creates what is missing only
    conn = openConn();
    EXPECT_EQ(value(*conn, QStringLiteral("SELECT razao_social FROM orvel_fis.empresa")).toString(), QStringLiteral("Empresa Um"));
}

// The hand-over rows belong to their writer: on PostgreSQL the session, on SQLite the process
// (where the host and the module share one connection).
TEST_F(Routines, SessionRowsBelongToTheirWriter) {
    const QString insert = QStringLiteral("INSERT INTO orvel.orvel_session (name, c_value, n_value) VALUES (:1, :2, :3)");
    const QString count = QStringLiteral("SELECT count(*) FROM orvel.orvel_session");
    exec(*conn, insert, {QStringLiteral("*BDE*LANGUAGE"), QStringLiteral("2"), 1});
    auto other = openConn();
    exec(*other, insert, {QStringLiteral("*BDE*LANGUAGE"), QStringLiteral("3"), 1});
    // Two writers, one row each: PostgreSQL shows each session only its own row (1), SQLite shows
    // both (2).
    const qint64 shared = kPostgres ? 1 : 2;
    EXPECT_EQ(value(*conn, count).toLongLong(), shared);
    EXPECT_EQ(value(*other, count).toLongLong(), shared);
    // The other connection deletes by name, which on SQLite removes both rows (0 left) and on
    // PostgreSQL only its own, leaving our row with c_value "2".
    exec(*other, QStringLiteral("DELETE FROM orvel.orvel_session WHERE name = '*BDE*LANGUAGE'"));
    EXPECT_EQ(value(*conn, count).toLongLong(), kPostgres ? 1 : 0) << "the other session deleted our row";
    if (kPostgres) {
        EXPECT_EQ(value(*conn, QStringLiteral("SELECT c_value FROM orvel.orvel_session")).toString(), QStringLiteral("2"));
    }
}

// A database made when the hand-over table was shared: its rows, nobody's now, stay out of sight.
TEST_F(Routines, SharedSessionTableOfAnOlderDatabaseIsMadePrivate) {
    // Turns the hand-over objects back into the older layout: a plain shared table in place of the
    // view over orvel_session_rows.
    exec(*conn, QStringLiteral("DROP VIEW orvel.orvel_session"));
    exec(*conn, QStringLiteral("DROP TABLE orvel.orvel_session_rows"));
    exec(*conn, sql("CREATE TABLE orvel.orvel_session (name VARCHAR(100), c_value VARCHAR(4000), n_value REAL)",
                    "CREATE TABLE orvel.orvel_session (name varchar(100), c_value varchar(4000), n_value numeric)"));
    exec(*conn, QStringLiteral("INSERT INTO orvel.orvel_session VALUES ('*BDE*LANGUAGE', '2', 1)"));
    conn.reset();
    // Schema creation must convert that table; the pre-existing row ends up in orvel_session_rows
    // with a null owner, so the view shows none of it.
    erpdb::createSchema(t.target());
    conn = openConn();
    EXPECT_EQ(value(*conn, QStringLiteral("SELECT count(*) FROM orvel.orvel_session")).toLongLong(), 0);
    EXPECT_EQ(value(*conn, QStringLiteral("SELECT count(*) FROM orvel.orvel_session_rows WHERE owner IS NULL")).toLongLong(), 1);
    // Writing through the view still works after the conversion, and only the new row is visible
    // to this connection.
    exec(*conn, QStringLiteral("INSERT INTO orvel.orvel_session (name, c_value, n_value) VALUES ('*BDE*LANGUAGE', '3', 1)"));
    EXPECT_EQ(value(*conn, QStringLiteral("SELECT c_value FROM orvel.orvel_session")).toString(), QStringLiteral("3"));
    // PostgreSQL drops rows of no live session when rows are written; SQLite leaves them.
    EXPECT_EQ(value(*conn, QStringLiteral("SELECT count(*) FROM orvel.orvel_session_rows")).toLongLong(), kPostgres ? 1 : 2);
}

// The current company belongs to the connection: a second connection still sees null after this
// one sets it, and setting null clears it again.
TEST_F(Routines, CurrentCompanyIsPerConnection) {
    EXPECT_TRUE(call("SELECT get_empresa()", "SELECT pkg_orvel.get_empresa()").isNull()) << "null before any set";
    // set_empresa returns the value it stored, here 3.
    EXPECT_EQ(call("SELECT set_empresa(:1)", "SELECT pkg_orvel.set_empresa(:1)", {3}).toLongLong(), 3);
    EXPECT_EQ(call("SELECT get_empresa()", "SELECT pkg_orvel.get_empresa()").toLongLong(), 3);
    // the module binds codes as floating-point numbers
    call("SELECT set_empresa(:1)", "SELECT pkg_orvel.set_empresa(:1)", {2.0});
    // A code bound as 2.0 (prepare() binds doubles with setAsFloat) must come back from
    // get_empresa as a LongLong integer 2, not as a double.
    const QVariant got = call("SELECT get_empresa()", "SELECT pkg_orvel.get_empresa()");
    EXPECT_EQ(got.toLongLong(), 2);
    EXPECT_EQ(got.typeId(), QMetaType::LongLong);

    auto other = openConn();
    EXPECT_TRUE(value(*other, sql("SELECT get_empresa()", "SELECT pkg_orvel.get_empresa()")).isNull());

    call("SELECT set_empresa(:1)", "SELECT pkg_orvel.set_empresa(:1)", {null()});
    EXPECT_TRUE(call("SELECT get_empresa()", "SELECT pkg_orvel.get_empresa()").isNull());
}

TEST_F(Routines, NlsParametersHaveNoEffect) {
    // The routine must exist and accept the call on both backends; its result is not checked.
    EXPECT_NO_THROW(call("SELECT set_nls_parameters()", "SELECT orvel.set_nls_parameters()"));
}

// The rule the cases encode: the answer is 1 when the connection's user has no rows in
// permissao_empresa at all, or has a row for the asked company, with user names compared
// regardless of letter case; it is 0 when the user has rows but none for that company. Rows of
// other users never count.
TEST_F(Routines, CompanyPermission) {
    struct Case {
        const char *name;
        std::vector<std::pair<QString, int>> rows;  // usuario, codigo_empresa
        int company;
        int expected;
    };
    const QString other = QStringLiteral("someone_else");
    const std::vector<Case> cases = {
        {"no rows at all", {}, 5, 1},
        {"rows for another user only", {{other, 1}}, 5, 1},
        {"company granted", {{user, 1}, {user, 5}}, 5, 1},
        {"company not granted", {{user, 1}, {other, 5}}, 5, 0},
        {"user in another letter case", {{user.toUpper(), 5}}, 5, 1},
        {"user in another letter case, other company", {{user.toUpper(), 1}}, 5, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The table is emptied per case so rows of an earlier case cannot change the answer.
        exec(*conn, QStringLiteral("DELETE FROM orvel.permissao_empresa"));
        for (const auto &r : c.rows)
            exec(*conn, QStringLiteral("INSERT INTO orvel.permissao_empresa (usuario, codigo_empresa) VALUES (:1, :2)"), {r.first, r.second});
        EXPECT_EQ(call("SELECT permissao_empresa(:1)", "SELECT orvel.permissao_empresa(:1)", {c.company}).toInt(), c.expected);
        // The same case again with the company bound as a double, as the module binds codes.
        EXPECT_EQ(call("SELECT permissao_empresa(:1)", "SELECT orvel.permissao_empresa(:1)", {double(c.company)}).toInt(), c.expected);
    }
}

// Messages that begin with a backend code ("SQLite n/m: ", "SQLSTATE xxxxx: ", "ORA-nnnnn: ") are
// mapped to Portuguese wording by that code alone; the extended SQLite code after the slash
// chooses among the 19 cases, e.g. 2067 and 1555 give the duplicate-key text, 787 the foreign-key
// text, 1299 the required-field text.
TEST_F(Routines, ErrorWording) {
    const QString unique = QStringLiteral("Registro duplicado: já existe um registro com esta chave.");
    const QString child = QStringLiteral("Este registro não pode ser excluído ou alterado: há outros registros que dependem dele.");
    const QString parent = QStringLiteral("O registro faz referência a um cadastro que não existe.");
    const QString fk = QStringLiteral("Operação não permitida: o registro está vinculado a outros cadastros.");
    const QString tooLarge = QStringLiteral("Valor muito grande para o campo.");
    const QString lost = QStringLiteral("A conexão com o banco de dados foi perdida. Verifique a rede e entre novamente no sistema.");
    const QString notNull = QStringLiteral("Campo obrigatório não informado.");
    const QString busy = QStringLiteral("Registro em uso por outro usuário. Tente novamente em alguns instantes.");
    // Any text without a code at its start, including one that quotes a code further in, is
    // returned unchanged.
    const std::vector<std::pair<QString, QString>> cases = {
        {QStringLiteral("SQLite 19/2067: UNIQUE constraint failed: empresa.codigo_empresa"), unique},
        {QStringLiteral("SQLite 19/1555: UNIQUE constraint failed: empresa.codigo_empresa"), unique},
        {QStringLiteral("SQLSTATE 23505: ERROR:  duplicate key value violates unique constraint \"empresa_pkey\""), unique},
        // a server that speaks Portuguese: the code decides, not the text
        {QStringLiteral("SQLSTATE 23505: ERRO:  duplicar valor da chave viola a restrição de unicidade \"empresa_pkey\""), unique},
        {QStringLiteral("ORA-00001: unique constraint (ORVEL_FIS.PK_EMPRESA) violated"), unique},
        {QStringLiteral("ORA-02292: integrity constraint (ORVEL.FK_X) violated - child record found"), child},
        {QStringLiteral("ORA-02291: integrity constraint (ORVEL.FK_X) violated - parent key not found"), parent},
        {QStringLiteral("SQLSTATE 23503: ERROR:  update or delete on table \"empresa\" violates foreign key constraint"), fk},
        {QStringLiteral("SQLite 19/787: FOREIGN KEY constraint failed"), fk},
        {QStringLiteral("ORA-12899: value too large for column \"ORVEL_FIN\".\"CIDADE\".\"UF\" (actual: 3, maximum: 2)"), tooLarge},
        {QStringLiteral("ORA-01438: value larger than specified precision allowed for this column"), tooLarge},
        {QStringLiteral("SQLSTATE 22001: ERROR:  value too long for type character varying(2)"), tooLarge},
        {QStringLiteral("SQLSTATE 22003: ERROR:  numeric field overflow"), tooLarge},
        {QStringLiteral("SQLite 18/18: string or blob too big"), tooLarge},
        {QStringLiteral("SQLSTATE 55P03: ERROR:  could not obtain lock on row"), busy},
        {QStringLiteral("SQLSTATE 40P01: ERROR:  deadlock detected"), busy},
        {QStringLiteral("SQLite 5/517: database is locked"), busy},
        {QStringLiteral("ORA-03113: end-of-file on communication channel"), lost},
        {QStringLiteral("ORA-03114: not connected to ORACLE"), lost},
        {QStringLiteral("SQLSTATE 08006: server closed the connection unexpectedly"), lost},
        {QStringLiteral("SQLSTATE 57P01: FATAL:  terminating connection due to administrator command"), lost},
        {QStringLiteral("SQLite 10/266: disk I/O error"), lost},
        {QStringLiteral("ORA-01400: cannot insert NULL into (\"ORVEL\".\"X\".\"Y\")"), notNull},
        {QStringLiteral("SQLite 19/1299: NOT NULL constraint failed: empresa.razao_social"), notNull},
        // a known English text without a code is not guessed at
        {QStringLiteral("UNIQUE constraint failed: empresa.codigo_empresa"), QStringLiteral("UNIQUE constraint failed: empresa.codigo_empresa")},
        {QStringLiteral("a message quoting SQLSTATE 23505: later on"), QStringLiteral("a message quoting SQLSTATE 23505: later on")},
        // anything else comes back as it was
        {QStringLiteral("Lançamento CTB_ONLINE rejeitado: período contábil fechado"), QStringLiteral("Lançamento CTB_ONLINE rejeitado: período contábil fechado")},
        {QStringLiteral("no such table: orvel_pec.xyz"), QStringLiteral("no such table: orvel_pec.xyz")},
        {QString(QLatin1String("")), QString(QLatin1String(""))},
    };
    // Each case is checked twice, through the SQL routine and through the C++ erpdb::mensagemErro,
    // so the two must agree on every input.
    for (const auto &[text, expected] : cases) {
        SCOPED_TRACE(text.toStdString());
        EXPECT_EQ(call("SELECT mensagem_erro(:1)", "SELECT pkg_erro.mensagem_erro(:1)", {text}).toString(), expected);
        EXPECT_EQ(erpdb::mensagemErro(text), expected);
    }
    // A null message yields null, not an empty string.
    EXPECT_TRUE(call("SELECT mensagem_erro(:1)", "SELECT pkg_erro.mensagem_erro(:1)", {null()}).isNull());
}

// Feeds the routine real errors of this backend, so the coded prefix that db::Error::codedMessage
// produces is the one the mapping recognises.
TEST_F(Routines, ErrorWordingOfThisBackendsOwnErrors) {
    exec(*conn, QStringLiteral("INSERT INTO orvel_fis.empresa (codigo_empresa, razao_social) VALUES (1, 'Um')"));
    QString raised;
    try {
        exec(*conn, QStringLiteral("INSERT INTO orvel_fis.empresa (codigo_empresa, razao_social) VALUES (1, 'De novo')"));
    } catch (const db::Error &e) {
        raised = e.codedMessage();
    }
    // An empty text here means the duplicate insert did not raise, and the mapping check would
    // prove nothing.
    ASSERT_FALSE(raised.isEmpty());
    EXPECT_EQ(call("SELECT mensagem_erro(:1)", "SELECT pkg_erro.mensagem_erro(:1)", {raised}).toString(),
              QStringLiteral("Registro duplicado: já existe um registro com esta chave."));
    if (kPostgres) {  // SQLite does not limit text lengths
        raised.clear();
        try {
            exec(*conn, QStringLiteral("INSERT INTO orvel_fin.cidade (id_cidade, descricao, uf) VALUES (1, 'Bagé', 'RSX')"));
        } catch (const db::Error &e) {
            raised = e.codedMessage();
        }
        // Only reached on PostgreSQL, so the SQLite text is left empty; a three-letter uf
        // overflows the column and must map to the too-large wording.
        EXPECT_EQ(call("", "SELECT pkg_erro.mensagem_erro(:1)", {raised}).toString(), QStringLiteral("Valor muito grande para o campo."));
    }
}

// Each routine sums one weight over the animals of a lot and sex, e.g. lot 10, M: 300.5 + 280 =
// 580.5 live and 160.25 + 150 = 310.25 carcass; with no matching animal, an unknown lot or a null
// lot, the result is null rather than 0.
TEST_F(Routines, LotWeights) {
    exec(*conn, QStringLiteral("INSERT INTO orvel_pec.animal_lote_abate (id_animal, id_lote_abate, sexo, peso_vivo, peso_carcaca) VALUES "
                               "(1, 10, 'M', 300.5, 160.25), (2, 10, 'M', 280, 150), (3, 10, 'F', 250.25, 130.5), (4, 11, 'F', 310, 170)"));
    struct Case {
        QVariant lote;
        QVariant sexo;
        QVariant vivo, carcaca;
    };
    const std::vector<Case> cases = {
        {10, QStringLiteral("M"), 580.5, 310.25},
        {10, QStringLiteral("F"), 250.25, 130.5},
        {10.0, QStringLiteral("M"), 580.5, 310.25},  // ids bound as floating-point numbers
        {11, QStringLiteral("M"), null(), null()},   // no animal of that sex
        {12, QStringLiteral("F"), null(), null()},   // no such lot
        {null(), QStringLiteral("F"), null(), null()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.lote.toString().toStdString() + " " + c.sexo.toString().toStdString());
        const QVariant vivo = call("SELECT peso_vivo_lote(:1, :2)", "SELECT pkg_lote_abate.peso_vivo_lote(:1, :2)", {c.lote, c.sexo});
        const QVariant carc = call("SELECT peso_carcaca_lote(:1, :2)", "SELECT pkg_lote_abate.peso_carcaca_lote(:1, :2)", {c.lote, c.sexo});
        ASSERT_EQ(vivo.isNull(), c.vivo.isNull());
        ASSERT_EQ(carc.isNull(), c.carcaca.isNull());
        if (!c.vivo.isNull()) {
            EXPECT_DOUBLE_EQ(vivo.toDouble(), c.vivo.toDouble());
        }
        if (!c.carcaca.isNull()) {
            EXPECT_DOUBLE_EQ(carc.toDouble(), c.carcaca.toDouble());
        }
    }
}

// Both routines go from the purchase order to its codigo_empresa and then to that company's
// parameters.
TEST_F(Routines, PurchaseParameters) {
    exec(*conn, QStringLiteral("INSERT INTO orvel_pec.ordem_compra_gado (id_ordem_compra_gado, codigo_empresa) VALUES (10, 1), (11, 2), (12, 3)"));
    exec(*conn, QStringLiteral("INSERT INTO orvel_pec.parametros (codigo_empresa, aliquota_funrural) VALUES (1, 1.5), (3, NULL)"));
    exec(*conn, QStringLiteral("INSERT INTO orvel_pec.fundesa_especie (codigo_empresa, id_especie_gado, valor_cabeca) VALUES (1, 1, 1.28), (3, 1, 0.9)"));
    // Order 10 is company 1 with rate 1.5; order 11 is company 2, which has no parameter row;
    // order 12 is company 3, whose rate is NULL; order 99 does not exist. Only the first gives a
    // value.
    const std::vector<std::pair<QVariant, QVariant>> funrural = {
        {10, 1.5}, {10.0, 1.5}, {11, null()} /* no parameter row */, {12, null()} /* rate not set */, {99, null()} /* no order */};
    for (const auto &[ordem, expected] : funrural) {
        SCOPED_TRACE(ordem.toString().toStdString());
        const QVariant v = call("SELECT aliquta_funrural_pecuarista(:1)", "SELECT pkg_parametros.aliquta_funrural_pecuarista(:1)", {ordem});
        ASSERT_EQ(v.isNull(), expected.isNull());
        if (!expected.isNull()) {
            EXPECT_DOUBLE_EQ(v.toDouble(), expected.toDouble());
        }
    }
    struct F {
        QVariant ordem, especie, expected;
    };
    // Value per head is found by the order's company and the species: order 12 → company 3,
    // species 1 → 0.9; species 2 has no row for company 1, so null.
    const std::vector<F> fundesa = {{10, 1, 1.28}, {10.0, 1.0, 1.28}, {10, 2, null()}, {11, 1, null()}, {12, 1, 0.9}, {99, 1, null()}};
    for (const F &f : fundesa) {
        SCOPED_TRACE(f.ordem.toString().toStdString() + "/" + f.especie.toString().toStdString());
        const QVariant v = call("SELECT valor_fundesa_cabeca(:1, :2)", "SELECT pkg_parametros.valor_fundesa_cabeca(:1, :2)", {f.ordem, f.especie});
        ASSERT_EQ(v.isNull(), f.expected.isNull());
        if (!f.expected.isNull()) {
            EXPECT_DOUBLE_EQ(v.toDouble(), f.expected.toDouble());
        }
    }
}

TEST_F(Routines, RecordAndClearInconsistencies) {
    // On SQLite the two steps are plain statements; on PostgreSQL they are functions called with
    // SELECT.
    const QString grava = sql("INSERT INTO orvel_fis.inconsistencia_contabilizacao "
                              "SELECT codigo_empresa, data, chave, especie, documento, descricao_erro FROM orvel_fis.inconsistencia_pendente",
                              "SELECT pkg_inconsistencia_contabil.grava_inconsistencia()");
    const QString zera = sql("DELETE FROM orvel_fis.inconsistencia_pendente", "SELECT pkg_inconsistencia_contabil.zera_inconsistencia()");
    const QString count = QStringLiteral("SELECT count(*) FROM orvel_fis.%1");
    exec(*conn, QStringLiteral("INSERT INTO orvel_fis.inconsistencia_pendente VALUES "
                               "(1, '2026-10-05', 'NE 1/1', 'CTE', '1', 'Conta contábil não informada.'), "
                               "(2, '2026-10-06', 'NE 2/1', 'CTE', '2', 'Centro de custo inativo.')"));
    // Both arms of the conditional must be void, hence the cast; the PostgreSQL arm goes through
    // rows() because its statement is a SELECT, and its result is discarded.
    kPostgres ? (void)rows(*conn, grava) : exec(*conn, grava);
    EXPECT_EQ(value(*conn, count.arg(QLatin1String("inconsistencia_contabilizacao"))).toLongLong(), 2);
    // Recording copies the pending rows and leaves them in place; only zera removes them.
    EXPECT_EQ(value(*conn, count.arg(QLatin1String("inconsistencia_pendente"))).toLongLong(), 2) << "recording keeps the pending rows";
    const auto copied = rows(*conn, QStringLiteral("SELECT codigo_empresa, data, chave, especie, documento, descricao_erro "
                                                   "FROM orvel_fis.inconsistencia_contabilizacao ORDER BY codigo_empresa"));
    // Ordered by codigo_empresa, so index 1 is the company 2 row; its text date must come back as
    // a QDate and its description unchanged.
    ASSERT_EQ(copied.size(), 2u);
    EXPECT_EQ(copied[1][0].toLongLong(), 2);
    EXPECT_EQ(copied[1][1].toDate(), QDate(2026, 10, 6));
    EXPECT_EQ(copied[1][5].toString(), QStringLiteral("Centro de custo inativo."));

    kPostgres ? (void)rows(*conn, zera) : exec(*conn, zera);
    EXPECT_EQ(value(*conn, count.arg(QLatin1String("inconsistencia_pendente"))).toLongLong(), 0);
    // Clearing the pending rows leaves what was recorded.
    EXPECT_EQ(value(*conn, count.arg(QLatin1String("inconsistencia_contabilizacao"))).toLongLong(), 2);
}

#ifdef ERPDB_TEST_POSTGRES
// enable_role switches current_user to orvel_user only when that role exists and the session's
// user is a member of it; otherwise it changes nothing.
TEST_F(Routines, EnableRoleOnlyForMembersOfAnExistingRole) {
    // No role: nothing happens.
    rows(*conn, QStringLiteral("SELECT orvel.enable_role()"));
    EXPECT_EQ(value(*conn, QStringLiteral("SELECT current_user::text")).toString(), user);

    t.pg()->admin(QStringLiteral("CREATE ROLE orvel_user"));
    t.pg()->admin(QStringLiteral("CREATE ROLE freight_outsider LOGIN"));
    // Its destructor drops both roles however the test leaves, ignoring failures; DROP OWNED comes
    // first because PostgreSQL refuses to drop a role that still owns objects or holds privileges.
    struct Cleanup {
        PgTestDb *pg;
        ~Cleanup() {
            try {
                pg->admin(QStringLiteral("DROP OWNED BY freight_outsider"));
            } catch (...) {
            }
            for (const char *r : {"freight_outsider", "orvel_user"}) try {
                    pg->admin(QStringLiteral("DROP ROLE IF EXISTS %1").arg(QLatin1String(r)));
                } catch (...) {
                }
        }
    } cleanup{t.pg()};

    auto member = ::openConn(t.target());  // the cluster's superuser is a member of every role
    rows(*member, QStringLiteral("SELECT orvel.enable_role()"));
    EXPECT_EQ(value(*member, QStringLiteral("SELECT current_user::text")).toString(), QStringLiteral("orvel_user"));

    // Appending user= to the conninfo logs in as the new role, which is not a member of
    // orvel_user, so enable_role must leave current_user as it was.
    auto outsider = ::openConn(t.target() + QStringLiteral(" user=freight_outsider"));
    rows(*outsider, QStringLiteral("SELECT orvel.enable_role()"));
    EXPECT_EQ(value(*outsider, QStringLiteral("SELECT current_user::text")).toString(), QStringLiteral("freight_outsider"));
    // Both sessions are closed before cleanup drops the roles, so no session of freight_outsider
    // is still open then.
    outsider.reset();
    member.reset();
}
#else
// On SQLite db_user() returns the USER NAME parameter of the connection, and without one the
// effective operating-system user from getpwuid(geteuid()).
TEST_F(Routines, UserOfTheConnection) {
    EXPECT_EQ(user, QStringLiteral("tester"));
    auto noUser = ::openConn(t.target());
    const QByteArray os = getpwuid(geteuid())->pw_name;
    EXPECT_EQ(value(*noUser, QStringLiteral("SELECT db_user()")).toString(), QString::fromLocal8Bit(os));
}

// A host that opens its own connection registers the routines itself; the db layer adopting it
// afterwards keeps the host's user and company, and the host can still close it.
TEST_F(Routines, HostConnectionKeepsUserAndCompanyWhenAdopted) {
    // A bare in-memory connection standing in for a host; the target is a directory holding one
    // database file per schema, and only orvel_pec is attached.
    sqlite3 *host = nullptr;
    ASSERT_EQ(sqlite3_open_v2(":memory:", &host, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
    const QByteArray attach = "ATTACH DATABASE '" + QFile::encodeName(t.target()) + "/orvel_pec.db' AS orvel_pec";
    ASSERT_EQ(sqlite3_exec(host, attach.constData(), nullptr, nullptr, nullptr), SQLITE_OK);
    // The host registers the routines with its own user name; the adopting Conn never passes a
    // USER NAME parameter.
    erpdb::registerSqliteRoutines(host, QStringLiteral("hostuser"));
    // The company is set through raw SQLite on the host's handle before adoption and must still be
    // visible afterwards.
    ASSERT_EQ(sqlite3_exec(host, "SELECT set_empresa(4)", nullptr, nullptr, nullptr), SQLITE_OK);
    {
        // The inner block destroys the adopted connection before the host closes the handle.
        auto adopted = std::make_unique<Conn>(db::NativeHandle{db::Driver::SQLite, host});
        EXPECT_EQ(value(*adopted, QStringLiteral("SELECT db_user()")).toString(), QStringLiteral("hostuser"));
        EXPECT_EQ(value(*adopted, QStringLiteral("SELECT get_empresa()")).toLongLong(), 4);
        // prepares (and caches) the routine's own statement on the host's connection
        EXPECT_TRUE(value(*adopted, QStringLiteral("SELECT peso_vivo_lote(1, 'M')")).isNull());
    }
    // The cached statements must not keep the connection open.
    EXPECT_EQ(sqlite3_close(host), SQLITE_OK);
}
#endif

}  // namespace
