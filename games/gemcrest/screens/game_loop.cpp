// The frame loop and the screens' state machine ("title", "play", "result", "quit"): steering
// from the keyboard or the autopilot, the network exchange, the race step, sounds on pickups and
// at the end, the scene with the HUD and the screen's text, screenshots, and the quit question
// (Escape asks; Y or Enter quits, N or Escape stays).
#include "screens/game_loop.h"

#include <windows.h>

#include <algorithm>

#include "screens/match.h"

namespace {

// Runs the game one frame at a time until the screen machine reaches "quit". Each pass reads the
// keys, moves the local craft, exchanges state with the remote player, steps the match, changes
// screen if due, then draws, presents and waits. The Match holds the race and both players, and
// the machine holds the current screen; the two are separate, so the loop moves the machine when
// the race phase changes. RecordMatch saves a result as "play" gives way to "result".
enum : int32_t { kEventStart = 1, kEventRaceOver = 2, kEventBack = 3, kEventQuit = 4 };
// A host run by its autopilot starts alone when nobody has joined by then.
constexpr float kAutopilotWaitForPlayer = 30.0f;
// A gap between frames this long means the window was minimised (or the machine stalled).
constexpr uint32_t kLongPauseMilliseconds = 700;

// Builds the screen graph: title to play to result and back to title, with a way to "quit" from
// each of those three. An event is meant for the screens that list it, so a new screen needs its
// own quit transition for the loop to be able to end from it.
int32_t NewScreenMachine() {
    const int32_t machine = CreateStateMachine("title");
    for (const char* state : {"title", "play", "result", "quit"})
        AddMachineState(machine, state, 2);
    AddMachineTransition(machine, "title", kEventStart, "play");
    AddMachineTransition(machine, "title", kEventQuit, "quit");
    AddMachineTransition(machine, "play", kEventRaceOver, "result");
    AddMachineTransition(machine, "play", kEventQuit, "quit");
    AddMachineTransition(machine, "result", kEventBack, "title");
    AddMachineTransition(machine, "result", kEventQuit, "quit");
    return machine;
}

// Opposite keys add up instead of overriding each other: left with right gives turn 0, and up with
// down gives thrust 0.5. Backward thrust alone is half as strong as forward.
Steering KeyboardSteering() {
    Steering s;
    if (IsKeyDown(VK_LEFT) || IsKeyDown('A')) s.turn -= 1.0f;
    if (IsKeyDown(VK_RIGHT) || IsKeyDown('D')) s.turn += 1.0f;
    if (IsKeyDown(VK_UP) || IsKeyDown('W')) s.thrust += 1.0f;
    if (IsKeyDown(VK_DOWN) || IsKeyDown('S')) s.thrust -= 0.5f;
    return s;
}

std::string ModeLine(const Match& match, const CommandLine& command) {
    switch (match.role) {
        case PlayMode::Host:
            return match.remote.present ? match.names[1] + " has joined"
                                        : "hosting: waiting for a player";
        case PlayMode::Join:
            if (!InSession())
                return "looking for " + (command.address.empty() ? "a session" : command.address);
            return "joined: waiting for the host's race";
        case PlayMode::Single:
            break;
    }
    return "single race";
}

// Stores both results as the last match, but enters only the local player's in the best list.
// Names are cleaned first, so the table in memory matches what the file will hold.
void RecordMatch(Match& match, ScoreTable& scores) {
    scores.hasLastMatch = true;
    for (int32_t i = 0; i < 2; ++i)
        scores.lastMatch[i] = ScoreEntry{CleanPlayerName(match.names[i]), match.race.gems[i]};
    RecordScore(scores, scores.lastMatch[match.localIndex]);
    SaveScores(scores);
    GameLog("result " + scores.lastMatch[0].name + " " + std::to_string(match.race.gems[0]) +
            " : " + scores.lastMatch[1].name + " " + std::to_string(match.race.gems[1]));
}

}  // namespace

