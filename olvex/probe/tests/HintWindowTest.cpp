/*
 * Tests the non-modal hint window (TCaronte), which shows upgrade codes taken from the probe
 * record and sends a firmware file when asked. The fixture gives the record two complete code
 * sets, one for the full file and one for the partial file, so each label shows which set was
 * copied. The window's firmware sender is replaced by a lambda that records paths, and a test
 * reads `sent` to see what left. FillAndShow copies the set chosen by the partial-upgrade flag.
 * Button1 asks for confirmation through scripted messages before sending, and Button2 hides the
 * window. The window keeps what it was filled with until forgetPreparation, and sending is blocked
 * while the link owner holds the link.
 */
#include "probe/car0.h"

#include "comms/LinkOwner.h"
#include "probe/CurrentProbe.h"
#include "testsupport/NamedChild.h"
#include "testsupport/ScriptedMessages.h"
#include "testsupport/TestApplication.h"

#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace olvex::probe {

namespace {

class HintWindow : public ::testing::Test {
protected:
    // gtest runs the suite setup before any fixture object is built, so the application exists
    // before the window member is constructed.
    static void SetUpTestSuite() { testsupport::ensureApplication(); }

    void SetUp() override
    {
        // Every file path in a test comes from this directory, so an invalid directory stops the
        // test here rather than producing misleading failures later.
        ASSERT_TRUE(directory.isValid());
        // Every full-upgrade field differs from its partial counterpart, so any label or sent path
        // shows which of the two sets the window used.
        probe.SetPassword("KLMNRAX427");
        probe.SetFileName("full.s19");
        probe.SetXor("87");
        probe.SetSrecord("120");
        probe.SetBytes("4410");
        probe.SetUpgradeCommand("fc");
        probe.SetPartialFileName("app.s19");
        probe.SetPartialXor("33");
        probe.SetPartialSrecord("40");
        probe.SetPartialBytes("1500");
        probe.SetPartialUpgradeCommand("fa");
        // The window gets a recorder instead of a real transfer, so tests compare `sent` against
        // the paths they expect.
        hint.setFirmwareSender([this](const QString &path) { sent.push_back(path); });
    }

