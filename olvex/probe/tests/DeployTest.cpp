#include "probe/Deploy0.h"

#include "probe/CodeReference.h"
#include "probe/CurrentProbe.h"
#include "testsupport/ScriptedFiles.h"
#include "testsupport/ScriptedMessages.h"
#include "testsupport/TestApplication.h"

#include <QCheckBox>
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

const char *const Names[] = {
    "EditLumenKaros",      "EditHWREV",      "EditFileName",       "EditFileRev",      "EditXor",
    "EditSrecord",         "EditBytes",      "EditPassword",       "EditUP",           "EditFWPartialVersion",
    "EditPartialFileName", "EditPartialXor", "EditPartialSrecord", "EditPartialBytes", "EditPartialUP"};
const char *const ApplicationControls[] = {"EditPartialFileName", "EditPartialXor", "EditPartialSrecord",
                                           "EditPartialBytes",    "EditPartialUP",  "EditFWPartialVersion"};

class Deploy : public ::testing::Test {
protected:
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

const QStringList Separate {"427", "5.0", "full.s19", "7.002", "87", "120",  "4410", "KLMNRAX427",
                            "fc",  "6.5", "app.s19",  "33",    "40", "1500", "fa"};

} // namespace

TEST_F(Deploy, AddsComposedLinesAndEmptiesTheFields)
{
    EXPECT_EQ(editor.windowTitle(), "Deploy CodeReference.txt");
    click("Button2");
    ASSERT_EQ(editor.buffer().size(), 1);
    EXPECT_EQ(editor.buffer().at(0), QByteArray(15, '\t') + "9");

    fill(Separate);
    allow()->setChecked(false); // left unchecked on purpose: adding checks it again
    click("Button2");
    ASSERT_EQ(editor.buffer().size(), 2);
    EXPECT_TRUE(lineChecksOut(editor.buffer().at(1)));
    EXPECT_EQ(fields(), QStringList(15));
    EXPECT_TRUE(allow()->isChecked());
    EXPECT_TRUE(applicationEnabled());
    EXPECT_EQ(chooser()->count(), 2);
    EXPECT_EQ(chooser()->itemText(1), "Get line 2");
    EXPECT_EQ(chooser()->currentIndex(), -1);
    EXPECT_EQ(editor.findChild<QPlainTextEdit *>("Memo1")->toPlainText().count('\n'), 1);
}

TEST_F(Deploy, UncheckedBoxMirrorsTheCompleteCode)
{
    messages.answer(MessageAnswer::Yes);
    allow()->click();
    EXPECT_EQ(messages.texts(), std::vector<QString> {"This will clear Application fields.\nProceed?"});
    EXPECT_FALSE(allow()->isChecked());
    EXPECT_FALSE(applicationEnabled());

    QTest::keyClicks(edit("EditFileRev"), "7.2");
    EXPECT_EQ(edit("EditFWPartialVersion")->text(), "7.2");
    edit("EditXor")->setText("87");
    EXPECT_EQ(edit("EditPartialXor")->text(), "87");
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
    EXPECT_TRUE(editor.buffer().isEmpty());
    EXPECT_EQ(chooser()->count(), 0);
    EXPECT_EQ(fields(), Separate);
    EXPECT_TRUE(allow()->isChecked()); // application file differs from the complete one
    click("Button2");
    EXPECT_EQ(editor.buffer(), QList<QByteArray> {added});

    // A line whose application fields copy the complete ones comes back mirrored.
    QStringList copied = Separate;
    copied[9] = "7.002";
    copied[10] = "full.s19";
    fill(copied);
    click("Button2");
    takeBack(1);
    EXPECT_FALSE(allow()->isChecked());
    EXPECT_FALSE(applicationEnabled());
    EXPECT_TRUE(messages.texts().empty());
    EXPECT_EQ(edit("EditPartialXor")->text(), "87");
}

TEST_F(Deploy, KeyFiltersDropOtherKeys)
{
    QTest::keyClicks(edit("EditLumenKaros"), "4a2.7");
    EXPECT_EQ(edit("EditLumenKaros")->text(), "427");
    QTest::keyClicks(edit("EditHWREV"), "5.x0.1");
    EXPECT_EQ(edit("EditHWREV")->text(), "5.0.1"); // no one-point rule here
    QTest::keyClicks(edit("EditPassword"), "Ab.1");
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
    EXPECT_EQ(fileContents(), editor.buffer().join("\r\n") + "\r\n");

    CURRENTPROBE probe;
    probe.SetProbeType(411);
    probe.SetHwRevision(5.0);
    EXPECT_EQ(ReferenceLookup(probe, messages, directory.filePath(CodeReferenceFileName)), 0);
    EXPECT_EQ(probe.PartialFileName(), "app.s19");
    EXPECT_DOUBLE_EQ(probe.FileRev(), 7.002);

    // Read back into a cleared buffer.
    click("Button4");
    EXPECT_TRUE(editor.buffer().isEmpty());
    fill(Separate);
    click("GetBufferButt");
    EXPECT_EQ(editor.buffer().size(), 2);
    EXPECT_EQ(fields(), QStringList(15));
    EXPECT_EQ(chooser()->count(), 2);

    // An empty buffer writes an empty file.
    click("Button4");
    click("Button3");
    EXPECT_EQ(fileContents(), QByteArray());
}

TEST_F(Deploy, UnreadableOrUnwritableFileIsReported)
{
    fill(Separate);
    click("Button2");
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
