// The run record behind fault_report.h.
#include "faults/fault_report.h"

#include <fstream>

#include "faults/com_faults.h"

// Each entry is one line, a key and then its text, so an entry must hold no newline. The caller
// may put its own lines in the same stream first, as the fault agent does with "presents".
void WriteRunRecord(std::ostream& report, const std::vector<std::string>& live,
                    const std::vector<std::string>& traces) {
    for (const auto& [call, count] : FaultRunCalls())
        report << "call " << call << " " << count << "\n";
    for (const std::string& injected : InjectedFaults())
        report << "injected " << injected << "\n";
    for (const std::string& kind : live)
        report << "live " << kind << "\n";
    for (const std::string& line : traces)
        report << "trace " << line << "\n";
}

// A file that is absent or empty yields an empty report rather than an error.
Report ReadRunRecord(const std::string& path) {
    Report report;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        report.text += line + "\n";
        const size_t space = line.find(' ');
        const std::string key = line.substr(0, space);
        const std::string rest = space == std::string::npos ? "" : line.substr(space + 1);
        if (key == "call") {
            // Splits at the last space, as the count is written last: "Present 12" stores 12 under
            // "Present".
            const size_t last = rest.rfind(' ');
            report.calls[rest.substr(0, last)] = uint32_t(std::stoul(rest.substr(last + 1)));
        } else if (key == "injected") {
            report.injected.push_back(rest);
        } else if (key == "live") {
            report.live.push_back(rest);
        } else if (key == "failedMake") {
            report.failedMakes.push_back(rest);
        } else if (key == "missing") {
            report.missing.push_back(rest);
        } else if (key == "trace") {
            report.traces.push_back(rest);
        } else if (key == "message") {
            report.messages.push_back(rest);
        } else {
            // Other keys become named values, such as "presents 120". A repeated key keeps its
            // last value, while the lists above gather every line.
            report.values[key] = rest;
        }
    }
    return report;
}
