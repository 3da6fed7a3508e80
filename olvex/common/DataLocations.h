#pragma once
// Where the files the program knows by a fixed name live: "Olvex.ini", the
// traffic logs, the telemetry report and dump, "CodeReference.txt", the
// firmware files and "Olvex.rtf".
//
// A copy run from a directory it can write to (a build tree, a portable copy
// on a stick) keeps them all next to the executable. An installed program
// cannot write there: what it writes goes to the user's application data
// directory instead, and what it only reads is taken from there when the
// user put a copy there, else from the installed data directory. Shipped
// files are never copied into the user's directory, so an update of the
// program is never hidden by a stale copy.
#include <QString>

namespace olvex::files {

class DataLocations {
public:
    DataLocations(QString settingsFile, QString writableDirectory, QString installedDirectory);
    // Every file in `directory`, as for a portable copy there.
    static DataLocations inOneDirectory(const QString &directory);

    // The settings file "Olvex.ini".
    const QString &settingsFile() const { return settingsFile_; }
    // Where the files the program writes (logs, reports, the reference file
    // of the editor) go, without a trailing separator.
    const QString &writableDirectory() const { return writableDirectory_; }
    // A file the program only reads: the one in the writable directory when
    // it is there, else the installed one. When neither exists, the path in
    // the writable directory, which is where a user would put it.
    QString readablePath(const QString &fileName) const;
    // A file the program writes.
    QString writablePath(const QString &fileName) const;

private:
    QString settingsFile_;
    QString writableDirectory_;
    QString installedDirectory_;
};

// The rule above for an executable in `executableDirectory`. The settings
// stay next to the executable where that directory can be written, or where
// an "Olvex.ini" already there can; the other written files stay there only
// where the directory itself can be written. Otherwise they go to
// `userDataDirectory`, which is created when missing. The installed data
// directory is <prefix>/share/olvex beside <prefix>/bin where it exists,
// else the executable's directory.
DataLocations chooseDataLocations(const QString &executableDirectory, const QString &userDataDirectory);

// The locations of the running program, chosen once at the first call.
const DataLocations &programDataLocations();

} // namespace olvex::files
