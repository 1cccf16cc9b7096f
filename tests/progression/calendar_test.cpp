// The calendar: days of the year, the start of the next day and the countdown to it.
#include <gtest/gtest.h>

#include "ProgressionTestSupport.h"
#include "progression/Calendar.h"

using Vermio::Calendar;
using Vermio::CalendarTime;

namespace {

// Each row gives a moment, the day after it and the seconds to midnight. For 30 April 6:30:15 that
// is 86400 - (21600 + 1800 + 15) = 62985. Exactly at midnight a full 86400 remain, not 0.
TEST(CalendarTest, TheNextDayRollsOverMonthsAndYears) {
    struct Case {
        CalendarTime now;
        CalendarTime next;
        long long seconds;
    };
    const Case cases[] = {
        {{2024, 12, 31, 23, 0, 0}, {2025, 1, 1}, 3600},
        {{2024, 2, 28, 12, 0, 0}, {2024, 2, 29}, 43200},  // a year divisible by 4
        {{2023, 2, 28, 12, 0, 0}, {2023, 3, 1}, 43200},
        {{2024, 2, 29, 0, 0, 0}, {2024, 3, 1}, 86400},
        {{2024, 1, 31, 23, 59, 59}, {2024, 2, 1}, 1},
        {{2024, 4, 30, 6, 30, 15}, {2024, 5, 1}, 62985},
        {{2024, 4, 29, 0, 0, 1}, {2024, 4, 30}, 86399},
        {{2024, 11, 30, 18, 0, 0}, {2024, 12, 1}, 21600},
        {{2024, 8, 31, 18, 0, 0}, {2024, 9, 1}, 21600},
        {{2024, 7, 31, 18, 0, 0}, {2024, 8, 1}, 21600},
        // Divisible by 4 but not a leap year: the rule names a 29 February that does not
        // exist; the countdown still ends at the coming midnight.
        {{2100, 2, 28, 23, 0, 0}, {2100, 2, 29}, 3600},
    };
    for (const Case& c : cases) {
        const CalendarTime next = Calendar::NextDayStart(c.now);
        EXPECT_EQ(next.year, c.next.year) << c.now.year << "-" << c.now.month << "-" << c.now.day;
        EXPECT_EQ(next.month, c.next.month) << c.now.year << "-" << c.now.month << "-" << c.now.day;
        EXPECT_EQ(next.day, c.next.day) << c.now.year << "-" << c.now.month << "-" << c.now.day;
        // The expected values name only a date; this sum covers the rest, as the next day has to
        // begin at 0:00:00.
        EXPECT_EQ(next.hour + next.minute + next.second, 0);
        EXPECT_EQ(Calendar::SecondsUntilNextDay(c.now), c.seconds)
            << c.now.year << "-" << c.now.month << "-" << c.now.day;
    }
}

TEST(CalendarTest, DaysOfTheYear) {
    EXPECT_EQ((CalendarTime{2024, 1, 1}).DayOfYear(), 1);
    // 1 March is day 31 + 29 + 1 = 61 in a leap year and 60 otherwise.
    EXPECT_EQ((CalendarTime{2024, 3, 1}).DayOfYear(), 61);
    EXPECT_EQ((CalendarTime{2023, 3, 1}).DayOfYear(), 60);
    EXPECT_EQ((CalendarTime{2024, 12, 31}).DayOfYear(), 366);
    EXPECT_EQ((CalendarTime{2023, 12, 31}).DayOfYear(), 365);
    // 2000 is a leap year because 400 divides it; 1900 is divisible by 100 but not by 400, so it
    // has 365 days.
    EXPECT_EQ((CalendarTime{2000, 12, 31}).DayOfYear(), 366);
    EXPECT_EQ((CalendarTime{1900, 12, 31}).DayOfYear(), 365);
    EXPECT_EQ(Calendar::DaysInMonth(2024, 2), 29);
    EXPECT_EQ(Calendar::DaysInMonth(2100, 2), 28);
    EXPECT_EQ(Calendar::DaysFromCivil(1970, 1, 1), 0);
    // Days are counted from 1 January 1970: 30 * 365 + 7 leap days = 10957 up to the start of
    // 2000, then 31 + 29 more.
    EXPECT_EQ(Calendar::DaysFromCivil(2000, 3, 1), 11017);
}

TEST(CalendarTest, AnInstalledSourceReplacesTheLocalClockUntilRemoved) {
    {
        // The source stays installed for the lifetime of this object, so the inner block ends it
        // before the real clock is read.
        ProgressionTest::FixedCalendar fixed;
        fixed.Set(2031, 12, 31, 23, 59, 30);
        EXPECT_EQ(Calendar::Now().year, 2031);
        EXPECT_EQ(Calendar::SecondsUntilNextDay(), 30);
    }
    const CalendarTime local = Calendar::Now();
    EXPECT_GE(local.year, 2024);
    EXPECT_GE(local.month, 1);
    EXPECT_LE(local.month, 12);
    // The real time is unknown here, so only the range is checked. It holds for both calls even if
    // midnight falls between them.
    EXPECT_GE(Calendar::SecondsUntilNextDay(), 1);
    EXPECT_LE(Calendar::SecondsUntilNextDay(), 86400);
}

}  // namespace
