/*
 * Tests two file helpers by what they return for real files in a temporary directory. fileInUse
 * must say false for a missing path or a free plain file. It must say true for a file under
 * another descriptor's exclusive flock, for a directory, and for FIFOs and device nodes, and it
 * must return at once for those. replaceFile must overwrite the whole content, or fail with a
 * non-empty message when the parent directory is missing. It must also work in place where the
 * directory refuses new files, leaving no other entry behind.
 */
#include "common/Files.h"
#include "testsupport/TestFiles.h"
#include "testsupport/Unprivileged.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <future>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

using olvex::files::fileInUse;

TEST(FileInUse, MissingOrFreeFilesAreNotInUse)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("capture.log");
    EXPECT_FALSE(fileInUse(path));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    EXPECT_FALSE(fileInUse(path));
}

TEST(FileInUse, LockedOrUnwritableFilesAreInUse)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("detect.log");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();

    const int holder = ::open(QFile::encodeName(path).constData(), O_WRONLY);
    // The descriptor keeps the lock until it is closed below, so the check in between must see it;
    // after close the same file counts as free again.
    ASSERT_EQ(::flock(holder, LOCK_EX), 0);
    EXPECT_TRUE(fileInUse(path));
    ::close(holder);
    EXPECT_FALSE(fileInUse(path));

    // A directory of that name can never be opened for writing (also as root).
    EXPECT_TRUE(fileInUse(dir.path()));
}

TEST(FileInUse, FilesThatAreNotPlainFilesAreRefusedWithoutBlocking)
{
    QTemporaryDir dir;
    const QString fifo = dir.filePath("capture.fifo");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);

    for (const QString &path : {fifo, QStringLiteral("/dev/null")}) {
        // The check runs on its own thread so that an open() hanging on a FIFO with no reader
        // shows up as a timeout rather than hanging the whole test.
        auto answer = std::async(std::launch::async, [&] { return fileInUse(path); });
        if (answer.wait_for(std::chrono::seconds(2)) == std::future_status::timeout) {
            // Let the blocked open() return so that the test can end.
            const int reader = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK);
            answer.wait();
            ::close(reader);
            ADD_FAILURE() << path.toStdString() << ": the check blocked";
            continue;
        }
        EXPECT_TRUE(answer.get()) << path.toStdString();
    }

    // With a reader present a FIFO opens at once, and is still no capture file.
    const int reader = ::open(QFile::encodeName(fifo).constData(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    EXPECT_TRUE(fileInUse(fifo));
    ::close(reader);
}

TEST(ReplaceFile, WritesInPlaceWhereTheDirectoryRefusesNewFiles)
{
    QTemporaryDir dir;
    const QString programDir = dir.filePath("program");
    const QString ini = programDir + "/Olvex.ini";
    ASSERT_TRUE(QDir().mkdir(programDir));
    olvex::testsupport::writeFile(ini, "[ComPort]\r\nBaudrate=9600\r\n");
    // Writable file in a directory that refuses new files (and is reachable
    // by the unprivileged user the child may become).
    ASSERT_EQ(::chmod(QFile::encodeName(dir.path()).constData(), 0755), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(ini).constData(), 0666), 0);
    // The file and outer directory get their modes before the program directory is made read-only,
    // and that directory is made writable again right after the child returns, before any early
    // exit.
    ASSERT_EQ(::chmod(QFile::encodeName(programDir).constData(), 0555), 0);

    const QByteArray settings = "[ComPort]\r\nBaudrate=115200\r\n";
    const int status = olvex::testsupport::runWithoutPrivileges([&] {
        QString error;
        const bool written = olvex::files::replaceFile(ini, settings, &error);
        if (!written)
            std::fprintf(stderr, "replaceFile: %s\n", qPrintable(error));
        return written;
    });
    ::chmod(QFile::encodeName(programDir).constData(), 0755);
    // This status means the child never ran, so it says nothing about replaceFile.
    if (status == olvex::testsupport::CannotDropPrivileges)
        GTEST_SKIP() << "running as root and cannot become an unprivileged user";

    EXPECT_EQ(status, 0);
    EXPECT_EQ(olvex::testsupport::readFile(ini).toStdString(), settings.toStdString());
    // With Hidden included, a leftover dot-file would also appear, so this proves Olvex.ini is the
    // only file present.
    EXPECT_EQ(QDir(programDir).entryList(QDir::Files | QDir::Hidden), QStringList {"Olvex.ini"});
}

TEST(ReplaceFile, ReplacesWholeOrNotAtAll)
{
    QTemporaryDir dir;
    const QString ini = dir.filePath("Olvex.ini");
    ASSERT_TRUE(olvex::files::replaceFile(ini, "first\r\n"));
    ASSERT_TRUE(olvex::files::replaceFile(ini, "second\r\n"));
    EXPECT_EQ(olvex::testsupport::readFile(ini), "second\r\n");

    QString error;
    EXPECT_FALSE(olvex::files::replaceFile(dir.filePath("missing/Olvex.ini"), "x", &error));
    EXPECT_FALSE(error.isEmpty());
}
