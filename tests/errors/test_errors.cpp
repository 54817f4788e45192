// The error dialog and the accounting inconsistency listing on a small SQLite ERP database.

#include <gtest/gtest.h>

#include "TestRun.h"
#include <sqlite3.h>

#include <QAbstractItemModel>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <memory>
#include <optional>

#include "ErrorsHarness.h"
#include "app/Guard.h"
#include "app/ModuleApplication.h"
#include "app/ModuleSettings.h"
#include "controls/SpeedButton.h"
#include "datamodule/U_ORVEL.h"
#include "db/Database.h"
#include "erpdb/ErpDb.h"
#include "errors/U_Erro.h"
#include "errors/U_ProcessarContabilizacaoInconsistencia.h"
#include "framework/QueryTableModel.h"
#include "reporting/Generator.h"
#include "reporting/Report.h"

using harness::ModalDriver;
using harness::ShowCounter;

namespace {

// The accounting branch is expected to copy rows from the pending table into the contabilizacao
// table, list them, and then leave both tables empty, as AccountingErrorRecordsListsAndClears
// checks.
const QString kPendente = QStringLiteral("orvel_fis.inconsistencia_pendente");
const QString kContabilizacao = QStringLiteral("orvel_fis.inconsistencia_contabilizacao");

// What the test's own mensagem_erro answers: a text, a null QString for NULL, or nullopt for a
// failing function.
std::function<std::optional<QString>(const QString &)> g_wording;

// SQLite scalar callback that hands the single argument to g_wording as UTF-8 text. The three
// answers map onto SQLite results: nullopt raises an SQL error so the calling statement fails, a
// null QString becomes SQL NULL, and any other text becomes the result.
void wordingFunction(sqlite3_context *ctx, int, sqlite3_value **argv) {
    const QString in = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_value_text(argv[0])));
    const std::optional<QString> out = g_wording(in);
    if (!out) {
        sqlite3_result_error(ctx, "mensagem_erro: pacote inválido", -1);
        return;
    }
    if (out->isNull()) {
        sqlite3_result_null(ctx);
        return;
    }
    const QByteArray utf8 = out->toUtf8();
    // SQLITE_TRANSIENT makes SQLite copy the bytes, because utf8 is destroyed when the callback
    // returns.
    sqlite3_result_text(ctx, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
}

// Collapses every run of whitespace, line breaks included, into one space and trims both ends. For
// example "a\n  b " becomes "a b", so text that the report wraps over several lines can be
// compared as one string.
QString normalised(QString s) { return s.replace(QRegularExpression(QStringLiteral("\\s+")), QStringLiteral(" ")).trimmed(); }

class ErrorsTest : public ::testing::Test {
protected:
    // The schema is created in the temporary directory before the connection opens it, and "SERVER
    // NAME" points the connection at that directory. F_Erro must exist before OnException starts
    // routing into it.
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        erpdb::createSchema(dir.path());
        database = std::make_unique<db::Database>();
        database->setDatabaseName(QStringLiteral("Data_Base"));
        database->Params().setValues(QStringLiteral("SERVER NAME"), dir.path());
        database->Open();
        ASSERT_NE(CreateF_Erro(), nullptr);
        // Each exception that reaches the handler bumps translated before F_Erro renders it, so
        // tests can tell whether the guard passed an exception on.
        app::ModuleApplication::instance()->OnException = [this](const std::exception &e) {
            ++translated;
            F_Erro->Translate(nullptr, e);
        };
    }
    // The hook is cleared before FreeF_Erro so it never refers to a freed dialog. g_wording is
    // reset so no lambda from this test, with its captures, outlives it.
    void TearDown() override {
        app::ModuleApplication::instance()->OnException = nullptr;
        FreeF_Erro();
        database.reset();
        g_wording = nullptr;
    }

    // Opening first guarantees a live handle before the raw sqlite3 pointer is taken from
    // Handle().native.
    sqlite3 *native() {
        database->Open();  // connected on demand, as a statement would
        return static_cast<sqlite3 *>(database->Handle().native);
    }
    // Replaces the database's wording function by the test's own.
    void setWording(std::function<std::optional<QString>(const QString &)> fn) {
        // g_wording is set before registration because wordingFunction reads it on every call.
        // Registering the same name and arity on this connection replaces the database's own
        // mensagem_erro.
        g_wording = std::move(fn);
        ASSERT_EQ(sqlite3_create_function_v2(native(), "mensagem_erro", 1, SQLITE_UTF8, nullptr, wordingFunction,
                                             nullptr, nullptr, nullptr),
                  SQLITE_OK);
    }
    // Passing null for all three callbacks makes sqlite3_create_function_v2 delete the function
    // with that name and arity. A statement that calls it then fails with an unknown-function
    // error.
    void dropFunction(const char *name, int args) {
        ASSERT_EQ(sqlite3_create_function_v2(native(), name, args, SQLITE_UTF8, nullptr, nullptr, nullptr, nullptr,
                                             nullptr),
                  SQLITE_OK);
    }

    // Raises `message` through the handler guard, as an event handler of the module would.
    void raise(const QString &message) {
        // The error carries only a message, with no driver or code. Unlike the coded error in the
        // first test, its wording is therefore driven by whatever mensagem_erro currently answers.
        app::guarded([&] { throw db::Error(message); });
    }

    // The widget argument is ignored; the parameter exists only so the function fits ModalDriver's
    // action signature.
    static void clickOk(QWidget *) { QTest::mouseClick(F_Erro->SpeedButton1, Qt::LeftButton); }
    // The window is made active before focus is set, so the key events sent afterwards reach the
    // memo.
    static void focusMemo() {
        F_Erro->activateWindow();
        QApplication::setActiveWindow(F_Erro);
        F_Erro->Memo1->setFocus();
    }

    // Holds the SQLite files for one test; QTemporaryDir removes it when the fixture is destroyed.
    QTemporaryDir dir;
    std::unique_ptr<db::Database> database;
    int translated = 0;
};

