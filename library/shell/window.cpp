// The main window: (re)creation for every display mode, its procedure (keys, mouse position,
// activation and minimise, close, paint, cursor), the frames-per-second timer, title, icon and
// cursor setters. Events the layers above own are handed on through WindowEvents().
#include "shell/window.h"

#include <cstring>
#include <string>

#include "ardelix/shell.h"
#include "core/failure_trace.h"
#include "shell/shell_state.h"
#include "shell/window_events.h"

namespace {

// Keeps one main window at a time and turns its messages into calls on the registered handlers and
// into changes of the state in Shell(). CreateDXWindow replaces any earlier window and its class,
// stores the computed placement and starts the frame-rate timer; DestroyDXWindow takes window,
// timer and class down again. Handlers that were left empty are skipped, so the window also works
// before the layers above connect. Nothing here pumps messages, so keys, mouse moves and the timer
// act only while the program dispatches them.
WindowEventHandlers eventHandlers;

constexpr DWORD kStyleFixed = WS_CAPTION | WS_SYSMENU;                         // 0x00C80000
constexpr UINT kClassStyle = CS_VREDRAW | CS_HREDRAW | CS_DBLCLKS | CS_OWNDC;  // 0x2B

// The window's one timer: it turns the frames counted since its last tick into the frame rate.
constexpr UINT_PTR kFpsTimerId = 0;
// One second, so the frames counted between two ticks are the rate itself; another period would
// need scaling in FpsTimerProc.
constexpr UINT kFpsTimerMilliseconds = 1000;

// Icon files are read at the size of a window class's large icon.
constexpr int kIconSize = 32;

// The low word tells how activation changed and the high word is nonzero for a minimised window.
// Losing the focus to another window while still visible changes nothing.
void OnActivate(WPARAM wParam) {
    const WORD state = LOWORD(wParam);
    if (state == WA_ACTIVE || state == WA_CLICKACTIVE) {
        // restorePending is left as it is: coming back only marks the window active, and device
        // objects still wait to be restored.
        Shell().activeFlag = true;
    } else if (state == WA_INACTIVE && HIWORD(wParam) != 0) {
        if (eventHandlers.minimised) eventHandlers.minimised();
        Shell().activeFlag = false;
        Shell().restorePending = true;
    }
}

}  // namespace

void SetWindowEventHandlers(const WindowEventHandlers& handlers) {
    eventHandlers = handlers;
}

const WindowEventHandlers& WindowEvents() {
    return eventHandlers;
}

WindowPlacement ComputeWindowPlacement(int width, int height, int mode, unsigned char resizable) {
    WindowPlacement p;
    if (mode == kFullScreenMode) {
        p.width = width;
        p.height = height;
        p.style = WS_POPUP;
    } else {
        // The requested size is the client area, so the frame and caption are added: with a frame
        // of 3 and a caption of 23, 800 x 600 becomes 806 x 629.
        p.width = width + 2 * GetSystemMetrics(SM_CXDLGFRAME);
        p.height = height + GetSystemMetrics(SM_CYCAPTION) + 2 * GetSystemMetrics(SM_CYDLGFRAME);
        p.style = resizable != 0 ? kResizableWindowStyle : kStyleFixed;
    }
    // Centred with the size AdjustWindowRect gives for that style; the window keeps the size above.
    RECT desktop;
    GetWindowRect(GetDesktopWindow(), &desktop);
    RECT adjusted = {0, 0, p.width, p.height};
    AdjustWindowRect(&adjusted, p.style, TRUE);
    // AdjustWindowRect can move left and top below zero, so sizes are taken as differences. A
    // desktop 1920 wide and an adjusted width of 812 give x = 960 - 406 = 554; a window larger
    // than the desktop gets a negative position.
    p.x = (desktop.right - desktop.left) / 2 - (adjusted.right - adjusted.left) / 2;
    p.y = (desktop.bottom - desktop.top) / 2 - (adjusted.bottom - adjusted.top) / 2;
    return p;
}

void CreateDXWindow(int width, int height, int mode, unsigned char resizable) {
    ShellState& shell = Shell();
    HINSTANCE instance = ShellInstance();
    // The old window has to go before its class, because Windows refuses to unregister a class
    // that still has a window, and registering the same name again would then fail.
    if (shell.window) DestroyWindow(shell.window);
    shell.window = nullptr;
    UnregisterClassA(kWindowClassName, instance);

    // A pointer hidden earlier becomes visible again with every new window.
    shell.cursor = LoadCursorA(nullptr, IDC_ARROW);
    const WindowPlacement p = ComputeWindowPlacement(width, height, mode, resizable);
    shell.windowWidth = p.width;
    shell.windowHeight = p.height;
    shell.windowStyle = p.style;
    shell.windowX = p.x;
    shell.windowY = p.y;

    WNDCLASSEXA wc = {};
    wc.cbSize = sizeof(wc);
    wc.style = kClassStyle;
    wc.lpfnWndProc = EngineWindowProc;
    wc.hInstance = instance;
    wc.hIcon = LoadIconA(nullptr, IDI_APPLICATION);
    wc.hCursor = shell.cursor;
    wc.hbrBackground =
        reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_WINDOW));  // brush value 5
    wc.lpszClassName = kWindowClassName;
    if (!RegisterClassExA(&wc)) {
        TraceFailedCall("RegisterClassExA", ResultFromWin32(GetLastError()), "CreateDXWindow");
        // This call ends the process, so the code below can rely on a registered class.
        FailWithRuntimeError("CreateDXWindow : Cannot register window class");
    }

    HWND window;
    // Full screen covers the primary screen whatever size was asked for; the stored width and
    // height remain the requested ones.
    if (mode == kFullScreenMode) {
        window = CreateWindowExA(WS_EX_TOPMOST, kWindowClassName, shell.titleBuffer, WS_POPUP, 0, 0,
                                 GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN),
                                 nullptr, nullptr, instance, nullptr);
    } else {
        window = CreateWindowExA(0, kWindowClassName, shell.titleBuffer, p.style, p.x, p.y, p.width,
                                 p.height, nullptr, nullptr, instance, nullptr);
    }
    if (!window) {
        TraceFailedCall("CreateWindowExA", ResultFromWin32(GetLastError()), "CreateDXWindow");
        FailWithRuntimeError("CreateDXWindow : Cannot create window");
    }

    ShowWindow(window, shell.showCommand);
    UpdateWindow(window);
    // Creating and showing the window already sends messages to EngineWindowProc, at a time when
    // shell.window is still null.
    shell.window = window;
    SetTimer(window, kFpsTimerId, kFpsTimerMilliseconds, FpsTimerProc);
}

