/*
 * Turns the user's freight statement choice into the page header's filter lines. The company and
 * line texts are copied as they are, the period is written in the module's short date format, and
 * each filter's code is grouped before being placed beside its name.
 */
#include "report/StatementParameters.h"

#include "app/ModuleSettings.h"
#include "controls/NumberText.h"

namespace report {

FreightStatementFilters filterLines(const FreightStatementChoice &choice) {
    // All three filters share this lambda, so their codes print the same way. A code of 0 (all) is
    // formatted too rather than left blank.
    const auto code = [](const FilterChoice &f) { return controls::GroupedText(f.code, 0); };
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
