// The demo data set: what it contains, that it depends on the seed only, and that a failed or
// refused run leaves nothing behind. Same cases on SQLite and PostgreSQL.

#include <QDir>
#include <QImage>
#include <stdexcept>

#include "ErpDbFixture.h"
#include "erpdb/DemoModel.h"

namespace {

// The fixed period the expectations below were written for.
const QDate kDemoUntil(2026, 11, 30);

// One count(*) query over the demo data. When postgres is nullptr the SQLite text runs on both
// dialects; a separate text is given only where a function has a package-qualified name on
// PostgreSQL.
struct Probe {
    const char *situation;
    const char *sqlite;
    const char *postgres;  // nullptr: the same text
    // The check is on the count alone: it is either greater than zero or exactly zero.
    bool expectRows;       // true: some rows must match; false: none may
};

// Each probe names a situation that the demo must contain, such as orders both with and without an
// agent, or must never contain, such as broken references or duplicate invoice numbers. The
// hard-coded dates 2026-10-01 and 2026-11-30 match the period that ends on kDemoUntil.
const std::vector<Probe> kProbes = {
    {"companies with a logo", "SELECT count(*) FROM orvel_fis.empresa WHERE logotipo IS NOT NULL", nullptr, true},
    {"active slaughter lines", "SELECT count(*) FROM orvel_pcp.linha_producao WHERE ativa = 1 AND tipo_processo = 'M'", nullptr, true},
    {"inactive lines", "SELECT count(*) FROM orvel_pcp.linha_producao WHERE ativa = 0", nullptr, true},
    {"lines of other process types", "SELECT count(*) FROM orvel_pcp.linha_producao WHERE tipo_processo <> 'M'", nullptr, true},
    // The filter window lists every company's lines: a clerk tells them apart by name.
    {"lines sharing a name",
     "SELECT count(*) FROM (SELECT descricao FROM orvel_pcp.linha_producao GROUP BY descricao HAVING count(*) > 1) x", nullptr,
     false},
    {"orders on an inactive line",
     "SELECT count(*) FROM orvel_pec.ordem_compra_gado o JOIN orvel_pcp.linha_producao l ON l.id_linha_producao = o.id_linha_producao "
     "WHERE l.ativa = 0", nullptr, true},
    {"suppliers that are not parties",
     "SELECT count(*) FROM orvel_mat.fornecedor f WHERE NOT EXISTS "
     "(SELECT 1 FROM orvel_ven.entidade e WHERE e.codigo_entidade = f.codigo_fornecedor)", nullptr, false},
    {"freight invoices of unknown carriers",
     "SELECT count(*) FROM orvel_mat.nota_entrada ne WHERE NOT EXISTS "
     "(SELECT 1 FROM orvel_mat.fornecedor f WHERE f.codigo_fornecedor = ne.codigo_fornecedor)", nullptr, false},
    {"cities without a two-letter state", "SELECT count(*) FROM orvel_fin.cidade WHERE uf IS NULL OR length(uf) <> 2", nullptr, false},
    {"orders with an agent", "SELECT count(*) FROM orvel_pec.ordem_compra_gado WHERE id_entidade_acessor IS NOT NULL", nullptr, true},
    {"orders without an agent", "SELECT count(*) FROM orvel_pec.ordem_compra_gado WHERE id_entidade_acessor IS NULL", nullptr, true},
    {"orders of another slaughter type", "SELECT count(*) FROM orvel_pec.ordem_compra_gado WHERE tipo_abate <> 'P'", nullptr, true},
    {"orders with lots on several dates",
     "SELECT count(*) FROM (SELECT id_ordem_compra_gado FROM orvel_pec.lote_abate GROUP BY id_ordem_compra_gado "
     "HAVING count(DISTINCT data) > 1) x", nullptr, true},
    {"orders with several lots on one date",
     "SELECT count(*) FROM (SELECT id_ordem_compra_gado FROM orvel_pec.lote_abate GROUP BY id_ordem_compra_gado, data "
     "HAVING count(*) > 1) x", nullptr, true},
    {"lots outside the demo period",
     "SELECT count(*) FROM orvel_pec.lote_abate WHERE data < '2026-10-01' OR data > '2026-11-30'", nullptr, false},
    {"lots not released for invoicing", "SELECT count(*) FROM orvel_pec.lote_abate WHERE data_liberacao_fat IS NULL", nullptr, true},
    {"orders bought by dead weight", "SELECT count(*) FROM orvel_pec.ordem_compra_gado WHERE peso_morto = 1", nullptr, true},
    {"orders bought by live weight", "SELECT count(*) FROM orvel_pec.ordem_compra_gado WHERE peso_morto = 0", nullptr, true},
    {"live-weight prices", "SELECT count(*) FROM orvel_pec.lote_abate_preco WHERE tipo_peso = 'V' AND peso > 0", nullptr, true},
    {"dead-weight prices", "SELECT count(*) FROM orvel_pec.lote_abate_preco WHERE tipo_peso = 'M' AND peso > 0", nullptr, true},
    {"price rows without weight", "SELECT count(*) FROM orvel_pec.lote_abate_preco WHERE peso = 0", nullptr, true},
    {"orders of companies buying by kilogram",
     "SELECT count(*) FROM orvel_pec.ordem_compra_gado o JOIN orvel_pec.parametro_ordem_compra_gado p "
     "ON p.codigo_empresa = o.codigo_empresa WHERE p.unidade_compra = 'KG'", nullptr, true},
    {"orders of companies buying by arroba",
     "SELECT count(*) FROM orvel_pec.ordem_compra_gado o JOIN orvel_pec.parametro_ordem_compra_gado p "
     "ON p.codigo_empresa = o.codigo_empresa WHERE p.unidade_compra <> 'KG'", nullptr, true},
    {"orders of a company without FUNDESA values",
     "SELECT count(*) FROM orvel_pec.ordem_compra_gado o WHERE NOT EXISTS "
     "(SELECT 1 FROM orvel_pec.fundesa_especie f WHERE f.codigo_empresa = o.codigo_empresa)", nullptr, true},
    {"producer invoices without items",
     "SELECT count(*) FROM orvel_pec.nota_fiscal_produtor n WHERE NOT EXISTS "
     "(SELECT 1 FROM orvel_pec.item_nota_fiscal_produtor i WHERE i.id_nota_fiscal_produtor = n.id_nota_fiscal_produtor)", nullptr, false},
    {"producer invoices with two items",
     "SELECT count(*) FROM (SELECT id_nota_fiscal_produtor FROM orvel_pec.item_nota_fiscal_produtor "
     "GROUP BY id_nota_fiscal_produtor HAVING count(*) > 1) x", nullptr, true},
    {"freight invoices covering two producer invoices",
     "SELECT count(*) FROM (SELECT sequencial_nota_entrada FROM orvel_mat.nota_entrada_documentos "
     "GROUP BY sequencial_nota_entrada HAVING count(*) > 1) x", nullptr, true},
    {"complementary freight invoices", "SELECT count(*) FROM orvel_mat.nota_entrada WHERE nota_complemento IS NOT NULL", nullptr, true},
    {"complements without an earlier invoice of the same carrier and series",
     "SELECT count(*) FROM orvel_mat.nota_entrada nec WHERE nec.nota_complemento IS NOT NULL AND NOT EXISTS "
     "(SELECT 1 FROM orvel_mat.nota_entrada ne WHERE ne.nota_entrada = nec.nota_complemento AND ne.serie = nec.serie_complemento "
     " AND ne.codigo_fornecedor = nec.codigo_fornecedor AND ne.nota_complemento IS NULL AND ne.nota_entrada < nec.nota_entrada)",
     nullptr, false},
    {"invoice numbers used twice by one carrier in one series",
     "SELECT count(*) FROM (SELECT codigo_fornecedor, serie, nota_entrada FROM orvel_mat.nota_entrada "
     "GROUP BY codigo_fornecedor, serie, nota_entrada HAVING count(*) > 1) x", nullptr, false},
    {"orders with released lots but no freight invoice",
     "SELECT count(*) FROM orvel_pec.ordem_compra_gado o WHERE EXISTS "
     "(SELECT 1 FROM orvel_pec.lote_abate l WHERE l.id_ordem_compra_gado = o.id_ordem_compra_gado AND l.data_liberacao_fat IS NOT NULL) "
     "AND NOT EXISTS (SELECT 1 FROM orvel_pec.nota_fiscal_produtor n JOIN orvel_mat.nota_entrada_documentos d "
     "ON d.id_nota_fiscal_produtor = n.id_nota_fiscal_produtor WHERE n.id_ordem_compra_gado = o.id_ordem_compra_gado)", nullptr, true},
    {"names with accents",
     "SELECT count(*) FROM orvel_ven.entidade WHERE nome LIKE '%ã%' OR nome LIKE '%ç%' OR nome LIKE '%é%' OR nome LIKE '%ô%'", nullptr, true},
    {"live-weight prices that disagree with the lot's animals",
     "SELECT count(*) FROM orvel_pec.lote_abate_preco lp JOIN orvel_pec.especie_gado e ON e.id_especie_gado = lp.id_especie_gado_nota "
     "WHERE lp.tipo_peso = 'V' AND lp.peso > 0 AND abs(lp.peso - peso_vivo_lote(lp.id_lote_abate, e.sexo)) > 0.01",
     "SELECT count(*) FROM orvel_pec.lote_abate_preco lp JOIN orvel_pec.especie_gado e ON e.id_especie_gado = lp.id_especie_gado_nota "
     "WHERE lp.tipo_peso = 'V' AND lp.peso > 0 AND abs(lp.peso - pkg_lote_abate.peso_vivo_lote(lp.id_lote_abate, e.sexo)) > 0.01",
     false},
    {"heads invoiced differ from heads bought",
     "SELECT count(*) FROM orvel_pec.ordem_compra_gado o WHERE "
     "(SELECT coalesce(sum(i.quantidade), 0) FROM orvel_pec.nota_fiscal_produtor n JOIN orvel_pec.item_nota_fiscal_produtor i "
     " ON i.id_nota_fiscal_produtor = n.id_nota_fiscal_produtor WHERE n.id_ordem_compra_gado = o.id_ordem_compra_gado) <> "
     "(SELECT coalesce(sum(lp.quantidade), 0) FROM orvel_pec.lote_abate l JOIN orvel_pec.lote_abate_preco lp "
     " ON lp.id_lote_abate = l.id_lote_abate WHERE l.id_ordem_compra_gado = o.id_ordem_compra_gado AND lp.peso > 0 "
     " AND lp.tipo_peso = CASE WHEN o.peso_morto = 1 THEN 'M' ELSE 'V' END)", nullptr, false},
};

// Every row of every demo table, as text, in key order.
QStringList dump(Conn &b) {
    // Walks the demo tables in DemoModel::tableOrder and turns each row into "table|cell|cell…".
    // Two databases built from the same seed must then yield equal lists.
    QStringList out;
    for (const char *name : erpdb::detail::DemoModel::tableOrder()) {
        const auto &def = erpdb::detail::table(name);
        QStringList order;
        // Sorts by every column position in turn. For three columns this gives "ORDER BY 1, 2, 3",
        // so the row order does not depend on insertion order or on the engine.
        for (size_t i = 1; i <= def.columns.size(); ++i) order << QString::number(i);
        const auto r = rows(b, QStringLiteral("SELECT * FROM %1 ORDER BY %2").arg(def.qualified(), order.join(QLatin1String(", "))));
        for (const auto &row : r) {
            QStringList cells{QString::fromLatin1(name)};
            for (const QVariant &v : row) {
                // Cells are normalised before comparison. Nulls become "null", doubles are fixed
                // to four decimals so SQLite and PostgreSQL floats print alike, blobs become hex,
                // and dates become ISO strings.
                if (v.isNull()) cells << QStringLiteral("null");
                else if (v.typeId() == QMetaType::Double) cells << QString::number(v.toDouble(), 'f', 4);
                else if (v.typeId() == QMetaType::QByteArray) cells << QString::fromLatin1(v.toByteArray().toHex());
                else if (v.typeId() == QMetaType::QDate) cells << v.toDate().toString(Qt::ISODate);
                else cells << v.toString();
            }
            out << cells.join(QLatin1Char('|'));
        }
    }
    return out;
}

// Each test gets its own ErpTarget, SQLite or PostgreSQL depending on the build. The test is
// skipped, with the target's own reason, when the target reports it is unavailable.
class Demo : public ::testing::Test {
protected:
    void SetUp() override {
        if (!t.available()) GTEST_SKIP() << t.skipReason().toStdString();
    }
    ErpTarget t;
};

TEST_F(Demo, CoversEverySituation) {
    // Builds 300 orders from seed 1 over the period that ends on kDemoUntil.
    const erpdb::DemoSummary s = erpdb::generateDemo(t.target(), 300, 1, kDemoUntil);
    EXPECT_EQ(s.companies, 4);
    EXPECT_EQ(s.productionLines, 9);
    EXPECT_EQ(s.orders, 300);
    EXPECT_GT(s.complementaryInvoices, 0);
    // For 300 orders the invoice count must lie strictly between 600 and 900.
    EXPECT_GT(s.freightInvoices, 2 * 300);  // about 2.5 per order
    EXPECT_LT(s.freightInvoices, 3 * 300);
    // The summary's first and last dates must fall inside the period computed for the same until
    // date.
    EXPECT_GE(s.first, erpdb::demoPeriodFirst(kDemoUntil));
    EXPECT_LE(s.last, erpdb::demoPeriodLast(kDemoUntil));
    EXPECT_FALSE(s.target.isEmpty());

    auto conn = openConn(t.target());
    for (const Probe &p : kProbes) {
        SCOPED_TRACE(p.situation);
        // sql() is given both texts and yields the one for the connection's dialect. value() reads
        // the single count.
        const qint64 n = value(*conn, sql(p.sqlite, p.postgres ? p.postgres : p.sqlite)).toLongLong();
        if (p.expectRows) {
            EXPECT_GT(n, 0);
        } else {
            EXPECT_EQ(n, 0);
        }
    }

    // Checks the stored rows against the summary, so the summary cannot report counts the tables
    // lack.
    EXPECT_EQ(value(*conn, QStringLiteral("SELECT count(*) FROM orvel_pec.ordem_compra_gado")).toLongLong(), 300);
    EXPECT_EQ(value(*conn, QStringLiteral("SELECT count(*) FROM orvel_mat.nota_entrada")).toLongLong(), s.freightInvoices);

    // logos are BMP files; exactly one company has none
    const auto logos = rows(*conn, QStringLiteral("SELECT codigo_empresa, logotipo FROM orvel_fis.empresa ORDER BY codigo_empresa"));
    int without = 0;
    for (const auto &r : logos) {
        if (r[1].isNull()) {
            ++without;
            continue;
        }
        QImage img;
        // Each non-null logo must decode as a BMP with a width above zero. The company code is
        // printed on failure.
        EXPECT_TRUE(img.loadFromData(r[1].toByteArray(), "BMP")) << "company " << r[0].toLongLong();
        EXPECT_GT(img.width(), 0);
    }
    EXPECT_EQ(without, 1);
}

// The period is the two months ending on the chosen day, and every company has lots on that day.
TEST_F(Demo, PeriodEndsOnTheChosenDay) {
    // In each case the first day is the until date moved back two months, plus one day. For
    // example, 2027-01-15 goes back to 2026-11-15, giving 2026-11-16.
    struct Case {
        QDate until, first;
    } const cases[] = {
        {QDate(2026, 11, 30), QDate(2026, 10, 1)},
        {QDate(2024, 3, 31), QDate(2024, 2, 1)},  // leap February
        {QDate(2027, 1, 15), QDate(2026, 11, 16)},  // across a year end
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.until.toString(Qt::ISODate).toStdString());
        // A new target for each case, because a target that already holds a demo is refused.
        ErpTarget target;
        EXPECT_EQ(erpdb::demoPeriodFirst(c.until), c.first);
        EXPECT_EQ(erpdb::demoPeriodLast(c.until), c.until);
        const erpdb::DemoSummary s = erpdb::generateDemo(target.target(), 40, 5, c.until);
        EXPECT_GE(s.first, c.first);
        EXPECT_EQ(s.last, c.until);
        auto conn = openConn(target.target());
        const QString day = c.until.toString(Qt::ISODate);
        // All four companies must have a lot dated on the until day itself, not just somewhere in
        // the period.
        EXPECT_EQ(value(*conn, QStringLiteral("SELECT count(DISTINCT o.codigo_empresa) FROM orvel_pec.lote_abate l JOIN "
                                              "orvel_pec.ordem_compra_gado o ON o.id_ordem_compra_gado = l.id_ordem_compra_gado "
                                              "WHERE l.data = '%1'").arg(day)).toLongLong(), 4);
        // No lot may fall before the first day or after the until day.
        EXPECT_EQ(value(*conn, QStringLiteral("SELECT count(*) FROM orvel_pec.lote_abate WHERE data < '%1' OR data > '%2'")
                                   .arg(c.first.toString(Qt::ISODate), day)).toLongLong(), 0);
    }
    // When no date is given, the period ends today.
    EXPECT_EQ(erpdb::demoPeriodLast(), QDate::currentDate());
}

