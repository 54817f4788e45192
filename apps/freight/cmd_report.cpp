// freight report [--database TARGET] [--line ID] --from YYYY-MM-DD --to YYYY-MM-DD
//                [--supplier N] [--carrier N] [--city N] [--language 1|2|3]
//                (--pdf FILE | --xlsx FILE | --csv FILE | --png DIR) [--quiet]
//
// The freight statement without a window: the same query, filters and layout the report
// window uses, written to a file for scripts and schedulers. On a terminal, standard error
// shows the progress (rows read, pages written, elapsed time); --quiet silences it.

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QLocale>
#include <QRegularExpression>
#include <QElapsedTimer>
#include <QTextStream>
#include <cstdio>
#include <memory>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

#include "cli.h"
#include "commands.h"
#include "datamodule/DataBaseName.h"
#include "datamodule/U_Datamodule_Library.h"
#include "datamodule/U_ORVEL.h"
#include "db/Database.h"
#include "db/Query.h"
#include "erpdb/ErpDb.h"
#include "files/OutputFile.h"
#include "framework/QueryExport.h"
#include "reporting/Devices.h"
#include "reporting/Report.h"
#include "report/FreightStatementLayout.h"
#include "report/ReportQueries.h"
#include "report/StatementParameters.h"
#include "report/StatementRequest.h"
#include "report/StatementTexts.h"

