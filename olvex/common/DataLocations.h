#pragma once
// Where the files the program knows by a fixed name live: "Olvex.ini", the
// traffic logs, the telemetry report and dump, "CodeReference.txt", the
// firmware files and "Olvex.rtf".
//
// An installed program (one that finds its data directory <prefix>/share/olvex
// beside <prefix>/bin) writes everything into the user's data directory, even
// where <prefix>/bin can be written (an install into ~/.local): a file left
// in bin would hide the copy the user keeps in the data directory. What it
// only reads is taken from the user's directory when the user put a copy
// there, else from the installed data directory. Shipped files are never
// copied into the user's directory, so an update of the program is never
// hidden by a stale copy.
//
// A portable copy (no such data directory: a build tree, an unpacked archive)
// keeps its files beside itself.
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

// The rule above for an executable in `executableDirectory`, the one place
// it is decided. A portable copy in a directory it cannot write (read-only
// media) keeps reading beside itself and writes to `userDataDirectory`,
// except for an "Olvex.ini" already beside it that it can rewrite. The
// user's directory is created when it is to be written.
DataLocations chooseDataLocations(const QString &executableDirectory, const QString &userDataDirectory);

// The locations of the running program, chosen once at the first call.
const DataLocations &programDataLocations();

} // namespace olvex::files
