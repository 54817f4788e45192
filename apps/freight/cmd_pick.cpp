// freight pick [--database TARGET] [--variant 1|2|5] [--result N] [--search] [--language 1|2|3]
//              --sql STATEMENT
//
// Asks a person to pick one row of a statement with one of the module's pick-lists and prints
// the chosen row's column N on standard output, so a shell script can ask for a supplier or a
// city. Exit status: 0 a row was accepted, 1 cancelled, 2 bad usage or a refused statement.
//
// Variant 1 runs the statement as written; with --search it must carry the parameter
// :WordSearch (compared with LIKE), which the dialog fills with the search pattern. Variants
// 5 and 2 wrap the statement as a sub-query and search one column chosen in the dialog.

#include <QApplication>
#include <QDate>
#include <QDateTime>
#include <QTextStream>
#include <optional>

#include "app/ModuleApplication.h"
#include "commands.h"
#include "datamodule/U_Datamodule_Library.h"
#include "db/Query.h"
#include "erpdb/ErpDb.h"
#include "errors/U_Erro.h"
#include "search/C_PesquisaGlobal.h"
#include "search/C_PesquisaGlobal2.h"
#include "search/C_PesquisaGlobal5.h"

namespace {

int usage() {
    QTextStream(stderr)
        << "usage: freight pick [--database TARGET] [--variant 1|2|5] [--result N] [--search] [--language 1|2|3]\n"
           "                    --sql STATEMENT\n"
           "TARGET: a directory (SQLite) or a PostgreSQL connection string; default: the demo database\n"
           "prints column N (default 1) of the accepted row; exit 0 accepted, 1 cancelled, 2 error\n";
    return 2;
}

int failure(const QString &message) { return commandFailure(QStringLiteral("pick"), message); }

struct Options {
    QString database;
    int variant = 5;
    int result = 1;
    bool search = false;
    int language = 1;
    std::optional<QString> sql;
};

int wholeNumber(const QString &option, const QString &value, int low, int high) {
    bool ok = false;
    const int v = value.trimmed().toInt(&ok);
    if (!ok || v < low || v > high)
        throw BadInput{QStringLiteral("%1 needs a whole number from %2 to %3, not \"%4\"").arg(option).arg(low).arg(high).arg(value)};
    return v;
}

Options parse(const QStringList &args) {
    Options o;
    for (int i = 0; i < args.size(); ++i) {
        const QString &a = args[i];
        if (a == QLatin1String("--search")) {
            o.search = true;
            continue;
        }
        if (!a.startsWith(QLatin1String("--"))) throw BadInput{QStringLiteral("unexpected argument \"%1\"").arg(a)};
        if (i + 1 >= args.size()) throw BadInput{a + QStringLiteral(" needs a value")};
        const QString v = args[++i];
        if (a == QLatin1String("--database")) {
            if (v.trimmed().isEmpty()) throw BadInput{QStringLiteral("--database needs a target")};
            o.database = v;
        } else if (a == QLatin1String("--variant")) {
            o.variant = wholeNumber(a, v, 1, 5);
            if (o.variant != 1 && o.variant != 2 && o.variant != 5)
                throw BadInput{QStringLiteral("--variant needs 1, 2 or 5, not \"%1\"").arg(v)};
        } else if (a == QLatin1String("--result")) {
            o.result = wholeNumber(a, v, 1, 1000);
        } else if (a == QLatin1String("--language")) {
            o.language = wholeNumber(a, v, 1, 3);
        } else if (a == QLatin1String("--sql")) {
            if (v.trimmed().isEmpty()) throw BadInput{QStringLiteral("--sql needs a statement")};
            o.sql = v;
        } else {
            throw BadInput{QStringLiteral("unknown option %1").arg(a)};
        }
    }
    if (!o.sql) throw BadInput{QStringLiteral("--sql is required")};
    return o;
}

bool hasDisplay() {
    return !qEnvironmentVariableIsEmpty("DISPLAY") || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") ||
           !qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM");
}

// Numbers plain, dates ISO: what a script can read back.
QString asText(const QVariant &v) {
    if (v.isNull()) return QString();
    switch (v.typeId()) {
    case QMetaType::Double: return QString::number(v.toDouble(), 'g', 15);
    case QMetaType::QDate: return v.toDate().toString(Qt::ISODate);
    case QMetaType::QDateTime: return v.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    default: return v.toString();
    }
}

struct Picked {
    bool accepted = false;
    QVariant value;
};

// The column searched first: the one after the returned column, which usually is its name.
int defaultField(int result) { return result == 1 ? 2 : 1; }

Picked pick(const Options &o) {
    const QString &sql = *o.sql;
    const pgStyle style = o.search ? pgWordSearch : pgSingle;
    Picked p;
    switch (o.variant) {
    case 1: {
        CreateF_PesquisaGlobal();
        TF_PesquisaGlobal *f = F_PesquisaGlobal;
        f->Query->SQL().setText(sql);
        if (o.search && !f->Query->FindParam(TF_PesquisaGlobal::wordSearchParamName()))
            throw BadInput{QStringLiteral("with --search the statement must compare a column with :WordSearch (LIKE :WordSearch)")};
        f->ResultField = o.result;
        f->WordSearch = o.search;
        p.value = f->Open();
        p.accepted = f->result() == QDialog::Accepted;
        break;
    }
    case 2: {
        CreateF_PesquisaGlobal2();
        p.value = F_PesquisaGlobal2->Open(sql, o.result, defaultField(o.result), 1, style);
        p.accepted = F_PesquisaGlobal2->result() == QDialog::Accepted;
        break;
    }
    default: {
        CreateF_PesquisaGlobal5();
        p.value = F_PesquisaGlobal5->Open(sql, o.result, defaultField(o.result), 1, style);
        p.accepted = F_PesquisaGlobal5->result() == QDialog::Accepted;
        break;
    }
    }
    return p;
}

}  // namespace

