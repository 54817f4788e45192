// `freight report` on a small demo database: bad input refused with exit code 2 and no file,
// the CSV and XLSX outputs, and the header's filter lines as the filter window fills them.

#include <gtest/gtest.h>

#include "TestRun.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSet>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "db/Database.h"
#include "db/Query.h"
#include "erpdb/ErpDb.h"

namespace {

// The fixed period the expectations below were written for.
const QDate kDemoUntil(2026, 11, 30);

struct CommandRun {
    int code = -1;
    QString out, err;
};

class ReportCommand : public ::testing::Test {
protected:
    // Runs once before any test in the suite and builds the one demo database every fixture test
    // reads; the city read at the end is the known code and name that
    // HeaderFilterLinesFollowTheWindow passes to --city and expects back in the PDF header.
    static void SetUpTestSuite() {
        dir = new QTemporaryDir;
        database = dir->filePath(QStringLiteral("erp"));
        // The period end is the fixed kDemoUntil, so the demo's dates fall inside the window that
        // from() and to() return and that the expected header texts were written for.
        erpdb::generateDemo(database, 60, 7, kDemoUntil);
        erpdb::installSqliteRoutines();
        db::Database d;
        d.setDatabaseName(QStringLiteral("Command_Test"));
        d.Params().setValues(QStringLiteral("SERVER NAME"), database);
        // The connection is named "Command_Test"; the query below finds it through that name and
        // not through a handle.
        d.Open();
        db::Query q;
        q.setDatabaseName(QStringLiteral("Command_Test"));
        // Ordering by id_cidade makes the chosen city the lowest id, so the same row comes back on
        // every run of one database.
        q.SQL().Add(QStringLiteral("select id_cidade, descricao from orvel_fin.cidade order by id_cidade"));
        q.Open();
        cityCode = q.Fields(0).AsString();
        cityName = q.Fields(1).AsString();
    }
    // Deleting the QTemporaryDir removes its folder with every CSV, XLSX, PDF and PNG the tests
    // wrote there, so out() names need only differ within one suite run.
    static void TearDownTestSuite() {
        delete dir;
        dir = nullptr;
    }

    // ISO dates are the only form --from and --to accept (see the bad-input cases); the header
    // test expects this window to print as "01/10/2026 a 30/11/2026".
    static QString from() { return erpdb::demoPeriodFirst(kDemoUntil).toString(Qt::ISODate); }
    static QString to() { return erpdb::demoPeriodLast(kDemoUntil).toString(Qt::ISODate); }
    // Every test writes into the one shared folder, so each test picks its own file names to keep
    // runs from reading another test's output.
    static QString out(const QString &name) { return dir->filePath(name); }

    // Runs `freight report` with the given arguments and collects its exit code and both output
    // streams separately; the offscreen platform lets the command render its window and PDFs
    // without a display.
    static CommandRun freight(const QStringList &args) {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        p.setProcessEnvironment(env);
        p.start(QStringLiteral(FREIGHT_BINARY_DIR "/bin/freight"), QStringList{QStringLiteral("report")} + args);
        p.waitForFinished(120000);
        // A process that does not end normally reports -1, so a crash cannot pass as the 0 or 2
        // the tests expect.
        return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, QString::fromUtf8(p.readAllStandardOutput()),
                QString::fromUtf8(p.readAllStandardError())};
    }
    // Puts --database first, so each case names the suite database and the command never falls
    // back to the settings or the demo lookup.
    static QStringList withDb(const QStringList &args) {
        return QStringList{QStringLiteral("--database"), database} + args;
    }
    // pdftotext with "-" as its output writes the page text to standard output; the header test
    // searches that text for its filter and period lines.
    static QString pdfText(const QString &file) {
        QProcess p;
        p.start(QStringLiteral("pdftotext"), {file, QStringLiteral("-")});
        p.waitForFinished(60000);
        return QString::fromUtf8(p.readAllStandardOutput());
    }

    // Static inline members carry the folder, database path and city across all tests of the
    // fixture, set up once in SetUpTestSuite.
    static inline QTemporaryDir *dir = nullptr;
    static inline QString database, cityCode, cityName;
};

