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

// An installed layout <prefix>/bin, <prefix>/share/olvex, a portable copy's
// directory and a user data directory that does not exist yet, all reachable
// by an unprivileged user.
class DataLocationsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(root.isValid());
        const QDir dir(root.path());
        ASSERT_TRUE(dir.mkpath("prefix/bin") && dir.mkpath("prefix/share/olvex") && dir.mkpath("portable")
                    && dir.mkpath("home"));
        setMode(root.path(), 0755);
        setMode(dir.filePath("prefix"), 0755);
        setMode(dir.filePath("prefix/share"), 0755);
        setMode(dir.filePath("prefix/share/olvex"), 0755);
        setMode(dir.filePath("home"), 0777);
    }
    void TearDown() override { setMode(portable(), 0755); }

    QString bin() const { return QDir(root.path()).filePath("prefix/bin"); }
    QString installed(const QString &name) const
    {
        return QDir(root.path()).filePath("prefix/share/olvex/" + name);
    }
    QString portable() const { return QDir(root.path()).filePath("portable"); }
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

// Installed into a prefix whose bin the user can write (~/.local): nothing
// goes to bin, where it would hide what the user keeps in the data directory.
TEST_F(DataLocationsTest, AnInstalledProgramWritesOnlyToTheUserDirectoryEvenWithAWritableBin)
{
    olvex::testsupport::writeFile(bin() + "/CodeReference.txt", "left by an older version\r\n");
    const DataLocations data = chooseDataLocations(bin(), user());
    EXPECT_EQ(data.settingsFile(), user() + "/Olvex.ini");
    EXPECT_EQ(data.writableDirectory(), user());
    EXPECT_EQ(data.writablePath("detect.log"), user() + "/detect.log");
    EXPECT_TRUE(QDir(user()).exists());
    EXPECT_EQ(QDir(bin()).entryList(QDir::Files | QDir::Hidden), QStringList {"CodeReference.txt"})
        << "no probe file left in bin";

    // Read-only files: the user's copy first, then the installed one; never bin.
    EXPECT_EQ(data.readablePath("CodeReference.txt"), user() + "/CodeReference.txt")
        << "neither: the path a message names";
    olvex::testsupport::writeFile(installed("CodeReference.txt"), "shipped\r\n");
    EXPECT_EQ(data.readablePath("CodeReference.txt"), installed("CodeReference.txt"));
    ASSERT_TRUE(olvex::files::replaceFile(data.writablePath("CodeReference.txt"), "edited\r\n"));
    EXPECT_EQ(data.readablePath("CodeReference.txt"), user() + "/CodeReference.txt");
}

TEST_F(DataLocationsTest, APortableCopyKeepsEverythingBesideItself)
{
    const DataLocations data = chooseDataLocations(portable(), user());
    EXPECT_EQ(data.settingsFile(), portable() + "/Olvex.ini");
    EXPECT_EQ(data.writableDirectory(), portable());
    EXPECT_EQ(data.writablePath("detect.log"), portable() + "/detect.log");
    EXPECT_EQ(data.readablePath("Olvex.rtf"), portable() + "/Olvex.rtf");
    EXPECT_FALSE(QDir(user()).exists()) << "a portable copy leaves the user's directories alone";
    EXPECT_EQ(QDir(portable()).entryList(QDir::Files | QDir::Hidden), QStringList {}) << "no probe file left";
}

// A portable copy on read-only media still runs: it reads beside itself and
// writes to the user's directory.
TEST_F(DataLocationsTest, AReadOnlyPortableCopyWritesToTheUserDirectory)
{
    olvex::testsupport::writeFile(portable() + "/CodeReference.txt", "shipped\r\n");
    olvex::testsupport::writeFile(portable() + "/Olvex.ini", "[ComPort]\r\n"); // not writable by the user
    setMode(portable(), 0555);
    runUnprivileged([&] {
        const DataLocations data = chooseDataLocations(portable(), user());
        bool ok = same("settings", data.settingsFile(), user() + "/Olvex.ini");
        ok &= same("writable directory", data.writableDirectory(), user());
        ok &= same("user directory created", QDir(user()).exists() ? "yes" : "no", "yes");
        ok &= same("shipped reference", data.readablePath("CodeReference.txt"),
                   portable() + "/CodeReference.txt");
        // A firmware file found nowhere is named where the user should put it.
        ok &= same("missing firmware", data.readablePath("full.s19"), user() + "/full.s19");
        return ok;
    });
}

TEST_F(DataLocationsTest, AWritableSettingsFileInAReadOnlyPortableCopyStaysInUse)
{
    const QString ini = portable() + "/Olvex.ini";
    olvex::testsupport::writeFile(ini, "[ComPort]\r\nBaudrate=9600\r\n");
    setMode(ini, 0666);
    setMode(portable(), 0555);
    runUnprivileged([&] {
        const DataLocations data = chooseDataLocations(portable(), user());
        // The settings stay where the user keeps them; new files cannot be
        // created there, so logs and reports go to the user's directory.
        return same("settings", data.settingsFile(), ini)
            & same("writable directory", data.writableDirectory(), user());
    });
}

} // namespace