namespace {

enum class Output { None, Pdf, Xlsx, Csv, Png };

struct Options {
    QString database;
    std::optional<qint64> line;
    QDate from, to;
    std::optional<qint64> supplier, carrier, city;
    int language = 1;
    qint64 company = 1;
    Output output = Output::None;
    QString path;
    bool quiet = false;
};

const cli::Command kCommand{
    QStringLiteral("report"),
    QStringLiteral("the freight statement written to a file, without a window"),
    QStringLiteral("[--database TARGET] [--company N] [--line ID] --from YYYY-MM-DD --to YYYY-MM-DD [--supplier N]\n"
                   "[--carrier N] [--city N] [--language 1|2|3] (--pdf FILE | --xlsx FILE | --csv FILE | --png DIR) [--quiet]"),
    QStringLiteral("Runs the statement of freight on raw-material purchases with the same query, filters and layout "
                   "as the statement window, and writes it to one file: the printed pages as PDF or as PNG images, "
                   "or the statement's rows as a spreadsheet or as CSV. Meant for scripts and schedulers.\n"
                   "Exit status 0 when the file is written, 2 with one line on standard error otherwise; nothing "
                   "is left behind by a failed run."),
    {
        cli::databaseOption(QStringLiteral("The ERP database: a directory (SQLite) or a PostgreSQL connection string (postgresql://... or "
                                           "key=value). Default: the one FREIGHT_DATABASE or the settings file names, as for the plug-in; "
                                           "else the demo database, made when missing, and said on standard error.")),
        cli::companyOption(QStringLiteral("The company made current, as the ERP host does: its production lines come first. Default: 1.")),
        {{QStringLiteral("line")}, QStringLiteral("ID"),
         QStringLiteral("The production line (id_linha_producao). Default: the first line the window lists.")},
        {{QStringLiteral("from")}, QStringLiteral("YYYY-MM-DD"), QStringLiteral("First slaughter date of the period. Required.")},
        {{QStringLiteral("to")}, QStringLiteral("YYYY-MM-DD"), QStringLiteral("Last slaughter date of the period. Required.")},
        {{QStringLiteral("supplier")}, QStringLiteral("N"), QStringLiteral("Only this cattle supplier's code; 0: all.")},
        {{QStringLiteral("carrier")}, QStringLiteral("N"), QStringLiteral("Only this carrier's code; 0: all.")},
        {{QStringLiteral("city")}, QStringLiteral("N"), QStringLiteral("Only freight from this city of origin; 0: all.")},
        cli::languageOption(QStringLiteral("the filter captions")),
        {{QStringLiteral("pdf")}, QStringLiteral("FILE"), QStringLiteral("Write the printed statement as a PDF file; - for standard output.")},
        {{QStringLiteral("xlsx")}, QStringLiteral("FILE"), QStringLiteral("Write the statement's rows as a spreadsheet; - for standard output.")},
        {{QStringLiteral("csv")}, QStringLiteral("FILE"), QStringLiteral("Write the statement's rows as CSV; - for standard output. A text that begins with =, +, -, @, "
                        "a tab or a carriage return gets an apostrophe in front, so that a spreadsheet shows it as text "
                        "instead of running it as a formula; numbers and dates are written as they are.")},
        {{QStringLiteral("quiet")}, {}, QStringLiteral("No progress on standard error (shown only when it is a terminal).")},
        {{QStringLiteral("png")}, QStringLiteral("DIR"),
         QStringLiteral("Write each printed page as page-0001.png, page-0002.png ... (150 dpi) into DIR, made when missing.")},
    },
    {QStringLiteral("freight report --from 2026-10-01 --to 2026-11-30 --pdf statement.pdf"),
     QStringLiteral("freight report --database /srv/erp --line 1 --from 2026-11-01 --to 2026-11-30 --xlsx november.xlsx")},
};

int failure(const QString &message) { return cli::fail(kCommand, message); }

std::optional<qint64> wholeNumber(const QCommandLineParser &p, const QString &name) {
    return cli::wholeNumber(p, name, 0, 999'999'999'999LL, QStringLiteral("a whole number of 0 or more"));
}

QDate isoDate(const QString &option, const QString &value) {
    const QDate d = QDate::fromString(value.trimmed(), QStringLiteral("yyyy-MM-dd"));
    if (!d.isValid()) throw cli::BadInput{QStringLiteral("%1 needs a date as YYYY-MM-DD, not \"%2\"").arg(option, value)};
    return d;
}

Options parse(const QCommandLineParser &p) {
    Options o;
    auto one = [&](const QString &name) { return cli::singleValue(p, name); };
    cli::refuseArguments(p);
    o.quiet = p.isSet(QStringLiteral("quiet"));
    if (auto v = cli::database(p)) o.database = *v;
    o.line = wholeNumber(p, QStringLiteral("line"));
    if (auto v = one(QStringLiteral("from"))) o.from = isoDate(QStringLiteral("--from"), *v);
    if (auto v = one(QStringLiteral("to"))) o.to = isoDate(QStringLiteral("--to"), *v);
    o.supplier = wholeNumber(p, QStringLiteral("supplier"));
    o.carrier = wholeNumber(p, QStringLiteral("carrier"));
    o.city = wholeNumber(p, QStringLiteral("city"));
    o.language = cli::language(p);
    o.company = cli::company(p);
    const std::pair<const char *, Output> outputs[] = {
        {"pdf", Output::Pdf}, {"xlsx", Output::Xlsx}, {"csv", Output::Csv}, {"png", Output::Png}};
    for (const auto &[name, kind] : outputs) {
        for (const QString &path : p.values(QString::fromLatin1(name))) {
            if (o.output != Output::None) throw cli::BadInput{QStringLiteral("name one output only (--pdf, --xlsx, --csv or --png)")};
            if (path.trimmed().isEmpty()) throw cli::BadInput{QStringLiteral("--%1 needs a file name").arg(QString::fromLatin1(name))};
            o.output = kind;
            o.path = path;
        }
    }
    if (!o.from.isValid()) throw cli::BadInput{QStringLiteral("--from is required")};
    if (!o.to.isValid()) throw cli::BadInput{QStringLiteral("--to is required")};
    if (o.output == Output::None) throw cli::BadInput{QStringLiteral("name an output: --pdf, --xlsx, --csv or --png")};
    return o;
}

// The output's folder must exist and take new files, or the output be a stream; checked before
// the query runs. Throws BadInput, or files::FileError naming the target.
void checkWritable(const Options &o) {
    if (o.output == Output::Png) {
        if (o.path == QLatin1String("-")) throw cli::BadInput{QStringLiteral("--png needs a folder: standard output (-) takes --csv, --pdf or --xlsx")};
        const QFileInfo dir(o.path);
        if (dir.exists() && !dir.isDir()) throw cli::BadInput{QStringLiteral("%1 is not a folder").arg(o.path)};
        const QFileInfo parent(dir.exists() ? dir.absoluteFilePath() : dir.absolutePath());
        if (!parent.isDir() || !parent.isWritable())
            throw cli::BadInput{QStringLiteral("cannot write into %1: no such folder or no permission").arg(parent.filePath())};
        return;
    }
    files::resolveTarget(o.path);
}

// One optional filter as the window would hold it: not given → never left; 0 → all; a known
// code → its name. An unknown code is refused: the window shows "all" at once, but a script
// would silently get everything.
report::FilterChoice lookUp(report::Filter filter, const std::optional<qint64> &code, int language) {
    using report::FilterState;
    if (!code) return {0, report::printedFilterName(filter, FilterState::Initial, {}, language)};
    if (*code == 0) return {0, report::printedFilterName(filter, FilterState::All, {}, language)};
    const std::optional<QString> name = report::filterName(filter, double(*code));
    if (!name)
        throw cli::BadInput{QStringLiteral("there is no %1 with code %2").arg(report::filterLookup(filter).what).arg(*code)};
    return {double(*code), report::printedFilterName(filter, FilterState::Named, *name, language)};
}

// The database's own files, which an output must never replace.
void checkNotDatabaseFile(const QString &target, const Options &o) {
    if (o.output == Output::Png || erpdb::targetKind(target) != erpdb::TargetKind::SQLite) return;
    struct stat out {};
    if (::stat(QFile::encodeName(o.path).constData(), &out) != 0) return;  // a new file is no database file
    const QDir dir(target.trimmed());
    for (const QString &schema : erpdb::schemaNames()) {
        for (const QString &suffix : {QStringLiteral(".db"), QStringLiteral(".db-journal"), QStringLiteral(".db-wal")}) {
            struct stat f {};
            if (::stat(QFile::encodeName(dir.absoluteFilePath(schema + suffix)).constData(), &f) == 0 &&
                f.st_dev == out.st_dev && f.st_ino == out.st_ino)
                throw cli::BadInput{QStringLiteral("%1 is a file of the database %2: name another output").arg(o.path, target)};
        }
    }
}


// "1 page", "16 pages": plain digits, as scripts read them.
QString counted(qint64 n, const char *one, const char *many) {
    return QString::number(n) + QLatin1Char(' ') + QLatin1String(n == 1 ? one : many);
}

// Progress of a long report on standard error, rewritten in place at most a few times a
// second: only when standard error is a terminal (a script's log gets no carriage returns).
// A shorter line is padded over the longer one before it: no terminal escape, so a dumb
// terminal (TERM=dumb, an editor's shell) shows it as cleanly.
class Progress {
public:
    explicit Progress(bool on) : m_on(on && isatty(STDERR_FILENO)) { m_clock.start(); }
    ~Progress() {
        if (m_shown) std::fputc('\n', stderr);
    }
    Progress(const Progress &) = delete;
    Progress &operator=(const Progress &) = delete;

    void rows(qint64 n) {
        m_rows = n;
        show(false);
    }
    void pages(int n, qint64 rows) {
        m_pages = n;
        m_rows = rows;
        show(false);
    }
    void done() { show(true); }

private:
    void show(bool force) {
        if (!m_on) return;
        const qint64 ms = m_clock.elapsed();
        if (!force && ms - m_last < 200) return;
        m_last = ms;
        m_shown = true;
        QString line = counted(m_rows, "row", "rows") + QStringLiteral(" read");
        if (m_pages >= 0) line += QStringLiteral(", ") + counted(m_pages, "page", "pages") + QStringLiteral(" written");
        line += QStringLiteral(", %1 s").arg(ms / 1000.0, 0, 'f', 1);
        const qsizetype width = line.size();
        if (width < m_width) line += QString(m_width - width, QLatin1Char(' '));
        m_width = width;
        std::fprintf(stderr, "\r%s", line.toLocal8Bit().constData());
        std::fflush(stderr);
    }

    bool m_on;
    bool m_shown = false;
    QElapsedTimer m_clock;
    qint64 m_last = -1000;
    qint64 m_rows = 0;
    int m_pages = -1;
    qsizetype m_width = 0;  // of the line shown last
};

// PNG pages are staged in a private folder inside the target folder and moved into place only
// when every page is written, so a failed or interrupted run leaves no pages of its own (nor the
// folders it made). Pages an earlier run left beyond the last one go then: only files of our own
// naming, so a folder shared with other files keeps them.
class PngPages {
public:
    explicit PngPages(const QString &dir) : m_dir(dir) {}
    int write(report::FreightStatementReport &rep, const std::function<void(int)> &onPage) {
        files::NewFolders made(m_dir);
        files::StagingDir staging(QDir(m_dir).filePath(QStringLiteral("page")));
        rpt::Generator gen(rep.ppReport());
        QStringList names;
        while (rpt::PagePtr page = gen.nextPage()) {
            names << pageName(int(names.size()) + 1);
            rpt::savePng(rpt::pageImage(*page, 150), staging.filePath(names.last()), QDir(m_dir).filePath(names.last()));
            onPage(int(names.size()));
        }
        for (const QString &name : names) staging.commit(name, QDir(m_dir).filePath(name));
        made.keep();
        removePagesAfter(int(names.size()));
        return int(names.size());
    }

private:
    static QString pageName(int n) { return QStringLiteral("page-%1.png").arg(n, 4, 10, QLatin1Char('0')); }

    void removePagesAfter(int last) const {
        static const QRegularExpression ours(QStringLiteral("^page-(\\d{4,})\\.png$"));
        const QDir dir(m_dir);
        for (const QFileInfo &f : dir.entryInfoList({QStringLiteral("page-*.png")}, QDir::Files | QDir::System | QDir::Hidden)) {
            const QRegularExpressionMatch m = ours.match(f.fileName());
            if (!m.hasMatch() || (!f.isSymLink() && !f.isFile())) continue;
            bool ok = false;
            const int n = m.captured(1).toInt(&ok);
            if (ok && n > last && pageName(n) == f.fileName()) QFile::remove(f.filePath());
        }
    }

    QString m_dir;
};

// The module's data module, its connection pointed at the target; account and password stay
// those of the settings. Returns the connection's dialect.
db::Driver openModuleDatabase(const Options &o) {
    erpdb::installSqliteRoutines();
    const QString target = cli::databaseTarget(QStringLiteral("report"), o.database);
    checkNotDatabaseFile(target, o);
    return cli::openModuleDatabase(QCoreApplication::instance(), target, o.language, o.company)->Database1->dialect();
}

// The filters as the window would hold them: the production line (the one asked for, else
// the first of the list) with its company, the period and the three optional codes.
report::FreightStatementChoice choose(const Options &o, db::Driver driver) {
    db::Query linhas;
    linhas.setDatabaseName(DataBaseName());
    setLinhaProducaoStatement(linhas, driver);
    linhas.Open();
    if (o.line) {
        while (!linhas.Eof() && linhas.FieldByName(QStringLiteral("id_linha_producao")).AsInteger() != *o.line)
            linhas.Next();
        if (linhas.Eof())
            throw cli::BadInput{QStringLiteral("production line %1 is not among the active slaughter lines of the permitted companies")
                               .arg(*o.line)};
    }
    report::FreightStatementChoice choice;
    choice.from = o.from;
    choice.to = o.to;
    if (!linhas.Eof()) choice.line = double(linhas.FieldByName(QStringLiteral("id_linha_producao")).AsInteger());
    report::readLineRow(choice, linhas);
    linhas.Close();

    choice.supplier = lookUp(report::Filter::Supplier, o.supplier, o.language);
    choice.carrier = lookUp(report::Filter::Carrier, o.carrier, o.language);
    choice.city = lookUp(report::Filter::City, o.city, o.language);
    return choice;
}

// Writes the open statement's rows to the output asked for and says what was written; the
// paged outputs name the user in their footer.
void writeOutput(const Options &o, db::Query &q, const report::FreightStatementChoice &choice, const QString &userName,
                 const QImage &logo) {
    // An output on standard output gets it alone.
    QTextStream out(o.output != Output::Png && files::isStandardOutput(o.path) ? stderr : stdout);
    const QString shown = files::shownName(o.path);
    Progress progress(!o.quiet);
    const auto rowsRead = [&](qint64 n) { progress.rows(n); };
    // The report reads ahead of the page it lays out; at the end the query rests on its last row.
    const auto pageDone = [&](int n) { progress.pages(n, q.RecNo() + (q.Eof() && !q.IsEmpty() ? 1 : 0)); };
    switch (o.output) {
    case Output::Csv: {
        const qint64 rows = framework::writeQueryCsv(q, o.path, rowsRead);
        progress.done();
        out << "CSV written to " << shown << " (" << counted(rows, "row", "rows") << ")\n";
        break;
    }
    case Output::Xlsx: {
        qint64 cut = 0;
        const qint64 rows = framework::writeQueryXlsx(q, o.path, QStringLiteral("Relatório"), rowsRead, 1, &cut);
        progress.done();
        if (cut > 0)
            QTextStream(stderr) << "freight report: " << cut << (cut == 1 ? " cell holds" : " cells hold")
                                << " more text than a workbook cell takes; only the first "
                                << framework::kMaxCellTextChars << " characters of each were written\n";
        out << "XLSX written to " << shown << " (" << counted(rows, "row", "rows") << ")\n";
        break;
    }
    case Output::Pdf:
    case Output::Png: {
        report::FreightStatementReport rep;
        rep.filters = report::filterLines(choice);
        rep.setUserName(userName);
        rep.logoSource = [logo] { return logo; };
        rep.setQuery(&q);
        if (o.output == Output::Pdf) {
            const int pages = rep.exportPdf(o.path, pageDone);
            progress.done();
            out << "PDF written to " << shown << " (" << counted(pages, "page", "pages") << ")\n";
        } else {
            PngPages png(o.path);
            const int pages = png.write(rep, pageDone);
            progress.done();
            out << "PNG pages written to " << o.path << " (" << counted(pages, "page", "pages") << ")\n";
        }
        break;
    }
    case Output::None: break;
    }
}

int run(const Options &o) {
    const db::Driver driver = openModuleDatabase(o);
    const report::FreightStatementChoice choice = choose(o, driver);
    // Any other statement must run before the report's query opens: on PostgreSQL it would
    // force the streaming rows into memory.
    const bool paged = o.output == Output::Pdf || o.output == Output::Png;
    const QString userName = paged ? UsuarioConectado() : QString();
    const QImage logo = paged ? report::logoBeforeTheRows() : QImage();

    db::Query q;
    q.setDatabaseName(DataBaseName());
    q.setUniDirectional(true);
    // A file's rows are read once, front to back.
    report::prepareRelatorio(q, driver, choice, report::relatorioScope(report::StatementUse::ReadThrough));
    q.Open();
    // Column headings as the ERP database names its columns.
    for (int i = 0; i < q.FieldCount(); ++i) q.Fields(i).setDisplayName(q.Fields(i).FieldName().toUpper());
    writeOutput(o, q, choice, userName, logo);
    q.Close();
    return 0;
}

}  // namespace

int runReportCommand(const QStringList &args) {
    QCommandLineParser parser;
    auto parsed = cli::readOptions<Options>(parser, kCommand, args, parse);
    if (const int *rc = std::get_if<int>(&parsed)) return *rc;
    Options &o = std::get<Options>(parsed);
    // The window's own message, in the language asked for.
    if (const std::optional<QString> fault = report::periodFault(o.from, o.to))
        return failure(report::statementMessage(*fault, o.language));
    if (const int rc = cli::guarded(kCommand, [&] {
            checkWritable(o);
            return 0;
        }))
        return rc;

    // Drawing PNG pages needs the GUI types; the PDF writer and the plain exports do not.
    std::unique_ptr<QCoreApplication> app;
    if (o.output == Output::Png) {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
        app = cli::application<QGuiApplication>();
    } else {
        app = cli::application<QCoreApplication>();
    }
    const int rc = cli::guarded(kCommand, [&] { return run(o); });
    cli::closeModuleDatabase();
    return rc;
}
