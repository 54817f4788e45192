// The freight statement's report query against the statement it replaced, on small random ERP
// databases full of awkward cases, on SQLite and PostgreSQL: the same rows in the same order.
// A failing case names its seed; FREIGHT_DIFF_SEED=<n> replays that seed alone (<first>-<last>:
// a range of them) and FREIGHT_DIFF_DUMP=<file> writes the data of the last one as SQL.

#include <gtest/gtest.h>

#include "TestRun.h"

#include <QCoreApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <algorithm>
#include <iostream>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <sstream>
#include <tuple>

#include "ReportQueryRows.h"
#include "erpdb/ErpDb.h"
#include "pg/PgTestDb.h"
#include "yardstick/YardstickStatement.h"

namespace {

using namespace rqtest;

// Result columns by position.
constexpr int kDate = 0, kOrder = 1, kFirstF = 2, kLastF = 13, kNota = 14, kComplemento = 24;

// ---- literals and multi-row inserts, the same text for both backends ----

QString lit(int v) { return QString::number(v); }
QString lit(double v) { return QString::number(v, 'f', 3); }
QString lit(const char *text) { return QLatin1Char('\'') + QString::fromUtf8(text) + QLatin1Char('\''); }
QString lit(const QString &text) { return QLatin1Char('\'') + text + QLatin1Char('\''); }
QString lit(const QDate &d) { return QLatin1Char('\'') + d.toString(Qt::ISODate) + QLatin1Char('\''); }
template <typename T>
QString lit(const std::optional<T> &v) { return v ? lit(*v) : QStringLiteral("null"); }

class Inserts {
public:
    void add(const char *table, const char *columns, const QStringList &values) {
        auto &t = m_tables[table];
        t.first = QString::fromLatin1(columns);
        t.second << QLatin1Char('(') + values.join(QLatin1String(", ")) + QLatin1Char(')');
    }
    QStringList statements() const {
        QStringList out;
        for (const auto &[table, t] : m_tables)
            out << QStringLiteral("insert into %1 (%2) values\n%3")
                       .arg(QString::fromLatin1(table), t.first, t.second.join(QLatin1String(",\n")));
        return out;
    }

private:
    std::map<std::string, std::pair<QString, QStringList>> m_tables;
};

const char *const kFilledTables[] = {
    "orvel_fis.empresa", "orvel_pcp.linha_producao", "orvel_pec.parametros", "orvel_pec.parametro_ordem_compra_gado",
    "orvel_pec.fundesa_especie", "orvel_pec.especie_gado", "orvel_pec.tipificacao_gado", "orvel_ven.entidade",
    "orvel_mat.fornecedor", "orvel_fin.cidade", "orvel_pec.ordem_compra_gado", "orvel_pec.lote_abate",
    "orvel_pec.lote_abate_preco", "orvel_pec.animal_lote_abate", "orvel_pec.nota_fiscal_produtor",
    "orvel_pec.item_nota_fiscal_produtor", "orvel_mat.nota_entrada", "orvel_mat.nota_entrada_documentos"};

// Rows of one order that the replaced statement's sort and numbering cannot tell apart: one
// producer invoice of the order carrying two freight lines with the same invoice number and
// the same complemented number (two carriers' invoice 120, or two complements numbered 131 of
// one invoice).
struct TieKey {
    qint64 order, nota, coalesced;
    bool operator<(const TieKey &o) const { return std::tie(order, nota, coalesced) < std::tie(o.order, o.nota, o.coalesced); }
};

struct Data {
    QStringList statements;
    std::set<TieKey> ties;
    std::vector<int> ownerCodes, carriers, cities;
    std::vector<QDate> lotDates;
};

// ---- the generator ----

class Generator {
public:
    explicit Generator(unsigned seed) : m_rng(seed) {}

    Data make() {
        Data d;
        Inserts in;
        reference(in);
        purchases(in, d);
        freight(in, d);
        d.statements = in.statements();
        return d;
    }

private:
    struct Freight {
        int seq, number;
        QString serie;
        int carrier;
        std::optional<int> complemento;
        std::optional<QString> serieComplemento;
    };

    int uniform(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(m_rng); }
    bool chance(double p) { return std::uniform_real_distribution<double>(0, 1)(m_rng) < p; }
    double amount(double lo, double hi, int decimals) {
        const double f = std::pow(10.0, decimals);
        return std::round(std::uniform_real_distribution<double>(lo, hi)(m_rng) * f) / f;
    }
    template <typename T>
    T pick(const std::vector<T> &v) { return v[size_t(uniform(0, int(v.size()) - 1))]; }

