// The export dialog and the export routines of the print-form base on SQLite: layout and keys,
// saves to PDF and workbook checked on disk, the overwrite question, bad paths, a lost
// connection, the browse dialog, the typed-by-text workbook and opening a finished file.

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QMessageBox>
#include <QPrinter>
#include <QPushButton>
#include <QFileSystemModel>
#include <QSettings>
#include <QTemporaryDir>
#include <QUrl>
#include <sys/stat.h>
#include <QTimer>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>
#include <ostream>

#include <sqlite3.h>

#include "SqliteLayout.h"
#include "app/ModuleApplication.h"
#include "controls/SpeedButton.h"
#include "db/Database.h"
#include "db/Query.h"
#include "db/SqliteHook.h"
#include "framework/C_Print_Form5.h"
#include "framework/ExportChecks.h"
#include "framework/PrintProgress.h"
#include "reporting/Generator.h"
#include "framework/QueryRowSource.h"
#include "framework/U_RelatorioExportar.h"
#include "i18n/LangDispatcher.h"
#include "reporting/Report.h"

// Lets gtest print QString values in failure messages as quoted text. It sits in the global
// namespace, where QString lives, so gtest's lookup finds it.
inline void PrintTo(const QString &s, std::ostream *os) { *os << '"' << s.toStdString() << '"'; }

namespace {

using namespace exportchecks;
using Box = QMessageBox::StandardButton;

// fail_after(i, n): raises an error once i passes n, as a connection lost mid-result does.
void failAfter(sqlite3_context *ctx, int, sqlite3_value **argv) {
    // Compares the two arguments as 64-bit integers. fail_after(201, 200) raises the error, while
    // fail_after(200, 200) returns 200.
    if (sqlite3_value_int64(argv[0]) > sqlite3_value_int64(argv[1])) {
        // A length of -1 makes SQLite read the message up to its terminating zero.
        sqlite3_result_error(ctx, "connection to the server was lost", -1);
        return;
    }
    sqlite3_result_int64(ctx, sqlite3_value_int64(argv[0]));
}

// Collects the text of every exception the application reports through OnException; SetUp clears
// it for each test.
QStringList g_errors;

class Export : public ::testing::Test {
protected:
    void SetUp() override {
        g_errors.clear();
        // The application's exception handler is replaced so errors are recorded instead of shown.
        app::ModuleApplication::instance()->OnException = [](const std::exception &e) {
            g_errors << QString::fromUtf8(e.what());
        };
        // Every connection opened from now on gets fail_after registered, so the lost-connection
        // query can call it.
        db::setSqliteConnectionHook([](sqlite3 *conn, const QString &) {
            sqlite3_create_function(conn, "fail_after", 2, SQLITE_UTF8, nullptr, failAfter, nullptr, nullptr);
        });
        ASSERT_TRUE(tmp.isValid());
        // The database lives in tmp/db and the exports go to tmp/out, so files() lists only what
        // an export wrote.
        createEmptySqliteLayout(tmp.filePath(QStringLiteral("db")));
        QDir(tmp.path()).mkdir(QStringLiteral("out"));
        out = QDir(tmp.filePath(QStringLiteral("out")));
        database = std::make_unique<db::Database>();
        database->setDatabaseName(QStringLiteral("Data_Base"));
        database->Params().setValues(QStringLiteral("SERVER NAME"), tmp.filePath(QStringLiteral("db")));
        database->Open();
        exec(QStringLiteral("create table t (codigo integer, nome text, data date)"));
        // Two rows; the dates 2024-03-05 and 2024-12-31 appear later as the workbook serials 45356
        // and 45657.
        exec(QStringLiteral("insert into t values (1, 'Ana Paula', '2024-03-05'), (2, 'Bento', '2024-12-31')"));

        query = open(QStringLiteral("select codigo, nome, data from t order by codigo"));
        report = std::make_unique<rpt::Report>();
        report->detail.height = 5;
        report->detail.field(QStringLiteral("nome"), QStringLiteral("nome"), {0, 0, 80, 5});
        // The row source reads from *query, and the report reads through the row source, so both
        // must outlive every export.
        rows = std::make_unique<framework::QueryRowSource>(*query);
        report->setRowSource(rows.get());
    }
    void TearDown() override {
        // dialog is a QPointer and becomes null if the window was already deleted, for example by
        // Release; only a live window is deleted here.
        if (dialog) delete dialog.data();
        // Runs pending events, such as deferred deletions, before the rest is torn down.
        QApplication::processEvents();
        // Freed in reverse dependency order: the report uses rows, rows uses query, and query uses
        // the database.
        report.reset();
        rows.reset();
        query.reset();
        database.reset();
        // The connection hook is removed so later tests' connections do not get fail_after.
        db::setSqliteConnectionHook({});
        // Every export must have restored the cursor, including those that failed.
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    }

    void exec(const QString &sql) {
        db::Query q;
        q.setDatabaseName(QStringLiteral("Data_Base"));
        q.SQL().Add(sql);
        q.ExecSQL();
    }
    std::unique_ptr<db::Query> open(const QString &sql, bool forwardOnly = false) {
        auto q = std::make_unique<db::Query>();
        q->setDatabaseName(QStringLiteral("Data_Base"));
        q->setUniDirectional(forwardOnly);
        q->SQL().Add(sql);
        q->Open();
        return q;
    }

    // The dialog as exportar_relatorio sets it up, shown without blocking.
    void openDialog(db::Query *q = nullptr, rpt::Report *r = nullptr) {
        // CreateForm sets the global F_RelatorioExportar; it is copied into the fixture's QPointer
        // next.
        app::ModuleApplication::instance()->CreateForm(F_RelatorioExportar);
        dialog = F_RelatorioExportar;
        // Without arguments the dialog exports the fixture's query and report.
        dialog->Q_Registro = q ? q : query.get();
        dialog->ppRelatorio = r ? r : report.get();
        dialog->show();
        dialog->activateWindow();
        // If the window system does not activate the window in time, it is made active directly so
        // the key tests reach it.
        if (!QTest::qWaitForWindowActive(dialog)) QApplication::setActiveWindow(dialog);
    }
    // Format index 0 is "Excel" and index 1 is "PDF", as DialogLayoutTabOrderAndKeys checks.
    // Clicking B_Localiza runs the save.
    void save(int format, const QString &path) {
        dialog->cxComboFormaExportar->setCurrentIndex(format);
        dialog->caminho->setText(path);
        dialog->B_Localiza->click();
    }
    // Hidden entries are not listed here, so dot-prefixed staging names do not show; the tests
    // that need them list hidden files separately.
    QStringList files() const { return out.entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name); }
    QString path(const QString &name) const { return out.filePath(name); }

