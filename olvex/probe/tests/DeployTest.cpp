/*
 * Drives the TFormDeploy editor of CodeReference.txt through widgets found by object name, in a
 * temporary data directory: fifteen line edits in column order, CheckBox1 for separate
 * application-code fields, ComboBox1 for taking a buffered line back, and buttons that add a line,
 * write, clear and reload the buffer. ScriptedMessages and ScriptedFiles answer questions and file
 * dialogs and record what was shown. Several tests feed the written file to ReferenceLookup, so
 * editor and lookup are checked against each other.
 */
#include "probe/Deploy0.h"

#include "probe/CodeReference.h"
#include "common/Files.h"
#include "common/Text.h"
#include "probe/CurrentProbe.h"
#include "testsupport/ScriptedFiles.h"
#include "testsupport/ScriptedMessages.h"
#include "testsupport/TestApplication.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace olvex::probe {

namespace {

// The field names in the line's column order, so fill() and fields() map list index to column.
const char *const Names[] = {
    "EditLumenKaros",      "EditHWREV",      "EditFileName",       "EditFileRev",      "EditXor",
    "EditSrecord",         "EditBytes",      "EditPassword",       "EditUP",           "EditFWPartialVersion",
    "EditPartialFileName", "EditPartialXor", "EditPartialSrecord", "EditPartialBytes", "EditPartialUP"};
// The controls disabled while the application code mirrors the complete code; applicationEnabled
// also requires Button5.
const char *const ApplicationControls[] = {"EditPartialFileName", "EditPartialXor", "EditPartialSrecord",
                                           "EditPartialBytes",    "EditPartialUP",  "EditFWPartialVersion"};

class Deploy : public ::testing::Test {
protected:
    // Widgets need a QApplication, created once for the suite.
    static void SetUpTestSuite() { testsupport::ensureApplication(); }
    void SetUp() override { ASSERT_TRUE(directory.isValid()); }

    QLineEdit *edit(const char *name) const { return editor.findChild<QLineEdit *>(name); }
    QCheckBox *allow() const { return editor.findChild<QCheckBox *>("CheckBox1"); }
    QComboBox *chooser() const { return editor.findChild<QComboBox *>("ComboBox1"); }
    void click(const char *name) { editor.findChild<QPushButton *>(name)->click(); }
    void fill(const QStringList &values)
    {
        for (int field = 0; field < 15; ++field)
            edit(Names[field])->setText(values.value(field));
    }
    QStringList fields() const
    {
        QStringList values;
        for (const char *name : Names)
            values.append(edit(name)->text());
        return values;
    }
    void takeBack(int index)
    {
        chooser()->setCurrentIndex(index);
        // setCurrentIndex does not emit activated, which Qt sends only for user choices, so it is
        // emitted by hand to act like a pick from the list.
        emit chooser()->activated(index);
    }
    bool applicationEnabled() const
    {
        bool all = editor.findChild<QPushButton *>("Button5")->isEnabled();
        for (const char *name : ApplicationControls)
            all = all && edit(name)->isEnabled();
        return all;
    }
    QByteArray fileContents() const
    {
        QFile file(directory.filePath(CodeReferenceFileName));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<none>");
    }

    QTemporaryDir directory;
    testsupport::ScriptedMessages messages;
    testsupport::ScriptedFiles files;
    TFormDeploy editor {messages, files, olvex::files::DataLocations::inOneDirectory(directory.path())};
};

// Every application field differs from its complete one (6.5 against 7.002, app.s19 against
// full.s19), so such a line keeps the box checked when taken back.
const QStringList Separate {"427", "5.0", "full.s19", "7.002", "87", "120",  "4410", "KLMNRAX427",
                            "fc",  "6.5", "app.s19",  "33",    "40", "1500", "fa"};

} // namespace

TEST_F(Deploy, AddsComposedLinesAndEmptiesTheFields)
{
    EXPECT_EQ(editor.windowTitle(), "Deploy CodeReference.txt");
    click("Button2");
    ASSERT_EQ(editor.buffer().size(), 1);
    // With every field empty the added line is fifteen tabs and checksum 9.
    EXPECT_EQ(editor.buffer().at(0), QByteArray(15, '\t') + "9");

    fill(Separate);
    // setChecked skips the confirmation; adding must check the box again and re-enable the
    // application controls.
    allow()->setChecked(false); // left unchecked on purpose: adding checks it again
    click("Button2");
    ASSERT_EQ(editor.buffer().size(), 2);
    EXPECT_TRUE(lineChecksOut(editor.buffer().at(1)));
    EXPECT_EQ(fields(), QStringList(15));
    EXPECT_TRUE(allow()->isChecked());
    EXPECT_TRUE(applicationEnabled());
    EXPECT_EQ(chooser()->count(), 2);
    // The list has one entry per buffered line, numbered from 1, with none selected.
    EXPECT_EQ(chooser()->itemText(1), "Get line 2");
    EXPECT_EQ(chooser()->currentIndex(), -1);
    // Two buffered lines give one line break in the memo.
    EXPECT_EQ(editor.findChild<QPlainTextEdit *>("Memo1")->toPlainText().count('\n'), 1);
}

