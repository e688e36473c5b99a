// Text drawn through D3DX runs with the fault schedule paused. Wine's d3dx9 makes and fills its
// glyph textures inside ID3DXFont::DrawText and reads through a null pointer when either fails
// there, so failing those calls would test Wine, not the library; the library's own D3DX calls
// around the text (making the font) are failed as any other. The font class's table is wrapped
// when D3DX makes the first font.
#define CINTERFACE
#define COBJMACROS
#include <windows.h>
#include <d3d9.h>
#include <d3dx9.h>

#include "faults/com_faults.h"
#include "faults/com_table.h"
#include "faults/font_faults.h"

namespace {

decltype(ID3DXFontVtbl::DrawTextA) originalDrawText = nullptr;

INT STDMETHODCALLTYPE DrawTextPaused(ID3DXFont* self, ID3DXSprite* sprite, const char* text,
                                     INT count, RECT* rect, DWORD format, D3DCOLOR colour) {
    const bool wasPaused = ComFaultsPaused();
    PauseComFaults(true);
    const INT height = originalDrawText(self, sprite, text, count, rect, format, colour);
    PauseComFaults(wasPaused);
    return height;
}

}  // namespace

void PauseFaultsInsideTextDrawing(HRESULT made, IDirect3DDevice9*, INT, UINT, UINT, UINT, BOOL,
                                  DWORD, DWORD, DWORD, DWORD, const char*, ID3DXFont** font) {
    if (FAILED(made) || font == nullptr || *font == nullptr) return;
    Replace((*font)->lpVtbl, &ID3DXFontVtbl::DrawTextA, &DrawTextPaused, &originalDrawText);
}
