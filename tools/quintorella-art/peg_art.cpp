// PINS.TGA: the eight peg colours, the empty hole, the check field in its two states and the
// marker of the current row, each in a 32 x 32 frame with a transparent surround.
#include <cmath>

#include "artwork.h"

namespace {

constexpr float kCentre = PEG_FRAME_SIZE / 2.0f;
constexpr float kPegRadius = 12.5f;
constexpr float kHoleRadius = 8.0f;

Rgba SoftShadow(float dx, float dy, float radius) {
    float d = Distance(dx, dy, 1.2f, 1.8f);
    float a = 0.45f * (1.0f - SmoothStep(radius - 1.5f, radius + 1.8f, d));
    return Rgba{0, 0, 0, a};
}

void DrawPeg(Canvas& frame, const Rgba& colour) {
    PaintAll(frame,
             [](float x, float y) { return SoftShadow(x - kCentre, y - kCentre, kPegRadius); });
    PaintAll(frame, [&](float x, float y) {
        return ShadedDome(colour, x - kCentre, y - kCentre, kPegRadius, 28.0f);
    });
}

// A drilled hole: a dark well whose top-left inner wall is in shadow and whose lower-right wall
// catches the light, with a faint darkened lip around it.
void DrawHole(Canvas& frame) {
    PaintAll(frame, [](float x, float y) {
        float d = Distance(x, y, kCentre, kCentre);
        if (d > kHoleRadius + 1.6f) return Rgba{};
        if (d > kHoleRadius)
            return Rgba{0.1f, 0.05f, 0.0f, 0.35f * (1.0f - (d - kHoleRadius) / 1.6f)};
        float dx = (x - kCentre) / kHoleRadius, dy = (y - kCentre) / kHoleRadius;
        float wallLight = Clamp01(0.5f + 0.5f * (dx + dy) * 0.7071f);
        float edge = SmoothStep(0.55f, 1.0f, d / kHoleRadius);
        Rgba deep = MakeRgb(28, 15, 6);
        Rgba wall = Mix(MakeRgb(45, 25, 10), MakeRgb(120, 78, 40), wallLight);
        return Mix(deep, wall, edge);
    });
}

// The glow around each hole of the row being filled; the hole is drawn over its middle.
void DrawCurrentRowMarker(Canvas& frame) {
    PaintAll(frame, [](float x, float y) {
        float d = Distance(x, y, kCentre, kCentre);
        float ring = std::exp(-std::pow((d - 11.0f) / 2.4f, 2.0f));
        float inner = d < 11.0f ? 0.35f : 0.0f;
        float a = Clamp01(0.95f * ring + inner);
        if (d > 15.5f) a = 0.0f;
        return WithAlpha(MakeRgb(255, 214, 90), a);
    });
}

void DrawCheckButton(Canvas& frame, bool ready) {
    Rgba body = ready ? MakeRgb(44, 170, 70) : MakeRgb(118, 108, 98);
    Rgba tick = ready ? MakeRgb(255, 255, 250) : WithAlpha(MakeRgb(70, 62, 55), 0.8f);
    PaintAll(frame, [](float x, float y) { return SoftShadow(x - kCentre, y - kCentre, 13.0f); });
    PaintAll(frame, [&](float x, float y) {
        return ShadedDome(body, x - kCentre, y - kCentre, 13.0f, ready ? 30.0f : 8.0f);
    });
    PaintAll(frame, [&](float x, float y) {
        float dx = x - kCentre, dy = y - kCentre;
        float d = std::fmin(SegmentDistance(dx, dy, -6.5f, 0.0f, -2.0f, 5.0f),
                            SegmentDistance(dx, dy, -2.0f, 5.0f, 6.5f, -5.5f));
        return d <= 1.8f ? tick : Rgba{};
    });
}

}  // namespace

Rgba PegColour(int colour) {
    static const Rgba kColours[kPegColourCount] = {
        MakeRgb(240, 240, 234),  // white (also the white score peg)
        MakeRgb(30, 30, 34),     // black (also the black score peg)
        MakeRgb(220, 30, 30),    // red
        MakeRgb(250, 215, 30),   // yellow
        MakeRgb(30, 170, 60),    // green
        MakeRgb(35, 85, 235),    // blue
        MakeRgb(255, 130, 15),   // orange
        MakeRgb(160, 60, 205),   // purple
    };
    return kColours[colour & 7];
}

Rgba BoardBackdrop() {
    return MakeRgb(BACKDROP_RED, BACKDROP_GREEN, BACKDROP_BLUE);
}

Canvas MakePegSheet() {
    const int rows = (PEG_FRAME_COUNT + PEG_SHEET_COLUMNS - 1) / PEG_SHEET_COLUMNS;
    Canvas sheet(PEG_SHEET_COLUMNS * PEG_FRAME_SIZE, rows * PEG_FRAME_SIZE);
    for (int i = 0; i < PEG_FRAME_COUNT; ++i) {
        Canvas frame(PEG_FRAME_SIZE, PEG_FRAME_SIZE);
        if (i < kPegColourCount)
            DrawPeg(frame, PegColour(i));
        else if (i == EMPTY_HOLE_FRAME)
            DrawHole(frame);
        else if (i == CHECK_READY_FRAME)
            DrawCheckButton(frame, true);
        else if (i == CHECK_NOT_READY_FRAME)
            DrawCheckButton(frame, false);
        else if (i == CURRENT_ROW_FRAME)
            DrawCurrentRowMarker(frame);
        // The remaining frames are not drawn by the game and stay transparent.
        frame.BleedColourIntoTransparency(3);
        const int left = (i % PEG_SHEET_COLUMNS) * PEG_FRAME_SIZE,
                  top = (i / PEG_SHEET_COLUMNS) * PEG_FRAME_SIZE;
        for (int y = 0; y < PEG_FRAME_SIZE; ++y)
            for (int x = 0; x < PEG_FRAME_SIZE; ++x)
                sheet.At(left + x, top + y) = frame.At(x, y);
    }
    return sheet;
}
