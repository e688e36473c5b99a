// Date and time text from broken-down local time, formatted here rather than by strftime so the
// month names are always the C locale's whatever locale a program has set.
#pragma once

#include <ctime>

#include "ardelix/strings.h"

// "%d %b %Y" upper-cased, e.g. "03 MAR 2005".
EngineString FormatDateText(const std::tm& when);
// "%H:%M:%S", e.g. "14:05:09".
EngineString FormatTimeText(const std::tm& when);
