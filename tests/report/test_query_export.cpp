// CSV and XLSX writers over a query: the text of nulls, dates and numbers, quoting, the cell
// kinds of the workbook, and what is left on disk when the database or the file fails.

#include <gtest/gtest.h>

#include "TestRun.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <functional>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <memory>

#include <sqlite3.h>

#include "SqliteLayout.h"
#include "db/Database.h"
#include "db/Query.h"
#include "db/SqliteHook.h"
#include "files/OutputFile.h"
#include "framework/QueryExport.h"
#include "framework/WorkbookCheck.h"

namespace {

// fail_after(i, n): raises an error once i passes n, as a connection lost mid-result does.
void failAfter(sqlite3_context *ctx, int, sqlite3_value **argv) {
    if (sqlite3_value_int64(argv[0]) > sqlite3_value_int64(argv[1])) {
        sqlite3_result_error(ctx, "connection to the server was lost", -1);
        return;
    }
    sqlite3_result_int64(ctx, sqlite3_value_int64(argv[0]));
}

class QueryExport : public ::testing::Test {
protected:
    void SetUp() override {
        db::setSqliteConnectionHook([](sqlite3 *conn, const QString &) {
            sqlite3_create_function(conn, "fail_after", 2, SQLITE_UTF8, nullptr, failAfter, nullptr, nullptr);
        });
        ASSERT_TRUE(dir.isValid());
        createEmptySqliteLayout(dir.filePath(QStringLiteral("db")));
        database = std::make_unique<db::Database>();
        database->setDatabaseName(QStringLiteral("Export_Test"));
        database->Params().setValues(QStringLiteral("SERVER NAME"), dir.filePath(QStringLiteral("db")));
        database->Open();
        exec(QStringLiteral("create table t (codigo integer, nome text, valor real, data date, quando datetime, nota text)"));
        exec(QStringLiteral("insert into t values (1, 'Ana, \"A\"', 0.1, '2024-03-05', '2024-03-05 14:30:00', 'x' || char(10) || 'y')"));
        exec(QStringLiteral("insert into t values (null, null, null, null, null, null)"));
        exec(QStringLiteral("insert into t values (123456789012, 'São João', 2866846.0, '2024-12-31', '2024-12-31 00:00:00', 'plain')"));
        exec(QStringLiteral("insert into t values (-7, '', -3.5, '2024-01-02', '2024-01-02 06:00:00', '1.234,56')"));
    }
    void TearDown() override {
        database.reset();
        db::setSqliteConnectionHook({});
    }
    void exec(const QString &sql) {
        db::Query q;
        q.setDatabaseName(QStringLiteral("Export_Test"));
        q.SQL().Add(sql);
        q.ExecSQL();
    }
    std::unique_ptr<db::Query> open(const QString &sql) {
        auto q = std::make_unique<db::Query>();
        q->setDatabaseName(QStringLiteral("Export_Test"));
        q->setUniDirectional(true);
        q->SQL().Add(sql);
        q->Open();
        return q;
    }
    QString path(const QString &name) const { return dir.filePath(name); }
    static QByteArray read(const QString &file) {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    static QString unzip(const QString &file, const QString &member) {
        QProcess p;
        p.start(QStringLiteral("unzip"), {QStringLiteral("-p"), file, member});
        p.waitForFinished(30000);
        return QString::fromUtf8(p.readAllStandardOutput());
    }
    // The XML of cell `ref` ("B2"), or "" when the sheet has no such cell.
    static QString cell(const QString &sheet, const QString &ref) {
        const QRegularExpression re(QStringLiteral("<c r=\"%1\"[^>]*?(/>|>.*?</c>)").arg(ref),
                                    QRegularExpression::DotMatchesEverythingOption);
        const auto m = re.match(sheet);
        return m.hasMatch() ? m.captured(0) : QString();
    }

    QTemporaryDir dir;
    std::unique_ptr<db::Database> database;
};

TEST_F(QueryExport, CsvWritesNullsDatesNumbersAndQuotes) {
    auto q = open(QStringLiteral("select codigo, nome, valor, data, quando, nota from t order by rowid"));
    EXPECT_EQ(framework::writeQueryCsv(*q, path(QStringLiteral("out.csv"))), 4);
    const QByteArray expected =
        "codigo,nome,valor,data,quando,nota\n"
        "1,\"Ana, \"\"A\"\"\",0.1,2024-03-05,2024-03-05 14:30:00,\"x\ny\"\n"
        ",,,,,\n"
        "123456789012,São João,2866846,2024-12-31,2024-12-31 00:00:00,plain\n"
        "-7,,-3.5,2024-01-02,2024-01-02 06:00:00,\"1.234,56\"\n";
    EXPECT_EQ(read(path(QStringLiteral("out.csv"))), expected);
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("out.csv.part"))));
}

