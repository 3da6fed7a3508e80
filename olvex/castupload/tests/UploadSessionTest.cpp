// The upload dialogue on scripted replies, time-outs and button presses.
#include "castupload/UploadSession.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#ifdef Q_OS_UNIX
#include <sys/resource.h>
#endif

using namespace olvex;
using namespace olvex::castupload;
using Kind = UploadEffect::Kind;

namespace {

// The column header written when the sensor reply is " 0 1 2"; with an empty sensor reply the file
// gets only the Date and Time columns (see CastOfNoDatasetsIsAHeaderOnlyFile).
const QByteArray Header = "      Date       Time     Pres     Temp     Cond\r\n";

// A dataset reply as the matcher delivers it: the text between "CD" and the
// line feed, with the framing ordinal, the checksum and the carriage return.
QByteArray datasetReply(int ordinal, const QByteArray &text, int checksumOffset = 0)
{
    // The checksum is the XOR of every byte, including the leading "CD" and the five-digit
    // ordinal, so ordinal 3 is framed as "CD00003…". The sum always fits in 0..255, so three
    // decimal digits suffice.
    QByteArray framed = "CD" + QByteArray::number(ordinal).rightJustified(5, '0') + text;
    unsigned char sum = 0;
    for (const char c : framed)
        sum ^= static_cast<unsigned char>(c);
    // "CD" is removed because the matcher strips it. A nonzero checksumOffset corrupts the
    // checksum, and the & 0xFF keeps it in range: a sum of 255 with an offset of 1 wraps to "000".
    return framed.mid(2) + QByteArray::number((sum + checksumOffset) & 0xFF).rightJustified(3, '0') + "\r";
}

QByteArray datasetText(int cast, int ordinal)
{
    // For cast 2 and ordinal 1 this gives "02-01-2024 08:00:01   1.000", which is 27 bytes. The
    // format holds only for single-digit casts and ordinals.
    return "0" + QByteArray::number(cast) + "-01-2024 08:00:0" + QByteArray::number(ordinal) + "   1.000";
}

QByteArray fileOf(int cast, const std::vector<int> &ordinals, bool complete)
{
    // The expected file: the header, then the dataset texts separated by "\r\n". A complete cast
    // has no break after its last line, while a partial file ends with one. For example, fileOf(1,
    // {1, 2}, false) ends with text 2 followed by "\r\n".
    QByteArray out = Header;
    for (std::size_t i = 0; i < ordinals.size(); ++i) {
        out += datasetText(cast, ordinals[i]);
        if (!complete || i + 1 < ordinals.size())
            out += "\r\n";
    }
    return out;
}

QByteArray contents(const QString &path)
{
    QFile file(path);
    // A file that cannot be opened yields "<missing>", so a failed comparison prints a readable
    // value rather than an empty array.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

class UploadSessionTest : public ::testing::Test {
protected:
    // Each test gets a fresh directory, removed when the fixture is destroyed.
    QTemporaryDir dir;
    std::vector<UploadEffect> effects;
    // Declared after effects, so the vector exists before the session can first call the sink.
    UploadSession session {[this](const UploadEffect &effect) { effects.push_back(effect); }};

    // Draining the buffer means each check sees only the effects raised since the previous take().
    std::vector<UploadEffect> take() { return std::exchange(effects, {}); }

    static std::vector<QByteArray> sendsIn(const std::vector<UploadEffect> &list)
    {
        std::vector<QByteArray> out;
        for (const UploadEffect &e : list) {
            if (e.kind == Kind::Send)
                out.push_back(e.bytes);
        }
        return out;
    }
    // Also drains the buffer, so any non-send effects raised since the last take() are lost.
    std::vector<QByteArray> sends() { return sendsIn(take()); }

    static std::vector<QString> messagesIn(const std::vector<UploadEffect> &list)
    {
        std::vector<QString> out;
        for (const UploadEffect &e : list) {
            // Only ShowMessage effects are collected; questions raised as Ask are not.
            if (e.kind == Kind::ShowMessage)
                out.push_back(e.message.text);
        }
        return out;
    }

    // Returns the first effect of that kind. The pointer points into list, so list must outlive
    // its use; nullptr means no such effect.
    static const UploadEffect *find(const std::vector<UploadEffect> &list, Kind kind)
    {
        for (const UploadEffect &e : list) {
            if (e.kind == kind)
                return &e;
        }
        return nullptr;
    }

    // The last text set for that label wins. "<unset>" distinguishes a label that was never set
    // from one set to an empty string.
    static QString lastLabel(const std::vector<UploadEffect> &list, UploadLabel label)
    {
        QString text = "<unset>";
        for (const UploadEffect &e : list) {
            if (e.kind == Kind::Label && e.label == label)
                text = e.text;
        }
        return text;
    }

    // Activation and a listing of `casts` casts, up to the end of the listing.
    void listed(int casts, int probeType = 411)
    {
        // The replies follow the dialogue's order: the ER prompt after activation, then a memory
        // status whose fifth number is the cast count, then one cast line per requested cast. The
        // final take() discards all of this so the test starts clean.
        session.activate(probeType);
        session.reply("\r\nER 000");
        session.reply("MS 524288 100 0 1 " + QByteArray::number(casts) + " 0 0 0 0\r\n");
        for (int cast = 1; cast <= casts; ++cast)
            session.reply("CS " + QByteArray::number(cast) + " 4 01-01-2024 08:00:00 \r\n");
        take();
    }

    // From the pause to the first dataset request of `cast`.
    void castStarts(int cast, int datasets, const QByteArray &sensors = " 0 1 2")
    {
        // The elapsed pause triggers the "CS n" request. The cast reply gives the dataset count as
        // its second field, and the sensor reply then opens the file and requests the datasets.
        session.pauseElapsed();
        session.reply("CS " + QByteArray::number(cast) + " " + QByteArray::number(datasets)
                      + " 01-01-2024 08:00:00 \r\n");
        session.reply(sensors);
    }

    void lines(int cast, int first, int last)
    {
        // Each reply is well formed and in ordinal order, so none of them triggers a re-request.
        for (int ordinal = first; ordinal <= last; ++ordinal)
            session.reply(datasetReply(ordinal, datasetText(cast, ordinal)));
    }

    // The last lines of a cast, then the quiet spell in which no further line came.
    void lastLines(int cast, int first, int last)
    {
        lines(cast, first, last);
        // Without this quiet spell, the session treats the cast as still in progress even after
        // its announced count of lines.
        session.pauseElapsed();
    }

    static std::vector<CastResult> resultsIn(const std::vector<UploadEffect> &list)
    {
        std::vector<CastResult> out;
        for (const UploadEffect &e : list) {
            if (e.kind == Kind::CastResult)
                out.push_back(e.result);
        }
        return out;
    }

    // Cast numbers are zero-padded to four digits, so cast 2 becomes CAST0002.txt.
    QString path(int cast) const { return dir.filePath(QString("CAST%1.txt").arg(cast, 4, 10, QChar('0'))); }
};

} // namespace

TEST_F(UploadSessionTest, ActivationListsEveryCastAndThenAllowsUpload)
{
    session.activate(427);
    std::vector<UploadEffect> list = take();
    EXPECT_FALSE(find(list, Kind::TerminalActive)->on);
    EXPECT_NE(find(list, Kind::ListClear), nullptr);
    EXPECT_EQ(find(list, Kind::Caption)->text, "Upload Cast");
    // Activation sends a single byte and nothing else.
    EXPECT_EQ(sendsIn(list), std::vector<QByteArray> {QByteArray("\x14", 1)});
    // The first reply awaited is the ER prompt, and the first time-out is 3000 ms.
    EXPECT_EQ(find(list, Kind::ArmMatcher)->matcher, (MatcherArming {"ER", "000", true, 37}));
    EXPECT_EQ(find(list, Kind::StartTimer)->millis, std::chrono::milliseconds(3000));

    session.reply("\r\nER 000");
    list = take();
    EXPECT_EQ(sendsIn(list), std::vector<QByteArray> {"MS\n"});
    EXPECT_EQ(find(list, Kind::ArmMatcher)->matcher, (MatcherArming {"MS", "\r\n", true, 37}));

    // The fifth number, 3, is the cast count, and the listing starts by requesting cast 1.
    session.reply("MS 524288 100 0 1 3 0 0 0 0\r\n");
    list = take();
    EXPECT_EQ(sendsIn(list), std::vector<QByteArray> {"CS 1\n"});
    EXPECT_EQ(find(list, Kind::ArmMatcher)->matcher, (MatcherArming {"CS", "\r\n", true, 37}));

    std::vector<QByteArray> entries;
    std::vector<QByteArray> requests;
    bool uploadEnabled = false;
    for (int cast = 1; cast <= 3; ++cast) {
        // Each cast reply adds one list entry and requests the next cast. Upload is enabled only
        // after the reply to the last cast.
        session.reply("CS " + QByteArray::number(cast) + " 12 01-01-2024 08:00:00 \r\n");
        for (const UploadEffect &e : take()) {
            if (e.kind == Kind::ListAppend)
                entries.push_back(e.bytes);
            if (e.kind == Kind::Send)
                requests.push_back(e.bytes);
            if (e.kind == Kind::EnableButton && e.button == UploadButton::Upload)
                uploadEnabled = e.on;
        }
        EXPECT_EQ(uploadEnabled, cast == 3);
    }
    EXPECT_EQ(requests, (std::vector<QByteArray> {"CS 2\n", "CS 3\n"}));
    // The entry is the reply with its trailing space and CRLF removed.
    EXPECT_EQ(entries[0], "CS 1 12 01-01-2024 08:00:00");
    EXPECT_EQ(entries.size(), 3u);
}

TEST_F(UploadSessionTest, MemoryStatusWithoutCastsClosesTheWindow)
{
    struct Case {
        QByteArray reply;
        std::vector<QString> messages;
    };
    const Case cases[] = {
        {"MS 524288 0 0 1 0 0 0 0 0\r\n", {"No cast data present inside the probe"}},
        {"MS 524288 0 0 1\r\n", {"No cast data present inside the probe"}},
        {"MS 1 2 3 4 -2 0\r\n", {"Invalid number of cast", "No cast data present inside the probe"}},
    };
    for (const Case &c : cases) {
        session.activate(411);
        session.reply("ER 000");
        take();
        session.reply(c.reply);
        const std::vector<UploadEffect> list = take();
        EXPECT_EQ(messagesIn(list), c.messages) << c.reply.constData();
        EXPECT_NE(find(list, Kind::CloseWindow), nullptr);
        EXPECT_TRUE(sendsIn(list).empty());
        // Closing resets the session, so the next case can activate again.
        session.windowClosed();
        const std::vector<UploadEffect> closing = take();
        EXPECT_TRUE(find(closing, Kind::TerminalActive)->on);
        EXPECT_EQ(sendsIn(closing), std::vector<QByteArray> {"VT\n"});
    }
}

TEST_F(UploadSessionTest, ProbeTypeWithoutTableSendsNothingUntilASupportedOne)
{
    // Probe type 0 has no sensor table: a message is shown, nothing is sent, and three buttons are
    // disabled.
    session.activate(0);
    std::vector<UploadEffect> list = take();
    EXPECT_EQ(messagesIn(list),
              std::vector<QString> {"Sensors ID logica code missing for current probe type"});
    EXPECT_TRUE(sendsIn(list).empty());
    int disabled = 0;
    for (const UploadEffect &e : list)
        disabled += e.kind == Kind::EnableButton && !e.on;
    EXPECT_EQ(disabled, 3);

    // A later activation with a supported type works normally, so the refusal does not leave the
    // session stuck.
    session.activate(431);
    list = take();
    bool stopOn = false, directoryOn = false;
    for (const UploadEffect &e : list) {
        stopOn = stopOn || (e.kind == Kind::EnableButton && e.button == UploadButton::Stop && e.on);
        directoryOn = directoryOn || (e.kind == Kind::EnableControls && e.on);
    }
    EXPECT_TRUE(stopOn);
    EXPECT_TRUE(directoryOn);
    EXPECT_EQ(sendsIn(list).size(), 1u);
}

TEST_F(UploadSessionTest, ThreeTimeoutsRepeatTheCommandAndTheFourthShowsTheState)
{
    session.activate(411);
    session.reply("ER 000");
    take();
    // Each of the first three time-outs resends the pending command unchanged.
    for (int i = 0; i < 3; ++i) {
        session.timeout();
        EXPECT_EQ(sends(), std::vector<QByteArray> {"MS\n"});
    }
    // The fourth time-out sends nothing and shows the error box instead.
    session.timeout();
    const std::vector<UploadEffect> list = take();
    EXPECT_TRUE(sendsIn(list).empty());
    EXPECT_EQ(messagesIn(list), std::vector<QString> {"Timeout error! Code: 3"});
    EXPECT_EQ(find(list, Kind::ShowMessage)->message.title, "Error");
    // The listing gave up: Upload becomes usable.
    EXPECT_TRUE(find(list, Kind::EnableButton)->on);
    // A late reply still moves the dialogue on and clears the count.
    session.reply("MS 1 1 1 1 1 1 1 1 1\r\n");
    // A fifth field of 1 means one cast, so the late status reply starts the listing.
    EXPECT_EQ(sends(), std::vector<QByteArray> {"CS 1\n"});
    // The time-out count restarted with the new command, so this time-out resends "CS 1" instead
    // of showing the box.
    session.timeout();
    EXPECT_EQ(sends(), std::vector<QByteArray> {"CS 1\n"});
}

TEST_F(UploadSessionTest, UploadRefusesBadDirectoryOrEmptySelection)
{
    listed(3);
    // A directory that does not exist and an empty path produce the same message.
    session.upload(dir.filePath("missing"), {1});
    EXPECT_EQ(messagesIn(take()), std::vector<QString> {"Invalid directory"});
    session.upload(QString(), {1});
    EXPECT_EQ(messagesIn(take()), std::vector<QString> {"Invalid directory"});
    // With no cast selected the upload is refused even though the directory is valid.
    session.upload(dir.path(), {});
    std::vector<UploadEffect> list = take();
    EXPECT_EQ(messagesIn(list), std::vector<QString> {"Must select at least one cast before uploading"});
    EXPECT_EQ(find(list, Kind::ShowMessage)->message.icon, MessageIcon::Exclamation);
}

TEST_F(UploadSessionTest, PickedCastsAreUploadedInListOrderAfterAPause)
{
    listed(5);
    // The selection {2, 5} is uploaded in list order. Nothing is sent until the 1000 ms pause
    // ends, and the controls are disabled for the duration.
    session.upload(dir.path(), {2, 5});
    std::vector<UploadEffect> list = take();
    EXPECT_EQ(find(list, Kind::StartPause)->millis, std::chrono::milliseconds(1000));
    EXPECT_TRUE(sendsIn(list).empty());
    // The label shows the size of the selection, not the number of casts listed.
    EXPECT_EQ(lastLabel(list, UploadLabel::CastsToTransfer), "2");
    EXPECT_FALSE(find(list, Kind::EnableControls)->on);

    session.pauseElapsed();
    EXPECT_EQ(sends(), std::vector<QByteArray> {"CS 2\n"});
    session.reply("CS 2 3 01-01-2024 08:00:00 \r\n");
    list = take();
    EXPECT_EQ(sendsIn(list), std::vector<QByteArray> {"SS\n"});
    // Unlike the listing matchers, the third field is false here.
    EXPECT_EQ(find(list, Kind::ArmMatcher)->matcher, (MatcherArming {"SS", "\r\n", false, 37}));
    EXPECT_EQ(find(list, Kind::ProgressRange)->maximum, 3);
    session.reply(" 0 1 2");
    list = take();
    EXPECT_EQ(find(list, Kind::Caption)->text, "Upload Cast: CAST0002.txt");
    EXPECT_EQ(find(list, Kind::FileOpened)->text, path(2));
    // The first dataset request for a cast carries 0 as its second number; a resumed request
    // carries the next wanted ordinal instead.
    EXPECT_EQ(sendsIn(list), std::vector<QByteArray> {"CD 2 0\n"});
    EXPECT_EQ(find(list, Kind::ArmMatcher)->matcher, (MatcherArming {"CD", "\n", false, 37}));

    session.reply(datasetReply(1, datasetText(2, 1)));
    list = take();
    EXPECT_TRUE(sendsIn(list).empty());
    EXPECT_EQ(lastLabel(list, UploadLabel::Processed), "1");
    EXPECT_EQ(lastLabel(list, UploadLabel::ToProcess), "2");
    EXPECT_EQ(find(list, Kind::ProgressValue)->number, 1);
    EXPECT_NE(find(list, Kind::ArmMatcher), nullptr);
    lines(2, 2, 3);
    list = take();
    // The quiet spell after the last line is the pause before the next cast.
    EXPECT_NE(find(list, Kind::StartPause), nullptr);
    EXPECT_EQ(contents(path(2)), fileOf(2, {1, 2, 3}, true));

    // The result for cast 2 arrives only here, after its quiet spell, together with the sends that
    // start cast 5.
    castStarts(5, 2);
    list = take();
    EXPECT_EQ(lastLabel(list, UploadLabel::CastsTransferred), "1");
    EXPECT_EQ(resultsIn(list), (std::vector<CastResult> {{2, CastOutcome::Completed, 3, 3, path(2), {}}}));
    EXPECT_EQ(sendsIn(list), (std::vector<QByteArray> {"CS 5\n", "SS\n", "CD 5 0\n"}));
    lastLines(5, 1, 2);
    list = take();
    EXPECT_EQ(messagesIn(list), std::vector<QString> {"Upload completed"});
    EXPECT_EQ(find(list, Kind::ShowMessage)->message.title, "Info");
    EXPECT_TRUE(find(list, Kind::EnableControls)->on);
    // At the end of the upload the Processed label is reset to 0.
    EXPECT_EQ(lastLabel(list, UploadLabel::Processed), "0");
    EXPECT_TRUE(sendsIn(list).empty());
    EXPECT_EQ(contents(path(5)), fileOf(5, {1, 2}, true));
    // Only the two selected casts produce files.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), (QStringList {"CAST0002.txt", "CAST0005.txt"}));
}

TEST_F(UploadSessionTest, BadThirdLineIsResumedAtThree)
{
    listed(1);
    session.upload(dir.path(), {1});
    castStarts(1, 4);
    lines(1, 1, 2);
    take();
    session.reply(datasetReply(3, datasetText(1, 3), 1));
    std::vector<UploadEffect> list = take();
    EXPECT_EQ(sendsIn(list).back(), "SO\n");
    EXPECT_EQ(find(list, Kind::ArmMatcher)->matcher, (MatcherArming {"ER", "000", true, 37}));
    // Lines still on their way before the probe stops are skipped by the matcher.
    session.reply("\r\nER 000");
    EXPECT_EQ(sends(), std::vector<QByteArray> {"CD 1 3\n"});
    lastLines(1, 3, 4);
    EXPECT_EQ(messagesIn(take()), std::vector<QString> {"Upload completed"});
    EXPECT_EQ(contents(path(1)), fileOf(1, {1, 2, 3, 4}, true));
    // One re-request is counted for the whole upload.
    EXPECT_EQ(session.datasetRetries(), 1);
}

TEST_F(UploadSessionTest, LineOutOfTurnIsTakenForABadOne)
{
    listed(1);
    session.upload(dir.path(), {1});
    castStarts(1, 4);
    lines(1, 1, 1);
    take();
    // Ordinal 3 after ordinal 1 is treated as a bad line, and the request resumes at 2.
    lines(1, 3, 3); // line 2 was lost on the way
    EXPECT_EQ(sends(), std::vector<QByteArray> {"SO\n"});
    session.reply("ER 000");
    EXPECT_EQ(sends(), std::vector<QByteArray> {"CD 1 2\n"});
    lines(1, 2, 4);
    // The three lines after the resume complete the file; no quiet spell is needed for the content
    // to match.
    EXPECT_EQ(contents(path(1)), fileOf(1, {1, 2, 3, 4}, true));
}

TEST_F(UploadSessionTest, EachCastHasARetryBudgetOfThreeAndTheFourthBadLineAbandonsIt)
{
    listed(3);
    session.upload(dir.path(), {1, 2, 3});
    // A bad line: a corrupted checksum, followed by the ER prompt that ends the stop and triggers
    // the re-request.
    const auto badLine = [&](int cast, int ordinal) {
        session.reply(datasetReply(ordinal, datasetText(cast, ordinal), 1));
        session.reply("ER 000");
    };
    // Cast 1 spends its whole budget and still completes.
    castStarts(1, 2);
    // Three bad lines use up cast 1's whole budget, yet the cast still completes.
    for (int i = 0; i < 3; ++i)
        badLine(1, 1);
    lastLines(1, 1, 2);
    // Cast 2 has three re-requests of its own; the fourth bad line abandons it.
    castStarts(2, 3);
    lines(2, 1, 1);
    // Cast 2 starts with a fresh budget of three, so these three bad lines are all re-requested.
    for (int i = 0; i < 3; ++i)
        badLine(2, 2);
    take();
    // The fourth bad line abandons cast 2.
    badLine(2, 2);
    std::vector<UploadEffect> list = take();
    // The note names the cast, its native file path, and the lines written against the count
    // announced.
    const QString note = "Cast 2, file " + QDir::toNativeSeparators(path(2)) + ": 1 of 3 datasets written";
    EXPECT_EQ(messagesIn(list), std::vector<QString> {"Error uploading dataset\n" + note});
    EXPECT_EQ(lastLabel(list, UploadLabel::CastsWithError), "1");
    // The file is closed and the pause for cast 3 starts, so the upload carries on after the
    // abandoned cast.
    EXPECT_NE(find(list, Kind::StartPause), nullptr);
    EXPECT_EQ(find(list, Kind::FileClosed)->text, path(2));
    ASSERT_EQ(resultsIn(list).size(), 1u);
    EXPECT_EQ(castResultText(resultsIn(list)[0]), "partial: 1 of 3 datasets");
    EXPECT_EQ(contents(path(2)), fileOf(2, {1}, false));
    // Cast 3 follows, and the upload ends with errors.
    castStarts(3, 1);
    lastLines(3, 1, 1);
    list = take();
    EXPECT_EQ(messagesIn(list), std::vector<QString> {"Upload completed with errors"});
    EXPECT_EQ(find(list, Kind::ShowMessage)->message.icon, MessageIcon::Exclamation);
    // Casts 1 and 3 are counted; the abandoned cast 2 is not.
    EXPECT_EQ(session.castsTransferred(), 2);
    EXPECT_EQ(contents(path(1)), fileOf(1, {1, 2}, true));
    EXPECT_EQ(contents(path(3)), fileOf(3, {1}, true));
}

TEST_F(UploadSessionTest, AbandoningTheLastCastEndsWithErrorsAndNoRequest)
{
    listed(1);
    session.upload(dir.path(), {1});
    castStarts(1, 2);
    take();
    for (int i = 0; i < 4; ++i) {
        session.reply(datasetReply(1, datasetText(1, 1), 1));
        session.reply("ER 000");
    }
    const std::vector<UploadEffect> list = take();
    EXPECT_EQ(messagesIn(list).back(), "Upload completed with errors");
    EXPECT_EQ(sendsIn(list).back(), "SO\n");
    // No pause is started because no cast remains, and SO is the last thing sent.
    EXPECT_EQ(find(list, Kind::StartPause), nullptr);
    EXPECT_EQ(session.castsWithError(), 1);
}

TEST_F(UploadSessionTest, StalledStreamIsResynchronised)
{
    listed(1);
    session.upload(dir.path(), {1});
    castStarts(1, 3);
    lines(1, 1, 1);
    take();
    // A time-out while lines are arriving stops the probe and enters Resync.
    session.timeout();
    EXPECT_EQ(sends(), std::vector<QByteArray> {"SO\n"});
    EXPECT_EQ(session.state(), UploadState::Resync);
    // In Resync a further time-out resends SO instead of counting toward the error box.
    session.timeout();
    EXPECT_EQ(sends(), std::vector<QByteArray> {"SO\n"});
    // The ER prompt ends Resync, and the request resumes after the one line already written.
    session.reply("ER 000");
    EXPECT_EQ(sends(), std::vector<QByteArray> {"CD 1 2\n"});
}

TEST_F(UploadSessionTest, StopLeavesAClosedPartialFileAndAFreshUploadCountsFromZero)
{
    listed(2);
    session.upload(dir.path(), {1, 2});
    castStarts(1, 4);
    lines(1, 1, 2);
    take();
    // Stop sends SO, re-enables the controls and closes the file, which keeps the two lines with a
    // trailing break.
    session.stop();
    std::vector<UploadEffect> list = take();
    EXPECT_EQ(sendsIn(list), std::vector<QByteArray> {"SO\n"});
    EXPECT_TRUE(find(list, Kind::EnableControls)->on);
    EXPECT_FALSE(session.fileOpen());
    EXPECT_EQ(contents(path(1)), fileOf(1, {1, 2}, false));
    // The ER that answers the stop causes no resume request, because no upload is running.
    session.reply("ER 000");
    EXPECT_TRUE(sends().empty());

    // A fresh upload resets the transferred count to 0 and the to-transfer count to the new
    // selection size.
    session.upload(dir.path(), {2});
    list = take();
    EXPECT_EQ(lastLabel(list, UploadLabel::CastsTransferred), "0");
    EXPECT_EQ(lastLabel(list, UploadLabel::CastsToTransfer), "1");
}

TEST_F(UploadSessionTest, StopOrCloseDuringThePauseCancelsTheRequest)
{
    listed(2);
    session.upload(dir.path(), {1});
    take();
    // Closing during the pause cancels it, stops the probe with SO and asks for the window to
    // close.
    session.closeButton();
    std::vector<UploadEffect> list = take();
    EXPECT_NE(find(list, Kind::CancelPause), nullptr);
    EXPECT_EQ(sendsIn(list), std::vector<QByteArray> {"SO\n"});
    EXPECT_NE(find(list, Kind::CloseWindow), nullptr);
    // A pause timer that fires late finds nothing pending and sends no cast request.
    session.pauseElapsed();
    EXPECT_TRUE(sends().empty());
    // Closing the window hands the terminal back with VT and releases the link.
    session.windowClosed();
    list = take();
    EXPECT_TRUE(find(list, Kind::TerminalActive)->on);
    EXPECT_EQ(sendsIn(list), std::vector<QByteArray> {"VT\n"});
    // The prompt is not waited for: nothing is left armed to strike after the window has gone.
    EXPECT_EQ(find(list, Kind::ArmMatcher), nullptr);
    EXPECT_EQ(find(list, Kind::StartTimer), nullptr);
    EXPECT_NE(find(list, Kind::LinkReleased), nullptr);
    for (int i = 0; i < 5; ++i)
        session.timeout();
    EXPECT_TRUE(take().empty() || messagesIn(effects).empty());
}

TEST_F(UploadSessionTest, TitleBarCloseMidTransferStopsAndHandsTheTerminalBack)
{
    listed(1);
    session.upload(dir.path(), {1});
    castStarts(1, 4);
    lines(1, 1, 1);
    take();
    session.windowClosed();
    const std::vector<UploadEffect> list = take();
    // SO is sent before VT, so the probe stops streaming before the terminal is handed back.
    EXPECT_EQ(sendsIn(list), (std::vector<QByteArray> {"SO\n", "VT\n"}));
    EXPECT_TRUE(find(list, Kind::TerminalActive)->on);
    EXPECT_FALSE(session.fileOpen());
}

TEST_F(UploadSessionTest, CastInformationThatIsNoCountIsAskedAgainThenAbandoned)
{
    listed(2);
    session.upload(dir.path(), {1, 2});
    // Three unusable cast replies: no count field, a count that is not a number, and a negative
    // count. Each starts another pause to re-ask, with no send in the same step.
    for (const QByteArray &bad :
         {QByteArray("CS 1\r\n"), QByteArray("CS 1 x12 a b\r\n"), QByteArray("CS 1 -4 a b\r\n")}) {
        session.pauseElapsed();
        take();
        session.reply(bad);
        const std::vector<UploadEffect> list = take();
        EXPECT_NE(find(list, Kind::StartPause), nullptr) << bad.constData();
        EXPECT_TRUE(sendsIn(list).empty());
    }
    // The fourth request for cast 1.
    session.pauseElapsed();
    EXPECT_EQ(sends(), std::vector<QByteArray> {"CS 1\n"});
    // A count larger than 2147483647 is the fourth bad reply. Cast 1 is abandoned before any file
    // is opened, hence "no file".
    session.reply("CS 1 99999999999 a b\r\n");
    const std::vector<UploadEffect> list = take();
    EXPECT_EQ(messagesIn(list), std::vector<QString> {"Error uploading dataset\nCast 1, no file"});
    EXPECT_EQ(session.castsWithError(), 1);
    // The next cast gets its own four requests, and a count word of any length.
    session.pauseElapsed();
    EXPECT_EQ(sends(), std::vector<QByteArray> {"CS 2\n"});
    // Leading zeros are accepted: the count word parses as 2 and the session moves on to the
    // sensor request.
    session.reply("CS 2 000000000002 a b\r\n");
    EXPECT_EQ(sends(), std::vector<QByteArray> {"SS\n"});
}

TEST_F(UploadSessionTest, CastOfNoDatasetsIsAHeaderOnlyFile)
{
    // Choosing a file sets the directory to the file's folder. The chosen file name then becomes
    // the prefix of each cast file, as the check on "data.txt0001.txt" below shows.
    session.directoryChosen(dir.filePath("data.txt"));
    EXPECT_EQ(find(take(), Kind::DirectoryText)->text, dir.path());
    listed(1);
    session.upload(dir.path(), {1});
    // With zero datasets and an empty sensor reply, only CS and SS are sent. No CD request is
    // made, and the upload completes at once.
    castStarts(1, 0, "");
    const std::vector<UploadEffect> list = take();
    EXPECT_EQ(messagesIn(list), std::vector<QString> {"Upload completed"});
    EXPECT_EQ(sendsIn(list), (std::vector<QByteArray> {"CS 1\n", "SS\n"}));
    EXPECT_EQ(contents(dir.filePath("data.txt0001.txt")), "      Date       Time\r\n");
}

TEST_F(UploadSessionTest, CreationFailureEndsTheUpload)
{
    listed(1);
    session.upload(dir.path(), {1});
    session.pauseElapsed();
    session.reply("CS 1 2 a b\r\n");
    // A directory with the cast file's name makes creating the file fail.
    ASSERT_TRUE(QDir(dir.path()).mkdir("CAST0001.txt")); // a directory in the file's place
    take();
    session.reply(" 0");
    const std::vector<UploadEffect> list = take();
    const std::vector<QString> shown = messagesIn(list);
    ASSERT_EQ(shown.size(), 2u);
    // The design's text, then the file and the system's reason; then the summary.
    EXPECT_TRUE(shown[0].startsWith("Creation file failed!\n" + QDir::toNativeSeparators(path(1)) + ": "));
    // This compares the length with the non-native path, which works because converting separators
    // swaps characters one for one. The message must be longer than its prefix, so the system's
    // reason is not empty.
    EXPECT_GT(shown[0].size(), ("Creation file failed!\n" + path(1) + ": ").size());
    EXPECT_EQ(shown[1], "Upload completed with errors");
    EXPECT_EQ(lastLabel(list, UploadLabel::CastsWithError), "1");
    EXPECT_EQ(castResultText(resultsIn(list).at(0)), "failed");
    EXPECT_TRUE(find(list, Kind::EnableControls)->on);
    // No dataset request is sent for a cast whose file could not be created.
    EXPECT_TRUE(sendsIn(list).empty());
}

// A medium that fills up mid-cast is made with a file-size limit, which only
// POSIX systems offer.
#ifdef Q_OS_UNIX
TEST_F(UploadSessionTest, FailedWriteStopsTheProbeAndIsNeverCompleted)
{
    listed(2);
    session.upload(dir.path(), {1, 2});
    castStarts(1, 10);
    take();
    // Room for the header and a little more: the medium fills up mid-cast.
    rlimit old {};
    ::getrlimit(RLIMIT_FSIZE, &old);
    // With SIGXFSZ ignored, exceeding the limit makes the write fail instead of killing the test
    // process.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = old;
    // Each dataset line is 27 bytes plus a 2-byte break, so header + 60 bytes fits two lines and
    // the write of the third one fails.
    small.rlim_cur = Header.size() + 60;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    lines(1, 1, 4);
    ::setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);

