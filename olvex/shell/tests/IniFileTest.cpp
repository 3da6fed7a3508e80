/*
 * Tests IniFile reading, writing and encoding handling, and the colour name conversions of
 * ColorNames. Reads fall back to the given default for missing files, missing keys and
 * non-numbers. Saves change only the lines written. A file whose text form is not recognized is
 * neither read nor overwritten.
 */
#include "shell/IniFile.h"
#include "common/Text.h"
#include "shell/ColorNames.h"
#include "testsupport/TestFiles.h"

#include <QFile>
#include <QStringEncoder>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace olvex::shell;

TEST(IniFile, ReadsIntegersTheIniWay)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("Olvex.ini");
    // The values test trimming ("19200 "), hexadecimal with "0x" and "$" prefixes, and a word
    // where a number is expected. The quotes around the font name are removed on reading.
    olvex::testsupport::writeFile(
        path,
        "[ComPort]\r\nBaudrate = 19200 \r\nportnumber=0x10\r\nPortFlowControl=$2\r\n"
        "PortSWControl=fast\r\n[TerminalFont]\r\nName=\"Courier New\"\r\n");
    const IniFile ini(path);
    EXPECT_EQ(ini.readInteger("ComPort", "Baudrate", 9600), 19200);
    EXPECT_EQ(ini.readInteger("comport", "PortNumber", 1), 16) << "names ignore case";
    EXPECT_EQ(ini.readInteger("ComPort", "PortFlowControl", 1), 2);
    EXPECT_EQ(ini.readInteger("ComPort", "PortSWControl", 0), 0) << "not a number counts as absent";
    EXPECT_EQ(ini.readInteger("ComPort", "Missing", 7), 7);
    EXPECT_EQ(ini.readString("TerminalFont", "Name", "x"), "Courier New");
    // The missing file gives the default, and the check after it shows that reading creates
    // nothing on disk.
    EXPECT_EQ(IniFile(dir.filePath("none.ini")).readInteger("ComPort", "Baudrate", 9600), 9600);
    EXPECT_FALSE(QFile::exists(dir.filePath("none.ini"))) << "reading never creates the file";
}

TEST(IniFile, WritingKeepsOtherLinesAndAppendsNewKeysInOrder)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("Olvex.ini");
    olvex::testsupport::writeFile(
        path, "; kept comment\r\n[ComPort]\r\nBaudrate=9600\r\nOther=1\r\n\r\n[Mine]\r\nA=b\r\n");
    IniFile ini(path);
    ini.writeInteger("ComPort", "Baudrate", 115200);
    ini.writeInteger("ComPort", "PortNumber", 3);
    ini.writeString("TerminalFont", "Name", "Lucida Console");
    ASSERT_TRUE(ini.save());
    // Baudrate changes in place. PortNumber goes after the last key of ComPort, before its blank
    // line. The new section goes at the end, after a blank line. Comments and the other section
    // are untouched.
    EXPECT_EQ(olvex::testsupport::readFile(path),
              "; kept comment\r\n[ComPort]\r\nBaudrate=115200\r\nOther=1\r\nPortNumber=3\r\n"
              "\r\n[Mine]\r\nA=b\r\n\r\n[TerminalFont]\r\nName=Lucida Console\r\n");
}

TEST(ColorNames, NamesHexAndDecimalForms)
{
    // Values that match a table colour are written by name; the rest are written as "$" and eight
    // hex digits.
    EXPECT_EQ(colorToString(0xFFFFFF), "clWhite");
    EXPECT_EQ(colorToString(0x0000FF), "clRed");
    EXPECT_EQ(colorToString(0x00123456), "$00123456");
    EXPECT_EQ(stringToColor("clWhite"), 0xFFFFFFu);
    EXPECT_EQ(stringToColor("$00123456"), 0x123456u);
    EXPECT_EQ(stringToColor("16777215"), 0xFFFFFFu);
    EXPECT_EQ(stringToColor("0x00ff00"), 0x00FF00u);
    EXPECT_THROW(stringToColor("pinkish"), olvex::text::ConversionError);
    // The value layout is 0x00BBGGRR, so 0x0000FF is pure red. The reverse holds too: blue
    // (0,0,255) gives 0xFF0000.
    EXPECT_EQ(toQColor(0x0000FF), QColor(255, 0, 0)) << "values are 0x00BBGGRR";
    EXPECT_EQ(colorValue(QColor(0, 0, 255)), 0xFF0000u);
}