    void reference(Inserts &in) {
        for (int c = 1; c <= 4; ++c) {
            in.add("orvel_fis.empresa", "codigo_empresa, razao_social", {lit(c), lit(QStringLiteral("Empresa %1").arg(c))});
            in.add("orvel_pcp.linha_producao", "id_linha_producao, codigo_empresa, descricao, ativa, tipo_processo",
                   {lit(c * 10), lit(c), lit(QStringLiteral("Linha %1").arg(c)), lit(1), lit("M")});
            // Company 3 has no FUNRURAL rate, company 4 no parameter row at all.
            m_rate[c] = c == 1 ? pick(std::vector<double>{1.5, 2.0, 2.5, 0.5}) : amount(0.5, 2.5, 1);
            if (c < 4)
                in.add("orvel_pec.parametros", "codigo_empresa, aliquota_funrural",
                       {lit(c), c == 3 ? QStringLiteral("null") : lit(m_rate[c])});
            // Anything but 'KG' buys by arroba.
            static const char *const units[] = {"KG", "AR", "KG", "kg"};
            const char *unit = chance(0.5) ? units[c - 1] : units[uniform(0, 3)];
            m_byKilogram[c] = qstrcmp(unit, "KG") == 0;
            in.add("orvel_pec.parametro_ordem_compra_gado", "codigo_empresa, unidade_compra", {lit(c), lit(unit)});
            for (int e = 1; e <= 5; ++e)
                if (chance(0.6))
                    in.add("orvel_pec.fundesa_especie", "codigo_empresa, id_especie_gado, valor_cabeca",
                           {lit(c), lit(e), lit(pick(std::vector<double>{0.0, 0.35, 1.5, 2.0}))});
        }
        // Two male and two female species, one more male one: species sharing a sex.
        static const char *const species[][2] = {{"Boi", "M"}, {"Vaca", "F"}, {"Novilho", "M"}, {"Novilha", "F"}, {"Touro", "M"}};
        for (int e = 1; e <= 5; ++e)
            in.add("orvel_pec.especie_gado", "id_especie_gado, descricao, sexo", {lit(e), lit(species[e - 1][0]), lit(species[e - 1][1])});
        for (int t = 1; t <= 3; ++t)
            in.add("orvel_pec.tipificacao_gado", "id_tipificacao_gado, descricao", {lit(t), lit(QStringLiteral("Tipo %1").arg(t))});
        static const char *const owners[] = {"João Criador", "Maria Pecuária", "Ana Fazenda", "José Campo", "Lúcia Gado", "Rui Estância"};
        for (int i = 0; i < 6; ++i)
            in.add("orvel_ven.entidade", "id_entidade, codigo_entidade, nome", {lit(101 + i), lit(1001 + i), lit(owners[i])});
        for (int i = 0; i < 3; ++i)
            in.add("orvel_ven.entidade", "id_entidade, codigo_entidade, nome",
                   {lit(111 + i), lit(1101 + i), lit(QStringLiteral("Assessor %1").arg(i + 1))});
        for (int i = 0; i < 4; ++i) {
            in.add("orvel_ven.entidade", "id_entidade, codigo_entidade, nome",
                   {lit(201 + i), lit(5001 + i), lit(QStringLiteral("Transportes %1").arg(i + 1))});
            in.add("orvel_mat.fornecedor", "codigo_fornecedor, razao_social",
                   {lit(5001 + i), lit(QStringLiteral("Transportes %1 Ltda").arg(i + 1))});
        }
        static const char *const cities[][2] = {{"Porto Alegre", "RS"}, {"Pelotas", "RS"}, {"Bagé", "RS"}, {"Lages", "SC"}};
        for (int i = 0; i < 4; ++i)
            in.add("orvel_fin.cidade", "id_cidade, descricao, uf", {lit(i + 1), lit(cities[i][0]), lit(cities[i][1])});
    }

