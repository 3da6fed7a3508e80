// main() of the core test programs: a QCoreApplication for event loops,
// timers and serial ports, and no widgets.
#include "testsupport/TestApplication.h"

#include <gtest/gtest.h>

int main(int argc, char **argv)
{
    olvex::testsupport::ensureApplication();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