// Characters XML forbids never reach the sheet: one of them makes the whole workbook unreadable.
TEST_F(QueryExport, XlsxDropsCharactersXmlForbids) {
    struct Case {
        const char *expr;   // SQLite expression of the text
        QString kept;       // what the cell shows
    };
    const Case cases[] = {
        {"'a' || char(1) || 'b'", QStringLiteral("ab")},
        {"'x' || char(65535) || char(65534) || 'y'", QStringLiteral("xy")},
        {"char(8) || char(11) || char(12) || char(27) || char(31) || 'z'", QStringLiteral("z")},
        {"'tab' || char(9) || 'and line' || char(10) || 'end'", QStringLiteral("tab\tand line\nend")},
        {"'ok ' || char(233) || char(128512)", QStringLiteral("ok é") + QString::fromUcs4(U"\U0001F600", 1)},
    };
    QStringList columns;
    for (size_t i = 0; i < std::size(cases); ++i)
        columns << QStringLiteral("%1 as \"c%2\"").arg(QString::fromLatin1(cases[i].expr)).arg(i);
    auto q = open(QStringLiteral("select ") + columns.join(QStringLiteral(", ")));
    q->Fields(0).setDisplayName(QStringLiteral("head") + QChar(0x7) + QStringLiteral("er"));
    const QString file = path(QStringLiteral("ctl.xlsx"));
    ASSERT_EQ(framework::writeQueryXlsx(*q, file), 1);
    const QString sheet = unzip(file, QStringLiteral("xl/worksheets/sheet1.xml"));
    QXmlStreamReader xml(sheet);
    QStringList texts;
    while (!xml.atEnd()) {
        if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == QLatin1String("t"))
            texts << xml.readElementText();
    }
    ASSERT_FALSE(xml.hasError()) << xml.errorString().toStdString();
    ASSERT_EQ(texts.size(), qsizetype(2 * std::size(cases)));
    EXPECT_EQ(texts[0], QStringLiteral("header"));
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(texts[qsizetype(std::size(cases) + i)], cases[i].kept) << cases[i].expr;
}

