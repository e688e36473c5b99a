// What the program's parts share: the assets out of the pack, the 3D world, the HUD, the network
// link, the sounds, the stored files and the log. Everything runs inside GameMain, which the
// library's WinMain calls; each part keeps its own state in one struct behind its functions.
#pragma once

#include <cstdint>
#include <string>

#include "ardelix.h"
#include "rules/command_line.h"
#include "rules/gem_field.h"
#include "rules/race_state.h"
#include "rules/score_table.h"
#include "rules/settings.h"
#include "rules/text_lines.h"

constexpr int32_t kScreenWidth = 800;
constexpr int32_t kScreenHeight = 600;
constexpr const char* kPackFile = "gemcrest.qdf";
constexpr const char* kSettingsFile = "gemcrest.ini";
constexpr const char* kScoreFile = "gemcrest.scores";

// ---- Log: the game's own lines and the library's trace lines, both into debug.log ----
void StartGameLog();
void GameLog(const std::string& line);
// Writes the trace lines the library handed over (possibly on its network thread) since the last
// call; called once a frame from the program's thread.
void FlushTraceLines();

// ---- Stored files (file streams): settings and scores, damaged ones rewritten cleanly ----
GameSettings LoadSettings();
ScoreTable LoadScores();
void SaveScores(const ScoreTable& table);

// ---- Assets: the pack mounted, file-only entries extracted to a temporary folder ----
struct GameAssets {
    int32_t hudFont = 0;
    int32_t titleFont = 0;
    int32_t gemIcon = 0;
    int32_t scoreboardMovie = 0;
    std::string folder;  // the temporary folder with the extracted entries, ending in '\'
};
// False (with a log line naming the entry) when an entry the game cannot do without is missing.
bool LoadGameAssets(GameAssets& assets);
void ReleaseGameAssets(GameAssets& assets);

// ---- Sounds: pickup (WAV), music (Ogg, looping), the winner's jingle (MP3) ----
void LoadSounds(const GameAssets& assets, const GameSettings& settings);
void PlayPickupSound();
void PlayWinJingle();

// ---- The world: terrain, sky, lights, the two crafts and the gems ----
struct CraftState {
    FieldPoint at;
    float heading = 0.0f;
    float speed = 0.0f;
};
bool BuildWorld(const GameAssets& assets);
// Moves a craft one frame by its steering, keeping it over the field.
void FlyCraft(CraftState& craft, const Steering& steering, float seconds);
// Places the crafts and the race's gems, spins the gems and draws the whole scene, the
// scoreboard billboard included.
void DrawWorld(const CraftState& local, const CraftState* remote, int32_t localIndex,
               const RaceState& race, uint32_t seed, int32_t scoreboardMovie);

// ---- HUD and screens' text ----
struct HudView {
    std::string names[2];
    const RaceState* race = nullptr;
    bool twoPlayers = false;
    std::string status;  // a line under the scores ("Bob left", "waiting for a player", ...)
};
void DrawHud(const GameAssets& assets, const HudView& view);
void DrawTitle(const GameAssets& assets, const std::string& modeLine, const ScoreTable& scores);
void DrawResult(const GameAssets& assets, const HudView& view);
void DrawQuitQuestion(const GameAssets& assets);

// ---- The network link: one remote player, state batches each frame ----
struct RemoteView {
    bool present = false;
    std::string name;
    bool hasCraft = false;
    CraftState craft;
    std::string raceLine;  // the last race line received ("GH ..." or "GJ ...")
};
bool StartSession(const CommandLine& command, const std::string& name);
// Retries joining (every second) until a session is joined.
void KeepJoining(const CommandLine& command, const std::string& name);
bool InSession();
// Queues this copy's craft and race line, sends, and reads what the remote player sent last.
// `left` is set when the remote player was there and is gone now.
void ExchangeState(const CraftState& local, const std::string& raceLine, RemoteView& remote,
                   bool* left);
void EndSession();

// ---- Frame pacing: at most 60 frames a second, asleep while waiting ----
void PaceFrame(float& accumulator);
