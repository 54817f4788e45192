#include "report/ReportQueries.h"

#include "db/Query.h"
#include "report/StatementSql.h"

namespace {

using report::sql::kJoinAfter;
using report::sql::kNoIndex;
using report::sql::kOrderSums;
using report::sql::kRound2;

// SQLite's hints: no index for the ordinary lines (kNoIndex), which are most of the period's
// invoices, so SQLite should read them in turn rather than build an index over them. Joins after
// the tables before them (kJoinAfter): left free, SQLite reads the five species once per lot and
// looks up the lot's prices for each; it would read the day rows of every order before knowing
// whether the invoice has a complement at all; and it would join names and invoices before
// putting the lines in order, so the sort would carry them.

// A number compared with an integer key column. On PostgreSQL the column must keep its own type,
// or the planner can neither use its index nor its statistics (a column cast to numeric is
// estimated at half a percent of the rows, whatever the value): the value becomes a bigint, and
// null (no row) when it is not a whole number, as SQLite compares it.
constexpr db::PerDialect kKeyNumber{
    .sqlite = ":%1",
    .postgresql =
        "case when cast(:%1 as numeric) = trunc(cast(:%1 as numeric)) and abs(cast(:%1 as numeric)) < 1e18"
        " then cast(cast(:%1 as numeric) as bigint) end"};
// The optional-filter idiom: the column itself when the parameter is 0 (so a null column never
// matches). On PostgreSQL the parameter's value is known when the statement is planned, so the
// condition folds to one of its two arms, which the planner can estimate; "x = x" it cannot.
constexpr db::PerDialect kAllWhenZero{.sqlite = "%1 = case when %2 = 0 then %1 else %3 end",
                                      .postgresql = "case when %2 = 0 then %1 is not null else %1 = %3 end"};
// The price rows of the order's weight type: dead weight when the order buys by it, else live.
// On PostgreSQL the two cases apart, each a plain column comparison: a column compared with an
// expression of another table is estimated at 1 in 200 rows, and the lot level with it.
constexpr db::PerDialect kWeightType{.sqlite = "lp.tipo_peso = case when o.peso_morto = 1 then 'M' else 'V' end",
                                     .postgresql = "(o.peso_morto = 1 and lp.tipo_peso = 'M'"
                                                   " or (o.peso_morto <> 1 or o.peso_morto is null) and lp.tipo_peso = 'V')"};
// Keys the program binds itself (slice bounds): always whole numbers.
constexpr db::PerDialect kKeyParam{.sqlite = ":%1", .postgresql = "cast(:%1 as bigint)"};
constexpr db::PerDialect kCurrentCompany{.sqlite = "get_empresa()", .postgresql = "pkg_orvel.get_empresa()"};
constexpr db::PerDialect kPermission{.sqlite = "permissao_empresa(%1)", .postgresql = "orvel.permissao_empresa(%1)"};
// The lot weights of the package routines, read in place: one index range per lot and sex,
// without a routine call per row (on PostgreSQL a call costs more than the reading).
// PostgreSQL reads both weights in one pass (kLotWeightsJoin); every row of a group has the same.
constexpr db::PerDialect kLotWeight{.sqlite = "       (select sum(a.%1) from orvel_pec.animal_lote_abate a"
                                              " where a.id_lote_abate = l.id_lote_abate and a.sexo = e.sexo) %1,",
                                    .postgresql = "       max(w.%1) %1,"};
constexpr db::PerDialect kLotWeightsJoin{
    .sqlite = "",
    .postgresql = "left join lateral (select sum(a.peso_vivo) peso_vivo, sum(a.peso_carcaca) peso_carcaca"
                  " from orvel_pec.animal_lote_abate a"
                  " where a.id_lote_abate = l.id_lote_abate and a.sexo = e.sexo) w on true"};
// The orders of a slice: SQLite looks them up per lot; PostgreSQL joins them to the lots right
// away (a semi-join in the where clause is planned after all the lot level's other joins, once
// they are more than the planner reorders freely, so it would read every lot of the period first).
constexpr db::PerDialect kSliceOrdersJoin{
    .sqlite = "",
    .postgresql = "join (select distinct s.id_ordem_compra_gado from orvel_pec.lote_abate s where %1) fo"
                  " on fo.id_ordem_compra_gado = l.id_ordem_compra_gado"};
constexpr db::PerDialect kSliceOrdersWhere{
    .sqlite = "  and l.id_ordem_compra_gado in (select s.id_ordem_compra_gado from orvel_pec.lote_abate s where %1)",
    .postgresql = ""};
// The slice's days again, as a plain range: PostgreSQL estimates a row comparison by its first
// column alone and both bounds apart, so a slice of 16,384 lots was taken for 356,561 and joined
// by hashing every order of the line and every lot of the period (1,000,000 lines: 114 ms for the
// first slice of 64 lots, 27 with the range). SQLite reads the row comparison's index range as is.
constexpr db::PerDialect kSliceDays{.sqlite = "", .postgresql = " and %1 between %2 and %3"};
// PostgreSQL compiles a plan costed as high as the statement's into machine code first (JIT):
// about 0.2 s before the first row, more than the whole statement takes on 10,000 lines and
// no gain at 100,000. Off for this statement only.
constexpr db::PerDialect kPlannerSettings{.sqlite = "", .postgresql = "jit = off"};
// A slice of a large share of the database's lots is planned from estimates of a few thousand lots (its
// bounds and the lot level's groups are estimated at a half to a tenth of their rows), so
// PostgreSQL reaches the invoices, the complements and the names by index, row by row, where the
// whole statement hashes them: at 100,000 lines a slice of 65,536 lots took 1.53 s that way and
// 1.24 s with hash joins (the whole statement's share: 1.16 s). Small slices stay as planned:
// there the look-ups are cheaper than reading whole tables (2,048 lots: 98 ms, 270 hashed), and so
// are they for any slice of a short period in a database of many years.
constexpr db::PerDialect kLargeSliceSettings{.sqlite = "", .postgresql = "enable_nestloop = off"};

class Sql : public report::sql::Writer {
public:
    using Writer::Writer;

