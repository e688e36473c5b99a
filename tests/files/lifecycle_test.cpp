// The lifecycle rows of banks, streams and state machines, seen from outside: a child program
// enters a display mode twice and ends, and its report and the temporary folder show that each
// mode made fresh registries and that every temporary file, even one left open, is gone.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdio>
#include <map>
#include <string>

#include "ardelix/files.h"
#include "support/temp_folder.h"

namespace {

std::map<std::string, std::string> ReadReport(const char* path) {
    std::map<std::string, std::string> values;
    std::FILE* f = std::fopen(path, "rb");
    if (f == nullptr) return values;
    char line[1024];
    while (std::fgets(line, sizeof line, f)) {
        std::string text = line;
        while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
            text.pop_back();
        const size_t equals = text.find('=');
        if (equals != std::string::npos) values[text.substr(0, equals)] = text.substr(equals + 1);
    }
    std::fclose(f);
    return values;
}

TEST(FilesLifecycle, DisplayModesOwnBanksStreamsAndMachines) {
    TempWorkingFolder folder;
    std::string line = "\"" + std::string(ARDELIX_LIFECYCLE_PROBE) + "\"";
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process = {};
    ASSERT_TRUE(CreateProcessA(nullptr, &line[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                               &startup, &process));
    const bool ended = WaitForSingleObject(process.hProcess, 60000) == WAIT_OBJECT_0;
    DWORD exitCode = 99;
    if (!ended) TerminateProcess(process.hProcess, 99);
    GetExitCodeProcess(process.hProcess, &exitCode);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    ASSERT_TRUE(ended);
    EXPECT_EQ(exitCode, 0u);

    std::map<std::string, std::string> report = ReadReport("lifecycle_report.txt");
    EXPECT_EQ(report["bank_before"], "0");
    EXPECT_EQ(report["stream_before"], "0");
    EXPECT_EQ(report["bank"], "1");
    EXPECT_EQ(report["machine"], "1");
    EXPECT_EQ(report["temp_kind"], "1");
    // The second display mode deleted what the first made.
    EXPECT_EQ(report["bank_after"], "0");
    EXPECT_EQ(report["machine_after"], "");
    EXPECT_EQ(report["temp_kind_after"], "0");
    // The program's end deleted the temporary file it left open.
    ASSERT_FALSE(report["last"].empty());
    EXPECT_EQ(FileKind(report["last"].c_str()), 0) << report["last"];
}

}  // namespace
