// The score and settings files and the command line: round trips, and damaged or hand-edited
// files rejected as a whole so the game can rewrite them cleanly.
#include <gtest/gtest.h>

#include "rules/command_line.h"
#include "rules/score_table.h"
#include "rules/settings.h"
#include "rules/text_lines.h"

namespace {

// Writes score tables and settings out as text lines, parses them back and compares, then feeds
// the parsers input that must yield an empty optional. SampleTable supplies a last match and five
// scores recorded out of order, shared by the round trip and the damage cases. A score file has
// its header on the first line and its checksum on the last, and the damage cases rely on those
// positions. The command line is parsed from a single string, and ParseWhole reports through a
// bool and an output pointer.
ScoreTable SampleTable() {
    ScoreTable table;
    table.hasLastMatch = true;
    table.lastMatch[0] = {"Ada", 5};
    table.lastMatch[1] = {"Bob", 3};
    // Recorded out of order on purpose: the table must end up as 5, 5, 3, 2, 1.
    for (int32_t gems : {2, 5, 3, 5, 1})
        RecordScore(table, {"P" + std::to_string(gems), gems});
    return table;
}

TEST(GemcrestScores, TheTableKeepsTheBestInOrderAndRoundTrips) {
    ScoreTable table = SampleTable();
    // The ten entries of 4 go in behind the two 5s and ahead of the 3. The last entry is therefore
    // a 4 only while the table holds at most twelve.
    for (int32_t i = 0; i < 10; ++i)
        RecordScore(table, {"Late", 4});
    ASSERT_EQ(table.best.size(), kScoreTableEntries);
    EXPECT_EQ(table.best[0].gems, 5);
    EXPECT_EQ(table.best[2].name, "Late");
    EXPECT_EQ(table.best.back().gems, 4);

    const std::optional<ScoreTable> back = ParseScoreTable(FormatScoreTable(table));
    ASSERT_TRUE(back);
    EXPECT_TRUE(back->hasLastMatch);
    EXPECT_EQ(back->lastMatch[1].name, "Bob");
    EXPECT_EQ(back->lastMatch[1].gems, 3);
    ASSERT_EQ(back->best.size(), table.best.size());
    for (size_t i = 0; i < table.best.size(); ++i) {
        EXPECT_EQ(back->best[i].name, table.best[i].name);
        EXPECT_EQ(back->best[i].gems, table.best[i].gems);
    }
    ScoreTable empty;
    // An empty table must still parse to a value, so that having no scores differs from a rejected
    // file.
    ASSERT_TRUE(ParseScoreTable(FormatScoreTable(empty)));
    EXPECT_FALSE(ParseScoreTable(FormatScoreTable(empty))->hasLastMatch);
}

// Whatever its checksum comes to, every well-formed table reads back.
TEST(GemcrestScores, EveryTableReadsBack) {
    ScoreTable table;
    for (int32_t i = 0; i < 200; ++i) {
        table.lastMatch[i % 2] = {"Name" + std::to_string(i), i};
        table.hasLastMatch = true;
        // The same table is carried through all rounds, so the checksum is tried on 200 different
        // texts, with scores running from 0 to 12.
        RecordScore(table, {"P" + std::to_string(i * 7), i % 13});
        EXPECT_TRUE(ParseScoreTable(FormatScoreTable(table))) << "table " << i;
    }
}

TEST(GemcrestScores, DamagedFilesAreRejected) {
    const std::vector<std::string> good = FormatScoreTable(SampleTable());
    struct Damage {
        const char* what;
        std::vector<std::string> lines;
    };
    std::vector<Damage> cases;
    cases.push_back({"empty", {}});
    // Each case starts from a fresh copy of the good lines, so it carries one damaged line only.
    // The index must lie within those lines.
    auto edited = [&](const char* what, size_t line, const std::string& text) {
        std::vector<std::string> lines = good;
        lines[line] = text;
        cases.push_back({what, lines});
    };
    edited("header", 0, "GEMCREST SCORES 2");
    // The new text still has the shape of an entry, while the checksum line is the one computed
    // for the old text.
    edited("a score changed", 2, "BEST P5 9");
    edited("checksum", good.size() - 1, "SUM 1");
    edited("checksum not a number", good.size() - 1, "SUM x");
    // Drops the checksum together with the line before it.
    std::vector<std::string> truncated(good.begin(), good.end() - 2);
    cases.push_back({"truncated", truncated});
    std::vector<std::string> binary = good;
    binary[3][1] = '\x01';
    cases.push_back({"a byte flipped", binary});
    for (const Damage& d : cases)
        EXPECT_FALSE(ParseScoreTable(d.lines)) << d.what;

    // Well-formed lines in the wrong order are rejected even with a checksum that matches them.
    ScoreTable unordered;
    // Assigning the list directly bypasses RecordScore, which would have put High first.
    unordered.best = {{"Low", 1}, {"High", 4}};
    EXPECT_FALSE(ParseScoreTable(FormatScoreTable(unordered)));
}

TEST(GemcrestSettings, ParsedLinesAndDefaults) {
    const std::optional<GameSettings> s =
        ParseSettings({"volume = 35", "", "name = Ada", "music = off", "gems = 7"});
    ASSERT_TRUE(s);
    EXPECT_EQ(s->name, "Ada");
    EXPECT_EQ(s->volume, 35);
    EXPECT_FALSE(s->music);
    EXPECT_EQ(s->gemsToWin, 7);
    EXPECT_EQ(s->matchSeconds, GameSettings().matchSeconds);

    GameSettings custom;
    custom.name = "Bob-2";
    custom.matchSeconds = 45;
    const std::optional<GameSettings> back = ParseSettings(FormatSettings(custom));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->name, "Bob-2");
    EXPECT_EQ(back->matchSeconds, 45);
    EXPECT_TRUE(back->music);
}

