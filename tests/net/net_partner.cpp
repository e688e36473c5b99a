// The other process of the loopback session tests: hosts or joins on 127.0.0.1, plays until it
// has seen every expected player's values, plays a little longer so they can see its own, leaves
// and reports by exit code (0: all seen).
//   net_partner host|join NAME PEER[,PEER...]
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "ardelix/net.h"
#include "net/loopback_player.h"

namespace {

std::vector<std::string> Split(const std::string& list) {
    std::vector<std::string> out;
    size_t start = 0;
    while (start <= list.size()) {
        const size_t comma = list.find(',', start);
        const size_t end = comma == std::string::npos ? list.size() : comma;
        if (end > start) out.push_back(list.substr(start, end - start));
        start = end + 1;
    }
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: net_partner host|join NAME PEER[,PEER...]\n");
        return 64;
    }
    const std::string role = argv[1];
    const std::string name = argv[2];
    UseLoopbackNetwork();
    if (role == "host") {
        if (!HostNetSession(name.c_str(), "loopback table", 8)) {
            std::printf("net_partner %s: could not host\n", name.c_str());
            return 2;
        }
    } else {
        int32_t found = 0;
        for (int attempt = 0; attempt < 20 && found == 0; ++attempt)
            found = FindNetSessions();
        if (found != 1 || std::strcmp(FoundSessionHost(0).c_str(), "127.0.0.1") != 0) {
            std::printf("net_partner %s: %d sessions found\n", name.c_str(), int(found));
            return 3;
        }
        if (!JoinNetSession(name.c_str(), FoundSessionHost(0))) return 4;
    }
    LoopbackPlayer player(name, Split(argv[3]));
    const bool allSeen = player.PlayUntilAllSeen(40.0);
    if (!allSeen)
        std::printf("net_partner %s: missing %s\n", name.c_str(), player.Missing().c_str());
    player.PlayFor(1.5);
    LeaveNetSession();
    std::fflush(stdout);
    return allSeen ? 0 : 5;
}