// A cell takes at most 32,767 characters: longer texts keep their first ones (never half of a
// surrogate pair), are counted, and never leave the cell empty; in both workbook writers.
TEST_F(QueryExport, XlsxLongTextsKeepTheirFirstCharactersAndAreCounted) {
    const QString emoji = QString::fromUcs4(U"\U0001F600", 1);
    const struct {
        QString text, kept;
    } cases[] = {
        {QString(32767, QLatin1Char('a')), QString(32767, QLatin1Char('a'))},
        {QString(32768, QLatin1Char('b')), QString(32767, QLatin1Char('b'))},
        {QString(100000, QLatin1Char('c')), QString(32767, QLatin1Char('c'))},
        {QString(32766, QLatin1Char('d')) + emoji, QString(32766, QLatin1Char('d'))},
        {QStringLiteral("short"), QStringLiteral("short")},
    };
    exec(QStringLiteral("create table longtext (id integer, s text)"));
    int id = 0;
    for (const auto &c : cases) {
        db::Query q;
        q.setDatabaseName(QStringLiteral("Export_Test"));
        q.SQL().Add(QStringLiteral("insert into longtext values (:id, :s)"));
        q.ParamByName(QStringLiteral("id")).setAsInteger(++id);
        q.ParamByName(QStringLiteral("s")).setAsString(c.text);
        q.ExecSQL();
    }
    using Writer = std::function<qint64(db::Query &, const QString &, qint64 *)>;
    const Writer writers[] = {
        [](db::Query &q, const QString &f, qint64 *cut) { return framework::writeQueryXlsx(q, f, QStringLiteral("R"), {}, 1, cut); },
        [](db::Query &q, const QString &f, qint64 *cut) { return framework::writeQueryXlsxByText(q, f, 0, cut); },
    };
    int w = 0;
    for (const Writer &write : writers) {
        auto q = open(QStringLiteral("select s from longtext order by id"));
        const QString file = path(QStringLiteral("long%1.xlsx").arg(++w));
        qint64 cut = -1;
        ASSERT_EQ(write(*q, file, &cut), qint64(std::size(cases)));
        EXPECT_EQ(cut, 3) << "writer " << w;
        const QString sheet = unzip(file, QStringLiteral("xl/worksheets/sheet1.xml"));
        const QString shared = unzip(file, QStringLiteral("xl/sharedStrings.xml"));
        QXmlStreamReader xml(shared.isEmpty() ? sheet : shared);
        QStringList texts;
        while (!xml.atEnd())
            if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == QLatin1String("t")) texts << xml.readElementText();
        ASSERT_FALSE(xml.hasError()) << xml.errorString().toStdString();
        ASSERT_EQ(texts.size(), qsizetype(std::size(cases)) + 1) << "writer " << w;
        for (size_t i = 0; i < std::size(cases); ++i)
            EXPECT_EQ(texts[qsizetype(i) + 1], cases[i].kept) << "writer " << w << ", row " << i + 1;
    }
}

TEST_F(QueryExport, CsvNumbersShowFifteenSignificantDigits) {
    auto q = open(QStringLiteral("select 0.1 + 0.2 a, 1e-7 b, 33179363.98 c, 1e20 d, 2.5e-300 * 0 e"));
    framework::writeQueryCsv(*q, path(QStringLiteral("n.csv")));
    const QList<QByteArray> lines = read(path(QStringLiteral("n.csv"))).split('\n');
    ASSERT_GE(lines.size(), 2);
    EXPECT_EQ(lines[1], QByteArray("0.3,0.0000001,33179363.98,100000000000000000000,0"));
}

// The rule itself: fixed notation rounded to 15 significant digits, trailing zeros dropped.
QByteArray fifteenDigits(double v) {
    if (v == 0) return "0";
    const int decimals = std::clamp(14 - int(std::floor(std::log10(std::fabs(v)))), 0, 340);
    char b[400];
    char *end = std::to_chars(b, b + sizeof b, v, std::chars_format::fixed, decimals).ptr;
    if (decimals > 0) {
        while (end[-1] == '0') --end;
        if (end[-1] == '.') --end;
    }
    return QByteArray(b, end - b);
}

// Thousands of amounts, weights, quotients and values near powers of ten, as SQLite computes
// them: each written as the rule says, whatever way the writer finds it.
TEST_F(QueryExport, CsvNumbersFollowTheRuleAtEveryMagnitude) {
    const int n = 4000;
    auto q = open(QStringLiteral(
        "with recursive k(i) as (select 1 union all select i + 1 from k where i < %1) "
        "select i * 0.01, i / 7.0, -i * 1.1, i * 0.0001, i * 0.00001, i * 123456.789, 1.0 / i, "
        "i * 1e9 + 0.5, i * 0.1 + 0.2, 1000.0 - i * 1e-12, 99999999999999.9 - i, i * 33179363.98, i * 1e-5 / 3 "
        "from k").arg(n));
    const QString file = path(QStringLiteral("many.csv"));
    ASSERT_EQ(framework::writeQueryCsv(*q, file), n);
    const QList<QByteArray> lines = read(file).split('\n');
    ASSERT_EQ(lines.size(), n + 2);
    int wrong = 0;
    for (int i = 1; i <= n && wrong < 5; ++i) {
        const double x = i;
        const double values[] = {x * 0.01, x / 7.0, -x * 1.1, x * 0.0001, x * 0.00001, x * 123456.789, 1.0 / x,
                                 x * 1e9 + 0.5, x * 0.1 + 0.2, 1000.0 - x * 1e-12, 99999999999999.9 - x,
                                 x * 33179363.98, x * 1e-5 / 3};
        QByteArrayList expected;
        for (double v : values) expected << fifteenDigits(v);
        if (lines[i] != expected.join(',')) {
            ++wrong;
            ADD_FAILURE() << "row " << i << ": " << lines[i].toStdString() << " instead of "
                          << expected.join(',').toStdString();
        }
    }
}