// ---- dialog branch ---------------------------------------------------------------------------

TEST_F(ErrorsTest, ShowsTheDatabaseWordingAndKeepsTheRawMessage) {
    // The server's code picks the wording, whatever the language of its text.
    const QString raw = QStringLiteral("falhou a restrição UNIQUE: empresa.codigo_empresa");
    // codedMessage combines the text with the driver and code. Checking the wording before raising
    // means a failure here points at the database function rather than at the dialog.
    const db::Error error(raw, db::Driver::SQLite, QStringLiteral("2067"));
    ASSERT_EQ(erpdb::mensagemErro(error.codedMessage()),
              QStringLiteral("Registro duplicado: já existe um registro com esta chave."));
    QString memo;
    bool visible = false;
    // Runs inside the dialog's own modal loop. It records visibility and memo text while the
    // dialog is open, then closes it with OK so guarded can return.
    ModalDriver driver({[&](QWidget *w) {
        visible = w == F_Erro && F_Erro->isVisible();
        memo = F_Erro->Memo1->toPlainText();
        clickOk(w);
    }});
    // guarded returns only after the modal run ends, which is why the assertions below see the
    // closed dialog.
    app::guarded([&] { throw error; });
    EXPECT_EQ(driver.handled(), 1);
    EXPECT_TRUE(visible);
    EXPECT_EQ(memo, erpdb::mensagemErro(error.codedMessage()));
    // The memo shows the wording, but the technical message keeps the untranslated text.
    EXPECT_EQ(F_Erro->MensagemTecnica(), raw);
    EXPECT_FALSE(F_Erro->isVisible());
    EXPECT_EQ(F_Erro->result(), QDialog::Accepted);
}

// Pins the dialog's geometry, colours, focus rules and menu as fixed values.
TEST_F(ErrorsTest, DialogLooksAsDesigned) {
    EXPECT_EQ(F_Erro->size(), QSize(479, 208));
    EXPECT_TRUE(F_Erro->windowFlags() & Qt::FramelessWindowHint);
    EXPECT_EQ(F_Erro->windowTitle(), QStringLiteral("Mensagem"));
    EXPECT_EQ(F_Erro->parentWidget(), app::ModuleApplication::instance()->mainWindow());
    EXPECT_TRUE(F_Erro->Memo1->isReadOnly());
    EXPECT_EQ(F_Erro->Memo1->size(), QSize(305, 90));
    EXPECT_EQ(F_Erro->Memo1->palette().color(QPalette::Text), QColor(0, 0, 128));
    EXPECT_EQ(F_Erro->SpeedButton1->text(), QStringLiteral("&OK"));
    EXPECT_EQ(F_Erro->SpeedButton1->size(), QSize(100, 25));
    EXPECT_EQ(F_Erro->SpeedButton1->focusPolicy(), Qt::NoFocus);
    // ASSERT rather than EXPECT, so the [0] and [1] lookups below never go out of range.
    ASSERT_EQ(F_Erro->PopupMenu1->actions().size(), 2);
    EXPECT_EQ(F_Erro->PopupMenu1->actions()[0]->text(), QStringLiteral("Copiar informações técnicas"));
    EXPECT_EQ(F_Erro->PopupMenu1->actions()[1]->text(), QStringLiteral("Fechar"));
    // This Return shortcut is what lets Enter pressed in the read-only memo close the dialog in
    // ClosingTheDialog.
    EXPECT_EQ(F_Erro->Fechar1->shortcut(), QKeySequence(Qt::Key_Return));
}