    QString text(const char *name) const { return testsupport::namedChild<QLabel>(hint, name).text(); }
    void click(const char *name) { testsupport::namedChild<QPushButton>(hint, name).click(); }
    // Opening WriteOnly creates an empty file, and the window only needs the file to exist. An
    // ASSERT failure here returns from this helper only.
    void createFile(const QString &name)
    {
        QFile file(directory.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }

    QTemporaryDir directory;
    CURRENTPROBE probe;
    comms::LinkOwner linkOwner;
    testsupport::ScriptedMessages messages;
    // Members are initialised in declaration order, so the directory, probe, link owner and
    // messages already exist when the window takes them. All data locations point into the
    // temporary directory, where createFile puts its files.
    TCaronte hint {probe, linkOwner, messages, files::DataLocations::inOneDirectory(directory.path())};
    std::vector<QString> sent;
};

} // namespace

// Partial flag 1 selects app.s19 and the partial codes. After hiding, flag 0 and a second
// FillAndShow show the full set, so each filling reads the record again.
TEST_F(HintWindow, ShowsTheChosenCodeAndIsRefilledAfterHiding)
{
    probe.SetPartialUpgrade(1);
    hint.FillAndShow();
    EXPECT_TRUE(hint.isVisible());
    EXPECT_FALSE(hint.isModal());
    EXPECT_EQ(hint.windowTitle(), "Hint");
    EXPECT_EQ(text("LabelPassword"), "1) Type the password \"KLMNRAX427\"");
    EXPECT_EQ(text("FileNameLabel"), "Firmware file is app.s19");
    EXPECT_EQ(text("LabelXor"), "33");
    EXPECT_EQ(text("LabelSrecord"), "40");
    EXPECT_EQ(text("LabelNumOfBytes"), "1500");
    EXPECT_EQ(text("LabelUpgradeCommand"), "5) if codes agree, enter the command \"fa\"");

    click("Button2");
    EXPECT_FALSE(hint.isVisible());
    probe.SetPartialUpgrade(0);
    hint.FillAndShow();
    EXPECT_TRUE(hint.isVisible());
    EXPECT_EQ(text("FileNameLabel"), "Firmware file is full.s19");
    EXPECT_EQ(text("LabelXor"), "87");
    EXPECT_EQ(text("LabelSrecord"), "120");
    EXPECT_EQ(text("LabelNumOfBytes"), "4410");
    EXPECT_EQ(text("LabelUpgradeCommand"), "5) if codes agree, enter the command \"fc\"");
}

// On No, the confirmation is the only message and nothing is sent. The same click answered Yes
// sends the full file's path inside the temporary directory.
TEST_F(HintWindow, UploadAsksFirstAndSendsNothingOnNo)
{
    createFile("full.s19");
    hint.FillAndShow();
    messages.answer(MessageAnswer::No);
    click("Button1");
    ASSERT_EQ(messages.shown().size(), 1u);
    EXPECT_EQ(messages.shown()[0].text, "Did you completed successfully steps 1 and 2?");
    EXPECT_EQ(messages.shown()[0].title, "Confirm");
    EXPECT_TRUE(sent.empty());

    messages.answer(MessageAnswer::Yes);
    click("Button1");
    EXPECT_EQ(sent, std::vector<QString> {directory.filePath("full.s19")});
}

// Although the flag picks app.s19, a missing full.s19 makes the window show an error after the
// confirmation and send nothing. Once full.s19 exists, the chosen app.s19 is sent.
TEST_F(HintWindow, MissingCompleteCodeSendsNothingEvenForApplicationCode)
{
    createFile("app.s19");
    probe.SetPartialUpgrade(1);
    hint.FillAndShow();
    messages.answer(MessageAnswer::Yes);
    click("Button1");
    EXPECT_EQ(messages.texts(),
              (std::vector<QString> {"Did you completed successfully steps 1 and 2?",
                                     "Cannot find full.s19. Contact QUORVEL SRL"}));
    EXPECT_EQ(messages.shown().back().title, "Error");
    EXPECT_TRUE(sent.empty());

    createFile("full.s19");
    messages.answer(MessageAnswer::Yes);
    click("Button1");
    EXPECT_EQ(sent, std::vector<QString> {directory.filePath("app.s19")});
}

// The hint is its preparation's: a later lookup rewrites the probe record
// (here as one with no line for the probe would: other names, other codes),
// and the hint still shows and sends the file it was filled with.
TEST_F(HintWindow, KeepsWhatItsPreparationFoundAndSendsWhatItShows)
{
    createFile("full.s19");
    createFile("app.s19");
    createFile("a411.s19");
    probe.SetPartialUpgrade(1);
    hint.FillAndShow();

    // These changes come after FillAndShow, so the labels and the sent file still reflect the
    // partial set copied at filling time.
    probe.SetPartialUpgrade(0);
    probe.SetFileName("a411.s19");
    probe.SetPartialFileName("a411.s19");
    probe.SetXor("1");
    probe.SetPassword("OTHER");
    EXPECT_EQ(text("FileNameLabel"), "Firmware file is app.s19");
    EXPECT_EQ(text("LabelXor"), "33");
    messages.answer(MessageAnswer::Yes);
    click("Button1");
    EXPECT_EQ(sent, std::vector<QString> {directory.filePath("app.s19")});

    // A new preparation begins: whatever it ends in, the old file is not sent.
    hint.forgetPreparation();
    // After forgetPreparation the window is hidden, and a click neither asks nor sends: `sent`
    // still holds only the earlier path.
    EXPECT_FALSE(hint.isVisible());
    messages.clear();
    click("Button1");
    EXPECT_TRUE(messages.shown().empty());
    EXPECT_EQ(sent.size(), 1u);

    // Refilling reads the rewritten record, so the new file name and password appear.
    hint.FillAndShow();
    EXPECT_EQ(text("FileNameLabel"), "Firmware file is a411.s19");
    EXPECT_EQ(text("LabelPassword"), "1) Type the password \"OTHER\"");
}

TEST_F(HintWindow, SendIsDisabledAndRefusedWhileTheLinkIsHeld)
{
    createFile("full.s19");
    hint.FillAndShow();
    auto *button = &testsupport::namedChild<QPushButton>(hint, "Button1");
    // Taking the link for a file transfer must disable Button1.
    ASSERT_TRUE(linkOwner.tryTake(comms::Conversation::FileTransfer));
    EXPECT_FALSE(button->isEnabled());

    // The button's own slot, as a shortcut or a queued click would reach it.
    QMetaObject::invokeMethod(button, "clicked", Q_ARG(bool, false));
    EXPECT_EQ(messages.texts(), std::vector<QString> {comms::LinkOwner::busyText()})
        << "refused before asking";
    EXPECT_TRUE(sent.empty());

    // Giving the link back enables the button again.
    linkOwner.giveBack(comms::Conversation::FileTransfer);
    EXPECT_TRUE(button->isEnabled());
}

} // namespace olvex::probe
