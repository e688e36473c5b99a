// What the fault sweeps share between the scripted runs and the whole-program runs: the text form
// of a schedule (passed to a child through its environment), which results each call is failed
// with, which k are tried, and how a trace line is matched to the failure it reports.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "faults/com_faults.h"

// "Call,first,count,HEX;Call,first,count,HEX" (call names hold colons, so commas part the fields).
std::string ScheduleText(const std::vector<ScheduledFault>& schedule);
std::vector<ScheduledFault> ParseSchedule(const std::string& text);

// A result as eight hex digits, as trace lines carry it.
std::string Hex(int32_t result);

// The full sweep (ARDELIX_FAULT_SWEEP=full) tries more k and every result; the test command one.
bool FullSweep();

// Whether a sweep fails this call: every call, or only those ARDELIX_FAULT_ONLY lists
// ("fopen,D3DXLoadMeshFromXA"), for a sweep of a few calls.
bool ChosenCall(const std::string& call);

// What a call is failed with: creators run out of video memory (or of memory), the rest lose the
// device (or, in the full sweep, refuse the call); imports fail as their kind of function does.
std::vector<int32_t> ResultsFor(const std::string& call);

// A Winsock error as the result a socket call is failed with: the error each call meets most
// (a port taken, a connection reset, no buffer space), or the network going down ("").
int32_t WinsockResult(const std::string& call);

// Calls the sweeps leave alone: a device that cannot be created is the library's one fatal error
// by design (a message box, then exit), and TestCooperativeLevel and Reset run only in a loss,
// which the loss cases drive.
bool Swept(const std::string& call);

// Whether one of the trace lines names the failed call (a method by its own name: "fopen failed
// ...", "AVIStreamGetFrame decoded no frame") or carries the result it was failed with: the line of
// the branch that met this failure, not any line.
bool TracesFailure(const std::vector<std::string>& traces, const std::string& call, int32_t result);

// "Call in Function" of a trace line: the failure branch it comes from (what the coverage
// report reads back from a sweep's summary).
std::string TracedSite(const std::string& line);
