// The HUD over the scene (both players' gems with the gem icon, the time left, a status line),
// and the text screens: the title with the best scores, the result and the quit question.
#include "screens/gemcrest.h"

namespace {

// Draws the flat text and panels over the scene from the state it is given, changing none of it.
// Each screen function lays down a Plate, then picks font and colour before its text, since both
// are drawing state that carries over from call to call. Positions are fixed pixels, centred on
// half the screen width except in the HUD, so longer lists or extra lines need a bigger plate.
constexpr uint32_t kPlayerColours[2] = {0xFFFFC060, 0xFF80C0FF};

void Text(int32_t x, int32_t y, const std::string& text, uint8_t centreX, uint8_t centreY) {
    DrawTextAt(x, y, text.c_str(), centreX, centreY);
}

// The border goes on second, over the fill, and its colour stays selected, so callers set their
// own before writing text.
void Plate(int32_t x, int32_t y, int32_t width, int32_t height) {
    SetDrawColorARGB(0xFF141C3C);
    DrawRectangle(x, y, width, height, 1);
    SetDrawColorARGB(0xFFE0A0FF);
    DrawRectangle(x, y, width, height, 0);
}

std::string ClockText(float seconds) {
    // Rounds up, so the clock reads 0:00 only when the time is practically gone: 0.5 gives 1, and
    // 59.2 gives 60, shown as 1:00.
    const int32_t whole = static_cast<int32_t>(seconds + 0.999f);
    const std::string s = std::to_string(whole % 60);
    // Seconds are padded to two digits: 65 gives "1:05".
    return std::to_string(whole / 60) + ":" + (s.size() < 2 ? "0" + s : s);
}

}  // namespace

void DrawHud(const GameAssets& assets, const HudView& view) {
    SelectFont(assets.hudFont);
    // The taller plate makes room for the status line at y 64; without it the plate ends at 70,
    // below the second player's row at 40.
    Plate(8, 8, 300, view.status.empty() ? 62 : 86);
    const int32_t players = view.twoPlayers ? 2 : 1;
    for (int32_t i = 0; i < players; ++i) {
        const int32_t y = 16 + 24 * i;
        DrawImageFrame(assets.gemIcon, 18, y + 2, 0);
        SetDrawColorARGB(kPlayerColours[i]);
        Text(42, y, view.names[i] + "  " + std::to_string(view.race->gems[i]), 0, 0);
    }
    SetDrawColorARGB(0xFFFFFFFF);
    Text(220, 16, ClockText(view.race->secondsLeft), 0, 0);
    if (!view.status.empty()) {
        SetDrawColorARGB(0xFFFFFF80);
        Text(18, 64, view.status, 0, 0);
    }
}

void DrawTitle(const GameAssets& assets, const std::string& modeLine, const ScoreTable& scores) {
    const int32_t centre = kScreenWidth / 2;
    Plate(centre - 220, 90, 440, 400);
    SelectFont(assets.titleFont);
    SetDrawColorARGB(0xFFFF80F0);
    Text(centre, 140, "GEMCREST", 1, 1);
    SelectFont(assets.hudFont);
    SetDrawColorARGB(0xFFFFFFFF);
    Text(centre, 200, modeLine, 1, 0);
    Text(centre, 226, "Enter: race   Escape: quit", 1, 0);
    Text(centre, 252, "Arrows or WASD steer, F12 saves a screenshot", 1, 0);
    SetDrawColorARGB(0xFFFFC060);
    Text(centre, 296, "Best races", 1, 0);
    // Rows are 20 apart: a full table of eight runs from 322 to 462, inside the plate that ends at
    // 490.
    int32_t y = 322;
    for (const ScoreEntry& entry : scores.best) {
        Text(centre, y, entry.name + "  " + std::to_string(entry.gems), 1, 0);
        y += 20;
    }
}

void DrawResult(const GameAssets& assets, const HudView& view) {
    const int32_t centre = kScreenWidth / 2;
    Plate(centre - 200, 180, 400, 200);
    DrawMoviePicture(assets.scoreboardMovie, centre - 190, 190);
    SelectFont(assets.titleFont);
    SetDrawColorARGB(0xFFFF80F0);
    const int32_t winner = view.race->winner;
    // A draw has to be ruled out first: kNoWinner is -1 and would index before the names.
    Text(centre + 40, 220, winner == kNoWinner ? "A draw" : view.names[winner] + " wins", 1, 1);
    SelectFont(assets.hudFont);
    const int32_t players = view.twoPlayers ? 2 : 1;
    for (int32_t i = 0; i < players; ++i) {
        SetDrawColorARGB(kPlayerColours[i]);
        Text(centre, 270 + 24 * i,
             view.names[i] + ": " + std::to_string(view.race->gems[i]) + " gems", 1, 0);
    }
    SetDrawColorARGB(0xFFFFFFFF);
    Text(centre, 340, "Enter: title   Escape: quit", 1, 0);
}

// Has its own plate, so it reads clearly over whichever screen was drawn before it; the caller
// draws it last.
void DrawQuitQuestion(const GameAssets& assets) {
    const int32_t centre = kScreenWidth / 2;
    Plate(centre - 170, 250, 340, 80);
    SelectFont(assets.hudFont);
    SetDrawColorARGB(0xFFFFFFFF);
    Text(centre, 270, "Quit Gemcrest?", 1, 0);
    Text(centre, 296, "Y or Enter: quit   N or Escape: stay", 1, 0);
}
