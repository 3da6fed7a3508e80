// Job 20 against the simulated probe: the decision from "CodeReference.txt",
// the entry into upgrade mode up to the password prompt, and what the hint
// then shows and sends.
#include "ProbeJobFixture.h"

#include "comms/LinkOwner.h"
#include "probe/CodeReference.h"
#include "probe/UpgradeHint.h"

#include <probesim/FirmwareUpgrade.h>

#include "transfer/AsciiSender.h"

#include <QFile>
#include <QSignalSpy>
#include <QTest>

namespace olvex::probe::tests {

namespace {

using Strings = std::vector<std::string>;
using testsupport::contains;
using testsupport::endActions;
using testsupport::joined;
using testsupport::Texts;

// The upgrade job also starts the traffic log upgrade.log, between disabling the upgrade command
// and showing standby.
const Texts StartActions {"setUpgradeCommandEnabled(false)", "startTrafficLog(upgrade.log)", "ShowStandBy",
                          "setProbeCommandsEnabled(false)", "setTerminalInputEnabled(false)"};

// A fixed reference line for probe type 427 with hardware 8.0. Only the fourth field (file
// revision) and the tenth (threshold) vary. The later fields carry the password, application file
// name, codes and command that the hint test reads back.
QByteArray referenceLine(const QByteArray &fileRev, const QByteArray &threshold)
{
    return composeReferenceLine({"427", "8.0", "full.s19", fileRev, "87", "120", "4410", "KLMNRAX427", "fc",
                                 threshold, "app.s19", "33", "40", "1500", "fa"});
}

class UpgradePreparation : public ProbeJobTest {
protected:
    // Firmware 7.1 is below the usual file revision 8.0 and above the usual threshold 7.0. So, as
    // the version cases show, the job takes the application code (partial upgrade 1).
    void SetUp() override
    {
        ProbeJobTest::SetUp();
        upgrade = probesim::FirmwareUpgrade::install(simulator);
        probe.SetIdentified(1);
        probe.SetProbeType(427);
        probe.SetHwRevision(8.0);
        probe.SetFwVersionText("7.1");
        host.setUpgradeEnabled(true);
    }

    void writeReference(const QByteArray &contents)
    {
        // The log directory is also the job's data directory, so the reference file is read from
        // here.
        QFile file(logDirectory.filePath(CodeReferenceFileName));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(contents);
    }

    Texts preparedActions() const
    {
        // Like a failed run, except the hint is shown after the end actions.
        Texts expected = joined(StartActions, endActions(true, true));
        expected.push_back("showUpgradeHint");
        return expected;
    }

