// The upload window on the simulated probe, through the real port layer.
#include "castupload/ElaboraCast.h"

#include "castupload/CastPlotter.h"

#include "castupload/UploadSession.h"
#include "castupload/tests/SimulatedCastFiles.h"
#include "common/Timings.h"
#include "comms/ComPort.h"
#include "comms/DataPacket.h"
#include "comms/LinkOwner.h"
#include "comms/PortAccess.h"
#include "probe/CurrentProbe.h"
#include "probesim/ProbeSimulator.h"
#include "testsupport/Accessibility.h"
#include "testsupport/RecordingPortAccess.h"
#include "testsupport/ScriptedFiles.h"
#include "testsupport/ScriptedMessages.h"
#include "testsupport/TestApplication.h"
#include "testsupport/WaitUntil.h"

#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace olvex::castupload {

namespace {

using namespace olvex::castupload::testing;

// Fixture for the window tests. The real port is opened on the simulator's device path before any
// test body runs. The window is built from the recording port access, probe, scripted message
// boxes and scripted file dialogs.
class UploadWindow : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // Widgets need an application object. ensureApplication is called once per suite, before
        // any window is built.
        testsupport::ensureApplication();
        timing::setTestScale(0.1);
    }
    static void TearDownTestSuite() { timing::setTestScale(1.0); }

    void SetUp() override
    {
        memory.install(sim);
        std::string error;
        ASSERT_TRUE(sim.start(&error)) << error;
        access.port_.setDevicePath(QString::fromStdString(sim.devicePath()));
        // Hardware flow control is off in both directions for the simulated device. The probe type
        // is set before any test shows the window, because the listing depends on it.
        access.port_.setHardwareFlow({false, false});
        QString portError;
        ASSERT_TRUE(access.port_.open(&portError)) << portError.toStdString();
        probe.SetProbeType(427);
    }
    // Hidden after each test so no window stays open.
    void TearDown() override { window.hide(); }

    // Looks a child up by object name. A missing one is recorded as a failure naming it.
    template <typename Widget = QWidget> Widget *control(const char *name) const
    {
        auto *widget = window.findChild<Widget *>(QLatin1String(name));
        EXPECT_NE(widget, nullptr) << name;
        return widget;
    }
    QString labelText(const char *name) const { return control<QLabel>(name)->text(); }

    // Shows the window on a probe holding `casts` and waits for the listing.
    void showListing(const std::vector<probesim::CastRecord> &casts)
    {
        memory.setCasts(casts);
        sim.clearLog();
        window.show();
        ASSERT_TRUE(testsupport::waitUntil([&] {
            return sim.commandCount("CS") == casts.size()
                && control<QListWidget>("ListBoxCast")->count() == int(casts.size())
                && control<QPushButton>("ButtonCreaFile")->isEnabled();
        }));
    }

    // Rows are numbered from 1. Clearing first leaves exactly the given rows selected, whatever
    // order they are given in.
    void select(std::initializer_list<int> rows)
    {
        auto *list = control<QListWidget>("ListBoxCast");
        list->clearSelection();
        for (int row : rows)
            list->item(row - 1)->setSelected(true);
    }

    // Searches every message shown so far, not only the latest, so a later message cannot hide the
    // one being waited for.
    bool messageShown(const QString &text)
    {
        return testsupport::waitUntil(
            [&] {
                const std::vector<QString> texts = messages.texts();
                return std::find(texts.begin(), texts.end(), text) != texts.end();
            },
            10000);
    }

    std::vector<std::string> commands() const
    {
        std::vector<std::string> texts;
        for (const probesim::CommandRecord &command : sim.commands())
            texts.push_back(command.text);
        return texts;
    }

    QTemporaryDir dir;
    probesim::CastMemory memory;
    probesim::ProbeSimulator sim;
    testsupport::RecordingPortAccess access;
    // The main window hears of a vanished port before the upload window (it
    // connects first) and tells the user in a modal box, which runs the
    // event loop for as long as the user takes to answer.
    std::function<void()> mainWindowTellsTheUser = [] {};
    // Members are initialised in declaration order, so this connection is made before the window's
    // constructor makes its own.
    QMetaObject::Connection mainWindowConnection =
        QObject::connect(&access.port_, &comms::ComPort::vanished, [this] { mainWindowTellsTheUser(); });
    probe::CURRENTPROBE probe;
    testsupport::ScriptedMessages messages;
    testsupport::ScriptedFiles files;
    // Declared last, so everything it is given is built before it and destroyed after it.
    TLetturaCast window {access, probe, messages, files};
};

} // namespace

