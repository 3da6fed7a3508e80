/*
 * Finds the help file in one of two places, checking each in turn.
 */
#include "shell/DataFiles.h"

#include <QDir>
#include <QFileInfo>

namespace olvex::shell {

QString helpFilePath(const QString &programDirectory)
{
    const QDir program(programDirectory);
    const QString beside = program.filePath(QStringLiteral("Olvex.rtf"));
    if (QFileInfo::exists(beside))
        return beside;
    // cleanPath folds the ".." so the path has no parent step in it.
    const QString installed = QDir::cleanPath(program.filePath(QStringLiteral("../share/olvex/Olvex.rtf")));
    if (QFileInfo::exists(installed))
        return installed;
    return beside;
}

} // namespace olvex::shell