    void purchases(Inserts &in, Data &d) {
        const int orders = uniform(20, 80);
        std::set<int> used;
        int lotId = 0, priceId = 0, animalId = 0, itemId = 0;
        for (int i = 0; i < orders; ++i) {
            int id;
            do id = uniform(1, 500);
            while (!used.insert(id).second);  // ids not in date order
            const int company = chance(0.6) ? 1 : uniform(2, 4);
            const int line = chance(0.9) ? company * 10 : uniform(1, 4) * 10;
            const int owner = uniform(0, 5);
            std::optional<int> agent;
            if (chance(0.5)) agent = 111 + uniform(0, 2);
            else if (chance(0.2)) agent = 101 + uniform(0, 5);
            else if (chance(0.1)) agent = 199;  // no such party: shown as no agent
            const bool dead = chance(0.5);
            std::optional<QString> freightType;
            if (!chance(0.1)) freightType = chance(0.5) ? QStringLiteral("C") : QStringLiteral("F");
            in.add("orvel_pec.ordem_compra_gado",
                   "id_ordem_compra_gado, codigo_empresa, id_linha_producao, id_entidade_proprietario, "
                   "id_entidade_acessor, tipo_abate, peso_morto, tipo_frete",
                   {lit(id), lit(company), lit(line), lit(chance(0.02) ? 198 : 101 + owner), lit(agent), lit(chance(0.9) ? "P" : "R"),
                    chance(0.05) ? QStringLiteral("null") : lit(dead ? 1 : 0), lit(freightType)});
            m_ownerCodes.push_back(1001 + owner);

            // Lots around the period of 1 to 31 March 2024, on one or several days.
            const QDate start = QDate(2024, 2, 26).addDays(uniform(0, 38));
            const int lots = pick(std::vector<int>{0, 1, 1, 1, 2, 2, 3, 4});
            for (int l = 0; l < lots; ++l) {
                const int lot = ++lotId * 7 % 1009;  // ids not in order either
                const QDate day = start.addDays(uniform(0, 3));
                d.lotDates.push_back(day);
                std::optional<QDate> released;
                if (chance(0.85)) released = day.addDays(1);
                in.add("orvel_pec.lote_abate", "id_lote_abate, id_ordem_compra_gado, data, sequencia, data_liberacao_fat",
                       {lit(lot), chance(0.02) ? QStringLiteral("null") : lit(id), lit(day), lit(l + 1), lit(released)});
                // Several prices per species (typifications), some of the other weight type,
                // some weighing 0; a lot may have none.
                const int prices = pick(std::vector<int>{0, 1, 2, 2, 3, 4});
                for (int p = 0; p < prices; ++p) {
                    const bool ownType = chance(0.75);
                    double net = amount(50, 5000, 2), price = amount(5, 320, 2);
                    // Now and then a FUNRURAL of exactly half a cent, for the rounding.
                    const double rate = m_rate[company];
                    if (company < 3 && m_byKilogram[company] && (rate == 2.0 || rate == 2.5 || rate == 0.5) && chance(0.15)) {
                        net = 1;
                        price = 100 / rate * uniform(1, 30) + 0.5 / rate;
                    }
                    in.add("orvel_pec.lote_abate_preco",
                           "id_lote_abate_preco, id_lote_abate, id_tipificacao_gado, id_especie_gado_nota, tipo_peso, "
                           "quantidade, peso, peso_liquido, valor_unitario",
                           {lit(++priceId), lit(lot), lit(chance(0.03) ? 4 : uniform(1, 3)),
                            lit(chance(0.6) ? uniform(1, 2) : uniform(1, chance(0.03) ? 6 : 5)),
                            lit((dead == ownType) ? "M" : "V"), lit(uniform(1, 12)),
                            chance(0.1) ? lit(0) : lit(amount(100, 5000, 1)), lit(net), lit(price)});
                }
                const int animals = pick(std::vector<int>{0, 0, 1, 2, 3, 5});
                for (int a = 0; a < animals; ++a) {
                    std::optional<QString> sex;
                    if (!chance(0.05)) sex = chance(0.5) ? QStringLiteral("M") : QStringLiteral("F");
                    std::optional<double> live, carcass;
                    if (!chance(0.1)) live = amount(200, 700, 1);
                    if (!chance(0.1)) carcass = amount(100, 400, 1);
                    in.add("orvel_pec.animal_lote_abate", "id_animal, id_lote_abate, sexo, peso_vivo, peso_carcaca",
                           {lit(++animalId), lit(lot), lit(sex), lit(live), lit(carcass)});
                }
            }
            // Producer invoices, with and without items.
            const int invoices = pick(std::vector<int>{0, 1, 1, 2, 3});
            for (int n = 0; n < invoices; ++n) {
                const int npr = 1000 + int(m_producer.size());
                m_producer.push_back(id);
                m_orderProducer[id].push_back(npr);
                in.add("orvel_pec.nota_fiscal_produtor", "id_nota_fiscal_produtor, id_ordem_compra_gado", {lit(npr), lit(id)});
                const int items = pick(std::vector<int>{0, 1, 1, 2, 3});
                for (int k = 0; k < items; ++k)
                    in.add("orvel_pec.item_nota_fiscal_produtor", "id_item_nota_fiscal_produtor, id_nota_fiscal_produtor, quantidade",
                           {lit(++itemId), lit(npr), lit(uniform(1, 20))});
            }
        }
        d.ownerCodes = m_ownerCodes;
    }

    Freight invoice(Inserts &in, int number, int carrier, const QString &serie, std::optional<int> complemento,
                    std::optional<QString> serieComplemento) {
        const Freight f{++m_seq, number, serie, carrier, complemento, serieComplemento};
        in.add("orvel_mat.nota_entrada",
               "sequencial_nota_entrada, nota_entrada, especie, serie, codigo_fornecedor, origem_frete, "
               "id_modalidade_transporte, valor_total, nota_complemento, serie_complemento",
               {lit(f.seq), lit(number), lit(chance(0.8) ? "CTE" : "NFS"), lit(serie), lit(carrier),
                lit(chance(0.05) ? 0 : uniform(1, 4)),
                lit(uniform(1, 3)), lit(amount(30, 2500, 2)), lit(complemento), lit(serieComplemento)});
        m_freight.push_back(f);
        return f;
    }

