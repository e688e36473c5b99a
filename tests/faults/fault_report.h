// The record a faulted run leaves for the sweep that started it: a text file of "key value" lines,
// the run's own values first, then every wrapped call with its count, the failures injected, the
// COM objects still alive and the trace lines.
#pragma once

#include <cstdint>
#include <map>
#include <ostream>
#include <string>
#include <vector>

// Writes what com_faults counted in this process, with the objects left and the trace lines.
void WriteRunRecord(std::ostream& report, const std::vector<std::string>& live,
                    const std::vector<std::string>& traces);

struct Report {
    bool ended = false;  // the child ended by itself with success
    int exitCode = -1;   // -1: it did not end in time and was stopped
    std::map<std::string, std::string> values;
    std::map<std::string, uint32_t> calls;
    std::vector<std::string> injected, live, traces, failedMakes, missing, messages;
    std::string text;
};

// Reads a record; a missing file gives an empty report.
Report ReadRunRecord(const std::string& path);