// Equal seeds must give identical dumps, and seed 8 must differ from seed 7.
TEST_F(Demo, SameSeedSameRowsOtherSeedOtherRows) {
    ErpTarget second, third;
    erpdb::generateDemo(t.target(), 40, 7, kDemoUntil);
    erpdb::generateDemo(second.target(), 40, 7, kDemoUntil);
    erpdb::generateDemo(third.target(), 40, 8, kDemoUntil);
    auto a = openConn(t.target()), b = openConn(second.target()), c = openConn(third.target());
    const QStringList da = dump(*a);
    // More than 1000 rows ensures the equality compares real data, not a few nearly empty tables.
    EXPECT_GT(da.size(), 1000);
    EXPECT_EQ(da, dump(*b));
    EXPECT_NE(da, dump(*c));
}

#ifdef ERPDB_TEST_POSTGRES
// Built only for the PostgreSQL target. Both demos use seed 3 and the default period, and are
// generated within the same test, so the rows should agree across engines.
TEST_F(Demo, SameRowsAsSqlite) {
    QTemporaryDir dir;
    const QString sqliteTarget = dir.path() + QStringLiteral("/erp");
    erpdb::generateDemo(t.target(), 40, 3);
    erpdb::generateDemo(sqliteTarget, 40, 3);
    auto pg = openConn(t.target()), lite = openConn(sqliteTarget);
    const QStringList a = dump(*pg), b = dump(*lite);
    ASSERT_EQ(a.size(), b.size());
    // Compares row by row so a failure names the index of the first differing row.
    for (int i = 0; i < a.size(); ++i) ASSERT_EQ(a[i], b[i]) << "row " << i;
}
#endif