TEST_F(Deploy, UncheckedBoxMirrorsTheCompleteCode)
{
    messages.answer(MessageAnswer::Yes);
    allow()->click();
    EXPECT_EQ(messages.texts(), std::vector<QString> {"This will clear Application fields.\nProceed?"});
    EXPECT_FALSE(allow()->isChecked());
    EXPECT_FALSE(applicationEnabled());

    // While unchecked, the complete file revision is copied into the partial version and the
    // complete XOR into the application XOR as they change.
    QTest::keyClicks(edit("EditFileRev"), "7.2");
    EXPECT_EQ(edit("EditFWPartialVersion")->text(), "7.2");
    edit("EditXor")->setText("87");
    EXPECT_EQ(edit("EditPartialXor")->text(), "87");
    // The next file dialog returns this path; only its file name lands in both file-name fields.
    files.answer(directory.filePath("full.s19"));
    click("Button1");
    EXPECT_EQ(edit("EditFileName")->text(), "full.s19");
    EXPECT_EQ(edit("EditPartialFileName")->text(), "full.s19");
    ASSERT_EQ(files.requests().size(), 1u);
    EXPECT_EQ(files.requests()[0].filter, "Text Files|*.txt|All files|*.*");
    EXPECT_EQ(files.requests()[0].directory, directory.path());
}

TEST_F(Deploy, AnsweringNoKeepsTheApplicationCode)
{
    fill(Separate);
    // Answering No leaves the box checked and every field as it was, and the application XOR stops
    // following the complete one.
    messages.answer(MessageAnswer::No);
    allow()->click();
    EXPECT_TRUE(allow()->isChecked());
    EXPECT_TRUE(applicationEnabled());
    EXPECT_EQ(fields(), Separate);
    edit("EditXor")->setText("99");
    EXPECT_EQ(edit("EditPartialXor")->text(), "33");
}

TEST_F(Deploy, TakingBackALineAndAddingItAgainRestoresIt)
{
    fill(Separate);
    click("Button2");
    const QByteArray added = editor.buffer().at(0);
    takeBack(0);
    // Taking a line back removes it from buffer and list and puts its fields back in the editor.
    EXPECT_TRUE(editor.buffer().isEmpty());
    EXPECT_EQ(chooser()->count(), 0);
    EXPECT_EQ(fields(), Separate);
    EXPECT_TRUE(allow()->isChecked()); // application file differs from the complete one
    click("Button2");
    // Re-adding gives the same bytes, so a line survives the round trip through the fields.
    EXPECT_EQ(editor.buffer(), QList<QByteArray> {added});

    // A line whose application fields copy the complete ones comes back mirrored.
    QStringList copied = Separate;
    // Partial version and application file name now equal the complete ones.
    copied[9] = "7.002";
    copied[10] = "full.s19";
    fill(copied);
    click("Button2");
    // Index 1 is the copied line; taking it back unchecks the box without asking and fills the
    // application fields from the complete ones, so the application XOR shows 87 though the line
    // held 33.
    takeBack(1);
    EXPECT_FALSE(allow()->isChecked());
    EXPECT_FALSE(applicationEnabled());
    EXPECT_TRUE(messages.texts().empty());
    EXPECT_EQ(edit("EditPartialXor")->text(), "87");
}

TEST_F(Deploy, KeyFiltersDropOtherKeys)
{
    QTest::keyClicks(edit("EditLumenKaros"), "4a2.7");
    // The type field takes digits only.
    EXPECT_EQ(edit("EditLumenKaros")->text(), "427");
    QTest::keyClicks(edit("EditHWREV"), "5.x0.1");
    // The revision field takes digits and any number of points.
    EXPECT_EQ(edit("EditHWREV")->text(), "5.0.1"); // no one-point rule here
    QTest::keyClicks(edit("EditPassword"), "Ab.1");
    // The password takes letters, digits and the point.
    EXPECT_EQ(edit("EditPassword")->text(), "Ab.1");
}

