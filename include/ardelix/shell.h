/// \file
/// The declarations of \ref shell.

/// \defgroup shell Application shell
/// Application shell: the program's entry, its one window, the per-frame pump and the fatal-error
/// path. The library owns WinMain; a program provides GameMain, which WinMain calls once and after
/// which everything is torn down.
/// @{
#pragma once

#include <cstdint>

#include "ardelix/strings.h"

/// Provided by the program: everything it does happens inside this call. Its result is ignored.
int GameMain();

/// Creates (or re-creates) the main window with the given client size. mode 1 = full screen, other
/// = windowed; resizable != 0 adds the minimise and maximise boxes.
void CreateDXWindow(int width, int height, int mode, unsigned char resizable);

/// 0: no message waiting; 1: one message dispatched; 2: the quit message arrived.
int PumpOneMessage();

/// Once per frame: messages, waiting while minimised, device restore, input, opening the scene.
/// 0 when the program must end.
int PumpFrame();

/// Frames counted by PumpFrame in the last whole second.
int GetFramesPerSecond();

/// At most 79 characters are kept; longer titles are cut.
void SetWindowTitle(const EngineString& title);
/// Loads a 32 x 32 icon file into the window class; returns the class icon it replaced.
std::uint32_t SetWindowIconFile(const char* fileName);
/// Sets the window class icon from an icon resource of the program's file.
void SetWindowIconResource(unsigned short resourceId);

/// The command line WinMain was given.
EngineString GetCommandLineText();

/// Shows the Windows pointer over the window.
void ShowMouseCursor();
/// Hides the Windows pointer over the window.
void HideMouseCursor();

/// Tears the library down, shows message in a "Runtime Error" box and ends the process with code 1.
[[noreturn]] void FailWithRuntimeError(const EngineString& message);

/// Receives each failure trace line (without a line end), such as
/// `ardelix: CreateTexture failed D3DERR_OUTOFVIDEOMEMORY (0x8876017C, out of video memory) in
/// LoadImage("hero.png")`. May be called from the network thread as well as the program's.
typedef void (*ArdelixTraceHandler)(const char* line);
/// Gives every failure trace line to handler, besides the debugger's output (OutputDebugStringA).
/// Each failed platform call leaves one line; the same failure of the same function and subject
/// is traced at most once in five seconds, and its next line says how many were suppressed. A null
/// handler stops the calls; the debugger's output goes on.
void SetTraceHandler(ArdelixTraceHandler handler);

/// @}