    QTemporaryDir tmp;
    QDir out;
    std::unique_ptr<db::Database> database;
    std::unique_ptr<db::Query> query;
    std::unique_ptr<framework::QueryRowSource> rows;
    std::unique_ptr<rpt::Report> report;
    // Becomes null on its own when the window is deleted, which the Release check relies on.
    QPointer<TF_RelatorioExportar> dialog;
};

const QString kSucesso = QStringLiteral("Relatório exportado com sucesso");
const QString kVisualizar = QStringLiteral("Exportação concluída! \nDeseja visualizar a planilha?");
const QString kSobrescrever = QStringLiteral("O Arquivo informado já existe. \nDeseja sobrescrever o arquivo existente?");
const QString kErroPlanilha =
    QStringLiteral("Erro ao Gerar Arquivo! Por favor verifique se esta instalado o programa: Office ou OpenOffice.");

}  // namespace

// ---- the dialog ----

TEST_F(Export, DialogLayoutTabOrderAndKeys) {
    openDialog();
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Exportar"));
    // The window keeps a fixed size of 489 by 168.
    EXPECT_EQ(dialog->size(), QSize(489, 168));
    const struct {
        const char *name;
        bool visible;
        int left;
        const char *caption, *hint;
    } buttons[] = {
        {"B_Sair", true, 1, "&Sair", "Fechar a janela"},
        {"B_Localiza", true, 74, "&Salvar", "Salvar"},
        {"b_detalhe", false, 139, "&Detalhes", nullptr},
        {"b_imprime", false, 204, "&Imprime", nullptr},
        {"b_grafico", false, 269, "&Gráfico", nullptr},
    };
    for (const auto &b : buttons) {
        SCOPED_TRACE(b.name);
        // Each button is found by its object name.
        auto *w = dialog->findChild<controls::TSpeedButton *>(QString::fromLatin1(b.name));
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->isVisible(), b.visible);
        EXPECT_EQ(w->x(), b.left);
        EXPECT_EQ(w->text(), QString::fromUtf8(b.caption));
        // The hint is checked only where the table gives one.
        if (b.hint) {
            EXPECT_EQ(w->Hint(), QString::fromUtf8(b.hint));
        }
    }
    EXPECT_EQ(dialog->cxComboFormaExportar->geometry(), QRect(75, 74, 219, 21));
    EXPECT_EQ(dialog->caminho->geometry(), QRect(75, 104, 331, 21));
    EXPECT_EQ(dialog->b_arquivo->geometry(), QRect(412, 103, 20, 22));
    EXPECT_FALSE(dialog->b_arquivo->icon().isNull());
    // Both labels are right-aligned and end at x ≤ 74, left of the fields that start at x = 75.
    for (QLabel *l : {dialog->Label1, dialog->Label11}) {
        EXPECT_TRUE(l->alignment() & Qt::AlignRight);
        EXPECT_LE(l->geometry().right(), 74) << l->text().toStdString();  // ends left of its field
    }
    EXPECT_EQ(dialog->Label1->text(), QStringLiteral("Formato"));
    EXPECT_EQ(dialog->Label11->text(), QStringLiteral("Caminho"));
    EXPECT_EQ(dialog->Label1->y(), 78);
    EXPECT_EQ(dialog->Label11->y(), 108);

    // Showing selects "Excel"; the list offers exactly the two formats and nothing typed.
    QComboBox *format = dialog->cxComboFormaExportar;
    // Showing the window selects index 0, "Excel".
    EXPECT_EQ(format->currentText(), QStringLiteral("Excel"));
    ASSERT_EQ(format->count(), 2);
    EXPECT_EQ(format->itemText(1), QStringLiteral("PDF"));
    EXPECT_FALSE(format->isEditable());

    // The hidden print-form instance that runs the exports.
    QPointer<TF_Print_Form5> printForm = F_Print_Form5;
    // A QPointer, so it becomes null once the print form is deleted, which is checked at the end.
    ASSERT_NE(printForm, nullptr);
    // Parented to the dialog, so it goes away with the dialog.
    EXPECT_EQ(printForm->parentWidget(), dialog.data());
    EXPECT_FALSE(printForm->isVisible());

    // Focus starts in the format list; Enter goes to the path, Tab back to the list.
    EXPECT_TRUE(format->hasFocus());
    // Return moves the focus on like Tab and does not save or close.
    QTest::keyClick(format, Qt::Key_Return);
    EXPECT_TRUE(dialog->caminho->hasFocus());
    EXPECT_TRUE(dialog->isVisible());
    QTest::keyClick(dialog->caminho, Qt::Key_Tab);
    EXPECT_TRUE(format->hasFocus());

    // Esc from any field closes; releasing the window releases its print form.
    dialog->caminho->setFocus();
    // Escape in the path field closes the window.
    QTest::keyClick(dialog->caminho, Qt::Key_Escape);
    EXPECT_FALSE(dialog->isVisible());
    // Release leaves the actual deletion to posted deferred-delete events.
    dialog->Release();
    // Deferred deletions are sent twice, so any deletions posted while the first batch runs are
    // carried out as well.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // The local QPointers and both globals must all be null afterwards.
    EXPECT_EQ(dialog, nullptr);
    EXPECT_EQ(printForm, nullptr);
    EXPECT_EQ(F_Print_Form5, nullptr);
    EXPECT_EQ(F_RelatorioExportar, nullptr);
}

// A path that names no file is refused in both formats, told, and the focus goes to the path.
TEST_F(Export, PathWithoutAFileNameIsToldAndTheFocusGoesToThePath) {
    const QString semCaminho = QStringLiteral("Não foi informado o caminho para salvar o arquivo. Por favor, verifique!");
    const QString semNome = QStringLiteral("Não foi informado o nome do arquivo. Por favor, verifique!");
    const struct {
        int format;
        QString path;
        QString told;
    } cases[] = {
        {1, QString(), semCaminho},
        {0, QString(), semCaminho},
        {1, out.path() + QLatin1Char('/'), semNome},
        {0, out.path() + QLatin1Char('/'), semNome},
    };
    // One window serves all four cases, so each case also shows that the window survives a
    // refusal.
    openDialog();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.path.toStdString() + " format " + std::to_string(c.format));
        // A fresh answerer per case, so its seen list holds only this case's box.
        BoxAnswerer boxes;
        dialog->cxComboFormaExportar->setCurrentIndex(c.format);
        dialog->caminho->setText(c.path);
        // The focus is put elsewhere first, so finding it in the path afterwards proves the
        // refusal moved it there.
        dialog->cxComboFormaExportar->setFocus();
        dialog->B_Localiza->click();
        EXPECT_EQ(boxes.texts(), QStringList{c.told});
        // value(0) yields a default Seen when no box came up, so the icon check fails without
        // crashing.
        EXPECT_EQ(boxes.seen.value(0).icon, QMessageBox::Information);
        // The window's focus is in the path (it has the keys again once the box has gone).
        EXPECT_EQ(dialog->focusWidget(), dialog->caminho);
        // Nothing was written, not even a hidden staging entry.
        EXPECT_TRUE(files().isEmpty()) << files().join(QLatin1Char(' ')).toStdString();
        EXPECT_TRUE(out.entryList(QDir::Hidden | QDir::Files).isEmpty());
        EXPECT_TRUE(g_errors.isEmpty());
    }
}