TEST(GemcrestSettings, DamagedLinesRejectTheFile) {
    // Each bad line follows a valid name, so a parser that kept the good part would fail here.
    // Numbers outside their range are refused, not clamped.
    for (const char* line : {"volume = 101", "volume = -1", "volume = loud", "music = maybe",
                             "name = two words", "name = a!b", "colour = red", "volume 35",
                             "volume = 3 5", "gems = 0", "seconds = 5", "\x7f\x01"})
        EXPECT_FALSE(ParseSettings({"name = Ada", line})) << line;
}

TEST(GemcrestCommandLine, ModesAndSwitches) {
    std::optional<CommandLine> c = ParseCommandLine("");
    ASSERT_TRUE(c);
    EXPECT_EQ(c->mode, PlayMode::Single);
    EXPECT_FALSE(c->autopilot);

    c = ParseCommandLine("host Ada --autopilot 7 --seconds 30 --last-frame shot.png");
    ASSERT_TRUE(c);
    EXPECT_EQ(c->mode, PlayMode::Host);
    EXPECT_EQ(c->name, "Ada");
    EXPECT_TRUE(c->autopilot);
    EXPECT_EQ(c->autopilotSeed, 7u);
    EXPECT_EQ(c->seconds, 30);
    EXPECT_EQ(c->lastFrameFile, "shot.png");

    // Switches may stand before the mode word as well as after its arguments.
    c = ParseCommandLine("--linger 9 join Bob 127.0.0.1");
    ASSERT_TRUE(c);
    EXPECT_EQ(c->mode, PlayMode::Join);
    EXPECT_EQ(c->address, "127.0.0.1");
    EXPECT_EQ(c->lingerSeconds, 9.0f);

    // Unlike the settings file, which refuses a name such as a!b, the command line strips the
    // unwanted characters. The address may be left out when joining.
    c = ParseCommandLine("join B<o>b");
    ASSERT_TRUE(c);
    EXPECT_EQ(c->name, "Bob");
    EXPECT_TRUE(c->address.empty());

    for (const char* bad : {"host", "host A B", "join", "join A B C", "play A", "--seconds",
                            "--seconds x", "--seconds -3", "--volume 3", "host Ada --autopilot"})
        EXPECT_FALSE(ParseCommandLine(bad)) << bad;
}

TEST(GemcrestText, WholeNumbersAreStrict) {
    int32_t v = 0;
    EXPECT_TRUE(ParseWhole("-12", &v));
    EXPECT_EQ(v, -12);
    // The last number would fit in an int32_t but is refused for its ten digits.
    for (const char* bad : {"", "-", "1.5", "12a", " 1", "1234567890"})
        EXPECT_FALSE(ParseWhole(bad, &v)) << bad;
    EXPECT_EQ(CleanPlayerName(""), "Player");
    // Spaces go first and the rest is cut to twelve characters.
    EXPECT_EQ(CleanPlayerName("a very long name indeed"), "averylongnam");
}

}  // namespace
