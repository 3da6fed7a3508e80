/*
 * Tests CaptureFile against real files in a temporary directory. start empties and locks the file,
 * each write reaches it at once, and stop closes it. Failures come back as messages naming the
 * file, with isOpen() false. Another program is imitated with raw open() and flock() calls, and a
 * full disk with a lowered file-size limit. FIFOs and /dev/null are started on another thread with
 * a timeout.
 */
#include "terminal/CaptureFile.h"
#include "testsupport/TestFiles.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstring>
#include <future>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace olvex::terminal {
namespace {

class CaptureFileTest : public ::testing::Test {
protected:
    QString path(const char *name) const { return dir.filePath(QString::fromLatin1(name)); }

    QTemporaryDir dir;
    CaptureFile capture;
};

TEST_F(CaptureFileTest, HoldsExactlyTheBytesWrittenWhileOpen)
{
    const QString file = path("capture.log");
    testsupport::writeFile(file, "old content that must go");

    ASSERT_EQ(capture.start(file), std::nullopt);
    EXPECT_TRUE(capture.isOpen());
    EXPECT_EQ(testsupport::readFile(file), QByteArray()) << "an existing file starts empty";

    // The length is given explicitly, so the NUL byte and the bytes after it stay in the array.
    const QByteArray first("cmd>\r\n\x00\x80\xe9\xff", 10);
    const QByteArray second = "\x1b[2J tail \n";
    EXPECT_EQ(capture.write(first), std::nullopt);
    EXPECT_EQ(testsupport::readFile(file), first) << "bytes reach the file as they arrive";
    EXPECT_EQ(capture.write(second), std::nullopt);
    EXPECT_EQ(capture.stop(), std::nullopt);

    EXPECT_FALSE(capture.isOpen());
    EXPECT_EQ(testsupport::readFile(file), first + second);
}

TEST_F(CaptureFileTest, StartOnAnotherFileClosesTheFirst)
{
    ASSERT_EQ(capture.start(path("one.log")), std::nullopt);
    EXPECT_EQ(capture.write("1"), std::nullopt);
    ASSERT_EQ(capture.start(path("two.log")), std::nullopt);
    EXPECT_EQ(capture.write("2"), std::nullopt);
    EXPECT_EQ(capture.stop(), std::nullopt);

    EXPECT_EQ(testsupport::readFile(path("one.log")), "1");
    EXPECT_EQ(testsupport::readFile(path("two.log")), "2");
}

TEST_F(CaptureFileTest, StopWithoutCaptureDoesNothing)
{
    EXPECT_EQ(capture.stop(), std::nullopt);
    EXPECT_FALSE(capture.isOpen());
}

TEST_F(CaptureFileTest, PathThatCannotBeCreatedGivesMessage)
{
    const QString file = path("no-such-directory/capture.log");
    const auto error = capture.start(file);
    ASSERT_TRUE(error.has_value());
    EXPECT_TRUE(error->contains(file)) << error->toStdString();
    EXPECT_FALSE(capture.isOpen());
}

TEST_F(CaptureFileTest, FileHeldByAnotherProgramIsLeftAlone)
{
    const QString file = path("held.log");
    testsupport::writeFile(file, "another program's data");
    const int other = ::open(QFile::encodeName(file).constData(), O_WRONLY);
    ASSERT_GE(other, 0);
    // An exclusive lock held through another descriptor stands for another program using the file.
    ASSERT_EQ(::flock(other, LOCK_EX | LOCK_NB), 0);

    const auto error = capture.start(file);
    ::close(other);

    ASSERT_TRUE(error.has_value());
    EXPECT_TRUE(error->contains(file)) << error->toStdString();
    EXPECT_FALSE(capture.isOpen());
    // The content is intact, so a file whose lock is refused is not truncated.
    EXPECT_EQ(testsupport::readFile(file), "another program's data");
}

TEST_F(CaptureFileTest, RunningCaptureIsHeldAgainstOthers)
{
    const QString file = path("capture.log");
    ASSERT_EQ(capture.start(file), std::nullopt);

    const int other = ::open(QFile::encodeName(file).constData(), O_WRONLY);
    ASSERT_GE(other, 0);
    // Opening still works, but the lock is refused because the running capture holds it.
    EXPECT_NE(::flock(other, LOCK_EX | LOCK_NB), 0);
    ::close(other);

    CaptureFile second;
    EXPECT_TRUE(second.start(file).has_value());
}

TEST_F(CaptureFileTest, FilesThatAreNotPlainFilesAreRefusedWithoutBlocking)
{
    const QString fifo = path("capture.fifo");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);

    for (const QString &file : {fifo, QStringLiteral("/dev/null")}) {
        // Opening a FIFO for writing waits until a reader appears, so start runs on another thread
        // and is given two seconds.
        auto error = std::async(std::launch::async, [&] { return capture.start(file); });
        if (error.wait_for(std::chrono::seconds(2)) == std::future_status::timeout) {
            // Let the blocked open() return so that the test can end.
            const int reader = ::open(QFile::encodeName(file).constData(), O_RDONLY | O_NONBLOCK);
            error.wait();
            ::close(reader);
            // The start may have succeeded once unblocked, so the capture is stopped before the
            // next file is tried.
            static_cast<void>(capture.stop());
            ADD_FAILURE() << file.toStdString() << ": starting the capture blocked";
            continue;
        }
        const std::optional<QString> message = error.get();
        ASSERT_TRUE(message.has_value()) << file.toStdString();
        EXPECT_TRUE(message->contains(file)) << message->toStdString();
        EXPECT_FALSE(capture.isOpen());
    }
}

// The file-size limit cuts a write short exactly as a disk that fills up
// does: what fits is written, and only the write of the rest fails.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        ::getrlimit(RLIMIT_FSIZE, &saved_);
        // Passing the limit raises SIGXFSZ, which ends the process by default; with it ignored,
        // the write fails with EFBIG instead.
        savedSignal_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = saved_;
        limit.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    // Both the limit and the handler are restored, so later tests write normally.
    ~FileSizeLimit()
    {
        ::setrlimit(RLIMIT_FSIZE, &saved_);
        std::signal(SIGXFSZ, savedSignal_);
    }
    FileSizeLimit(const FileSizeLimit &) = delete;
    FileSizeLimit &operator=(const FileSizeLimit &) = delete;

private:
    rlimit saved_ {};
    void (*savedSignal_)(int) = nullptr;
};

TEST_F(CaptureFileTest, AWriteCutShortSaysWhy)
{
    const QString file = path("capture.log");
    ASSERT_EQ(capture.start(file), std::nullopt);
    std::optional<QString> error;
    {
        // Only ten of the sixteen bytes fit under the limit; the limit ends with this block,
        // before the file is read back.
        FileSizeLimit limit(10);
        error = capture.write("0123456789ABCDEF");
    }
    ASSERT_TRUE(error.has_value());
    EXPECT_TRUE(error->contains(file)) << error->toStdString();
    // The message ends with the system's text for EFBIG, after the file name.
    EXPECT_TRUE(error->endsWith(QString::fromLocal8Bit(std::strerror(EFBIG)))) << error->toStdString();
    EXPECT_EQ(testsupport::readFile(file), "0123456789");
    EXPECT_EQ(capture.stop(), std::nullopt);
}

} // namespace
} // namespace olvex::terminal
