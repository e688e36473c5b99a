// Platform calls that fail on schedule, for tests: the k-th call of a chosen Direct3D 9 or
// DirectSound method returns a chosen HRESULT. Every call the run makes is counted by name, the
// COM objects made through the wrapped creators are tracked until their last Release, and a lost
// device is played out (Present lost, TestCooperativeLevel "not reset") until Reset succeeds.
// Plain C++ here: the Direct3D types stay inside com_faults.cpp.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

// One scheduled failure: calls first .. first + count - 1 of `call` (1-based) return `result`.
// A D3DERR_DEVICELOST result also leaves the device lost until Reset succeeds.
struct ScheduledFault {
    std::string call;
    uint32_t first = 1;
    uint32_t count = 1;
    int32_t result = 0;
};

// Wraps the method tables of the platform's Direct3D 9 and DirectSound classes (the objects made
// afterwards, the library's included, all share them). Call once per process.
void InstallComFaults();
// Starts a run: counts and tracked objects start over, the schedule is the one given.
// With fromFirstDevice, calls are neither counted nor failed until the first CreateDevice.
void StartFaultRun(const std::vector<ScheduledFault>& schedule, bool fromFirstDevice = false);
// While paused (the test's own read-backs) calls are neither counted nor failed.
void PauseComFaults(bool paused);
bool ComFaultsPaused();
// Counts one call of `call` (a wrapped method or a patched import, import_faults.h) and returns
// the failure scheduled for it, or 0 to let it through.
int32_t ScheduledResult(const char* call);

// Every wrapped method the run called, with how often.
std::map<std::string, uint32_t> FaultRunCalls();
// The counts as they stood when the first failure was returned (the failing call included);
// empty while none was.
std::map<std::string, uint32_t> FaultRunCallsAtFirstFailure();
// Failures returned so far, in order, as "Call#k".
std::vector<std::string> InjectedFaults();
// Objects made through a wrapped creator and not yet released for the last time, by kind.
std::vector<std::string> LiveComObjects();
// True while a device loss played out by the schedule waits for a successful Reset.
bool DeviceLossPending();

// The wrapped methods, the names schedules use.
const std::vector<std::string>& WrappedCalls();
