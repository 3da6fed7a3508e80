#pragma once
// Where the program finds the files it ships with.
#include <QString>

namespace olvex::shell {

// "Olvex.rtf" next to the executable when it is there (a build tree or a
// portable copy), else in the installed data directory
// (<prefix>/share/olvex beside <prefix>/bin). When neither exists, the path
// next to the executable, which is the one a missing-file message names.
QString helpFilePath(const QString &programDirectory);

} // namespace olvex::shell
