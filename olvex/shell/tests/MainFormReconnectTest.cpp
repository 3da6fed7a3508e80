// The main window when its device is pulled and comes back under the same
// path (the simulator re-creates its symbolic link).
#include "MainFormFixture.h"

#include "common/Timings.h"
#include "testsupport/ModalAnswer.h"
#include "testsupport/WaitUntil.h"

#include <QCheckBox>
#include <QComboBox>

namespace olvex::shelltest {
namespace {

// A second simulator, `probe`, is reached through a symbolic link in the temporary directory, so
// vanishing and restarting it keeps the same path.
class MainFormReconnect : public MainFormFixture {
protected:
    void SetUp() override
    {
        MainFormFixture::SetUp();
        timing::setTestScale(0.1); // the device is looked for every 50 ms
        std::string error;
        // Started here so the link exists before any form is created on it.
        ASSERT_TRUE(probe.start(&error)) << error;
    }
    void TearDown() override { timing::setTestScale(1.0); }

    QString linkPath() const { return dir.filePath("probe"); }

    std::unique_ptr<TOlvexMainForm> createOnLink()
    {
        auto form = create({"--device", linkPath()});
        // EXPECT rather than ASSERT, since gtest's ASSERT macros cannot be used in a function that
        // returns a value.
        EXPECT_TRUE(form->port().isOpen());
        return form;
    }

    void pull(TOlvexMainForm &form)
    {
        probe.vanish();
        // The window notices the loss by itself; this polls for up to 5 s until the port reads as
        // closed.
        EXPECT_TRUE(testsupport::waitUntil([&] { return !form.port().isOpen(); }, 5000));
    }

    void plugBackIn()
    {
        std::string error;
        ASSERT_TRUE(probe.start(&error)) << error;
        // The log is cleared after the restart, so receivedBytes only counts what is written after
        // the reopen.
        probe.clearLog();
    }

    static QString watchPanel(TOlvexMainForm &form) { return panel(form, "StatusPanelDeviceWatch"); }

    static probesim::Config linkedTo(const QString &path)
    {
        probesim::Config config;
        config.linkPath = path.toStdString();
        return config;
    }

    // Base-class members are built first, so `dir` already exists when `linkPath` is used here.
    probesim::ProbeSimulator probe {linkedTo(linkPath())};
};

TEST_F(MainFormReconnect, APulledDeviceIsWaitedForAndTheTerminalWorksAgainOnItsReturn)
{
    auto form = createOnLink();
    form->show();
    pull(*form);
    EXPECT_EQ(panel(*form, "StatusPanelOpen"), "Port Close");
    EXPECT_EQ(watchPanel(*form), "Port vanished: waiting for the device");
    // Exactly one message reports the loss.
    ASSERT_EQ(messages.texts().size(), 1u);
    EXPECT_TRUE(messages.texts()[0].endsWith("It will be reopened when the device returns."))
        << messages.texts()[0].toStdString();

    plugBackIn();
    QTRY_COMPARE_WITH_TIMEOUT(panel(*form, "StatusPanelOpen"), QString("Port Open"), 5000);
    EXPECT_EQ(watchPanel(*form), "Device returned: port reopened");
    EXPECT_EQ(action(*form, "ToolButton3")->toolTip(), "Close Com Port");
    EXPECT_EQ(messages.texts().size(), 1u) << "the return is shown, not asked about";
    // Gives the window time to write anything on reopening before the check that nothing arrived.
    QTest::qWait(100);
    EXPECT_TRUE(probe.receivedBytes().empty()) << "nothing is written on reopening";

    terminal::TerminalView &terminal = form->terminalView();
    // Cleared first, so a later `cmd>` can only come from the reply after the reopen.
    terminal.clearScreen();
    QTest::keyClicks(&terminal, "VT");
    QTest::keyClick(&terminal, Qt::Key_Return);
    QTRY_VERIFY_WITH_TIMEOUT(screenText(terminal).contains("cmd>"), 5000);

    // Closing by hand is no loss: the port stays closed when the device blinks.
    action(*form, "Open1")->trigger();
    // Closing by hand also clears the watch panel.
    EXPECT_EQ(watchPanel(*form), "");
    probe.vanish();
    plugBackIn();
    // At the 0.1 scale, 300 ms covers several device checks, so a reopen would have happened by
    // now.
    QTest::qWait(300);
    EXPECT_FALSE(form->port().isOpen());
}

TEST_F(MainFormReconnect, NewPortSettingsEndTheWait)
{
    auto form = createOnLink();
    pull(*form);
    // Answers the next modal dialog by choosing 38400 baud and accepting.
    testsupport::ModalAnswer answer([](QDialog &dialog) {
        auto *baud = dialog.findChild<QComboBox *>("ComboBaud");
        baud->setCurrentIndex(baud->findText("38400"));
        dialog.accept();
    });
    action(*form, "Properties1")->trigger();
    ASSERT_TRUE(answer.answered());
    // Accepting new port settings clears the watch, so the returning device is left closed.
    EXPECT_EQ(watchPanel(*form), "");
    plugBackIn();
    QTest::qWait(300);
    EXPECT_FALSE(form->port().isOpen());
}

TEST_F(MainFormReconnect, TheOptionOffLeavesThePortClosedAndIsKeptInTheSettingsFile)
{
    auto form = createOnLink();
    testsupport::ModalAnswer answer([](QDialog &dialog) {
        // Checks the default before the test switches the option off.
        EXPECT_TRUE(dialog.findChild<QCheckBox *>("CheckReopenOnReturn")->isChecked()) << "on by default";
        dialog.findChild<QCheckBox *>("CheckReopenOnReturn")->setChecked(false);
        dialog.accept();
    });
    action(*form, "Open1")->trigger(); // the options are changed with the port closed
    action(*form, "Properties1")->trigger();
    ASSERT_TRUE(answer.answered());
    action(*form, "Open1")->trigger();
    ASSERT_TRUE(form->port().isOpen());

    pull(*form);
    EXPECT_EQ(watchPanel(*form), "");
    // With the option off, the loss message does not promise a reopen.
    EXPECT_FALSE(messages.texts().back().contains("reopened"));
    plugBackIn();
    QTest::qWait(300);
    EXPECT_FALSE(form->port().isOpen());

    action(*form, "Open1")->trigger();
    ASSERT_TRUE(form->port().isOpen());
    form.reset(); // settings are written at exit with the port open
    // The off option is written as 0 with a CRLF ending.
    EXPECT_TRUE(readIni().contains("ReopenOnReturn=0\r\n")) << readIni().toStdString();
    // The new form reads the same file, so a second pull shows no wait.
    auto again = createOnLink();
    pull(*again);
    EXPECT_EQ(watchPanel(*again), "") << "the option is read back off";
}

} // namespace
} // namespace olvex::shelltest