void DestroyDXWindow() {
    ShellState& shell = Shell();
    // With no window, as after an earlier call, only the cursor and class steps below remain.
    if (shell.window) {
        KillTimer(shell.window, kFpsTimerId);
        DestroyWindow(shell.window);
    }
    shell.window = nullptr;
    DestroyCursor(shell.cursor);
    UnregisterClassA(kWindowClassName, ShellInstance());
}

LRESULT CALLBACK EngineWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_ACTIVATE:
            OnActivate(wParam);
            return 0;
        case WM_PAINT:
            // Nothing is drawn here, but the area must be marked valid or Windows would keep
            // generating WM_PAINT.
            ValidateRect(window, nullptr);
            return 0;
        case WM_CLOSE:
            // Only asks the message loop to end. The default handling would destroy the window at
            // once, before the teardown could run.
            PostQuitMessage(0);
            return 0;
        case WM_SETCURSOR:
            SetCursor(Shell().cursor);
            // A nonzero result stops further processing, so the default handling cannot put back
            // the class cursor.
            return 1;
        case WM_KEYDOWN:
            // Holding a key repeats this message, so the handler may see several downs before one
            // up. Alt combinations arrive as WM_SYSKEYDOWN and take the default path.
            if (eventHandlers.keyDown) eventHandlers.keyDown(static_cast<uint32_t>(wParam));
            return 0;
        case WM_KEYUP:
            if (eventHandlers.keyUp) eventHandlers.keyUp(static_cast<uint32_t>(wParam));
            return 0;
        case WM_MOUSEMOVE:
            // Client coordinates as two unsigned 16-bit halves.
            if (eventHandlers.mouseMove) {
                // An lParam of 0x00640032 gives x = 50 and y = 100.
                eventHandlers.mouseMove(static_cast<int32_t>(lParam & 0xFFFF),
                                        static_cast<int32_t>((lParam >> 16) & 0xFFFF));
            }
            return 0;
        default:
            return DefWindowProcA(window, message, wParam, lParam);
    }
}

void CALLBACK FpsTimerProc(HWND, UINT, UINT_PTR, DWORD) {
    Shell().framesPerSecond = Shell().frameCounter;
    Shell().frameCounter = 0;
}

int GetFramesPerSecond() {
    return Shell().framesPerSecond;
}

void SetWindowTitle(const EngineString& title) {
    ShellState& shell = Shell();
    // The buffer holds 79 characters; a longer title is cut rather than overrunning it.
    std::strncpy(shell.titleBuffer, title.c_str(), kTitleCapacity - 1);
    // strncpy writes no terminator when the title fills all 79 places. The buffer is kept even
    // without a window, and the next CreateDXWindow uses it.
    shell.titleBuffer[kTitleCapacity - 1] = '\0';
    if (shell.window) SetWindowTextA(shell.window, shell.titleBuffer);
}

// Returns the icon that was replaced, without destroying it. The icon belongs to the window class,
// so CreateDXWindow, which registers the class anew, brings back the default one.
std::uint32_t SetWindowIconFile(const char* fileName) {
    HANDLE icon = LoadImageA(nullptr, fileName, IMAGE_ICON, kIconSize, kIconSize, LR_LOADFROMFILE);
    if (!icon) {
        TraceFailedCall("LoadImageA", ResultFromWin32(GetLastError()), "SetWindowIconFile",
                        fileName ? fileName : "");
    }
    const ULONG_PTR previous =
        SetClassLongPtrA(Shell().window, GCLP_HICON, reinterpret_cast<LONG_PTR>(icon));
    // USER handles such as icons are 32-bit values even in 64-bit processes.
    return static_cast<std::uint32_t>(previous);
}

void SetWindowIconResource(unsigned short resourceId) {
    HICON icon = LoadIconA(ShellInstance(), MAKEINTRESOURCEA(resourceId));
    if (!icon) {
        TraceFailedCall("LoadIconA", ResultFromWin32(GetLastError()), "SetWindowIconResource",
                        std::to_string(resourceId));
    }
    SetClassLongPtrA(Shell().window, GCLP_HICON, reinterpret_cast<LONG_PTR>(icon));
}

void ShowMouseCursor() {
    Shell().cursor = LoadCursorA(nullptr, IDC_ARROW);
    // Sent straight to the window procedure so that the pointer changes now instead of at the next
    // mouse move.
    SendMessageA(Shell().window, WM_SETCURSOR, 0, 0);
}

void HideMouseCursor() {
    Shell().cursor = nullptr;
    SendMessageA(Shell().window, WM_SETCURSOR, 0, 0);
}

EngineString GetCommandLineText() {
    return Shell().commandLine;
}
