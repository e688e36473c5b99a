// panel.tga and menuitems.tga: the wooden board behind grid rows 0-15 (holes are drawn by the
// game from the peg sheet; the board carries the grooves, the code tray and the score pads) and
// the three 160 x 32 menu plates: new game, quit and the lid over the secret code.
#include <cmath>
#include <string>

#include "artwork.h"
#include "pixel_font.h"

namespace {

constexpr int kCell = kBoardCell;

Rgba BoardWood(float x, float y) {
    return WoodColour(x, y, 11, MakeRgb(204, 148, 86), MakeRgb(152, 98, 50));
}

// A recessed area: darker inside, with the shadow of its upper-left rim falling into it.
Shader Recess(float left, float top, float right, float bottom, float radius, float darkness) {
    return [=](float x, float y) {
        float d = RoundedBoxDistance(x, y, left, top, right, bottom, radius);
        if (d > 0.0f) {
            // The lower-right lip catches the light.
            float lip = 1.0f - SmoothStep(0.0f, 1.2f, d);
            bool lower = (x - left) + (y - top) > (right - left + bottom - top) * 0.5f;
            return lower ? Rgba{1, 0.95f, 0.85f, 0.25f * lip} : Rgba{};
        }
        float shade =
            darkness + 0.3f * (1.0f - SmoothStep(0.0f, 3.0f, std::fmin(x - left, y - top)));
        return Rgba{0.12f, 0.06f, 0.0f, Clamp01(shade)};
    };
}

Shader SmallHole(float cx, float cy, float radius) {
    return [=](float x, float y) {
        float d = Distance(x, y, cx, cy);
        if (d > radius) return Rgba{};
        float lower = Clamp01(0.5f + 0.5f * ((x - cx) + (y - cy)) / (radius * 1.414f));
        return Mix(MakeRgb(30, 16, 6), MakeRgb(95, 60, 30),
                   lower * SmoothStep(0.4f, 1.0f, d / radius));
    };
}

// A groove across the board at y: a dark cut with a light edge below it.
Shader Groove(float y0, float x0, float x1) {
    return [=](float x, float y) {
        if (x < x0 || x > x1) return Rgba{};
        if (y >= y0 - 0.6f && y < y0 + 0.6f) return Rgba{0.15f, 0.08f, 0.02f, 0.5f};
        if (y >= y0 + 0.6f && y < y0 + 1.6f) return Rgba{1.0f, 0.92f, 0.78f, 0.22f};
        return Rgba{};
    };
}

Shader VerticalGroove(float x0, float y0, float y1) {
    return [=](float x, float y) {
        if (y < y0 || y > y1) return Rgba{};
        if (x >= x0 - 0.6f && x < x0 + 0.6f) return Rgba{0.15f, 0.08f, 0.02f, 0.5f};
        if (x >= x0 + 0.6f && x < x0 + 1.6f) return Rgba{1.0f, 0.92f, 0.78f, 0.22f};
        return Rgba{};
    };
}

// Light on the top and left edges of a piece, shadow on the bottom and right.
Shader Bevel(float width, float height, float size) {
    return [=](float x, float y) {
        float fromLeft = x, fromTop = y, fromRight = width - x, fromBottom = height - y;
        float nearest = std::fmin(std::fmin(fromLeft, fromTop), std::fmin(fromRight, fromBottom));
        if (nearest > size) return Rgba{};
        float strength = 1.0f - nearest / size;
        bool lit = fromLeft == nearest || fromTop == nearest;
        return lit ? Rgba{1.0f, 0.95f, 0.85f, 0.35f * strength}
                   : Rgba{0.1f, 0.05f, 0.0f, 0.5f * strength};
    };
}

void EngravedText(Canvas& c, float centreX, float top, const std::string& text, float scale,
                  const Rgba& ink) {
    float left = centreX - PixelTextWidth(text, scale) / 2.0f;
    DrawPixelText(c, left, top + 1.0f, text, scale, Rgba{1.0f, 0.97f, 0.9f, 0.55f});
    DrawPixelText(c, left, top, text, scale, ink);
}

void MenuPlate(Canvas& c, int top, const std::string& label, const Rgba& knob) {
    const float t = static_cast<float>(top);
    Paint(c, 0, top, MENU_FRAME_WIDTH, top + MENU_FRAME_HEIGHT, [&](float x, float y) {
        float d = RoundedBoxDistance(x, y, 7.5f, t + 5.5f, 155.5f, t + 29.5f, 6.0f);
        return d <= 0.0f ? Rgba{0, 0, 0, 0.45f * (1.0f - SmoothStep(-2.0f, 0.0f, d))} : Rgba{};
    });
    Paint(c, 0, top, MENU_FRAME_WIDTH, top + MENU_FRAME_HEIGHT, [&](float x, float y) {
        float d = RoundedBoxDistance(x, y, 5.0f, t + 3.5f, 154.0f, t + 28.0f, 6.0f);
        if (d > 0.0f) return Rgba{};
        float v = (y - t - 3.5f) / 24.5f;
        Rgba face = Mix(MakeRgb(250, 240, 212), MakeRgb(214, 192, 146), v);
        if (d > -1.2f) face = Mix(face, MakeRgb(120, 84, 40), 0.7f);
        return face;
    });
    for (float cx : {21.0f, 139.0f})
        Paint(c, static_cast<int>(cx) - 8, top + 6, static_cast<int>(cx) + 8, top + 26,
              [&](float x, float y) {
                  return ShadedDome(knob, x - cx, y - (t + 15.75f), 5.5f, 24.0f);
              });
    EngravedText(c, 80.0f, t + 9.0f, label, 2.0f, MakeRgb(72, 40, 14));
}

void SecretLid(Canvas& c, int top) {
    const float t = static_cast<float>(top);
    Paint(c, 0, top, MENU_FRAME_WIDTH, top + MENU_FRAME_HEIGHT, [&](float x, float y) {
        float d = RoundedBoxDistance(x, y, 2.0f, t + 2.0f, 126.0f, t + 30.0f, 5.0f);
        if (d > 0.0f) return Rgba{0, 0, 0, 0.4f * (1.0f - SmoothStep(0.0f, 2.0f, d))};
        Rgba wood = WoodColour(y * 3.0f, x * 0.5f, 23, MakeRgb(176, 112, 56), MakeRgb(128, 76, 34));
        float edge = SmoothStep(-3.0f, 0.0f, d);
        bool lit = (y - t) < 16.0f && (x < 64.0f || (y - t) < 6.0f);
        return Mix(wood, lit ? MakeRgb(235, 190, 130) : MakeRgb(70, 40, 15), 0.5f * edge);
    });
    // Light question marks burnt into the dark lid, one over each hole of the code.
    for (int i = 0; i < 4; ++i) {
        float left = 16.0f + kCell * i - PixelTextWidth("?", 2.0f) / 2.0f;
        DrawPixelText(c, left + 1.0f, t + 10.0f, "?", 2.0f, Rgba{0.1f, 0.05f, 0.0f, 0.7f});
        DrawPixelText(c, left, t + 9.0f, "?", 2.0f, MakeRgb(250, 232, 190));
    }
    // A small brass padlock over the score column.
    Paint(c, 128, top, MENU_FRAME_WIDTH, top + MENU_FRAME_HEIGHT, [&](float x, float y) {
        float dy = y - (t + 14.0f);
        float ring = std::fabs(Distance(x, y, 144.0f, t + 14.0f) - 4.5f);
        if (dy <= 0.0f && ring <= 1.1f) return MakeRgb(200, 200, 205);
        float d = RoundedBoxDistance(x, y, 136.5f, t + 14.0f, 151.5f, t + 26.0f, 2.0f);
        if (d > 0.0f) return Rgba{};
        Rgba brass = Mix(MakeRgb(245, 210, 90), MakeRgb(170, 120, 30), (y - t - 14.0f) / 12.0f);
        if (Distance(x, y, 144.0f, t + 19.5f) < 1.4f ||
            (std::fabs(x - 144.0f) < 0.6f && y > t + 19.5f && y < t + 23.0f))
            return MakeRgb(60, 40, 10);
        return brass;
    });
}

// Paints a shader only over the box it can reach (plus a margin for lips and shadows).
void PaintNear(Canvas& c, float left, float top, float right, float bottom, const Shader& shader) {
    Paint(c, static_cast<int>(std::floor(left)) - 2, static_cast<int>(std::floor(top)) - 2,
          static_cast<int>(std::ceil(right)) + 2, static_cast<int>(std::ceil(bottom)) + 2, shader);
}

}  // namespace

