// Load creates the five shared instances in their fixed order; release frees them in the same
// order and leaves every reference cleared.

#include <QApplication>
#include <algorithm>
#include <gtest/gtest.h>

#include "TestRun.h"

#include "app/ModuleApplication.h"
#include "datamodule/U_Datamodule_Library.h"
#include "errors/U_Erro.h"
#include "module/Lifecycle.h"
#include "search/C_PesquisaGlobal.h"
#include "search/C_PesquisaGlobal2.h"
#include "search/C_PesquisaGlobal5.h"

TEST(Lifecycle, SharedInstancesInLoadOrderFreedInTheSameOrder)
{
    module::load();
    ASSERT_EQ(module::state(), module::State::Loaded);
    const QList<QObject *> shared{F_PesquisaGlobal, F_PesquisaGlobal2, F_PesquisaGlobal5, F_Erro, DataModule_Library};
    for (QObject *o : shared) ASSERT_NE(o, nullptr);

    // The dialogs hang under the module's hidden main window in the order they were made.
    const QObjectList children = app::ModuleApplication::instance()->mainWindow()->children();
    QList<qsizetype> positions;
    for (QObject *o : {static_cast<QObject *>(F_PesquisaGlobal), static_cast<QObject *>(F_PesquisaGlobal2),
                       static_cast<QObject *>(F_PesquisaGlobal5), static_cast<QObject *>(F_Erro)})
        positions << children.indexOf(o);
    EXPECT_TRUE(std::is_sorted(positions.begin(), positions.end()) && positions.first() >= 0) << positions.size();

    const QStringList names{"F_PesquisaGlobal", "F_PesquisaGlobal2", "F_PesquisaGlobal5", "F_Erro", "DataModule_Library"};
    QStringList freed;
    for (int i = 0; i < shared.size(); ++i)
        QObject::connect(shared[i], &QObject::destroyed, [&freed, name = names[i]] { freed << name; });
    module::release();
    EXPECT_EQ(freed, names);
    EXPECT_EQ(F_PesquisaGlobal, nullptr);
    EXPECT_EQ(F_PesquisaGlobal2, nullptr);
    EXPECT_EQ(F_PesquisaGlobal5, nullptr);
    EXPECT_EQ(F_Erro, nullptr);
    EXPECT_EQ(DataModule_Library, nullptr);
}

int main(int argc, char **argv)
{
    QApplication qapp(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return freight_test::runAllTests();
}