TEST_F(Demo, AFailedRunLeavesNothingBehind) {
    // A type of its own, so EXPECT_THROW proves the callback's exception passes through
    // generateDemo unchanged rather than turned into a db::Error.
    struct Stop : std::runtime_error {
        Stop() : std::runtime_error("stopped") {}
    };
    // The progress callback receives a step name and two counts. Throwing when the step reaches
    // orvel_pec.lote_abate_preco stops the run after some tables are already written.
    EXPECT_THROW(erpdb::generateDemo(t.target(), 50, 1, {},
                                     [](const QString &step, qint64, qint64) {
                                         if (step == QLatin1String("orvel_pec.lote_abate_preco")) throw Stop();
                                     }),
                 Stop);
    // On PostgreSQL, cleanup means both the table and the schema are gone; to_regclass and
    // to_regnamespace give null for names that do not exist.
    if (kPostgres) {
        auto conn = openConn(t.target());
        EXPECT_TRUE(value(*conn, QStringLiteral("SELECT to_regclass('orvel_pec.lote_abate')::text")).isNull());
        EXPECT_TRUE(value(*conn, QStringLiteral("SELECT to_regnamespace('orvel_pec')::text")).isNull());
    } else {
        // On SQLite the target directory must not exist, and the scratch area must hold no
        // temporary directory.
        EXPECT_FALSE(QFileInfo::exists(t.target()));
        EXPECT_TRUE(QDir(t.scratch()).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden)) << "no temporary directory left";
    }
    // and the target is still usable afterwards
    EXPECT_EQ(erpdb::generateDemo(t.target(), 5, 1).orders, 5);
}

