// freight pick: one row of a statement picked in a pick-list, printed for a shell script (see kCommand).

#include <QApplication>
#include <QDate>
#include <QDateTime>
#include <QTextStream>
#include <optional>

#include "app/DisplayProbe.h"
#include "app/ModuleApplication.h"
#include "cli.h"
#include "commands.h"
#include "datamodule/U_Datamodule_Library.h"
#include "db/Query.h"
#include "erpdb/ErpDb.h"
#include "errors/U_Erro.h"
#include "search/C_PesquisaGlobal.h"
#include "search/C_PesquisaGlobal2.h"
#include "search/C_PesquisaGlobal5.h"

namespace {

// The exit statuses promised here are produced by runPickCommand: 0 only when an accepted row has
// a non-null value.
const cli::Command kCommand{
    QStringLiteral("pick"),
    QStringLiteral("ask for one row of a statement in one of the module's pick-lists"),
    QStringLiteral("[--database TARGET] [--variant 1|2|5] [--result N] [--search] [--language 1|2|3] --sql STATEMENT"),
    QStringLiteral("Opens a pick-list over the rows of STATEMENT and prints column N of the row the person accepts "
                   "on standard output (numbers plain, dates as YYYY-MM-DD), so a shell script can ask for a "
                   "supplier or a city. Needs a display that answers.\n"
                   "Variant 1 runs the statement as written; with --search it must compare a column with the "
                   "parameter :WordSearch (LIKE :WordSearch), which the dialog fills with the search pattern. "
                   "Variants 5 and 2 wrap the statement as a sub-query and search the column chosen in the dialog.\n"
                   "Exit status: 0 a row was accepted, 1 cancelled or nothing to print (the list was empty, or the row's "
                   "column is null), 2 bad input, a refused statement or no display."),
    {
        cli::databaseOption(QStringLiteral("The ERP database: a directory (SQLite) or a PostgreSQL connection string. Default: the demo "
                                           "database, made when missing.")),
        {{QStringLiteral("variant")}, QStringLiteral("1|2|5"), QStringLiteral("Which pick-list. Default: 5.")},
        {{QStringLiteral("result")}, QStringLiteral("N"), QStringLiteral("The column to print, from 1. Default: 1.")},
        {{QStringLiteral("search")}, {}, QStringLiteral("Open with the search by word (typing filters the rows).")},
        cli::languageOption(QStringLiteral("the pick-list")),
        {{QStringLiteral("sql")}, QStringLiteral("STATEMENT"), QStringLiteral("The SELECT whose rows are listed. Required.")},
    },
    {QStringLiteral("freight pick --sql \"SELECT id_cidade AS Codigo, descricao AS Nome FROM orvel_fin.cidade\"")},
};

// Reports the message against this command's help.
int failure(const QString &message) { return cli::fail(kCommand, message); }

// Defaults match the help text; sql is optional so parse can tell an absent --sql from an empty
// one.
struct Options {
    QString database;
    int variant = 5;
    int result = 1;
    bool search = false;
    int language = 1;
    std::optional<QString> sql;
};

// "--NAME needs a whole number from LOW to HIGH"
int wholeNumber(const QCommandLineParser &p, const QString &name, int low, int high, int byDefault) {
    // An absent option yields byDefault; the message names the range, for example "a whole number
    // from 1 to 5".
    return int(cli::wholeNumber(p, name, low, high, QStringLiteral("a whole number from %1 to %2").arg(low).arg(high))
                   .value_or(byDefault));
}

Options parse(const QCommandLineParser &p) {
    Options o;
    cli::refuseArguments(p);
    o.search = p.isSet(QStringLiteral("search"));
    if (auto v = cli::database(p)) o.database = *v;
    // The range 1 to 5 is checked first, then the set: "7" fails with the range message, "3"
    // passes it and fails with the 1, 2 or 5 message.
    o.variant = wholeNumber(p, QStringLiteral("variant"), 1, 5, o.variant);
    if (o.variant != 1 && o.variant != 2 && o.variant != 5)
        throw cli::BadInput{QStringLiteral("--variant needs 1, 2 or 5, not \"%1\"").arg(p.value(QStringLiteral("variant")))};
    o.result = wholeNumber(p, QStringLiteral("result"), 1, 1000, o.result);
    o.language = wholeNumber(p, QStringLiteral("language"), 1, 3, o.language);
    if (auto v = cli::singleValue(p, QStringLiteral("sql"))) {
        // A statement of only spaces is refused here, before any display or database is touched.
        if (v->trimmed().isEmpty()) throw cli::BadInput{QStringLiteral("--sql needs a statement")};
        o.sql = *v;
    }
    // Checked after the empty test, so --sql "" reports a missing statement rather than a missing
    // option.
    if (!o.sql) throw cli::BadInput{QStringLiteral("--sql is required")};
    return o;
}

// Numbers plain, dates ISO: what a script can read back.
QString asText(const QVariant &v) {
    if (v.isNull()) return QString();
    switch (v.typeId()) {
    // Fifteen significant digits print 0.1 as 0.1 rather than its binary tail; very large or small
    // values switch to exponent form.
    case QMetaType::Double: return QString::number(v.toDouble(), 'g', 15);
    case QMetaType::QDate: return v.toDate().toString(Qt::ISODate);
    // Space-separated, without a zone, unlike ISO with a T.
    case QMetaType::QDateTime: return v.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    default: return v.toString();
    }
}

struct Picked {
    bool accepted = false;
    QVariant value;
    bool truncated = false;  // the list held only the first rows of the statement
};

// The column searched first: the one after the returned column, which usually is its name.
int defaultField(int result) { return result == 1 ? 2 : 1; }

// Creates the chosen dialog, opens it modally and reads back its value, whether it was accepted
// and whether rows were cut; runPickCommand frees the dialogs afterwards.
Picked pick(const Options &o) {
    const QString &sql = *o.sql;
    // Variants 2 and 5 take this style; variant 1 is given the WordSearch flag instead.
    const pgStyle style = o.search ? pgWordSearch : pgSingle;
    Picked p;
    switch (o.variant) {
    case 1: {
        CreateF_PesquisaGlobal();
        TF_PesquisaGlobal *f = F_PesquisaGlobal;
        // The text is set before the parameter check because the parameter is looked up in that
        // text.
        f->Query->SQL().setText(sql);
        // The dialog is never shown when the search parameter is missing.
        if (o.search && !f->Query->FindParam(TF_PesquisaGlobal::wordSearchParamName()))
            throw cli::BadInput{QStringLiteral("with --search the statement must compare a column with :WordSearch (LIKE :WordSearch)")};
        f->ResultField = o.result;
        f->WordSearch = o.search;
        p.value = f->Open();
        p.accepted = f->result() == QDialog::Accepted;
        p.truncated = f->Truncated();
        break;
    }
    case 2: {
        CreateF_PesquisaGlobal2();
        p.value = F_PesquisaGlobal2->Open(sql, o.result, defaultField(o.result), 1, style);
        p.accepted = F_PesquisaGlobal2->result() == QDialog::Accepted;
        p.truncated = F_PesquisaGlobal2->Truncated();
        break;
    }
    // Reached only for variant 5, since parse accepts nothing but 1, 2 and 5.
    default: {
        CreateF_PesquisaGlobal5();
        p.value = F_PesquisaGlobal5->Open(sql, o.result, defaultField(o.result), 1, style);
        p.accepted = F_PesquisaGlobal5->result() == QDialog::Accepted;
        p.truncated = F_PesquisaGlobal5->Truncated();
        break;
    }
    }
    return p;
}

}  // namespace

