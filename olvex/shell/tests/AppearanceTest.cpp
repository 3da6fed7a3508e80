// The colour and font dialogs on a real terminal view, the help viewer on
// files and the about box.
#include "shell/About0.h"
#include "shell/FontDialog1.h"
#include "shell/RtfReader.h"
#include "shell/colord0.h"
#include "shell/help0.h"
#include "terminal/TerminalView.h"
#include "terminal/VtEmulator.h"
#include "testsupport/LocaleScope.h"
#include "testsupport/ModalAnswer.h"
#include "testsupport/NamedChild.h"
#include "testsupport/ScriptedMessages.h"
#include "testsupport/TestFiles.h"

#include <QComboBox>
#include <QDir>
#include <QFontDatabase>
#include <QFontInfo>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextEdit>

#include <gtest/gtest.h>

using namespace olvex;
using namespace olvex::shell;

namespace {

// Puts known text on row 0 first, so a test can tell whether a dialog cleared the screen.
class TerminalFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        terminal.receive("probe text");
        ASSERT_TRUE(screenText().startsWith("probe text"));
    }
    // Only row 0 is read; trimming drops the row's trailing blanks.
    QString screenText() const { return terminal.emulator()->rowText(0).trimmed(); }

    terminal::TerminalView terminal;
};

// One dialog lives for the whole test, so a second runDialog sees the grid state left by the
// first.
class ColorDialog : public TerminalFixture {
protected:
    // Opens the dialog as the colour command does and lets `answer` use it.
    void runDialog(const std::function<void(TColorDialog16 &)> &answer)
    {
        // ModalAnswer hands the dialog to `answer` once it is shown, and exec blocks until the
        // answer closes it. The assertion catches a dialog that was never shown to the answer.
        testsupport::ModalAnswer modal([&](QDialog &shown) { answer(static_cast<TColorDialog16 &>(shown)); });
        dialog.exec();
        ASSERT_TRUE(modal.answered());
    }
    static QColor sampleText(TColorDialog16 &d)
    {
        return d.LabelSample->palette().color(QPalette::WindowText);
    }
    static QColor sampleBack(TColorDialog16 &d) { return d.LabelSample->palette().color(QPalette::Window); }
    static void click(TColorDialog16 &d, int cell, Qt::MouseButton button)
    {
        // Clicks at the centre of the cell's rectangle, well inside its grid lines.
        QTest::mouseClick(d.CColorGrid1, button, {}, d.CColorGrid1->cellRect(cell).center());
    }

    TColorDialog16 dialog {terminal};
};

} // namespace

TEST_F(ColorDialog, OpensOnTheTerminalColoursAndOkRepaintsABlankScreen)
{
    terminal.setTextColor(QColor(255, 0, 0));
    terminal.setBackgroundColor(QColor(0, 0, 128));
    runDialog([&](TColorDialog16 &d) {
        EXPECT_EQ(d.windowTitle(), "Terminal colors");
        EXPECT_EQ(d.LabelSample->text(), "LUMEN KAROS");
        // These expectations assume table order: cell 9 is (255, 0, 0) and cell 4 is (0, 0, 128).
        // Both colours are in the table, so the grid takes them exactly.
        EXPECT_EQ(d.CColorGrid1->foregroundIndex(), 9);
        EXPECT_EQ(d.CColorGrid1->backgroundIndex(), 4);
        EXPECT_EQ(sampleText(d), QColor(255, 0, 0));
        EXPECT_EQ(sampleBack(d), QColor(0, 0, 128));

        click(d, 10, Qt::LeftButton);
        click(d, 3, Qt::RightButton);
        // The sample follows each click at once through changed(): cell 10 gives (0, 255, 0) and
        // cell 3 gives (128, 128, 0).
        EXPECT_EQ(sampleText(d), QColor(0, 255, 0));
        EXPECT_EQ(sampleBack(d), QColor(128, 128, 0));
        testsupport::namedChild<QPushButton>(d, "OKBtn").click();
    });
    EXPECT_EQ(terminal.textColor(), QColor(0, 255, 0));
    EXPECT_EQ(terminal.backgroundColor(), QColor(128, 128, 0));
    // OK clears the screen, so row 0 is empty.
    EXPECT_EQ(screenText(), "") << "OK clears the screen";
}

