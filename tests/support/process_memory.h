// The process's private bytes, for tests that look for memory growth. Windows reports them as
// PrivateUsage; Wine leaves that field 0 and counts the same memory (anonymous resident plus
// swapped bytes) as PagefileUsage, which Windows defines as the same commit charge.
#pragma once

#include <windows.h>
#include <psapi.h>

inline long long ProcessPrivateBytes() {
    PROCESS_MEMORY_COUNTERS_EX counters = {};
    counters.cb = sizeof counters;
    if (!GetProcessMemoryInfo(GetCurrentProcess(),
                              reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&counters),
                              sizeof counters))
        return 0;
    const SIZE_T bytes =
        counters.PrivateUsage != 0 ? counters.PrivateUsage : counters.PagefileUsage;
    return static_cast<long long>(bytes);
}
