// The freight statement's report query as it stood before its shape was rewritten (narrow rows,
// invoices read once): the yardstick the report benchmarks print beside the current statement.
// Same parameters, same rows, same order.

#include "yardstick/YardstickStatement.h"

#include "report/StatementSql.h"

namespace {

using report::sql::kJoinAfter;
using report::sql::kNoIndex;
using report::sql::kOrderSums;
using report::sql::kRound2;

// SQLite's hints: no index for the ordinary invoices' complement columns (kNoIndex), or SQLite
// reads the ordinary freight invoices of all time through the complement index instead of
// starting from the period's orders. Joins after the tables before them (kJoinAfter): left free,
// SQLite reads the five species once per lot and looks up the lot's prices for each, and in the
// complementary branch it looks up carrier and city before knowing whether the invoice has a
// complement at all.

// The lot weights through the package routines, one call per row.
constexpr db::PerDialect kLiveWeight{.sqlite = "peso_vivo_lote(%1, %2)", .postgresql = "pkg_lote_abate.peso_vivo_lote(%1, %2)"};
constexpr db::PerDialect kCarcassWeight{.sqlite = "peso_carcaca_lote(%1, %2)",
                                        .postgresql = "pkg_lote_abate.peso_carcaca_lote(%1, %2)"};

class Sql : public report::sql::Writer {
public:
    using Writer::Writer;