TEST_F(ColorDialog, KeyboardChoosesBothCells)
{
    runDialog([&](TColorDialog16 &d) {
        ASSERT_EQ(d.CColorGrid1->foregroundIndex(), 15);
        // From cell 15: Down wraps to 3, Left to 2.
        QTest::keyClick(d.CColorGrid1, Qt::Key_Down);
        QTest::keyClick(d.CColorGrid1, Qt::Key_Left);
        QTest::keyClick(d.CColorGrid1, Qt::Key_Space);
        // Space made cell 2 the foreground. The first Right moves to cell 3, and the second wraps
        // from column 3 to column 0, so B picks cell 0.
        QTest::keyClick(d.CColorGrid1, Qt::Key_Right);
        QTest::keyClick(d.CColorGrid1, Qt::Key_Right);
        QTest::keyClick(d.CColorGrid1, Qt::Key_B);
        EXPECT_EQ(d.CColorGrid1->foregroundIndex(), 2);
        EXPECT_EQ(d.CColorGrid1->backgroundIndex(), 0);
        testsupport::namedChild<QPushButton>(d, "OKBtn").click();
    });
    // Cell 2 is (0, 128, 0) and cell 0 is black.
    EXPECT_EQ(terminal.textColor(), QColor(0, 128, 0));
    EXPECT_EQ(terminal.backgroundColor(), QColor(0, 0, 0));
}

TEST_F(ColorDialog, CancelChangesNothing)
{
    runDialog([&](TColorDialog16 &d) {
        click(d, 12, Qt::LeftButton);
        click(d, 14, Qt::RightButton);
        testsupport::namedChild<QPushButton>(d, "CancelBtn").click();
    });
    // The terminal's own defaults, white on black, survive the cancelled clicks.
    EXPECT_EQ(terminal.textColor(), QColor(Qt::white));
    EXPECT_EQ(terminal.backgroundColor(), QColor(Qt::black));
    EXPECT_EQ(screenText(), "probe text");
    // The grid keeps its cells until the next command loads the terminal's.
    EXPECT_EQ(dialog.CColorGrid1->foregroundIndex(), 12);
}

TEST_F(ColorDialog, ColourOutsideTheTableKeepsTheGridCell)
{
    runDialog([&](TColorDialog16 &d) {
        click(d, 6, Qt::LeftButton);
        testsupport::namedChild<QPushButton>(d, "CancelBtn").click();
    });
    // (1, 2, 3) is in no table cell. On the next show, the foreground cell stays at 6 from the
    // first visit, and the sample shows cell 6's colour, (0, 128, 128).
    terminal.setTextColor(QColor(1, 2, 3));
    runDialog([&](TColorDialog16 &d) {
        EXPECT_EQ(d.CColorGrid1->foregroundIndex(), 6);
        EXPECT_EQ(sampleText(d), QColor(0, 128, 128));
        d.reject();
    });
}

