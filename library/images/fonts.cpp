// Fonts and text through D3DX fonts: a registry of fonts kept with the parameters they were made
// from (so they can be made again after a lost device), the current font, text drawn in the
// drawing colour and measured in pixels. A missing D3DX font draws nothing and measures 0.
#include <memory>

#include "ardelix/fonts.h"
#include "core/failure_trace.h"
#include "graphics/device_state.h"
#include "graphics/draw2d.h"
#include "graphics/sprite_batch.h"
#include "graphics/state_cache.h"
#include "images/image_record.h"
#include "images/images_lifecycle.h"
#include "core/com_owner.h"
#include "core/registry.h"

namespace {

// Font 1, made and selected at start-up so that text draws before a program loads a font.
constexpr const char* kDefaultFontFace = "Courier";
constexpr int32_t kDefaultFontHeight = 12;

struct FontRecord {
    ComOwner<ID3DXFont> font;
    EngineString faceName;
    int32_t height = 0;
    uint8_t bold = 0;
    uint8_t italic = 0;
    uint8_t underline = 0;  // kept with the font; D3DX fonts draw no underline

    // function names the library function the font is made for, in the trace of a failure.
    void Create(const char* function) {
        font.Reset();
        if (!D3DDevice()) return;
        const HRESULT result =
            D3DXCreateFontA(D3DDevice(), -height, 0, bold ? FW_BOLD : FW_NORMAL, 1,
                            italic ? TRUE : FALSE, ANSI_CHARSET, OUT_DEFAULT_PRECIS,
                            ANTIALIASED_QUALITY, VARIABLE_PITCH, faceName.c_str(), font.Receive());
        if (FAILED(result)) {
            TraceFailedCall("D3DXCreateFontA", result, function, faceName.c_str());
            font.Reset();
        }
    }
};

// Everything the fonts keep between calls, made by StartFonts and emptied by StopFonts.
struct FontState {
    StartableRegistry<FontRecord> fonts;
    int32_t currentFont = 0;  // the handle text is drawn and measured with
};

FontState& Fonts() {
    static FontState state;
    return state;
}

ID3DXFont* CurrentD3DXFont() {
    const FontRecord* record = Fonts().fonts.Lookup(Fonts().currentFont);
    return record ? record->font.Get() : nullptr;
}

// The size of text in the current font, from D3DX's measuring pass; 0 x 0 without a font.
SIZE Measure(const char* text) {
    SIZE size = {0, 0};
    ID3DXFont* font = CurrentD3DXFont();
    if (!font) return size;
    RECT rect = {0, 0, 0, 0};
    font->DrawTextA(nullptr, text, -1, &rect, DT_CALCRECT, 0xFFFFFFFF);
    size.cx = rect.right - rect.left;
    size.cy = rect.bottom - rect.top;
    return size;
}

int32_t AddFont(const EngineString& faceName, int32_t height, uint8_t bold, uint8_t italic,
                uint8_t underline, const char* function) {
    auto record = std::make_unique<FontRecord>();
    record->faceName = faceName;
    record->height = height;
    record->bold = bold;
    record->italic = italic;
    record->underline = underline;
    record->Create(function);
    return Fonts().fonts.Add(std::move(record));
}

}  // namespace

void StartFonts() {
    FontState& state = Fonts();
    state.fonts.Start();
    state.currentFont =
        AddFont(EngineString(kDefaultFontFace), kDefaultFontHeight, 1, 0, 0, "StartFonts");
}

void StopFonts() {
    FontState& state = Fonts();
    state.fonts.Stop();
    state.currentFont = 0;
}

void InvalidateFontDeviceObjects() {
    Fonts().fonts.ForEach([](int32_t, FontRecord& record) { record.font.Reset(); });
}

void RestoreFontDeviceObjects() {
    Fonts().fonts.ForEach(
        [](int32_t, FontRecord& record) { record.Create("RestoreFontDeviceObjects"); });
}

int32_t LoadFontFace(const EngineString& faceName, int32_t height, uint8_t bold, uint8_t italic,
                     uint8_t underline) {
    // Not started: no D3DX font is made for a handle that could not be stored.
    if (!Fonts().fonts.IsStarted()) return 0;
    const int32_t font = AddFont(faceName, height, bold, italic, underline, "LoadFontFace");
    // A font D3DX refused is not kept: the caller gets 0 (traced) and may try again.
    const FontRecord* record = Fonts().fonts.Lookup(font);
    if (record && !record->font.Get()) {
        Fonts().fonts.Delete(font);
        return 0;
    }
    return font;
}

void SelectFont(int32_t font) {
    // A handle that names no font is ignored: the current font stays usable.
    FontState& state = Fonts();
    if (state.fonts.Lookup(font)) state.currentFont = font;
}

void DeleteFont(int32_t font) {
    Fonts().fonts.Delete(font);
}

void DrawTextAt(int32_t x, int32_t y, const EngineString& text, uint8_t centreX, uint8_t centreY) {
    if (centreX) x -= static_cast<int32_t>(MeasureTextWidth(text) >> 1);
    if (centreY) y -= static_cast<int32_t>(MeasureTextHeight(text) >> 1);
    ID3DXFont* font = CurrentD3DXFont();
    if (!font) return;
    // Text outside an open scene would be dropped by the device; sprites drawn before it stay
    // under it.
    FlushSpriteBatch();
    ReleaseTextureStages();
    EnsureSceneBegun();
    RECT rect = {x, y, x, y};
    font->DrawTextA(nullptr, text.c_str(), -1, &rect, DT_CALCRECT, DrawColor());
    font->DrawTextA(nullptr, text.c_str(), -1, &rect, DT_NOCLIP, DrawColor());
}

int32_t GetFontCharWidth() {
    return Measure("X").cx;
}

int32_t GetFontLineHeight() {
    return Measure("|").cy;
}

uint32_t MeasureTextWidth(const EngineString& text) {
    return static_cast<uint32_t>(Measure(text.c_str()).cx);
}

uint32_t MeasureTextHeight(const EngineString&) {
    return static_cast<uint32_t>(Measure("|").cy);
}
