// Buffers as surfaces for reading, saving and copying pictures. Every surface returned here is the
// caller's to release; a failed device call is traced under the library function named.
#pragma once

#include <cstdint>

#include "images/image_record.h"

IDirect3DSurface9* CreateSystemSurface(UINT width, UINT height, D3DFORMAT format,
                                       const char* function);
// Fills a 32-bit system-memory surface with transparent black.
void ClearSystemSurface(IDirect3DSurface9* surface, const char* function);
// Copies the whole picture with no filtering; nothing happens when either surface is missing.
void CopySurface(IDirect3DSurface9* to, IDirect3DSurface9* from, const char* function);
// A system-memory copy of a render surface, which itself cannot be locked.
IDirect3DSurface9* RenderSurfaceCopy(const RenderTargetAttachment& rt, const char* function);

// A surface holding the buffer's picture, released by the caller; null for other handles.
// Screen buffers give a system-memory copy; images give level 0 of their selected frame.
IDirect3DSurface9* AcquireBufferSurface(int32_t buffer, const char* function);

// A system-memory or managed surface with the buffer's picture, for reading and saving: render
// images give a copy of their render surface (which cannot be locked), other buffers as above.
IDirect3DSurface9* ReadableBufferSurface(int32_t buffer, const char* function);
