/*
 * Turns the executable's directory and the user's data directory into one DataLocations value.
 * chooseDataLocations checks the disk for <exe>/../share/olvex and for write access, and creates
 * the user's directory when it will be written. The resulting object only joins file names onto
 * its three stored paths. programDataLocations keeps that choice in a function-local static, so
 * the checks and the directory creation happen at most once per run.
 */
#include "common/DataLocations.h"

#include "common/Files.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryFile>

namespace olvex::files {

namespace {

const QString SettingsFileName = QStringLiteral("Olvex.ini");

// Permission bits do not tell the whole story (read-only mounts, access
// lists, root), so the directory is asked to take a new file.
bool canCreateFilesIn(const QString &directory)
{
    // QTemporaryFile fills in the XXXXXX to make a unique name and removes the file when it goes
    // out of scope, so the check leaves nothing behind.
    QTemporaryFile probe(QDir(directory).filePath(QStringLiteral(".olvex-write-test-XXXXXX")));
    return probe.open();
}

bool canRewrite(const QString &path)
{
    QFile file(path);
    // isFile() is tested first because a ReadWrite open would create a missing file; it also keeps
    // a directory from counting.
    return QFileInfo(path).isFile() && file.open(QIODevice::ReadWrite);
}

} // namespace

DataLocations::DataLocations(QString settingsFile, QString writableDirectory, QString installedDirectory)
    : settingsFile_(std::move(settingsFile)), writableDirectory_(std::move(writableDirectory)),
      installedDirectory_(std::move(installedDirectory))
{ }

DataLocations DataLocations::inOneDirectory(const QString &directory)
{
    return DataLocations(QDir(directory).filePath(SettingsFileName), directory, directory);
}

QString DataLocations::readablePath(const QString &fileName) const
{
    const QString userCopy = writablePath(fileName);
    if (QFileInfo::exists(userCopy))
        return userCopy;
    const QString installed = QDir(installedDirectory_).filePath(fileName);
    if (QFileInfo::exists(installed))
        return installed;
    return userCopy;
}

QString DataLocations::writablePath(const QString &fileName) const
{
    return QDir(writableDirectory_).filePath(fileName);
}

DataLocations chooseDataLocations(const QString &executableDirectory, const QString &userDataDirectory)
{
    const QDir program(executableDirectory);
    const QString user = QDir::cleanPath(userDataDirectory);
    // An executable in /opt/x/bin gives /opt/x/share/olvex, because cleanPath folds the "..".
    const QString installedData = QDir::cleanPath(program.filePath(QStringLiteral("../share/olvex")));
    if (QFileInfo(installedData).isDir()) {
        QDir().mkpath(user);
        return DataLocations(QDir(user).filePath(SettingsFileName), user, installedData);
    }
    if (canCreateFilesIn(executableDirectory))
        return DataLocations::inOneDirectory(executableDirectory);
    QDir().mkpath(user);
    const QString besideProgram = program.filePath(SettingsFileName);
    const QString settings = canRewrite(besideProgram) ? besideProgram : QDir(user).filePath(SettingsFileName);
    return DataLocations(settings, user, executableDirectory);
}

const DataLocations &programDataLocations()
{
    // Named as the installed data directory is (<prefix>/share/olvex).
    static const DataLocations locations = chooseDataLocations(
        executableDirectory(),
        QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/olvex"));
    return locations;
}

} // namespace olvex::files