TEST_F(UploadWindow, ControlsCaptionsAndTheMatcherOnThePort)
{
    EXPECT_EQ(window.windowTitle(), "Upload Cast");
    const std::pair<const char *, const char *> buttons[] = {{"ButtonDirectory", "..."},
                                                             {"ButtonCreaFile", "&Upload"},
                                                             {"ButtonClose", "&Close"},
                                                             {"ButtonStop", "&Stop"}};
    for (const auto &[name, caption] : buttons)
        EXPECT_EQ(control<QPushButton>(name)->text(), caption) << name;
    EXPECT_EQ(control<QGroupBox>("GroupBoxCast")->title(), "Cast in trasfer");
    EXPECT_EQ(control<QGroupBox>("GroupBoxRiepilogo")->title(), "Summary");
    EXPECT_EQ(labelText("LabelCastInElaborazione"), "Upload progress...");
    EXPECT_EQ(control<QListWidget>("ListBoxCast")->selectionMode(), QAbstractItemView::ExtendedSelection);
    // A list reports no label relation to assistive technology; its name and buddy still hold.
    testsupport::expectFieldsNamedByTheirLabels(
        window,
        {"EditDirectory", "LabelNumeroDataset", "LabelNumeroDatasetElaborati",
         "LabelNumeroDatasetDaElaborare", "ProgressBarElaborazioneFile", "LabelNumeroCast",
         "LabelNumeroCastTrasferiti", "LabelNumeroCastInErrore"});
    // Accessible names that each field or list must carry, paired with the caption text.
    const std::pair<const char *, const char *> captions[] = {
        {"ListBoxCast", "Cast list:"},
        {"EditDirectory", "Target directory:"},
        {"LabelNumeroDataset", "Number of dataset:"},
        {"LabelNumeroDatasetElaborati", "Processed dataset:"},
        {"LabelNumeroDatasetDaElaborare", "Dataset to process:"},
        {"LabelNumeroCast", "Numer of cast to transfer:"},
        {"LabelNumeroCastTrasferiti", "Number of cast transferred:"},
        {"LabelNumeroCastInErrore", "Cast with error:"}};
    for (const auto &[name, caption] : captions)
        EXPECT_EQ(control(name)->accessibleName(), caption);
    // The list passes only if some label with the text "Cast list:" has it as its buddy.
    bool listLabelled = false;
    for (QLabel *label : window.findChildren<QLabel *>())
        listLabelled =
            listLabelled || (label->buddy() == control("ListBoxCast") && label->text() == "Cast list:");
    EXPECT_TRUE(listLabelled);

    // Attached at creation, before any showing, and silent.
    auto *matcher = control<comms::DataPacket>("ApdDataPacketSonda");
    EXPECT_EQ(matcher->port(), &access.port_);
    EXPECT_FALSE(matcher->isEnabled());
    EXPECT_TRUE(sim.commands().empty());
}

TEST_F(UploadWindow, ListsTheCastsWithTheTerminalOffThePort)
{
    showListing({{4, Sensors}, {7, Sensors}, {0, Sensors}});
    // Showing switches the terminal off the port exactly once, and the listing needs no
    // confirmation message.
    EXPECT_EQ(access.terminal, std::vector<bool> {false});
    EXPECT_EQ(commands(), (std::vector<std::string> {"\x14", "MS", "CS 1", "CS 2", "CS 3"}));
    auto *list = control<QListWidget>("ListBoxCast");
    for (int cast = 1; cast <= 3; ++cast) {
        std::string reply = memory.castInfoReply(cast);
        // Each row shows the cast's info reply without its last three characters.
        reply.resize(reply.size() - 3);
        EXPECT_EQ(list->item(cast - 1)->text().toStdString(), reply);
    }
    for (const char *name : {"LabelNumeroDataset", "LabelNumeroCast", "LabelNumeroCastInErrore"})
        EXPECT_EQ(labelText(name), "0");
    EXPECT_TRUE(messages.texts().empty());
}

