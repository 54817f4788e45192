#pragma once
// The freight statement layout `ppReport`: A4 landscape, one line per freight invoice, grouped
// by slaughter date and purchase order, with transport subtotals per order and per date and a
// grand total. The page header shows the logo, the title and the filters in force; the page
// footer the user, the print time and the page number.
//
// FreightStatementReport holds the engine report and the filter values shown in the header,
// so the report window and the `freight report` command drive the same layout.

#include <QImage>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

#include "reporting/Generator.h"
#include "reporting/Report.h"

namespace db {
class Query;
}
namespace framework {
class QueryRowSource;
}

namespace report {

// Texts of the six filter lines, as the filter window shows them.
struct FreightStatementFilters {
    QString companyCode;                         // CODIGO_EMPRESA of the production line's row
    QString companyName;                         // RAZAO_SOCIAL of the same row
    QString lineDescription;                     // DESCRICAO of the same row
    QString periodStart, periodEnd;              // as the date edits show them
    QString supplierCode = QStringLiteral("0");
    QString supplierName = QStringLiteral("< Todas >");
    QString carrierCode = QStringLiteral("0");
    QString carrierName = QStringLiteral("< Todas >");
    QString cityCode = QStringLiteral("0");
    QString cityName = QStringLiteral("< Todas >");
};

// Name shown at the left of the page footer.
QString vendorName();

class FreightStatementReport {
public:
    FreightStatementReport();
    ~FreightStatementReport();
    FreightStatementReport(const FreightStatementReport &) = delete;
    FreightStatementReport &operator=(const FreightStatementReport &) = delete;

    rpt::Report &ppReport() { return *m_report; }

    // Values of the header's filter lines. When `filtersSource` is set, the header asks it on
    // every page (the window reads its controls as they stand); otherwise `filters` is used.
    FreightStatementFilters filters;
    std::function<FreightStatementFilters()> filtersSource;

    // The company logo; LogotipoDaEmpresa() unless replaced. Any failure prints no logo.
    std::function<QImage()> logoSource;

    // Footer label ppNomeUsuario (the form sets it to UsuarioConectado()).
    void setUserName(const QString &user);

    // Rows: the open report query (read forward only, not opened or closed here) or any source.
    void setQuery(db::Query *query);
    void setRowSource(rpt::RowSource *source);

    // Handlers bound to the report and its page header.
    void ppReportBeforePrint();
    void ppHeaderBandBeforePrint();

    // Output. Each run lays the rows out from the first one.
    rpt::GeneratedReport generateAll();
    // Returns the page count; onPage, when given, hears the count after every page.
    int exportPdf(const QString &file, const std::function<void(int pages)> &onPage = {});

private:
    void build();
    void buildPageHeader(rpt::Band &band);
    void buildGroups(rpt::Report &report);
    void buildDetail(rpt::Band &band);
    void buildSummary(rpt::Band &band);
    void buildPageFooter(rpt::Band &band);
    std::unique_ptr<rpt::Report> m_report;
    std::unique_ptr<framework::QueryRowSource> m_querySource;
};

}  // namespace report