// Every refusal must exit with 2, name its reason on standard error and leave neither the output
// nor a ".part" file; all cases share one CSV path, so a file left by any case also fails every
// case after it.
TEST_F(ReportCommand, BadInputIsRefusedAndWritesNothing) {
    const QString csv = out(QStringLiteral("bad.csv"));
    struct Case {
        QStringList args;
        const char *message;
    };
    // The cases cover reversed dates (the window's own message), an impossible day, a non-ISO
    // date, non-numeric and negative codes, a language out of range, no output, two outputs, a
    // missing --from, an output folder that does not exist, a folder given as the output, an
    // unknown production line and a database that cannot be opened.
    const Case cases[] = {
        {withDb({"--from", "2026-10-02", "--to", "2026-10-01", "--csv", csv}), "A Data inicial não pode ser maior que a final!"},
        {withDb({"--from", "2026-02-30", "--to", "2026-10-01", "--csv", csv}), "--from needs a date as YYYY-MM-DD"},
        {withDb({"--from", "01/10/2026", "--to", "2026-10-01", "--csv", csv}), "--from needs a date as YYYY-MM-DD"},
        {withDb({"--from", from(), "--to", to(), "--carrier", "12a", "--csv", csv}), "--carrier needs a whole number"},
        {withDb({"--from", from(), "--to", to(), "--line", "-1", "--csv", csv}), "--line needs a whole number"},
        {withDb({"--from", from(), "--to", to(), "--language", "4", "--csv", csv}), "--language needs 1, 2 or 3"},
        {withDb({"--from", from(), "--to", to()}), "name an output"},
        {withDb({"--from", from(), "--to", to(), "--csv", csv, "--pdf", csv}), "name one output only"},
        {withDb({"--to", to(), "--csv", csv}), "--from is required"},
        {withDb({"--from", from(), "--to", to(), "--csv", out("no-such-folder/x.csv")}), "cannot write"},
        {withDb({"--from", from(), "--to", to(), "--pdf", dir->path()}), "is a folder"},
        {withDb({"--from", from(), "--to", to(), "--line", "987654", "--csv", csv}), "production line 987654"},
        {{"--database", out("no-such-db"), "--from", from(), "--to", to(), "--csv", csv}, "Cannot open database"},
    };
    for (const Case &c : cases) {
        const CommandRun r = freight(c.args);
        // The joined arguments in the failure message tell which case failed.
        EXPECT_EQ(r.code, 2) << c.args.join(u' ').toStdString();
        // The messages are UTF-8 literals, since the Portuguese one holds "ã".
        EXPECT_TRUE(r.err.contains(QString::fromUtf8(c.message))) << c.message << " / " << r.err.toStdString();
        EXPECT_FALSE(QFile::exists(csv)) << c.message;
        EXPECT_FALSE(QFile::exists(csv + QStringLiteral(".part"))) << c.message;
    }
    // Trying to open a missing database must not create it on the way.
    EXPECT_FALSE(QFile::exists(out(QStringLiteral("no-such-db"))));
}

// Checks the CSV header word for word, then each data row's field count and the form of its date
// and numeric fields.
TEST_F(ReportCommand, CsvHasTheQueryColumnsNullsDatesAndPlainNumbers) {
    const QString csv = out(QStringLiteral("statement.csv"));
    const CommandRun r = freight(withDb({"--from", from(), "--to", to(), "--csv", csv}));
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    // Standard output confirms the written path.
    EXPECT_TRUE(r.out.contains(QStringLiteral("CSV written to ") + csv)) << r.out.toStdString();
    QFile f(csv);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // Skipping empty parts drops the empty piece after the final newline, so every entry is a
    // header or data row.
    const QStringList lines = QString::fromUtf8(f.readAll()).split(u'\n', Qt::SkipEmptyParts);
    // More than five lines means the header plus at least five data rows.
    ASSERT_GT(lines.size(), 5);
    // The header is the query's 25 column names in lower case and in query order.
    EXPECT_EQ(lines[0],
              QStringLiteral("data_abate,id_ordem_compra_gado,codigo_fornecedor,nome_fornecedor,codigo_assessor,"
                             "nome_assessor,tipo_frete,quantidade_cabeca,peso_vivo,peso_carcaca,valor_bruto,"
                             "valor_funrural,valor_fundesa,valor_liquido,nota_entrada,especie,serie,"
                             "codigo_transportador,nome_transportador,origem_frete,cidade_origem,"
                             "id_modalidade_transporte,valor_nota_frete,cabeas_transporte,nota_complemento"));
    const QRegularExpression date(QStringLiteral("^\\d{4}-\\d{2}-\\d{2}$"));
    // A numeric field is empty (a null) or digits with an optional minus and an optional dot
    // fraction: "-12.50" matches, while "1.234,5" or "1e3" would not.
    const QRegularExpression number(QStringLiteral("^(-?\\d+(\\.\\d+)?)?$"));
    int emptyPurchase = 0;
    for (int i = 1; i < lines.size(); ++i) {
        const QStringList c = lines[i].split(u',');  // demo names hold no comma
        // A quoted field holding a comma would change this count; the demo data keeps every row at
        // exactly 25.
        ASSERT_EQ(c.size(), 25) << lines[i].toStdString();
        EXPECT_TRUE(date.match(c[0]).hasMatch()) << c[0].toStdString();
        // These are the numeric columns by position, from id_ordem_compra_gado (1) to
        // nota_complemento (24); the text columns 3 to 6, 15, 16, 18 and 20 are not checked.
        for (int k : {1, 2, 7, 8, 9, 10, 11, 12, 13, 14, 17, 19, 21, 22, 23, 24})
            EXPECT_TRUE(number.match(c[k]).hasMatch()) << k << ": " << c[k].toStdString();
        // Counts rows whose nome_fornecedor (3) and valor_liquido (13) are both empty; the bool
        // adds 1 or 0.
        emptyPurchase += c[3].isEmpty() && c[13].isEmpty();
    }
    EXPECT_GT(emptyPurchase, 0);  // an order's later lines leave the purchase columns null
}