TEST_F(UploadWindow, PickingEntriesTwoAndFiveUploadsCastsTwoAndFiveInThatOrder)
{
    showListing({{3, Sensors}, {4, Sensors}, {2, Sensors}, {1, Sensors}, {5, Sensors}});
    // The dialog answer is a path inside the temporary folder. The directory edit takes the folder
    // holding it, as an absolute path.
    files.answer(dir.filePath("CAST"));
    control<QPushButton>("ButtonDirectory")->click();
    ASSERT_EQ(files.requests().size(), 1u);
    EXPECT_TRUE(files.requests()[0].directory.endsWith("/CAST"));
    EXPECT_EQ(control<QLineEdit>("EditDirectory")->text(), QDir(dir.path()).absolutePath());

    sim.clearLog();
    // Rows are picked as 5 then 2, but the casts are read in list order: 2 first, each as CS n,
    // SS, CD n 0.
    select({5, 2});
    control<QPushButton>("ButtonCreaFile")->click();
    EXPECT_FALSE(control<QPushButton>("ButtonCreaFile")->isEnabled());
    EXPECT_FALSE(control("ListBoxCast")->isEnabled());
    ASSERT_TRUE(messageShown("Upload completed"));

    EXPECT_EQ(commands(), (std::vector<std::string> {"CS 2", "SS", "CD 2 0", "CS 5", "SS", "CD 5 0"}));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), (QStringList {"CAST0002.txt", "CAST0005.txt"}));
    EXPECT_EQ(contents(dir.filePath("CAST0002.txt")),
              Header + datasetLine(2, 1) + "\r\n" + datasetLine(2, 2) + "\r\n" + datasetLine(2, 3) + "\r\n"
                  + datasetLine(2, 4));
    EXPECT_EQ(contents(dir.filePath("CAST0005.txt")).count("\r\n"), 5);
    EXPECT_EQ(labelText("LabelNumeroCast"), "2");
    EXPECT_EQ(labelText("LabelNumeroCastTrasferiti"), "2");
    EXPECT_EQ(labelText("LabelNumeroCastInErrore"), "0");
    // After the upload the processed-dataset label goes back to 0 and the title drops the file
    // name.
    EXPECT_EQ(labelText("LabelNumeroDatasetElaborati"), "0");
    EXPECT_EQ(window.windowTitle(), "Upload Cast");
    EXPECT_TRUE(control("ButtonCreaFile")->isEnabled());
    EXPECT_TRUE(control("ListBoxCast")->isEnabled());
}

TEST_F(UploadWindow, StopLeavesAClosedPartialFile)
{
    showListing({{10, Sensors}});
    probesim::CastFaults faults;
    // Dataset 4 of cast 1 stalls on every request, so the upload halts after three datasets.
    faults.stalls[{1, 4}] = probesim::kAlways;
    memory.setFaults(faults);
    control<QLineEdit>("EditDirectory")->setText(dir.path());
    select({1});
    control<QPushButton>("ButtonCreaFile")->click();
    ASSERT_TRUE(testsupport::waitUntil([&] { return labelText("LabelNumeroDatasetElaborati") == "3"; }));
    EXPECT_EQ(window.windowTitle(), "Upload Cast: CAST0001.txt");
    EXPECT_EQ(labelText("LabelNumeroDataset"), "10");
    // Ten announced minus three processed leaves 7 to process. The progress bar shows the 3
    // processed.
    EXPECT_EQ(labelText("LabelNumeroDatasetDaElaborare"), "7");
    EXPECT_EQ(control<QProgressBar>("ProgressBarElaborazioneFile")->value(), 3);

    control<QPushButton>("ButtonStop")->click();
    // Stop closes the file and re-enables the controls before the click returns. The single SO
    // reaches the simulator later.
    EXPECT_FALSE(window.session().fileOpen());
    EXPECT_TRUE(control("ButtonCreaFile")->isEnabled());
    EXPECT_TRUE(control("EditDirectory")->isEnabled());
    EXPECT_TRUE(testsupport::waitUntil([&] { return sim.commandCount("SO") == 1; }));
    EXPECT_EQ(contents(dir.filePath("CAST0001.txt")),
              Header + datasetLine(1, 1) + "\r\n" + datasetLine(1, 2) + "\r\n" + datasetLine(1, 3) + "\r\n");
    // Nothing more is asked for, nor written.
    QTest::qWait(600);
    EXPECT_EQ(sim.commandCount("CD"), 1u);
    EXPECT_EQ(sim.commandCount("SO"), 1u);
    EXPECT_TRUE(messages.texts().empty());
}

