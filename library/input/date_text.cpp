// Local date and time as text for programs (GetDateText, GetTimeText). The formatting works on a
// broken-down time so that tests can give it fixed dates.
#include "input/date_text.h"

#include <cinttypes>
#include <cstdio>

#include "ardelix/time.h"

namespace {

const char* const kMonthNames[12] = {"JAN", "FEB", "MAR", "APR", "MAY", "JUN",
                                     "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};

std::tm LocalNow() {
    std::time_t now = std::time(nullptr);
    const std::tm* local = std::localtime(&now);
    return local ? *local : std::tm();
}

}  // namespace

EngineString FormatDateText(const std::tm& when) {
    int month = when.tm_mon;
    const char* monthName = (month >= 0 && month < 12) ? kMonthNames[month] : "???";
    char text[64];
    std::snprintf(text, sizeof text, "%02d %s %" PRId64, when.tm_mday, monthName,
                  static_cast<int64_t>(when.tm_year) + 1900);
    return EngineString(text);
}

EngineString FormatTimeText(const std::tm& when) {
    char text[64];
    std::snprintf(text, sizeof text, "%02d:%02d:%02d", when.tm_hour, when.tm_min, when.tm_sec);
    return EngineString(text);
}

EngineString GetDateText() {
    return FormatDateText(LocalNow());
}

EngineString GetTimeText() {
    return FormatTimeText(LocalNow());
}