// In the XLSX the header cells carry the column names in upper case as inline strings, and the
// first data cell is a number with a style.
TEST_F(ReportCommand, XlsxHeadsColumnsWithTheDatabaseNames) {
    const QString xlsx = out(QStringLiteral("statement.xlsx"));
    const CommandRun r = freight(withDb({"--from", from(), "--to", to(), "--xlsx", xlsx}));
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    QProcess p;
    // unzip -p prints one member of the archive to standard output, here the first worksheet's
    // XML.
    p.start(QStringLiteral("unzip"), {QStringLiteral("-p"), xlsx, QStringLiteral("xl/worksheets/sheet1.xml")});
    p.waitForFinished(30000);
    const QString sheet = QString::fromUtf8(p.readAllStandardOutput());
    EXPECT_TRUE(sheet.contains(QStringLiteral("<c r=\"A1\" t=\"inlineStr\"><is><t>DATA_ABATE</t>")));
    EXPECT_TRUE(sheet.contains(QStringLiteral("<t>NOTA_COMPLEMENTO</t>")));
    // data_abate of the first row: a styled number (a date cell).
    EXPECT_TRUE(QRegularExpression(QStringLiteral("<c r=\"A2\" s=\"\\d+\"><v>\\d+</v>")).match(sheet).hasMatch());
}

// Progress goes to standard error on a terminal only (script(1) gives the command one), and
// --quiet silences it there too; a script's pipe never sees it.
TEST_F(ReportCommand, ProgressOnATerminalOnlyAndNotWhenQuiet) {
    const QString pdf = out(QStringLiteral("progress.pdf"));
    const QStringList args = withDb({"--from", from(), "--to", to(), "--pdf", pdf});
    // With pipes for both streams, the command sees no terminal and so must write nothing to
    // standard error.
    const CommandRun piped = freight(args);
    ASSERT_EQ(piped.code, 0) << piped.err.toStdString();
    EXPECT_TRUE(piped.err.isEmpty()) << piped.err.toStdString();

    struct Case {
        bool quiet;
        bool shown;
    };
    // The first case expects the progress line on a terminal, the second expects --quiet to hide
    // it.
    for (const Case c : {Case{false, true}, Case{true, false}}) {
        QStringList command{QStringLiteral(FREIGHT_BINARY_DIR "/bin/freight"), QStringLiteral("report")};
        command += args;
        if (c.quiet) command << QStringLiteral("--quiet");
        // script hands its -c text to a shell, so each argument is wrapped in single quotes to
        // keep paths whole.
        for (QString &a : command) a = QLatin1Char('\'') + a + QLatin1Char('\'');
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        p.setProcessEnvironment(env);
        // -q drops script's own banner, -e passes the command's exit code on, and /dev/null takes
        // the typescript; the terminal's output, both streams together, arrives on script's
        // standard output.
        p.start(QStringLiteral("script"), {QStringLiteral("-qec"), command.join(u' '), QStringLiteral("/dev/null")});
        ASSERT_TRUE(p.waitForFinished(120000));
        const QString tty = QString::fromUtf8(p.readAllStandardOutput());
        EXPECT_EQ(p.exitCode(), 0) << tty.toStdString();
        EXPECT_TRUE(tty.contains(QStringLiteral("PDF written to"))) << tty.toStdString();
        // Progress is recognised by both " rows read, " and " pages written, " appearing in the
        // terminal text.
        EXPECT_EQ(tty.contains(QStringLiteral(" rows read, ")) && tty.contains(QStringLiteral(" pages written, ")), c.shown)
            << "quiet " << c.quiet << ": " << tty.toStdString();
    }
}

// The PDF header's supplier, carrier and city lines show the texts the filter window holds for
// each way of setting the filters.
TEST_F(ReportCommand, HeaderFilterLinesFollowTheWindow) {
    struct Case {
        QStringList extra;
        QStringList lines;
    };
    const Case cases[] = {
        // Never left: the labels' initial text (the supplier's translated).
        {{}, {"Fornecedor: 0 - < Todas >", "Transportador: 0 - < Todas >", "Cidade Origem: 0 - < Todas >"}},
        {{"--language", "3"}, {"Fornecedor: 0 - < All >", "Transportador: 0 - < Todas >"}},
        // 0 chosen, a known one (an unknown code is refused: see the bad-input test).
        {{"--supplier", "0", "--carrier", "0", "--city", cityCode},
         {"Fornecedor: 0 - <Todos>", "Transportador: 0 - <Todos>", "Cidade Origem: " + cityCode + " - " + cityName}},
    };
    int n = 0;
    for (const Case &c : cases) {
        // ++n gives each case its own file, h1.pdf to h3.pdf.
        const QString pdf = out(QStringLiteral("h%1.pdf").arg(++n));
        const CommandRun r = freight(withDb(QStringList{"--from", from(), "--to", to(), "--pdf", pdf} + c.extra));
        ASSERT_EQ(r.code, 0) << r.err.toStdString();
        EXPECT_TRUE(r.out.contains(QStringLiteral("PDF written to ") + pdf));
        const QString text = pdfText(pdf);
        // The period prints as dd/MM/yyyy whatever filters or language are given.
        EXPECT_TRUE(text.contains(QStringLiteral("Periodo: 01/10/2026 a 30/11/2026"))) << text.left(600).toStdString();
        for (const QString &line : c.lines) EXPECT_TRUE(text.contains(line)) << line.toStdString();
    }
}