TEST_F(QueryExport, XlsxCellKindsFollowTheFieldTypes) {
    auto q = open(QStringLiteral("select codigo, nome, valor, data, quando, nota from t order by rowid"));
    q->Fields(0).setDisplayName(QStringLiteral("Código"));
    const QString file = path(QStringLiteral("out.xlsx"));
    EXPECT_EQ(framework::writeQueryXlsx(*q, file), 4);
    EXPECT_FALSE(QFile::exists(file + QStringLiteral(".part")));

    const QString workbook = unzip(file, QStringLiteral("xl/workbook.xml"));
    const QRegularExpression sheets(QStringLiteral("<sheet name=\"([^\"]*)\""));
    QStringList names;
    for (auto it = sheets.globalMatch(workbook); it.hasNext();) names << it.next().captured(1);
    EXPECT_EQ(names, (QStringList{QStringLiteral("Relatório"), QStringLiteral("Sheet2")}));

    const QString s = unzip(file, QStringLiteral("xl/worksheets/sheet1.xml"));
    ASSERT_FALSE(s.isEmpty());
    // Header: display name when set, else the field name; text cells.
    EXPECT_TRUE(cell(s, "A1").contains(QStringLiteral("t=\"inlineStr\"><is><t>Código</t>"))) << cell(s, "A1").toStdString();
    EXPECT_TRUE(cell(s, "B1").contains(QStringLiteral("<t>nome</t>")));

    struct Case {
        const char *ref;
        const char *contains;  // "" = no cell
    };
    const Case cases[] = {
        {"A2", "<v>1</v>"},          {"B2", "<t>Ana, \"A\"</t>"}, {"C2", "<v>0.1</v>"},
        {"D2", "<v>45356</v>"},      {"E2", "<v>45356.6041666"},            {"F2", "t=\"inlineStr\""},
        // nulls: numbers and dates 0, texts no cell
        {"A3", "<v>0</v>"},          {"B3", ""},                            {"C3", "<v>0</v>"},
        {"D3", "<v>0</v>"},          {"E3", "<v>0</v>"},                    {"F3", ""},
        {"A4", "<v>123456789012</v>"}, {"B4", "<t>São João</t>"},          {"C4", "<v>2866846</v>"},
        {"F5", "<t>1.234,56</t>"},
    };
    for (const Case &c : cases) {
        const QString x = cell(s, QLatin1String(c.ref));
        if (!*c.contains) {
            EXPECT_TRUE(x.isEmpty()) << c.ref << ": " << x.toStdString();
            continue;
        }
        EXPECT_TRUE(x.contains(QString::fromUtf8(c.contains))) << c.ref << ": " << x.toStdString();
        const bool number = QByteArray(c.contains).startsWith("<v>");
        EXPECT_EQ(x.contains(QStringLiteral("t=\"inlineStr\"")), !number) << c.ref;
    }
    // Dates carry the dd/mm/yyyy style; numbers none.
    EXPECT_TRUE(cell(s, "D2").contains(QStringLiteral(" s=\""))) << cell(s, "D2").toStdString();
    EXPECT_FALSE(cell(s, "A2").contains(QStringLiteral(" s=\"")));
    EXPECT_TRUE(unzip(file, QStringLiteral("xl/styles.xml")).contains(QStringLiteral("formatCode=\"dd/mm/yyyy\"")));
}

TEST_F(QueryExport, XlsxOfAnEmptyQueryHoldsTheHeaderOnly) {
    auto q = open(QStringLiteral("select codigo, nome from t where 0"));
    const QString file = path(QStringLiteral("empty.xlsx"));
    EXPECT_EQ(framework::writeQueryXlsx(*q, file), 0);
    const QString s = unzip(file, QStringLiteral("xl/worksheets/sheet1.xml"));
    EXPECT_TRUE(cell(s, "A1").contains(QStringLiteral("<t>codigo</t>")));
    EXPECT_FALSE(s.contains(QStringLiteral("<row r=\"2\"")));
}