    QString key(const char *param) const { return spell(kKeyNumber).arg(QLatin1String(param)); }
    QString allWhenZero(const QString &column, const char *param) const {
        return spell(kAllWhenZero).arg(column, number(param), key(param));
    }
    // A whole line the dialect may not have: added only where it has one.
    void addLine(QStringList &s, const db::PerDialect &line, const QString &arg = {}) const {
        const QString text = spell(line);
        if (!text.isEmpty()) s << (arg.isNull() ? text : text.arg(arg));
    }
};

const char *const kPurchaseValues[] = {"quantidade_cabeca", "peso_vivo", "peso_carcaca", "valor_bruto",
                                       "valor_funrural", "valor_fundesa", "valor_liquido"};

QString purchaseValues(const char *alias) {
    QStringList v;
    for (const char *c : kPurchaseValues) v << QStringLiteral("%1.%2").arg(QLatin1String(alias), QLatin1String(c));
    return v.join(QLatin1String(", "));
}

// The invoice columns of a freight line: the number, series and carrier code of the invoice the
// line shows (the complementary one on a complementary line), the carrier's name and the origin
// of the invoice it complements (ne). Read where the branch reaches the invoices, rather than
// looked up again per printed line: on PostgreSQL each look-up of 100,000 lines costs more than
// carrying the columns through the sorts. The ordinary lines join the carrier and the city (f, c);
// the complementary ones read them per line (lookUp), so that their branch keeps being driven
// from its day rows: with the joins, PostgreSQL starts from the complement join, which it
// estimates at a few rows, and rereads the day rows for each (80 ms instead of 25 at 1,000 lines).
QString invoiceColumns(const char *shown, bool lookUp) {
    const QString carrier = lookUp ? QStringLiteral("(select f.razao_social from orvel_mat.fornecedor f"
                                                    " where f.codigo_fornecedor = ne.codigo_fornecedor)")
                                   : QStringLiteral("f.razao_social");
    const QString city = lookUp ? QStringLiteral("(select c.descricao || ' - ' || c.uf from orvel_fin.cidade c"
                                                 " where c.id_cidade = ne.origem_frete)")
                                : QStringLiteral("c.descricao || ' - ' || c.uf");
    return QStringLiteral("       %1.especie, %1.serie, %1.codigo_fornecedor codigo_transportador,"
                          " %2 nome_transportador, ne.origem_frete, %3 cidade_origem,"
                          " %1.id_modalidade_transporte, %1.valor_total valor_nota_frete,")
        .arg(QLatin1String(shown), carrier, city);
}

// Order level rows carry only the order id and sums: names and the freight type are read once
// per printed line at the end instead of being sorted along with every row.
void addOrderLevel(QStringList &s, const char *name, bool perDate) {
    s << QStringLiteral("%1 as (").arg(QLatin1String(name));
    s << (perDate ? QStringLiteral("select t.id_ordem_compra_gado, t.data_abate,")
                  : QStringLiteral("select t.id_ordem_compra_gado, min(t.data_abate) data_abate,"));
    for (const char *line : kOrderSums) s << QLatin1String(line);
    s << QStringLiteral("from lote t");
    s << (perDate ? QStringLiteral("group by t.id_ordem_compra_gado, t.data_abate")
                  : QStringLiteral("group by t.id_ordem_compra_gado"));
    s << QStringLiteral("),");
}

// A slice: the (slaughter date, order) keys from one bound to the other, both included;
// as row values, so that an index on both columns reads just that range.
QString inSlice(const Sql &sql, const QString &date, const QString &order) {
    const QString d1 = sql.date("fatia_data_inicial"), d2 = sql.date("fatia_data_final");
    const QString o1 = sql.spell(kKeyParam).arg(QLatin1String("fatia_ordem_inicial"));
    const QString o2 = sql.spell(kKeyParam).arg(QLatin1String("fatia_ordem_final"));
    const QString days = sql.spell(kSliceDays);
    return QStringLiteral("(%1, %2) >= (%3, %4) and (%1, %2) <= (%5, %6)").arg(date, order, d1, o1, d2, o2) +
           (days.isEmpty() ? QString() : days.arg(date, d1, d2));
}

// 1. Lot level: one row per slaughter lot and species. Everything else the old grouping
//    listed (order, owner, agent, company parameters) follows from the lot and the species.
void addLotLevel(QStringList &s, const Sql &sql, bool slice) {
    const QString gross = QStringLiteral(
        "sum(lp.valor_unitario * case when po.unidade_compra = 'KG' then lp.peso_liquido"
        " else lp.peso_liquido / 15.0 end)");
    s << QStringLiteral("with lote as (");
    s << QStringLiteral("select l.data data_abate, l.id_ordem_compra_gado,");
    s << QStringLiteral("       sum(lp.quantidade) quantidade_cabeca,");
    for (const char *w : {"peso_vivo", "peso_carcaca"}) s << sql.spell(kLotWeight).arg(QLatin1String(w));
    s << QStringLiteral("       %1 valor_bruto,").arg(gross);
    // The FUNRURAL rate and the FUNDESA per head are the company's parameters, joined once
    // (p, fd) rather than looked up per lot row; no FUNDESA row means none is due.
    s << QStringLiteral("       %1 valor_funrural,")
             .arg(sql.spell(kRound2).arg(QStringLiteral("%1 * p.aliquota_funrural / 100").arg(gross)));
    s << QStringLiteral("       coalesce(sum(lp.quantidade) * fd.valor_cabeca, 0) valor_fundesa");
    s << QStringLiteral("from orvel_pec.lote_abate l");
    // A slice reads the whole period of every order that has a lot in it: an order's line
    // numbers and its first slaughter day depend on all its lots.
    const QString sliceKeys = inSlice(sql, QStringLiteral("s.data"), QStringLiteral("s.id_ordem_compra_gado"));
    if (slice) sql.addLine(s, kSliceOrdersJoin, sliceKeys);
    s << QStringLiteral("join orvel_pec.ordem_compra_gado o on o.id_ordem_compra_gado = l.id_ordem_compra_gado");
    s << QStringLiteral("join orvel_pec.lote_abate_preco lp on lp.id_lote_abate = l.id_lote_abate");
    s << QStringLiteral("join orvel_pec.tipificacao_gado tg on tg.id_tipificacao_gado = lp.id_tipificacao_gado");
    s << QStringLiteral("%1 orvel_pec.especie_gado e on e.id_especie_gado = lp.id_especie_gado_nota").arg(sql.spell(kJoinAfter));
    sql.addLine(s, kLotWeightsJoin);
    s << QStringLiteral("join orvel_ven.entidade ep on ep.id_entidade = o.id_entidade_proprietario");
    s << QStringLiteral("join orvel_fis.empresa emp on emp.codigo_empresa = o.codigo_empresa");
    s << QStringLiteral("join orvel_pec.parametros p on p.codigo_empresa = o.codigo_empresa");
    s << QStringLiteral("join orvel_pec.parametro_ordem_compra_gado po on po.codigo_empresa = o.codigo_empresa");
    s << QStringLiteral("left join orvel_pec.fundesa_especie fd on fd.codigo_empresa = o.codigo_empresa");
    s << QStringLiteral("                                     and fd.id_especie_gado = e.id_especie_gado");
    s << QStringLiteral("where l.data between %1 and %2").arg(sql.date("data_abate_inicial"), sql.date("data_abate_final"));
    s << QStringLiteral("  and o.id_linha_producao = %1").arg(sql.key("id_linha_producao"));
    s << QStringLiteral("  and %1").arg(sql.allWhenZero(QStringLiteral("ep.codigo_entidade"), "codigo_fornecedor"));
    s << QStringLiteral("  and o.tipo_abate = 'P'");
    s << QStringLiteral("  and lp.peso > 0");
    s << QStringLiteral("  and %1").arg(sql.spell(kWeightType));
    s << QStringLiteral("  and l.data_liberacao_fat is not null");
    if (slice) sql.addLine(s, kSliceOrdersWhere, sliceKeys);
    s << QStringLiteral("group by l.id_lote_abate, e.id_especie_gado, l.data, l.id_ordem_compra_gado, e.sexo,");
    s << QStringLiteral("         p.aliquota_funrural, fd.valor_cabeca");
    s << QStringLiteral("),");
}

void addInvoicesOf(QStringList &s, const char *orders) {
    s << QStringLiteral("from %1 x").arg(QLatin1String(orders));
    s << QStringLiteral("join orvel_pec.nota_fiscal_produtor npr on npr.id_ordem_compra_gado = x.id_ordem_compra_gado");
    s << QStringLiteral("join orvel_mat.nota_entrada_documentos nd on nd.id_nota_fiscal_produtor = npr.id_nota_fiscal_produtor");
    s << QStringLiteral("join orvel_mat.nota_entrada ne on ne.sequencial_nota_entrada = nd.sequencial_nota_entrada");
}

// An invoice whose carrier or city is missing gives no line, and must not take line 1 (and
// the order's purchase columns) with it: the check comes before the numbering. Ordinary lines
// join the carrier and the city (the joins are the check), complementary lines test them.
void addInvoiceFilters(QStringList &s, const Sql &sql, bool joined) {
    if (joined) {
        s << QStringLiteral("%1 orvel_mat.fornecedor f on f.codigo_fornecedor = ne.codigo_fornecedor").arg(sql.spell(kJoinAfter));
        s << QStringLiteral("%1 orvel_fin.cidade c on c.id_cidade = ne.origem_frete").arg(sql.spell(kJoinAfter));
    }
    s << QStringLiteral("where 1 = 1");
    s << QStringLiteral("  and %1").arg(sql.allWhenZero(QStringLiteral("ne.codigo_fornecedor"), "codigo_transportador"));
    s << QStringLiteral("  and %1").arg(sql.allWhenZero(QStringLiteral("ne.origem_frete"), "id_cidade"));
    if (!joined) {
        s << QStringLiteral("  and exists (select 1 from orvel_mat.fornecedor f where f.codigo_fornecedor = ne.codigo_fornecedor)");
        s << QStringLiteral("  and exists (select 1 from orvel_fin.cidade c where c.id_cidade = ne.origem_frete)");
    }
}

// 3. Freight lines: ordinary invoices on A, complementary invoices on B (from the invoice
//    they complement), joined by union all. Each carries the columns of the invoice it shows
//    and the carrier and origin of the one it complements (invoiceColumns). Both branches reach the invoices
//    from their own order rows through the tables' indexes: a join of two computed row sets
//    (the invoices against the day rows) is one PostgreSQL cannot estimate, and where it
//    guesses one row it rereads one set for every row of the other.
void addFreightLines(QStringList &s, const Sql &sql) {
    s << QStringLiteral("frete as (");
    s << QStringLiteral("select x.id_ordem_compra_gado, x.data_abate, 0 complementar,");
    s << QStringLiteral("       ne.nota_entrada, ne.nota_complemento, npr.id_nota_fiscal_produtor,");
    s << invoiceColumns("ne", false);
    s << QStringLiteral("       %1").arg(purchaseValues("x"));
    addInvoicesOf(s, "ordem");
    addInvoiceFilters(s, sql, true);
    s << QStringLiteral("  and %1 is null").arg(sql.spell(kNoIndex).arg(QStringLiteral("ne.nota_complemento")));
    s << QStringLiteral("  and %1 is null").arg(sql.spell(kNoIndex).arg(QStringLiteral("ne.serie_complemento")));
    s << QStringLiteral("union all");
    s << QStringLiteral("select x.id_ordem_compra_gado, x.data_abate, 1,");
    s << QStringLiteral("       nec.nota_entrada, nec.nota_complemento, npr.id_nota_fiscal_produtor,");
    s << invoiceColumns("nec", true);
    s << QStringLiteral("       %1").arg(purchaseValues("x"));
    addInvoicesOf(s, "ordem_por_data");
    s << QStringLiteral("join orvel_mat.nota_entrada nec on nec.nota_complemento = ne.nota_entrada");
    s << QStringLiteral("                               and nec.serie_complemento = ne.serie");
    s << QStringLiteral("                               and nec.codigo_fornecedor = ne.codigo_fornecedor");
    addInvoiceFilters(s, sql, false);
    s << QStringLiteral("),");
}

// 4. Numbering within each order: line 1 is the lowest invoice number. Equal keys (one
//    invoice on several producer invoices or slaughter days) go by day, then producer invoice.
void addNumbering(QStringList &s) {
    s << QStringLiteral("numerado as (");
    s << QStringLiteral("select x.*, row_number() over (partition by x.id_ordem_compra_gado");
    s << QStringLiteral("         order by x.id_ordem_compra_gado, x.nota_entrada,");
    s << QStringLiteral("                  coalesce(x.nota_complemento, x.nota_entrada),");
    s << QStringLiteral("                  x.data_abate, x.id_nota_fiscal_produtor) linha");
    s << QStringLiteral("from frete x");
    s << QStringLiteral(")");
}

// 5. Purchase columns only on an order's first line, so that totals count each order once.
//    The rows are put in order first; the names of the order's owner and agent are read per
//    line afterwards, so the sort does not carry them.
void addPrintedLines(QStringList &s, const Sql &sql, bool slice) {
    const QString order = QStringLiteral(
        "zz.data_abate, zz.id_ordem_compra_gado, coalesce(zz.nota_complemento, zz.nota_entrada), zz.nota_entrada,"
        " zz.id_nota_fiscal_produtor");
    s << QStringLiteral("select zz.data_abate, zz.id_ordem_compra_gado,");
    static const char *const first[][2] = {
        {"ep.codigo_entidade", "codigo_fornecedor"}, {"ep.nome", "nome_fornecedor"},
        {"ea.codigo_entidade", "codigo_assessor"},   {"ea.nome", "nome_assessor"},
        {"o.tipo_frete", "tipo_frete"}};
    for (const auto &c : first)
        s << QStringLiteral("       case when zz.linha = 1 then %1 end %2,").arg(QLatin1String(c[0]), QLatin1String(c[1]));
    for (const char *c : kPurchaseValues)
        s << QStringLiteral("       case when zz.linha = 1 then zz.%1 end %1,").arg(QLatin1String(c));
    s << QStringLiteral("       zz.nota_entrada, zz.especie, zz.serie, zz.codigo_transportador,");
    s << QStringLiteral("       zz.nome_transportador, zz.origem_frete, zz.cidade_origem,");
    s << QStringLiteral("       zz.id_modalidade_transporte, zz.valor_nota_frete,");
    s << QStringLiteral("       case when zz.complementar = 0 then");
    s << QStringLiteral("         (select sum(inp.quantidade) from orvel_pec.item_nota_fiscal_produtor inp");
    s << QStringLiteral("           where inp.id_nota_fiscal_produtor = zz.id_nota_fiscal_produtor) end cabeas_transporte,");
    s << QStringLiteral("       zz.nota_complemento");
    if (slice)
        s << QStringLiteral("from (select * from numerado zz where %1 order by %2) zz")
                 .arg(inSlice(sql, QStringLiteral("zz.data_abate"), QStringLiteral("zz.id_ordem_compra_gado")), order);
    else
        s << QStringLiteral("from (select * from numerado zz order by %1) zz").arg(order);
    s << QStringLiteral("%1 orvel_pec.ordem_compra_gado o on o.id_ordem_compra_gado = zz.id_ordem_compra_gado").arg(sql.spell(kJoinAfter));
    s << QStringLiteral("join orvel_ven.entidade ep on ep.id_entidade = o.id_entidade_proprietario");
    s << QStringLiteral("left join orvel_ven.entidade ea on ea.id_entidade = o.id_entidade_acessor");
    s << QStringLiteral("order by %1").arg(order);
}

}  // namespace

