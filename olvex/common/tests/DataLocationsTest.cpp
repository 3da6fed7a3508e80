#include "common/DataLocations.h"
#include "common/Files.h"
#include "testsupport/TestFiles.h"
#include "testsupport/Unprivileged.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdio>

#include <sys/stat.h>

using olvex::files::chooseDataLocations;
using olvex::files::DataLocations;

namespace {

void setMode(const QString &path, mode_t mode)
{
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), mode), 0) << path.toStdString();
}

// An installed layout <prefix>/bin, <prefix>/share/olvex and a user data
// directory that does not exist yet, all reachable by an unprivileged user.
class DataLocationsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(root.isValid());
        const QDir dir(root.path());
        ASSERT_TRUE(dir.mkpath("prefix/bin") && dir.mkpath("prefix/share/olvex") && dir.mkpath("home"));
        setMode(root.path(), 0755);
        setMode(dir.filePath("prefix"), 0755);
        setMode(dir.filePath("prefix/share"), 0755);
        setMode(dir.filePath("prefix/share/olvex"), 0755);
        setMode(dir.filePath("home"), 0777);
    }
    void TearDown() override { setMode(program(), 0755); }

    QString program() const { return QDir(root.path()).filePath("prefix/bin"); }
    QString installed(const QString &name) const
    {
        return QDir(root.path()).filePath("prefix/share/olvex/" + name);
    }
    QString user() const { return QDir(root.path()).filePath("home/.local/share/olvex"); }

    // Runs `check` as a user whom the program directory's permissions bind;
    // it reports each mismatch on stderr and returns false on any.
    void runUnprivileged(const std::function<bool()> &check)
    {
        const int status = olvex::testsupport::runWithoutPrivileges(check);
        if (status == olvex::testsupport::CannotDropPrivileges)
            GTEST_SKIP() << "running as root and cannot become an unprivileged user";
        EXPECT_EQ(status, 0) << "see the mismatches above";
    }

    QTemporaryDir root;
};

bool same(const char *what, const QString &actual, const QString &expected)
{
    if (actual == expected)
        return true;
    std::fprintf(stderr, "%s: %s, expected %s\n", what, qPrintable(actual), qPrintable(expected));
    return false;
}

TEST_F(DataLocationsTest, AWritableProgramDirectoryKeepsEverythingNextToTheExecutable)
{
    const DataLocations data = chooseDataLocations(program(), user());
    EXPECT_EQ(data.settingsFile(), program() + "/Olvex.ini");
    EXPECT_EQ(data.writableDirectory(), program());
    EXPECT_EQ(data.writablePath("detect.log"), program() + "/detect.log");
    EXPECT_FALSE(QDir(user()).exists()) << "a portable copy leaves the user's directories alone";
    EXPECT_EQ(QDir(program()).entryList(QDir::Files | QDir::Hidden), QStringList {}) << "no probe file left";

    // Read-only files: next to the executable first, then the installed copy.
    EXPECT_EQ(data.readablePath("Olvex.rtf"), program() + "/Olvex.rtf")
        << "neither: the path a message names";
    olvex::testsupport::writeFile(installed("Olvex.rtf"), "{\\rtf1 installed}");
    EXPECT_EQ(data.readablePath("Olvex.rtf"), installed("Olvex.rtf"));
    olvex::testsupport::writeFile(program() + "/Olvex.rtf", "{\\rtf1 portable}");
    EXPECT_EQ(data.readablePath("Olvex.rtf"), program() + "/Olvex.rtf");
}

TEST_F(DataLocationsTest, AReadOnlyProgramDirectorySendsWritesToTheUserAndReadsTheInstalledFiles)
{
    olvex::testsupport::writeFile(installed("CodeReference.txt"), "shipped\r\n");
    olvex::testsupport::writeFile(program() + "/Olvex.ini", "[ComPort]\r\n"); // not writable by the user
    setMode(program(), 0555);
    runUnprivileged([&] {
        const DataLocations data = chooseDataLocations(program(), user());
        bool ok = same("settings", data.settingsFile(), user() + "/Olvex.ini");
        ok &= same("writable directory", data.writableDirectory(), user());
        ok &= same("user directory created", QDir(user()).exists() ? "yes" : "no", "yes");
        ok &=
            same("report written",
                 olvex::files::replaceFile(data.writablePath("TelemetryTestReport.txt"), "r") ? "yes" : "no",
                 "yes");

        // The shipped reference until the editor writes the user's own.
        ok &=
            same("shipped reference", data.readablePath("CodeReference.txt"), installed("CodeReference.txt"));
        ok &= same("editor wrote",
                   olvex::files::replaceFile(data.writablePath("CodeReference.txt"), "edited\r\n") ? "yes"
                                                                                                   : "no",
                   "yes");
        ok &= same("edited reference", data.readablePath("CodeReference.txt"), user() + "/CodeReference.txt");
        // A firmware file found nowhere is named where the user should put it.
        ok &= same("missing firmware", data.readablePath("full.s19"), user() + "/full.s19");
        return ok;
    });
}

TEST_F(DataLocationsTest, AWritableSettingsFileInAReadOnlyProgramDirectoryStaysInUse)
{
    const QString ini = program() + "/Olvex.ini";
    olvex::testsupport::writeFile(ini, "[ComPort]\r\nBaudrate=9600\r\n");
    setMode(ini, 0666);
    setMode(program(), 0555);
    runUnprivileged([&] {
        const DataLocations data = chooseDataLocations(program(), user());
        // The settings stay where the user keeps them; new files cannot be
        // created there, so logs and reports go to the user's directory.
        return same("settings", data.settingsFile(), ini)
            & same("writable directory", data.writableDirectory(), user());
    });
}

} // namespace
