// One match as this copy sees it: its role (single, host or joiner), the race, the two crafts,
// the players' names and the line it sends. The host (or a single player) runs the race rules;
// a joiner applies the host's reports and reports the gems it touches until the host has decided.
#pragma once

#include <string>

#include "rules/race_messages.h"
#include "screens/gemcrest.h"

struct Match {
    PlayMode role = PlayMode::Single;
    int32_t localIndex = 0;  // 0 for the host or a single player, 1 for the joiner
    RaceRules rules;
    uint32_t seed = 0;
    RaceState race;
    CraftState local;
    RemoteView remote;
    std::string names[2];
    int32_t touched = kNoGemTouched;  // the joiner's pending report
    std::string outgoing;             // the race line sent with the next batch
};

Match NewMatch(const CommandLine& command, const GameSettings& settings, const std::string& name);
// Lays out a new race (host or single player) and puts the local craft at its start.
void StartMatchRace(Match& match);
// One frame of the race rules after the craft has moved: pickups, the clock, the host's report
// or the joiner's touch. Returns how many gems were collected this frame (by anyone).
int32_t StepMatch(Match& match, float seconds, bool racing);
// The remote player has left: a joiner carries on alone with the race as last reported.
void OnRemoteLeft(Match& match);
// The live gems' ground positions, for the autopilot.
void LiveGemPoints(const Match& match, FieldPoint points[kLiveGems]);
