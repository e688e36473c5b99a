// The platform saying no to whole programs: every example program, built with the fault agent
// linked in (fault_agent.cpp), runs unattended in a fresh working folder once undisturbed, to
// learn which wrapped calls it makes and how often, then once per (call, k) with the k-th call of
// that call failing. Each run must end by itself (no crash, no hang, no message box), leave the
// failed call's trace line, leave no COM object alive, and go on presenting frames after the
// failure, ending with the last frame saved as it ends undisturbed.
// The test command fails the middle call of each call once, in the first program that reaches it;
// ARDELIX_FAULT_SWEEP=full (scripts/faults programs) fails every call of every program at the
// first, a quarter, half, three quarters and the last of its calls, with each of its results.
#include <gtest/gtest.h>
#include <windows.h>
#include <d3d9.h>

#include <algorithm>
#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "faults/com_faults.h"
#include "faults/fault_cases.h"
#include "faults/fault_child.h"
#include "support/temp_folder.h"

namespace {

// How many frames each run shows (a number of frames, not a time, so that a faulted run makes the
// same calls as the undisturbed one up to its failure), its time limit, and how many run at once
// (the machine has two cores).
constexpr const char* kFrames = "24";
constexpr uint32_t kChildMilliseconds = 90000;
constexpr size_t kAtOnce = 2;

// The examples as the sweep runs them: the faulted build's name and the files it needs in its
// working folder. The network example is left out: the network runs of the scripted sweeps fail
// the same calls with a partner on the other end.
struct Program {
    const char* name;
    std::vector<std::string> files;
};
const Program kPrograms[] = {
    {"primitives", {}}, {"images", {}}, {"text", {}},
    {"input", {}},      {"files", {}},  {"packs", {"packs_example.qdf"}},
    {"sound", {}},      {"movies", {}}, {"scene3d", {}},
};

std::string WindowsPath(const std::string& path) {
    return path[0] == '/' ? "Z:" + path : path;
}

std::string ProgramPath(const Program& program) {
    return WindowsPath(ARDELIX_FAULTED_PROGRAMS_DIR) + "/example_" + program.name + "_faults.exe";
}

// One run: a program, a schedule, and the folder it ran in.
struct Case {
    const Program* program;
    std::vector<ScheduledFault> schedule;
};

std::string CaseName(const Case& run) {
    return std::string(run.program->name) + " " + ScheduleText(run.schedule);
}

std::string NewWorkingFolder() {
    static int runs = 0;
    char base[MAX_PATH] = {};
    GetTempPathA(MAX_PATH, base);
    for (;;) {
        const std::string folder = std::string(base) + "ardelix_program_" +
                                   std::to_string(GetCurrentProcessId()) + "_" +
                                   std::to_string(++runs);
        if (CreateDirectoryA(folder.c_str(), nullptr)) return folder;
    }
}

struct ProgramRun {
    Report report;
    bool screenshot = false;  // the last frame was saved
};

// Runs the cases kAtOnce at a time, each in its own working folder, results in the cases' order.
std::vector<ProgramRun> RunCases(const std::vector<Case>& cases) {
    std::vector<ProgramRun> runs;
    for (size_t first = 0; first < cases.size(); first += kAtOnce) {
        std::vector<FaultChild> children;
        std::vector<std::string> folders;
        for (size_t i = first; i < cases.size() && i < first + kAtOnce; ++i) {
            const Program& program = *cases[i].program;
            folders.push_back(NewWorkingFolder());
            for (const std::string& file : program.files)
                CopyFileA((WindowsPath(ARDELIX_EXAMPLES_DIR) + "/" + file).c_str(),
                          (folders.back() + "\\" + file).c_str(), FALSE);
            children.emplace_back("\"" + ProgramPath(program) + "\"", folders.back(),
                                  std::vector<std::pair<std::string, std::string>>{
                                      {"ARDELIX_FAULT_PLAN", ScheduleText(cases[i].schedule)},
                                      {"ARDELIX_EXAMPLE_FRAMES", kFrames},
                                      {"ARDELIX_EXAMPLE_SCREENSHOT", "last_frame.bmp"}});
        }
        for (size_t i = 0; i < children.size(); ++i) {
            ProgramRun run;
            run.report = children[i].Finish(kChildMilliseconds);
            const std::string shot = folders[i] + "\\last_frame.bmp";
            WIN32_FILE_ATTRIBUTE_DATA data = {};
            run.screenshot = GetFileAttributesExA(shot.c_str(), GetFileExInfoStandard, &data) &&
                             data.nFileSizeLow > 0;
            TempWorkingFolder::RemoveTree(L"\\\\?\\" +
                                          std::wstring(folders[i].begin(), folders[i].end()));
            runs.push_back(std::move(run));
        }
    }
    return runs;
}

// The undisturbed run of every program, made once.
const std::vector<ProgramRun>& CleanRuns() {
    static const std::vector<ProgramRun> runs = [] {
        std::vector<Case> cases;
        for (const Program& program : kPrograms)
            cases.push_back({&program, {}});
        return RunCases(cases);
    }();
    return runs;
}

// The k to fail among the n calls an undisturbed run made.
std::vector<uint32_t> SampleCalls(uint32_t n) {
    if (!FullSweep()) return {(n + 1) / 2};
    std::set<uint32_t> ks = {1, std::max(1u, n / 4), std::max(1u, n / 2), std::max(1u, n * 3 / 4),
                             n};
    return {ks.begin(), ks.end()};
}

uint32_t InjectedAt(const std::string& injected) {
    return uint32_t(std::stoul(injected.substr(injected.rfind('#') + 1)));
}

bool Traced(const Report& report, const std::string& part) {
    for (const std::string& line : report.traces)
        if (line.find(part) != std::string::npos) return true;
    return false;
}

// Checks one faulted run; `calls` is how many calls of the failed kind the undisturbed run made.
void CheckRun(const Case& run, const ProgramRun& result, uint32_t calls) {
    const Report& report = result.report;
    SCOPED_TRACE(CaseName(run));
    ASSERT_NE(report.exitCode, -1) << "the program did not end (hang)";
    EXPECT_TRUE(report.messages.empty()) << "gave up: " << report.messages[0] << "\n"
                                         << report.text;
    ASSERT_TRUE(report.values.count("presents"))
        << "no record: the program crashed (exit code 0x" << Hex(report.exitCode) << ")";
    EXPECT_TRUE(report.ended) << "exit code " << report.exitCode << "\n" << report.text;
    EXPECT_TRUE(report.live.empty()) << report.live.size() << " COM objects alive at exit, first "
                                     << (report.live.empty() ? "" : report.live[0]) << "\n"
                                     << report.text;
    if (report.injected.empty()) return;  // this run made fewer calls of the kind
    const ScheduledFault& fault = run.schedule[0];
    if (fault.result != D3DERR_DEVICELOST) {
        EXPECT_TRUE(TracesFailure(report.traces, fault.call, fault.result))
            << "no trace line for " << report.injected[0] << "\n"
            << report.text;
    }
    // A failure before the last quarter of the run was got over: frames went on being shown, and
    // the last one was saved unless the failure was in saving it.
    if (InjectedAt(report.injected[0]) * 4 > calls * 3) return;
    EXPECT_GE(std::stoul(report.values.count("presentsAfterFailure")
                             ? report.values.at("presentsAfterFailure")
                             : "0"),
              2ul)
        << "no frames after the failure\n"
        << report.text;
    if (!Traced(report, "SaveBufferToFile")) {
        EXPECT_TRUE(result.screenshot) << "the last frame was not saved\n" << report.text;
    }
}

TEST(ProgramFaults, EveryExampleGetsOverEachFailedCall) {
    const std::vector<ProgramRun>& clean = CleanRuns();
    std::vector<Case> cases;
    std::vector<uint32_t> counts;
    std::set<std::string> covered;
    for (size_t p = 0; p < std::size(kPrograms); ++p) {
        SCOPED_TRACE(kPrograms[p].name);
        const Report& report = clean[p].report;
        ASSERT_TRUE(report.ended && report.values.count("presents")) << report.text;
        ASSERT_TRUE(report.live.empty()) << report.text;
        ASSERT_TRUE(clean[p].screenshot) << report.text;
        std::printf("%s: %s frames undisturbed\n", kPrograms[p].name,
                    report.values.at("presents").c_str());
        for (const auto& [call, n] : report.calls) {
            const bool firstReached = covered.insert(call).second;
            if (!Swept(call) || !ChosenCall(call) || (!FullSweep() && !firstReached)) continue;
            for (const uint32_t k : SampleCalls(n))
                for (const int32_t result : ResultsFor(call)) {
                    cases.push_back({&kPrograms[p], {{call, k, 1, result}}});
                    counts.push_back(n);
                }
        }
    }
    const std::vector<ProgramRun> runs = RunCases(cases);
    std::set<std::string> sites;
    size_t reached = 0;
    for (size_t i = 0; i < cases.size(); ++i) {
        CheckRun(cases[i], runs[i], counts[i]);
        reached += !runs[i].report.injected.empty();
        for (const std::string& line : runs[i].report.traces)
            sites.insert(TracedSite(line));
    }
    std::printf(
        "programs: %zu runs over %zu calls (%zu reached the failing call); %zu failure "
        "branches traced\n",
        cases.size(), covered.size(), reached, sites.size());
    for (const std::string& site : sites)
        std::printf("  %s\n", site.c_str());
}

}  // namespace