    // The optional-filter idiom: the column itself when the parameter is 0.
    QString allWhenZero(const QString &column, const char *param) const {
        const QString p = number(param);
        return QStringLiteral("%1 = case when %2 = 0 then %1 else %2 end").arg(column, p);
    }
};

const char *const kOrderKeys =
    "t.id_ordem_compra_gado, t.codigo_fornecedor, t.nome_fornecedor, t.codigo_assessor, t.nome_assessor, t.tipo_frete";

void addOrderLevel(QStringList &s, const char *name, bool perDate) {
    s << QStringLiteral("%1 as (").arg(QLatin1String(name));
    s << (perDate ? QStringLiteral("select t.data_abate,") : QStringLiteral("select min(t.data_abate) data_abate,"));
    s << QStringLiteral("       %1,").arg(QLatin1String(kOrderKeys));
    for (const char *line : kOrderSums) s << QLatin1String(line);
    s << QStringLiteral("from lote t");
    s << (perDate ? QStringLiteral("group by t.data_abate, %1").arg(QLatin1String(kOrderKeys))
                  : QStringLiteral("group by %1").arg(QLatin1String(kOrderKeys)));
    s << QStringLiteral("),");
}

// Freight line columns of one branch. `nota` is the invoice the line shows, `origem` the
// invoice whose origin and carrier name it shows.
void addFreightBranch(QStringList &s, const Sql &sql, bool complementary) {
    s << QStringLiteral("select x.data_abate, x.id_ordem_compra_gado, x.codigo_fornecedor, x.nome_fornecedor,");
    s << QStringLiteral("       x.codigo_assessor, x.nome_assessor, x.tipo_frete, x.quantidade_cabeca,");
    s << QStringLiteral("       x.peso_vivo, x.peso_carcaca, x.valor_bruto, x.valor_funrural, x.valor_fundesa,");
    s << QStringLiteral("       x.valor_liquido,");
    const QString n = complementary ? QStringLiteral("nec") : QStringLiteral("ne");
    s << QStringLiteral("       %1.nota_entrada, %1.especie, %1.serie, %1.codigo_fornecedor codigo_transportador,").arg(n);
    s << QStringLiteral("       f.razao_social nome_transportador, ne.origem_frete,");
    s << QStringLiteral("       c.descricao || ' - ' || c.uf cidade_origem,");
    s << QStringLiteral("       %1.id_modalidade_transporte, %1.valor_total valor_nota_frete,").arg(n);
    if (complementary) {
        s << QStringLiteral("       null cabeas_transporte,");
    } else {
        s << QStringLiteral("       (select sum(inp.quantidade) from orvel_pec.item_nota_fiscal_produtor inp");
        s << QStringLiteral("         where inp.id_nota_fiscal_produtor = npr.id_nota_fiscal_produtor) cabeas_transporte,");
    }
    s << QStringLiteral("       %1.nota_complemento,").arg(n);
    // Not shown: settles the order of the lines of one freight invoice that covers several
    // producer invoices, which are otherwise equal in every sort key.
    s << QStringLiteral("       npr.id_nota_fiscal_produtor");
    s << (complementary ? QStringLiteral("from ordem_por_data x") : QStringLiteral("from ordem x"));
    s << QStringLiteral("join orvel_pec.nota_fiscal_produtor npr on npr.id_ordem_compra_gado = x.id_ordem_compra_gado");
    s << QStringLiteral("join orvel_mat.nota_entrada_documentos nd on nd.id_nota_fiscal_produtor = npr.id_nota_fiscal_produtor");
    s << QStringLiteral("join orvel_mat.nota_entrada ne on ne.sequencial_nota_entrada = nd.sequencial_nota_entrada");
    if (complementary) {
        s << QStringLiteral("%1 orvel_mat.nota_entrada nec on nec.nota_complemento = ne.nota_entrada").arg(sql.spell(kJoinAfter));
        s << QStringLiteral("                               and nec.serie_complemento = ne.serie");
        s << QStringLiteral("                               and nec.codigo_fornecedor = ne.codigo_fornecedor");
    }
    s << QStringLiteral("%1 orvel_mat.fornecedor f on f.codigo_fornecedor = ne.codigo_fornecedor")
             .arg(complementary ? sql.spell(kJoinAfter) : QStringLiteral("join"));
    s << QStringLiteral("%1 orvel_fin.cidade c on c.id_cidade = ne.origem_frete")
             .arg(complementary ? sql.spell(kJoinAfter) : QStringLiteral("join"));
    s << QStringLiteral("where %1").arg(sql.allWhenZero(QStringLiteral("ne.codigo_fornecedor"), "codigo_transportador"));
    s << QStringLiteral("  and %1").arg(sql.allWhenZero(QStringLiteral("ne.origem_frete"), "id_cidade"));
    if (!complementary) {
        s << QStringLiteral("  and %1 is null").arg(sql.spell(kNoIndex).arg(QStringLiteral("ne.nota_complemento")));
        s << QStringLiteral("  and %1 is null").arg(sql.spell(kNoIndex).arg(QStringLiteral("ne.serie_complemento")));
    }
}

// 1. Lot level: one row per slaughter lot and species.
void addLotLevel(QStringList &s, const Sql &sql) {
    const QString gross = QStringLiteral(
        "sum(lp.valor_unitario * case when po.unidade_compra = 'KG' then lp.peso_liquido"
        " else lp.peso_liquido / 15.0 end)");
    s << QStringLiteral("with lote as (");
    s << QStringLiteral("select l.data data_abate, o.id_ordem_compra_gado, lp.id_especie_gado_nota, e.descricao,");
    s << QStringLiteral("       l.id_lote_abate, l.sequencia,");
    s << QStringLiteral("       ep.codigo_entidade codigo_fornecedor, ep.nome nome_fornecedor,");
    s << QStringLiteral("       ea.codigo_entidade codigo_assessor, ea.nome nome_assessor,");
    s << QStringLiteral("       e.id_especie_gado, e.sexo, o.tipo_frete,");
    s << QStringLiteral("       sum(lp.quantidade) quantidade_cabeca,");
    s << QStringLiteral("       %1 peso_vivo,").arg(sql.spell(kLiveWeight).arg(QStringLiteral("l.id_lote_abate"), QStringLiteral("e.sexo")));
    s << QStringLiteral("       %1 peso_carcaca,").arg(sql.spell(kCarcassWeight).arg(QStringLiteral("l.id_lote_abate"), QStringLiteral("e.sexo")));
    s << QStringLiteral("       %1 valor_bruto,").arg(gross);
    // The FUNRURAL rate and the FUNDESA per head are the company's parameters, joined once
    // (p, fd) rather than looked up per lot row; no FUNDESA row means none is due.
    s << QStringLiteral("       %1 valor_funrural,")
             .arg(sql.spell(kRound2).arg(QStringLiteral("%1 * p.aliquota_funrural / 100").arg(gross)));
    s << QStringLiteral("       coalesce(sum(lp.quantidade) * fd.valor_cabeca, 0) valor_fundesa");
    s << QStringLiteral("from orvel_pec.lote_abate l");
    s << QStringLiteral("join orvel_pec.ordem_compra_gado o on o.id_ordem_compra_gado = l.id_ordem_compra_gado");
    s << QStringLiteral("join orvel_pec.lote_abate_preco lp on lp.id_lote_abate = l.id_lote_abate");
    s << QStringLiteral("join orvel_pec.tipificacao_gado tg on tg.id_tipificacao_gado = lp.id_tipificacao_gado");
    s << QStringLiteral("%1 orvel_pec.especie_gado e on e.id_especie_gado = lp.id_especie_gado_nota").arg(sql.spell(kJoinAfter));
    s << QStringLiteral("join orvel_ven.entidade ep on ep.id_entidade = o.id_entidade_proprietario");
    s << QStringLiteral("left join orvel_ven.entidade ea on ea.id_entidade = o.id_entidade_acessor");
    s << QStringLiteral("join orvel_fis.empresa emp on emp.codigo_empresa = o.codigo_empresa");
    s << QStringLiteral("join orvel_pec.parametros p on p.codigo_empresa = o.codigo_empresa");
    s << QStringLiteral("join orvel_pec.parametro_ordem_compra_gado po on po.codigo_empresa = o.codigo_empresa");
    s << QStringLiteral("left join orvel_pec.fundesa_especie fd on fd.codigo_empresa = o.codigo_empresa");
    s << QStringLiteral("                                     and fd.id_especie_gado = e.id_especie_gado");
    s << QStringLiteral("where l.data between %1 and %2").arg(sql.date("data_abate_inicial"), sql.date("data_abate_final"));
    s << QStringLiteral("  and o.id_linha_producao = %1").arg(sql.number("id_linha_producao"));
    s << QStringLiteral("  and %1").arg(sql.allWhenZero(QStringLiteral("ep.codigo_entidade"), "codigo_fornecedor"));
    s << QStringLiteral("  and o.tipo_abate = 'P'");
    s << QStringLiteral("  and lp.peso > 0");
    s << QStringLiteral("  and lp.tipo_peso = case when o.peso_morto = 1 then 'M' else 'V' end");
    s << QStringLiteral("  and l.data_liberacao_fat is not null");
    // The lot and species decide the group; they go first so that sorting the rows into groups
    // rarely has to compare the rest (dates, names).
    s << QStringLiteral("group by l.id_lote_abate, lp.id_especie_gado_nota, l.data, o.id_ordem_compra_gado,");
    s << QStringLiteral("         e.descricao, l.sequencia, ep.codigo_entidade, ep.nome,");
    s << QStringLiteral("         ea.codigo_entidade, ea.nome, e.id_especie_gado, e.sexo, o.tipo_frete,");
    s << QStringLiteral("         p.aliquota_funrural, fd.valor_cabeca");
    s << QStringLiteral("),");
}

// 4. Numbering within each order: line 1 is the lowest invoice number. Equal keys (one invoice
//    on several producer invoices or slaughter days) go by day, then producer invoice.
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
void addFirstLineColumns(QStringList &s) {
    s << QStringLiteral("select zz.data_abate, zz.id_ordem_compra_gado,");
    static const char *const purchase[] = {
        "codigo_fornecedor", "nome_fornecedor", "codigo_assessor", "nome_assessor", "tipo_frete",
        "quantidade_cabeca", "peso_vivo", "peso_carcaca", "valor_bruto", "valor_funrural",
        "valor_fundesa", "valor_liquido"};
    for (const char *c : purchase)
        s << QStringLiteral("       case when zz.linha = 1 then zz.%1 end %1,").arg(QLatin1String(c));
    s << QStringLiteral("       zz.nota_entrada, zz.especie, zz.serie, zz.codigo_transportador,");
    s << QStringLiteral("       zz.nome_transportador, zz.origem_frete, zz.cidade_origem,");
    s << QStringLiteral("       zz.id_modalidade_transporte, zz.valor_nota_frete, zz.cabeas_transporte,");
    s << QStringLiteral("       zz.nota_complemento");
    s << QStringLiteral("from numerado zz");
    s << QStringLiteral("order by zz.data_abate, zz.id_ordem_compra_gado,");
    s << QStringLiteral("         coalesce(zz.nota_complemento, zz.nota_entrada), zz.nota_entrada,");
    s << QStringLiteral("         zz.id_nota_fiscal_produtor");
}

}  // namespace

namespace yardstick {

QStringList statement(db::Driver driver) {
    const Sql sql(driver);
    QStringList s;
    addLotLevel(s, sql);

    // 2. Order level: A dated by the order's first slaughter day (ordinary invoices),
    //    B one row per slaughter day (complementary invoices).
    addOrderLevel(s, "ordem", false);
    addOrderLevel(s, "ordem_por_data", true);

    // 3. Freight lines: ordinary invoices on A, complementary invoices on B.
    s << QStringLiteral("frete as (");
    addFreightBranch(s, sql, false);
    s << QStringLiteral("union all");
    addFreightBranch(s, sql, true);
    s << QStringLiteral("),");

    addNumbering(s);
    addFirstLineColumns(s);
    return s;
}

}  // namespace yardstick
