// The race rules: a gem is awarded once whoever reports it and however often, the race ends at
// the gem target or when the clock runs out (most gems wins, equal counts draw), and the host's
// report carries the whole race to the joiner unchanged.
#include <gtest/gtest.h>

#include <cmath>

#include "rules/gem_field.h"
#include "rules/race_messages.h"
#include "rules/race_state.h"
#include "rules/text_lines.h"

namespace {

// Plays races by calling the rule functions directly: time passes only through AdvanceRaceClock,
// and messages are strings handed from a format function to its parser. StartRace lays out the
// first kLiveGems serials, and each successful ClaimGem credits player 0, the host, or player 1,
// the joiner, and brings in the next serial. The race state is changed in place, so the order of
// claims and clock steps matters, and once the race is over claims fail. The field tests treat a
// gem's position as a function of seed and serial and fly a craft to it.
RaceRules Rules(int32_t gems, float seconds) {
    RaceRules rules;
    rules.gemsToWin = gems;
    rules.secondsAllowed = seconds;
    return rules;
}

TEST(GemcrestRace, AGemIsAwardedOnceAndReplacedByTheNextSerial) {
    const RaceRules rules = Rules(5, 60);
    RaceState race = StartRace(rules);
    ASSERT_TRUE(ClaimGem(race, rules, 1, 1));
    // A claim counts only while its serial is live, which is why a repeated report cannot score
    // twice.
    EXPECT_FALSE(ClaimGem(race, rules, 1, 1));  // the joiner repeats its report
    EXPECT_FALSE(ClaimGem(race, rules, 0, 1));  // the host touched it a frame later
    EXPECT_EQ(race.gems[0], 0);
    EXPECT_EQ(race.gems[1], 1);
    EXPECT_FALSE(IsGemLive(race, 1));
    EXPECT_TRUE(IsGemLive(race, kLiveGems));
    // The taken gem's place went to serial kLiveGems, so the counter stands one further.
    EXPECT_EQ(race.nextSerial, kLiveGems + 1);
}

TEST(GemcrestRace, ClaimsThatMustFailChangeNothing) {
    const RaceRules rules = Rules(5, 60);
    // Each case has one fault only: the bad serials come with a valid player, and the bad players
    // claim gem 0, which is live.
    struct Case {
        const char* what;
        int32_t player;
        int32_t serial;
    } cases[] = {{"never laid out", 0, kLiveGems + 4},
                 {"negative serial", 0, -1},
                 {"player out of range", 2, 0},
                 {"negative player", -1, 0}};
    for (const Case& c : cases) {
        RaceState race = StartRace(rules);
        EXPECT_FALSE(ClaimGem(race, rules, c.player, c.serial)) << c.what;
        EXPECT_EQ(race.gems[0] + race.gems[1], 0) << c.what;
        EXPECT_EQ(race.nextSerial, kLiveGems) << c.what;
    }
    // A default state has not been through StartRace, so even gem 0 cannot be claimed.
    RaceState waiting;
    EXPECT_FALSE(ClaimGem(waiting, rules, 0, 0)) << "race not started";
}

TEST(GemcrestRace, ReachingTheTargetEndsTheRaceAndLaterClaimsFail) {
    const RaceRules rules = Rules(2, 60);
    RaceState race = StartRace(rules);
    ASSERT_TRUE(ClaimGem(race, rules, 0, 0));
    ASSERT_TRUE(ClaimGem(race, rules, 1, 1));
    // Player 0's second gem meets the target of two and ends the race at 2 to 1.
    ASSERT_TRUE(ClaimGem(race, rules, 0, 2));
    EXPECT_EQ(race.phase, RacePhase::Over);
    EXPECT_EQ(race.winner, 0);
    // Uses a serial from the live list, so the refusal comes from the ended race and not from a
    // stale gem.
    EXPECT_FALSE(ClaimGem(race, rules, 1, race.liveGems[0]));
    EXPECT_EQ(race.gems[1], 1);
}

TEST(GemcrestRace, TheClockDecidesByMostGemsAndTiesDraw) {
    struct Case {
        int32_t host, joiner, winner;
    } cases[] = {{3, 1, 0}, {1, 3, 1}, {2, 2, kNoWinner}, {0, 0, kNoWinner}};
    // The target of ten is out of reach for these counts, which leaves the decision to the clock.
    const RaceRules rules = Rules(10, 5);
    for (const Case& c : cases) {
        RaceState race = StartRace(rules);
        // Claiming in serial order always finds a live gem, since replacements continue the same
        // numbering.
        int32_t serial = 0;
        for (int32_t i = 0; i < c.host; ++i)
            ASSERT_TRUE(ClaimGem(race, rules, 0, serial++));
        for (int32_t i = 0; i < c.joiner; ++i)
            ASSERT_TRUE(ClaimGem(race, rules, 1, serial++));
        AdvanceRaceClock(race, 4.9f);
        EXPECT_EQ(race.phase, RacePhase::Racing);
        // The first step leaves about 0.1 seconds and this one overshoots it; the remaining time
        // must stop at zero, not go negative.
        AdvanceRaceClock(race, 0.2f);
        EXPECT_EQ(race.phase, RacePhase::Over);
        EXPECT_EQ(race.winner, c.winner) << c.host << " : " << c.joiner;
        EXPECT_EQ(race.secondsLeft, 0.0f);
    }
}

TEST(GemcrestRace, TheHostReportCarriesTheWholeRace) {
    const RaceRules rules = Rules(3, 30);
    HostReport report;
    report.seed = 123456;
    report.gemsToWin = 3;
    report.race = StartRace(rules);
    // One claim and some elapsed time move the scores, live gems, counter and clock away from
    // their starting values, so a field lost on the way would show.
    ClaimGem(report.race, rules, 1, 2);
    AdvanceRaceClock(report.race, 12.35f);
    const std::optional<HostReport> back = ParseHostReport(FormatHostReport(report));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->seed, 123456u);
    EXPECT_EQ(back->gemsToWin, 3);
    EXPECT_EQ(back->race.phase, RacePhase::Racing);
    EXPECT_EQ(back->race.gems, report.race.gems);
    EXPECT_EQ(back->race.liveGems, report.race.liveGems);
    EXPECT_EQ(back->race.nextSerial, report.race.nextSerial);
    // 30 less 12.35 leaves 17.65 seconds, and the tolerance lets that come back as 17.6 or 17.7.
    EXPECT_NEAR(back->race.secondsLeft, report.race.secondsLeft, 0.051f);
    EXPECT_EQ(back->race.winner, kNoWinner);
}