TEST_F(UploadWindow, AVanishedPortEndsTheUploadAtOnceWhileTheUserIsTold)
{
    showListing({{20, Sensors}});
    probesim::CastFaults faults;
    faults.vanishAt = probesim::LineRef {1, 5};
    memory.setFaults(faults);
    // Long enough for every reply time-out of a stalled upload to strike.
    mainWindowTellsTheUser = [] { QTest::qWait(2000); };
    control<QLineEdit>("EditDirectory")->setText(dir.path());
    select({1});
    control<QPushButton>("ButtonCreaFile")->click();
    ASSERT_TRUE(testsupport::waitUntil([&] { return !access.port_.isOpen(); }));
    ASSERT_TRUE(testsupport::waitUntil([&] { return !messages.texts().empty(); }, 5000));
    QTest::qWait(500);
    // One message, naming the partial file; nothing written, nothing more shown.
    ASSERT_EQ(messages.texts().size(), 1u);
    // Only the first four datasets are written, and a single message reports them even though
    // time-outs would have struck during the wait.
    EXPECT_TRUE(messages.texts()[0].contains("CAST0001.txt: 4 of 20 datasets written"));
    EXPECT_EQ(sim.commandCount("SO"), 0u);
    EXPECT_FALSE(window.session().fileOpen());
    EXPECT_FALSE(access.linkOwner_.isHeld());
    EXPECT_TRUE(control<QListWidget>("ListBoxCast")->item(0)->text().endsWith("[partial: 4 of 20 datasets]"));
    EXPECT_EQ(contents(dir.filePath("CAST0001.txt")),
              Header + datasetLine(1, 1) + "\r\n" + datasetLine(1, 2) + "\r\n" + datasetLine(1, 3) + "\r\n"
                  + datasetLine(1, 4) + "\r\n");
    // Upload and "..." wait for the port; closing writes nothing into it.
    EXPECT_FALSE(control("ButtonCreaFile")->isEnabled());
    EXPECT_FALSE(control("ButtonDirectory")->isEnabled());
    // The simulated device is gone for good; the port layer's word that a
    // port is open again is what the window listens to.
    emit access.port_.opened();
    EXPECT_TRUE(control("ButtonCreaFile")->isEnabled());
    EXPECT_TRUE(control("ButtonDirectory")->isEnabled());
}

TEST_F(UploadWindow, EveryWayOfClosingHandsTheTerminalBack)
{
    // Three ways of closing the window. Only the Close button also sends SO before VT.
    const std::pair<const char *, std::function<void(TLetturaCast &)>> ways[] = {
        {"Close button", [](TLetturaCast &w) { w.findChild<QPushButton *>("ButtonClose")->click(); }},
        {"title bar", [](TLetturaCast &w) { w.close(); }},
        {"Escape", [](TLetturaCast &w) { QTest::keyClick(&w, Qt::Key_Escape); }},
    };
    for (const auto &[way, closeWindow] : ways) {
        SCOPED_TRACE(way);
        access.terminal.clear();
        showListing({{2, Sensors}});
        sim.clearLog();
        closeWindow(window);
        EXPECT_FALSE(window.isVisible());
        // The terminal is switched off on showing and back on at closing, so each pass records
        // exactly false then true.
        EXPECT_EQ(access.terminal, (std::vector<bool> {false, true}));
        ASSERT_TRUE(testsupport::waitUntil([&] { return sim.commandCount("VT") == 1; }));
        const std::vector<std::string> expected = std::string(way) == "Close button"
            ? std::vector<std::string> {"SO", "VT"}
            : std::vector<std::string> {"VT"};
        EXPECT_EQ(commands(), expected);
    }
}

TEST_F(UploadWindow, RefusedWhileAnotherConversationHoldsTheLinkAndGivenBackOnClosing)
{
    // While ProbeJob holds the link, showing the window closes it again with the busy text. The
    // terminal is never touched and nothing is sent.
    ASSERT_TRUE(access.linkOwner_.tryTake(comms::Conversation::ProbeJob));
    window.show();
    ASSERT_TRUE(testsupport::waitUntil([&] { return !window.isVisible(); }));
    EXPECT_EQ(messages.texts(), std::vector<QString> {comms::LinkOwner::busyText()});
    EXPECT_TRUE(access.terminal.empty()) << "the terminal keeps the port";
    QTest::qWait(100);
    EXPECT_TRUE(sim.commands().empty());
    access.linkOwner_.giveBack(comms::Conversation::ProbeJob);

    showListing({{2, Sensors}});
    EXPECT_EQ(access.linkOwner_.holder(), comms::Conversation::CastUpload);
    // Escape with no upload running closes the window without asking and frees the link held since
    // the listing.
    QTest::keyClick(&window, Qt::Key_Escape);
    EXPECT_FALSE(access.linkOwner_.isHeld());
}

