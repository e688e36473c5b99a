// What the Windows sound suites share: a main window for DirectSound's cooperative level, COM for
// DirectShow, the sound system started as a display mode would, and bounded waits on real time.
#pragma once

#include <gtest/gtest.h>
#include <windows.h>

#include <functional>

#include "ardelix/shell.h"
#include "media/sound_lifecycle.h"
#include "media/sound_record.h"
#include "media/sound_system.h"

class SoundSystemTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        CoInitialize(nullptr);
        CreateDXWindow(320, 240, 2, 0);
    }
    void SetUp() override { StartSoundSystem(); }
    void TearDown() override { StopSoundSystem(); }

    static IDirectSoundBuffer* BufferOf(int32_t handle) {
        auto* sound = dynamic_cast<BufferSound*>(LookupSound(handle));
        return sound ? sound->Buffer() : nullptr;
    }

    // Polls every 10 ms until the condition holds or the time is up; true when it held.
    static bool WaitUntil(const std::function<bool()>& condition, DWORD milliseconds) {
        const DWORD start = GetTickCount();
        while (!condition()) {
            if (GetTickCount() - start > milliseconds) return false;
            Sleep(10);
        }
        return true;
    }
};