TEST_F(Deploy, WrittenFileIsWhatTheLookupReads)
{
    fill(Separate);
    click("Button2");
    QStringList other = Separate;
    other[0] = "411";
    fill(other);
    click("Button2");
    click("Button3");
    EXPECT_EQ(messages.texts(), std::vector<QString> {"File written!"});
    EXPECT_EQ(messages.shown().back().title, "Done");
    // The file is the buffer's lines, each ended by CR LF.
    EXPECT_EQ(fileContents(), editor.buffer().join("\r\n") + "\r\n");

    CURRENTPROBE probe;
    probe.SetProbeType(411);
    probe.SetHwRevision(5.0);
    // The second line, type 411, is found with its own fields.
    EXPECT_EQ(ReferenceLookup(probe, messages, directory.filePath(CodeReferenceFileName)), 0);
    EXPECT_EQ(probe.PartialFileName(), "app.s19");
    EXPECT_DOUBLE_EQ(probe.FileRev(), 7.002);

    // Read back into a cleared buffer.
    click("Button4");
    // Button4 empties the buffer; reading the file back refills it, empties the fields and
    // rebuilds the list.
    EXPECT_TRUE(editor.buffer().isEmpty());
    fill(Separate);
    click("GetBufferButt");
    EXPECT_EQ(editor.buffer().size(), 2);
    EXPECT_EQ(fields(), QStringList(15));
    EXPECT_EQ(chooser()->count(), 2);

    // An empty buffer writes an empty file.
    click("Button4");
    click("Button3");
    // An empty buffer writes an empty file, not no file.
    EXPECT_EQ(fileContents(), QByteArray());
}

struct RefusedCase {
    const char *name;
    const char *field;
    QString pasted;
    QString named; // how the message names the field
};

class DeployRefusal : public Deploy, public ::testing::WithParamInterface<RefusedCase> { };

// What a maintainer pastes from a spreadsheet or a mail must not reach the
// file: a tab shifts the later fields, a line end splits the line, and a
// character without a code page 1252 code would be written as "?".
TEST_P(DeployRefusal, AddsNothingAndNamesTheField)
{
    fill(Separate);
    QApplication::clipboard()->setText(GetParam().pasted);
    edit(GetParam().field)->clear();
    edit(GetParam().field)->paste();
    const QStringList typed = fields();
    // The paste must land unchanged, characters the key filters would drop included, so that it is
    // the refusal on adding that is tested.
    ASSERT_EQ(edit(GetParam().field)->text(), GetParam().pasted) << "the field takes the paste as it is";

    click("Button2");
    EXPECT_TRUE(editor.buffer().isEmpty());
    ASSERT_EQ(messages.shown().size(), 1u);
    EXPECT_EQ(messages.shown()[0].title, "Error");
    EXPECT_TRUE(messages.texts()[0].startsWith('"' + GetParam().named + '"')) << messages.texts()[0].toStdString();
    EXPECT_EQ(fields(), typed) << "the fields stay for correction";
}

TEST_F(Deploy, NamesTheCharacterOutsideCodePage1252)
{
    // "ł" has no code page 1252 code while "é" and "€" have, so the message names "ł".
    edit("EditPassword")->setText(QStringLiteral("Pass\u0142\u00e9\u20ac"));
    click("Button2");
    ASSERT_EQ(messages.texts().size(), 1u);
    EXPECT_TRUE(messages.texts()[0].startsWith(QStringLiteral("\"Password\" holds \"\u0142\"")))
        << messages.texts()[0].toStdString();
}

// Tabs, CR LF, a lone LF and several spreadsheet cells are refused, as are a character outside
// code page 1252 and one outside the basic plane, stored as two UTF-16 units.
INSTANTIATE_TEST_SUITE_P(
    Pasted, DeployRefusal,
    ::testing::Values(RefusedCase {"Tab", "EditPartialXor", "3A\t", "Xor received byte (APPLICATION CODE)"},
                      RefusedCase {"CrLf", "EditXor", "0x3A\r\n", "Xor received byte (COMPLETE CODE)"},
                      RefusedCase {"LoneLf", "EditUP", "fc\n", "Upgrading command (COMPLETE CODE)"},
                      RefusedCase {"ThreeCells", "EditSrecord", "120\t4410\tKLM\r\n",
                                   "Number of Srecord (COMPLETE CODE)"},
                      RefusedCase {"NotCp1252", "EditPassword", QStringLiteral("Pass\u0142\u00e9\u20ac"),
                                   "Password"},
                      RefusedCase {"OutsideTheBasicPlane", "EditLumenKaros", QStringLiteral("427\U0001F600"),
                                   "Lumen Karos"}),
    [](const auto &testCase) { return std::string(testCase.param.name); });

