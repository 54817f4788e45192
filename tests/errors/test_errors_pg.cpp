// The error dialog's statements on PostgreSQL: the wording function and the accounting branch.

#include <gtest/gtest.h>

#include "TestRun.h"

#include <QApplication>
#include <QPlainTextEdit>
#include <QTableView>
#include <QTest>
#include <QToolButton>
#include <memory>

#include "ErrorsHarness.h"
#include "app/Guard.h"
#include "app/ModuleApplication.h"
#include "controls/SpeedButton.h"
#include "db/Database.h"
#include "erpdb/ErpDb.h"
#include "errors/U_Erro.h"
#include "errors/U_ProcessarContabilizacaoInconsistencia.h"
#include "pg/PgTestDb.h"

using harness::ModalDriver;
using harness::ShowCounter;

namespace {

TEST(ErrorsOnPostgres, WordingAndAccountingBranch) {
    PgTestDb pg;
    // Skips instead of failing when no PostgreSQL server is available.
    if (!pg.available()) GTEST_SKIP() << pg.skipReason().toStdString();
    erpdb::createSchema(pg.conninfo());
    db::Database database;
    database.setDatabaseName(QStringLiteral("Data_Base"));
    database.Params().setValues(QStringLiteral("SERVER NAME"), pg.conninfo());
    database.Open();
    ASSERT_NE(CreateF_Erro(), nullptr);
    app::ModuleApplication::instance()->OnException = [](const std::exception &e) { F_Erro->Translate(nullptr, e); };

    // Dialog branch: the database's own wording.
    const QString raw = QStringLiteral("ERRO:  duplicar valor da chave viola a restrição de unicidade \"empresa_pkey\"");
    const db::Error error(raw, db::Driver::PostgreSQL, QStringLiteral("23505"));
    // The wording must differ from the coded message, so the memo check below cannot pass just by
    // echoing the raw text.
    ASSERT_NE(erpdb::mensagemErro(error.codedMessage()), error.codedMessage());
    QString memo;
    ModalDriver dialog({[&](QWidget *) {
        memo = F_Erro->Memo1->toPlainText();
        QTest::mouseClick(F_Erro->SpeedButton1, Qt::LeftButton);
    }});
    app::guarded([&] { throw error; });
    EXPECT_EQ(dialog.handled(), 1);
    EXPECT_EQ(memo, erpdb::mensagemErro(error.codedMessage()));
    EXPECT_EQ(F_Erro->MensagemTecnica(), raw);

    // Accounting branch: recorded, listed, cleared.
    harness::addInconsistency(QStringLiteral("orvel_fis.inconsistencia_pendente"), 1, QStringLiteral("2026-10-05"),
                              QStringLiteral("10"), QStringLiteral("NFE"), QStringLiteral("333"),
                              QString(300, QLatin1Char('x')));
    int rows = -1;
    QString descricao;
    ShowCounter shows;
    ModalDriver listing({[&](QWidget *w) {
        auto *f = qobject_cast<TF_ProcessarContabilizacaoInconsistencia *>(w);
        ASSERT_NE(f, nullptr);
        rows = f->cxGrid1DBTableView1->model()->rowCount();
        // Read from the query's field rather than from the grid, so the 250-character cut shows in
        // the data that the listing fetches.
        descricao = f->Q_Inconsistencia->FieldByName(QStringLiteral("DESCRICAO")).AsString();
        QTest::mouseClick(f->B_Sair, Qt::LeftButton);
    }});
    // The message carries the exact marker after a prefix, which takes the accounting branch.
    app::guarded([] { throw db::Error(QStringLiteral("P0001: CTB_ONLINE")); });
    EXPECT_EQ(shows.shown, QStringList{QStringLiteral("F_ProcessarContabilizacaoInconsistencia")});
    EXPECT_EQ(rows, 1);
    EXPECT_EQ(descricao.size(), 250);
    EXPECT_EQ(harness::count(QStringLiteral("orvel_fis.inconsistencia_contabilizacao")), 0);
    EXPECT_EQ(harness::count(QStringLiteral("orvel_fis.inconsistencia_pendente")), 0);

    // There is no fixture here, so the hook is cleared before F_Erro is freed, in the order the
    // SQLite fixture's TearDown uses.
    app::ModuleApplication::instance()->OnException = nullptr;
    FreeF_Erro();
}

}  // namespace

int main(int argc, char **argv) {
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return freight_test::runAllTests();
}