    std::shared_ptr<probesim::FirmwareUpgrade> upgrade;
};

} // namespace

TEST_F(UpgradePreparation, EndsAtThePasswordPromptWithTheHintFilled)
{
    // Here the line ends in CR LF; other tests write it without a line end, and both are accepted.
    writeReference(referenceLine("8.0", "7.0") + "\r\n");
    ASSERT_TRUE(runJob(ProbeJob::PrepareUpgrade));

    EXPECT_EQ(commandNames(), (Strings {"SERV", "FWUP"}));
    EXPECT_TRUE(messages.texts().empty());
    EXPECT_EQ(host.actions(), preparedActions());
    EXPECT_EQ(upgrade->stage(), probesim::FirmwareUpgrade::Stage::Password);
    // 7.1 lies between threshold 7.0 and file revision 8.0, hence the application code.
    EXPECT_EQ(probe.PartialUpgrade(), 1);

    const UpgradeHintTexts hint = upgradeHintTexts(probe);
    EXPECT_EQ(hint.password, "1) Type the password \"KLMNRAX427\"");
    EXPECT_EQ(hint.fileName, "Firmware file is app.s19");
    EXPECT_EQ(hint.xorCode, "33");
    EXPECT_EQ(hint.srecords, "40");
    EXPECT_EQ(hint.bytes, "1500");
    EXPECT_EQ(hint.upgradeCommand, "5) if codes agree, enter the command \"fa\"");

    QFile log(logDirectory.filePath("upgrade.log"));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QByteArray traffic = log.readAll();
    // The traffic log captured the probe's password prompt.
    EXPECT_TRUE(traffic.contains("PassWord")) << traffic.toStdString();
}

TEST_F(UpgradePreparation, ServiceAnsweredOnItsSecondTryGoesOn)
{
    writeReference(referenceLine("8.0", "7.0"));
    // Only the first SERV goes unanswered; the retry is answered and FWUP follows.
    simulator.silence("SERV", 1);
    ASSERT_TRUE(runJob(ProbeJob::PrepareUpgrade));

    EXPECT_EQ(commandNames(), (Strings {"SERV", "SERV", "FWUP"}));
    EXPECT_TRUE(messages.texts().empty());
    EXPECT_EQ(host.actions(), preparedActions());
}

struct SilenceCase {
    const char *name;
    const char *silenced;
    Strings commands;
};

class SilentProbe : public UpgradePreparation, public ::testing::WithParamInterface<SilenceCase> { };

TEST_P(SilentProbe, FailsWithoutHint)
{
    writeReference(referenceLine("8.0", "7.0"));
    // Silence for every request. SERV is tried twice, FWUP only once, and either way the window is
    // restored without a hint.
    simulator.silence(GetParam().silenced);
    ASSERT_TRUE(runJob(ProbeJob::PrepareUpgrade));

    EXPECT_EQ(commandNames(), GetParam().commands);
    const std::vector<Message> shown = messages.shown();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].text, JobFailed);
    EXPECT_EQ(shown[0].title, "Message Box");
    EXPECT_EQ(host.actions(), joined(StartActions, endActions(true, true)));
    EXPECT_FALSE(contains(host.actions(), "showUpgradeHint"));
}

INSTANTIATE_TEST_SUITE_P(Steps, SilentProbe,
                         ::testing::Values(SilenceCase {"Service", "SERV", {"SERV", "SERV"}},
                                           SilenceCase {"UpgradeEntry", "FWUP", {"SERV", "FWUP"}}),
                         [](const auto &testCase) { return std::string(testCase.param.name); });

struct VersionCase {
    const char *name;
    QByteArray probeVersion;
    QByteArray fileRev;
    QByteArray threshold;
    int partialUpgrade; // -1: no need to upgrade
};

class VersionDecision : public UpgradePreparation, public ::testing::WithParamInterface<VersionCase> { };

TEST_P(VersionDecision, ComparesInSinglePrecision)
{
    const VersionCase &decision = GetParam();
    probe.SetFwVersionText(decision.probeVersion);
    // Preset to 7 so that a run that decides on no upgrade can be seen to leave it untouched.
    probe.SetPartialUpgrade(7);
    writeReference(referenceLine(decision.fileRev, decision.threshold));
    ASSERT_TRUE(runJob(ProbeJob::PrepareUpgrade));

    // No need to upgrade: a warning only, with no command sent and no window action.
    if (decision.partialUpgrade < 0) {
        const std::vector<Message> shown = messages.shown();
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0].text,
                  "Your probe has firmware version " + QString::fromLatin1(decision.probeVersion)
                      + ".\n There is no need to upgrade ");
        EXPECT_EQ(shown[0].title, "Warning");
        EXPECT_EQ(shown[0].icon, MessageIcon::Warning);
        EXPECT_TRUE(commandNames().empty());
        EXPECT_TRUE(host.actions().empty());
        EXPECT_EQ(probe.PartialUpgrade(), 7);
    } else {
        EXPECT_TRUE(messages.texts().empty());
        EXPECT_EQ(probe.PartialUpgrade(), decision.partialUpgrade);
        EXPECT_EQ(host.actions(), preparedActions());
    }
}

