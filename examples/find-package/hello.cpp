// A whole Ardelix program: the library owns WinMain and calls GameMain.
#include <ardelix.h>

int GameMain() {
    InitDisplay2D(320, 240, 32, 2, 0);
    // Sounds come with the package too; a file that is not there gives a silent sound.
    ReleaseSound(OpenSoundFile("hello.ogg"));
    for (int frame = 0; frame < 3 && PumpFrame(); ++frame) {
        ClearScreen();
        DrawRectangle(10, 10, 100, 50, 1);
        PresentFrame();
    }
    return 0;
}
