/*
 * Supplies the current local time and the date arithmetic for day changes. Now asks the
 * replaceable source first, and differences between dates go through DaysFromCivil, which turns a
 * date into a running day number.
 */
#include "progression/Calendar.h"

#include <ctime>
#include <utility>

namespace Vermio {
namespace {

Calendar::Source& TheSource() {
    static Calendar::Source source;
    return source;
}

CalendarTime LocalNow() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    // std::tm counts years from 1900 and months from 0.
    return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec};
}

}  // namespace

int CalendarTime::DayOfYear() const {
    // For 1 March 2024 the difference is 60, so the result is 61; 1 January gives 1.
    return static_cast<int>(Calendar::DaysFromCivil(year, month, day) - Calendar::DaysFromCivil(year, 1, 1)) + 1;
}

CalendarTime Calendar::Now() {
    const Source& source = TheSource();
    // Setting an empty source brings the system clock back.
    return source ? source() : LocalNow();
}

void Calendar::SetSource(Source source) { TheSource() = std::move(source); }

bool Calendar::IsLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int Calendar::DaysInMonth(int year, int month) {
    static constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // Also keeps the table index within bounds.
    if (month < 1 || month > 12) return 31;
    return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

// Howard Hinnant's days_from_civil: exact for every proleptic Gregorian date, and a date past
// the end of its month (29 February of a common year) lands on the day after the month's last.
long long Calendar::DaysFromCivil(int year, int month, int day) {
    // Years are counted from March, which puts the leap day last. 1 January 1970 becomes year 1969
    // with doy 306 and doe 135080; with four eras of 146097 days that makes 719468, so the result
    // is 0.
    const long long y = static_cast<long long>(year) - (month <= 2 ? 1 : 0);
    // Division truncates toward zero, so negative years are shifted first: -1 falls in era -1 with
    // yoe 399.
    const long long era = (y >= 0 ? y : y - 399) / 400;
    const long long yoe = y - era * 400;
    const long long mp = (month + 9) % 12;
    const long long doy = (153 * mp + 2) / 5 + day - 1;
    const long long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

CalendarTime Calendar::NextDayStart(const CalendarTime& now) {
    int year = now.year, month = now.month, day = now.day + 1;
    int last = 31;
    switch (month) {
        case 4:
        case 6:
        case 9:
        case 11: last = 30; break;
        case 2: last = year % 4 == 0 ? 29 : 28; break;
        default: break;
    }
    if (day > last) {
        day = 1;
        // 31 December 2023 rolls over to 1 January 2024.
        if (++month > 12) {
            month = 1;
            ++year;
        }
    }
    return {year, month, day, 0, 0, 0};
}

long long Calendar::SecondsUntilNextDay(const CalendarTime& now) {
    const CalendarTime next = NextDayStart(now);
    const long long days = DaysFromCivil(next.year, next.month, next.day) - DaysFromCivil(now.year, now.month, now.day);
    // At 23:59:30 this gives 86400 - 86370 = 30; at exactly midnight it is a full 86400, not 0.
    return days * 86400 - (now.hour * 3600LL + now.minute * 60LL + now.second);
}

}  // namespace Vermio