QStringList relatorioColumnNames() {
    return {
        QStringLiteral("data_abate"),         QStringLiteral("id_ordem_compra_gado"),
        QStringLiteral("codigo_fornecedor"),  QStringLiteral("nome_fornecedor"),
        QStringLiteral("codigo_assessor"),    QStringLiteral("nome_assessor"),
        QStringLiteral("tipo_frete"),         QStringLiteral("quantidade_cabeca"),
        QStringLiteral("peso_vivo"),          QStringLiteral("peso_carcaca"),
        QStringLiteral("valor_bruto"),        QStringLiteral("valor_funrural"),
        QStringLiteral("valor_fundesa"),      QStringLiteral("valor_liquido"),
        QStringLiteral("nota_entrada"),       QStringLiteral("especie"),
        QStringLiteral("serie"),              QStringLiteral("codigo_transportador"),
        QStringLiteral("nome_transportador"), QStringLiteral("origem_frete"),
        QStringLiteral("cidade_origem"),      QStringLiteral("id_modalidade_transporte"),
        QStringLiteral("valor_nota_frete"),   QStringLiteral("cabeas_transporte"),
        QStringLiteral("nota_complemento"),
    };
}

QStringList relatorioStatement(db::Driver driver, RelatorioScope scope) {
    const Sql sql(driver);
    const bool slice = scope == RelatorioScope::Slice;
    QStringList s;
    addLotLevel(s, sql, slice);
    // 2. Order level: A dated by the order's first slaughter day (ordinary invoices),
    //    B one row per slaughter day (complementary invoices).
    addOrderLevel(s, "ordem", false);
    addOrderLevel(s, "ordem_por_data", true);
    addFreightLines(s, sql);
    addNumbering(s);
    addPrintedLines(s, sql, slice);
    return s;
}

