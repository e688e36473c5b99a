// Text: fonts made from face names and sizes, bold, italic and underlined, text drawn at a point or
// centred, measured to fit a box around it, and the string functions that build what is shown.
// Escape or closing the window quits.
#include "ardelix.h"
#include "example_frame.h"

namespace {

constexpr int kWidth = 480;
constexpr int kHeight = 320;

// Draws text with a box of its measured size around it.
void DrawBoxedText(int x, int y, const EngineString& text) {
    const int width = static_cast<int>(MeasureTextWidth(text));
    const int height = static_cast<int>(MeasureTextHeight(text));
    SetDrawColorARGB(0xFF4060A0);
    DrawRectangle(x - 3, y - 2, width + 6, height + 4, 0);
    SetDrawColorARGB(0xFFFFFFFF);
    DrawTextAt(x, y, text, 0, 0);
}

}  // namespace

int GameMain() {
    InitDisplay2D(kWidth, kHeight, 32, 2, 0);
    SetWindowTitle("Ardelix text");
    const int32_t title = LoadFontFace("Arial", 28, 1, 0, 0);
    const int32_t italic = LoadFontFace("Times New Roman", 18, 0, 1, 0);
    const int32_t underlined = LoadFontFace("Arial", 16, 0, 0, 1);
    const int32_t fixed = LoadFontFace("Courier", 14, 0, 0, 0);

    while (BeginExampleFrame()) {
        const double t = example::Seconds();
        SetClearColorRGB(24, 28, 36);
        ClearScreen();

        SelectFont(title);
        SetDrawColorARGB(0xFFFFD060);
        DrawTextAt(kWidth / 2, 30, "Ardelix text", 1, 1);

        SelectFont(italic);
        SetDrawColorARGB(0xFFC0E0FF);
        DrawTextAt(kWidth / 2, 70, "centred, in italics", 1, 1);

        SelectFont(underlined);
        DrawBoxedText(20, 100, "measured and boxed");

        // The string library builds the lines of the table.
        SelectFont(fixed);
        const EngineString word = "Quintorella";
        const int32_t counter = static_cast<int32_t>(t * 10.0);
        const EngineString rows[] = {
            PadRight("UpperCase", 14) + UpperCase(word),
            PadRight("MidChars", 14) + MidChars(word, 2, 5),
            PadRight("ReplaceAll", 14) + ReplaceAll(word, "o", "0"),
            PadRight("IntToHex", 14) + IntToHexString(counter),
            PadRight("Binary", 14) + IntToBinaryString(counter),
            PadRight("PadLeft", 14) + "[" + PadLeft(IntToString(counter), 8) + "]",
            PadRight("Date, time", 14) + GetDateText() + " " + GetTimeText(),
        };
        int y = 140;
        for (const EngineString& row : rows) {
            SetDrawColorARGB(0xFFE0E0E0);
            DrawTextAt(20, y, row, 0, 0);
            y += GetFontLineHeight() + 4;
        }

        // A line that scrolls across the bottom.
        SelectFont(underlined);
        const EngineString banner = RepeatString("Ardelix ", 3);
        const int width = static_cast<int>(MeasureTextWidth(banner));
        const int x = kWidth - static_cast<int>(t * 80.0) % (kWidth + width);
        SetDrawColorARGB(0xFF80FF80);
        DrawTextAt(x, kHeight - 28, banner, 0, 0);
        EndExampleFrame();
    }
    return 0;
}
