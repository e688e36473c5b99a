// The host the hostile-peer suite attacks, written as a program would be, on the public functions
// only: it hosts a session of up to 10 players on 127.0.0.1, pumps the network every frame and
// sends each text it receives back to its sender. Texts that begin with a request word are answered
// instead (the rest of the text tells requests apart): "memory..." with "memory... <now> <peak>"
// (bytes in use now and at most since the last request, sampled every few milliseconds),
// "players..." with "players... <count>"; "quit" ends it.
//   net_echo_host [SECONDS]   (ends by itself after SECONDS, 300 by default)
#include <windows.h>
#include <psapi.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "ardelix/net.h"
#include "net/loopback_player.h"

namespace {

constexpr int32_t kSessionLimit = 10;
constexpr int32_t kSlots = 10;

size_t MemoryInUse() {
    PROCESS_MEMORY_COUNTERS counters = {};
    counters.cb = sizeof counters;
    // Wine reports no private usage; the page-file figure counts the same committed memory.
    if (!GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters)) return 0;
    return counters.PagefileUsage;
}

// Samples memory use often enough to catch what an attack makes the host hold for a moment.
class MemoryPeak {
public:
    MemoryPeak() : sampler([this] { Sample(); }) {}
    ~MemoryPeak() {
        stop = true;
        sampler.join();
    }
    // The peak since the last call, which starts a new one.
    size_t TakePeak() { return peak.exchange(MemoryInUse()); }

private:
    void Sample() {
        while (!stop) {
            const size_t now = MemoryInUse();
            size_t seen = peak.load();
            while (now > seen && !peak.compare_exchange_weak(seen, now)) {}
            Sleep(2);
        }
    }
    std::atomic<bool> stop{false};
    std::atomic<size_t> peak{0};
    std::thread sampler;
};

}  // namespace

int main(int argc, char** argv) {
    const double seconds = argc > 1 ? std::atof(argv[1]) : 300.0;
    UseLoopbackNetwork();
    MemoryPeak memory;
    if (!HostNetSession("echo host", "echo table", kSessionLimit)) {
        std::printf("net_echo_host: could not host\n");
        return 2;
    }
    std::string lastEchoed[kSlots];
    const DWORD start = GetTickCount();
    bool quit = false;
    while (!quit && GetTickCount() - start < DWORD(seconds * 1000)) {
        UpdateNetwork();
        for (int32_t slot = 0; slot < kSlots; ++slot) {
            // A slot's texts are those of its player's last batch: answer each new one once.
            const int32_t count = NetPlayerTextCount(slot);
            if (count == 0) lastEchoed[slot].clear();
            for (int32_t k = 0; k < count; ++k) {
                const std::string text = NetPlayerText(slot, k).c_str();
                if (text == lastEchoed[slot]) continue;
                lastEchoed[slot] = text;
                if (text == "quit") quit = true;
                std::string answer = text;
                if (text.rfind("memory", 0) == 0) {
                    const size_t now = MemoryInUse();
                    answer += " " + std::to_string(now) + " " + std::to_string(memory.TakePeak());
                } else if (text.rfind("players", 0) == 0) {
                    answer += " " + std::to_string(NetPlayerCount());
                }
                SendNetTextTo(slot, answer.c_str());
            }
        }
        Sleep(16);
    }
    LeaveNetSession();
    return 0;
}