    void attach(Inserts &in, const Freight &f, int npr) {
        if (!m_links[f.seq].insert(npr).second) return;
        in.add("orvel_mat.nota_entrada_documentos", "sequencial_nota_entrada, id_nota_fiscal_produtor", {lit(f.seq), lit(npr)});
    }

    void freight(Inserts &in, Data &d) {
        static const std::vector<QString> series{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("U")};
        // Invoice numbers from a narrow range, so that carriers' numbers collide.
        const auto number = [&] { return uniform(100, 160); };
        const auto otherNumber = [&](int n) {
            int m;
            do m = number();
            while (m == n);
            return m;
        };
        for (const auto &[order, nprs] : m_orderProducer) {
            const int count = pick(std::vector<int>{0, 1, 1, 2, 2, 3});
            for (int k = 0; k < count; ++k) {
                const int carrier = chance(0.03) ? 5009 : 5001 + uniform(0, 3);
                const QString serie = pick(series);
                // Rarely half a complement reference: neither ordinary nor a complement.
                std::optional<int> half;
                if (chance(0.03)) half = number();
                const Freight f = invoice(in, number(), carrier, serie, half, std::nullopt);
                // One invoice on one or several producer invoices, now and then one of another order.
                for (int npr : nprs)
                    if (npr == nprs.front() || chance(0.4)) attach(in, f, npr);
                if (chance(0.05)) attach(in, f, 1000 + uniform(0, int(m_producer.size()) - 1));
                // Complements: none, one or two; numbered apart from the invoice they complement.
                const int complements = pick(std::vector<int>{0, 0, 0, 1, 1, 2});
                for (int c = 0; c < complements; ++c) {
                    const Freight nec = invoice(in, otherNumber(f.number), carrier, pick(series), f.number, f.serie);
                    // A complement on a producer invoice of its own, now and then complemented in turn.
                    if (chance(0.15)) {
                        attach(in, nec, nprs.front());
                        if (chance(0.5)) invoice(in, otherNumber(nec.number), carrier, pick(series), nec.number, nec.serie);
                    }
                }
                // Decoys: the number without the series, or without the carrier.
                if (chance(0.2)) {
                    QString otherSerie = pick(series);
                    if (otherSerie == f.serie) otherSerie = QStringLiteral("9");
                    invoice(in, otherNumber(f.number), carrier, pick(series), f.number, otherSerie);
                }
                if (chance(0.2)) invoice(in, otherNumber(f.number), 5001 + (carrier - 5001 + 1) % 4, pick(series), f.number, f.serie);
            }
        }
        ties(d);
        d.carriers = {5001, 5002, 5003, 5004};
        d.cities = {1, 2, 3, 4};
    }

    // Where one producer invoice carries two freight lines of equal sort keys.
    void ties(Data &d) {
        std::map<int, std::vector<std::pair<int, int>>> keys;  // producer invoice -> (nota, coalesced)
        for (const Freight &ne : m_freight) {
            const auto links = m_links.find(ne.seq);
            if (links == m_links.end()) continue;
            for (int npr : links->second) {
                if (!ne.complemento && !ne.serieComplemento) keys[npr].push_back({ne.number, ne.number});
                for (const Freight &nec : m_freight)
                    if (nec.complemento == ne.number && nec.serieComplemento == ne.serie && nec.carrier == ne.carrier)
                        keys[npr].push_back({nec.number, ne.number});
            }
        }
        for (auto &[npr, k] : keys) {
            std::sort(k.begin(), k.end());
            for (size_t i = 1; i < k.size(); ++i)
                if (k[i] == k[i - 1]) d.ties.insert({m_producer[size_t(npr - 1000)], k[i].first, k[i].second});
        }
    }