// Without --database the command reads the plug-in's settings in the plug-in's order
// (FREIGHT_DATABASE, then the settings file), and only then takes the demo database, saying so.
// A demo folder that holds someone else's database is refused and left as it is.
TEST_F(ReportCommand, DatabaseComesFromTheSettingsThenTheDemoSaidOnStderr) {
    // A folder of its own keeps these databases and settings files apart from the suite database's
    // folder.
    QTemporaryDir work;
    const QString other = work.filePath(QStringLiteral("other"));
    // Built with arguments other than the suite database's, so its statement has another row count
    // (asserted below) and each case can tell which database it read.
    erpdb::generateDemo(other, 15, 9, kDemoUntil);
    const QString notDemo = work.filePath(QStringLiteral("not-demo"));
    QDir().mkpath(notDemo);
    // Holds a schema created by createSchema instead of a generated demo, for the refusal at the
    // end.
    erpdb::createSchema(notDemo);
    // Not created here; the fallback run is expected to create the demo at this path.
    const QString demo = work.filePath(QStringLiteral("demo"));
    // Writes a settings file with a [connection] section naming the database, creating its folders
    // first, and returns its path.
    const auto ini = [&](const QString &name, const QString &database) {
        const QString path = work.filePath(name);
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("[connection]\ndatabase = \"" + database.toUtf8() + "\"\n");
        return path;
    };
    // Under XDG_CONFIG_HOME=xdg this file sits where the command looks for its settings; it names
    // the suite database.
    const QString xdgIni = ini(QStringLiteral("xdg/freight/connection.ini"), database);
    const QString namedIni = ini(QStringLiteral("named.ini"), other);
    const QString csv = work.filePath(QStringLiteral("s.csv"));
    // Runs the report with an environment rid of the five variables that choose a database, so the
    // caller's own settings cannot leak in; XDG_CONFIG_HOME then points at a folder never created,
    // FREIGHT_DEMO_DB at this test's demo path, and the case's variables override both.
    const auto run = [&](const QMap<QString, QString> &vars, const QStringList &extra = {}) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const char *v : {"FREIGHT_DATABASE", "FREIGHT_CONFIG", "FREIGHT_DEMO_DB", "XDG_CONFIG_HOME", "XDG_DATA_HOME"})
            env.remove(QString::fromLatin1(v));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), work.filePath(QStringLiteral("empty-config")));
        env.insert(QStringLiteral("FREIGHT_DEMO_DB"), demo);
        for (auto it = vars.begin(); it != vars.end(); ++it) env.insert(it.key(), it.value());
        QProcess p;
        p.setProcessEnvironment(env);
        p.start(QStringLiteral(FREIGHT_BINARY_DIR "/bin/freight"),
                QStringList{QStringLiteral("report"), QStringLiteral("--from"), from(), QStringLiteral("--to"), to(),
                            QStringLiteral("--csv"), csv} + extra);
        // The longest wait in the file, since one of these runs builds the demo database.
        p.waitForFinished(240000);
        // Unlike freight(), the raw exit code is kept even when the process did not end normally.
        return CommandRun{p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()), QString::fromUtf8(p.readAllStandardError())};
    };
    // Takes N from "(N rows)" or "(1 row)" on standard output; no match gives an empty string.
    const auto rowsOf = [](const CommandRun &r) {
        return QRegularExpression(QStringLiteral("\\((\\d+) rows?\\)")).match(r.out).captured(1);
    };
    // The baseline row counts come from naming each database with --database; they must differ, or
    // the cases could not tell the sources apart.
    const QString rowsHere = rowsOf(run({}, {QStringLiteral("--database"), database}));
    const QString rowsOther = rowsOf(run({}, {QStringLiteral("--database"), other}));
    ASSERT_FALSE(rowsHere.isEmpty());
    ASSERT_NE(rowsHere, rowsOther);

    const QString xdg = work.filePath(QStringLiteral("xdg"));
    struct Case {
        const char *why;
        QMap<QString, QString> vars;
        QStringList extra;
        QString rows;
    };
    // Precedence, highest first: --database, then FREIGHT_DATABASE, then the settings file, which
    // FREIGHT_CONFIG can name in place of the one under XDG_CONFIG_HOME.
    const Case cases[] = {
        {"--database wins", {{"FREIGHT_DATABASE", other}, {"XDG_CONFIG_HOME", xdg}}, {"--database", database}, rowsHere},
        {"the environment wins over the file", {{"FREIGHT_DATABASE", other}, {"XDG_CONFIG_HOME", xdg}}, {}, rowsOther},
        {"the settings file", {{"XDG_CONFIG_HOME", xdg}}, {}, rowsHere},
        {"FREIGHT_CONFIG names the file", {{"FREIGHT_CONFIG", namedIni}, {"XDG_CONFIG_HOME", xdg}}, {}, rowsOther},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        const CommandRun r = run(c.vars, c.extra);
        EXPECT_EQ(r.code, 0) << r.err.toStdString();
        EXPECT_EQ(rowsOf(r), c.rows) << r.out.toStdString();
        // The demo notice appears only when nothing names a database, so these runs leave standard
        // error empty.
        EXPECT_TRUE(r.err.isEmpty()) << r.err.toStdString();
    }

    // Nothing named: the demo, said in one line.
    const CommandRun fallback = run({});
    EXPECT_EQ(fallback.code, 0) << fallback.err.toStdString();
    EXPECT_EQ(fallback.err, QStringLiteral("freight report: using the demo database at %1\n").arg(demo));
    EXPECT_TRUE(QFileInfo::exists(demo + QStringLiteral("/orvel_pec.db")));

    // A demo folder holding a database not made as a demo: refused, untouched.
    const QDateTime before = QFileInfo(notDemo + QStringLiteral("/orvel_pec.db")).lastModified();
    const CommandRun refused = run({{"FREIGHT_DEMO_DB", notDemo}});
    EXPECT_EQ(refused.code, 2);
    // The refusal is exactly one line of standard error.
    EXPECT_EQ(refused.err.count(u'\n'), 1) << refused.err.toStdString();
    EXPECT_TRUE(refused.err.startsWith(QStringLiteral("freight report: FREIGHT_DEMO_DB (%1) holds a database that is not a demo made by freight").arg(notDemo)))
        << refused.err.toStdString();
    EXPECT_EQ(QFileInfo(notDemo + QStringLiteral("/orvel_pec.db")).lastModified(), before);
    // The ".*" filter with Hidden lists every entry whose name starts with a dot; none may be left
    // in the work folder after these runs.
    EXPECT_EQ(QDir(work.path()).entryList(QStringList{QStringLiteral(".*")}, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{});
}

