// The main of test programs that need no application object.

#include "TestRun.h"

int main(int argc, char **argv) {
    ::testing::InitGoogleTest(&argc, argv);
    return freight_test::runAllTests();
}
