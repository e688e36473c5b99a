// Text drawn through D3DX runs with the fault schedule paused (font_faults.cpp says why).
#pragma once

#include <windows.h>
#include <d3d9.h>
#include <d3dx9.h>

// Told of every D3DXCreateFontA the import wrapper let through: wraps the font class's text
// drawing once a font was made.
void PauseFaultsInsideTextDrawing(HRESULT made, IDirect3DDevice9* device, INT height, UINT width,
                                  UINT weight, UINT levels, BOOL italic, DWORD charset,
                                  DWORD precision, DWORD quality, DWORD pitchAndFamily,
                                  const char* face, ID3DXFont** font);
