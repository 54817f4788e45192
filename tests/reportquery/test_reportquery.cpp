// The freight statement's queries on SQLite and PostgreSQL: one fixture loaded into both, the
// same rows required from both, and those rows checked against values worked out by hand.

#include <gtest/gtest.h>

#include "TestRun.h"

#include <QCoreApplication>
#include <QDate>
#include <QFile>
#include <QTemporaryDir>
#include <QVariant>
#include <cmath>
#include <iostream>
#include <memory>
#include <optional>
#include <vector>

#include "ReportQueryRows.h"
#include "erpdb/ErpDb.h"
#include "pg/PgTestDb.h"

namespace {

using namespace rqtest;

QStringList fixtureStatements() {
    QFile f(QStringLiteral(FREIGHT_SOURCE_DIR "/tests/reportquery/fixture.sql"));
    if (!f.open(QIODevice::ReadOnly)) throw std::runtime_error("cannot read fixture.sql");
    QStringList out;
    QString current;
    for (const QString &line : QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'))) {
        const QString t = line.trimmed();
        if (t.isEmpty() || t.startsWith(QLatin1String("--"))) continue;
        current += line + QLatin1Char('\n');
        if (t.endsWith(QLatin1Char(';'))) {
            current.chop(2);  // ";\n"
            out << current;
            current.clear();
        }
    }
    return out;
}

// ---- expected report rows ----

// Purchase columns 3..14 of an order's first line.
struct Purchase {
    QVariant codigoFornecedor, nomeFornecedor, codigoAssessor, nomeAssessor, tipoFrete;
    QVariant quantidade, pesoVivo, pesoCarcaca, bruto, funrural, fundesa, liquido;
};
// Freight columns 15..25.
struct Freight {
    QVariant nota, especie, serie, transportador, nomeTransportador, origem, cidade, modalidade, valor,
        cabecas, complemento;
};

Row line(const QDate &date, int ordem, const std::optional<Purchase> &p, const Freight &f) {
    Row r{date, ordem};
    if (p) {
        r.insert(r.end(), {p->codigoFornecedor, p->nomeFornecedor, p->codigoAssessor, p->nomeAssessor, p->tipoFrete,
                           p->quantidade, p->pesoVivo, p->pesoCarcaca, p->bruto, p->funrural, p->fundesa, p->liquido});
    } else {
        r.insert(r.end(), 12, Null);
    }
    r.insert(r.end(), {f.nota, f.especie, f.serie, f.transportador, f.nomeTransportador, f.origem, f.cidade,
                       f.modalidade, f.valor, f.cabecas, f.complemento});
    return r;
}

QString s(const char *utf8) { return QString::fromUtf8(utf8); }

// Order 1, live weight, company 1 by kilogram: oxen 10 x 4800 kg x 10.00 = 48000 (the dead-weight
// price is ignored), cows 5 x 1900 kg x 9.00 = 17100; FUNRURAL 1.5 %: 720.00 + 256.50; FUNDESA
// 10 oxen x 2.00, no value for cows; weights from the animals of lot 11.
const Purchase kOrder1{1001, s("João Criador"), 1003, s("Pedro Assessor"), s("C"),
                       15, 1400, 750, 65100.0, 976.50, 20.0, 64103.50};
// Order 2, dead weight, lots of 10 and 12 March: each lot 10.03 kg x 10.00 = 100.30, FUNRURAL
// 1.5045 rounded per lot to 1.50 (3.00, not 3.01); FUNDESA 4 x 2 + 3 x 2; lot 22 has no animals.
const Purchase kOrder2{1002, s("Maria Pecuária"), Null, Null, s("F"), 7, 350, 180, 200.60, 3.00, 14.0, 183.60};
// Order 2 when only 12 March is in the period.
const Purchase kOrder2Day12{1002, s("Maria Pecuária"), Null, Null, s("F"), 3, Null, Null, 100.30, 1.50, 6.0, 92.80};
// Order 6, company 2 by arroba: 300.00 x 900 kg / 15 = 18000; FUNRURAL 2 %; FUNDESA 2 x 1.50.
const Purchase kOrder6{1001, s("João Criador"), Null, Null, s("F"), 2, 905, 490, 18000.0, 360.0, 3.0, 17637.0};
// Order 8, cows only: 2 x 760 kg x 8.00 = 6080, FUNRURAL 91.20, no FUNDESA value at all gives 0;
// weights of the lot's female animal only.
const Purchase kOrder8{1002, s("Maria Pecuária"), Null, Null, s("C"), 2, 380, 200, 6080.0, 91.20, 0.0, 5988.80};

const Freight kNota480{480, s("CTE"), s("1"), 5002, s("Transportes Lento Ltda"), 2, s("Pelotas - RS"), 2, 900.0, 15, Null};
// Complement of 480: sorts under it, before 500.
const Freight kNota520{520, s("CTE"), s("1"), 5002, s("Transportes Lento Ltda"), 2, s("Pelotas - RS"), 2, 80.0, Null, 480};
const Freight kNota500{500, s("CTE"), s("1"), 5001, s("Transportes Rápido Ltda"), 1, s("Porto Alegre - RS"), 1, 1500.0, 15, Null};
const Freight kNota600{600, s("CTE"), s("2"), 5001, s("Transportes Rápido Ltda"), 2, s("Pelotas - RS"), 1, 700.0, 7, Null};
// Complement of 600: its own number, mode and value; origin of the invoice it complements.
const Freight kNota601{601, s("CTE"), s("2"), 5001, s("Transportes Rápido Ltda"), 2, s("Pelotas - RS"), 3, 50.0, Null, 600};
const Freight kNota900{900, s("CTE"), s("4"), 5001, s("Transportes Rápido Ltda"), 1, s("Porto Alegre - RS"), 1, 200.0, 2, Null};
// 800 covers two producer invoices of order 6 (2 and 1 heads): a line for each, the first one
// with the purchase columns.
const Freight kNota800{800, s("CTE"), s("3"), 5002, s("Transportes Lento Ltda"), 1, s("Porto Alegre - RS"), 1, 400.0, 2, Null};
const Freight kNota800Second{800, s("CTE"), s("3"), 5002, s("Transportes Lento Ltda"), 1, s("Porto Alegre - RS"), 1, 400.0, 1, Null};

const QDate d5{2024, 3, 5}, d10{2024, 3, 10}, d12{2024, 3, 12}, d20{2024, 3, 20}, d31{2024, 3, 31};

class ReportQueryTest : public BackendsTest<ReportQueryTest> {
protected:
    static void SetUpTestSuite() {
        openBackends(QStringLiteral("rq_"));
        const QStringList fixture = fixtureStatements();
        for (Backend &b : s_backends) {
            for (const QString &st : fixture) b.exec(st);
            // The connection's user may work with companies 1 and 2 only.
            const QString user = b.scalar(b.driver == db::Driver::SQLite ? QStringLiteral("select db_user()")
                                                                         : QStringLiteral("select current_user")).toString();
            for (int company : {1, 2})
                b.exec(QStringLiteral("insert into orvel.permissao_empresa (usuario, codigo_empresa) values (:u, :c)"),
                       {user, company});
        }
    }