// Every route to closing must leave Escape ineffective. Only the system close yields Rejected; the
// other three routes yield Accepted.
TEST_F(ErrorsTest, ClosingTheDialog) {
    struct Case {
        const char *name;
        std::function<void()> close;
        int result;
    };
    const Case cases[] = {
        {"OK button", [] { QTest::mouseClick(F_Erro->SpeedButton1, Qt::LeftButton); }, QDialog::Accepted},
        {"Enter in the memo", [] { focusMemo(); QTest::keyClick(F_Erro->Memo1, Qt::Key_Return); }, QDialog::Accepted},
        {"menu item Fechar", [] { F_Erro->Fechar1->trigger(); }, QDialog::Accepted},
        {"system close (Alt+F4)", [] { F_Erro->close(); }, QDialog::Rejected},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The flags are fresh for each case. Each iteration's ModalDriver removes its filter when
        // it is destroyed at the end of the iteration, so the next case starts with no pending
        // actions.
        bool stillOpenAfterEsc = false, closed = false;
        ModalDriver driver({[&](QWidget *) {
            focusMemo();
            QTest::keyClick(F_Erro->Memo1, Qt::Key_Escape);  // does nothing
            // Escape is sent both to the memo and to the dialog itself, and the dialog must still
            // be visible after both.
            QTest::keyClick(F_Erro, Qt::Key_Escape);
            stillOpenAfterEsc = F_Erro->isVisible();
            c.close();
            closed = !F_Erro->isVisible();
            // If the close route failed, done(Rejected) still ends the modal loop, so raise
            // returns and the remaining cases run instead of hanging.
            if (!closed) F_Erro->done(QDialog::Rejected);  // keep the test going
        }});
        raise(QStringLiteral("falha qualquer"));
        EXPECT_EQ(driver.handled(), 1);
        EXPECT_TRUE(stillOpenAfterEsc);
        EXPECT_TRUE(closed);
        EXPECT_EQ(F_Erro->result(), c.result);
    }
}

