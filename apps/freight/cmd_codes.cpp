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
#include "files/OutputFile.h"
#include "framework/QueryExport.h"
#include "report/ReportQueries.h"
#include "report/StatementTexts.h"
#include "report/U_RDemonstrativoFreteCompraMateriaPrima.h"

namespace {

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
        {{QStringLiteral("database")}, QStringLiteral("TARGET"),
         QStringLiteral("The ERP database, as for freight report: --database, else FREIGHT_DATABASE or the settings "
                        "file, else the demo database (said on standard error).")},
        {{QStringLiteral("company")}, QStringLiteral("N"),
         QStringLiteral("The company made current: its production lines come first. Default: 1.")},
        {{QStringLiteral("language")}, QStringLiteral("1|2|3"),
         QStringLiteral("Language of the all row's name: 1 Portuguese (default), 2 Spanish, 3 English.")},
    },
    {QStringLiteral("freight codes suppliers"), QStringLiteral("freight codes lines --company 2 --database /srv/erp")},
};

int failure(const QString &message) { return cli::fail(kCommand, message); }

struct Options {
    QString list;
    QString database;
    qint64 company = 1;
    int language = 1;
};

qint64 number(const QCommandLineParser &p, const QString &name, qint64 low, qint64 high, const QString &what) {
    const auto v = singleValue(p, name);
    if (!v) return low;
    bool ok = false;
    const qint64 n = v->trimmed().toLongLong(&ok);
    if (!ok || n < low || n > high) throw BadInput{QStringLiteral("--%1 needs %2, not \"%3\"").arg(name, what, *v)};
    return n;
}

Options parse(const QCommandLineParser &p) {
    Options o;
    const QStringList args = p.positionalArguments();
    if (args.isEmpty()) throw BadInput{QStringLiteral("name a list: lines, suppliers, carriers or cities")};
    o.list = args.first();
    if (!QStringList{QStringLiteral("lines"), QStringLiteral("suppliers"), QStringLiteral("carriers"), QStringLiteral("cities")}
             .contains(o.list))
        throw BadInput{QStringLiteral("no list named \"%1\": lines, suppliers, carriers or cities").arg(o.list)};
    if (args.size() > 1) throw BadInput{QStringLiteral("unexpected argument \"%1\"").arg(args.at(1))};
    if (auto v = databaseOption(p)) o.database = *v;
    o.company = number(p, QStringLiteral("company"), 1, 999'999'999, QStringLiteral("a company code"));
    o.language = int(number(p, QStringLiteral("language"), 1, 3, QStringLiteral("1, 2 or 3")));
    return o;
}

// The window's statement for the list, its columns named for a script.
QString statementFor(const Options &o, db::Driver driver) {
    using Form = TF_RDemonstrativoFreteCompraMateriaPrima;
    const report::LookupTexts texts{QStringLiteral("code"), QStringLiteral("name"),
                                    report::statementMessage(QStringLiteral("<Todos>"), o.language)};
    if (o.list == QLatin1String("suppliers")) return Form::PessoaLookupSQL(texts);
    if (o.list == QLatin1String("carriers")) return Form::TransportadorLookupSQL(texts);
    if (o.list == QLatin1String("cities")) return Form::CidadeOrigemLookupSQL(texts);
    // The production lines as the window's list holds them, in its order.
    return QStringLiteral("SELECT id_linha_producao AS code, descricao AS name, codigo_empresa AS company, "
                          "razao_social AS company_name\nFROM (\n%1\n) linhas\nORDER BY campo_ordem, descricao")
        .arg(linhaProducaoStatement(driver).join(QLatin1Char('\n')));
}

int run(const Options &o) {
    erpdb::installSqliteRoutines();
    const QString target = databaseTarget(QStringLiteral("codes"), o.database);
    auto *dm = new TDataModule_Library(QCoreApplication::instance());
    DataModule_Library = dm;
    dm->siLangDispatcher_Main->setActiveLanguage(o.language);
    dm->Database1->Params().setValues(QStringLiteral("SERVER NAME"), target);
    dm->Database1->Params().setValues(QStringLiteral("DEFAULT COMPANY"), QString::number(o.company));
    dm->Database1->Open();
    db::Query q;
    q.setDatabaseName(DataBaseName());
    q.SQL().Assign(statementFor(o, dm->Database1->dialect()).split(QLatin1Char('\n')));
    q.Open();
    framework::writeQueryCsv(q, QStringLiteral("-"));
    q.Close();
    return 0;
}

}  // namespace

int runCodesCommand(const QStringList &args) {
    QCommandLineParser parser;
    if (const auto rc = cli::parse(parser, kCommand, args)) return *rc;
    Options o;
    try {
        o = parse(parser);
    } catch (const BadInput &e) {
        return failure(e.message);
    }
    int argc = 1;
    char name[] = "freight";
    char *argv[] = {name, nullptr};
    QCoreApplication app(argc, argv);
    int rc = 0;
    try {
        rc = run(o);
    } catch (const BadInput &e) {
        rc = failure(e.message);
    } catch (const db::Error &e) {
        rc = failure(e.message());
    } catch (const framework::ExportError &e) {
        rc = failure(e.message());
    } catch (const files::FileError &e) {
        rc = failure(e.message());
    } catch (const std::exception &e) {
        rc = failure(QString::fromUtf8(e.what()));
    }
    delete DataModule_Library;
    DataModule_Library = nullptr;
    return rc;
}