void RunGame(const CommandLine& command, const GameSettings& settings, const std::string& name,
             const GameAssets& assets) {
    const int32_t machine = NewScreenMachine();
    ScoreTable scores = LoadScores();
    Match match = NewMatch(command, settings, name);
    std::string status;
    bool confirming = false;
    uint32_t frame = 0;
    float titleSeconds = 0.0f, resultSeconds = 0.0f, accumulator = 0.0f;
    uint32_t last = GetMilliseconds();
    ClearKeyState();

    while (PumpFrame()) {
        FlushTraceLines();
        // Unsigned subtraction keeps the gap below right even when the millisecond counter wraps
        // round to zero.
        const uint32_t now = GetMilliseconds();
        // The frame pump waits while the window is minimised; the race clock skips that time.
        if (now - last > kLongPauseMilliseconds)
            GameLog("frames paused for " + std::to_string(now - last) + " ms");
        // One frame moves the game by at most a tenth of a second: after a gap of 5000 ms, craft
        // and clock advance by 0.1 s, not 5 s.
        const float seconds = std::min(0.1f, (now - last) / 1000.0f);
        last = now;
        ++frame;
        // The screen is read once for the whole pass. A transition made below does not run the new
        // screen's branch until the next frame.
        const std::string screen = GetMachineState(machine).c_str();
        if (match.role == PlayMode::Join) KeepJoining(command, name);

        // Keys: the quit question takes them while it is up.
        const bool escape = WasKeyHit(KeyEscape) != 0;
        const bool enter = WasKeyHit(KeyEnter) != 0;
        const bool yes = WasKeyHit('Y') != 0, no = WasKeyHit('N') != 0;
        bool quit = false;
        // The else keeps a single Escape from both opening and closing the question. While it is
        // up, Enter means quit, so the title and result branches also test confirming before they
        // act on Enter.
        if (confirming) {
            if (yes || enter) quit = true;
            if (no || escape) confirming = false;
        } else if (escape) {
            confirming = true;
        }

        // The quit question is not part of this test: the craft keeps flying and the race goes on
        // while it is shown.
        const bool racing = screen == "play" && match.race.phase == RacePhase::Racing;
        if (racing) {
            FieldPoint gems[kLiveGems];
            LiveGemPoints(match, gems);
            const Steering steering =
                command.autopilot ? SteerTowardsNearest(match.local.at, match.local.heading, gems,
                                                        kLiveGems, command.autopilotSeed, frame)
                                  : KeyboardSteering();
            FlyCraft(match.local, steering, seconds);
        }

        bool left = false;
        // Comes after the craft has moved, so the position sent is this frame's, and before
        // StepMatch, so the match step sees the latest remote state.
        ExchangeState(match.local, match.outgoing, match.remote, &left);
        if (left) {
            status = match.names[1 - match.localIndex] + " left";
            GameLog(status);
            OnRemoteLeft(match);
        }
        if (StepMatch(match, seconds, racing) > 0) PlayPickupSound();

        if (screen == "title") {
            titleSeconds += seconds;
            // A host starts on Enter. Under the autopilot it starts as soon as a player is
            // present, or alone once the title has been up for more than 30 seconds.
            const bool hostReady =
                enter || (command.autopilot &&
                          (match.remote.present || titleSeconds > kAutopilotWaitForPlayer));
            // A joiner has no start of its own: it follows when its race phase turns to Racing.
            // That is also why StartMatchRace is skipped for it below.
            const bool start =
                match.role == PlayMode::Join
                    ? match.race.phase == RacePhase::Racing
                    : (match.role == PlayMode::Host ? hostReady : enter || command.autopilot);
            if (start && !confirming) {
                if (match.role != PlayMode::Join) StartMatchRace(match);
                StepMachine(machine, kEventStart);
                GameLog("race started, seed " + std::to_string(match.seed));
            }
        } else if (screen == "play" && match.race.phase == RacePhase::Over) {
            // Leaving "play" here makes the recording happen once; the phase stays Over on later
            // frames, but the screen is then "result".
            StepMachine(machine, kEventRaceOver);
            RecordMatch(match, scores);
            if (match.race.winner != kNoWinner) PlayWinJingle();
            resultSeconds = 0.0f;
        } else if (screen == "result") {
            resultSeconds += seconds;
            if (enter && !confirming) {
                StepMachine(machine, kEventBack);
                titleSeconds = 0.0f;
                match.race.phase = RacePhase::Waiting;
            }
            // For timed runs: with a time limit on the command line, the program quits by itself
            // after the result has been shown for the linger time.
            if (command.seconds > 0 && resultSeconds >= command.lingerSeconds) quit = true;
        }

        ClearScreen();
        // The remote craft is passed only once the player is present and has sent a craft; until
        // then the pointer is null.
        DrawWorld(match.local,
                  match.remote.present && match.remote.hasCraft ? &match.remote.craft : nullptr,
                  match.localIndex, match.race, match.seed, assets.scoreboardMovie);
        HudView view;
        view.names[0] = match.names[0];
        view.names[1] = match.names[1];
        view.race = &match.race;
        // A match with role Single can still have the local player at index 1. The HUD lists rows
        // from index 0, so both are needed to show that player's count.
        view.twoPlayers = match.role != PlayMode::Single || match.localIndex == 1;
        view.status = status;
        // Read again, because the machine may have moved above: the frame that starts a race
        // already shows the HUD instead of the title.
        const std::string shown = GetMachineState(machine).c_str();
        if (shown == "title") DrawTitle(assets, ModeLine(match, command), scores);
        if (shown == "play" || shown == "result") DrawHud(assets, view);
        if (shown == "result") DrawResult(assets, view);
        if (confirming) DrawQuitQuestion(assets);
        if (WasKeyHit(KeyF12)) SaveScreenshotNumbered("Gemcrest.png");
        if (quit) {
            // Saved after all drawing and before PresentFrame, while the back buffer holds this
            // frame's finished picture.
            if (!command.lastFrameFile.empty())
                SaveBufferToFile(BackBufferHandle(), command.lastFrameFile.c_str());
            StepMachine(machine, kEventQuit);
        }
        PresentFrame();
        // Tested after presenting, so the last frame is still shown, and before the frame wait,
        // which is no longer needed.
        if (GetMachineState(machine) == "quit") break;
        PaceFrame(accumulator);
    }
}
