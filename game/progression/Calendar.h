// Calendar: the one source of the local date and time of day for everything that counts days
// (the free-gold reset, the daily task's replacement, the countdown to the next day).
// Local time by default; tests and tools install a source of their own, so day changes are
// checked without waiting for them.
#pragma once

#include <functional>

namespace Vermio {

struct CalendarTime {
    int year = 1970;
    int month = 1;  // 1..12
    int day = 1;    // day of the month, 1..31
    int hour = 0;
    int minute = 0;
    int second = 0;

    int DayOfYear() const;  // 1..366
};

class Calendar {
public:
    using Source = std::function<CalendarTime()>;

    static CalendarTime Now();
    static void SetSource(Source source);  // nullptr restores the local time

    // The next calendar day at 00:00. Months roll over after 31, 30 or (February) 29 in a year
    // divisible by 4 and 28 otherwise; December rolls into January of the next year.
    static CalendarTime NextDayStart(const CalendarTime& now);
    // Whole seconds from `now` to NextDayStart(now).
    static long long SecondsUntilNextDay(const CalendarTime& now);
    static long long SecondsUntilNextDay() { return SecondsUntilNextDay(Now()); }

    static bool IsLeapYear(int year);                              // the Gregorian rule
    static int DaysInMonth(int year, int month);                   // the Gregorian calendar
    static long long DaysFromCivil(int year, int month, int day);  // days since 1970-01-01
};

}  // namespace Vermio
