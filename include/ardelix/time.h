/// \file
/// The declarations of \ref time.

/// \defgroup time Random numbers and time
/// Random numbers, wall-clock and millisecond time, date and time text, and the application
/// timer programs use to measure frame time. The generator is MT19937 and reproduces the
/// reference sequence for every seed.
/// @{
#pragma once

#include <cstdint>

#include "ardelix/strings.h"

// ---- Random numbers -------------------------------------------------------------------------

/// Seeds the generator; a draw before any seeding behaves as if seeded with 5489.
void SeedRandom(uint32_t seed);
/// The next 32-bit output of the generator.
uint32_t RandomBits();
/// RandomBits() / 2^32, in [0, 1).
double RandomUnit();
/// RandomBits() mod n; 0 without drawing when n is 0.
uint32_t RandomBelow(uint32_t n);
/// Uniform over lo .. hi - 1 (the upper bound excluded); bounds are swapped when lo > hi and lo
/// is returned without drawing when they are equal.
int32_t RandomInt(int32_t lo, int32_t hi);
/// Uniform between 0 (included) and max (excluded); 0 without drawing when max is 0.
float RandomFloat(float max);
/// Uniform between lo (included) and hi (excluded), bounds swapped when lo > hi; lo without
/// drawing when they are equal.
float RandomFloatRange(float lo, float hi);

// ---- Time -----------------------------------------------------------------------------------

/// Milliseconds of the system's multimedia clock (wraps after about 49.7 days).
uint32_t GetMilliseconds();
/// Suspends the thread for about the given time.
void DelayMilliseconds(uint32_t milliseconds);
/// Local date as "03 MAR 2005".
EngineString GetDateText();
/// Local time as "14:05:09".
EngineString GetTimeText();

/// Commands of AppTimer.
enum : int32_t {
    APP_TIMER_RESET = 0,          ///< application time starts again from now; the timer runs
    APP_TIMER_START = 1,          ///< resumes a stopped timer without counting the stopped time
    APP_TIMER_STOP = 2,           ///< freezes the timer
    APP_TIMER_ADVANCE = 3,        ///< moves a stopped timer on by 0.1 s
    APP_TIMER_ABSOLUTE_TIME = 4,  ///< seconds of the underlying clock
    APP_TIMER_APP_TIME = 5,       ///< seconds since the last reset, less the stopped time
    APP_TIMER_ELAPSED_TIME =
        6,  ///< seconds since the previous elapsed-time query, start, stop or reset
};

/// Runs one timer command; returns seconds for the queries, 0 for the others and -1 for an
/// unknown command. Uses the high-resolution performance counter, or the millisecond clock
/// when there is none.
double AppTimer(int32_t command);
/// Seconds since the previous call (AppTimer(APP_TIMER_ELAPSED_TIME)).
double GetFrameDelta();

/// @}