TEST_F(TerminalFixture, FontDialogOffersFixedPitchWithoutStylesAndOkKeepsTheScreen)
{
    TTerminalFontDialog dialog(terminal);
    // A family the system surely has in fixed pitch: the one the terminal uses.
    const QString fixedFamily = QFontInfo(terminal.terminalFont()).family();
    testsupport::ModalAnswer modal([&](QDialog &shown) {
        auto &d = static_cast<TTerminalFontDialog &>(shown);
        EXPECT_TRUE(d.testOption(QFontDialog::MonospacedFonts));
        EXPECT_EQ(d.currentFont().family().compare(terminal.terminalFont().family(), Qt::CaseInsensitive), 0);
        // Counts only visible list views: the style list must be hidden and leave just the face
        // and size lists.
        int visibleLists = 0;
        for (QListView *list : d.findChildren<QListView *>())
            visibleLists += list->isVisible() ? 1 : 0;
        EXPECT_EQ(visibleLists, 2) << "faces and sizes, no styles";
        QFont chosen(fixedFamily, 15);
        d.setCurrentFont(chosen);
        // ColorBox index 11 is expected to give (255, 255, 0) as the text colour once the dialog
        // is accepted.
        d.ColorBox->setCurrentIndex(11);
        d.accept();
    });
    dialog.exec();
    ASSERT_TRUE(modal.answered());
    EXPECT_EQ(terminal.terminalFont().pointSize(), 15);
    EXPECT_EQ(terminal.textColor(), QColor(255, 255, 0));
    // Unlike the colour dialog, OK here leaves the screen's text in place.
    EXPECT_EQ(screenText(), "probe text");

    testsupport::ModalAnswer cancel([&](QDialog &shown) {
        auto &d = static_cast<TTerminalFontDialog &>(shown);
        // The colour choice persists between visits to the same dialog.
        EXPECT_EQ(d.ColorBox->currentIndex(), 11);
        d.setCurrentFont(QFont(fixedFamily, 8));
        d.reject();
    });
    dialog.exec();
    // Rejecting discards the 8-point choice, so the font stays at 15 points.
    EXPECT_EQ(terminal.terminalFont().pointSize(), 15);
}

class HelpViewer : public ::testing::Test {
protected:
    // The help file always sits in the temporary directory, under an absolute path.
    QString helpFile() const { return QDir(programDir.path()).filePath("Olvex.rtf"); }

    QTemporaryDir programDir;
    testsupport::ScriptedMessages messages;
};

// Showing with no file calls setVisible, which fails to load and leaves the dialog hidden. Exactly
// one error message is recorded, with a Stop icon.
TEST_F(HelpViewer, MissingFileIsReportedAndTheViewerStaysHidden)
{
    THelpForm help(messages, helpFile());
    help.show();
    EXPECT_FALSE(help.isVisible());
    ASSERT_EQ(messages.shown().size(), 1u);
    EXPECT_EQ(messages.shown()[0].text, "Cannot find help file");
    EXPECT_EQ(messages.shown()[0].title, "Error");
    EXPECT_EQ(messages.shown()[0].icon, MessageIcon::Stop);
}

TEST_F(HelpViewer, LoadsFromTheProgramDirectoryWhereverItStartsAndReloadsEachTime)
{
    const QString path = QDir(programDir.path()).filePath("Olvex.rtf");
    testsupport::writeFile(
        path, "{\\rtf1{\\colortbl;\\red200\\green0\\blue0;}Plain \\b bold\\b0  \\cf1 red\\par two}");
    QTemporaryDir elsewhere;
    const QString before = QDir::currentPath();
    // Changes the working directory before the show, so a path resolved against it would miss the
    // file; the absolute path must still work.
    QDir::setCurrent(elsewhere.path());
    THelpForm help(messages, helpFile());
    help.show();
    QDir::setCurrent(before);

    EXPECT_TRUE(help.isVisible());
    EXPECT_TRUE(messages.shown().empty());
    EXPECT_EQ(help.windowTitle(), "HelpForm");
    EXPECT_EQ(help.size(), QSize(465, 464));
    QTextDocument *doc = help.RichEdit1->document();
    // The space after "\b0" ends the control word, and the second space stays as text, which gives
    // "bold red". "\par" becomes the newline before "two".
    EXPECT_EQ(doc->toPlainText(), "Plain bold red\ntwo");
    const QTextCursor bold = doc->find("bold");
    EXPECT_EQ(bold.charFormat().fontWeight(), QFont::Bold);
    EXPECT_EQ(doc->find("red").charFormat().foreground().color(), QColor(200, 0, 0));

    help.hide();
    // The file is rewritten while the viewer is hidden, and the next show must pick up the new
    // text without a new viewer.
    testsupport::writeFile(path, "{\\rtf1 new text}");
    help.show();
    EXPECT_EQ(doc->toPlainText(), "new text");
}