int runPickCommand(const QStringList &args) {
    Options o;
    try {
        o = parse(args);
    } catch (const BadInput &e) {
        failure(e.message);
        return usage();
    }
    if (!hasDisplay()) return failure(QStringLiteral("a pick-list needs a display (set DISPLAY)"));

    int argc = 1;
    char name[] = "freight";
    char *argv[] = {name, nullptr};
    QApplication qapp(argc, argv);
    erpdb::installSqliteRoutines();
    const QString target = o.database.isEmpty() ? erpdb::defaultDemoDatabase() : o.database;

    int rc = 2;
    try {
        // What a search or sort inside the dialog fails with goes to the error dialog.
        CreateF_Erro();
        app::ModuleApplication::instance()->OnException = TranslateToF_Erro;
        DataModule_Library = new TDataModule_Library(app::ModuleApplication::instance());
        DataModule_Library->siLangDispatcher_Main->setActiveLanguage(o.language);
        DataModule_Library->Database1->Params().setValues(QStringLiteral("SERVER NAME"), target);
        DataModule_Library->Database1->Open();
        const Picked p = pick(o);
        if (p.accepted) {
            QTextStream(stdout) << asText(p.value) << '\n';
            rc = 0;
        } else {
            rc = 1;
        }
    } catch (const BadInput &e) {
        rc = failure(e.message);
    } catch (const db::Error &e) {
        rc = failure(e.message());
    } catch (const std::exception &e) {
        rc = failure(QString::fromUtf8(e.what()));
    }
    FreeF_PesquisaGlobal();
    FreeF_PesquisaGlobal2();
    FreeF_PesquisaGlobal5();
    FreeF_Erro();
    delete DataModule_Library;
    DataModule_Library = nullptr;
    app::ModuleApplication::destroyInstance();
    return rc;
}