// The cases show the rules. A probe at or above the file revision needs nothing, compared in
// single precision so 7.1000001 equals 7.1. A probe at or below the threshold takes the complete
// code (0), and one above it the application code (1).
INSTANTIATE_TEST_SUITE_P(
    Versions, VersionDecision,
    ::testing::Values(VersionCase {"Equal", "7.1", "7.1", "7.0", -1},
                      VersionCase {"EqualInSinglePrecision", "7.1", "7.1000001", "7.0", -1},
                      VersionCase {"Newer", "9.0", "8.0", "7.0", -1},
                      VersionCase {"AtThresholdTakesCompleteCode", "7.1", "8.0", "7.1", 0},
                      VersionCase {"AboveThresholdTakesApplicationCode", "7.1", "8.0", "7.0", 1},
                      VersionCase {"ThresholdCopiesFileRevision", "7.1", "7.2", "7.2", 0}),
    [](const auto &testCase) { return std::string(testCase.param.name); });

struct QuietEndCase {
    const char *name;
    std::optional<QByteArray> contents; // none: no file
    QString message;
};

class QuietEnd : public UpgradePreparation, public ::testing::WithParamInterface<QuietEndCase> { };

TEST_P(QuietEnd, TouchesNeitherProbeNorWindow)
{
    // A missing file and an empty file are separate cases with different messages.
    if (GetParam().contents)
        writeReference(*GetParam().contents);
    ASSERT_TRUE(runJob(ProbeJob::PrepareUpgrade));

    const std::vector<Message> shown = messages.shown();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].text, GetParam().message);
    EXPECT_EQ(shown[0].title, "Error");
    EXPECT_EQ(shown[0].icon, MessageIcon::Stop);
    // Each reference failure ends before any window action or probe command.
    EXPECT_TRUE(commandNames().empty());
    EXPECT_TRUE(host.actions().empty());
}

INSTANTIATE_TEST_SUITE_P(Reference, QuietEnd,
                         ::testing::Values(QuietEndCase {"Missing", std::nullopt,
                                                         "CodeReference.txt missing. Contact QUORVEL SRL"},
                                           QuietEndCase {"Unmatched", QByteArray(),
                                                         "Unidentified probe, contact Quorvel"},
                                           QuietEndCase {"Damaged", QByteArray("427\t8.0\tx\r\n"),
                                                         "Checksum error in CodeReference.txt"}),
                         [](const auto &testCase) { return std::string(testCase.param.name); });

struct FileCase {
    const char *name;
    int partialUpgrade;
    Strings present;
    std::optional<std::string> sent; // file name, when sent
    std::optional<QString> message;  // otherwise
};

// No fixture: only the file choice is checked, against a directory of its own.
class FirmwareFile : public ::testing::TestWithParam<FileCase> { };