TEST_F(UploadWindow, EscDuringAnUploadAsksAndAPartialCastIsListedWithItsCounts)
{
    showListing({{10, Sensors}, {3, Sensors}});
    probesim::CastFaults faults;
    faults.stalls[{1, 4}] = probesim::kAlways;
    memory.setFaults(faults);
    control<QLineEdit>("EditDirectory")->setText(dir.path());
    select({1, 2});
    control<QPushButton>("ButtonCreaFile")->click();
    ASSERT_TRUE(testsupport::waitUntil([&] { return labelText("LabelNumeroDatasetElaborati") == "3"; }));
    // No: the upload goes on.
    QTest::keyClick(&window, Qt::Key_Escape);
    EXPECT_TRUE(window.isVisible());
    EXPECT_TRUE(window.session().uploading());
    ASSERT_EQ(messages.shown().size(), 1u);
    EXPECT_EQ(messages.shown()[0].buttons, MessageButtons::YesNo);
    // Stop leaves cast 1 partial; cast 2 then goes whole.
    control<QPushButton>("ButtonStop")->click();
    auto *list = control<QListWidget>("ListBoxCast");
    // After stop, the row of the stopped cast is marked with the datasets written out of the
    // announced count, here 3 of 10.
    EXPECT_TRUE(list->item(0)->text().endsWith("   [partial: 3 of 10 datasets]")) << list->item(0)->text().toStdString();
    select({2});
    control<QPushButton>("ButtonCreaFile")->click();
    ASSERT_TRUE(messageShown("Upload completed"));
    EXPECT_TRUE(list->item(1)->text().endsWith("   [completed]"));
    // If OLVEX_UPLOAD_SHOT is set, an image of the finished window is saved to the path it names.
    if (qEnvironmentVariableIsSet("OLVEX_UPLOAD_SHOT")) {
        window.grab().save(qEnvironmentVariable("OLVEX_UPLOAD_SHOT"));
    }
}

TEST_F(UploadWindow, AProbeTypeWithoutNamesSendsNothingUntilASupportedTypeComes)
{
    // Type 999 has no sensor name codes. The window reports the error, disables its buttons and
    // sends nothing. Setting 427 afterwards lets a normal listing run.
    probe.SetProbeType(999);
    window.show();
    ASSERT_TRUE(testsupport::waitUntil([&] { return !messages.texts().empty(); }));
    EXPECT_EQ(messages.shown()[0].text, "Sensors ID logica code missing for current probe type");
    EXPECT_EQ(messages.shown()[0].title, "Error");
    for (const char *name : {"ButtonDirectory", "ButtonCreaFile", "ButtonStop"})
        EXPECT_FALSE(control(name)->isEnabled()) << name;
    QTest::qWait(100);
    EXPECT_TRUE(sim.commands().empty());
    window.close();

    probe.SetProbeType(427);
    showListing({{1, Sensors}});
    for (const char *name : {"ButtonDirectory", "ButtonCreaFile", "ButtonStop"})
        EXPECT_TRUE(control(name)->isEnabled()) << name;
}

} // namespace olvex::castupload

