// The clock command's fixed layout, whatever the user's locale.
#include "acquisition/ClockCommand.h"

#include "testsupport/DecimalCommaLocale.h"
#include "testsupport/LocaleScope.h"

#include <QTimeZone>

#include <gtest/gtest.h>

namespace olvex::acquisition {
namespace {

// Layout is dd-MM-yyyy HH:mm:ss with zero padding; the 999 ms are dropped rather than rounded up,
// and year 999 is padded to four digits.
TEST(TimeSetCommand, FixedLayoutWithLeadingZeros)
{
    EXPECT_EQ(timeSetCommand(QDate(2003, 3, 5), QTime(14, 7, 9)), QByteArray("TS 05-03-2003 14:07:09\n"));
    EXPECT_EQ(timeSetCommand(QDate(2024, 12, 31), QTime(0, 0, 0, 999)),
              QByteArray("TS 31-12-2024 00:00:00\n"));
    EXPECT_EQ(timeSetCommand(QDate(999, 1, 1), QTime(23, 59, 59)), QByteArray("TS 01-01-0999 23:59:59\n"));
}

// The command must stay in ASCII digits with the Gregorian layout, even under locales whose native
// digits or calendars differ.
TEST(TimeSetCommand, SameBytesUnderEveryLocale)
{
    const QDate date(2003, 3, 5);
    const QTime time(14, 7, 9);
    const QByteArray expected("TS 05-03-2003 14:07:09\n");
    for (const QLocale &locale :
         {QLocale(QLocale::German, QLocale::Germany), QLocale(QLocale::Arabic, QLocale::Egypt),
          QLocale(QLocale::Persian, QLocale::Iran), QLocale(QLocale::Thai, QLocale::Thailand)}) {
        testsupport::LocaleScope scope(locale);
        EXPECT_EQ(timeSetCommand(date, time), expected) << locale.name().toStdString();
    }
    testsupport::DecimalCommaLocale comma;
    EXPECT_EQ(timeSetCommand(date, time), expected);
}

// The line a job writes is composed then, to the nearest second, with the
// date the user chose moving on with the clock.
TEST(ClockLine, ComposedAtWritingToTheNearestSecond)
{
    // A fixed offset of one hour ahead of UTC, so the local time of 23:59:58 is 22:59:58 UTC.
    QDateTime now(QDate(2003, 3, 5), QTime(23, 59, 58, 400), QTimeZone(3600));
    const LocalClock clock = [&now] { return now; };
    const probe::CommandComposer local = clockLine(QDate(2003, 3, 5), ClockTime::LocalNow, {}, clock);
    // The UTC mode sends the chosen date with the UTC time of writing.
    const probe::CommandComposer utc = clockLine(QDate(2010, 1, 2), ClockTime::UtcNow, {}, clock);
    const probe::CommandComposer shown = clockLine(QDate(2003, 3, 5), ClockTime::AsShown, QTime(1, 2, 3), clock);
    EXPECT_EQ(local(), "TS 05-03-2003 23:59:58\n");
    EXPECT_EQ(utc(), "TS 02-01-2010 22:59:58\n");
    // After the change, 23:59:59.600 rounds to the next second, so the local line goes to 00:00:00
    // on 06-03, and the UTC line moves its date to 03-01-2010 and its time to 23:00:00.
    now = now.addMSecs(1200); // 23:59:59.600
    EXPECT_EQ(local(), "TS 06-03-2003 00:00:00\n");
    EXPECT_EQ(utc(), "TS 03-01-2010 23:00:00\n") << "the local date moves on, the UTC time is sent";
    // The as-shown line keeps its given time and date, whatever the clock says.
    EXPECT_EQ(shown(), "TS 05-03-2003 01:02:03\n");
}

} // namespace
} // namespace olvex::acquisition