TEST_P(FirmwareFile, IsSentOnlyWhenThere)
{
    QTemporaryDir directory;
    // Creates empty files with the listed names; only their presence matters.
    for (const std::string &name : GetParam().present) {
        QFile file(directory.filePath(QString::fromStdString(name)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    CURRENTPROBE probe;
    probe.SetFileName("full.s19");
    probe.SetPartialFileName("app.s19");
    probe.SetPartialUpgrade(static_cast<std::uint8_t>(GetParam().partialUpgrade));
    const auto choice =
        firmwareFileToSend(preparedUpgrade(probe), files::DataLocations::inOneDirectory(directory.path()));
    if (GetParam().sent) {
        ASSERT_TRUE(std::holds_alternative<QString>(choice));
        EXPECT_EQ(std::get<QString>(choice), directory.filePath(QString::fromStdString(*GetParam().sent)));
    } else {
        ASSERT_TRUE(std::holds_alternative<FirmwareFileMissing>(choice));
        EXPECT_EQ(std::get<FirmwareFileMissing>(choice).message, *GetParam().message);
    }
}

// The complete file is required in both modes, even when only the application file would be sent.
// The application file is also required when the partial upgrade is 1.
INSTANTIATE_TEST_SUITE_P(
    Choice, FirmwareFile,
    ::testing::Values(
        FileCase {"Complete", 0, {"full.s19"}, "full.s19", std::nullopt},
        FileCase {"Application", 1, {"full.s19", "app.s19"}, "app.s19", std::nullopt},
        FileCase {"CompleteMissing", 0, {}, std::nullopt, "Cannot find full.s19. Contact QUORVEL SRL"},
        FileCase {"CompleteMissingThoughApplicationThere",
                  1,
                  {"app.s19"},
                  std::nullopt,
                  "Cannot find full.s19. Contact QUORVEL SRL"},
        FileCase {
            "ApplicationMissing", 1, {"full.s19"}, std::nullopt, "Cannot find app.s19. Contact QUORVEL SRL"}),
    [](const auto &testCase) { return std::string(testCase.param.name); });

// The hint's codes against what the probe reports once the user has typed the
// password and "up" and the firmware file went through the text-file sender.
TEST_F(UpgradePreparation, SentFirmwareGivesTheReferenceCodes)
{
    // A small S-record file; the reference line carries its codes, worked
    // out by hand: 3 records, 40 bytes without line ends, XOR 26.
    const QByteArray firmware = "S00600004844521B\r\nS1050000AABB95\r\nS9030000FC\r\n";
    {
        QFile file(logDirectory.filePath("full.s19"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(firmware);
    }
    // Both halves of the line name full.s19 with the same codes. The threshold 8.0 is at or above
    // firmware 7.1, so the complete code is chosen.
    writeReference(composeReferenceLine({"427", "8.0", "full.s19", "8.0", "26", "3", "40", "KLMNRAX427", "fc",
                                         "8.0", "full.s19", "26", "3", "40", "fc"}));
    ASSERT_TRUE(runJob(ProbeJob::PrepareUpgrade));
    ASSERT_EQ(host.actions(), preparedActions());
    EXPECT_EQ(probe.PartialUpgrade(), 0);

    // What the user types in the terminal.
    port.write("KLMNRAX427\rup\r");
    const auto waitFor = [this](probesim::FirmwareUpgrade::Stage stage) {
        // Polls up to 300 times at 10 ms, about three seconds, processing events while it waits.
        for (int i = 0; i < 300 && upgrade->stage() != stage; ++i)
            QTest::qWait(10);
        return upgrade->stage() == stage;
    };
    ASSERT_TRUE(waitFor(probesim::FirmwareUpgrade::Stage::Receiving));

    const auto path =
        firmwareFileToSend(preparedUpgrade(probe), files::DataLocations::inOneDirectory(logDirectory.path()));
    ASSERT_TRUE(std::holds_alternative<QString>(path));
    comms::LinkOwner linkOwner;
    transfer::AsciiSender sender {linkOwner};
    QSignalSpy finished(&sender, &transfer::AsciiSender::finished);
    QString error;
    // The chosen file goes through the program's own text-file sender on the fixture's port.
    ASSERT_TRUE(sender.start(std::get<QString>(path), port, &error)) << error.toStdString();
    ASSERT_TRUE(finished.wait(10000));
    // The finished signal's first argument must be true.
    EXPECT_TRUE(finished.at(0).at(0).toBool());
    ASSERT_TRUE(waitFor(probesim::FirmwareUpgrade::Stage::UpgradeCommand));

    const probesim::SrecordSummary received = upgrade->received();
    const UpgradeHintTexts hint = upgradeHintTexts(probe);
    // The counts the simulator worked out from what it received must equal the codes the hint
    // shows.
    EXPECT_EQ(QString::number(received.xorOfBytes), hint.xorCode);
    EXPECT_EQ(QString::number(received.records), hint.srecords);
    EXPECT_EQ(QString::number(received.bytes), hint.bytes);
}

} // namespace olvex::probe::tests
