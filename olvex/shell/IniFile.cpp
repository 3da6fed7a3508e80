/*
 * Keeps an INI file as its list of text lines, so reads and writes touch only the lines they
 * concern and the rest is written back as it was. The constructor picks the encoding from a byte
 * order mark. A file with no mark and no NUL bytes is read as CP1252, and anything else is marked
 * unreadable. Lookups find the first section header with a matching name, ignoring case, then a
 * key line up to the next header. save writes every line with CRLF in the encoding the file was
 * read in, and refuses to write a file that was marked unreadable.
 */
#include "shell/IniFile.h"

#include "common/Files.h"
#include "common/Text.h"

#include <QFile>

#include <QFileInfo>
#include <QStringDecoder>
#include <QStringEncoder>
#include <optional>

namespace olvex::shell {

namespace {

// Any trimmed line that starts with '[' and contains ']' is a header; the name lies between '['
// and the first ']'. For example, "[ Terminal ] x" gives "Terminal".
bool isSectionHeader(const QString &line, QString *name = nullptr)
{
    const QString t = line.trimmed();
    if (!t.startsWith(QLatin1Char('[')) || !t.contains(QLatin1Char(']')))
        return false;
    if (name)
        *name = t.mid(1, t.indexOf(QLatin1Char(']')) - 1).trimmed();
    return true;
}

} // namespace

IniFile::IniFile(QString path) : path_(std::move(path))
{
    QFile file(path_);
    // A file that cannot be opened leaves no lines and no error, so every read gives its fallback.
    if (!file.open(QIODevice::ReadOnly))
        return;
    const QByteArray bytes = file.readAll();
    QString contents;
    bool readable = false;
    std::optional<QStringConverter::Encoding> unicode;
    if (bytes.startsWith("\xEF\xBB\xBF")) {
        encoding_ = Encoding::Utf8;
        unicode = QStringConverter::Utf8;
    } else if (bytes.startsWith(QByteArrayLiteral("\xFF\xFE\x00\x00"))
               || bytes.startsWith(QByteArrayLiteral("\x00\x00\xFE\xFF"))) {
        // UTF-32: no editor of INI files writes it unasked.
    } else if (bytes.startsWith("\xFF\xFE")) {
        encoding_ = Encoding::Utf16LE;
        unicode = QStringConverter::Utf16LE;
    } else if (bytes.startsWith("\xFE\xFF")) {
        encoding_ = Encoding::Utf16BE;
        unicode = QStringConverter::Utf16BE;
    } else if (!bytes.contains('\0')) {
        contents = text::fromCp1252(bytes);
        readable = true;
    }
    if (unicode) {
        QStringDecoder decode(*unicode, QStringConverter::Flag::Stateless);
        contents = decode(bytes);
        // As in an 8-bit file, a NUL says the text is not what it claims to be.
        readable = !decode.hasError() && !contents.contains(QChar(0));
        // The decoded mark is removed so the first line can match as a header or key.
        if (contents.startsWith(QChar::ByteOrderMark))
            contents.remove(0, 1);
    }
    if (!readable) {
        // The file keeps no lines, so every read gives its fallback, and save reports this
        // message.
        unreadable_ = QStringLiteral("%1 is not in a text form the program reads; its settings are not used "
                                     "and it is not changed")
                          .arg(QFileInfo(path_).fileName());
        return;
    }
    // Splitting on '\n' and dropping a trailing '\r' reads both LF and CRLF files. The empty piece
    // after a final newline is removed.
    lines_ = contents.split(QLatin1Char('\n'));
    for (QString &line : lines_)
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
    if (!lines_.isEmpty() && lines_.last().isEmpty())
        lines_.removeLast();
}

// Only the first header with a matching name counts; later sections of the same name are never
// read or written.
int IniFile::sectionLine(const QString &section) const
{
    QString name;
    for (int i = 0; i < lines_.size(); ++i)
        if (isSectionHeader(lines_[i], &name) && name.compare(section, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

int IniFile::keyLine(int header, const QString &key) const
{
    // The search stops at the next header. With eq > 0, a line that starts with '=' has no key and
    // never matches.
    for (int i = header + 1; i < lines_.size() && !isSectionHeader(lines_[i]); ++i) {
        const qsizetype eq = lines_[i].indexOf(QLatin1Char('='));
        if (eq > 0 && lines_[i].left(eq).trimmed().compare(key, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

int IniFile::sectionEnd(int header) const
{
    // Points just after the last line that is not blank, so a new key goes before the blank lines
    // that separate sections. For example, a header at 3, "a=1" at 4 and a blank at 5 give 5.
    int end = header + 1;
    for (int i = header + 1; i < lines_.size() && !isSectionHeader(lines_[i]); ++i)
        if (!lines_[i].trimmed().isEmpty())
            end = i + 1;
    return end;
}

QString IniFile::readString(const QString &section, const QString &key, const QString &fallback) const
{
    const int header = sectionLine(section);
    const int line = header < 0 ? -1 : keyLine(header, key);
    if (line < 0)
        return fallback;
    // The value is everything after the first '=', trimmed. One pair of enclosing double quotes is
    // then taken off, so "\"x y\"" reads as x y.
    QString value = lines_[line].mid(lines_[line].indexOf(QLatin1Char('=')) + 1).trimmed();
    if (value.size() >= 2 && value.startsWith(QLatin1Char('"')) && value.endsWith(QLatin1Char('"')))
        value = value.mid(1, value.size() - 2);
    return value;
}

int IniFile::readInteger(const QString &section, const QString &key, int fallback) const
{
    const QString value = readString(section, key, QString());
    // A missing or empty value gives the fallback, and so does text that does not parse.
    return value.isEmpty() ? fallback : text::toIntOr(value, fallback);
}

void IniFile::writeString(const QString &section, const QString &key, const QString &value)
{
    const QString entry = key + QLatin1Char('=') + value;
    int header = sectionLine(section);
    if (header < 0) {
        // A new section goes at the end, after a blank line unless the file already ends with one.
        if (!lines_.isEmpty() && !lines_.last().trimmed().isEmpty())
            lines_.append(QString());
        lines_.append(QLatin1Char('[') + section + QLatin1Char(']'));
        lines_.append(entry);
        return;
    }
    const int line = keyLine(header, key);
    // An existing key is replaced in place, spelled as the caller gives it; a new key goes at the
    // end of its section's lines.
    if (line >= 0)
        lines_[line] = entry;
    else
        lines_.insert(sectionEnd(header), entry);
}

void IniFile::writeInteger(const QString &section, const QString &key, int value)
{
    writeString(section, key, QString::number(value));
}

bool IniFile::save(QString *error) const
{
    // A file that could not be read is never overwritten, so its contents are not lost.
    if (!unreadable_.isEmpty()) {
        if (error)
            *error = unreadable_;
        return false;
    }
    QString text;
    for (const QString &line : lines_)
        text += line + QLatin1String("\r\n");
    QByteArray contents;
    switch (encoding_) {
    case Encoding::Cp1252:
        contents = text::toCp1252(text);
        break;
    case Encoding::Utf8:
        contents = QStringEncoder(QStringConverter::Utf8, QStringConverter::Flag::WriteBom)(text);
        break;
    case Encoding::Utf16LE:
        contents = QStringEncoder(QStringConverter::Utf16LE, QStringConverter::Flag::WriteBom)(text);
        break;
    case Encoding::Utf16BE:
        contents = QStringEncoder(QStringConverter::Utf16BE, QStringConverter::Flag::WriteBom)(text);
        break;
    }
    // The whole text goes to files::replaceFile, which also fills the error on failure.
    return files::replaceFile(path_, contents, error);
}

} // namespace olvex::shell