namespace olvex::castupload {

namespace {

// Records what the "Plot" button asks for.
struct RecordingPlotter : CastPlotter {
    // Records each plot request as text along with the widget that asked, instead of drawing
    // anything.
    void plotCastFile(const QString &path, QWidget *requester) override
    {
        requests.push_back(QStringLiteral("plot ") + path);
        requesters.push_back(requester);
    }
    void chooseAndPlotCastFile(const QString &directory, QWidget *requester) override
    {
        requests.push_back(QStringLiteral("choose in ") + directory);
        requesters.push_back(requester);
    }
    std::vector<QString> requests;
    std::vector<QWidget *> requesters;
};

} // namespace

TEST_F(UploadWindow, PlotTakesTheSelectedCastsFileElseTheLastUploadedElseAsks)
{
    // With no plotter set, Plot stays disabled. Setting one before showing enables it.
    EXPECT_FALSE(control("ButtonPlot")->isEnabled()) << "nobody to draw the plot";
    RecordingPlotter plotter;
    window.setCastPlotter(&plotter);
    showListing({{3, Sensors}, {4, Sensors}, {2, Sensors}});
    auto *plot = control<QPushButton>("ButtonPlot");
    ASSERT_TRUE(plot->isEnabled());
    control<QLineEdit>("EditDirectory")->setText(dir.path());
    // Nothing has been uploaded and nothing is selected, so the plotter is asked to let the user
    // choose a file in the target folder.
    plot->click();

    select({1, 3});
    control<QPushButton>("ButtonCreaFile")->click();
    ASSERT_TRUE(messageShown("Upload completed"));
    // With two casts selected, Plot falls back to the last uploaded cast, cast 3.
    plot->click(); // two selected: the last uploaded
    select({1});
    plot->click();
    select({2}); // not uploaded: the last uploaded
    plot->click();

    EXPECT_EQ(plotter.requests, (std::vector<QString> {"choose in " + dir.path(),
                                                       "plot " + dir.filePath("CAST0003.txt"),
                                                       "plot " + dir.filePath("CAST0001.txt"),
                                                       "plot " + dir.filePath("CAST0003.txt")}));
    // All four requests name the window as requester.
    EXPECT_EQ(plotter.requesters, std::vector<QWidget *>(4, &window)) << "the plot stands over the window";
}

TEST_F(UploadWindow, CastsAlreadyReadAreMarkedAndSelectNewCastsPicksTheRest)
{
    // Cast 1 is whole in the folder, cast 2 was cut after two datasets, cast 3 is new.
    auto write = [&](int cast, const QByteArray &bytes) {
        // Files are named like the window's own output, CAST plus the four-digit cast number, so
        // the listing finds them.
        QFile file(dir.filePath(QString("CAST%1.txt").arg(cast, 4, 10, QChar('0'))));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    };
    write(1, Header + datasetLine(1, 1) + "\r\n" + datasetLine(1, 2) + "\r\n" + datasetLine(1, 3));
    write(2, Header + datasetLine(2, 1) + "\r\n" + datasetLine(2, 2) + "\r\n");
    control<QLineEdit>("EditDirectory")->setText(dir.path());
    showListing({{3, Sensors}, {5, Sensors}, {4, Sensors}});

    auto *list = control<QListWidget>("ListBoxCast");
    // Cast 1's file has all 3 datasets and no final line end, so it is marked on disk. Cast 2's
    // file ends with a line end after 2 of 5, so it is marked partial. Cast 3 has no file and no
    // mark.
    EXPECT_TRUE(list->item(0)->text().endsWith("   [on disk]")) << list->item(0)->text().toStdString();
    EXPECT_TRUE(list->item(1)->text().endsWith("   [partial on disk: 2 of 5 datasets]"))
        << list->item(1)->text().toStdString();
    EXPECT_FALSE(list->item(2)->text().contains('[')) << list->item(2)->text().toStdString();
    EXPECT_TRUE(list->selectedItems().isEmpty());

    // Select New picks the partial cast and the new one, leaving out the whole one.
    QTest::mouseClick(control<QPushButton>("ButtonSelectNew"), Qt::LeftButton);
    std::vector<int> selected;
    for (QListWidgetItem *item : list->selectedItems())
        selected.push_back(list->row(item) + 1);
    std::sort(selected.begin(), selected.end());
    EXPECT_EQ(selected, (std::vector<int> {2, 3}));

    // The cut cast is read again whole once its replacement is confirmed.
    messages.answer(MessageAnswer::Yes);
    QTest::mouseClick(control<QPushButton>("ButtonCreaFile"), Qt::LeftButton);
    ASSERT_TRUE(messageShown("Upload completed"));
    EXPECT_EQ(contents(dir.filePath("CAST0002.txt")),
              Header + datasetLine(2, 1) + "\r\n" + datasetLine(2, 2) + "\r\n" + datasetLine(2, 3) + "\r\n"
                  + datasetLine(2, 4) + "\r\n" + datasetLine(2, 5));
    // With every cast now whole in the folder, Select New leaves the selection empty.
    QTest::mouseClick(control<QPushButton>("ButtonSelectNew"), Qt::LeftButton);
    EXPECT_TRUE(list->selectedItems().isEmpty()) << "every cast is now in the folder";
}

} // namespace olvex::castupload