// The messages the window translates come in the language asked for; the rest of the command's
// output keeps its one form ("1 page", no terminal escapes, no remarks of Qt's start-up).
TEST_F(ReportCommand, WindowMessagesInTheLanguageAskedForAndPlainOutput) {
    const QString csv = out(QStringLiteral("lang.csv"));
    // The reversed-dates message in each of the three languages, selected by --language 1, 2 and
    // 3.
    const struct {
        const char *language;
        const char *message;
    } cases[] = {
        {"1", "A Data inicial não pode ser maior que a final!"},
        {"2", "¡La fecha inicial no puede ser posterior a la final!"},
        {"3", "The start date cannot be later than the end date!"},
    };
    for (const auto &c : cases) {
        const CommandRun r = freight(withDb({"--from", "2026-10-02", "--to", "2026-10-01", "--language", c.language, "--csv", csv}));
        EXPECT_EQ(r.code, 2);
        // Standard error must be exactly the prefix, the message and one newline, so nothing else
        // is printed on a refusal.
        EXPECT_EQ(r.err, QStringLiteral("freight report: ") + QString::fromUtf8(c.message) + QLatin1Char('\n'));
    }

    // One day: one page, said so; Qt's remark about a missing runtime folder is not shown.
    const QString png = out(QStringLiteral("one-day"));
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Without XDG_RUNTIME_DIR Qt would remark on the missing folder; standard error must still
    // come back empty.
    env.remove(QStringLiteral("XDG_RUNTIME_DIR"));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    p.setProcessEnvironment(env);
    // A period of a single day, from to() to to(), gives the page count checked below.
    p.start(QStringLiteral(FREIGHT_BINARY_DIR "/bin/freight"),
            QStringList{QStringLiteral("report")} + withDb({"--from", to(), "--to", to(), "--png", png}));
    ASSERT_TRUE(p.waitForFinished(120000));
    EXPECT_EQ(p.exitCode(), 0);
    EXPECT_EQ(QString::fromUtf8(p.readAllStandardError()), QString());
    const QString said = QString::fromUtf8(p.readAllStandardOutput());
    // The page files in the output folder give the count the last line of standard output must
    // state.
    const int pages = int(QDir(png).entryList({QStringLiteral("page-*.png")}).size());
    ASSERT_GE(pages, 1);
    // One page is said in the singular and any other count in the plural: 1 gives "(1 page)\n", 3
    // gives "(3 pages)\n".
    EXPECT_TRUE(said.endsWith(pages == 1 ? QStringLiteral("(1 page)\n") : QStringLiteral("(%1 pages)\n").arg(pages))) << said.toStdString();

    // A dumb terminal gets no escape sequence in the progress line.
    QStringList command{QStringLiteral(FREIGHT_BINARY_DIR "/bin/freight"), QStringLiteral("report")};
    command += withDb({"--from", from(), "--to", to(), "--pdf", out(QStringLiteral("dumb.pdf"))});
    for (QString &a : command) a = QLatin1Char('\'') + a + QLatin1Char('\'');
    QProcess tty;
    // The environment still lacks XDG_RUNTIME_DIR and now sets TERM=dumb.
    env.insert(QStringLiteral("TERM"), QStringLiteral("dumb"));
    tty.setProcessEnvironment(env);
    tty.start(QStringLiteral("script"), {QStringLiteral("-qec"), command.join(u' '), QStringLiteral("/dev/null")});
    ASSERT_TRUE(tty.waitForFinished(120000));
    const QByteArray shown = tty.readAllStandardOutput();
    // " read, " shows the progress line was written at all, so the missing escape below is not
    // just missing output.
    EXPECT_TRUE(shown.contains(" read, ")) << shown.constData();
    // 0x1b is ESC, the first byte of any terminal control sequence.
    EXPECT_FALSE(shown.contains('\x1b')) << shown.constData();
}