// Whatever the fields hold, once added, the written file is one the lookup
// reads back whole: every line found by its type, every field as typed.
TEST_F(Deploy, EveryWrittenLineIsReadBackWhole)
{
    // Awkward contents: all but type, revision and file revision empty, blanks inside values,
    // quotes, a backslash, "%1", code page 1252 letters beyond ASCII, and "=", ";", "#" and
    // brackets; each line is looked up by its own type.
    const QList<QStringList> lines {
        Separate,
        {"411", "1.0", "", "7", "", "", "", "", "", "", "", "", "", "", ""},
        {"412", "2.5", "f w.s19", "8.1", " 87 ", "?", "0", QStringLiteral("Pass\u00e9\u20ac\u0178"), "up fc",
         "x", "a\u00ff.s19", "\\", "\"", "'", "%1"},
        {"413", "3", "full.s19", "9.0", "=", ";", "[ComPort]", "#", "fc", "9.0", "full.s19", "=", ";", "#", "fc"},
    };
    for (const QStringList &values : lines) {
        fill(values);
        click("Button2");
    }
    click("Button3");
    ASSERT_EQ(messages.texts(), std::vector<QString> {"File written!"});

    for (const QStringList &values : lines) {
        CURRENTPROBE probe;
        probe.SetProbeType(values[0].toInt());
        probe.SetHwRevision(values[1].toDouble());
        ASSERT_EQ(ReferenceLookup(probe, messages, directory.filePath(CodeReferenceFileName)), 0)
            << values.join('|').toStdString();
        const QList<QByteArray> stored {probe.FileName(),       probe.Xor(),          probe.Srecord(),
                                        probe.Bytes(),          probe.Password(),     probe.UpgradeCommand(),
                                        probe.FWPartialVersion(), probe.PartialFileName(), probe.PartialXor(),
                                        probe.PartialSrecord(), probe.PartialBytes(), probe.PartialUpgradeCommand()};
        QStringList read;
        for (const QByteArray &field : stored)
            read.append(olvex::text::fromCp1252(field));
        // Type, revision and file revision are not stored as texts; the file name and fields 4 to
        // 14 must come back as typed after decoding from code page 1252.
        EXPECT_EQ(read, values.mid(2, 1) + values.mid(4)) << values.join('|').toStdString();
        EXPECT_DOUBLE_EQ(probe.FileRev(), values[3].toDouble());
    }
    // Only "File written!" was shown; no lookup raised a message.
    EXPECT_EQ(messages.texts().size(), 1u) << "the lookups showed nothing";
}

TEST_F(Deploy, GenerateRefusesABufferTheLookupWouldStopAt)
{
    const QByteArray good = composeReferenceLine({"427", "5.0", "a", "7.0", "", "", "", "", "", "", "", "", "", "", ""});
    struct Case {
        const char *name;
        QByteArray fileLine; // loaded with "Get buffer from file"
        QString reason;
    };
    // Each bad line sits between two good ones; the third case passes its checksum but has an
    // empty file revision.
    const Case cases[] {
        {"damaged line", good.left(good.size() - 1) + "x", "Checksum error in CodeReference.txt"},
        {"empty line", "", "Checksum error in CodeReference.txt"},
        {"file revision no number", composeReferenceLine(QList<QByteArray>(15)),
         "Invalid file revision \"\" in line 2 of CodeReference.txt"},
    };
    for (const Case &refused : cases) {
        SCOPED_TRACE(refused.name);
        olvex::files::replaceFile(directory.filePath(CodeReferenceFileName), good + "\r\n" + refused.fileLine + "\r\n" + good);
        click("GetBufferButt");
        // Loading takes all three lines, the bad one included.
        ASSERT_EQ(editor.buffer().size(), 3);
        messages.clear();
        // A marker replaces the file so that any write would show.
        olvex::files::replaceFile(directory.filePath(CodeReferenceFileName), "before");
        click("Button3");
        ASSERT_EQ(messages.texts().size(), 1u);
        EXPECT_EQ(messages.shown()[0].title, "Error");
        EXPECT_TRUE(messages.texts()[0].startsWith("Line 2 of the buffer")) << messages.texts()[0].toStdString();
        EXPECT_TRUE(messages.texts()[0].contains(refused.reason)) << messages.texts()[0].toStdString();
        EXPECT_EQ(fileContents(), "before") << "nothing written";
    }
}

TEST_F(Deploy, UnreadableOrUnwritableFileIsReported)
{
    fill(Separate);
    click("Button2");
    // No file exists yet, so reading fails and the buffer keeps its line.
    click("GetBufferButt");
    EXPECT_EQ(messages.texts(), std::vector<QString> {"Cannot read file"});
    EXPECT_EQ(editor.buffer().size(), 1);

    // A directory in the file's place cannot be replaced.
    ASSERT_TRUE(QDir(directory.path()).mkdir(CodeReferenceFileName));
    messages.clear();
    click("Button3");
    EXPECT_EQ(messages.texts(), std::vector<QString> {"Cannot write to file"});
    EXPECT_EQ(editor.buffer().size(), 1);
}

} // namespace olvex::probe