    std::mt19937 m_rng;
    std::map<int, double> m_rate;      // FUNRURAL by company
    std::map<int, bool> m_byKilogram;  // by company
    std::vector<int> m_ownerCodes;
    std::vector<int> m_producer;  // order of producer invoice 1000 + i
    std::map<int, std::vector<int>> m_orderProducer;
    std::vector<Freight> m_freight;
    std::map<int, std::set<int>> m_links;  // freight invoice -> producer invoices
    int m_seq = 0;
};

// ---- comparison ----

QString canonical(const QVariant &v) {
    if (v.isNull()) return QStringLiteral("~");
    if (isNumber(v)) return QString::number(v.toDouble(), 'f', 4);
    return v.toString();
}

QString canonical(const Row &r, int from, int to) {
    QStringList parts;
    for (int i = from; i <= to; ++i) parts << canonical(r[size_t(i)]);
    return parts.join(QLatin1Char('|'));
}

bool hasFirstLineColumns(const Row &r) {
    for (int i = kFirstF; i <= kLastF; ++i)
        if (!r[size_t(i)].isNull()) return true;
    return false;
}

qint64 coalesced(const Row &r) { return (r[kComplemento].isNull() ? r[kNota] : r[kComplemento]).toLongLong(); }

QString describe(const Row &r) { return canonical(r, 0, int(r.size()) - 1); }

// The rows around `at`, enough to see a difference without the whole report.
std::string dump(const Rows &rows, size_t at) {
    std::ostringstream out;
    const size_t from = at > 4 ? at - 4 : 0, to = std::min(rows.size(), at + 5);
    for (size_t i = from; i < to; ++i) out << "    " << i << ": " << describe(rows[i]).toStdString() << "\n";
    return out.str();
}

// `actual` must give `expected`'s rows in its order. The one freedom: rows the replaced
// statement cannot order (equal on all its sort keys: see TieKey) come in either order, and
// either of them may be the order's line 1. Only there are rows compared as a multiset, the
// purchase columns apart from the rest; everything else is compared row by row.
::testing::AssertionResult sameReport(const Rows &actual, const Rows &expected, const std::set<TieKey> &ties) {
    const QStringList columns = relatorioColumnNames();
    auto fail = [&](const std::string &why, size_t at) {
        return ::testing::AssertionFailure() << why << "\n  expected:\n" << dump(expected, at) << "  actual:\n" << dump(actual, at);
    };
    const auto key = [](const Row &r) {
        return std::make_tuple(r[kDate].toDate(), r[kOrder].toLongLong(), coalesced(r), r[kNota].toLongLong());
    };
    if (actual.size() != expected.size()) {
        size_t at = 0;
        while (at < std::min(actual.size(), expected.size()) && key(actual[at]) == key(expected[at])) ++at;
        return fail("row count " + std::to_string(actual.size()) + " instead of " + std::to_string(expected.size()), at);
    }
    for (size_t i = 0; i < expected.size();) {
        size_t j = i + 1;
        while (j < expected.size() && key(expected[j]) == key(expected[i])) ++j;
        const Row &e = expected[i];
        const bool tied = j - i > 1 && ties.count({e[kOrder].toLongLong(), e[kNota].toLongLong(), coalesced(e)});
        if (!tied) {
            for (size_t c = 0; c < e.size(); ++c) {
                const auto same = sameValue(actual[i][c], e[c]);
                if (!same)
                    return fail("row " + std::to_string(i) + " column " + columns.value(int(c)).toStdString() + ": " +
                                same.message(), i);
            }
            ++i;
            continue;
        }
        // A tie group: the same rows with the purchase columns left out, and the same purchase
        // columns on whichever row carries them.
        std::multiset<QString> a, b, fa, fb;
        const auto collect = [](const Row &r, std::multiset<QString> &rest, std::multiset<QString> &first) {
            rest.insert(canonical(r, 0, kFirstF - 1) + QLatin1Char('#') + canonical(r, kLastF + 1, int(r.size()) - 1));
            if (hasFirstLineColumns(r)) first.insert(canonical(r, kFirstF, kLastF));
        };
        for (size_t k = i; k < j; ++k) {
            if (key(actual[k]) != key(e)) return fail("row " + std::to_string(k) + " out of its group", k);
            collect(actual[k], a, fa);
            collect(expected[k], b, fb);
        }
        if (a != b || fa != fb) return fail("tied rows from " + std::to_string(i) + " to " + std::to_string(j - 1) + " differ", i);
        i = j;
    }
    return ::testing::AssertionSuccess();
}

// ---- the backends ----

class DifferentialTest : public BackendsTest<DifferentialTest> {
protected:
    static void SetUpTestSuite() { openBackends(QStringLiteral("diff_")); }

    static void load(const QStringList &statements) {
        for (Backend &b : s_backends) {
            // One transaction: a commit per statement would wait for the disk each time.
            b.exec(QStringLiteral("begin"));
            for (const char *t : kFilledTables) b.exec(QStringLiteral("delete from %1").arg(QLatin1String(t)));
            for (const QString &st : statements) b.exec(st);
            b.exec(QStringLiteral("commit"));
        }
    }