// The clipboard text uses CRLF line endings, a header line for each section and a blank line
// between the sections. A null wording leaves an empty line under the first header, which gives
// the three CRLFs in a row in the last case.
TEST_F(ErrorsTest, CopiesTheTechnicalInformation) {
    struct Case {
        const char *name;
        QString raw, wording, expected;
    };
    const Case cases[] = {
        {"one line", QStringLiteral("ORA-00001: unique constraint (ORVEL.PK) violated"),
         QStringLiteral("Registro duplicado."),
         QStringLiteral("****** Mensagem Exibida ******\r\nRegistro duplicado.\r\n\r\n"
                        "****** Mensagem Técnica ******\r\nORA-00001: unique constraint (ORVEL.PK) violated\r\n")},
        {"two lines", QStringLiteral("erro X"), QStringLiteral("Linha 1\r\nLinha 2"),
         QStringLiteral("****** Mensagem Exibida ******\r\nLinha 1\r\nLinha 2\r\n\r\n"
                        "****** Mensagem Técnica ******\r\nerro X\r\n")},
        {"null wording", QStringLiteral("erro Y"), QString(),
         QStringLiteral("****** Mensagem Exibida ******\r\n\r\n\r\n"
                        "****** Mensagem Técnica ******\r\nerro Y\r\n")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Copied so the lambda captures a value; g_wording keeps it beyond this iteration.
        const QString wording = c.wording;
        setWording([wording](const QString &) -> std::optional<QString> { return wording; });
        // Seeding the clipboard means a copy that did nothing shows up as "antes" rather than as
        // stale text from an earlier case.
        QApplication::clipboard()->setText(QStringLiteral("antes"));
        ModalDriver driver({[&](QWidget *w) {
            F_Erro->Copiarinformaestcnicas1->trigger();
            clickOk(w);
        }});
        raise(c.raw);
        EXPECT_EQ(driver.handled(), 1);
        EXPECT_EQ(QApplication::clipboard()->text().toUtf8(), c.expected.toUtf8());
    }
}

TEST_F(ErrorsTest, WithoutTheWordingTheRawMessageIsShown) {
    struct Case {
        const char *name;
        std::function<void()> breakWording;
    };
    // Two ways to lose the wording: the function no longer exists, or it fails with an SQL error.
    // In both cases the memo must fall back to the raw text.
    const Case cases[] = {
        {"function missing", [this] { dropFunction("mensagem_erro", 1); }},
        {"function fails", [this] { setWording([](const QString &) { return std::nullopt; }); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The second case re-registers mensagem_erro after the first case dropped it, so case
        // order does not matter.
        c.breakWording();
        // The embedded line break must reach the memo unchanged.
        const QString raw = QStringLiteral("ORA-20500: lote já faturado\nlinha 2");
        QString memo;
        ModalDriver driver({[&](QWidget *w) {
            memo = F_Erro->Memo1->toPlainText();
            clickOk(w);
        }});
        raise(raw);
        EXPECT_EQ(driver.handled(), 1);
        EXPECT_EQ(memo, raw);
        EXPECT_EQ(F_Erro->MensagemTecnica(), raw);
    }
}

TEST_F(ErrorsTest, AnErrorWhileTheDialogShowsJoinsTheMessageOnDisplay) {
    // The "Texto: " prefix marks which memo lines went through the wording function.
    setWording([](const QString &t) -> std::optional<QString> { return QStringLiteral("Texto: ") + t; });
    QString memo;
    bool nestedReturned = false;
    bool stillShowing = false;
    // The first action raises a second error while the dialog is still modal. The second action
    // only closes any window that opens, so an unwanted second modal run cannot hang the test;
    // handled() == 1 proves that none opened.
    ModalDriver driver({[&](QWidget *w) {
                            raise(QStringLiteral("segundo"));  // from a handler running under the dialog
                            nestedReturned = true;
                            stillShowing = F_Erro->isVisible();
                            memo = F_Erro->Memo1->toPlainText();
                            clickOk(w);
                        },
                        [](QWidget *w) { w->close(); }});
    raise(QStringLiteral("primeiro"));
    // Both errors reached the handler, yet only one dialog ran.
    EXPECT_EQ(translated, 2);
    EXPECT_EQ(driver.handled(), 1) << "no second modal run";
    EXPECT_TRUE(nestedReturned);
    EXPECT_TRUE(stillShowing);
    // Joined lines use "\n" in the memo but "\r\n" in the technical message, as the next line
    // shows.
    EXPECT_EQ(memo, QStringLiteral("Texto: primeiro\nTexto: segundo"));
    EXPECT_EQ(F_Erro->MensagemTecnica(), QStringLiteral("primeiro\r\nsegundo"));
    EXPECT_FALSE(F_Erro->isVisible());

    // The next error starts afresh.
    ModalDriver again({[&](QWidget *w) {
        memo = F_Erro->Memo1->toPlainText();
        clickOk(w);
    }});
    // After the dialog closes, the joined text must be gone: memo and technical message hold only
    // the new error.
    raise(QStringLiteral("terceiro"));
    EXPECT_EQ(memo, QStringLiteral("Texto: terceiro"));
    EXPECT_EQ(F_Erro->MensagemTecnica(), QStringLiteral("terceiro"));
}

TEST_F(ErrorsTest, SilentAbortNeverReachesTranslate) {
    ShowCounter shows;
    // An abort inside the guard must be swallowed before OnException and must show no window of
    // any kind.
    app::guarded([] { app::Abort(); });
    EXPECT_EQ(translated, 0);
    EXPECT_TRUE(shows.shown.isEmpty());

    // The static clickOk converts directly into the driver's std::function action.
    ModalDriver driver({clickOk});
    // An ordinary std::exception still goes through Translate and shows the window named "F_Erro".
    app::guarded([] { throw std::runtime_error("falha comum"); });
    EXPECT_EQ(translated, 1);
    EXPECT_EQ(shows.shown, QStringList{QStringLiteral("F_Erro")});
}

// ---- accounting branch -----------------------------------------------------------------------

TEST_F(ErrorsTest, OnlyTheExactMarkerTakesTheAccountingBranch) {
    // The marker must match "CTB_ONLINE" exactly, anywhere in the message, with case respected.
    // Lowercase, mixed case or a space instead of the underscore falls back to the error dialog.
    struct Case {
        const char *message;
        const char *window;
    };
    const Case cases[] = {
        {"ORA-20001: CTB_ONLINE: lançamento sem conta", "F_ProcessarContabilizacaoInconsistencia"},
        {"xCTB_ONLINEx", "F_ProcessarContabilizacaoInconsistencia"},
        {"ORA-20001: ctb_online: lançamento sem conta", "F_Erro"},
        {"Ctb_Online", "F_Erro"},
        {"CTB ONLINE", "F_Erro"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.message);
        // Each iteration clears the listed table and adds one pending row, because an accounting
        // error with nothing pending shows no window at all.
        harness::exec(QStringLiteral("DELETE FROM ") + kContabilizacao);
        harness::addInconsistency(kPendente, 1, QStringLiteral("2026-10-05"), QStringLiteral("77"),
                                  QStringLiteral("NFE"), QStringLiteral("1234"), QStringLiteral("Conta inexistente"));
        ShowCounter shows;
        // Closes whichever modal window opens, so raise returns and ShowCounter names the branch
        // that was taken.
        ModalDriver driver({[](QWidget *w) { w->close(); }});
        raise(QString::fromUtf8(c.message));
        EXPECT_EQ(shows.shown, QStringList{QString::fromLatin1(c.window)});
    }
}

TEST_F(ErrorsTest, AccountingErrorRecordsListsAndClears) {
    // The rows go in opposite to the expected order, so the ordering check means something. Keys
    // 10 (AVU) and 11 (CTE) share a date and sort by kind, with AVU before CTE; key 12 has the
    // later date and comes last.
    harness::addInconsistency(kPendente, 2, QStringLiteral("2026-10-07"), QStringLiteral("12"), QStringLiteral("NFE"),
                              QStringLiteral("555"), QStringLiteral("Sem conta contábil"));
    harness::addInconsistency(kPendente, 1, QStringLiteral("2026-10-05"), QStringLiteral("11"), QStringLiteral("CTE"),
                              QStringLiteral("444"), QStringLiteral("Centro de custo inativo"));
    harness::addInconsistency(kPendente, 1, QStringLiteral("2026-10-05"), QStringLiteral("10"), QStringLiteral("AVU"),
                              QStringLiteral("333"), QStringLiteral("Histórico ausente"));
    const QString memoBefore = QStringLiteral("mensagem anterior");
    // A marker text in the memo shows that the accounting branch leaves F_Erro untouched.
    F_Erro->Memo1->setPlainText(memoBefore);

    struct Seen {
        QString caption, footer;
        QStringList headers, chaves;
        std::vector<int> widths;
        int rows = 0;
        qint64 recorded = 0;
    } seen;
    ShowCounter shows;
    ModalDriver driver({[&](QWidget *w) {
        auto *f = qobject_cast<TF_ProcessarContabilizacaoInconsistencia *>(w);
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(f, F_ProcessarContabilizacaoInconsistencia);
        seen.caption = f->windowTitle();
        // Counted while the listing is open: the pending rows must already have been copied before
        // the window showed.
        seen.recorded = harness::count(kContabilizacao);
        QTableView *view = f->findChild<QTableView *>(QStringLiteral("cxGrid1DBTableView1"));
        QAbstractItemModel *m = view->model();
        seen.rows = m->rowCount();
        QHeaderView *h = view->horizontalHeader();
        // Walks the header in visual order and skips hidden columns, so headers and widths
        // describe what a user sees.
        for (int v = 0; v < h->count(); ++v) {
            const int logical = h->logicalIndex(v);
            if (view->isColumnHidden(logical)) continue;
            seen.headers << m->headerData(logical, Qt::Horizontal).toString();
            seen.widths.push_back(view->columnWidth(logical));
        }
        // The third column in visual order; the key check reads that column in each row.
        const int chave = h->logicalIndex(2);
        for (int r = 0; r < m->rowCount(); ++r) seen.chaves << m->data(m->index(r, chave)).toString();
        seen.footer = f->findChild<QLabel *>(QStringLiteral("cxGrid1Footer"))->text();
        QTest::mouseClick(f->B_Sair, Qt::LeftButton);
    }});
    raise(QStringLiteral("ORA-20001: CTB_ONLINE inconsistências na contabilização"));

    EXPECT_EQ(driver.handled(), 1);
    EXPECT_EQ(shows.shown, QStringList{QStringLiteral("F_ProcessarContabilizacaoInconsistencia")});
    EXPECT_EQ(seen.caption, QStringLiteral("Inconsistências Contábeis"));
    EXPECT_EQ(seen.recorded, 3);
    EXPECT_EQ(seen.rows, 3);
    EXPECT_EQ(seen.headers, (QStringList{QStringLiteral("Empresa"), QStringLiteral("Data"), QStringLiteral("Chave"),
                                         QStringLiteral("Espécie"), QStringLiteral("Documento"),
                                         QStringLiteral("Descrição")}));
    ASSERT_EQ(seen.widths.size(), 6u);
    // Only the first five widths are pinned; the sixth is only counted.
    EXPECT_EQ(std::vector<int>(seen.widths.begin(), seen.widths.begin() + 5), (std::vector<int>{76, 74, 69, 126, 146}));
    EXPECT_EQ(seen.chaves, (QStringList{QStringLiteral("10"), QStringLiteral("11"), QStringLiteral("12")}))
        << "ordered by date, then kind";
    EXPECT_EQ(seen.footer, QStringLiteral("Total:3"));
    // Cleared afterwards; the dialog's own state untouched.
    EXPECT_EQ(harness::count(kContabilizacao), 0);
    EXPECT_EQ(harness::count(kPendente), 0);
    // Closing the listing resets the global form pointer to null.
    EXPECT_EQ(F_ProcessarContabilizacaoInconsistencia, nullptr);
    EXPECT_EQ(F_Erro->Memo1->toPlainText(), memoBefore);
    EXPECT_TRUE(F_Erro->MensagemTecnica().isEmpty());
}

// No ModalDriver is installed here, so any modal window shown in this test would block it.
TEST_F(ErrorsTest, AccountingErrorWithNothingRecordedShowsNothing) {
    ShowCounter shows;
    raise(QStringLiteral("CTB_ONLINE"));
    EXPECT_TRUE(shows.shown.isEmpty());
    EXPECT_EQ(harness::count(kContabilizacao), 0);
    EXPECT_EQ(harness::count(kPendente), 0);
    EXPECT_EQ(F_ProcessarContabilizacaoInconsistencia, nullptr);
}

TEST_F(ErrorsTest, FailedRecordingClearsNothingAndIsShown) {
    harness::addInconsistency(kPendente, 1, QStringLiteral("2026-10-05"), QStringLiteral("1"), QStringLiteral("NFE"),
                              QStringLiteral("1"), QStringLiteral("x"));
    // Dropping the target table makes the copying step fail. The failure must reach F_Erro naming
    // that table, and the pending row must survive.
    harness::exec(QStringLiteral("DROP TABLE ") + kContabilizacao);
    QString memo;
    ShowCounter shows;
    ModalDriver driver({[&](QWidget *w) {
        memo = F_Erro->Memo1->toPlainText();
        clickOk(w);
    }});
    raise(QStringLiteral("CTB_ONLINE"));
    EXPECT_EQ(shows.shown, QStringList{QStringLiteral("F_Erro")});
    EXPECT_TRUE(memo.contains(QStringLiteral("inconsistencia_contabilizacao"))) << memo.toStdString();
    EXPECT_EQ(harness::count(kPendente), 1);
}

// ---- listing ---------------------------------------------------------------------------------

class ListingTest : public ErrorsTest {
protected:
    // Listing tests create the form directly, so it must be deleted before the base TearDown frees
    // F_Erro and the connection.
    void TearDown() override {
        delete F_ProcessarContabilizacaoInconsistencia;
        ErrorsTest::TearDown();
    }
    TF_ProcessarContabilizacaoInconsistencia *create() {
        // CreateForm also stores the form in the global pointer, which the lookup-failure test
        // checks.
        return app::ModuleApplication::instance()->CreateForm(F_ProcessarContabilizacaoInconsistencia);
    }
    // Concatenates the text of every generated page, with one line break after each page.
    static QString pagesText(rpt::Report &r) {
        QString all;
        for (const rpt::PagePtr &p : rpt::generateAll(r).pages) all += p->text() + QLatin1Char('\n');
        return all;
    }
};

TEST_F(ListingTest, CompanyAndPeriodLines) {
    harness::exec(QStringLiteral("INSERT INTO orvel_fis.empresa (codigo_empresa, razao_social) VALUES (3, :n)"),
                  {QStringLiteral("Frigorífico Boi Gordo")});
    struct Case {
        const char *name;
        // Cases run in order: the first one needs a connection on which set_empresa has never been
        // called, because set_empresa persists on the connection across iterations.
        int empresa;  // < 0: no company set on the connection
        QString expected;
    };
    const Case cases[] = {
        {"no company yet", -1, QStringLiteral("<Todas>")},
        {"company 0", 0, QStringLiteral("<Todas>")},
        {"company 3", 3, QStringLiteral("FRIGORíFICO BOI GORDO")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        if (c.empresa >= 0) harness::exec(QStringLiteral("SELECT set_empresa(%1)").arg(c.empresa));
        // Server dates are taken before and after creation, so a day change during creation still
        // matches one of them. The period is a single day, repeated on both sides of " a ".
        const QDate before = DataHoraDoServidor().date();
        TF_ProcessarContabilizacaoInconsistencia *f = create();
        const QDate after = DataHoraDoServidor().date();
        EXPECT_EQ(f->sEmpresaContabil, c.expected);
        const QString fmt = app::shortDateFormat();
        EXPECT_TRUE(f->sPeriodoContabil == before.toString(fmt) + QStringLiteral(" a ") + before.toString(fmt) ||
                    f->sPeriodoContabil == after.toString(fmt) + QStringLiteral(" a ") + after.toString(fmt))
            << f->sPeriodoContabil.toStdString();
        EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d\\d/\\d\\d/\\d{4} a \\d\\d/\\d\\d/\\d{4}$"))
                        .match(f->sPeriodoContabil)
                        .hasMatch());
        // The printout's header carries both lines; the labels read "-" until printing.
        EXPECT_EQ(f->Relatorio->itemRef(QStringLiteral("pplbEmpresa")).text, QStringLiteral("-"));
        // Generating the pages fills the header labels, which read "-" before that.
        const QString text = pagesText(*f->Relatorio);
        EXPECT_TRUE(text.contains(c.expected)) << text.toStdString();
        EXPECT_TRUE(text.contains(f->sPeriodoContabil));
        delete f;
    }
}

TEST_F(ListingTest, GridCutsTheReasonTheReportPrintsItWhole) {
    QStringList words;
    // Zero-padded to three digits, so i = 7 gives "motivo007": nine characters, ten with the
    // joining space.
    for (int i = 1; i <= 40; ++i) words << QStringLiteral("motivo%1").arg(i, 3, 10, QLatin1Char('0'));
    const QString longReason = words.join(QLatin1Char(' '));  // 40 × 10 - 1 = 399 characters
    ASSERT_GT(longReason.size(), 250);
    harness::addInconsistency(kContabilizacao, 4, QStringLiteral("2026-11-02"), QStringLiteral("900"),
                              QStringLiteral("NFE"), QStringLiteral("7788"), longReason);
    harness::addInconsistency(kContabilizacao, 4, QStringLiteral("2026-11-03"), QStringLiteral("901"),
                              QStringLiteral("NFE"), QStringLiteral("7789"), QStringLiteral("curto"));
    TF_ProcessarContabilizacaoInconsistencia *f = create();
    f->AtualizaGrade();
    QAbstractItemModel *m = f->cxGrid1DBTableView1->model();
    int descricao = -1;
    for (int i = 0; i < m->columnCount(); ++i)
        if (m->headerData(i, Qt::Horizontal).toString() == QStringLiteral("Descrição")) descricao = i;
    ASSERT_GE(descricao, 0);
    // The grid shows only the first 250 characters; the short reason in the next row is untouched.
    EXPECT_EQ(m->data(m->index(0, descricao)).toString(), longReason.left(250));
    EXPECT_EQ(m->data(m->index(1, descricao)).toString(), QStringLiteral("curto"));

    // The report wraps the long reason over several lines, so whitespace is normalised before
    // searching for it whole.
    const QString text = normalised(pagesText(*f->Relatorio));
    EXPECT_TRUE(text.contains(longReason)) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("02/11/2026")));
    EXPECT_TRUE(text.contains(QStringLiteral("Relação Inconsistências Contabilização")));
    EXPECT_TRUE(text.contains(QStringLiteral("Emissão:")));
}

TEST_F(ListingTest, FooterCountsEveryRowWithGrouping) {
    // One transaction around the 1234 inserts, so SQLite commits once instead of after every row.
    harness::exec(QStringLiteral("BEGIN"));
    for (int i = 0; i < 1234; ++i)
        harness::addInconsistency(kContabilizacao, 1, QStringLiteral("2026-10-01"), QString::number(i),
                                  QStringLiteral("NFE"), QString::number(1000 + i), QStringLiteral("motivo"));
    harness::exec(QStringLiteral("COMMIT"));
    TF_ProcessarContabilizacaoInconsistencia *f = create();
    f->AtualizaGrade();
    EXPECT_EQ(f->cxGrid1DBTableView1->model()->rowCount(), 1234);
    EXPECT_EQ(f->cxGrid1Footer->text(), QStringLiteral("Total:") + app::numberLocale().toString(1234));
    // "Total:" is six characters and the grouped "1.234" or "1,234" five, giving 11; without
    // grouping the text would be 10.
    EXPECT_EQ(f->cxGrid1Footer->text().size(), 11) << "thousands grouped";

    // Every page of the printout has its header and its page number.
    const rpt::GeneratedReport out = rpt::generateAll(*f->Relatorio);
    // More than ten pages, so the per-page checks below cover many page breaks.
    ASSERT_GT(out.pages.size(), 10u);
    for (const rpt::PagePtr &p : out.pages) {
        const QString t = p->text();
        EXPECT_TRUE(t.contains(QStringLiteral("Relação Inconsistências Contabilização")));
        EXPECT_TRUE(t.contains(QStringLiteral("Pag.:")));
        // Every page has the same fixed size in millimetres.
        EXPECT_NEAR(p->sizeMM.width(), 210.079, 0.01);
        EXPECT_NEAR(p->sizeMM.height(), 296.863, 0.01);
    }
}

TEST_F(ListingTest, FailingLookupIsReportedAndTheWindowIsCreatedAnyway) {
    QStringList reported;
    // Replaces the fixture's hook so that the lookup error is collected instead of being shown in
    // F_Erro.
    app::ModuleApplication::instance()->OnException = [&](const std::exception &e) {
        reported << QString::fromUtf8(e.what());
    };
    // Without get_empresa, creation hits one reported error. The form must still be created with
    // both header strings empty and with its query open.
    dropFunction("get_empresa", 0);
    TF_ProcessarContabilizacaoInconsistencia *f = create();
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f, F_ProcessarContabilizacaoInconsistencia);
    ASSERT_EQ(reported.size(), 1);
    EXPECT_TRUE(reported[0].contains(QStringLiteral("get_empresa"))) << reported[0].toStdString();
    EXPECT_TRUE(f->sEmpresaContabil.isEmpty());
    EXPECT_TRUE(f->sPeriodoContabil.isEmpty());
    EXPECT_TRUE(f->Q_Inconsistencia->Active());
}

TEST_F(ListingTest, PrintingAsksForThePrinterFirst) {
    harness::addInconsistency(kContabilizacao, 1, QStringLiteral("2026-10-01"), QStringLiteral("1"),
                              QStringLiteral("NFE"), QStringLiteral("1"), QStringLiteral("motivo"));
    TF_ProcessarContabilizacaoInconsistencia *f = create();
    QString dialogName;
    ModalDriver driver({[&](QWidget *w) {
        dialogName = w->objectName();
        // Rejecting the print dialog must end printing without raising anything, so translated
        // stays 0.
        static_cast<QDialog *>(w)->reject();
    }});
    QTest::mouseClick(f->B_Imprime, Qt::LeftButton);
    EXPECT_EQ(driver.handled(), 1);
    EXPECT_EQ(dialogName, QStringLiteral("PrintDialog"));
    EXPECT_EQ(translated, 0);
}

}  // namespace

int main(int argc, char **argv) {
    QApplication app(argc, argv);
    // Runs once, after QApplication exists and before any test opens a connection.
    erpdb::installSqliteRoutines();
    ::testing::InitGoogleTest(&argc, argv);
    return freight_test::runAllTests();
}