TEST(ColorNames, EveryNameOfTheToolchainReadsWithItsUsualValue)
{
    struct Case {
        const char *name;
        ColorValue value;
        const char *written; // the name written back for that value
    };
    // The system colours have values of the form 0xFF0000xx. Aliases such as clDkGray read as the
    // value of clGray and are written back under that name. Reading ignores case, so clbtnface
    // reads as clBtnFace.
    const Case cases[] = {
        {"clBtnFace", 0xFF00000F, "clBtnFace"},
        {"clScrollBar", 0xFF000000, "clScrollBar"},
        {"clWindowText", 0xFF000008, "clWindowText"},
        {"clInfoBk", 0xFF000018, "clInfoBk"},
        {"clHotLight", 0xFF00001A, "clHotLight"},
        {"clMenuBar", 0xFF00001E, "clMenuBar"},
        {"clNone", 0x1FFFFFFF, "clNone"},
        {"clDefault", 0x20000000, "clDefault"},
        {"clDkGray", 0x808080, "clGray"},
        {"clLtGray", 0xC0C0C0, "clSilver"},
        {"clMoneyGreen", 0xC0DCC0, "clMoneyGreen"},
        {"clMedGray", 0xA4A0A0, "clMedGray"},
        {"clbtnface", 0xFF00000F, "clBtnFace"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(stringToColor(c.name), c.value) << c.name;
        EXPECT_EQ(colorToString(c.value), c.written) << c.name;
    }
    // The same value written as a number reads back the same.
    EXPECT_EQ(stringToColor("$FF00000F"), 0xFF00000Fu);
    // As a signed 32-bit number, 0xFF00000F is 4278190095 - 4294967296 = -16777201, so the decimal
    // form reads back as clBtnFace.
    EXPECT_EQ(stringToColor("-16777201"), 0xFF00000Fu);

    try {
        // A name that matches nothing falls through to number parsing, so its error uses the
        // integer conversion text.
        stringToColor("clBtnFaces");
        ADD_FAILURE() << "no conversion error";
    } catch (const olvex::text::ConversionError &e) {
        EXPECT_STREQ(e.what(), "'clBtnFaces' is not a valid integer value");
    }
}

TEST(IniFile, FilesWithAByteOrderMarkAreReadAndKeepTheirEncoding)
{
    const QString text =
        QStringLiteral("[TerminalFont]\r\nName=Cour\u00e9 \u20ac\r\n[ComPort]\r\nBaudrate=19200\r\n");
    struct Case {
        const char *name;
        QStringConverter::Encoding encoding;
    };
    // Each case writes the same text with a byte order mark in one encoding. It reads the values,
    // changes one key and expects the saved file in that same encoding, mark included.
    for (const Case &c :
         {Case {"UTF-8", QStringConverter::Utf8}, Case {"UTF-16LE", QStringConverter::Utf16LE},
          Case {"UTF-16BE", QStringConverter::Utf16BE}}) {
        QTemporaryDir dir;
        const QString path = dir.filePath("Olvex.ini");
        const auto encode = [&](const QString &s) {
            return QByteArray(QStringEncoder(c.encoding, QStringConverter::Flag::WriteBom)(s));
        };
        olvex::testsupport::writeFile(path, encode(text));
        IniFile ini(path);
        EXPECT_EQ(ini.unreadable(), "") << c.name;
        EXPECT_EQ(ini.readInteger("ComPort", "Baudrate", 9600), 19200) << c.name;
        EXPECT_EQ(ini.readString("TerminalFont", "Name", "x"), QStringLiteral("Cour\u00e9 \u20ac")) << c.name;
        ini.writeInteger("ComPort", "Baudrate", 57600);
        ASSERT_TRUE(ini.save()) << c.name;
        EXPECT_EQ(olvex::testsupport::readFile(path),
                  encode(QStringLiteral(
                      "[TerminalFont]\r\nName=Cour\u00e9 \u20ac\r\n[ComPort]\r\nBaudrate=57600\r\n")))
            << c.name;
    }
}

TEST(IniFile, AFileInAnotherFormIsNeitherUsedNorOverwritten)
{
    // A UTF-16 file without a mark, a UTF-32 file and a UTF-16 file holding a NUL character must
    // all be refused.
    const QByteArray utf16WithoutMark = QByteArray("[\0C\0o\0m\0P\0o\0r\0t\0]\0\r\0\n\0", 22);
    const QByteArray utf32 = QByteArray("\xFF\xFE\0\0[\0\0\0", 8);
    const QByteArray utf16WithNul = QByteArray("\xFF\xFE[\0\0\0]\0", 8);
    for (const QByteArray &contents : {utf16WithoutMark, utf32, utf16WithNul}) {
        QTemporaryDir dir;
        const QString path = dir.filePath("Olvex.ini");
        olvex::testsupport::writeFile(path, contents);
        IniFile ini(path);
        EXPECT_EQ(ini.unreadable(),
                  "Olvex.ini is not in a text form the program reads; its settings are not "
                  "used and it is not changed");
        EXPECT_EQ(ini.readInteger("ComPort", "Baudrate", 9600), 9600);
        ini.writeInteger("ComPort", "Baudrate", 57600);
        QString error;
        // Saving fails with the same reason that unreadable() gives, and the file stays byte for
        // byte as it was.
        EXPECT_FALSE(ini.save(&error));
        EXPECT_EQ(error, ini.unreadable());
        EXPECT_EQ(olvex::testsupport::readFile(path), contents);
    }
}
