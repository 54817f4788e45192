// Entry of the widget tests: one QApplication, the Brazilian number format (1.234,56) whatever
// the machine's locale.
#include <QApplication>
#include <gtest/gtest.h>

#include "TestRun.h"

int main(int argc, char **argv) {
    qputenv("LC_ALL", "pt_BR.UTF-8");
    QApplication qapp(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return freight_test::runAllTests();
}
