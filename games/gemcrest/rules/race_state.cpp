// The award and end rules of the race.
#include "rules/race_state.h"

#include <algorithm>

namespace {

// Runs a race as plain state changes: StartRace lays out the first serials, ClaimGem swaps a taken
// serial for the next one and counts it, and AdvanceRaceClock runs the time down. The last two act
// only while the phase is Racing and finish through EndRace, so the winner is settled once, from
// the counts at that moment.
void EndRace(RaceState& race) {
    race.phase = RacePhase::Over;
    const int32_t a = race.gems[0], b = race.gems[1];
    race.winner = a > b ? 0 : b > a ? 1 : kNoWinner;
}

}  // namespace

RaceState StartRace(const RaceRules& rules) {
    RaceState race;
    race.phase = RacePhase::Racing;
    for (int32_t i = 0; i < kLiveGems; ++i)
        race.liveGems[i] = i;
    // Serials 0 to 2 are out, so the first replacement is 3.
    race.nextSerial = kLiveGems;
    race.secondsLeft = rules.secondsAllowed;
    return race;
}

bool IsGemLive(const RaceState& race, int32_t serial) {
    return std::find(race.liveGems.begin(), race.liveGems.end(), serial) != race.liveGems.end();
}

bool ClaimGem(RaceState& race, const RaceRules& rules, int32_t player, int32_t serial) {
    if (race.phase != RacePhase::Racing || player < 0 || player >= kRacePlayers) return false;
    auto slot = std::find(race.liveGems.begin(), race.liveGems.end(), serial);
    if (slot == race.liveGems.end()) return false;
    *slot = race.nextSerial++;
    race.gems[player] += 1;
    if (race.gems[player] >= rules.gemsToWin) EndRace(race);
    return true;
}

void AdvanceRaceClock(RaceState& race, float seconds) {
    if (race.phase != RacePhase::Racing) return;
    race.secondsLeft = std::max(0.0f, race.secondsLeft - seconds);
    if (race.secondsLeft <= 0.0f) EndRace(race);
}
