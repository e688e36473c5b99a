// The main window and its messages on a real display: size, style, centring and title of the
// window a display mode creates, close and minimise handling, the cursor, the frames-per-second
// timer and the class icon.
#include <gtest/gtest.h>

#include <string>

#include "ardelix/graphics.h"
#include "ardelix/shell.h"
#include "shell/shell_state.h"
#include "shell/window.h"

namespace {

std::string WindowTitle(HWND window) {
    char text[256] = {};
    GetWindowTextA(window, text, sizeof text);
    return text;
}

class MainWindow : public ::testing::Test {
protected:
    void TearDown() override { ShutdownDevices(); }
};

TEST_F(MainWindow, WindowedModeHasTheClientSizeCentredOnTheDesktop) {
    struct Case {
        int width, height;
        unsigned char resizable;
        DWORD style;
    };
    const Case cases[] = {{160, 576, 0, 0x00C80000}, {320, 200, 1, 0x00CB0000}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.width << "x" << c.height);
        InitDisplay3D(c.width, c.height, 32, 2, c.resizable);
        HWND window = Shell().window;
        ASSERT_TRUE(IsWindow(window));

        RECT client;
        GetClientRect(window, &client);
        EXPECT_EQ(client.right - client.left, c.width);
        EXPECT_EQ(client.bottom - client.top, c.height);

        const int outerWidth = c.width + 2 * GetSystemMetrics(SM_CXDLGFRAME);
        const int outerHeight =
            c.height + GetSystemMetrics(SM_CYCAPTION) + 2 * GetSystemMetrics(SM_CYDLGFRAME);
        RECT outer;
        GetWindowRect(window, &outer);
        EXPECT_EQ(outer.right - outer.left, outerWidth);
        EXPECT_EQ(outer.bottom - outer.top, outerHeight);
        EXPECT_EQ(static_cast<DWORD>(GetWindowLongA(window, GWL_STYLE)) & 0x00FF0000u, c.style);

        // Centred using the size AdjustWindowRect (with a menu) gives for the outer size.
        RECT desktop, adjusted = {0, 0, outerWidth, outerHeight};
        GetWindowRect(GetDesktopWindow(), &desktop);
        AdjustWindowRect(&adjusted, c.style, TRUE);
        EXPECT_EQ(outer.left,
                  (desktop.right - desktop.left) / 2 - (adjusted.right - adjusted.left) / 2);
        EXPECT_EQ(outer.top,
                  (desktop.bottom - desktop.top) / 2 - (adjusted.bottom - adjusted.top) / 2);

        char className[32] = {};
        GetClassNameA(window, className, sizeof className);
        EXPECT_STREQ(className, "Ardelix");
        EXPECT_EQ(GetScreenWidth(), c.width);
        EXPECT_EQ(GetScreenHeight(), c.height);
    }
}

TEST_F(MainWindow, TitleIsArdelixUntilSetAndSurvivesTheNextWindow) {
    InitDisplay3D(160, 576, 32, 2, 0);
    EXPECT_EQ(WindowTitle(Shell().window), "Ardelix");
    ShutdownDevices();
    DestroyWindow(Shell().window);  // back to having no window, as before the first display mode
    Shell().window = nullptr;

    SetWindowTitle("Quintorella");
    InitDisplay3D(160, 576, 32, 2, 0);
    EXPECT_EQ(WindowTitle(Shell().window), "Quintorella");

    SetWindowTitle(std::string(100, 'x').c_str());  // set on the existing window too, cut to 79
    EXPECT_EQ(WindowTitle(Shell().window), std::string(79, 'x'));
    SetWindowTitle("Ardelix");
}

TEST_F(MainWindow, CloseMakesTheNextFrameReportQuit) {
    InitDisplay2D(160, 120, 32, 2, 0);
    EXPECT_EQ(PumpFrame(), 1);
    PostMessageA(Shell().window, WM_CLOSE, 0, 0);
    EXPECT_EQ(PumpFrame(), 0);
    EXPECT_TRUE(IsWindow(Shell().window));  // closing only asks the program to end
    EXPECT_EQ(PumpFrame(), 1);
}

TEST_F(MainWindow, MinimisingClearsActiveAndRequestsRestoreButLosingFocusDoesNot) {
    InitDisplay2D(160, 120, 32, 2, 0);
    HWND window = Shell().window;
    ASSERT_TRUE(Shell().activeFlag);
    SendMessageA(window, WM_ACTIVATE, MAKEWPARAM(WA_INACTIVE, 0), 0);
    EXPECT_TRUE(Shell().activeFlag);
    EXPECT_FALSE(Shell().restorePending);

    // Windows deactivates a window it minimises with the minimised flag in the high word. (Wine
    // without a window manager minimises without deactivating, so the message is sent here.)
    ShowWindow(window, SW_MINIMIZE);
    SendMessageA(window, WM_ACTIVATE, MAKEWPARAM(WA_INACTIVE, 1), 0);
    EXPECT_FALSE(Shell().activeFlag);
    EXPECT_TRUE(Shell().restorePending);

    ShowWindow(window, SW_RESTORE);
    SendMessageA(window, WM_ACTIVATE, MAKEWPARAM(WA_ACTIVE, 0), 0);
    EXPECT_TRUE(Shell().activeFlag);
    EXPECT_EQ(PumpFrame(), 1);
    EXPECT_FALSE(Shell().restorePending);
}

TEST_F(MainWindow, HiddenCursorStaysHiddenUntilShown) {
    InitDisplay2D(160, 120, 32, 2, 0);
    HideMouseCursor();
    EXPECT_EQ(GetCursor(), nullptr);
    SendMessageA(Shell().window, WM_SETCURSOR, reinterpret_cast<WPARAM>(Shell().window), HTCLIENT);
    EXPECT_EQ(GetCursor(), nullptr);
    ShowMouseCursor();
    EXPECT_EQ(GetCursor(), LoadCursorA(nullptr, IDC_ARROW));
}

TEST_F(MainWindow, TimerTurnsTheFrameCountIntoFramesPerSecond) {
    InitDisplay2D(160, 120, 32, 2, 0);
    FpsTimerProc(Shell().window, WM_TIMER, 0, 0);
    for (int i = 0; i < 3; ++i)
        PumpFrame();
    FpsTimerProc(Shell().window, WM_TIMER, 0, 0);
    EXPECT_EQ(GetFramesPerSecond(), 3);
    EXPECT_EQ(Shell().frameCounter, 0);
}

TEST_F(MainWindow, IconFileReturnsTheClassIconItReplaces) {
    InitDisplay2D(160, 120, 32, 2, 0);
    const ULONG_PTR before = GetClassLongPtrA(Shell().window, GCLP_HICON);
    ASSERT_NE(before, 0u);
    EXPECT_EQ(SetWindowIconFile("no such icon.ico"), static_cast<std::uint32_t>(before));
    EXPECT_EQ(GetClassLongPtrA(Shell().window, GCLP_HICON), 0u);  // the failed load is set as it is
    EXPECT_EQ(SetWindowIconFile("no such icon.ico"), 0u);
}

}  // namespace
