// The race as each role runs it; see match.h.
#include "screens/match.h"

#include "rules/race_messages.h"

namespace {

// How far (beyond the pickup distance) the host lets the joiner's craft be from a gem it reports:
// the report and the position travel in one batch, but the host checks what a peer claims.
constexpr float kReportSlack = 4.0f;

int32_t TotalGems(const RaceState& race) {
    return race.gems[0] + race.gems[1];
}

// Scans in liveGems order, so a craft within reach of two gems gets the earlier one; the other can
// be found on a later frame.
int32_t TouchedGem(const Match& match, FieldPoint craft) {
    for (int32_t serial : match.race.liveGems)
        if (CraftTouchesGem(craft, GemPosition(match.seed, serial))) return serial;
    return kNoGemTouched;
}

// The local claim goes first, and the joiner's report is checked against the live gems only after
// it.
void RunRaceRules(Match& match, float seconds) {
    const int32_t mine = TouchedGem(match, match.local.at);
    if (mine != kNoGemTouched) ClaimGem(match.race, match.rules, match.localIndex, mine);
    if (match.role == PlayMode::Host && match.remote.present && match.remote.hasCraft) {
        const std::optional<int32_t> theirs = ParseJoinerTouch(match.remote.raceLine);
        // The joiner repeats its touch until a host report drops that gem, so a serial already
        // dealt with can still arrive and must be skipped here.
        if (theirs && IsGemLive(match.race, *theirs)) {
            const FieldPoint gem = GemPosition(match.seed, *theirs);
            const FieldPoint craft = match.remote.craft.at;
            const float dx = craft.x - gem.x, dz = craft.z - gem.z;
            const float reach = kPickupDistance + kReportSlack;
            // Comparing squares avoids a square root; index 1 is the joiner's slot in the race.
            if (dx * dx + dz * dz < reach * reach) ClaimGem(match.race, match.rules, 1, *theirs);
        }
    }
    AdvanceRaceClock(match.race, seconds);
}

}  // namespace

Match NewMatch(const CommandLine& command, const GameSettings& settings, const std::string& name) {
    Match match;
    match.role = command.mode;
    match.localIndex = command.mode == PlayMode::Join ? 1 : 0;
    match.rules.gemsToWin = settings.gemsToWin;
    // A positive length on the command line overrides the stored setting.
    match.rules.secondsAllowed =
        static_cast<float>(command.seconds > 0 ? command.seconds : settings.matchSeconds);
    match.names[match.localIndex] = name;
    match.names[1 - match.localIndex] = command.mode == PlayMode::Single ? "Nobody" : "?";
    match.race = StartRace(match.rules);
    // Must follow StartRace, whose result replaces the whole race state, phase included.
    match.race.phase = RacePhase::Waiting;
    return match;
}

void StartMatchRace(Match& match) {
    // Gem positions are computed from seed and serial, so sending this one number lets the joiner
    // place the same gems.
    match.seed = RandomBits() & kNineDigitMask;
    match.race = StartRace(match.rules);
    match.local = CraftState();
    match.local.at = FieldPoint{match.localIndex == 0 ? -4.0f : 4.0f, -20.0f};
}

int32_t StepMatch(Match& match, float seconds, bool racing) {
    const int32_t before = TotalGems(match.race);
    if (match.remote.present && !match.remote.name.empty())
        match.names[1 - match.localIndex] = match.remote.name;

    if (match.role == PlayMode::Join) {
        if (std::optional<HostReport> report = ParseHostReport(match.remote.raceLine)) {
            // Compared before match.race is overwritten: only the change into Racing moves the
            // craft, otherwise every report during the race would put it back at the start.
            if (report->race.phase == RacePhase::Racing && match.race.phase != RacePhase::Racing)
                match.local.at = FieldPoint{4.0f, -20.0f};
            match.seed = report->seed;
            match.rules.gemsToWin = report->gemsToWin;
            match.race = report->race;
        }
        if (racing) {
            const int32_t touching = TouchedGem(match, match.local.at);
            // Set only on a touch, so the pending serial survives frames in which the craft has
            // already flown past the gem.
            if (touching != kNoGemTouched) match.touched = touching;
        }
        // A gem missing from the host's live list has been decided, whoever got it, so the report
        // ends.
        if (!IsGemLive(match.race, match.touched)) match.touched = kNoGemTouched;
        match.outgoing = FormatJoinerTouch(match.touched);
    } else {
        // The rules pause outside racing, but the report is still built so the joiner learns of
        // phase changes.
        if (racing) RunRaceRules(match, seconds);
        HostReport report;
        report.seed = match.seed;
        report.gemsToWin = match.rules.gemsToWin;
        report.race = match.race;
        match.outgoing = FormatHostReport(report);
    }
    // Totals of 3 and 2 before and 3 and 3 after give 1.
    return TotalGems(match.race) - before;
}

// As Single, StepMatch runs the rules here instead of awaiting reports; localIndex stays 1, so
// further gems count for the same slot.
void OnRemoteLeft(Match& match) {
    if (match.role == PlayMode::Join) match.role = PlayMode::Single;
}

void LiveGemPoints(const Match& match, FieldPoint points[kLiveGems]) {
    for (int32_t i = 0; i < kLiveGems; ++i)
        points[i] = GemPosition(match.seed, match.race.liveGems[i]);
}
