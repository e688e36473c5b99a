// A child process running one faulted run: started with the run's settings in its environment
// and ARDELIX_FAULT_REPORT naming a fresh record file, waited for with a limit (a run that hangs
// is stopped and reported so), its record read once it ends.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "faults/fault_report.h"

class FaultChild {
public:
    // Starts `commandLine` in `workingFolder` ("" for this process's own) with the variables set.
    FaultChild(const std::string& commandLine, const std::string& workingFolder,
               const std::vector<std::pair<std::string, std::string>>& environment);
    ~FaultChild();
    FaultChild(FaultChild&& other) noexcept;
    FaultChild(const FaultChild&) = delete;
    FaultChild& operator=(const FaultChild&) = delete;
    FaultChild& operator=(FaultChild&&) = delete;

    // Waits up to `milliseconds` (then stops the child), reads and deletes its record.
    Report Finish(uint32_t milliseconds);

private:
    void* process = nullptr;
    void* thread = nullptr;
    std::string reportPath;
};

// This program's own path, for runs of the program itself.
std::string OwnProgramPath();
