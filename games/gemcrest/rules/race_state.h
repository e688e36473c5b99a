// The race: two players' gem counts, the gems lying on the field, and when and how the match ends.
// Only the host (or a single player) runs these rules; a joining copy takes the host's results.
// Platform-free, so the award and end rules are tested natively.
#pragma once

#include <array>
#include <cstdint>

constexpr int32_t kRacePlayers = 2;
// Gems lying on the field at once; a collected gem is replaced by the next one in the series.
constexpr int32_t kLiveGems = 3;
constexpr int32_t kNoWinner = -1;  // a draw, or no result yet

enum class RacePhase : int32_t { Waiting = 0, Racing = 1, Over = 2 };

struct RaceRules {
    int32_t gemsToWin = 5;
    float secondsAllowed = 120.0f;
};

struct RaceState {
    RacePhase phase = RacePhase::Waiting;
    std::array<int32_t, kRacePlayers> gems{};
    // Serial numbers of the gems on the field; each serial places its gem (see gem_field.h).
    std::array<int32_t, kLiveGems> liveGems{};
    int32_t nextSerial = kLiveGems;
    float secondsLeft = 0.0f;
    int32_t winner = kNoWinner;
};

// A race that has started: gems 0 .. kLiveGems - 1 on the field, no gems counted.
RaceState StartRace(const RaceRules& rules);
// Awards gem `serial` to `player` when the race is on and the gem is still lying on the field:
// it is replaced by the next serial, and reaching gemsToWin ends the race. False (and nothing
// changes) for a gem already taken, a serial never laid out, a bad player or a race not running,
// so a pickup reported twice counts once.
bool ClaimGem(RaceState& race, const RaceRules& rules, int32_t player, int32_t serial);
// Counts the clock down; at zero the race ends with the most gems winning (a tie is a draw).
void AdvanceRaceClock(RaceState& race, float seconds);
// True when `serial` lies on the field.
bool IsGemLive(const RaceState& race, int32_t serial);