    // Every comparison on one data set and one filter set; false after the first difference.
    // `slice`: also read the current statement in slices of so many lots (first, most).
    static bool check(const Filters &f, const std::set<TieKey> &ties, const std::string &what,
                      std::optional<std::pair<int, int>> slice, size_t *rows = nullptr) {
        std::vector<Rows> current;
        for (Backend &b : s_backends) {
            const std::string where = what + ", " + b.label.toStdString();
            const Rows reference = runStatement(b, yardstick::statement(b.driver), f).rows;
            current.push_back(runRelatorio(b, f).rows);
            const auto same = sameReport(current.back(), reference, ties);
            EXPECT_TRUE(same) << where << ": current statement against the replaced one";
            if (!same) return false;
            if (slice) {
                const auto slices = sameReport(runRelatorioSliced(b, f, slice->first, slice->second), current.back(), ties);
                EXPECT_TRUE(slices) << where << ": read in slices of " << slice->first << " to " << slice->second << " lots";
                if (!slices) return false;
                // The same with the slices that hold a fifth of the lots or more planned apart.
                const auto large = sameReport(runRelatorioSliced(b, f, slice->first, 1 << 20, nullptr, 1), current.back(), ties);
                EXPECT_TRUE(large) << where << ": read in growing slices from " << slice->first << " lots, large ones apart";
                if (!large) return false;
            }
        }
        for (size_t i = 1; i < current.size(); ++i) {
            const auto same = sameReport(current[i], current[0], ties);
            EXPECT_TRUE(same) << what << ": " << s_backends[i].label.toStdString() << " against SQLite";
            if (!same) return false;
        }
        if (rows) *rows += current[0].size();
        return true;
    }
};

std::vector<std::pair<std::string, Filters>> filterSets(const Data &d, std::mt19937 &rng) {
    const auto any = [&](const auto &v) { return v[std::uniform_int_distribution<size_t>(0, v.size() - 1)(rng)]; };
    std::vector<std::pair<std::string, Filters>> out;
    const Filters all;
    out.push_back({"all filters 0", all});
    for (double line : {20, 30, 40}) {
        Filters f = all;
        f.linha = line;
        out.push_back({"line " + std::to_string(int(line)), f});
    }
    const double owner = any(d.ownerCodes), carrier = any(d.carriers), city = any(d.cities);
    for (const auto &[name, field, value] :
         std::vector<std::tuple<std::string, double Filters::*, double>>{{"owner", &Filters::fornecedor, owner},
                                                                         {"owner", &Filters::fornecedor, 9999},
                                                                         {"carrier", &Filters::transportador, carrier},
                                                                         {"carrier", &Filters::transportador, 9999},
                                                                         {"city", &Filters::cidade, city},
                                                                         {"city", &Filters::cidade, 9999}}) {
        Filters f = all;
        f.*field = value;
        out.push_back({name + " " + std::to_string(int(value)), f});
    }
    Filters both = all;
    both.fornecedor = owner;
    both.transportador = carrier;
    out.push_back({"owner and carrier", both});
    Filters cut = all;
    cut.first = QDate(2024, 3, 10);
    cut.last = QDate(2024, 3, 20);
    out.push_back({"10 to 20 March", cut});
    if (!d.lotDates.empty()) {
        Filters day = all;
        day.first = day.last = any(d.lotDates);
        out.push_back({"one day " + day.first.toString(Qt::ISODate).toStdString(), day});
    }
    return out;
}

TEST_F(DifferentialTest, RandomDatabasesGiveTheReplacedStatementsRows) {
    std::vector<unsigned> seeds;
    const QByteArray only = qgetenv("FREIGHT_DIFF_SEED");
    if (!only.isEmpty()) {
        // One seed, or a range "first-last" for a longer search by hand.
        const QList<QByteArray> range = only.split('-');
        for (unsigned s = range.front().toUInt(); s <= range.back().toUInt(); ++s) seeds.push_back(s);
    } else {
        for (unsigned s = 1; s <= 30; ++s) seeds.push_back(s);
    }
    size_t rows = 0, tieSeeds = 0;
    for (unsigned seed : seeds) {
        const Data d = Generator(seed).make();
        const QByteArray dumpTo = qgetenv("FREIGHT_DIFF_DUMP");
        if (!dumpTo.isEmpty()) {
            QFile out(QString::fromLocal8Bit(dumpTo));
            if (out.open(QIODevice::WriteOnly)) out.write((d.statements.join(QLatin1String(";\n")) + QLatin1String(";\n")).toUtf8());
        }
        load(d.statements);
        if (!d.ties.empty()) ++tieSeeds;
        std::mt19937 rng(seed);
        bool first = true;
        for (const auto &[name, f] : filterSets(d, rng)) {
            const std::string what = "seed " + std::to_string(seed) + ", " + name;
            // Slices for the widest filter, the cut period and the single day only.
            std::optional<std::pair<int, int>> slice;
            if (first) slice = std::pair{1, 8};
            if (name == "10 to 20 March") slice = std::pair{2, 2};
            if (name.rfind("one day", 0) == 0) slice = std::pair{1, 1};
            first = false;
            if (!check(f, d.ties, what, slice, &rows)) return;  // one seed's first difference is enough to read
        }
    }
    // The data did reach the report, and the tie groups did occur.
    EXPECT_GT(rows, seeds.size() * 10);
    if (only.isEmpty()) {
        EXPECT_GT(tieSeeds, 0u);
    }
    std::cerr << seeds.size() << " seeds, " << rows << " report rows on SQLite, " << tieSeeds << " seeds with tied rows\n";
}

// ---- PostgreSQL plans ----

bool readsCte(const QJsonObject &node) {
    if (node.value(QStringLiteral("Node Type")).toString() == QLatin1String("CTE Scan")) return true;
    for (const QJsonValue &child : node.value(QStringLiteral("Plans")).toArray())
        if (readsCte(child.toObject())) return true;
    return false;
}

// Nested loops with a CTE scan on both sides: one computed row set read again for every row of
// another, the join that took minutes where the planner guessed one row.
void nestedLoopsOverTwoCtes(const QJsonObject &node, QStringList &found) {
    const QJsonArray children = node.value(QStringLiteral("Plans")).toArray();
    if (node.value(QStringLiteral("Node Type")).toString() == QLatin1String("Nested Loop") && children.size() == 2 &&
        readsCte(children[0].toObject()) && readsCte(children[1].toObject()))
        found << QString::fromUtf8(QJsonDocument(node).toJson(QJsonDocument::Compact)).left(600);
    for (const QJsonValue &child : children) nestedLoopsOverTwoCtes(child.toObject(), found);
}

// The plan PostgreSQL makes for the statement with these parameters bound as the module binds them.
QJsonObject postgresPlan(Backend &b, RelatorioScope scope, const Filters &f, const std::vector<std::pair<QDate, qint64>> &slice) {
    db::Query q;
    q.setDatabaseName(b.database->DatabaseName());
    setRelatorioStatement(q, b.driver, scope);
    q.SQL().Insert(0, QStringLiteral("explain (format json)"));
    bindFilters(q, f);
    if (scope == RelatorioScope::Slice) {
        q.ParamByName(QStringLiteral("fatia_data_inicial")).setAsDate(slice.front().first);
        q.ParamByName(QStringLiteral("fatia_ordem_inicial")).setAsInteger(slice.front().second);
        q.ParamByName(QStringLiteral("fatia_data_final")).setAsDate(slice.back().first);
        q.ParamByName(QStringLiteral("fatia_ordem_final")).setAsInteger(slice.back().second);
    }
    q.Open();
    const QJsonDocument plan = QJsonDocument::fromJson(q.value(0).toString().toUtf8());
    return plan.array().at(0).toObject().value(QStringLiteral("Plan")).toObject();
}

TEST_F(DifferentialTest, PostgresNeverJoinsTwoComputedRowSetsByNestedLoop) {
    Backend *pg = nullptr;
    for (Backend &b : s_backends)
        if (b.driver == db::Driver::PostgreSQL) pg = &b;
    if (!pg) GTEST_SKIP() << "no PostgreSQL test cluster";
    for (unsigned seed : {1u, 2u, 3u}) {
        const Data d = Generator(seed).make();
        load(d.statements);
        // Statistics, as any database that has been queried for a while has them.
        pg->exec(QStringLiteral("analyze"));
        // The period's (date, order) keys in order: slices of one lot, of the first half, of all.
        std::vector<std::pair<QDate, qint64>> keys;
        {
            db::Query q;
            q.setDatabaseName(pg->database->DatabaseName());
            q.SQL().Add(QStringLiteral("select data, id_ordem_compra_gado from orvel_pec.lote_abate where data between "
                                       "'2024-03-01' and '2024-03-31' and id_ordem_compra_gado is not null order by 1, 2"));
            for (q.Open(); !q.Eof(); q.Next()) keys.push_back({q.Fields(0).AsDate(), q.Fields(1).AsInteger()});
        }
        ASSERT_GT(keys.size(), 4u) << "seed " << seed;
        const std::vector<std::vector<std::pair<QDate, qint64>>> slices = {
            {keys.front()}, {keys.begin(), keys.begin() + long(keys.size() / 2)}, keys};
        std::mt19937 rng(seed);
        for (const auto &[name, f] : filterSets(d, rng)) {
            const std::string what = "seed " + std::to_string(seed) + ", " + name;
            QStringList found;
            nestedLoopsOverTwoCtes(postgresPlan(*pg, RelatorioScope::Whole, f, {}), found);
            EXPECT_TRUE(found.isEmpty()) << what << ", whole statement:\n" << found.join(QLatin1Char('\n')).toStdString();
            for (const auto &slice : slices) {
                found.clear();
                nestedLoopsOverTwoCtes(postgresPlan(*pg, RelatorioScope::Slice, f, slice), found);
                EXPECT_TRUE(found.isEmpty()) << what << ", slice of " << slice.size() << " lots:\n"
                                             << found.join(QLatin1Char('\n')).toStdString();
            }
        }
    }
}

// Small data sets that once showed a difference, each on top of one order: company 1 buying
// by kilogram, one released lot on 5 March, one producer invoice (1000) of 3 heads.
const char *const kOneOrder[] = {
    "insert into orvel_fis.empresa (codigo_empresa, razao_social) values (1, 'Empresa 1')",
    "insert into orvel_pec.parametros (codigo_empresa, aliquota_funrural) values (1, 1.5)",
    "insert into orvel_pec.parametro_ordem_compra_gado (codigo_empresa, unidade_compra) values (1, 'KG')",
    "insert into orvel_pec.especie_gado (id_especie_gado, descricao, sexo) values (1, 'Boi', 'M')",
    "insert into orvel_pec.tipificacao_gado (id_tipificacao_gado, descricao) values (1, 'Tipo 1')",
    "insert into orvel_ven.entidade (id_entidade, codigo_entidade, nome) values (101, 1001, 'João Criador')",
    "insert into orvel_mat.fornecedor (codigo_fornecedor, razao_social) values (5001, 'Transportes 1 Ltda')",
    "insert into orvel_fin.cidade (id_cidade, descricao, uf) values (1, 'Porto Alegre', 'RS')",
    "insert into orvel_pec.ordem_compra_gado (id_ordem_compra_gado, codigo_empresa, id_linha_producao, "
    "id_entidade_proprietario, tipo_abate, peso_morto, tipo_frete) values (1, 1, 10, 101, 'P', 0, 'C')",
    "insert into orvel_pec.lote_abate (id_lote_abate, id_ordem_compra_gado, data, sequencia, data_liberacao_fat) "
    "values (1, 1, '2024-03-05', 1, '2024-03-06')",
    "insert into orvel_pec.lote_abate_preco (id_lote_abate_preco, id_lote_abate, id_tipificacao_gado, "
    "id_especie_gado_nota, tipo_peso, quantidade, peso, peso_liquido, valor_unitario) values (1, 1, 1, 1, 'V', 3, 900, 900, 10)",
    "insert into orvel_pec.nota_fiscal_produtor (id_nota_fiscal_produtor, id_ordem_compra_gado) values (1000, 1)",
    "insert into orvel_pec.item_nota_fiscal_produtor (id_item_nota_fiscal_produtor, id_nota_fiscal_produtor, quantidade) "
    "values (1, 1000, 3)",
};

QString freightInvoice(int seq, int number, int carrier, int city) {
    return QStringLiteral("insert into orvel_mat.nota_entrada (sequencial_nota_entrada, nota_entrada, especie, serie, "
                          "codigo_fornecedor, origem_frete, id_modalidade_transporte, valor_total) "
                          "values (%1, %2, 'CTE', '1', %3, %4, 1, 100)")
        .arg(seq).arg(number).arg(carrier).arg(city);
}

QString onProducerInvoice(int seq) {
    return QStringLiteral("insert into orvel_mat.nota_entrada_documentos (sequencial_nota_entrada, id_nota_fiscal_produtor) "
                          "values (%1, 1000)").arg(seq);
}

TEST_F(DifferentialTest, FixedCasesGiveTheReplacedStatementsRows) {
    struct Case {
        const char *name;
        QStringList data;
        int lines;  // of the report with all filters 0
        double funrural = 135;  // 900 kg x 10.00 x 1.5 %
    };
    const QString twoPercent = QStringLiteral("update orvel_pec.parametros set aliquota_funrural = 2");
    const QString cows = QStringLiteral("insert into orvel_pec.especie_gado (id_especie_gado, descricao, sexo) values (2, 'Vaca', 'F')");
    const QString halfCent = QStringLiteral(
        "insert into orvel_pec.lote_abate_preco (id_lote_abate_preco, id_lote_abate, id_tipificacao_gado, "
        "id_especie_gado_nota, tipo_peso, quantidade, peso, peso_liquido, valor_unitario) values (2, 1, 1, 2, 'V', 1, 1, 1, 0.25)");
    const std::vector<Case> cases = {
        // The lower-numbered invoice has no line (its city or carrier is not on file): the
        // purchase columns go to the invoice that has one, instead of being lost with it.
        {"invoice 100 from an unknown city", {freightInvoice(1, 100, 5001, 0), freightInvoice(2, 200, 5001, 1)}, 1},
        {"invoice 100 from an unknown carrier", {freightInvoice(1, 100, 5009, 1), freightInvoice(2, 200, 5001, 1)}, 1},
        // The cows' FUNRURAL is 0.25 x 2 % = half a cent exactly: rounded up alike on both backends.
        {"half a cent of FUNRURAL", {freightInvoice(1, 100, 5001, 1), freightInvoice(2, 200, 5001, 1), twoPercent, cows, halfCent},
         2, 180.01},
    };
    for (const Case &c : cases) {
        QStringList data;
        for (const char *st : kOneOrder) data << QString::fromUtf8(st);
        data << c.data;
        for (int seq : {1, 2}) data << onProducerInvoice(seq);
        load(data);
        const Filters all;
        EXPECT_TRUE(check(all, {}, c.name, std::pair{1, 1})) << c.name;
        for (Backend &b : s_backends) {
            const Rows rows = runRelatorio(b, all).rows;
            ASSERT_EQ(int(rows.size()), c.lines) << c.name << ", " << b.label.toStdString();
            EXPECT_TRUE(sameValue(rows[0][kFirstF], 1001)) << c.name << ", " << b.label.toStdString();
            EXPECT_TRUE(sameValue(rows[0][kFirstF + 9], c.funrural)) << c.name << ", " << b.label.toStdString();
        }
    }
}

}  // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return freight_test::runAllTests();
}
