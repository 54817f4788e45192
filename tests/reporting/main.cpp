#include <QGuiApplication>
#include <gtest/gtest.h>

#include "TestRun.h"

int main(int argc, char **argv) {
    QGuiApplication app(argc, argv);  // fonts and painting need it
    ::testing::InitGoogleTest(&argc, argv);
    return freight_test::runAllTests();
}
