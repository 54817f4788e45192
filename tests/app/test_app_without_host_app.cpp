/*
 * Checks that ModuleApplication, started with no Qt application present, creates a QApplication on
 * instance() and that destroyInstance() deletes widgets parented to its main window and the
 * application itself; a second round shows it can then start again.
 */
#include <gtest/gtest.h>

#include "TestRun.h"

#include <QApplication>
#include <QPointer>
#include <QWidget>

#include "app/ModuleApplication.h"

using app::ModuleApplication;

TEST(ModuleApplication, CreatesAndReleasesItsOwnApplication) {
    ASSERT_EQ(QCoreApplication::instance(), nullptr);
    for (int round = 0; round < 2; ++round) {
        ModuleApplication *m = ModuleApplication::instance();
        ASSERT_NE(qobject_cast<QApplication *>(QCoreApplication::instance()), nullptr);
        QWidget *child = new QWidget(m->mainWindow());
        QPointer<QWidget> watch(child);
        // The QPointer turns null only if the child widget was deleted along with the instance.
        ModuleApplication::destroyInstance();
        EXPECT_TRUE(watch.isNull());
        EXPECT_EQ(QCoreApplication::instance(), nullptr);
    }
}

int main(int argc, char **argv) {
    ::testing::InitGoogleTest(&argc, argv);
    return freight_test::runAllTests();
}
