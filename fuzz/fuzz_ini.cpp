// The settings file, read after write: on top of any file contents, keys
// written and saved read back as written (names compare without regard to
// case). Only what the file can hold is written: names without line breaks,
// '=' or brackets that would make a header, and values without line breaks,
// surrounding blanks or surrounding quotes.
#include "FuzzCheck.h"

#include "common/Text.h"
#include "shell/IniFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <cstddef>
#include <cstdint>
#include <map>
#include <utility>

using olvex::shell::IniFile;

namespace {

class Input {
public:
    Input(const std::uint8_t *data, std::size_t size) : data_(data), size_(size) { }
    bool atEnd() const { return at_ >= size_; }
    std::uint8_t byte() { return at_ < size_ ? data_[at_++] : 0; }
    QByteArray bytes(std::size_t n)
    {
        n = std::min(n, size_ - std::min(at_, size_));
        QByteArray out(reinterpret_cast<const char *>(data_ + at_), qsizetype(n));
        at_ += n;
        return out;
    }

private:
    const std::uint8_t *data_;
    std::size_t size_;
    std::size_t at_ = 0;
};

QString text(const QByteArray &bytes, const char *forbidden)
{
    QString out = olvex::text::fromCp1252(bytes);
    for (const char *c = forbidden; *c; ++c)
        out.remove(QLatin1Char(*c));
    // A NUL byte makes a file one the reader refuses as not text.
    out.remove(QChar(0));
    return out.trimmed();
}

struct Written {
    QString section;
    QString key;
    bool isInteger;
    QString value;
    int number;
};

// Keyed by the case-folded section and key names.
using Model = std::map<std::pair<QString, QString>, Written>;

const QString &iniPath()
{
    static const QString path =
        QDir::tempPath() + QStringLiteral("/olvex_fuzz_ini_%1.ini").arg(QCoreApplication::applicationPid());
    return path;
}

QByteArray readAll(const QString &path)
{
    QFile file(path);
    FUZZ_CHECK(file.open(QIODevice::ReadOnly));
    return file.readAll();
}

void checkReads(const IniFile &ini, const Model &model)
{
    for (const auto &[names, w] : model) {
        if (w.isInteger)
            FUZZ_CHECK(ini.readInteger(w.section, w.key, w.number ^ 1) == w.number);
        else
            FUZZ_CHECK(ini.readString(w.section, w.key, QStringLiteral("\n")) == w.value);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    Input input(data, size);
    const std::size_t fileLength = std::size_t(input.byte()) * 2;
    {
        QFile file(iniPath());
        FUZZ_CHECK(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(input.bytes(fileLength));
    }

    IniFile ini(iniPath());
    if (!ini.unreadable().isEmpty()) {
        // A file in a form the reader does not know is never overwritten.
        const QByteArray before = readAll(iniPath());
        ini.writeString(QStringLiteral("S"), QStringLiteral("K"), QStringLiteral("v"));
        QString refusal;
        FUZZ_CHECK(!ini.save(&refusal));
        FUZZ_CHECK(readAll(iniPath()) == before);
        return 0;
    }
    Model model;
    while (!input.atEnd()) {
        const std::uint8_t shape = input.byte();
        const QString section = text(input.bytes(shape % 8 + 1), "]\r\n");
        const QString key = text(input.bytes((shape >> 3) % 8 + 1), "=[\r\n");
        Written written {section, key, bool(shape & 0x80), {}, 0};
        if (written.isInteger) {
            const QByteArray four = input.bytes(4).leftJustified(4, '\0');
            written.number = int(quint32(quint8(four[0])) << 24 | quint32(quint8(four[1])) << 16
                                 | quint32(quint8(four[2])) << 8 | quint8(four[3]));
        } else {
            written.value = text(input.bytes(input.byte() % 24), "\r\n");
            if (written.value.size() >= 2 && written.value.startsWith(QLatin1Char('"'))
                && written.value.endsWith(QLatin1Char('"')))
                continue;
        }
        if (section.isEmpty() || key.isEmpty())
            continue;
        if (written.isInteger)
            ini.writeInteger(section, key, written.number);
        else
            ini.writeString(section, key, written.value);
        model[{section.toCaseFolded(), key.toCaseFolded()}] = written;
    }

    checkReads(ini, model);
    QString error;
    FUZZ_CHECK(ini.save(&error));
    checkReads(IniFile(iniPath()), model);
    return 0;
}
