// The shape of every subsystem's lifecycle steps. A subsystem exposes plain functions named with
// the same verbs and the lifecycle table (runtime/lifecycle.cpp) lists them, in order, once for
// each phase:
//   Start<Subsystem>                    a display mode is entered (registries, device objects)
//   Stop<Subsystem>                     ShutdownDevices: everything the display mode made is
//   deleted Invalidate<Subsystem>DeviceObjects  the device is lost (minimised): default-pool
//   objects go Restore<Subsystem>DeviceObjects     the device is usable again: they are made again
//   Update<Subsystem>                   once per pumped frame
// A step is void(); only a restore step that can fail returns bool.
#pragma once

#include <cstddef>

#include "core/failure_trace.h"

namespace ardelix {

// One row of a phase's table: its name, for the failure trace, and its step.
struct LifecycleStep {
    constexpr LifecycleStep(const char* rowName, void (*step)()) : name(rowName), run(step) {}
    constexpr LifecycleStep(const char* rowName, bool (*step)()) : name(rowName), restore(step) {}

    const char* name;
    void (*run)() = nullptr;
    bool (*restore)() = nullptr;  // false: what the row restores could not be made again
};

// Whether every row of a phase is a step that cannot fail; only the restore phase has others.
template <size_t N>
constexpr bool CannotFail(const LifecycleStep (&steps)[N]) {
    for (const LifecycleStep& step : steps) {
        if (step.restore) return false;
    }
    return true;
}

// Runs the rows of a phase that cannot fail (see CannotFail) in order.
template <size_t N>
void RunLifecyclePhase(const LifecycleStep (&steps)[N]) {
    for (const LifecycleStep& step : steps)
        step.run();
}

// Runs the restore rows in order. A row that fails is traced by name, for the library function
// that restores, and the rows after it are not run.
template <size_t N>
bool RunRestorePhase(const LifecycleStep (&steps)[N], const char* function) {
    for (const LifecycleStep& step : steps) {
        if (step.run) {
            step.run();
        } else if (!step.restore()) {
            TraceFailure("restore step failed", function, step.name);
            return false;
        }
    }
    return true;
}

}  // namespace ardelix