// A target that already holds a demo is refused with an error naming it, and its data stays as it
// was.
TEST_F(Demo, RefusesADatabaseThatHoldsData) {
    erpdb::generateDemo(t.target(), 10, 1);
    auto conn = openConn(t.target());
    const QString count = QStringLiteral("SELECT count(*) FROM orvel_mat.nota_entrada");
    // The invoice count is taken before the refused run, to be compared after it.
    const qint64 before = value(*conn, count).toLongLong();
    try {
        erpdb::generateDemo(t.target(), 10, 2);
        FAIL() << "a second demo must be refused";
    } catch (const db::Error &e) {
        // The error names the PostgreSQL database name or the SQLite directory path, depending on
        // the target.
        EXPECT_TRUE(e.message().contains(kPostgres ? t.pg()->name() : t.target())) << e.message().toStdString();
    }
    // Reopens the connection before counting again.
    conn = openConn(t.target());
    EXPECT_EQ(value(*conn, count).toLongLong(), before);
}

#ifndef ERPDB_TEST_POSTGRES
// Built only for the SQLite target.
TEST_F(Demo, SqliteTargets) {
    // an existing empty directory is filled
    QDir(t.scratch()).mkdir(QStringLiteral("empty"));
    // An existing empty directory is accepted as a target, and the database files are written
    // inside it.
    EXPECT_NO_THROW(erpdb::generateDemo(t.scratch() + QStringLiteral("/empty"), 3, 1));
    EXPECT_TRUE(QFileInfo::exists(t.scratch() + QStringLiteral("/empty/orvel_pec.db")));

    // missing parent: refused, nothing created
    const QString orphan = t.scratch() + QStringLiteral("/no/such/parent/erp");
    try {
        // Several directory levels above the target are missing. The refusal must name the path,
        // and none of those levels may be created.
        erpdb::generateDemo(orphan, 3, 1);
        FAIL();
    } catch (const db::Error &e) {
        EXPECT_TRUE(e.message().contains(orphan)) << e.message().toStdString();
    }
    EXPECT_FALSE(QFileInfo::exists(t.scratch() + QStringLiteral("/no")));

    // the same for an empty schema
    EXPECT_THROW(erpdb::createSchema(orphan), db::Error);
    // createSchema follows the same rule: an error, and no directory created.
    EXPECT_FALSE(QFileInfo::exists(t.scratch() + QStringLiteral("/no")));
}