QStringList relatorioSliceBoundStatement(db::Driver driver) {
    const Sql sql(driver);
    QStringList s;
    s << QStringLiteral("select l.data, l.id_ordem_compra_gado");
    s << QStringLiteral("from orvel_pec.lote_abate l");
    s << QStringLiteral("where l.data between %1 and %2").arg(sql.date("fatia_data_inicial"), sql.date("data_abate_final"));
    s << QStringLiteral("  and (l.data, l.id_ordem_compra_gado) >= (%1, %2)")
             .arg(sql.date("fatia_data_inicial"), sql.spell(kKeyParam).arg(QLatin1String("fatia_ordem_inicial")));
    s << QStringLiteral("  and l.id_ordem_compra_gado is not null");
    s << QStringLiteral("order by l.data, l.id_ordem_compra_gado");
    s << QStringLiteral("limit 1 offset %1").arg(sql.spell(kKeyParam).arg(QLatin1String("lotes")));
    return s;
}

QStringList relatorioAllLotsStatement(db::Driver) {
    return {QStringLiteral("select count(*) from orvel_pec.lote_abate l where l.id_ordem_compra_gado is not null")};
}

QStringList linhaProducaoStatement(db::Driver driver) {
    const Sql sql(driver);
    QStringList s;
    s << QStringLiteral("select l.id_linha_producao, l.codigo_empresa, e.razao_social, l.descricao,");
    s << QStringLiteral("       case when l.codigo_empresa = %1 then 1 else 2 end campo_ordem").arg(sql.spell(kCurrentCompany));
    s << QStringLiteral("from orvel_pcp.linha_producao l");
    s << QStringLiteral("join orvel_fis.empresa e on e.codigo_empresa = l.codigo_empresa");
    s << QStringLiteral("where l.ativa = 1");
    s << QStringLiteral("  and l.tipo_processo = 'M'");
    s << QStringLiteral("  and %1 = 1").arg(sql.spell(kPermission).arg(QStringLiteral("e.codigo_empresa")));
    s << QStringLiteral("order by campo_ordem, l.descricao");
    return s;
}

QStringList relatorioPlannerSettings(db::Driver driver) {
    QStringList settings;
    Sql(driver).addLine(settings, kPlannerSettings);
    return settings;
}

QStringList relatorioSlicePlannerSettings(db::Driver driver, bool large) {
    QStringList settings = relatorioPlannerSettings(driver);
    if (large) Sql(driver).addLine(settings, kLargeSliceSettings);
    return settings;
}

void setRelatorioStatement(db::Query &q, db::Driver driver, RelatorioScope scope) {
    q.Close();
    q.SQL().Assign(relatorioStatement(driver, scope));
    q.setPlannerSettings(relatorioPlannerSettings(driver));
}

void setRelatorioSliceBoundStatement(db::Query &q, db::Driver driver) {
    q.Close();
    q.SQL().Assign(relatorioSliceBoundStatement(driver));
}

void setRelatorioAllLotsStatement(db::Query &q, db::Driver driver) {
    q.Close();
    q.SQL().Assign(relatorioAllLotsStatement(driver));
}

void setLinhaProducaoStatement(db::Query &q, db::Driver driver) {
    q.Close();
    q.SQL().Assign(linhaProducaoStatement(driver));
}
