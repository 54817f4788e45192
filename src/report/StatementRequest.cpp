/*
 * Holds the rules that the report window and the command line both apply to a freight statement
 * request. These cover which table names a filter code, the lookup statement listing the codes
 * with an extra "all" row, the period check, the choice between the whole and sliced statement,
 * and the binding of the six parameters. Lookup texts are quoted into the SQL before it is
 * returned. filterName reads one column through ValorDoCampo. prepareRelatorio loads the statement
 * for the backend before it binds the parameters by name.
 */
#include "report/StatementRequest.h"

#include "datamodule/U_ORVEL.h"
#include "db/Query.h"
#include "report/StatementTexts.h"

namespace report {

// Returns references to function-local statics, so a caller may keep the reference for the life of
// the program. Supplier and carrier name their codes from the same table and columns and differ
// only in `what`.
const FilterLookup &filterLookup(Filter f) {
    static const FilterLookup supplier{QStringLiteral("ORVEL_VEN.ENTIDADE"), QStringLiteral("NOME"),
                                       QStringLiteral("CODIGO_ENTIDADE"), QStringLiteral("supplier")};
    // A carrier's supplier code and its party's code are the same number.
    static const FilterLookup carrier{QStringLiteral("ORVEL_VEN.ENTIDADE"), QStringLiteral("NOME"),
                                      QStringLiteral("CODIGO_ENTIDADE"), QStringLiteral("carrier")};
    static const FilterLookup city{QStringLiteral("ORVEL_FIN.CIDADE"), QStringLiteral("DESCRICAO"),
                                   QStringLiteral("ID_CIDADE"), QStringLiteral("city")};
    // City breaks out to the return after the switch. Any value outside the three enumerators
    // therefore also gets the city lookup.
    switch (f) {
    case Filter::Supplier: return supplier;
    case Filter::Carrier: return carrier;
    case Filter::City: break;
    }
    return city;
}

namespace {

// The lookup's column titles and its "all" row put in: the texts are the module's own (its
// translations, or the command line's), quoted as identifiers and as a literal all the same.
QString lookupSQL(const char *rows, const LookupTexts &t) {
    // Doubles each double quote and wraps the text in double quotes. For example, a title Nome "X"
    // becomes "Nome ""X""", so a translated title cannot end the identifier early.
    const auto ident = [](QString s) { return QLatin1Char('"') + s.replace(QLatin1Char('"'), QLatin1String("\"\"")) + QLatin1Char('"'); };
    // Doubles each single quote and wraps the text in single quotes. For example, d'Água becomes
    // 'd''Água', so the "all" row's name stays one string literal.
    const auto literal = [](QString s) { return QLatin1Char('\'') + s.replace(QLatin1Char('\''), QLatin1String("''")) + QLatin1Char('\''); };
    QString sql = QString::fromUtf8(rows);
    // replace substitutes every occurrence. {nome} appears both as the alias and in ORDER BY, so
    // both get the same quoted identifier and the ordering refers to the aliased column.
    sql.replace(QLatin1String("{codigo}"), ident(t.codigo));
    sql.replace(QLatin1String("{nome}"), ident(t.nome));
    sql.replace(QLatin1String("{todos}"), literal(t.todos));
    return sql;
}

}  // namespace

QString lookupStatement(Filter f, const LookupTexts &t) {
    switch (f) {
    case Filter::Supplier:
        // Lists only the entities that own at least one cattle purchase order. UNION adds the row
        // 0 / "all" and drops duplicate rows, and the outer ORDER BY sorts that row among the
        // names by its text.
        return lookupSQL(
            "SELECT * FROM (\n"
            "  SELECT e.codigo_entidade AS {codigo}, e.nome AS {nome}\n"
            "    FROM orvel_ven.entidade e\n"
            "   WHERE EXISTS (SELECT 1 FROM orvel_pec.ordem_compra_gado o\n"
            "                  WHERE o.id_entidade_proprietario = e.id_entidade)\n"
            "  UNION\n"
            "  SELECT 0, {todos}\n"
            ") lista\n"
            "ORDER BY {nome}", t);
    // Lists every row of orvel_mat.fornecedor by its code and razao_social. A code picked here is
    // later named through filterLookup's entity table, not through this one.
    case Filter::Carrier:
        return lookupSQL(
            "SELECT * FROM (\n"
            "  SELECT f.codigo_fornecedor AS {codigo}, f.razao_social AS {nome}\n"
            "    FROM orvel_mat.fornecedor f\n"
            "  UNION\n"
            "  SELECT 0, {todos}\n"
            ") lista\n"
            "ORDER BY {nome}", t);
    case Filter::City: break;
    }
    return lookupSQL(
        "SELECT * FROM (\n"
        "  SELECT c.id_cidade AS {codigo}, c.descricao AS {nome}\n"
        "    FROM orvel_fin.cidade c\n"
        "  UNION\n"
        "  SELECT 0, {todos}\n"
        ") lista\n"
        "ORDER BY {nome}", t);
}

// Code 0 is not treated specially here; nomeDoCodigo checks for 0 before calling. A null or
// invalid value from ValorDoCampo means no record has the code.
std::optional<QString> filterName(Filter f, double code) {
    const FilterLookup &l = filterLookup(f);
    const QVariant v = ValorDoCampo(l.table, l.field, l.key, QString(), QVariant(code));
    if (v.isNull() || !v.isValid()) return std::nullopt;
    return v.toString();
}

QString printedFilterName(Filter f, FilterState state, const QString &name, int language) {
    switch (state) {
    case FilterState::All: return QStringLiteral("<Todos>");
    case FilterState::Named: return name;
    case FilterState::Initial: break;
    }
    return f == Filter::Supplier ? supplierAllCaption().in(language) : QStringLiteral("< Todas >");
}

// Equal dates pass, which gives a one-day period. The returned text is the Portuguese key that
// statementMessages lists, so either caller can translate it.
std::optional<QString> periodFault(const QDate &from, const QDate &to) {
    if (from > to) return QStringLiteral("A Data inicial não pode ser maior que a final!");
    return std::nullopt;
}

// Any use other than Shown gets the whole statement.
RelatorioScope relatorioScope(StatementUse use) {
    return use == StatementUse::Shown ? RelatorioScope::Slice : RelatorioScope::Whole;
}

// Catches every exception from LogotipoDaEmpresa and returns a null QImage instead, so a logo
// failure never stops the report.
QImage logoBeforeTheRows() {
    try {
        return LogotipoDaEmpresa();
    } catch (...) {
        return QImage();
    }
}

// Reads the query's current row, not its first. Returning early leaves the three fields as they
// were, which is empty in a freshly built choice.
void readLineRow(FreightStatementChoice &choice, db::Query &lines) {
    if (!lines.Active() || lines.Eof()) return;
    choice.companyCode = lines.FieldByName(QStringLiteral("codigo_empresa")).AsString();
    choice.companyName = lines.FieldByName(QStringLiteral("razao_social")).AsString();
    choice.lineDescription = lines.FieldByName(QStringLiteral("descricao")).AsString();
}

// Parameters are set by name, so their order here does not matter. All codes, including the
// production line id, are bound as floating-point numbers.
void bindChoice(db::Query &q, const FreightStatementChoice &choice) {
    q.ParamByName(QStringLiteral("data_abate_inicial")).setAsDate(choice.from);
    q.ParamByName(QStringLiteral("data_abate_final")).setAsDate(choice.to);
    q.ParamByName(QStringLiteral("id_linha_producao")).setAsFloat(choice.line);
    q.ParamByName(QStringLiteral("codigo_fornecedor")).setAsFloat(choice.supplier.code);
    q.ParamByName(QStringLiteral("codigo_transportador")).setAsFloat(choice.carrier.code);
    q.ParamByName(QStringLiteral("id_cidade")).setAsFloat(choice.city.code);
}

// The statement is loaded first because the parameter names that bindChoice sets belong to that
// statement's text.
void prepareRelatorio(db::Query &q, db::Driver driver, const FreightStatementChoice &choice, RelatorioScope scope) {
    setRelatorioStatement(q, driver, scope);
    bindChoice(q, choice);
}

}  // namespace report
