// The shape every subsystem's lifecycle steps take. A subsystem exposes plain functions named with
// the same verbs and the shell's lifecycle table lists them, in order, once for each phase:
//   Start<Subsystem>                  a display mode is entered (registries, device objects)
//   Stop<Subsystem>                   ShutdownDevices: everything the display mode made is deleted
//   Release<Subsystem>DeviceObjects   the device is lost (minimised): free default-pool objects
//   Restore<Subsystem>DeviceObjects   the device is usable again: re-create them (may fail)
//   Update<Subsystem>                 once per pumped frame
// Steps of process lifetime (COM, the debug log, a network session) are listed in the same table
// with their lifetime, so the order in which a process ends is one list as well.
#pragma once

#include <cstddef>
#include <cstdint>

namespace ardelix {

// How long what a step makes or frees lives.
enum class Lifetime : uint8_t {
    Process,        // until WinMain returns (or the fatal-error path ends the process)
    DisplayMode,    // from entering a display mode to ShutdownDevices; entering another ends it
    DeviceObjects,  // default-pool objects: gone while the device is lost, re-made on restore
};

// One row of a phase's table. `run` returns false only when the phase cannot go on (a restore
// step that could not re-create its objects); the rows after it are then not run.
struct LifecycleStep {
    const char* subsystem;
    Lifetime lifetime;
    bool (*run)();
};

// Runs the rows of one phase in order; false as soon as a row fails.
template <size_t N>
bool RunLifecyclePhase(const LifecycleStep (&steps)[N]) {
    for (const LifecycleStep& step : steps) {
        if (!step.run()) return false;
    }
    return true;
}

}  // namespace ardelix
