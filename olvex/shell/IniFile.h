#pragma once
// A Windows-style INI file: "[Section]" headers and "Key=Value" lines, names
// compared without regard to case. Writing keeps every other line of the file
// as it was and appends new keys at the end of their section, CR LF line ends.
//
// The file is 8-bit text (Windows-1252). A file that starts with a byte-order
// mark (UTF-8, UTF-16 little or big endian), as editors save it, is read too
// and written back in its own encoding. A file in any other form (UTF-32, or
// UTF-16 without the mark) reads as empty and is never overwritten.
#include <QByteArray>
#include <QString>
#include <QStringList>

namespace olvex::shell {

class IniFile {
public:
    // Reads `path`; a missing file reads as empty (it is not created).
    explicit IniFile(QString path);

    // The value, without surrounding blanks, or `fallback` when the key is absent.
    QString readString(const QString &section, const QString &key, const QString &fallback) const;
    // Decimal, or hexadecimal after "0x" or "$"; `fallback` when absent or not a number.
    int readInteger(const QString &section, const QString &key, int fallback) const;

    void writeString(const QString &section, const QString &key, const QString &value);
    void writeInteger(const QString &section, const QString &key, int value);

    // Writes the file. False, with the reason, when it cannot be written or
    // when unreadable() is set.
    bool save(QString *error = nullptr) const;

    // Empty, or why the file could not be read (its settings then take
    // their defaults and it is left as it is), for the user.
    QString unreadable() const { return unreadable_; }

private:
    // Index of the "[section]" line, or -1.
    int sectionLine(const QString &section) const;
    // Index of the key's line in the section starting at `header`, or -1.
    int keyLine(int header, const QString &key) const;
    // One past the last non-blank line of the section starting at `header`.
    int sectionEnd(int header) const;

    enum class Encoding { Cp1252, Utf8, Utf16LE, Utf16BE };

    QString path_;
    Encoding encoding_ = Encoding::Cp1252;
    QString unreadable_;
    QStringList lines_;
};

} // namespace olvex::shell