// Seeds of every size travel: the report cuts them to what it reads back, and a match uses
// seeds already cut that way.
TEST(GemcrestRace, EverySeedSurvivesTheReport) {
    // 0x3FFFFFFF has ten decimal digits and 0xFFFFFFFF exceeds a signed 32-bit number, so both
    // test the cut.
    for (uint32_t seed : {0u, 9u, kNineDigitMask, 0x3FFFFFFFu, 0xFFFFFFFFu}) {
        HostReport report;
        report.seed = seed;
        report.race = StartRace(Rules(5, 60));
        const std::optional<HostReport> back = ParseHostReport(FormatHostReport(report));
        ASSERT_TRUE(back) << seed;
        EXPECT_EQ(back->seed, seed & kNineDigitMask);
    }
}

TEST(GemcrestRace, MalformedLinesFromThePeerAreRefused) {
    // Five of these differ in one place from the shape "GH 1 5 1 0 0 0 1 2 3 300 -1": a missing
    // last number, a 3 for the third number, a 2 at the end, a letter, and a negative count.
    for (const char* line : {"", "GH", "GH 1 5 1 0 0 0 1 2 3 300", "GH 1 5 3 0 0 0 1 2 3 300 -1",
                             "GH 1 5 1 0 0 0 1 2 3 300 2", "GH 1 5 1 x 0 0 1 2 3 300 -1",
                             "GH 1 5 1 -2 0 0 1 2 3 300 -1", "GJ 1", "GJ"})
        EXPECT_FALSE(ParseHostReport(line)) << line;
    EXPECT_EQ(ParseJoinerTouch(FormatJoinerTouch(7)), 7);
    // Touching nothing is a valid report, so it must come back as a value and not as an empty
    // optional.
    EXPECT_EQ(ParseJoinerTouch(FormatJoinerTouch(kNoGemTouched)), kNoGemTouched);
    for (const char* line : {"GJ", "GJ 1 2", "GJ -2", "GH 1", "GJ 1x"})
        EXPECT_FALSE(ParseJoinerTouch(line)) << line;
}

TEST(GemcrestField, GemsDependOnSeedAndSerialAndStayInsideTheField) {
    // Equal input must give equal positions, because the report carries the seed and the serials
    // but no coordinates.
    EXPECT_EQ(GemPosition(7, 3).x, GemPosition(7, 3).x);
    EXPECT_NE(GemPosition(7, 3).x, GemPosition(8, 3).x);
    EXPECT_NE(GemPosition(7, 3).z, GemPosition(7, 4).z);
    for (int32_t serial = 0; serial < 500; ++serial) {
        const FieldPoint p = GemPosition(99, serial);
        EXPECT_LE(std::abs(p.x), kFieldHalfSize - kGemMargin);
        EXPECT_LE(std::abs(p.z), kFieldHalfSize - kGemMargin);
    }
}

TEST(GemcrestField, TouchingIsADistanceOnTheGround) {
    EXPECT_TRUE(CraftTouchesGem({0, 0}, {kPickupDistance * 0.99f, 0}));
    // Each axis alone is within reach, but the diagonal is about 1.13 times the pickup distance.
    EXPECT_FALSE(CraftTouchesGem({0, 0}, {kPickupDistance * 0.8f, kPickupDistance * 0.8f}));
    // A gem a full pickup distance away is not touched; the limit itself lies outside.
    EXPECT_FALSE(CraftTouchesGem({10, 10}, {10, 10 + kPickupDistance}));
}

// The autopilot reaches every gem of a series by itself, flying the game's own craft motion.
TEST(GemcrestField, TheAutopilotCollectsGems) {
    FieldPoint craft{0, 0};
    float heading = 0.0f;
    int32_t serial = 0;
    // The limit of 3600 frames makes a pilot that circles a gem fail the final check instead of
    // looping forever.
    for (uint32_t frame = 0; frame < 60 * 60 && serial < 6; ++frame) {
        const FieldPoint gem = GemPosition(5, serial);
        // The pilot sees one gem at a time, so the series is collected in serial order.
        const Steering s = SteerTowardsNearest(craft, heading, &gem, 1, 5, frame);
        heading += s.turn * 0.05f;
        // Heading 0 points along positive z, so x takes the sine and z the cosine. The turn is
        // applied first, so the craft moves along its new heading.
        craft.x += std::sin(heading) * s.thrust * 0.4f;
        craft.z += std::cos(heading) * s.thrust * 0.4f;
        if (CraftTouchesGem(craft, gem)) ++serial;
    }
    EXPECT_EQ(serial, 6);
}

}  // namespace