// The codes the filters take, without a display: the window's lookup lists and order as CSV, the
// all row in the language asked for, the current company's lines first; bad usage in one line.
TEST_F(ReportCommand, CodesListTheLookupsAsCsv) {
    // Runs `freight codes` with no offscreen setting in its environment, as the command is meant
    // to need no display.
    const auto codes = [&](const QStringList &args) {
        QProcess p;
        p.start(QStringLiteral(FREIGHT_BINARY_DIR "/bin/freight"), QStringList{QStringLiteral("codes")} + args);
        p.waitForFinished(120000);
        return CommandRun{p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()), QString::fromUtf8(p.readAllStandardError())};
    };
    const auto lines = [](const QString &csv) { return csv.split(u'\n', Qt::SkipEmptyParts); };
    // What the database holds, in the lookups' order (by name).
    const auto expected = [&](const QString &sql) {
        erpdb::installSqliteRoutines();
        db::Database d;
        d.setDatabaseName(QStringLiteral("Codes_Test"));
        d.Params().setValues(QStringLiteral("SERVER NAME"), database);
        d.Open();
        db::Query q;
        q.setDatabaseName(QStringLiteral("Codes_Test"));
        q.SQL().Add(sql);
        q.Open();
        QStringList rows;
        for (; !q.Eof(); q.Next()) rows << q.Fields(0).AsString() + QLatin1Char(',') + q.Fields(1).AsString();
        return rows;
    };
    // Each list is the table's codes and names plus a 0 row for "all", sorted by name; suppliers
    // are only the entities that own at least one purchase order.
    const struct {
        const char *list;
        const char *sql;
    } lists[] = {
        {"suppliers", "select * from (select e.codigo_entidade, e.nome from orvel_ven.entidade e where exists (select 1 from "
                      "orvel_pec.ordem_compra_gado o where o.id_entidade_proprietario = e.id_entidade) union select 0, '<Todos>') "
                      "x order by 2"},
        {"carriers", "select * from (select codigo_fornecedor, razao_social from orvel_mat.fornecedor union select 0, '<Todos>') x order by 2"},
        {"cities", "select * from (select id_cidade, descricao from orvel_fin.cidade union select 0, '<Todos>') x order by 2"},
    };
    for (const auto &l : lists) {
        SCOPED_TRACE(l.list);
        const CommandRun r = codes(withDb({l.list}));
        ASSERT_EQ(r.code, 0) << r.err.toStdString();
        EXPECT_TRUE(r.err.isEmpty()) << r.err.toStdString();
        const QStringList got = lines(r.out);
        ASSERT_FALSE(got.isEmpty());
        EXPECT_EQ(got.first(), QStringLiteral("code,name"));
        // After the "code,name" header, the output must equal the database rows in the same order.
        EXPECT_EQ(got.mid(1), expected(QString::fromLatin1(l.sql)));
    }
    const CommandRun english = codes(withDb({"cities", "--language", "3"}));
    EXPECT_TRUE(lines(english.out).contains(QStringLiteral("0,<All>"))) << english.out.toStdString();

    // For each company the first line after the header must carry that company's number in its
    // third field, so that company's lines come first.
    for (const char *company : {"1", "2"}) {
        const CommandRun r = codes(withDb({"lines", "--company", company}));
        ASSERT_EQ(r.code, 0) << r.err.toStdString();
        const QStringList got = lines(r.out);
        // More than two lines means the header and at least two production lines.
        ASSERT_GT(got.size(), 2);
        EXPECT_EQ(got.first(), QStringLiteral("code,name,company,company_name"));
        EXPECT_EQ(got.at(1).section(u',', 2, 2), QString::fromLatin1(company)) << got.at(1).toStdString();
    }

    // Usage errors give exit 2, nothing on standard output and exactly this one line on standard
    // error.
    const struct {
        QStringList args;
        const char *line;
    } bad[] = {
        {{}, "freight codes: name a list: lines, suppliers, carriers or cities\n"},
        {{"owners"}, "freight codes: no list named \"owners\": lines, suppliers, carriers or cities\n"},
        {{"cities", "extra"}, "freight codes: unexpected argument \"extra\"\n"},
        {{"cities", "--language", "4"}, "freight codes: --language needs 1, 2 or 3, not \"4\"\n"},
    };
    for (const auto &b : bad) {
        const CommandRun r = codes(withDb(b.args));
        EXPECT_EQ(r.code, 2);
        EXPECT_TRUE(r.out.isEmpty());
        EXPECT_EQ(r.err, QString::fromUtf8(b.line));
    }
}

