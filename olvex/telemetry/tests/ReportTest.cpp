/*
 * Tests saveTestReport and composeReport against a fixed transmission state, with the reception
 * side as the window's opening left it. The checks cover the report's text against a hand-built
 * file and its label layout, and the logged-messages section listing only answers since the last
 * written report or only the current lap of a wrapped log. They also cover no report before a test
 * ended, the Rx dump question with each answer, and a failed write. Messages go to a
 * ScriptedMessages sink, which records them and returns scripted answers.
 */
#include "MessageStream.h"
#include "telemetry/TelemetryReport.h"
#include "testsupport/ScriptedMessages.h"
#include "testsupport/TestFiles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace olvex::telemetry {
namespace {

using testsupport::readFile;

// A transmission test with one late reply, the reception side as the
// window's opening left it, two logged answers.
class Report : public ::testing::Test {
protected:
    Report()
    {
        // The counts add up: 14 sent, 13 replied, 1 error, which gives the late reply and a
        // quality of 92.
        tx.elapsed = 17;
        tx.identificationOk = true;
        tx.statusOk = true;
        tx.sent = 14;
        tx.replies = 13;
        tx.errors = 1;
        tx.quality = 92;
        tx.signalQuality = 92;
        rx.openWindow();
        // Two adds leave the log's index at 2.
        log.add("PROBE CMD[\x14] PROBE ANSWER: ER 000");
        log.add("PROBE CMD[VN\n] PROBE ANSWER: VN 2.31\r\n");
    }

    void save(bool ended) { saveTestReport(dir.path(), {ended, tx, rx, messageLength, log}, sink); }
    QString reportPath() const { return dir.filePath(ReportFileName); }
    QString dumpPath() const { return dir.filePath(DumpFileName); }

