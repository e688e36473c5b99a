// main() of the Windows test programs. After the suite has run and its report is flushed, the
// process ends at once: under Wine, Mesa's rendering threads can stall the normal exit path of a
// program that used Direct3D until the wineserver kills it, which would turn a passed suite into a
// failed run with no failing test.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdio>

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    const int result = RUN_ALL_TESTS();
    std::fflush(stdout);
    std::fflush(stderr);
    TerminateProcess(GetCurrentProcess(), static_cast<UINT>(result));
    return result;
}
