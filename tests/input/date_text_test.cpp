// Date and time text from fixed broken-down times: C-locale month names upper-cased, two-digit
// fields, and no overrun for values outside the calendar.
#include <gtest/gtest.h>

#include <climits>
#include <ctime>
#include <string>

#include "ardelix/time.h"
#include "input/date_text.h"

namespace {

// Takes calendar numbers and converts them to tm's offsets: (2005, 3, 3) becomes year 105, month
// 2, day 3. Nothing is normalised or checked, and the remaining fields stay zero.
std::tm Date(int year, int month, int day) {
    std::tm when = std::tm();
    when.tm_year = year - 1900;
    when.tm_mon = month - 1;
    when.tm_mday = day;
    return when;
}

}  // namespace

TEST(DateText, DayMonthYear) {
    EXPECT_STREQ(FormatDateText(Date(2005, 3, 3)).c_str(), "03 MAR 2005");
    const char* months[] = {"JAN", "FEB", "MAR", "APR", "MAY", "JUN",
                            "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};
    for (int m = 1; m <= 12; ++m) {
        // Day 31 is used even for February, so the formatter must print the day as given.
        EXPECT_EQ(std::string(FormatDateText(Date(1999, m, 31)).c_str()),
                  std::string("31 ") + months[m - 1] + " 1999");
    }
}

TEST(DateText, HoursMinutesSeconds) {
    std::tm when = std::tm();
    when.tm_hour = 14;
    when.tm_min = 5;
    when.tm_sec = 9;
    EXPECT_STREQ(FormatTimeText(when).c_str(), "14:05:09");
    when.tm_hour = 0;
    when.tm_min = 0;
    when.tm_sec = 60;  // a leap second
    EXPECT_STREQ(FormatTimeText(when).c_str(), "00:00:60");
}

TEST(DateText, OutOfCalendarValuesStillFormat) {
    std::tm when = Date(2005, 3, 3);
    when.tm_mon = 12;
    EXPECT_STREQ(FormatDateText(when).c_str(), "03 ??? 2005");
    when.tm_mon = -1;
    when.tm_year = INT_MAX;
    when.tm_mday = INT_MIN;
    // The year is INT_MAX + 1900 = 2147485547, which does not fit in 32 bits, so the sum has to be
    // made in a wider type.
    EXPECT_STREQ(FormatDateText(when).c_str(), "-2147483648 ??? 2147485547");
}

TEST(DateText, LocalNowHasTheShape) {
    std::string date = GetDateText().c_str();
    std::string time = GetTimeText().c_str();
    // The current time is unknown, so only the separators are checked. The size is asserted first
    // because the indexing below relies on it.
    ASSERT_GE(date.size(), 11u);
    EXPECT_EQ(date[2], ' ');
    EXPECT_EQ(date[6], ' ');
    ASSERT_EQ(time.size(), 8u);
    EXPECT_EQ(time[2], ':');
    EXPECT_EQ(time[5], ':');
}