// One opening: four PDFs (".pdf" only where missing), two workbooks, the window open throughout.
TEST_F(Export, SavesPdfAndWorkbooksWhileTheWindowStaysOpen) {
    openDialog();
    // One answerer serves the whole test; its list is cleared before each save. With no answers
    // queued, every Yes/No question gets No.
    BoxAnswerer boxes;
    const struct {
        const char *typed, *written;
    } pdfs[] = {{"rel", "rel.pdf"}, {"dois.pdf", "dois.pdf"}, {"TRES.PDF", "TRES.PDF"}, {"com \"aspas\" e espaços", "com \"aspas\" e espaços.pdf"}};
    for (const auto &c : pdfs) {
        SCOPED_TRACE(c.typed);
        boxes.seen.clear();
        save(1, path(QString::fromUtf8(c.typed)));
        EXPECT_EQ(boxes.texts(), QStringList{kSucesso});
        // The PDF is read back as text with pdftotext, and both names must be in it.
        const QString text = pdfText(path(QString::fromUtf8(c.written)));
        EXPECT_TRUE(text.contains(QStringLiteral("Ana Paula")) && text.contains(QStringLiteral("Bento"))) << text.toStdString();
        EXPECT_TRUE(dialog->isVisible());
    }

    // "Excel": the path as typed, no extension added; one more empty sheet per export.
    boxes.seen.clear();
    // Saved without an extension: the workbook is written under exactly "planilha".
    save(0, path(QStringLiteral("planilha")));
    save(0, path(QStringLiteral("planilha2.xlsx")));
    // Both saves end with the question whether to view the workbook, answered No.
    EXPECT_EQ(boxes.texts(), (QStringList{kVisualizar, kVisualizar}));
    EXPECT_EQ(boxes.seen.value(0).caption, QStringLiteral(".:: Processo Concluído ::."));
    EXPECT_EQ(sheetNames(path(QStringLiteral("planilha"))), (QStringList{QStringLiteral("Relatório"), QStringLiteral("Sheet2")}));
    EXPECT_EQ(sheetNames(path(QStringLiteral("planilha2.xlsx"))),
              (QStringList{QStringLiteral("Relatório"), QStringLiteral("Sheet2"), QStringLiteral("Sheet3")}));
    const QString sheet = part(path(QStringLiteral("planilha2.xlsx")), QStringLiteral("xl/worksheets/sheet1.xml"));
    // Row 1 holds the column names as text. Dates are styled numbers: 2024-03-05 is serial 45356
    // and 2024-12-31 is 45657, counting from 2024-01-01 = 45292. A4 does not exist, since there
    // are two data rows only.
    const struct {
        const char *ref;
        Cell cell;
    } cells[] = {
        {"A1", {"s", "codigo"}}, {"B1", {"s", "nome"}},  {"C1", {"s", "data"}},
        {"A2", {"n", "1"}},      {"B2", {"s", "Ana Paula"}}, {"C2", {"d", "45356"}},
        {"A3", {"n", "2"}},      {"B3", {"s", "Bento"}},     {"C3", {"d", "45657"}},
        {"A4", {}},
    };
    for (const auto &c : cells) EXPECT_EQ(cell(sheet, QString::fromLatin1(c.ref)), c.cell) << c.ref;
    EXPECT_TRUE(dialog->isVisible());

    // Sorted by name with capitals first, so "TRES.PDF" leads. Only the files saved above exist.
    EXPECT_EQ(files(), (QStringList{QStringLiteral("TRES.PDF"), QStringLiteral("com \"aspas\" e espaços.pdf"),
                                    QStringLiteral("dois.pdf"), QStringLiteral("planilha"),
                                    QStringLiteral("planilha2.xlsx"), QStringLiteral("rel.pdf")}));
    EXPECT_TRUE(g_errors.isEmpty()) << g_errors.join(QLatin1Char('\n')).toStdString();
}

TEST_F(Export, ExistingFileIsReplacedOnlyOnYes) {
    openDialog();
    auto *printForm = F_Print_Form5;
    // The same overwrite question must come from the dialog's PDF save and from exportar_excel
    // called directly.
    const std::function<void(const QString &)> routines[] = {
        [&](const QString &file) { save(1, file); },
        [&](const QString &file) { printForm->exportar_excel(*query, file, 0); },
    };
    int n = 0;
    for (const auto &routine : routines) {
        SCOPED_TRACE(n);
        // The first routine uses "antigo.pdf" and the second "antigo.xlsx"; n also labels the
        // trace.
        const QString file = path(n++ == 0 ? QStringLiteral("antigo.pdf") : QStringLiteral("antigo.xlsx"));
        {
            QFile f(file);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write("antes");
        }
        BoxAnswerer boxes;
        // No first: the question comes up with a warning icon, and the old content stays.
        boxes.answers = {Box::No};
        routine(file);
        EXPECT_EQ(boxes.texts(), QStringList{kSobrescrever});
        EXPECT_EQ(boxes.seen.value(0).icon, QMessageBox::Warning);
        EXPECT_EQ(read(file), QByteArray("antes"));

        boxes.seen.clear();
        // Then Yes: the question comes again, the file is replaced, and the success box follows.
        boxes.answers = {Box::Yes};
        routine(file);
        EXPECT_EQ(boxes.texts(), (QStringList{kSobrescrever, kSucesso}));
        EXPECT_NE(read(file), QByteArray("antes"));
        // More than 100 bytes shows a real export replaced the five-byte placeholder.
        EXPECT_GT(QFileInfo(file).size(), 100);
    }
    // Just the two replaced files, and nothing staged or left beside them.
    EXPECT_EQ(files().size(), 2);
    EXPECT_TRUE(g_errors.isEmpty()) << g_errors.join(QLatin1Char('\n')).toStdString();
}

