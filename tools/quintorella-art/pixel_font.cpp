// The glyph table of the generator's 5 x 7 font (upper case, digits and a few signs).
#include "pixel_font.h"

#include <cmath>

namespace {

// Draws text from glyphs stored as small pictures made of characters. DrawPixelText wraps the
// lookup in a shader and passes it to Paint, which samples it at several points per pixel and so
// smooths the edges. Drawing and PixelTextWidth both advance by kGlyphWidth + 1 columns per
// character, and must keep doing so for measured and drawn text to agree. Characters missing from
// the table take up the same space but leave it blank.
struct Glyph {
    char c;
    const char* rows[kGlyphHeight];
};

// Each entry needs kGlyphHeight strings of kGlyphWidth characters, because GlyphPixel indexes them
// without checking their length. Only '#' counts as lit. The array sizes itself, so a new glyph
// needs just a new line.
const Glyph kGlyphs[] = {
    {'A', {".###.", "#...#", "#...#", "#####", "#...#", "#...#", "#...#"}},
    {'B', {"####.", "#...#", "#...#", "####.", "#...#", "#...#", "####."}},
    {'C', {".###.", "#...#", "#....", "#....", "#....", "#...#", ".###."}},
    {'D', {"####.", "#...#", "#...#", "#...#", "#...#", "#...#", "####."}},
    {'E', {"#####", "#....", "#....", "####.", "#....", "#....", "#####"}},
    {'F', {"#####", "#....", "#....", "####.", "#....", "#....", "#...."}},
    {'G', {".###.", "#...#", "#....", "#.###", "#...#", "#...#", ".####"}},
    {'H', {"#...#", "#...#", "#...#", "#####", "#...#", "#...#", "#...#"}},
    {'I', {".###.", "..#..", "..#..", "..#..", "..#..", "..#..", ".###."}},
    {'J', {"..###", "...#.", "...#.", "...#.", "...#.", "#..#.", ".##.."}},
    {'K', {"#...#", "#..#.", "#.#..", "##...", "#.#..", "#..#.", "#...#"}},
    {'L', {"#....", "#....", "#....", "#....", "#....", "#....", "#####"}},
    {'M', {"#...#", "##.##", "#.#.#", "#.#.#", "#...#", "#...#", "#...#"}},
    {'N', {"#...#", "#...#", "##..#", "#.#.#", "#..##", "#...#", "#...#"}},
    {'O', {".###.", "#...#", "#...#", "#...#", "#...#", "#...#", ".###."}},
    {'P', {"####.", "#...#", "#...#", "####.", "#....", "#....", "#...."}},
    {'Q', {".###.", "#...#", "#...#", "#...#", "#.#.#", "#..#.", ".##.#"}},
    {'R', {"####.", "#...#", "#...#", "####.", "#.#..", "#..#.", "#...#"}},
    {'S', {".####", "#....", "#....", ".###.", "....#", "....#", "####."}},
    {'T', {"#####", "..#..", "..#..", "..#..", "..#..", "..#..", "..#.."}},
    {'U', {"#...#", "#...#", "#...#", "#...#", "#...#", "#...#", ".###."}},
    {'V', {"#...#", "#...#", "#...#", "#...#", "#...#", ".#.#.", "..#.."}},
    {'W', {"#...#", "#...#", "#...#", "#.#.#", "#.#.#", "#.#.#", ".#.#."}},
    {'X', {"#...#", "#...#", ".#.#.", "..#..", ".#.#.", "#...#", "#...#"}},
    {'Y', {"#...#", "#...#", ".#.#.", "..#..", "..#..", "..#..", "..#.."}},
    {'Z', {"#####", "....#", "...#.", "..#..", ".#...", "#....", "#####"}},
    {'0', {".###.", "#...#", "#..##", "#.#.#", "##..#", "#...#", ".###."}},
    {'1', {"..#..", ".##..", "..#..", "..#..", "..#..", "..#..", ".###."}},
    {'2', {".###.", "#...#", "....#", "...#.", "..#..", ".#...", "#####"}},
    {'3', {"#####", "...#.", "..#..", "...#.", "....#", "#...#", ".###."}},
    {'4', {"...#.", "..##.", ".#.#.", "#..#.", "#####", "...#.", "...#."}},
    {'5', {"#####", "#....", "####.", "....#", "....#", "#...#", ".###."}},
    {'6', {"..##.", ".#...", "#....", "####.", "#...#", "#...#", ".###."}},
    {'7', {"#####", "....#", "...#.", "..#..", ".#...", ".#...", ".#..."}},
    {'8', {".###.", "#...#", "#...#", ".###.", "#...#", "#...#", ".###."}},
    {'9', {".###.", "#...#", "#...#", ".####", "....#", "...#.", ".##.."}},
    {'?', {".###.", "#...#", "....#", "...#.", "..#..", ".....", "..#.."}},
    {'!', {"..#..", "..#..", "..#..", "..#..", "..#..", ".....", "..#.."}},
    {'.', {".....", ".....", ".....", ".....", ".....", ".##..", ".##.."}},
    {'-', {".....", ".....", ".....", "#####", ".....", ".....", "....."}},
    {' ', {".....", ".....", ".....", ".....", ".....", ".....", "....."}},
};

// Matches the exact character, so lower-case letters are not found. The result points into the
// constant table and stays valid.
const Glyph* FindGlyph(char c) {
    for (const Glyph& g : kGlyphs)
        if (g.c == c) return &g;
    return nullptr;
}

}  // namespace