int runPickCommand(const QStringList &args) {
    QCommandLineParser parser;
    auto parsed = cli::readOptions<Options>(parser, kCommand, args, parse);
    if (const int *rc = std::get_if<int>(&parsed)) return *rc;
    Options &o = std::get<Options>(parsed);
    // Qt would end the process on a display it cannot open, before any message of ours.
    if (const QString noDisplay = app::displayUnavailableReason(); !noDisplay.isEmpty()) return failure(noDisplay);

    // The application is created only after the display check, so a missing display gives this
    // command's own message.
    const auto qapp = cli::application<QApplication>();
    // Registered before cli::guarded opens the database.
    erpdb::installSqliteRoutines();
    const int rc = cli::guarded(kCommand, [&] {
        // When --database is absent this gives the default target described in the help.
        const QString target = cli::databaseTarget(QStringLiteral("pick"), o.database);
        // What a search or sort inside the dialog fails with goes to the error dialog.
        CreateF_Erro();
        app::ModuleApplication::instance()->OnException = TranslateToF_Erro;
        cli::openModuleDatabase(app::ModuleApplication::instance(), target, o.language);
        const Picked p = pick(o);
        // The note goes to standard error so standard output holds only the answer.
        if (p.truncated)
            QTextStream(stderr) << "freight pick: the list held only the first " << TF_PesquisaLista::kRowLimit
                                << " rows of the statement\n";
        // Null (an empty list, a null column) is no answer, told apart from a row as a cancel is.
        if (p.accepted && !p.value.isNull()) {
            QTextStream(stdout) << asText(p.value) << '\n';
            return 0;
        }
        return 1;
    });
    // Cleanup runs after guarded returns, whatever status it gave, freeing all three dialogs and
    // the error dialog, then the database, and the application instance last.
    FreeF_PesquisaGlobal();
    FreeF_PesquisaGlobal2();
    FreeF_PesquisaGlobal5();
    FreeF_Erro();
    cli::closeModuleDatabase();
    app::ModuleApplication::destroyInstance();
    return rc;
}
