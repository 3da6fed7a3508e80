/*
 * Creates the QCoreApplication when first needed. argc and argv are static because Qt keeps
 * referring to them while the application lives.
 */
#include "testsupport/TestApplication.h"

#include <QCoreApplication>

namespace olvex::testsupport {

void ensureApplication()
{
    static int argc = 1;
    static char name[] = "olvex_tests";
    static char *argv[] = {name, nullptr};
    if (!QCoreApplication::instance())
        new QCoreApplication(argc, argv);
}

} // namespace olvex::testsupport