// Tells a missing glyph from a space, which GlyphPixel cannot do: it returns false for both.
bool HasGlyph(char c) {
    return FindGlyph(c) != nullptr;
}

bool GlyphPixel(char c, int column, int row) {
    const Glyph* g = FindGlyph(c);
    // Column kGlyphWidth is rejected here, which is what makes the gap between letters blank in
    // DrawPixelText.
    if (!g || column < 0 || row < 0 || column >= kGlyphWidth || row >= kGlyphHeight) return false;
    return g->rows[row][column] == '#';
}

float PixelTextWidth(const std::string& text, float scale) {
    // The size is unsigned, so without this test the - 1 below would wrap to a huge width.
    if (text.empty()) return 0.0f;
    // The last glyph has no gap after it: two characters at scale 2 give (12 - 1) * 2 = 22.
    return (text.size() * (kGlyphWidth + 1) - 1) * scale;
}

void DrawPixelText(Canvas& canvas, float x, float y, const std::string& text, float scale,
                   const Rgba& colour) {
    if (text.empty()) return;
    float corner = scale * 0.3f;
    float cell = (kGlyphWidth + 1) * scale;
    // Whether the font pixel at text column tc (counting across all glyphs) and row is lit.
    auto lit = [&](int tc, int row) {
        // Division truncates towards zero, so column -1 would otherwise count as part of glyph 0.
        if (tc < 0) return false;
        // Six columns per character: tc = 13 is column 1 of the third glyph.
        size_t glyph = static_cast<size_t>(tc / (kGlyphWidth + 1));
        int column = tc % (kGlyphWidth + 1);
        // The length test must come before text[glyph] is read.
        return glyph < text.size() && GlyphPixel(text[glyph], column, row);
    };
    Shader shader = [&](float px, float py) {
        // Floor rather than a plain cast, which would pull points just left of the text into
        // column 0.
        int tc = static_cast<int>(std::floor((px - x) / scale));
        int row = static_cast<int>(std::floor((py - y) / scale));
        // Neighbouring lit pixels grow a little into each other so strokes join without seams.
        for (int dr = -1; dr <= 1; ++dr) {
            // A lit square reaches past its own cell, so a point may be covered by any of the
            // eight neighbours as well.
            for (int dc = -1; dc <= 1; ++dc) {
                if (!lit(tc + dc, row + dr)) continue;
                // The box runs from -0.1 to 1.1 cells, so adjacent squares overlap by 0.2.
                // Diagonal ones still just touch: the rounded corner reaches about 1.01 cells,
                // past the shared corner at 1.
                float l = x + (tc + dc) * scale - 0.1f * scale,
                      t = y + (row + dr) * scale - 0.1f * scale;
                if (RoundedBoxDistance(px, py, l, t, l + 1.2f * scale, t + 1.2f * scale, corner) <=
                    0.0f)
                    return colour;
            }
        }
        return Rgba{};
    };
    float width = text.size() * cell;
    // One extra cell on each side leaves room for the overhang, and Paint clips the area to the
    // canvas.
    Paint(canvas, static_cast<int>(std::floor(x - scale)), static_cast<int>(std::floor(y - scale)),
          static_cast<int>(std::ceil(x + width + scale)),
          static_cast<int>(std::ceil(y + (kGlyphHeight + 1) * scale)), shader);
}