// Changes FREIGHT_DEMO_DB and XDG_DATA_HOME and restores both at the end. isNull tells an unset
// variable apart from one set to an empty value.
TEST_F(Demo, DefaultDemoDatabase) {
    const QByteArray savedDemo = qgetenv("FREIGHT_DEMO_DB"), savedXdg = qgetenv("XDG_DATA_HOME");
    // The variable points at a path that does not exist yet. The first call builds a demo there
    // with kDefaultDemoOrders orders and returns that path.
    qputenv("FREIGHT_DEMO_DB", QFile::encodeName(t.scratch() + QStringLiteral("/named")));
    EXPECT_EQ(erpdb::defaultDemoDatabase(), t.scratch() + QStringLiteral("/named"));
    {
        auto conn = openConn(t.scratch() + QStringLiteral("/named"));
        EXPECT_EQ(value(*conn, QStringLiteral("SELECT count(*) FROM orvel_pec.ordem_compra_gado")).toLongLong(), erpdb::kDefaultDemoOrders);
        // Deletes one order, so that a later rebuild would show up as a restored count.
        exec(*conn, QStringLiteral("DELETE FROM orvel_pec.ordem_compra_gado WHERE id_ordem_compra_gado = 1"));
    }
    // The second call must reuse the existing demo, so the count stays one below the default.
    erpdb::defaultDemoDatabase();  // exists: left as it is
    {
        auto conn = openConn(t.scratch() + QStringLiteral("/named"));
        EXPECT_EQ(value(*conn, QStringLiteral("SELECT count(*) FROM orvel_pec.ordem_compra_gado")).toLongLong(), erpdb::kDefaultDemoOrders - 1);
    }

    // A demo made before demos were marked is still ours: used while current, rebuilt (and then
    // marked) once it ends before today.
    {
        const QString legacy = t.scratch() + QStringLiteral("/legacy");
        // A demo whose period ended three days ago counts as stale.
        erpdb::generateDemo(legacy, 40, erpdb::kDefaultDemoSeed, QDate::currentDate().addDays(-3));
        {
            auto conn = openConn(legacy);
            // Clearing application_id removes the mark from orvel_pec, making this look like a
            // demo made before demos were marked.
            exec(*conn, QStringLiteral("PRAGMA orvel_pec.application_id = 0"));
        }
        qputenv("FREIGHT_DEMO_DB", QFile::encodeName(legacy));
        // The same path is handed out, but the database was rebuilt with the default size and now
        // carries a non-zero mark.
        EXPECT_EQ(erpdb::defaultDemoDatabase(), legacy);
        auto conn = openConn(legacy);
        EXPECT_EQ(value(*conn, QStringLiteral("SELECT count(*) FROM orvel_pec.ordem_compra_gado")).toLongLong(), erpdb::kDefaultDemoOrders);
        EXPECT_NE(value(*conn, QStringLiteral("PRAGMA orvel_pec.application_id")).toLongLong(), 0);
    }

    // Not a demo of ours: an ERP database made by `db init`, and one filled by hand with rows that
    // end long ago. Neither is rebuilt, replaced or handed out; the refusal names the variable.
    for (const bool withRows : {false, true}) {
        SCOPED_TRACE(withRows);
        // One schema-only database and one with a single hand-written row. Neither carries the
        // demo mark.
        const QString other = t.scratch() + (withRows ? QStringLiteral("/filled") : QStringLiteral("/empty"));
        QDir().mkpath(other);
        erpdb::createSchema(other);
        if (withRows) {
            auto conn = openConn(other);
            // A lot dated 2001-01-01, far outside any current demo period.
            exec(*conn, QStringLiteral("INSERT INTO orvel_pec.lote_abate (id_lote_abate, data) VALUES (1, '2001-01-01')"));
        }
        // The directory listing and the file's modification time are both recorded to prove the
        // refused call touched nothing.
        const QStringList before = QDir(other).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
        const QDateTime modified = QFileInfo(other + QStringLiteral("/orvel_pec.db")).lastModified();
        qputenv("FREIGHT_DEMO_DB", QFile::encodeName(other));
        try {
            erpdb::defaultDemoDatabase();
            ADD_FAILURE() << "accepted " << other.toStdString();
        } catch (const db::Error &e) {
            // The message starts with the variable name and its path, and must stay on one line.
            EXPECT_TRUE(e.message().startsWith(QStringLiteral("FREIGHT_DEMO_DB (%1) holds a database that is not a demo").arg(other)))
                << e.message().toStdString();
            EXPECT_FALSE(e.message().contains(QLatin1Char('\n')));
        }
        EXPECT_EQ(QDir(other).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), before);
        EXPECT_EQ(QFileInfo(other + QStringLiteral("/orvel_pec.db")).lastModified(), modified);
        // Entries whose names start with "." in the scratch area would be a hidden sibling left by
        // an attempted rebuild.
        EXPECT_EQ(QDir(t.scratch()).entryList(QStringList{QStringLiteral(".*")}, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                  QStringList{}) << "no sibling left behind";
    }
    // A PostgreSQL connection string in the variable is refused with db::Error as well.
    qputenv("FREIGHT_DEMO_DB", "postgresql://somewhere/erp");
    EXPECT_THROW(erpdb::defaultDemoDatabase(), db::Error);

    qunsetenv("FREIGHT_DEMO_DB");
    // With FREIGHT_DEMO_DB unset, the demo goes to freight/demo-db under XDG_DATA_HOME, and it is
    // built there.
    qputenv("XDG_DATA_HOME", QFile::encodeName(t.scratch() + QStringLiteral("/xdg")));
    EXPECT_EQ(erpdb::defaultDemoDatabase(), t.scratch() + QStringLiteral("/xdg/freight/demo-db"));
    EXPECT_TRUE(QFileInfo::exists(t.scratch() + QStringLiteral("/xdg/freight/demo-db/orvel_fis.db")));

    if (savedDemo.isNull()) qunsetenv("FREIGHT_DEMO_DB");
    else qputenv("FREIGHT_DEMO_DB", savedDemo);
    if (savedXdg.isNull()) qunsetenv("XDG_DATA_HOME");
    else qputenv("XDG_DATA_HOME", savedXdg);
}
#endif

}  // namespace