// A text that a spreadsheet would run as a formula gets an apostrophe in front; a CSV reader
// (Python's) gets it back with every other field as written, numbers untouched.
TEST(ReportCommandCsv, FormulaLikeTextsAreGuardedAndNumbersStayNumbers) {
    // A database of its own, since this test renames suppliers and the shared one must keep its
    // names.
    QTemporaryDir dir;
    const QString database = dir.filePath(QStringLiteral("erp"));
    erpdb::generateDemo(database, 40, 3, kDemoUntil);
    const QString csv = dir.filePath(QStringLiteral("guard.csv"));
    // The statement as a CSV reader reads it.
    const auto statement = [&] {
        QProcess p;
        p.start(QStringLiteral(FREIGHT_BINARY_DIR "/bin/freight"),
                {QStringLiteral("report"), QStringLiteral("--database"), database, QStringLiteral("--from"),
                 erpdb::demoPeriodFirst(kDemoUntil).toString(Qt::ISODate), QStringLiteral("--to"),
                 erpdb::demoPeriodLast(kDemoUntil).toString(Qt::ISODate), QStringLiteral("--csv"), csv});
        p.waitForFinished(120000);
        EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().constData();
        QProcess reader;
        reader.start(QStringLiteral("python3"),
                     {QStringLiteral("-c"),
                      QStringLiteral("import csv, json, sys\n"
                                     "print(json.dumps(list(csv.reader(open(sys.argv[1], newline='', encoding='utf-8')))))"),
                      csv});
        reader.waitForFinished(60000);
        EXPECT_EQ(reader.exitCode(), 0) << reader.readAllStandardError().constData();
        return QJsonDocument::fromJson(reader.readAllStandardOutput()).array();
    };
    // Finds a column by its header name; -1 when the name is absent.
    const auto column = [](const QJsonArray &rows, const char *name) {
        const QJsonArray header = rows.at(0).toArray();
        for (int i = 0; i < header.size(); ++i)
            if (header.at(i).toString() == QLatin1String(name)) return i;
        return -1;
    };

    // The suppliers the statement shows take the names in turn.
    const QStringList names{QStringLiteral("=1+1"), QStringLiteral("+SUM(A1:A9)"), QStringLiteral("-2+3"),
                            QStringLiteral("@cmd"), QStringLiteral("\tTab"), QStringLiteral("\rReturn"),
                            QStringLiteral("Plain = name, \"quoted\"")};
    // The first statement only learns which supplier codes appear, in order of first appearance.
    QJsonArray rows = statement();
    ASSERT_GT(rows.size(), 2);
    QStringList codes;
    const int code = column(rows, "codigo_fornecedor");
    ASSERT_GE(code, 0);
    for (int r = 1; r < rows.size(); ++r) {
        const QString c = rows.at(r).toArray().at(code).toString();
        // Empty codes are skipped, and a code already seen is not added again.
        if (!c.isEmpty() && !codes.contains(c)) codes << c;
    }
    // There must be a supplier for every name, so each name appears in the second statement.
    ASSERT_GE(codes.size(), names.size());
    {
        erpdb::installSqliteRoutines();
        db::Database d;
        d.setDatabaseName(QStringLiteral("Csv_Guard"));
        d.Params().setValues(QStringLiteral("SERVER NAME"), database);
        d.Open();
        db::Query q;
        q.setDatabaseName(QStringLiteral("Csv_Guard"));
        q.SQL().Add(QStringLiteral("update orvel_ven.entidade set nome = :nome where codigo_entidade = :codigo"));
        for (int i = 0; i < codes.size(); ++i) {
            // Names repeat in turn: with nine codes, the eighth and ninth take "=1+1" and
            // "+SUM(A1:A9)" again.
            q.ParamByName(QStringLiteral("nome")).setAsString(names[i % names.size()]);
            q.ParamByName(QStringLiteral("codigo")).setAsInteger(codes[i].toLongLong());
            q.ExecSQL();
        }
    }

    // The second statement shows the renamed suppliers.
    rows = statement();
    const int supplier = column(rows, "nome_fornecedor"), value = column(rows, "valor_nota_frete");
    ASSERT_GE(supplier, 0);
    ASSERT_GE(value, 0);
    QSet<QString> seen;
    for (int r = 1; r < rows.size(); ++r) {
        const QJsonArray row = rows.at(r).toArray();
        // Every row has the header's field count, so the embedded comma, quotes and carriage
        // return stayed inside their fields.
        ASSERT_EQ(row.size(), rows.at(0).toArray().size());
        if (!row.at(supplier).toString().isEmpty()) seen.insert(row.at(supplier).toString());
        bool number = row.at(value).toString().isEmpty();
        if (!number) row.at(value).toString().toDouble(&number);
        EXPECT_TRUE(number) << row.at(value).toString().toStdString();
    }
    QProcess help;
    // The help text must state the same rule the rows are checked against.
    help.start(QStringLiteral(FREIGHT_BINARY_DIR "/bin/freight"), {QStringLiteral("report"), QStringLiteral("--help")});
    help.waitForFinished(60000);
    EXPECT_TRUE(QString::fromUtf8(help.readAllStandardOutput()).simplified().contains(
        QStringLiteral("A text that begins with =, +, -, @, a tab or a carriage return gets an apostrophe in front")));
    for (const QString &name : names) {
        // A name is risky when its first character is =, +, -, @, a tab or a carriage return.
        const bool risky = QStringLiteral("=+-@\t\r").contains(name.at(0));
        SCOPED_TRACE(name.toStdString());
        // The guarded form appears exactly for the risky names and the plain form exactly for the
        // others.
        EXPECT_EQ(seen.contains(QLatin1Char('\'') + name), risky);
        EXPECT_EQ(seen.contains(name), !risky);
    }
}

