// freight codes lines|suppliers|carriers|cities [--database TARGET] [--company N] [--language 1|2|3]
//
// The codes a user types into the statement's filters, for scripts and for anyone without a
// display: the same lists, in the same order, as the filter window's lookups, as CSV on
// standard output (the lookups' own statements run here).

#include <QCoreApplication>
#include <QTextStream>

#include "cli.h"
#include "commands.h"
#include "datamodule/DataBaseName.h"
#include "datamodule/U_Datamodule_Library.h"
#include "db/Database.h"
#include "db/Query.h"
#include "erpdb/ErpDb.h"
#include "framework/QueryExport.h"
#include "report/ReportQueries.h"
#include "report/StatementTexts.h"
#include "report/StatementRequest.h"

namespace {

// Manual page and option set for freight codes. parse() registers these options, and helpText
// prints this text.
const cli::Command kCommand{
    QStringLiteral("codes"),
    QStringLiteral("the codes the statement's filters take, as CSV"),
    QStringLiteral("lines|suppliers|carriers|cities [--database TARGET] [--company N] [--language 1|2|3]"),
    QStringLiteral("Prints on standard output, as CSV with a header, the codes and names a user picks from in the "
                   "statement window: the production lines (with their company), the cattle suppliers, the carriers "
                   "and the cities of origin. The lists and their order are the window's lookups; the suppliers, "
                   "carriers and cities start with code 0, all of them, as the lookups offer it. A name that a "
                   "spreadsheet would run as a formula gets an apostrophe in front, as in every CSV we write."),
    {
        cli::databaseOption(QStringLiteral("The ERP database, as for freight report: --database, else FREIGHT_DATABASE or the settings "
                                           "file, else the demo database (said on standard error).")),
        cli::companyOption(QStringLiteral("The company made current: its production lines come first. Default: 1.")),
        cli::languageOption(QStringLiteral("the all row's name")),
    },
    {QStringLiteral("freight codes suppliers"), QStringLiteral("freight codes lines --company 2 --database /srv/erp")},
};

// The defaults match what cli::company and cli::language return when the options are absent. An
// empty database lets databaseTarget choose.
struct Options {
    QString list;
    QString database;
    qint64 company = 1;
    int language = 1;
};

// Exactly one positional argument, naming one of the four lists, is required. It is checked before
// any option reader, so a bad list name is reported ahead of bad option values.
Options parse(const QCommandLineParser &p) {
    Options o;
    const QStringList args = p.positionalArguments();
    if (args.isEmpty()) throw cli::BadInput{QStringLiteral("name a list: lines, suppliers, carriers or cities")};
    o.list = args.first();
    if (!QStringList{QStringLiteral("lines"), QStringLiteral("suppliers"), QStringLiteral("carriers"), QStringLiteral("cities")}
             .contains(o.list))
        throw cli::BadInput{QStringLiteral("no list named \"%1\": lines, suppliers, carriers or cities").arg(o.list)};
    if (args.size() > 1) throw cli::BadInput{QStringLiteral("unexpected argument \"%1\"").arg(args.at(1))};
    if (auto v = cli::database(p)) o.database = *v;
    o.company = cli::company(p);
    o.language = cli::language(p);
    return o;
}

// The window's statement for the list, its columns named for a script.
QString statementFor(const Options &o, db::Driver driver) {
    const report::LookupTexts texts{QStringLiteral("code"), QStringLiteral("name"),
                                    report::statementMessage(QStringLiteral("<Todos>"), o.language)};
    if (o.list == QLatin1String("suppliers")) return report::lookupStatement(report::Filter::Supplier, texts);
    if (o.list == QLatin1String("carriers")) return report::lookupStatement(report::Filter::Carrier, texts);
    if (o.list == QLatin1String("cities")) return report::lookupStatement(report::Filter::City, texts);
    // The production lines as the window's list holds them, in its order.
    return QStringLiteral("SELECT id_linha_producao AS code, descricao AS name, codigo_empresa AS company, "
                          "razao_social AS company_name\nFROM (\n%1\n) linhas\nORDER BY campo_ordem, descricao")
        .arg(linhaProducaoStatement(driver).join(QLatin1Char('\n')));
}

// The SQLite routines are installed before the module opens its connection. Target resolution may
// print the demo line on stderr, while the CSV goes to stdout ("-"), so the two streams never mix.
int run(const Options &o) {
    erpdb::installSqliteRoutines();
    const QString target = cli::databaseTarget(QStringLiteral("codes"), o.database);
    TDataModule_Library *dm = cli::openModuleDatabase(QCoreApplication::instance(), target, o.language, o.company);
    db::Query q;
    q.setDatabaseName(DataBaseName());
    // The statement is split on '\n' because SQL() takes a list of lines.
    q.SQL().Assign(statementFor(o, dm->Database1->dialect()).split(QLatin1Char('\n')));
    q.Open();
    framework::writeQueryCsv(q, QStringLiteral("-"));
    q.Close();
    return 0;
}

}  // namespace

// The QCoreApplication is created only after the options parse, so --help and bad input need none.
// closeModuleDatabase() runs after guarded(), whether run() returned or threw. It also runs before
// the application object is destroyed at the end of the scope.
int runCodesCommand(const QStringList &args) {
    QCommandLineParser parser;
    auto parsed = cli::readOptions<Options>(parser, kCommand, args, parse);
    if (const int *rc = std::get_if<int>(&parsed)) return *rc;
    Options &o = std::get<Options>(parsed);
    const auto app = cli::application<QCoreApplication>();
    const int rc = cli::guarded(kCommand, [&] { return run(o); });
    cli::closeModuleDatabase();
    return rc;
}