    std::vector<UploadEffect> list = take();
    const std::vector<QByteArray> sent = sendsIn(list);
    ASSERT_FALSE(sent.empty());
    EXPECT_EQ(sent.front(), "SO\n");
    const std::vector<QString> shown = messagesIn(list);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_TRUE(shown[0].startsWith("Error uploading dataset\nCast 1, file " + QDir::toNativeSeparators(path(1))
                                    + ": "))
        << shown[0].toStdString();
    EXPECT_TRUE(shown[0].contains("\n" + QDir::toNativeSeparators(path(1)) + ": ")) << "the system's reason";
    EXPECT_EQ(session.castsWithError(), 1);
    // A write failure makes the cast Partial, and the pause for cast 2 follows, so the upload
    // continues.
    EXPECT_EQ(resultsIn(list).at(0).outcome, CastOutcome::Partial);
    EXPECT_NE(find(list, Kind::StartPause), nullptr);
    castStarts(2, 1);
    lastLines(2, 1, 1);
    EXPECT_EQ(messagesIn(take()), std::vector<QString> {"Upload completed with errors"});
}
#endif

TEST_F(UploadSessionTest, VanishedPortEndsTheUploadAtOnce)
{
    listed(1);
    session.upload(dir.path(), {1});
    castStarts(1, 4);
    lines(1, 1, 2);
    take();
    // When the port disappears nothing is sent. The timer, the matcher and the link are all
    // released in the same step.
    session.portVanished();
    std::vector<UploadEffect> list = take();
    EXPECT_TRUE(sendsIn(list).empty());
    // One message, naming the partial file.
    EXPECT_EQ(messagesIn(list), std::vector<QString> {"The port was lost: the upload has stopped.\nCast 1, file "
                                                      + QDir::toNativeSeparators(path(1))
                                                      + ": 2 of 4 datasets written"});
    EXPECT_EQ(castResultText(resultsIn(list).at(0)), "partial: 2 of 4 datasets");
    EXPECT_NE(find(list, Kind::StopTimer), nullptr);
    EXPECT_NE(find(list, Kind::DisarmMatcher), nullptr);
    EXPECT_NE(find(list, Kind::LinkReleased), nullptr);
    // Upload and "..." wait for the port.
    EXPECT_FALSE(find(list, Kind::EnableControls)->on);
    EXPECT_EQ(contents(path(1)), fileOf(1, {1, 2}, false));
    // Nothing more is written, armed or shown: not on time-outs, Stop, Upload or closing.
    for (int i = 0; i < 5; ++i)
        session.timeout();
    session.stop();
    session.upload(dir.path(), {1});
    session.closeButton();
    session.windowClosed();
    list = take();
    EXPECT_TRUE(sendsIn(list).empty());
    EXPECT_TRUE(messagesIn(list).empty());
    EXPECT_EQ(find(list, Kind::ArmMatcher), nullptr);
    EXPECT_EQ(find(list, Kind::StartTimer), nullptr);

    // With the port back, the next showing works as ever.
    session.portReopened();
    listed(1);
    session.upload(dir.path(), {1});
    // CAST0001.txt is already on disk from the interrupted upload, so the replace question must be
    // answered before the pause starts.
    session.answered(UploadQuestion::ReplaceFile, MessageAnswer::Yes);
    session.pauseElapsed();
    EXPECT_EQ(sends(), std::vector<QByteArray> {"CS 1\n"});
}