// The PDF names itself (title, language, program) and tells its page count to a quick reader:
// the first /Count in the file is the page tree's.
TEST_F(ReportCommand, PdfStatesTitleLanguageCreatorAndPageCountFirst) {
    // Runs in Portuguese (1) and English (3); the title is expected in Portuguese for both.
    for (const char *language : {"1", "3"}) {
        const QString pdf = out(QStringLiteral("meta-%1.pdf").arg(QLatin1String(language)));
        const CommandRun r = freight(withDb({"--from", from(), "--to", to(), "--language", language, "--pdf", pdf}));
        ASSERT_EQ(r.code, 0) << r.err.toStdString();
        QProcess info;
        info.start(QStringLiteral("pdfinfo"), {pdf});
        ASSERT_TRUE(info.waitForFinished(60000));
        const QString text = QString::fromUtf8(info.readAllStandardOutput());
        EXPECT_TRUE(text.contains(QStringLiteral("Title:           Demonstrativo de Frete - Compra de Matéria-Prima\n"))) << text.toStdString();
        // Creator is "freight" followed by a version of the form major.minor.
        EXPECT_TRUE(QRegularExpression(QStringLiteral("\nCreator: +freight \\d+\\.\\d+")).match(text).hasMatch()) << text.toStdString();
        const QRegularExpressionMatch pages = QRegularExpression(QStringLiteral("Pages: +(\\d+)")).match(text);
        ASSERT_TRUE(pages.hasMatch());
        // "(N page" matches both the singular and the plural wording on standard output.
        EXPECT_TRUE(r.out.contains(QStringLiteral("(%1 page").arg(pages.captured(1)))) << r.out.toStdString();
        QFile f(pdf);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QByteArray bytes = f.readAll();
        // Latin-1 maps every byte to one character, so the regex sees the raw file; only the first
        // /Count found is compared with pdfinfo's page count.
        const QRegularExpressionMatch count =
            QRegularExpression(QStringLiteral("/Count (\\d+)")).match(QString::fromLatin1(bytes));
        ASSERT_TRUE(count.hasMatch());
        EXPECT_EQ(count.captured(1), pages.captured(1));
        // /Lang as a UTF-16 text string: "pt-BR" or "en".
        QByteArray lang = "/Lang <FEFF";
        // After the FEFF byte-order mark each character becomes four upper-case hex digits, so
        // "en" gives "/Lang <FEFF0065006E>".
        for (char c : QByteArray(QByteArray(language) == "1" ? "pt-BR" : "en")) lang += QByteArray::number(c, 16).toUpper().rightJustified(4, '0');
        EXPECT_TRUE(bytes.contains(lang + '>')) << lang.constData();
    }
}

}  // namespace

int main(int argc, char **argv) {
    // The QCoreApplication lives for the whole run and serves every Qt object the tests create.
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return freight_test::runAllTests();
}