// A missing folder, a path that is a folder, a query that fails half way: a message, the window
// open, no partial file, an earlier file untouched.
TEST_F(Export, BadPathsAndALostConnectionLeaveNothingBehind) {
    // "pasta" and "pasta.pdf" are folders. A PDF save to "pasta" becomes "pasta.pdf", so both
    // formats meet a folder.
    ASSERT_TRUE(out.mkdir(QStringLiteral("pasta")));
    ASSERT_TRUE(out.mkdir(QStringLiteral("pasta.pdf")));
    {
        // Existing files that a failed export must leave byte for byte as they were.
        QFile f(path(QStringLiteral("anterior.xlsx")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("anterior");
        QFile g(path(QStringLiteral("anterior.pdf")));
        ASSERT_TRUE(g.open(QIODevice::WriteOnly));
        g.write("anterior");
    }
    const QStringList before = files();

    // Counts 1 to 400, and fail_after raises at i = 201. The query is forward-only, so rows are
    // fetched while the export reads them and the error comes halfway through.
    auto lost = open(QStringLiteral("with recursive n(i) as (select 1 union all select i + 1 from n where i < 400) "
                                    "select i, fail_after(i, 200) nome from n"),
                     true);
    // A report over the failing query, with the same single field as the fixture's report.
    framework::QueryRowSource lostRows(*lost);
    rpt::Report lostReport;
    lostReport.detail.height = 5;
    lostReport.detail.field(QStringLiteral("nome"), QStringLiteral("nome"), {0, 0, 80, 5});
    lostReport.setRowSource(&lostRows);
    openDialog(lost.get(), &lostReport);

    const struct {
        int format;
        const char *path;
        bool lostQuery;
    } cases[] = {
        {0, "falta/a.xlsx", false}, {0, "pasta", false}, {0, "anterior.xlsx", true},
        {1, "falta/a", false},      {1, "pasta", false}, {1, "anterior", true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.format ? "pdf " : "xlsx ") + c.path);
        g_errors.clear();
        BoxAnswerer boxes;
        // Yes answers only the overwrite question that "anterior.pdf" raises; the other cases ask
        // no question.
        boxes.answers = {Box::Yes};  // replace "anterior.pdf"
        dialog->Q_Registro = c.lostQuery ? lost.get() : query.get();
        dialog->ppRelatorio = c.lostQuery ? &lostReport : report.get();
        save(c.format, path(QString::fromLatin1(c.path)));
        // A failed workbook export shows kErroPlanilha and reports no exception through
        // OnException.
        if (c.format == 0) {
            EXPECT_EQ(boxes.texts(), QStringList{kErroPlanilha});
            EXPECT_TRUE(g_errors.isEmpty());
        } else {
            // A failed PDF export shows no success box and reports exactly one exception; for the
            // lost query its text is the SQLite error.
            EXPECT_FALSE(boxes.texts().contains(kSucesso));
            ASSERT_EQ(g_errors.size(), 1);
            if (c.lostQuery) {
                EXPECT_TRUE(g_errors[0].contains(QStringLiteral("connection to the server was lost")));
            }
        }
        EXPECT_TRUE(dialog->isVisible());
        // The listing is unchanged: no partial file and no leftover.
        EXPECT_EQ(files(), before);
    }
    EXPECT_EQ(read(path(QStringLiteral("anterior.xlsx"))), QByteArray("anterior"));
    EXPECT_EQ(read(path(QStringLiteral("anterior.pdf"))), QByteArray("anterior"));
    EXPECT_TRUE(QFileInfo(path(QStringLiteral("pasta"))).isDir());

    // A retry after a failure runs the closed query again: every row, not an empty report.
    dialog->Q_Registro = query.get();
    dialog->ppRelatorio = report.get();
    // The query is closed first, so a successful export shows it is run again rather than read
    // from where it stopped.
    query->Close();
    BoxAnswerer boxes;
    save(1, path(QStringLiteral("depois")));
    EXPECT_EQ(boxes.texts(), QStringList{kSucesso});
    EXPECT_TRUE(pdfText(path(QStringLiteral("depois.pdf"))).contains(QStringLiteral("Bento")));
}

// Browsing proposes the selected format's extension and files; "rel" typed with "PDF" gives
// rel.pdf, which the save then writes as it stands.
TEST_F(Export, BrowseFollowsTheSelectedFormat) {
    openDialog();
    const struct {
        int format;
        const char *filter, *written;
    } cases[] = {{1, "PDF (*.pdf)", "rel.pdf"}, {0, "Excel (*.xlsx)", "rel.xlsx"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.written);
        dialog->cxComboFormaExportar->setCurrentIndex(c.format);
        // The typed path decides the folder where browsing starts; "x" itself need not exist.
        dialog->caminho->setText(path(QStringLiteral("x")));  // the browse starts in its folder
        QStringList filters;
        QString startDir;
        // The timer fires inside the modal loop of the file dialog that the click opens.
        QTimer::singleShot(0, [&] {
            auto *d = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
            ASSERT_NE(d, nullptr);
            filters = d->nameFilters();
            startDir = d->directory().absolutePath();
            auto *name = d->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
            ASSERT_NE(name, nullptr);
            name->setText(QStringLiteral("rel"));
            static_cast<QDialog *>(d)->accept();  // QFileDialog's own accept: the typed name
        });
        dialog->b_arquivo->click();
        EXPECT_EQ(filters, QStringList{QString::fromLatin1(c.filter)});
        EXPECT_EQ(startDir, out.absolutePath());
        // "rel" typed in out, with the selected format's extension added.
        EXPECT_EQ(dialog->caminho->text(), path(QString::fromLatin1(c.written)));
    }
    BoxAnswerer boxes;
    save(1, path(QStringLiteral("rel.pdf")));
    EXPECT_TRUE(QFileInfo::exists(path(QStringLiteral("rel.pdf"))));
    // Only the saved PDF exists, so browsing itself wrote nothing.
    EXPECT_EQ(files(), QStringList{QStringLiteral("rel.pdf")});
}

TEST_F(Export, AltSSavesInPortuguese) {
    openDialog();
    BoxAnswerer boxes;
    dialog->caminho->setFocus();
    // The path is typed key by key into the field that has the focus.
    QTest::keyClicks(dialog->caminho, path(QStringLiteral("teclas.xlsx")));
    // Alt+S is the mnemonic of "&Salvar" and saves without moving the focus.
    QTest::keyClick(dialog->caminho, Qt::Key_S, Qt::AltModifier);
    // The format is still the default "Excel", so the view question comes up and is answered No.
    EXPECT_EQ(boxes.texts(), QStringList{kVisualizar});
    EXPECT_TRUE(QFileInfo::exists(path(QStringLiteral("teclas.xlsx"))));
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(dialog->focusWidget(), dialog->caminho);  // keys go on where they were
}

TEST_F(Export, DialogFollowsTheLanguage) {
    i18n::LangDispatcher dispatcher;
    // A window of its own on the stack, tied to a local dispatcher, so switching languages touches
    // nothing global.
    TF_RelatorioExportar own(nullptr, &dispatcher);
    const struct {
        // Language 1 comes last, so switching back restores the first captions.
        int language;
        const char *caption, *sair, *salvar, *salvarHint, *formato, *caminho;
    } rows[] = {
        {2, "Exportar", "&Salir", "&Guardar", "Guardar", "Formato", "Ruta"},
        {3, "Export", "E&xit", "&Save", "Save", "Format", "Path"},
        {1, "Exportar", "&Sair", "&Salvar", "Salvar", "Formato", "Caminho"},
    };
    for (const auto &r : rows) {
        SCOPED_TRACE(r.language);
        dispatcher.setActiveLanguage(r.language);
        EXPECT_EQ(own.windowTitle(), QString::fromUtf8(r.caption));
        EXPECT_EQ(own.B_Sair->text(), QString::fromUtf8(r.sair));
        EXPECT_EQ(own.B_Localiza->text(), QString::fromUtf8(r.salvar));
        EXPECT_EQ(own.B_Localiza->Hint(), QString::fromUtf8(r.salvarHint));
        EXPECT_EQ(own.Label1->text(), QString::fromUtf8(r.formato));
        EXPECT_EQ(own.Label11->text(), QString::fromUtf8(r.caminho));
    }
}

// Only the last suffix counts, in any letter case. "rel.pdf.txt" ends in ".txt" and gains ".pdf",
// and "/tmp/pdf" has no suffix and gains one too.
TEST(ExportDialogPaths, PdfExtensionOnlyWhenMissing) {
    const struct {
        const char *typed, *written;
    } cases[] = {
        {"/tmp/rel", "/tmp/rel.pdf"},         {"/tmp/rel.pdf", "/tmp/rel.pdf"},
        {"/tmp/rel.Pdf", "/tmp/rel.Pdf"},     {"/tmp/rel.xlsx", "/tmp/rel.xlsx.pdf"},
        {"/tmp/rel.pdf.txt", "/tmp/rel.pdf.txt.pdf"}, {"/tmp/pdf", "/tmp/pdf.pdf"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(TF_RelatorioExportar::CaminhoPdf(QString::fromLatin1(c.typed)), QString::fromLatin1(c.written));
}

// ---- the routines of the print-form base ----

// exportar_excel: each cell typed by its text under the module's formats, widths grown by
// header (n + 3) and values (n + 10), only the first NumeroTotalColunas fields.
// Cut cells are told once per export, in a warning before the end of the export.
TEST_F(Export, CutCellsAreToldOncePerExport) {
    TF_Print_Form5 form;
    BoxAnswerer boxes;
    exec(QStringLiteral("create table longa (s text)"));
    // Two texts of 40000 characters, longer than the 32767 a cell takes, and one short text.
    for (int i = 0; i < 2; ++i)
        exec(QStringLiteral("insert into longa values ('%1')").arg(QString(40000, QLatin1Char('x'))));
    exec(QStringLiteral("insert into longa values ('curta')"));
    auto q = open(QStringLiteral("select s from longa"));
    // exportar_excel and exportar_excel2 each tell once about their own two cut cells, which makes
    // two boxes in all.
    form.exportar_excel(*q, path(QStringLiteral("longa.xlsx")), 0);
    auto q2 = open(QStringLiteral("select s from longa"));
    form.exportar_excel2(*q2, path(QStringLiteral("longa2.xlsx")));
    const QString told = QStringLiteral("2 célula(s) com mais de 32767 caracteres: só os primeiros 32767 de cada uma foram gravados.");
    EXPECT_EQ(boxes.texts().count(told), 2) << boxes.texts().join(QStringLiteral(" | ")).toStdString();
    auto q3 = open(QStringLiteral("select s from longa where s = 'curta'"));
    // An export with no cut cell adds no such box, so the count stays at 2.
    form.exportar_excel(*q3, path(QStringLiteral("curta.xlsx")), 0);
    EXPECT_EQ(boxes.texts().count(told), 2);
}

TEST_F(Export, ExportarExcelTypesCellsByTextAndGrowsColumns) {
    TF_Print_Form5 form;
    BoxAnswerer boxes;
    // Column 1's header alias has 12 letters and short values. Columns 2 and 3 hold 20- and
    // 30-character values in swapped rows. Column 4 holds one letter, and column 5 a value of 300
    // characters.
    exec(QStringLiteral("create table w (cabecalho_doz text, v text, x text, curto text, longo text)"));
    const QString v20 = QString(20, QLatin1Char('a')), v30 = QString(30, QLatin1Char('b'));
    exec(QStringLiteral("insert into w values ('12', '%1', '%2', 'a', '%3')").arg(v20, v30, QString(300, QLatin1Char('c'))));
    exec(QStringLiteral("insert into w values ('3', '%1', '%2', 'b', 'c')").arg(v30, v20));
    auto widths = open(QStringLiteral("select cabecalho_doz as \"ABCDEFGHIJKL\", v, x, curto, longo from w order by rowid"));
    const QString wfile = path(QStringLiteral("larguras.xlsx"));
    form.exportar_excel(*widths, wfile, 0);
    const QString ws = part(wfile, QStringLiteral("xl/worksheets/sheet1.xml"));
    // The workbook stores a width of w characters as w + 5/7 (the cell padding).
    const struct {
        int column;
        std::optional<double> width;
    } cols[] = {{1, 15}, {2, 30}, {3, 40}, {4, std::nullopt}, {5, 255}};
    for (const auto &c : cols) {
        SCOPED_TRACE(c.column);
        const auto stored = columnWidth(ws, c.column);
        ASSERT_EQ(stored.has_value(), c.width.has_value());
        if (c.width) {
            // Each expected width is compared with 5/7 added, to within 0.01.
            EXPECT_NEAR(*stored, *c.width + 5.0 / 7, 0.01);
        }
    }

    // Traces: '00123' becomes the number 123 and '31/12/2024' the date serial 45657. '12,5'
    // becomes 12.5, while '1.234,56' and '12.5' stay text. null and '' write no cell, and the date
    // column j gives 45657 like b.
    auto kinds = open(QStringLiteral(
        "select '00123' a, '31/12/2024' b, '12,5' c, '1.234,56' d, 'abc' e, 2.5 f, 7 g, null h, '' i, data j, "
        "'12.5' k from t where codigo = 2"));
    const QString kfile = path(QStringLiteral("tipos.xlsx"));
    form.exportar_excel(*kinds, kfile, 0);
    const QString ks = part(kfile, QStringLiteral("xl/worksheets/sheet1.xml"));
    const struct {
        const char *ref;
        Cell cell;
    } cells[] = {
        {"A2", {"n", "123"}}, {"B2", {"d", "45657"}}, {"C2", {"n", "12.5"}}, {"D2", {"s", "1.234,56"}},
        {"E2", {"s", "abc"}}, {"F2", {"n", "2.5"}},   {"G2", {"n", "7"}},    {"H2", {}},
        {"I2", {}},           {"J2", {"d", "45657"}}, {"K2", {"s", "12.5"}}, {"A1", {"s", "a"}},
        {"B1", {"s", "b"}},   {"K1", {"s", "k"}},
    };
    for (const auto &c : cells) EXPECT_EQ(cell(ks, QString::fromLatin1(c.ref)), c.cell) << c.ref;

    // Two of five fields; an empty query writes nothing at all.
    auto five = open(QStringLiteral("select 1 a, 2 b, 3 c, 4 d, 5 e"));
    const QString tfile = path(QStringLiteral("duas.xlsx"));
    // A column count of 2 writes only the first two fields, headers included; 0, as used above,
    // writes every field.
    form.exportar_excel(*five, tfile, 2);
    const QString ts = part(tfile, QStringLiteral("xl/worksheets/sheet1.xml"));
    EXPECT_EQ(cell(ts, QStringLiteral("B2")), (Cell{"n", "2"}));
    EXPECT_EQ(cell(ts, QStringLiteral("C1")), Cell{});
    EXPECT_EQ(cell(ts, QStringLiteral("C2")), Cell{});

    auto none = open(QStringLiteral("select codigo, nome from t where codigo < 0"));
    const QString efile = path(QStringLiteral("vazia.xlsx"));
    form.exportar_excel(*none, efile, 0);
    // A query without rows gives a workbook with one sheet, "Sheet1", and no cells at all.
    EXPECT_EQ(sheetNames(efile), QStringList{QStringLiteral("Sheet1")});
    EXPECT_FALSE(part(efile, QStringLiteral("xl/worksheets/sheet1.xml")).contains(QStringLiteral("<c ")));

    // Four successes: widths, kinds, two columns, and the empty query.
    EXPECT_EQ(boxes.texts(), QStringList(4, kSucesso));
    // A failure goes on, with the cursor restored.
    EXPECT_THROW(form.exportar_excel(*none, path(QStringLiteral("falta/x.xlsx")), 0), std::exception);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST(ExportAddress, OfficeSuiteAddressOfAPath) {
    const struct {
        const char *path, *address;
    } cases[] = {
        {"C:\\Relatorios\\a.xlsx", "file:///C:/Relatorios/a.xlsx"},
        {"\\\\servidor\\pasta\\b.xlsx", "file://///servidor/pasta/b.xlsx"},
        {"/tmp/c d.xlsx", "file:////tmp/c d.xlsx"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(TF_Print_Form5::EnderecoDocumento(QString::fromLatin1(c.path)), QString::fromLatin1(c.address));
}

// Yes to "Deseja visualizar a planilha?": the desktop, then the office suite, then the warning;
// nothing fails out of it.
TEST_F(Export, OpeningTheWorkbookTriesDesktopThenSuiteThenWarns) {
    enum Step { Opens, Refuses, Throws };
    const struct {
        Step desktop, suite;
        int suiteCalls;
        bool warns;
    } cases[] = {
        {Opens, Opens, 0, false},
        {Refuses, Opens, 1, false},
        {Throws, Refuses, 1, true},
        {Refuses, Throws, 1, true},
    };
    int n = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(n);
        TF_Print_Form5 form;
        QStringList desktopGot, suiteGot;
        // Builds an opener that records the file it was given, then throws, succeeds or refuses as
        // the step says.
        const auto step = [](Step s, QStringList &got) {
            return [s, &got](const QString &file) {
                got << file;
                if (s == Throws) throw std::runtime_error("no such program");
                return s == Opens;
            };
        };
        form.AbrePlanilhaNoDesktop = step(c.desktop, desktopGot);
        form.AbrePlanilhaNaSuite = step(c.suite, suiteGot);
        BoxAnswerer boxes;
        // Yes to the view question, so the openers run.
        boxes.answers = {Box::Yes};
        const QString file = QStringLiteral("abrir%1.xlsx").arg(n++);
        const QString cwd = QDir::currentPath();
        // A relative name is exported with out as the current folder; the openers must still
        // receive the absolute path(file).
        QDir::setCurrent(out.absolutePath());  // a relative path reaches the openers absolute
        form.exportar_excel2(*query, file);
        QDir::setCurrent(cwd);
        EXPECT_EQ(desktopGot, QStringList{path(file)});
        EXPECT_EQ(suiteGot.size(), c.suiteCalls);
        // The view question only, or the view question and then the warning.
        ASSERT_EQ(boxes.seen.size(), c.warns ? 2 : 1);
        if (c.warns) {
            EXPECT_EQ(boxes.seen[1].caption, QStringLiteral(".:: Advertência ::."));
            EXPECT_EQ(boxes.seen[1].icon, QMessageBox::Warning);
            EXPECT_EQ(boxes.seen[1].text, QStringLiteral("Não foi possível iniciar o Microsoft Excel ou o OpenOffice.\n"
                                                         "Verifique se algum destes softwares estão instalado!"));
        }
    }
    EXPECT_TRUE(g_errors.isEmpty());
}

// ---- message boxes answered with real keys ----

namespace {

// A clerk's keys for the message boxes that come up while `action` runs, one key per box, in
// order. The key goes to the box, or (below) to the focused control of the window under it, as
// when the window system leaves the keyboard there. Returns the texts of the boxes answered.
struct Key {
    // One key with its modifiers. below sends it to the focused control of the window under the
    // box instead of to the box.
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    bool below;
};
// Polls every 5 ms while action runs its nested modal loops. Each newly shown box gets the next
// key and has its text recorded. A box that stays up after its key is rejected after 200 polls,
// about one second, and a box beyond the key list is rejected at once, so action always returns.
QStringList answerBoxes(QWidget *windowBelow, const QList<Key> &keys, const std::function<void()> &action) {
    QStringList texts;
    QList<Key> left = keys;
    // A QPointer turns null when its box is deleted, so a later box created at the same address is
    // not taken for the old one.
    QPointer<QMessageBox> answered;
    int waits = 0;
    QTimer poll;
    poll.setInterval(5);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        // Nothing to do until a message box is modal and visible.
        if (!box || !box->isVisible()) return;
        if (box == answered) {  // the key did not answer it: give up after a while
            if (++waits > 200) box->reject();
            return;
        }
        answered = box;
        waits = 0;
        texts << box->text();
        // The extra box's text was already recorded, so the count check in the caller sees it.
        if (left.isEmpty()) {
            box->reject();
            return;
        }
        const Key k = left.takeFirst();
        if (k.below) {
            // The window below is made active, and the key goes to its focused control, as when
            // the window system leaves the keyboard there.
            QApplication::setActiveWindow(windowBelow);
            QWidget *focused = windowBelow->focusWidget() ? windowBelow->focusWidget() : windowBelow;
            QTest::keyClick(focused, k.key, k.modifiers);
        } else {
            QTest::keyClick(box->focusWidget() ? box->focusWidget() : box, k.key, k.modifiers);
        }
    });
    // The timer runs only for the duration of action, and its timeouts arrive inside the modal
    // loops that action opens.
    poll.start();
    action();
    poll.stop();
    return texts;
}

}  // namespace

TEST_F(Export, MessageBoxKeysNeverReachTheWindowBelow) {
    const Qt::KeyboardModifiers none = Qt::NoModifier, alt = Qt::AltModifier;
    enum Kind { EmptyPath, NoFileName, PdfSaved, WorkbookSaved, Overwrite };
    const struct {
        Kind kind;
        Key key;
        // Whether the key should have said yes; the workbook check and the overwrite check both
        // depend on it.
        bool yes;  // the answer the key gives (open the workbook, overwrite)
    } cases[] = {
        {EmptyPath, {Qt::Key_Escape, none, false}, false},  {EmptyPath, {Qt::Key_Escape, none, true}, false},
        {EmptyPath, {Qt::Key_Return, none, false}, false},  {EmptyPath, {Qt::Key_Return, none, true}, false},
        {NoFileName, {Qt::Key_Escape, none, true}, false},  {NoFileName, {Qt::Key_Return, none, false}, false},
        {PdfSaved, {Qt::Key_Escape, none, false}, false},   {PdfSaved, {Qt::Key_Escape, none, true}, false},
        {PdfSaved, {Qt::Key_Return, none, true}, false},
        {WorkbookSaved, {Qt::Key_Escape, none, false}, false}, {WorkbookSaved, {Qt::Key_Escape, none, true}, false},
        {WorkbookSaved, {Qt::Key_Return, none, false}, true},  {WorkbookSaved, {Qt::Key_Return, none, true}, true},
        {WorkbookSaved, {Qt::Key_N, alt, false}, false},       {WorkbookSaved, {Qt::Key_N, alt, true}, false},
        {WorkbookSaved, {Qt::Key_Y, alt, false}, true},        {WorkbookSaved, {Qt::Key_Y, alt, true}, true},
        {Overwrite, {Qt::Key_Escape, none, false}, false},     {Overwrite, {Qt::Key_Escape, none, true}, false},
        {Overwrite, {Qt::Key_Return, none, true}, false},      {Overwrite, {Qt::Key_Y, alt, true}, true},
        {Overwrite, {Qt::Key_N, alt, true}, false},
    };
    openDialog();
    int opened = 0;
    ASSERT_NE(F_Print_Form5, nullptr);
    // Counts each opening and reports success, so no real program starts.
    F_Print_Form5->AbrePlanilhaNoDesktop = [&](const QString &) { return ++opened, true; };
    // Rewritten with "old" in each Overwrite case, so a yes shows as changed content.
    const QString existing = path(QStringLiteral("existe.pdf"));
    for (const auto &c : cases) {
        SCOPED_TRACE(std::to_string(c.kind) + " key " + std::to_string(c.key.key) + (c.key.below ? " below" : " to the box"));
        opened = 0;
        QString typed;
        // PDF unless the case asks for a workbook.
        int format = 1;
        switch (c.kind) {
        case EmptyPath: break;
        case NoFileName: typed = out.path() + QLatin1Char('/'); break;
        case PdfSaved: typed = path(QStringLiteral("rel")); break;
        case WorkbookSaved: typed = path(QStringLiteral("rel.xlsx")), format = 0; break;
        case Overwrite: {
            QFile f(existing);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write("old");
            typed = existing;
            break;
        }
        }
        dialog->cxComboFormaExportar->setCurrentIndex(format);
        dialog->caminho->setText(typed);
        dialog->caminho->setFocus();
        // Overwriting is answered by the key; the success box that follows a Yes by Enter.
        QList<Key> keys{c.key};
        // After a yes to overwriting, the export runs and shows its success box, which a second
        // key, Return, answers.
        if (c.kind == Overwrite && c.yes) keys << Key{Qt::Key_Return, none, false};
        // Alt+S on the save button runs the save as a clerk's keystroke would.
        const QStringList boxes = answerBoxes(dialog, keys, [&] { QTest::keyClick(dialog->B_Localiza, Qt::Key_S, alt); });
        // One box per key: a box beyond the keys is recorded too and makes the count too large.
        EXPECT_EQ(boxes.size(), keys.size()) << boxes.join(QLatin1Char('|')).toStdString();
        EXPECT_TRUE(dialog && dialog->isVisible()) << "the export window is still open";
        ASSERT_TRUE(dialog);
        // Every box has gone, whichever way the key went.
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr) << "no box is left open";
        if (c.kind == WorkbookSaved) {
            // The opener ran once on a yes and not at all otherwise.
            EXPECT_EQ(opened, c.yes ? 1 : 0);
        }
        if (c.kind == Overwrite) {
            // The old content survives exactly when the answer was not yes.
            EXPECT_EQ(read(existing) == "old", !c.yes);
        }
        // The export window is made active again before the next case.
        QApplication::setActiveWindow(dialog);
    }
    // The window still answers its own keys: Esc closes it.
    dialog->caminho->setFocus();
    QTest::keyClick(dialog->caminho, Qt::Key_Escape);
    EXPECT_FALSE(dialog && dialog->isVisible());
    EXPECT_TRUE(g_errors.isEmpty()) << g_errors.join(QLatin1Char('\n')).toStdString();
}

// The browser exists only while the user browses. A remembered kernel view (/proc) is neither
// where it starts nor what stays remembered, and a folder holding a FIFO and a file whose
// contents look like a PDF is listed without reading either (types come from names alone).
TEST_F(Export, BrowsingNeverStartsInNorReadsSpecialFiles) {
    // User settings go to a temporary folder, so the file dialog's remembered folder is read and
    // written there, never in the real configuration.
    QTemporaryDir config;
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, config.path());
    // Reads the remembered folder that is seeded with /proc just below.
    const auto remembered = [] {
        return QSettings(QSettings::UserScope, QStringLiteral("QtProject")).value(QStringLiteral("FileDialog/lastVisited")).toUrl();
    };
    QSettings(QSettings::UserScope, QStringLiteral("QtProject"))
        .setValue(QStringLiteral("FileDialog/lastVisited"), QUrl::fromLocalFile(QStringLiteral("/proc")));
    // A FIFO in the output folder; opening it to read its contents would block with no writer.
    ASSERT_EQ(::mkfifo(QFile::encodeName(path(QStringLiteral("canal"))).constData(), 0600), 0);
    {
        // A file without an extension whose contents begin like a PDF; it must still be typed by
        // name alone.
        QFile f(path(QStringLiteral("semextensao")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("%PDF-1.4\n%\xe2\xe3\xcf\xd3\n");
    }

    openDialog();
    // No browser object exists before the first browse.
    EXPECT_EQ(dialog->SaveDialog1, nullptr);
    EXPECT_TRUE(dialog->findChildren<QFileDialog *>().isEmpty()) << "no file view before a browse";

    const struct {
        QString typed;
        QString startsIn;
        bool visitProc;  // the user goes into /proc and cancels there
    } browses[] = {
        {QString(), QDir::homePath(), false},
        {path(QStringLiteral("rel")), out.absolutePath(), true},
        {QString(), QDir::homePath(), false},  // /proc was not remembered
    };
    for (const auto &b : browses) {
        SCOPED_TRACE(b.typed.toStdString());
        dialog->caminho->setText(b.typed);
        QString startDir;
        QStringList types;
        QTimer::singleShot(0, [&] {
            auto *d = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
            ASSERT_NE(d, nullptr);
            startDir = d->directory().absolutePath();
            auto *model = d->findChild<QFileSystemModel *>();
            ASSERT_NE(model, nullptr);
            if (startDir == out.absolutePath()) {
                // Every name is matched, and System is added so the FIFO is listed as well.
                d->setNameFilter(QStringLiteral("* (*)"));
                d->setFilter(d->filter() | QDir::System);  // FIFOs listed too
                const QModelIndex folder = model->index(startDir);
                // The model fills in the background, so the test waits up to 5 s for both entries.
                EXPECT_TRUE(QTest::qWaitFor([&] { return model->rowCount(folder) >= 2; }, 5000));
                for (const char *name : {"canal", "semextensao"}) {
                    const QModelIndex entry = model->index(path(QString::fromLatin1(name)));
                    // Waits until a type is known for each entry; both must read "File", a type
                    // derived from names.
                    EXPECT_TRUE(QTest::qWaitFor([&] { return !model->type(entry).isEmpty(); }, 2000)) << name;
                    types << model->type(entry);
                }
            }
            if (b.visitProc) {
                // Goes into /proc and waits until it lists, before cancelling there.
                d->setDirectory(QStringLiteral("/proc"));
                const QModelIndex proc = model->index(QStringLiteral("/proc"));
                EXPECT_TRUE(QTest::qWaitFor([&] { return model->rowCount(proc) > 0; }, 5000));
            }
            d->reject();
        });
        dialog->b_arquivo->click();
        EXPECT_EQ(startDir, b.startsIn);
        if (b.startsIn == out.absolutePath()) {
            EXPECT_EQ(types, (QStringList{QStringLiteral("File"), QStringLiteral("File")}));
        }
        // The browser is gone again after each browse.
        EXPECT_EQ(dialog->SaveDialog1, nullptr);
        EXPECT_TRUE(dialog->findChildren<QFileDialog *>().isEmpty());
        EXPECT_FALSE(remembered().toLocalFile().startsWith(QStringLiteral("/proc"))) << remembered().toString().toStdString();
        // Cancelling leaves the typed path as it was.
        EXPECT_EQ(dialog->caminho->text(), b.typed);
    }
    // An empty path restores the settings location.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, QString());
}

// Printing with progress: every page, or, after Cancel (the button or Esc), none past the page
// shown; the window below takes no click meanwhile.
TEST(PrintProgress, PrintsEveryPageOrStopsAtCancel) {
    rpt::Report report;
    report.detail.height = 5;
    report.detail.field(QStringLiteral("n"), QStringLiteral("n"), {0, 0, 80, 5});
    rpt::MemoryRowSource rows(QStringList{QStringLiteral("n")});
    // 600 rows of height 5, enough for several pages.
    for (int i = 0; i < 600; ++i) rows.addRow({QVariant(i)});
    report.setRowSource(&rows);
    // The pages are made up front and kept, as a preview holds them; the generator goes out of
    // scope afterwards.
    std::vector<rpt::PagePtr> made;  // as a preview holds them
    {
        rpt::Generator gen(report);
        while (rpt::PagePtr p = gen.nextPage()) made.push_back(p);
    }
    const int pages = int(made.size());
    // At least five pages, so cancels after the 2nd, 3rd and 4th page come before the end.
    ASSERT_GE(pages, 5);
    QWidget below;
    int belowClicks = 0;
    // Every poll clicks this button; the count must stay 0 because the progress window is modal.
    auto *button = new QPushButton(QStringLiteral("&Sair"), &below);
    QObject::connect(button, &QPushButton::clicked, [&] { ++belowClicks; });
    below.show();
    QTemporaryDir tmp;
    // The slice is set to 0 for these runs and restored at the end.
    const int slice = framework::PrintSliceMs;
    framework::PrintSliceMs = 0;

    const struct {
        int cancelAt;  // 0: never
        bool byEsc;
        bool madePages;  // the pages of a preview rather than the report
    } runs[] = {{0, false, false}, {3, false, false}, {2, true, false}, {0, false, true}, {4, false, true}};
    for (const auto &run : runs) {
        SCOPED_TRACE(std::to_string(run.cancelAt) + (run.madePages ? " made pages" : " report"));
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        // Each run prints to its own PDF file.
        printer.setOutputFileName(tmp.filePath(QStringLiteral("p%1%2.pdf").arg(run.cancelAt).arg(run.madePages)));
        QStringList seen;
        QTimer poll;
        // Finds the progress window by name, records each new page text, clicks the button below,
        // and cancels once the count of texts reaches cancelAt.
        QObject::connect(&poll, &QTimer::timeout, [&] {
            QWidget *w = QApplication::activeModalWidget();
            if (!w || w->objectName() != QLatin1String("F_ImprimeProgresso")) return;
            const QString text = w->findChild<QLabel *>(QStringLiteral("L_Pagina"))->text();
            // A repeated text is the same page still shown, so it is neither counted nor clicked
            // again.
            if (!seen.isEmpty() && seen.last() == text) return;
            seen << text;
            QTest::mouseClick(button, Qt::LeftButton);
            if (int(seen.size()) != run.cancelAt) return;
            if (run.byEsc) QTest::keyClick(w->focusWidget() ? w->focusWidget() : w, Qt::Key_Escape);
            else QTest::mouseClick(w->findChild<QPushButton *>(QStringLiteral("B_Cancela")), Qt::LeftButton);
        });
        // An interval of 0 makes the timer fire on every pass of the event loop.
        poll.start(0);
        const bool complete = run.madePages ? framework::printWithProgress(&below, printer, made, {})
                                            : framework::printWithProgress(&below, printer, report, {});
        poll.stop();
        // Reports completion only when the run was never cancelled.
        EXPECT_EQ(complete, run.cancelAt == 0);
        EXPECT_EQ(belowClicks, 0);
        if (run.cancelAt == 0) {
            // One text per page, the last naming the final page number.
            EXPECT_EQ(int(seen.size()), pages);
            EXPECT_EQ(seen.last(), QStringLiteral("Imprimindo a página %1...").arg(pages));
        } else {
            // No page text appears after the one shown when Cancel came.
            EXPECT_EQ(int(seen.size()), run.cancelAt);
        }
    }
    framework::PrintSliceMs = slice;
}