Canvas MakeBoardPanel() {
    Canvas c(BOARD_PICTURE_WIDTH, BOARD_PICTURE_HEIGHT);
    const float width = static_cast<float>(BOARD_PICTURE_WIDTH),
                height = static_cast<float>(BOARD_PICTURE_HEIGHT);
    PaintAll(c, [](float x, float y) { return BoardWood(x, y); });
    // Grid row 2: the tray where the code appears when a game is over.
    const float trayTop = 2 * kCell + 3.0f, trayBottom = 3 * kCell - 3.0f;
    PaintNear(c, 3.0f, trayTop, 125.0f, trayBottom,
              Recess(3.0f, trayTop, 125.0f, trayBottom, 6.0f, 0.28f));
    for (int i = 0; i < 4; ++i) {
        const float x = 16.0f + kCell * i, y = 2 * kCell + 16.0f;
        PaintNear(c, x - 5.0f, y - 5.0f, x + 5.0f, y + 5.0f, SmallHole(x, y, 5.0f));
    }
    // Grid rows 3-15: thirteen playing rows with their score pads in column 4.
    for (int g = 3; g <= 16; ++g) {
        const float y = static_cast<float>(g * kCell);
        PaintNear(c, 2.0f, y, width - 2.0f, y, Groove(y, 2.0f, width - 2.0f));
    }
    PaintNear(c, 4.0f * kCell, 3.0f * kCell, 4.0f * kCell, height,
              VerticalGroove(4.0f * kCell, 3.0f * kCell, height));
    for (int g = 3; g <= 15; ++g) {
        const float top = static_cast<float>(g * kCell);
        const float padLeft = 4 * kCell + 3.0f, padTop = top + 3.0f, padRight = width - 3.0f,
                    padBottom = top + kCell - 3.0f;
        PaintNear(c, padLeft, padTop, padRight, padBottom,
                  Recess(padLeft, padTop, padRight, padBottom, 4.0f, 0.18f));
        for (int k = 0; k < 4; ++k) {
            const float x = 4 * kCell + 16.0f - 8.0f + (k % 2) * 16.0f;
            const float y = top + 16.0f + (k < 2 ? -8.0f : 8.0f);
            PaintNear(c, x - 2.6f, y - 2.6f, x + 2.6f, y + 2.6f, SmallHole(x, y, 2.6f));
        }
    }
    PaintAll(c, Bevel(width, height, 3.0f));
    return c;
}

Canvas MakeMenuStrip() {
    Canvas c(MENU_FRAME_WIDTH, MENU_FRAME_HEIGHT * MENU_FRAME_COUNT);
    PaintAll(c, [](float x, float y) {
        float localY = std::fmod(y, static_cast<float>(MENU_FRAME_HEIGHT));
        Rgba wood =
            WoodColour(y * 2.0f + 40.0f, x * 0.4f, 5, MakeRgb(132, 82, 40), MakeRgb(92, 55, 24));
        // Each plate is its own piece: dark seams along its top and bottom.
        float seam = 1.0f - SmoothStep(0.0f, 1.5f, std::fmin(localY, MENU_FRAME_HEIGHT - localY));
        return Mix(wood, MakeRgb(40, 22, 8), 0.6f * seam);
    });
    MenuPlate(c, 0, "NEW GAME", PegColour(4));
    MenuPlate(c, MENU_FRAME_HEIGHT, "QUIT", PegColour(2));
    SecretLid(c, 2 * MENU_FRAME_HEIGHT);
    return c;
}