// The read-back that catches a workbook the library closed short: a whole one passes, a cut or
// altered one does not.
TEST_F(QueryExport, DamagedWorkbooksAreSeen) {
    auto q = open(QStringLiteral("with recursive n(i) as (select 1 union all select i + 1 from n where i < 3000) "
                                 "select i, 'row ' || i t from n"));
    const QString file = path(QStringLiteral("whole.xlsx"));
    ASSERT_EQ(framework::writeQueryXlsx(*q, file), 3000);
    EXPECT_EQ(framework::workbookFault(file), QString());
    const QByteArray whole = read(file);
    const qsizetype sheet = whole.indexOf("xl/worksheets/sheet1.xml");
    ASSERT_GT(sheet, 0);
    struct Case {
        const char *what;
        QByteArray bytes;
    };
    QByteArray flipped = whole;
    flipped[sheet + 200] = char(flipped[sheet + 200] ^ 0x55);  // inside the sheet's compressed data
    const Case cases[] = {
        {"empty", QByteArray()},
        {"not a zip", QByteArray("earlier output")},
        {"cut in half", whole.left(whole.size() / 2)},
        {"last byte missing", whole.left(whole.size() - 1)},
        {"one byte changed", flipped},
    };
    for (const Case &c : cases) {
        const QString damaged = path(QStringLiteral("damaged.xlsx"));
        QFile f(damaged);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(c.bytes);
        f.close();
        EXPECT_FALSE(framework::workbookFault(damaged).isEmpty()) << c.what;
    }
}

// A database failure half way through and an unwritable file: the error reaches the caller,
// no partial file is left, and an earlier file of that name stays as it was.
TEST_F(QueryExport, FailuresLeaveNoPartialFile) {
    using Writer = qint64 (*)(db::Query &, const QString &);
    const Writer csv = [](db::Query &q, const QString &f) { return framework::writeQueryCsv(q, f); };
    const Writer xlsx = [](db::Query &q, const QString &f) { return framework::writeQueryXlsx(q, f); };
    const QString lost = QStringLiteral(
        "with recursive n(i) as (select 1 union all select i + 1 from n where i < 20000) "
        "select i, fail_after(i, 10000) v, 'some text to fill the file' t from n");
    for (const auto &[name, writer] : {std::pair{"csv", csv}, std::pair{"xlsx", xlsx}}) {
        SCOPED_TRACE(name);
        const QString file = path(QStringLiteral("lost.") + QLatin1String(name));
        {
            QFile old(file);
            ASSERT_TRUE(old.open(QIODevice::WriteOnly));
            old.write("earlier export");
        }
        auto q = open(lost);
        try {
            writer(*q, file);
            ADD_FAILURE() << "the lost connection went unnoticed";
        } catch (const db::Error &e) {
            EXPECT_TRUE(e.message().contains(QStringLiteral("connection to the server was lost"))) << e.what();
        }
        EXPECT_EQ(read(file), QByteArray("earlier export"));
        EXPECT_FALSE(QFile::exists(file + QStringLiteral(".part")));

        auto q2 = open(QStringLiteral("select codigo from t"));
        const QString unwritable = path(QStringLiteral("no-such-folder/out.") + QLatin1String(name));
        EXPECT_THROW(writer(*q2, unwritable), framework::ExportError);
        try {  // the file's failure itself, errno and all, not a rewording of it
            writer(*q2, unwritable);
        } catch (const files::FileError &e) {
            EXPECT_EQ(e.errorNumber(), ENOENT);
            EXPECT_TRUE(e.message().startsWith(QStringLiteral("cannot write ") + unwritable)) << e.what();
        }
        EXPECT_FALSE(QFile::exists(unwritable));
        EXPECT_FALSE(QFile::exists(unwritable + QStringLiteral(".part")));
    }
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files),
              (QStringList{QStringLiteral("lost.csv"), QStringLiteral("lost.xlsx")}));
}

}  // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return freight_test::runAllTests();
}
