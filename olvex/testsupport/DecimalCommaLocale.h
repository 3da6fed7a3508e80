#pragma once
// Runs part of a test as a user whose locale writes numbers with a decimal
// comma: the process locale (what the C library's conversions follow) and
// Qt's default locale, both set the way the application object sets them at
// start-up, from the environment.
//
// On POSIX systems the C library can only switch to a locale that is
// installed. When none with a decimal comma is, one is compiled from the
// system's locale sources into a temporary directory (localedef, from the
// "locales" package). Windows has every locale and takes it by name.
#include <QByteArray>
#include <QCoreApplication>
#include <QFile>
#include <QLocale>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

#include <clocale>
#include <cstdlib>
#include <locale.h>
#ifndef Q_OS_WIN
#include <langinfo.h>
#endif
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace olvex::testsupport {

class DecimalCommaLocale {
public:
    DecimalCommaLocale()
    {
        const std::optional<QByteArray> name = findOrBuild();
        if (!name)
            return;
        saveEnv("LC_ALL");
        saveEnv("LOCPATH");
        if (compiledUsed_)
            qputenv("LOCPATH", QFile::encodeName(compiled_.path()));
        qputenv("LC_ALL", *name);
        if (QCoreApplication::instance()) {
            setProcessLocale(*name);
        } else {
            // The application object sets the process locale from the environment.
            application_ = std::make_unique<QCoreApplication>(argc_, argv_);
#ifdef Q_OS_WIN
            // Not on Windows: there it is set as a program that asked for it would.
            setProcessLocale(*name);
#endif
        }
        QLocale::setDefault(QLocale(qtLocaleName_));
        active_ = QByteArray(std::localeconv()->decimal_point) == ",";
    }

    ~DecimalCommaLocale()
    {
        application_.reset();
        std::setlocale(LC_ALL, "C");
        QLocale::setDefault(savedDefault_);
        for (const auto &[variable, value] : saved_)
            if (value)
                qputenv(variable, *value);
            else
                qunsetenv(variable);
    }

    DecimalCommaLocale(const DecimalCommaLocale &) = delete;
    DecimalCommaLocale &operator=(const DecimalCommaLocale &) = delete;

    // False when no decimal-comma locale could be installed or built.
    bool active() const { return active_; }

private:
#ifdef Q_OS_WIN
    static bool hasDecimalComma(const char *name)
    {
        const QByteArray saved = std::setlocale(LC_NUMERIC, nullptr);
        const bool comma = std::setlocale(LC_NUMERIC, name) && QByteArray(std::localeconv()->decimal_point) == ",";
        std::setlocale(LC_NUMERIC, saved.constData());
        return comma;
    }

    // The C library follows no LC_ALL there: the locale is set by name.
    static void setProcessLocale(const QByteArray &name) { std::setlocale(LC_ALL, name.constData()); }

    std::optional<QByteArray> findOrBuild()
    {
        // The names newer C runtimes take, then the ones msvcrt.dll (MinGW's)
        // takes, with Qt's name of the same locale.
        static constexpr std::pair<const char *, const char *> names[] = {{"de-DE", "de_DE"},
                                                                          {"fr-FR", "fr_FR"},
                                                                          {"German_Germany.1252", "de_DE"},
                                                                          {"French_France.1252", "fr_FR"}};
        for (const auto &[runtimeName, qtName] : names)
            if (hasDecimalComma(runtimeName)) {
                qtLocaleName_ = QString::fromLatin1(qtName);
                return QByteArray(runtimeName);
            }
        return std::nullopt;
    }
#else
    static void setProcessLocale(const QByteArray &) { std::setlocale(LC_ALL, ""); }

    static bool hasDecimalComma(const char *name)
    {
        locale_t locale = ::newlocale(LC_NUMERIC_MASK, name, locale_t(nullptr));
        if (!locale)
            return false;
        const bool comma = QByteArray(::nl_langinfo_l(RADIXCHAR, locale)) == ",";
        ::freelocale(locale);
        return comma;
    }

    std::optional<QByteArray> findOrBuild()
    {
        for (const char *name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "it_IT.UTF-8", "de_DE"})
            if (hasDecimalComma(name)) {
                qtLocaleName_ = QString::fromLatin1(name);
                return QByteArray(name);
            }
        if (!compiled_.isValid())
            return std::nullopt;
        const QString target = compiled_.filePath(QStringLiteral("de_DE.UTF-8"));
        if (QProcess::execute(QStringLiteral("localedef"),
                              {QStringLiteral("-i"), QStringLiteral("de_DE"), QStringLiteral("-f"),
                               QStringLiteral("UTF-8"), target})
            != 0)
            return std::nullopt;
        const std::optional<QByteArray> savedPath = qEnvironmentVariableIsSet("LOCPATH")
            ? std::optional<QByteArray>(qgetenv("LOCPATH"))
            : std::nullopt;
        qputenv("LOCPATH", QFile::encodeName(compiled_.path()));
        const bool built = hasDecimalComma("de_DE.UTF-8");
        if (savedPath)
            qputenv("LOCPATH", *savedPath);
        else
            qunsetenv("LOCPATH");
        if (!built)
            return std::nullopt;
        compiledUsed_ = true;
        qtLocaleName_ = QStringLiteral("de_DE");
        return QByteArray("de_DE.UTF-8");
    }
#endif

    void saveEnv(const char *variable)
    {
        // Filled step by step: GCC 12 for Windows takes an optional built in
        // a conditional expression for uninitialized.
        std::optional<QByteArray> value;
        if (qEnvironmentVariableIsSet(variable))
            value = qgetenv(variable);
        saved_.emplace_back(variable, std::move(value));
    }

    QLocale savedDefault_;
    QTemporaryDir compiled_;
    bool compiledUsed_ = false;
    QString qtLocaleName_;
    std::vector<std::pair<const char *, std::optional<QByteArray>>> saved_;
    int argc_ = 1;
    char programName_[8] = "test";
    char *argv_[2] = {programName_, nullptr};
    std::unique_ptr<QCoreApplication> application_;
    bool active_ = false;
};

} // namespace olvex::testsupport
