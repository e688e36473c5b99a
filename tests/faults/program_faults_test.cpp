// The platform saying no to whole programs: every example program, built with the fault agent
// linked in (fault_agent.cpp), runs unattended in a fresh working folder once undisturbed, to
// learn which wrapped calls it makes and how often, then once per (call, k) with the k-th call of
// that call failing. Each run must end by itself (no crash, no hang, no message box), leave the
// failed call's trace line, leave no COM object alive, and go on presenting frames after the
// failure, ending with the last frame saved as it ends undisturbed.
// The test command fails the middle call of each call once, in the first program that reaches it;
// ARDELIX_FAULT_SWEEP=full (scripts/faults programs) fails every call of every program at its
// first, middle and last call.
#include <gtest/gtest.h>
#include <windows.h>
#include <d3d9.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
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
                                      // Temporary files go to the run's own folder too.
                                      {"TMP", folders.back()},
                                      {"TEMP", folders.back()},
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

// The k to fail among the n calls an undisturbed run made: the middle one, or in the full sweep
// the first, the middle and the last.
std::vector<uint32_t> SampleCalls(uint32_t n) {
    if (!FullSweep()) return {(n + 1) / 2};
    const std::set<uint32_t> ks = {1, (n + 1) / 2, n};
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

// What every faulted program run must show: it ended by itself without giving up (no message
// box), left no COM object alive, and left each failed call's trace line (a lost device is traced
// by its recovery instead). False when no failure was reached (a run made fewer calls).
bool CheckEnded(const std::vector<ScheduledFault>& schedule, const Report& report) {
    EXPECT_NE(report.exitCode, -1) << "the program did not end (hang)";
    EXPECT_TRUE(report.messages.empty()) << "gave up: " << report.messages[0] << "\n"
                                         << report.text;
    EXPECT_TRUE(report.values.count("presents"))
        << "no record: the program crashed (exit code 0x" << Hex(report.exitCode) << ")";
    if (report.exitCode == -1 || !report.values.count("presents")) return false;
    EXPECT_TRUE(report.ended) << "exit code " << report.exitCode << "\n" << report.text;
    EXPECT_TRUE(report.live.empty()) << report.live.size() << " COM objects alive at exit, first "
                                     << (report.live.empty() ? "" : report.live[0]) << "\n"
                                     << report.text;
    for (const std::string& injected : report.injected) {
        const std::string call = injected.substr(0, injected.rfind('#'));
        for (const ScheduledFault& fault : schedule) {
            if (fault.call != call || fault.result == D3DERR_DEVICELOST) continue;
            EXPECT_TRUE(TracesFailure(report.traces, fault.call, fault.result))
                << "no trace line for " << injected << "\n"
                << report.text;
        }
    }
    return !report.injected.empty();
}

// An example run also got over its failure when it came before the last quarter of the run:
// frames went on being shown, and the last one was saved unless saving it was what failed.
// `calls` is how many calls of the failed kind the undisturbed run made.
void CheckExampleRun(const Case& run, const ProgramRun& result, uint32_t calls) {
    const Report& report = result.report;
    SCOPED_TRACE(CaseName(run));
    if (!CheckEnded(run.schedule, report)) return;
    if (InjectedAt(report.injected[0]) * 4 > calls * 3) return;
    const auto after = report.values.find("presentsAfterFailure");
    EXPECT_GE(after == report.values.end() ? 0ul : std::stoul(after->second), 2ul)
        << "no frames after the failure\n"
        << report.text;
    if (!Traced(report, "SaveBufferToFile")) {
        EXPECT_TRUE(result.screenshot) << "the last frame was not saved\n" << report.text;
    }
}

// The failures planned for an undisturbed run: each swept call the run made, failed with its first
// result (the scripted runs' full sweep tries the others) at the k SampleCalls picks; `skip` holds
// the calls planned already, which only the full sweep fails again in another program.
std::vector<ScheduledFault> PlanFailures(const Report& clean, std::set<std::string>* skip) {
    std::vector<ScheduledFault> faults;
    for (const auto& [call, n] : clean.calls) {
        const bool firstReached = skip->insert(call).second;
        if (!Swept(call) || !ChosenCall(call) || (!FullSweep() && !firstReached)) continue;
        for (const uint32_t k : SampleCalls(n))
            faults.push_back({call, k, 1, ResultsFor(call).front()});
    }
    return faults;
}

void PrintTracedSites(const char* sweep, size_t runs, size_t reached,
                      const std::vector<const Report*>& reports) {
    std::set<std::string> sites;
    for (const Report* report : reports)
        for (const std::string& line : report->traces)
            sites.insert(TracedSite(line));
    std::printf("%s: %zu runs (%zu reached the failing call); %zu failure branches traced\n", sweep,
                runs, reached, sites.size());
    for (const std::string& site : sites)
        std::printf("  %s\n", site.c_str());
}

TEST(ProgramFaults, EveryExampleGetsOverEachFailedCall) {
    const std::vector<ProgramRun>& clean = CleanRuns();
    std::vector<Case> cases;
    std::vector<uint32_t> counts;
    std::set<std::string> planned;
    for (size_t p = 0; p < std::size(kPrograms); ++p) {
        SCOPED_TRACE(kPrograms[p].name);
        const Report& report = clean[p].report;
        ASSERT_TRUE(report.ended && report.values.count("presents")) << report.text;
        ASSERT_TRUE(report.live.empty()) << report.text;
        ASSERT_TRUE(clean[p].screenshot) << report.text;
        for (const ScheduledFault& fault : PlanFailures(report, &planned)) {
            cases.push_back({&kPrograms[p], {fault}});
            counts.push_back(report.calls.at(fault.call));
        }
    }
    const std::vector<ProgramRun> runs = RunCases(cases);
    std::vector<const Report*> reports;
    size_t reached = 0;
    for (size_t i = 0; i < cases.size(); ++i) {
        CheckExampleRun(cases[i], runs[i], counts[i]);
        reached += !runs[i].report.injected.empty();
        reports.push_back(&runs[i].report);
    }
    PrintTracedSites("programs", cases.size(), reached, reports);
}

// Failures the full sweep found mishandled once, each fixed in the library and run by the test
// command too (its own sample fails other k). The k are those of the programs as they stand; a
// change to an example may move a case to another call, which the checks still hold to the same
// rules.
struct ProgramRegression {
    const char* program;
    ScheduledFault fault;
};
const ProgramRegression kProgramRegressions[] = {
    // A copied mesh whose index buffer was refused kept its vertex buffer alone, and the next
    // vertex upload offered the half pair for sharing through a null index buffer (a crash).
    {"scene3d", {"CreateIndexBuffer", 14, 1, D3DERR_OUTOFVIDEOMEMORY}},
};

TEST(ProgramFaults, FailuresOnceMishandledFailCleanly) {
    const std::vector<ProgramRun>& clean = CleanRuns();
    std::vector<Case> cases;
    std::vector<uint32_t> counts;
    for (const ProgramRegression& regression : kProgramRegressions)
        for (size_t p = 0; p < std::size(kPrograms); ++p)
            if (std::string(kPrograms[p].name) == regression.program) {
                cases.push_back({&kPrograms[p], {regression.fault}});
                const auto n = clean[p].report.calls.find(regression.fault.call);
                counts.push_back(n == clean[p].report.calls.end() ? 0 : n->second);
            }
    ASSERT_EQ(cases.size(), std::size(kProgramRegressions));
    const std::vector<ProgramRun> runs = RunCases(cases);
    for (size_t i = 0; i < cases.size(); ++i) {
        CheckExampleRun(cases[i], runs[i], counts[i]);
        EXPECT_EQ(runs[i].report.injected.size(), 1u) << runs[i].report.text;
    }
}

// ---- The scripted game session (driven by game_session_faults.py) ----------------------------

std::string Environment(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

// A record with what the session driver added: how the program ended, whether the board came
// and whether the peg placed after the failure shows.
Report ReadSessionRecord(const std::string& path) {
    Report report = ReadRunRecord(path);
    const auto code = report.values.find("exitCode");
    report.exitCode = code == report.values.end() ? -1 : std::stoi(code->second);
    report.ended = report.exitCode == 0;
    return report;
}

// A session takes many seconds, so the test command's sample puts kSessionFaults failures of
// different calls into each (dealt out in turn, so one subsystem's calls land in different
// sessions); the full sweep fails one call a session.
constexpr size_t kSessionFaults = 3;

// Plans the session's failures from its undisturbed run, one schedule a line.
TEST(GameSessionFaults, Plan) {
    const std::string cleanPath = Environment("ARDELIX_GAME_CLEAN_RECORD");
    if (cleanPath.empty()) GTEST_SKIP() << "run by game_session_faults.py";
    const Report clean = ReadSessionRecord(cleanPath);
    ASSERT_TRUE(clean.ended && clean.values.count("presents")) << clean.text;
    ASSERT_EQ(clean.values.at("works"), "1") << "the undisturbed session did not play\n"
                                             << clean.text;
    ASSERT_TRUE(clean.live.empty()) << clean.text;
    std::set<std::string> planned;
    const std::vector<ScheduledFault> faults = PlanFailures(clean, &planned);
    const size_t perSession = FullSweep() ? 1 : kSessionFaults;
    std::vector<std::vector<ScheduledFault>> sessions((faults.size() + perSession - 1) /
                                                      perSession);
    for (size_t i = 0; i < faults.size(); ++i)
        sessions[i % sessions.size()].push_back(faults[i]);
    std::ofstream plan(Environment("ARDELIX_GAME_PLAN"));
    for (const std::vector<ScheduledFault>& schedule : sessions)
        plan << ScheduleText(schedule) << "\n";
}

// Checks every session's record against its failure: besides ending cleanly, the game got over it
// (the board came and took the peg placed after the failure).
TEST(GameSessionFaults, Check) {
    const std::string records = Environment("ARDELIX_GAME_RECORDS");
    if (records.empty()) GTEST_SKIP() << "run by game_session_faults.py";
    std::ifstream plan(Environment("ARDELIX_GAME_PLAN"));
    std::vector<Report> runs;
    size_t reached = 0;
    for (std::string line; std::getline(plan, line);) {
        if (line.empty()) continue;
        char name[16];
        std::snprintf(name, sizeof name, "run%03zu.txt", runs.size());
        runs.push_back(ReadSessionRecord(records + "/" + name));
        const Report& run = runs.back();
        SCOPED_TRACE("game session " + line);
        if (!CheckEnded(ParseSchedule(line), run)) continue;
        ++reached;
        EXPECT_EQ(run.values.count("works") ? run.values.at("works") : "", "1")
            << "the game did not go on after the failure\n"
            << run.text;
    }
    std::vector<const Report*> reports;
    for (const Report& run : runs)
        reports.push_back(&run);
    PrintTracedSites("game session", runs.size(), reached, reports);
}

}  // namespace