    TxCounters tx;
    RxDecoder rx;
    qint32 messageLength = 0;
    AnswerLog log;
    QTemporaryDir dir;
    testsupport::ScriptedMessages sink;
};

TEST_F(Report, AfterATransmissionTestOnlyMatchesTheHandBuiltFile)
{
    save(true);
    EXPECT_EQ(readFile(reportPath()),
              readFile(QStringLiteral(OLVEX_TELEMETRY_TEST_DATA "/TxOnlyReport.txt")));
    // The success message comes before the dump question, because the report is written first and
    // the dump is asked about second.
    ASSERT_EQ(sink.shown().size(), 2u);
    EXPECT_EQ(sink.shown()[0].title, "Status");
    EXPECT_EQ(sink.shown()[0].text, "Telemetry Test report created");
    EXPECT_EQ(sink.shown()[1].title, "Reception test");
    EXPECT_EQ(sink.shown()[1].text, "Dump Rx Test buffer");
    EXPECT_EQ(sink.shown()[1].buttons, MessageButtons::YesNoCancel);
    EXPECT_FALSE(QFile::exists(dumpPath())); // no answer scripted: No
}

TEST_F(Report, EveryLabelIs35Characters)
{
    const QByteArray report = composeReport(tx, rx.counters(), 0, log);
    // The layout check is run over every " = " in the report, and 22 are expected.
    int labels = 0;
    for (qsizetype at = report.indexOf(" = "); at >= 0; at = report.indexOf(" = ", at + 1)) {
        const qsizetype lineStart = std::max(report.lastIndexOf('\n', at), report.lastIndexOf('\r', at)) - 1;
        EXPECT_EQ(at + 3 - lineStart, 35) << report.mid(lineStart, at + 3 - lineStart).toStdString();
        ++labels;
    }
    EXPECT_EQ(labels, 22);
}

TEST_F(Report, ASecondReportListsOnlyTheNewAnswers)
{
    save(true);
    // The second save lists {0}, because the first save already consumed both logged answers.
    save(true);
    const QByteArray second = readFile(reportPath());
    EXPECT_TRUE(second.endsWith("\r\n\r\nLOGGED MESSAGEs {0}"));
    log.add("PROBE CMD[SN\n] PROBE ANSWER: SN 1234\r\n");
    save(true);
    EXPECT_TRUE(readFile(reportPath()).endsWith("{1}\r\n PROBE CMD[SN\n] PROBE ANSWER: SN 1234\r\n"));
}

TEST_F(Report, AWrappedLogListsTheCurrentLapOnly)
{
    // The 2 fixture answers plus 51 here make 53 adds, and 53 % 50 = 3. Answers 50, 51 and 52 land
    // in slots 0, 1 and 2, the current lap.
    for (int n = 2; n < 53; ++n)
        log.add("answer " + QByteArray::number(n));
    EXPECT_EQ(log.index(), 3);
    EXPECT_TRUE(
        composeReport(tx, rx.counters(), 0, log).endsWith("{3}\r\n answer 50\r\n answer 51\r\n answer 52"));
}

TEST_F(Report, NoReportBeforeATestEndedOnlyTheQuestion)
{
    save(false);
    EXPECT_FALSE(QFile::exists(reportPath()));
    ASSERT_EQ(sink.texts().size(), 1u);
    EXPECT_EQ(sink.texts()[0], "Dump Rx Test buffer");
    // Without a report the index stays at 2, so those answers are still listed next time.
    EXPECT_EQ(log.index(), 2);
}

TEST_F(Report, DumpWithYesBeforeAnyReceptionWritesNothing)
{
    sink.answer(MessageAnswer::Yes);
    save(true);
    EXPECT_FALSE(QFile::exists(dumpPath()));
    // Answering Yes while nothing has been received yields no file, and no "created" message
    // follows the question.
    EXPECT_EQ(sink.texts().back(), "Dump Rx Test buffer");
}

TEST_F(Report, DumpAfterReceptionIsTheWholeRing)
{
    rx.startTest();
    rx.setMessageFormat(5, 10);
    rx.startBinaryPhase();
    // Three 10-byte format-5 messages make 30 bytes at the start of the ring; the dump is the
    // whole RingSize ring, zeros after them.
    const QByteArray stream = test::makeStream(5, 10, FirstSequence, 3);
    rx.blockReceived(stream.constData(), stream.size());
    for (const MessageAnswer answer : {MessageAnswer::No, MessageAnswer::Cancel}) {
        sink.answer(answer);
        save(false);
        EXPECT_FALSE(QFile::exists(dumpPath()));
    }
    sink.answer(MessageAnswer::Yes);
    save(false);
    const QByteArray dump = readFile(dumpPath());
    ASSERT_EQ(dump.size(), RingSize);
    EXPECT_EQ(dump.left(30), stream);
    EXPECT_EQ(dump.mid(30), QByteArray(RingSize - 30, '\0'));
    EXPECT_EQ(sink.texts().back(), "Rx Buffer dump file created");
}

TEST_F(Report, AFailedWriteIsNamedAndTheRetryListsEveryAnswer)
{
    // A directory at the report's path makes the write fail. The index stays at 2, so the retry
    // after rmdir lists both answers and only then resets the index to 0.
    ASSERT_TRUE(QDir(dir.path()).mkdir(ReportFileName)); // a directory in its place
    save(true);
    ASSERT_EQ(sink.shown().size(), 2u);
    EXPECT_EQ(sink.shown()[0].title, "Error");
    EXPECT_TRUE(sink.shown()[0].text.contains(reportPath())) << sink.shown()[0].text.toStdString();
    EXPECT_EQ(sink.shown()[1].text, "Dump Rx Test buffer");
    EXPECT_EQ(log.index(), 2);
    ASSERT_TRUE(QDir(dir.path()).rmdir(ReportFileName));
    save(true);
    const QByteArray report = readFile(reportPath());
    EXPECT_TRUE(report.endsWith("LOGGED MESSAGEs {2}\r\n PROBE CMD[\x14] PROBE ANSWER: ER 000"
                                "\r\n PROBE CMD[VN\n] PROBE ANSWER: VN 2.31\r\n"))
        << report.right(120).toStdString();
    EXPECT_EQ(log.index(), 0);
}

} // namespace
} // namespace olvex::telemetry