TEST_F(UploadSessionTest, TimeOutCountStartsAfreshAtActivationAndOnEveryNewCommand)
{
    // Counts the sends that have accumulated, then triggers time-outs until a message box appears.
    // The limit of 10 ends the loop if no box ever comes.
    const auto sendsUntilTheBox = [&] {
        int count = int(sends().size());
        for (bool box = false; !box && count < 10;) {
            session.timeout();
            const std::vector<UploadEffect> list = take();
            count += int(sendsIn(list).size());
            box = !messagesIn(list).empty();
        }
        return count;
    };
    // A silent probe: four status requests, then the box.
    session.activate(411);
    // One send at activation plus three resends gives four before the box.
    EXPECT_EQ(sendsUntilTheBox(), 4);
    session.windowClosed();
    take();
    // The next showing gets four sends of its own.
    session.activate(411);
    EXPECT_EQ(sendsUntilTheBox(), 4);
    // Two time-outs, then a reply: the next command has its own four sends.
    session.activate(411);
    session.timeout();
    session.timeout();
    take();
    // The ER reply starts the MS command, whose count begins at zero even after the two time-outs
    // before it.
    session.reply("ER 000");
    EXPECT_EQ(sendsUntilTheBox(), 4);
}

TEST_F(UploadSessionTest, ExistingFilesAreReplacedOnlyAfterTheQuestion)
{
    struct Case {
        const char *name;
        std::vector<MessageAnswer> answers;
        std::size_t questions;
        std::vector<QByteArray> castsUploaded;
    };
    const Case cases[] = {
        {"replace, skip, replace", {MessageAnswer::Yes, MessageAnswer::No, MessageAnswer::Yes}, 3, {"CS 1\n", "CS 3\n"}},
        {"replace all", {MessageAnswer::YesToAll}, 1, {"CS 1\n", "CS 2\n", "CS 3\n"}},
        {"cancel", {MessageAnswer::Yes, MessageAnswer::Cancel}, 2, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Every cast file exists before each case, so each cast would raise a question.
        for (int cast = 1; cast <= 3; ++cast) {
            QFile old(path(cast));
            ASSERT_TRUE(old.open(QIODevice::WriteOnly));
            old.write("older cast");
        }
        listed(3);
        session.upload(dir.path(), {1, 2, 3});
        std::size_t asked = 0;
        std::vector<QByteArray> uploaded;
        for (const MessageAnswer answer : c.answers) {
            const std::vector<UploadEffect> list = take();
            const UploadEffect *question = find(list, Kind::Ask);
            ASSERT_NE(question, nullptr);
            ++asked;
            EXPECT_EQ(question->message.buttons, MessageButtons::ReplaceSkipAllCancel);
            // Questions follow selection order, so the n-th question names cast n's file.
            EXPECT_TRUE(question->message.text.contains(QDir::toNativeSeparators(path(int(asked)))));
            // While a question is open no pause starts and no file is touched.
            EXPECT_EQ(find(list, Kind::StartPause), nullptr) << "nothing starts before the answer";
            for (int cast = 1; cast <= 3; ++cast)
                EXPECT_EQ(contents(path(cast)), "older cast");
            session.answered(UploadQuestion::ReplaceFile, answer);
        }
        EXPECT_EQ(asked, c.questions);
        EXPECT_EQ(find(effects, Kind::Ask), nullptr);
        // Walk the upload through, one line per cast.
        session.pauseElapsed();
        // Follows each "CS n" request with a one-dataset cast, until nothing is sent or the upload
        // ends.
        for (std::vector<QByteArray> sent = sends(); !sent.empty() && session.uploading(); sent = sends()) {
            uploaded.push_back(sent[0]);
            // "CS 3\n".mid(3) is "3\n", which trims to "3" and parses as 3.
            const int cast = sent[0].mid(3).trimmed().toInt();
            session.reply("CS " + QByteArray::number(cast) + " 1 a b\r\n");
            session.reply(" 0 1 2");
            take();
            lastLines(cast, 1, 1);
        }
        EXPECT_EQ(uploaded, c.castsUploaded);
        for (int cast = 1; cast <= 3; ++cast) {
            // The count is 0 or 1, converted to bool.
            const bool replaced = std::count(uploaded.begin(), uploaded.end(),
                                             "CS " + QByteArray::number(cast) + "\n");
            EXPECT_EQ(contents(path(cast)), replaced ? fileOf(cast, {1}, true) : QByteArray("older cast"));
        }
        // Closing resets the session before the next case rewrites the files.
        session.windowClosed();
        take();
    }
}

TEST_F(UploadSessionTest, CloseOrEscDuringAnUploadAsksAndTheUploadGoesOnMeanwhile)
{
    listed(1);
    session.upload(dir.path(), {1});
    castStarts(1, 4);
    lines(1, 1, 1);
    take();
    // During an upload, a close request raises a question naming the current cast and file, and
    // sends nothing yet.
    session.closeRequested(false);
    std::vector<UploadEffect> list = take();
    ASSERT_NE(find(list, Kind::Ask), nullptr);
    EXPECT_TRUE(find(list, Kind::Ask)->message.text.contains("Cast 1, file "));
    EXPECT_TRUE(sendsIn(list).empty());
    // The question is open: lines keep coming and are written.
    lines(1, 2, 2);
    // Answering No leaves the upload running, with nothing sent and no close.
    session.answered(UploadQuestion::StopAndClose, MessageAnswer::No);
    list = take();
    EXPECT_TRUE(sendsIn(list).empty());
    EXPECT_EQ(find(list, Kind::CloseWindow), nullptr);
    session.closeRequested(true);
    take();
    // Answering Yes stops the probe, reports the cast as partial with its two lines, and closes
    // the window.
    session.answered(UploadQuestion::StopAndClose, MessageAnswer::Yes);
    list = take();
    EXPECT_EQ(sendsIn(list), std::vector<QByteArray> {"SO\n"});
    EXPECT_NE(find(list, Kind::CloseWindow), nullptr);
    EXPECT_EQ(castResultText(resultsIn(list).at(0)), "partial: 2 of 4 datasets");
    EXPECT_EQ(contents(path(1)), fileOf(1, {1, 2}, false));
    // With no upload running, Esc closes at once.
    session.windowClosed();
    listed(1);
    // With no upload running, the close request closes the window without asking.
    session.closeRequested(false);
    list = take();
    EXPECT_EQ(find(list, Kind::Ask), nullptr);
    EXPECT_NE(find(list, Kind::CloseWindow), nullptr);
}

TEST_F(UploadSessionTest, ListingEndsAtTheFirstUnusedPlaceWhateverTheCountSays)
{
    session.activate(427);
    session.reply("ER 000");
    // The memory status announces 2147483647 casts.
    session.reply("MS 524288 100 0 1 2147483647 0 0 0 0\r\n");
    session.reply("CS 1 4 01-01-2024 08:00:00 \r\n");
    session.reply("CS 2 0 01-01-2024 09:00:00 \r\n"); // a cast with no datasets is still a cast
    take();
    // A cast reply without date and time ends the listing: nothing is requested or listed, and
    // Upload becomes available despite the announced count.
    session.reply("CS 3 0\r\n");
    const std::vector<UploadEffect> list = take();
    EXPECT_TRUE(sendsIn(list).empty());
    EXPECT_EQ(find(list, Kind::ListAppend), nullptr);
    EXPECT_TRUE(find(list, Kind::EnableButton)->on);
}

TEST_F(UploadSessionTest, UploadSilencesAListingReplyStillOnItsWay)
{
    session.activate(427);
    session.reply("ER 000");
    session.reply("MS 1 1 1 1 5 1 1 1 1\r\n");
    session.reply("CS 1 4 a b \r\n");
    take();
    // Uploading while listing replies are still expected (only 1 of 5 casts answered) disarms the
    // listing matcher.
    session.upload(dir.path(), {1});
    const std::vector<UploadEffect> list = take();
    const auto disarm = std::find_if(list.begin(), list.end(), [](const UploadEffect &e) {
        return e.kind == Kind::DisarmMatcher;
    });
    const auto pause = std::find_if(list.begin(), list.end(), [](const UploadEffect &e) {
        return e.kind == Kind::StartPause;
    });
    ASSERT_NE(disarm, list.end());
    // The disarm comes before the pause, so a late listing reply cannot be read as part of the
    // upload.
    EXPECT_LT(disarm, pause);
}

TEST_F(UploadSessionTest, DatasetsBeyondTheAnnouncedCountAreAnErrorOfTheCast)
{
    listed(2);
    session.upload(dir.path(), {1, 2});
    castStarts(1, 2);
    lines(1, 1, 2);
    take();
    // A third line when only 2 were announced stops the probe and makes the cast Partial.
    lines(1, 3, 3); // the probe goes on past what it announced
    std::vector<UploadEffect> list = take();
    EXPECT_EQ(sendsIn(list), std::vector<QByteArray> {"SO\n"});
    ASSERT_EQ(messagesIn(list).size(), 1u);
    EXPECT_TRUE(messagesIn(list)[0].startsWith("Error uploading dataset\n"));
    EXPECT_TRUE(messagesIn(list)[0].contains("more datasets than the 2 it announced"));
    EXPECT_EQ(resultsIn(list).at(0).outcome, CastOutcome::Partial);
    EXPECT_EQ(session.castsWithError(), 1);
    // The two announced lines form a complete file with no trailing break.
    EXPECT_EQ(contents(path(1)), fileOf(1, {1, 2}, true));
    castStarts(2, 1);
    lastLines(2, 1, 1);
    EXPECT_EQ(messagesIn(take()), std::vector<QString> {"Upload completed with errors"});
}

TEST_F(UploadSessionTest, AProbeNumberingItsOwnWayIsCheckedByChecksumAlone)
{
    // Unlike datasetReply, this always produces a correct checksum, so only the ordinal can be
    // off.
    const auto numbered = [](int number, const QByteArray &text) {
        QByteArray framed = "CD" + QByteArray::number(number).rightJustified(5, '0') + text;
        unsigned char sum = 0;
        for (const char c : framed)
            sum ^= static_cast<unsigned char>(c);
        return framed.mid(2) + QByteArray::number(sum).rightJustified(3, '0') + "\r";
    };
    listed(1);
    session.upload(dir.path(), {1});
    castStarts(1, 3);
    take();
    // Numbered from 0: only the number test fails, on the very first line.
    session.reply(numbered(0, datasetText(1, 1)));
    std::vector<UploadEffect> list = take();
    EXPECT_TRUE(sendsIn(list).empty());
    int notes = 0;
    for (const UploadEffect &e : list)
        notes += e.kind == Kind::TrafficNote;
    // Later lines are checked against the probe's own numbering, so ordinal 1 is accepted as the
    // second line.
    session.reply(numbered(1, datasetText(1, 2)));
    // A corrupted checksum still triggers SO under the probe's numbering.
    session.reply(datasetReply(2, datasetText(1, 3), 1)); // a bad checksum is still bad
    list = take();
    EXPECT_EQ(sendsIn(list), std::vector<QByteArray> {"SO\n"});
    session.reply("ER 000");
    session.reply(numbered(2, datasetText(1, 3)));
    session.pauseElapsed();
    for (const UploadEffect &e : take())
        notes += e.kind == Kind::TrafficNote;
    // Only the first line of the probe's numbering raises a note.
    EXPECT_EQ(notes, 1);
    EXPECT_EQ(contents(path(1)), fileOf(1, {1, 2, 3}, true));
    EXPECT_EQ(session.castsTransferred(), 1);
}

TEST_F(UploadSessionTest, ALostFirstLineIsReRequestedNotTakenForTheProbesNumbering)
{
    listed(1);
    session.upload(dir.path(), {1});
    castStarts(1, 2);
    take();
    lines(1, 2, 2); // line 1 was lost on the way
    EXPECT_EQ(sends(), std::vector<QByteArray> {"SO\n"});
    session.reply("ER 000");
    // Nothing was written, so the request resumes at ordinal 1.
    EXPECT_EQ(sends(), std::vector<QByteArray> {"CD 1 1\n"});
    lastLines(1, 1, 2);
    EXPECT_EQ(contents(path(1)), fileOf(1, {1, 2}, true));
}
