// The shared pieces of the fault sweeps behind fault_cases.h.
#include "faults/fault_cases.h"

#include <windows.h>
#include <d3d9.h>
#include <mmsystem.h>
#include <dsound.h>

#include <cstdio>
#include <cstdlib>
#include <sstream>

#include "faults/import_faults.h"

namespace {

// Twelve is the length of "IDirectSound", so "IDirectSoundBuffer::Play" matches by prefix.
// CreateSoundBuffer is named outright because ResultsFor would otherwise give it the Direct3D
// results of its "Create" test.
bool IsSoundCall(const std::string& call) {
    return call == "CreateSoundBuffer" || call.compare(0, 12, "IDirectSound") == 0;
}

// Outside the full sweep only the first result survives, so the order of each list in ResultsFor
// decides what the short run tries. A list must not be empty: resize would then add a 0, which
// fails nothing.
std::vector<int32_t> Pick(std::vector<int32_t> results) {
    if (!FullSweep()) results.resize(1);
    return results;
}

}  // namespace

int32_t WinsockResult(const std::string& call) {
    constexpr int kEnobufs = 10055, kEconnreset = 10054, kEaddrinuse = 10048, kEconnrefused = 10061,
                  kEmfile = 10024, kEnetdown = 10050;
    const int error = call == "bind"      ? kEaddrinuse
                      : call == "recv"    ? kEconnreset
                      : call == "connect" ? kEconnrefused
                      : call == "socket"  ? kEmfile
                      : call.empty()      ? kEnetdown
                                          : kEnobufs;
    // Packs the error into the low word of a Win32-facility HRESULT: recv gives 10054, which is
    // 0x2746, so the result is 0x80072746.
    return int32_t(0x80070000u | uint32_t(error));
}

std::string ScheduleText(const std::vector<ScheduledFault>& schedule) {
    std::string text;
    for (const ScheduledFault& fault : schedule)
        text += fault.call + "," + std::to_string(fault.first) + "," + std::to_string(fault.count) +
                "," + Hex(fault.result) + ";";
    return text;
}

// Reads back what ScheduleText writes: "Present,3,2,88760868;" fails the third and fourth Present
// with that result. Each non-empty item needs all four fields, since std::stoul throws on an empty
// or non-numeric one.
std::vector<ScheduledFault> ParseSchedule(const std::string& text) {
    std::vector<ScheduledFault> schedule;
    std::stringstream in(text);
    std::string item;
    while (std::getline(in, item, ';')) {
        if (item.empty()) continue;
        std::stringstream parts(item);
        ScheduledFault fault;
        std::string first, count, result;
        std::getline(parts, fault.call, ',');
        std::getline(parts, first, ',');
        std::getline(parts, count, ',');
        std::getline(parts, result, ',');
        fault.first = uint32_t(std::stoul(first));
        fault.count = uint32_t(std::stoul(count));
        // Failure results have the top bit set, so they are parsed as unsigned and then cast; a
        // signed 32-bit parse would reject 88760868 as out of range.
        fault.result = int32_t(std::stoul(result, nullptr, 16));
        schedule.push_back(fault);
    }
    return schedule;
}

std::string Hex(int32_t result) {
    // Eight digits and the terminator. The cast to unsigned makes a negative result print as its
    // bit pattern.
    char text[9];
    std::snprintf(text, sizeof text, "%08X", unsigned(result));
    return text;
}

bool FullSweep() {
    const char* sweep = std::getenv("ARDELIX_FAULT_SWEEP");
    return sweep != nullptr && std::string(sweep) == "full";
}

bool ChosenCall(const std::string& call) {
    const char* only = std::getenv("ARDELIX_FAULT_ONLY");
    if (only == nullptr || *only == '\0') return true;
    // The commas added at both ends make only whole names match: "fopen" is found in "fopen,recv"
    // but "open" is not. The list must hold no spaces around its commas.
    return ("," + std::string(only) + ",").find("," + call + ",") != std::string::npos;
}

// The first matching test decides, so the order matters: the import styles and the narrower
// prefixes come before the broad "Create" test, and whatever is left is treated as a device
// method.
std::vector<int32_t> ResultsFor(const std::string& call) {
    const std::string style = ImportFailureStyle(call);
    if (style == "null")  // a file call: access denied, or another process holding the file
        return Pick({int32_t(0x80070005), int32_t(0x80070020)});
    if (call == "DirectSoundCreate") return Pick({DSERR_NODRIVER, DSERR_OUTOFMEMORY});
    if (style == "result") return Pick({E_OUTOFMEMORY, E_FAIL, D3DERR_INVALIDCALL});
    if (style == "socket") return Pick({WinsockResult(call), WinsockResult("")});
    if (IsSoundCall(call)) return Pick({int32_t(DSERR_OUTOFMEMORY), int32_t(E_FAIL)});
    // DirectInput, DirectShow and DirectPlay methods: out of memory, or a plain refusal.
    if (call.compare(0, 12, "IDirectInput") == 0 || call.compare(0, 12, "IDirectPlay8") == 0 ||
        call.compare(0, 6, "IMedia") == 0 || call.compare(0, 6, "IBasic") == 0 ||
        call.compare(0, 13, "IGraphBuilder") == 0)
        return Pick({E_OUTOFMEMORY, E_FAIL});
    if (call.compare(0, 6, "Create") == 0)
        return Pick({D3DERR_OUTOFVIDEOMEMORY, E_OUTOFMEMORY, D3DERR_DEVICELOST});
    // Device lost comes first, so the short sweep also plays out the loss that lasts until Reset
    // succeeds.
    return Pick({D3DERR_DEVICELOST, D3DERR_INVALIDCALL});
}

bool Swept(const std::string& call) {
    return call != "CreateDevice" && call != "TestCooperativeLevel" && call != "Reset";
}

bool TracesFailure(const std::vector<std::string>& traces, const std::string& call,
                   int32_t result) {
    // Keeps what follows the last colon: "IDirectSoundBuffer::Play" becomes "Play", while "fopen"
    // has no colon and stays whole.
    const std::string name =
        call.substr(call.rfind(':') == std::string::npos ? 0 : call.rfind(':') + 1);
    const std::string hex = "0x" + Hex(result);
    for (const std::string& line : traces)
        if (line.find(name + " ") != std::string::npos || line.find(hex) != std::string::npos)
            return true;
    return false;
}

// Drops the first nine characters, then joins the call to its function: "fopen failed 0x80070005
// in LoadMesh(...)" after those nine gives "fopen in LoadMesh". A line without both markers, or
// with " failed " too early, comes back unchanged.
std::string TracedSite(const std::string& line) {
    const size_t failed = line.find(" failed ");
    const size_t in = line.rfind(" in ");
    if (failed == std::string::npos || in == std::string::npos || failed < 9) return line;
    const size_t open = line.find('(', in);
    return line.substr(9, failed - 9) +
           line.substr(in, open == std::string::npos ? open : open - in);
}