TEST(ShippedHelp, ReadsCleanlyAndCoversTheCommandsAndTheSerialAdapter)
{
    const QByteArray file = testsupport::readFile(QStringLiteral(OLVEX_HELP_FILE));
    ASSERT_FALSE(file.isEmpty());
    const QString text = rtf::read(file).plainText();
    // Any backslash or brace left in the plain text means markup the reader passed through as
    // text.
    for (const char *mark : {"\\", "{", "}"})
        EXPECT_FALSE(text.contains(QLatin1String(mark))) << "left-over markup " << mark;
    for (const char *topic : {"Identify Probe", "Upload cast", "Telemetry", "Font", "Color", "/dev/ttyUSB0",
                              "/dev/ttyACM0", "dialout", "--device", "Cannot find help file",
                              "Error while talking with probe", "CodeReference.txt"})
        EXPECT_TRUE(text.contains(QLatin1String(topic))) << topic;
}

TEST(AboutBox, DatesAreEnglishWhateverTheLocale)
{
    testsupport::LocaleScope german(QLocale(QLocale::German, QLocale::Germany));
    // Month names stay English under a German locale, and the day has no leading zero.
    EXPECT_EQ(buildDateText(QDate(2018, 3, 26)), "Mar 26 2018");
    EXPECT_EQ(buildDateText(QDate(2024, 12, 1)), "Dec 1 2024");
    // Accepts the compiler's date form, where a one-digit day is padded with a second space. It
    // rejects a non-English month name and an empty string with an invalid date.
    EXPECT_EQ(parseCompilerDate("Mar  6 2018"), QDate(2018, 3, 6));
    EXPECT_EQ(parseCompilerDate("Mai 6 2018"), QDate());
    EXPECT_EQ(parseCompilerDate(""), QDate());

    TAboutBox about;
    // The label shows the build date in the same English form, so it matches the three-letter
    // pattern.
    EXPECT_EQ(about.LabelTime->text(), buildDateText(parseCompilerDate(__DATE__)));
    EXPECT_TRUE(about.LabelTime->text().contains(QRegularExpression("^[A-Z][a-z]{2} [1-9][0-9]? [0-9]{4}$")));
}

TEST(AboutBox, ShowsTheVersionAndOpensBothLinks)
{
    std::vector<QUrl> opened;
    // The injected opener records each URL instead of opening it, so both links can be checked.
    TAboutBox about(nullptr, [&](const QUrl &url) { opened.push_back(url); });
    EXPECT_EQ(about.windowTitle(), "About");
    EXPECT_EQ(about.ProductName->text(), "Olvex");
    EXPECT_EQ(about.ProductName->font().pixelSize(), 24);
    EXPECT_EQ(about.Version->text(), QStringLiteral("Version:  " OLVEX_VERSION));
    // An unknown version key gives an empty string.
    EXPECT_EQ(GetVersionString("NoSuchKey"), "");

    about.show();
    QTest::mouseClick(about.Label1, Qt::LeftButton);
    QTest::mouseClick(about.Label3, Qt::LeftButton);
    ASSERT_EQ(opened.size(), 2u);
    EXPECT_EQ(opened[0], QUrl("mailto:" + MakerMail));
    EXPECT_EQ(opened[1], QUrl(MakerWeb));
    about.hide();

    testsupport::ModalAnswer modal(
        [](QDialog &shown) { testsupport::namedChild<QPushButton>(shown, "OKButton").click(); });
    EXPECT_EQ(about.exec(), QDialog::Accepted);
}