    // Runs the report on every backend; requires the same rows from all and returns SQLite's.
    Result relatorio(const Filters &f, const std::string &what) {
        const Result a = runRelatorio(s_backends[0], f);
        for (size_t i = 1; i < s_backends.size(); ++i) {
            const Result b = runRelatorio(s_backends[i], f);
            EXPECT_EQ(a.columns, b.columns) << what;
            expectSameRows(b.rows, a.rows, a.columns, what + " (" + s_backends[i].label.toStdString() + " against SQLite)");
        }
        return a;
    }

    static void setCompany(Backend &b, int company) {
        b.scalar(b.driver == db::Driver::SQLite ? QStringLiteral("select set_empresa(:c)")
                                                : QStringLiteral("select pkg_orvel.set_empresa(:c)"),
                 {company});
    }
};

TEST_F(ReportQueryTest, ColumnsAreTheStatementsTwentyFiveInOrderWithDatesTypedAsDates) {
    ASSERT_EQ(relatorioColumnNames().size(), 25);
    for (Backend &b : s_backends) {
        const Result r = runRelatorio(b, Filters{});
        EXPECT_EQ(r.columns, relatorioColumnNames()) << b.label.toStdString();
        ASSERT_FALSE(r.rows.empty());
        EXPECT_EQ(r.types[0], db::FieldType::Date) << b.label.toStdString();
        EXPECT_EQ(r.rows[0][0].typeId(), QMetaType::QDate) << b.label.toStdString();
    }
}

struct ReportCase {
    const char *name;
    Filters filters;
    Rows expected;
};

TEST_F(ReportQueryTest, BothBackendsGiveTheRowsWorkedOutByHand) {
    Filters all;
    Filters carrier5002 = all;    carrier5002.transportador = 5002;
    Filters carrier5001 = all;    carrier5001.transportador = 5001;
    Filters city1 = all;          city1.cidade = 1;
    Filters city2 = all;          city2.cidade = 2;
    Filters owner1002 = all;      owner1002.fornecedor = 1002;
    Filters owner1001 = all;      owner1001.fornecedor = 1001;
    Filters owner9999 = all;      owner9999.fornecedor = 9999;
    Filters line20 = all;         line20.linha = 20;
    Filters line0 = all;          line0.linha = 0;
    Filters day12 = all;          day12.first = day12.last = d12;
    Filters firstWeek = all;      firstWeek.last = QDate(2024, 3, 9);
    Filters owner1001Carrier5001 = all; owner1001Carrier5001.fornecedor = 1001; owner1001Carrier5001.transportador = 5001;

    const Row o1480 = line(d5, 1, kOrder1, kNota480), o1520 = line(d5, 1, {}, kNota520),
              o1500 = line(d5, 1, {}, kNota500), o2600 = line(d10, 2, kOrder2, kNota600),
              o2601 = line(d10, 2, {}, kNota601), o2601d12 = line(d12, 2, {}, kNota601),
              o8900 = line(d20, 8, kOrder8, kNota900);
    const std::vector<ReportCase> cases = {
        // Orders 3 (no freight invoice), 4 (lot not released), 5 (after the period), 6 (other
        // line) and 7 (not 'P') give no line; 601 is listed once per slaughter day of order 2.
        {"all filters 0", all, {o1480, o1520, o1500, o2600, o2601, o2601d12, o8900}},
        {"carrier 5002", carrier5002, {o1480, o1520}},
        // Without 480 the purchase columns move to 500.
        {"carrier 5001", carrier5001,
         {line(d5, 1, kOrder1, kNota500), o2600, o2601, o2601d12, o8900}},
        // The city is the complemented invoice's: 601 (itself from city 1) follows 600 to city 2.
        {"city 1", city1, {line(d5, 1, kOrder1, kNota500), o8900}},
        {"city 2", city2, {o1480, o1520, o2600, o2601, o2601d12}},
        {"owner 1002", owner1002, {o2600, o2601, o2601d12, o8900}},
        {"owner 1001", owner1001, {o1480, o1520, o1500}},
        {"owner 1001 and carrier 5001", owner1001Carrier5001, {line(d5, 1, kOrder1, kNota500)}},
        {"unknown owner", owner9999, {}},
        {"line 20, arroba company, lot on the last day", line20,
         {line(d31, 6, kOrder6, kNota800), line(d31, 6, {}, kNota800Second)}},
        {"line 0 matches nothing", line0, {}},
        {"single day", day12, {line(d12, 2, kOrder2Day12, kNota600), o2601d12}},
        {"first week", firstWeek, {o1480, o1520, o1500}},
    };
    for (const ReportCase &c : cases) {
        const Result r = relatorio(c.filters, c.name);
        expectSameRows(r.rows, c.expected, relatorioColumnNames(), c.name);
        // Read in slices (one lot each, or growing from one lot to two), the rows stay the same,
        // also where an order's lots fall in different slices (order 2: days 10 and 12), and
        // where a slice holds so many of the lots that it is planned apart (large from 1 lot).
        struct Slicing { int first, most, large; };
        for (Backend &b : s_backends) {
            for (const auto &[firstLots, mostLots, largeLots] :
                 {Slicing{1, 1, 4096}, Slicing{1, 2, 4096}, Slicing{64, 16384, 4096}, Slicing{1, 4, 1}, Slicing{64, 64, 1}}) {
                const std::string what = std::string(c.name) + ", " + b.label.toStdString() + ", slices of " +
                                         std::to_string(firstLots) + " to " + std::to_string(mostLots) +
                                         " lots, large from " + std::to_string(largeLots);
                expectSameRows(runRelatorioSliced(b, c.filters, firstLots, mostLots, nullptr, largeLots), c.expected,
                               relatorioColumnNames(), what);
            }
        }
    }
    // One statement per lot: the slices did split the period.
    for (Backend &b : s_backends) {
        int slices = 0;
        runRelatorioSliced(b, all, 1, 1, &slices);
        EXPECT_GE(slices, 8) << b.label.toStdString();
    }
}

TEST_F(ReportQueryTest, ProductionLinesListTheCurrentCompanysLinesFirst) {
    const QStringList columns{QStringLiteral("id_linha_producao"), QStringLiteral("codigo_empresa"),
                              QStringLiteral("razao_social"), QStringLiteral("descricao"),
                              QStringLiteral("campo_ordem")};
    // Inactive (11), not slaughter (12) and not permitted (30) lines never appear.
    const Row l10{10, 1, s("Frigorífico Um"), s("Bovinos Um")};
    const Row l13{13, 1, s("Frigorífico Um"), s("Abate Um")};
    const Row l20{20, 2, s("Frigorífico Dois"), s("Linha Zeta")};
    auto with = [](Row r, int order) { r.push_back(order); return r; };
    struct Case {
        int company;
        Rows expected;
    };
    const std::vector<Case> cases = {
        {2, {with(l20, 1), with(l13, 2), with(l10, 2)}},
        {1, {with(l13, 1), with(l10, 1), with(l20, 2)}},
    };
    for (const Case &c : cases) {
        for (Backend &b : s_backends) {
            setCompany(b, c.company);
            const Result r = runLinhaProducao(b);
            const std::string what = b.label.toStdString() + ", company " + std::to_string(c.company);
            EXPECT_EQ(r.columns, columns) << what;
            expectSameRows(r.rows, c.expected, columns, what);
        }
    }
}

}  // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return freight_test::runAllTests();
}
