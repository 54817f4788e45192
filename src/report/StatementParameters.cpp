#include "report/StatementParameters.h"

#include "app/ModuleSettings.h"
#include "controls/NumEdit.h"
#include "db/Query.h"
#include "report/ReportQueries.h"

namespace report {

void readLineRow(FreightStatementChoice &choice, db::Query &lines) {
    if (!lines.Active() || lines.Eof()) return;
    choice.companyCode = lines.FieldByName(QStringLiteral("codigo_empresa")).AsString();
    choice.companyName = lines.FieldByName(QStringLiteral("razao_social")).AsString();
    choice.lineDescription = lines.FieldByName(QStringLiteral("descricao")).AsString();
}

void prepareRelatorio(db::Query &q, db::Driver driver, const FreightStatementChoice &choice, RelatorioScope scope) {
    setRelatorioStatement(q, driver, scope);
    q.ParamByName(QStringLiteral("data_abate_inicial")).setAsDate(choice.from);
    q.ParamByName(QStringLiteral("data_abate_final")).setAsDate(choice.to);
    q.ParamByName(QStringLiteral("id_linha_producao")).setAsFloat(choice.line);
    q.ParamByName(QStringLiteral("codigo_fornecedor")).setAsFloat(choice.supplier.code);
    q.ParamByName(QStringLiteral("codigo_transportador")).setAsFloat(choice.carrier.code);
    q.ParamByName(QStringLiteral("id_cidade")).setAsFloat(choice.city.code);
}

FreightStatementFilters filterLines(const FreightStatementChoice &choice) {
    const auto code = [](const FilterChoice &f) { return controls::TNumEdit::GroupedText(f.code, 0); };
    FreightStatementFilters f;
    f.companyCode = choice.companyCode;
    f.companyName = choice.companyName;
    f.lineDescription = choice.lineDescription;
    f.periodStart = choice.from.toString(app::shortDateFormat());
    f.periodEnd = choice.to.toString(app::shortDateFormat());
    f.supplierCode = code(choice.supplier);
    f.supplierName = choice.supplier.name;
    f.carrierCode = code(choice.carrier);
    f.carrierName = choice.carrier.name;
    f.cityCode = code(choice.city);
    f.cityName = choice.city.name;
    return f;
}

}  // namespace report
