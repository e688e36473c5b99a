// Everything the input queries report, redrawn every frame: the characters typed so far, the keys
// held, the pointer, mouse deltas, buttons and wheel, and the axes, hat and buttons of every game
// controller. Close the window or press Escape to quit; Backspace deletes a typed character.
#include <cstdio>

#include "ardelix.h"
#include "example_frame.h"

namespace {

constexpr int kWidth = 480;
constexpr int kHeight = 360;
constexpr int kLine = 16;
constexpr int kMaxTyped = 48;
constexpr int kControllersShown = 4;

EngineString Format(const char* format, int a, int b = 0, int c = 0, int d = 0) {
    char text[128];
    std::snprintf(text, sizeof text, format, a, b, c, d);
    return EngineString(text);
}

// Adds the characters typed this frame; Backspace (8) removes the last one.
void CollectTyped(EngineString& typed) {
    for (uint8_t c = ReadTypedChar(); c != 0; c = ReadTypedChar()) {
        if (c == 8) {
            typed = LeftChars(typed, StringLength(typed) - 1);
        } else if (c >= 32) {
            typed += static_cast<char>(c);
            if (StringLength(typed) > kMaxTyped) typed = RightChars(typed, kMaxTyped);
        }
    }
}

EngineString HeldKeys() {
    EngineString held;
    for (int key = 1; key < 256; ++key) {
        if (IsKeyDown(key)) held += Format(" %d", key);
    }
    return held.IsEmpty() ? EngineString(" none") : held;
}

// A horizontal bar from the middle of its box: left for -1, right for +1.
void DrawAxisBar(int x, int y, float value) {
    SetDrawColorARGB(0xFF404040);
    DrawRectangle(x, y, 100, 8, 0);
    SetDrawColorARGB(0xFF40C040);
    const int reach = static_cast<int>(value * 50.0f);
    if (reach >= 0)
        DrawRectangle(x + 50, y + 1, reach + 1, 6, 1);
    else
        DrawRectangle(x + 50 + reach, y + 1, -reach, 6, 1);
}

int DrawController(int index, int y) {
    const EngineString name = GetControllerName(index);
    if (name.IsEmpty()) return y;
    SetDrawColorARGB(0xFFFFFFFF);
    const char* kinds[] = {"device", "gamepad", "controller"};
    DrawTextAt(8, y, Format("Controller %d: ", index) + name, 0, 0);
    y += kLine;
    DrawTextAt(8, y,
               EngineString("kind ") + kinds[GetControllerKind(index)] + "   hat " +
                   Format("%d", static_cast<int>(GetControllerHat(index))),
               0, 0);
    y += kLine;
    const float axes[] = {GetControllerAxisX(index), GetControllerAxisY(index),
                          GetControllerAxisZ(index)};
    for (int a = 0; a < 3; ++a)
        DrawAxisBar(8 + a * 110, y + 4, axes[a]);
    y += kLine;
    EngineString buttons("buttons");
    for (int b = 1; b <= 128; ++b) {
        if (IsControllerButtonDown(b, index)) buttons += Format(" %d", b);
    }
    SetDrawColorARGB(0xFFFFFFFF);
    DrawTextAt(8, y, buttons, 0, 0);
    return y + kLine;
}

void DrawMouseButtons(int x, int y) {
    const char* names[] = {"L", "R", "M"};
    for (int i = 0; i < 3; ++i) {
        SetDrawColorARGB(IsMouseDown(1 << i) ? 0xFFE0C040 : 0xFF404040);
        DrawRectangle(x + i * 28, y, 24, 14, 1);
        SetDrawColorARGB(0xFF000000);
        DrawTextAt(x + i * 28 + 12, y + 7, EngineString(names[i]), 1, 1);
    }
}

}  // namespace

int GameMain() {
    SetWindowTitle("Ardelix input example");
    InitDisplay2D(kWidth, kHeight, 32, 2, 0);
    ClearKeyState();
    ClearMouseButtons();
    EngineString typed;
    int clicks = 0;
    while (BeginExampleFrame()) {
        CollectTyped(typed);
        if (MouseClicked(MouseLeft)) ++clicks;

        ClearScreen();
        SetDrawColorARGB(0xFFFFFFFF);
        int y = 8;
        DrawTextAt(8, y, EngineString("Typed: ") + typed + "_", 0, 0);
        y += kLine;
        DrawTextAt(8, y, EngineString("Held keys:") + HeldKeys(), 0, 0);
        y += 2 * kLine;
        DrawTextAt(8, y,
                   Format("Pointer %d, %d   delta %d, %d", GetMouseX(), GetMouseY(),
                          GetMouseDeltaX(), GetMouseDeltaY()),
                   0, 0);
        y += kLine;
        DrawTextAt(8, y,
                   Format("Wheel total %d (last %d)   left clicks %d", GetMouseWheelTotal(),
                          GetMouseDeltaWheel(), clicks),
                   0, 0);
        y += kLine;
        DrawMouseButtons(8, y);
        y += 2 * kLine;
        int shown = 0;
        for (int index = 0; index < kControllersShown; ++index) {
            const int next = DrawController(index, y);
            if (next != y) ++shown;
            y = next;
        }
        if (shown == 0) {
            SetDrawColorARGB(0xFF808080);
            DrawTextAt(8, y, EngineString("No game controller attached"), 0, 0);
        }
        // The pointer's own spot, so the message position can be compared with the real one.
        SetDrawColorARGB(0xFFFF4040);
        DrawRectangle(GetMouseX() - 2, GetMouseY() - 2, 5, 5, 0);
        EndExampleFrame();
    }
    return 0;
}
