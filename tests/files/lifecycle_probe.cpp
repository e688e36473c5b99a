// A whole program (the library's WinMain calling GameMain) that shows where banks, streams and
// state machines live: nothing before a display mode, everything during it, and a second mode or
// the end of the program deleting it all, temporary files left open included. It writes what it
// saw to "lifecycle_report.txt" in the current folder, one name=value line each.
#include <cstdio>

#include "ardelix.h"

namespace {

std::FILE* report = nullptr;

void Report(const char* name, const EngineString& value) {
    std::fprintf(report, "%s=%s\n", name, value.c_str());
}

}  // namespace

int GameMain() {
    report = std::fopen("lifecycle_report.txt", "wb");
    if (report == nullptr) return 1;
    Report("bank_before", IntToString(AllocateBank(4)));
    Report("stream_before", IntToString(CreateTempFile()));

    InitDisplay2D(160, 120, 32, 2, 0);
    const int32_t bank = AllocateBank(8);
    const int32_t machine = CreateStateMachine("Start");
    const int32_t temp = CreateTempFile();
    WriteStreamLine(temp, "left open");
    const EngineString tempPath = StreamPath(temp);
    Report("bank", IntToString(bank));
    Report("machine", IntToString(machine));
    Report("temp", tempPath);
    Report("temp_kind", IntToString(FileKind(tempPath)));

    InitDisplay2D(160, 120, 32, 2, 0);
    Report("bank_after", IntToString(GetBankLength(bank)));
    Report("machine_after", GetMachineState(machine));
    Report("temp_kind_after", IntToString(FileKind(tempPath)));
    const int32_t last = CreateTempFile();
    WriteStreamLine(last, "left open at the end");
    Report("last", StreamPath(last));
    std::fclose(report);
    return 0;
}
