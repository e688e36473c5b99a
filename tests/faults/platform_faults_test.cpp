// The platform saying no: a scripted program runs in a child process once per (call, k) with the
// k-th call of a Direct3D, DirectSound, DirectInput or DirectShow method (com_faults and its
// siblings) or of an imported D3DX, file, folder, movie, COM, creation or socket function
// (import_faults) failing. Four scripts: 2D (a display mode, a picture, a render image, a font, a
// sound, frames of sprites, rectangles and text), 3D (a lit scene of meshes and terrain), media
// (sounds turned every way, movies, a picture file, a stream, a screenshot, a pack, an .X model, a
// height terrain and folder work) and network (a session hosted on 127.0.0.1 that another
// process joins; a failed read or send drops that player with a trace, anything else is got over).
// Each run must end normally, leave the failed call's own trace line, leave no COM object alive
// after shutdown, and, the failure being transient, get everything made by retrying: a failed make
// is tried again, the input devices are open again before shutdown, a lost device is reset (Reset
// failing a few times first in some runs, or for ever while the user closes the window), and the
// 2D and 3D runs finish on the same last frame as an undisturbed run. The test command fails the
// middle call of each call once, in the first script that reaches it; scripts/faults sets
// ARDELIX_FAULT_SWEEP=full, every k up to 64 per call (64 evenly spaced beyond), more results.
#include <gtest/gtest.h>
#include <windows.h>
#include <d3d9.h>
#include <mmsystem.h>
#include <dsound.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "ardelix/fonts.h"
#include "ardelix/graphics.h"
#include "ardelix/images.h"
#include "ardelix/net.h"
#include "ardelix/scene3d.h"
#include "ardelix/shell.h"
#include "ardelix/sound.h"
#include "faults/com_faults.h"
#include "faults/fault_cases.h"
#include "faults/fault_child.h"
#include "faults/fault_report.h"
#include "faults/import_faults.h"
#include "faults/media_script.h"
#include "graphics/sprite_batch.h"
#include "net/child_process.h"
#include "net/loopback_player.h"
#include "support/back_buffer_pixels.h"
#include "support/test_pictures.h"
#include "support/temp_folder.h"
#include "support/test_sounds.h"
#include "support/trace_capture.h"

namespace {

constexpr int kWidth = 160, kHeight = 120;
constexpr int kFrames = 4;
// Frames the media run may add after kFrames to retry what failed late.
constexpr int kRetryFrames = 3;
constexpr DWORD kChildMilliseconds = 60000;

// The scripted runs: each is a mode of the sweeps and a case's prefix.
enum Mode { k2D = 0, k3D = 1, kMedia = 2, kNet = 3, kNetJoin = 4, kModes = 5 };
const char* const kModePrefix[kModes] = {"2d/", "3d/", "md/", "nt/", "nj/"};
const char* const kModeName[kModes] = {"2D", "3D", "media", "network", "network join"};
// How long the network run's host waits to see everything its partner sends.
constexpr double kNetSeconds = 6.0;

// ---- The scripted program (run in the child) -------------------------------------------------

// Handles the script keeps; 0 until made. A make that failed is tried once more next frame.
struct Scene {
    int32_t picture = 0, canvas = 0, font = 0, sound = 0;
    int32_t camera = 0, light = 0, cube = 0, ball = 0, terrain = 0;
    int retries = 0;
};

template <class Make>
void Ensure(int32_t& handle, Scene& scene, Make make) {
    if (handle != 0) return;
    handle = make();
    if (handle == 0) ++scene.retries;
}

void Make2D(Scene& s, const std::string& wavPath) {
    const std::vector<uint8_t> tga =
        MakeTga(24, 24, [](int x, int y) { return 0xFF000000u | uint32_t(x * 10) << 8 | y * 10u; });
    Ensure(s.picture, s, [&] { return LoadImageMemory(tga.data(), uint32_t(tga.size())); });
    Ensure(s.canvas, s, [] { return CreateRenderImage(32, 32); });
    Ensure(s.font, s, [] { return LoadFontFace("Arial", 14, 1, 0, 0); });
    if (!wavPath.empty()) Ensure(s.sound, s, [&] { return OpenSoundFile(wavPath.c_str()); });
}

void Draw2D(const Scene& s) {
    if (s.canvas) {
        SetDrawTarget(s.canvas);
        SetClearColorARGB(0xFF204080);
        ClearScreen();
        SetDrawColorARGB(0xFFFFC000);
        DrawRectangle(4, 4, 24, 12, 1);
        SetDrawTarget(BackBufferHandle());
    }
    SetClearColorARGB(0xFF102030);
    ClearScreen();
    if (s.picture) DrawImageFrame(s.picture, 10, 10, 0);
    if (s.canvas) DrawImageFrame(s.canvas, 60, 10, 0);
    SetDrawColorARGB(0xFF30C060);
    DrawRectangle(10, 70, 40, 20, 1);
    if (s.font) {
        (SelectFont)(s.font);
        DrawTextAt(60, 70, "Ab", 0, 0);
    }
}

void Make3D(Scene& s) {
    Ensure(s.camera, s, [] {
        const int32_t camera = NewCamera();
        SetEntityPosition(camera, 0, 20, -40);
        AimEntityAt(camera, 0, 0, 0);
        return camera;
    });
    Ensure(s.light, s, [] { return NewDirectionalLight(); });
    Ensure(s.cube, s, [] {
        const int32_t cube = NewCubeMesh(0);
        ScaleMeshVertices(cube, 8, 8, 8);
        SetEntityPosition(cube, -8, 6, 0);
        SetMeshColour(cube, 0.8f, 0.5f, 0.2f);
        return cube;
    });
    Ensure(s.ball, s, [] {
        const int32_t ball = NewSphereMesh(12, 0);
        ScaleMeshVertices(ball, 5, 5, 5);
        SetEntityPosition(ball, 8, 6, 0);
        SetMeshColour(ball, 0.2f, 0.4f, 0.9f);
        return ball;
    });
    Ensure(s.terrain, s, [] { return NewFlatTerrain(100, 0); });
}

void Draw3D(const Scene& s) {
    SetClearColorARGB(0xFF102030);
    ClearScreen();
    UpdateScene();
    if (s.terrain) DrawTerrain(s.terrain);
    if (s.cube) DrawEntity(s.cube, 0);
    if (s.ball) DrawEntity(s.ball, 0);
}

// The network runs: host a session on 127.0.0.1 that net_partner joins, or join the one it hosts
// (a search, host or join refused is tried again, as a program would); both exchange their state
// until this side has seen all of the partner's, then leave. Sessions use one fixed port, so
// these runs go one at a time.
struct NetRun {
    bool hosted = false, seen = false, alone = false;
    int retries = 0;
    uint32_t readsBeforeLeave = 0;  // the reads after these are the leave's own
};

bool Entered(NetRun& run, bool (*enter)()) {
    if (enter()) return true;
    ++run.retries;
    return enter();
}

NetRun PlayNetSession(bool hosting) {
    NetRun run;
    UseLoopbackNetwork();
    const char* partnerArguments = hosting ? "join Joiner Hosty" : "host Hosty Joiner";
    if (hosting) {
        run.hosted = Entered(run, [] { return HostNetSession("Hosty", "faults table", 4); });
        if (!run.hosted) return run;
    }
    ChildProcess partner("..\\net\\net_partner.exe", partnerArguments);
    if (!hosting) {
        int32_t found = 0;
        for (int attempt = 0; attempt < 20 && found != 1 && partner.Started(); ++attempt) {
            found = FindNetSessions();
            run.retries += found != 1;
        }
        run.hosted = found == 1 &&
                     Entered(run, [] { return JoinNetSession("Joiner", FoundSessionHost(0)); });
        if (!run.hosted) return run;
    }
    LoopbackPlayer player(hosting ? "Hosty" : "Joiner", {hosting ? "Joiner" : "Hosty"});
    run.seen = partner.Started() && player.PlayUntilAllSeen(kNetSeconds);
    if (run.seen) player.PlayFor(0.5);
    const std::map<std::string, uint32_t> calls = FaultRunCalls();
    run.readsBeforeLeave = calls.count("recv") ? calls.at("recv") : 0;
    LeaveNetSession();
    run.alone = NetPlayerCount() == 0;
    return run;
}

// FNV-1a over the pixels, so the parent compares frames by one number.
uint64_t FrameHash(const BackBufferPixels& pixels) {
    uint64_t hash = 1469598103934665603ull;
    for (uint32_t p : pixels.argb)
        hash = (hash ^ (p & 0x00FFFFFFu)) * 1099511628211ull;
    return pixels.argb.empty() ? 0 : hash;
}

std::string Environment(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

// Closes the program's window after `milliseconds`, as a user would, from a thread of its own so
// it happens whatever the main thread is doing.
void CloseWindowAfter(DWORD milliseconds) {
    struct Closer {
        static DWORD WINAPI Run(void* parameter) {
            Sleep(DWORD(reinterpret_cast<uintptr_t>(parameter)));
            EnumWindows(
                [](HWND window, LPARAM) -> BOOL {
                    DWORD process = 0;
                    GetWindowThreadProcessId(window, &process);
                    if (process == GetCurrentProcessId() && IsWindowVisible(window))
                        PostMessageA(window, WM_CLOSE, 0, 0);
                    return TRUE;
                },
                0);
            return 0;
        }
    };
    CloseHandle(CreateThread(nullptr, 0, &Closer::Run,
                             reinterpret_cast<void*>(uintptr_t(milliseconds)), 0, nullptr));
}

// The child: one scripted run under the schedule in ARDELIX_FAULT_CASE, its report written to
// ARDELIX_FAULT_REPORT. Skipped when run on its own.
TEST(PlatformFaultChild, ScriptedRun) {
    const std::string caseText = Environment("ARDELIX_FAULT_CASE");
    const std::string reportPath = Environment("ARDELIX_FAULT_REPORT");
    if (caseText.empty() || reportPath.empty()) GTEST_SKIP() << "run by PlatformFaults";
    Mode mode = k2D;
    for (int m = 0; m < kModes; ++m)
        if (caseText.compare(0, 3, kModePrefix[m]) == 0) mode = Mode(m);
    const std::vector<ScheduledFault> schedule = ParseSchedule(caseText.substr(3));

    // What the run reads is written into its own working folder before the counting starts.
    TempWorkingFolder folder;
    std::string wavPath;
    if (mode == k2D) {
        wavPath = "tone.wav";
        const std::vector<uint8_t> wav = SquareWaveWav(2205);
        std::ofstream(wavPath, std::ios::binary)
            .write(reinterpret_cast<const char*>(wav.data()), std::streamsize(wav.size()));
    }
    std::string why;
    if (mode == kMedia) {
        ASSERT_TRUE(PrepareMediaFiles(&why)) << why;
    }

    InstallComFaults();
    InstallImportFaults();
    TraceCapture trace;
    StartFaultRun(schedule);
    if (mode == kNet || mode == kNetJoin) {
        const NetRun run = PlayNetSession(mode == kNet);
        PauseComFaults(true);
        std::ofstream report(reportPath);
        report << "entered " << run.hosted << "\nseen " << run.seen << "\nalone " << run.alone
               << "\nretries " << run.retries << "\nreadsBeforeLeave " << run.readsBeforeLeave
               << "\nlostAtEnd 0\n";
        WriteRunRecord(report, LiveComObjects(), trace.Lines());
        return;
    }
    Scene scene;
    MediaScript media;
    const auto enter = [&] {
        return mode == k2D ? InitDisplay2D(kWidth, kHeight, 32, 2, 0)
                           : InitDisplay3D(kWidth, kHeight, 32, 2, 0);
    };
    bool entered = enter();
    if (!entered) {
        ++scene.retries;
        entered = enter();
    }
    // A run the user closes ends when the pump says so, as a program's loop does.
    const std::string closeAfter = Environment("ARDELIX_FAULT_CLOSE_MS");
    // The close comes that long after the device is lost, however long the set-up and the first
    // frames took on a busy machine.
    bool closeArmed = false;
    uint64_t hash = 0;
    int pumpEnded = 0;
    const int lastFrame = mode == kMedia ? kFrames + kRetryFrames : kFrames;
    for (int frame = 1; entered && frame <= lastFrame; ++frame) {
        pumpEnded += PumpFrame() == 0;
        if (pumpEnded && !closeAfter.empty()) break;
        if (mode == k3D) {
            Make3D(scene);
            Draw3D(scene);
        } else if (mode == k2D) {
            Make2D(scene, wavPath);
            Draw2D(scene);
            if (frame == 2 && scene.sound) StartSound(scene.sound);
        } else {
            media.Make();
            media.Draw(frame, frame >= kFrames);
        }
        if (frame == kFrames && mode != kMedia) {
            FlushSpriteBatch();
            PauseComFaults(true);
            hash = FrameHash(ReadBackBuffer());
            PauseComFaults(false);
        }
        PresentFrame();
        if (!closeAfter.empty() && !closeArmed && DeviceLossPending()) {
            CloseWindowAfter(DWORD(std::stoul(closeAfter)));
            closeArmed = true;
        }
        if (mode == kMedia && frame >= kFrames && media.Missing().empty()) break;
    }
    // A loss in the last frame is got over by the frames a program goes on with.
    for (int extra = 0;
         entered && closeAfter.empty() && DeviceLossPending() && extra < kRetryFrames; ++extra) {
        PumpFrame();
        PresentFrame();
    }
    const bool lostAtEnd = DeviceLossPending();
    size_t inputDevices = 0;
    for (const std::string& kind : LiveComObjects())
        inputDevices += kind == "input device";
    if (scene.sound) ReleaseSound(scene.sound);
    media.Release();
    ShutdownDevices();
    const std::vector<std::string> live = LiveComObjects();
    // The report itself is written through the runtime's file calls: nothing fails from here.
    PauseComFaults(true);

    std::ofstream report(reportPath);
    report << "entered " << entered << "\nframe " << hash << "\nretries "
           << scene.retries + media.FailedMakes().size() << "\npumpEnded " << pumpEnded
           << "\nlostAtEnd " << lostAtEnd << "\ninputDevices " << inputDevices << "\n";
    WriteRunRecord(report, live, trace.Lines());
    for (const std::string& made : media.FailedMakes())
        report << "failedMake " << made << "\n";
    if (mode == kMedia)
        for (const std::string& missing : media.Missing())
            report << "missing " << missing << "\n";
}

// ---- The sweeps (run by the test command) ----------------------------------------------------

FaultChild StartChild(const std::string& caseText) {
    return FaultChild("\"" + OwnProgramPath() +
                          "\" --gtest_filter=PlatformFaultChild.ScriptedRun --gtest_brief=1",
                      "", {{"ARDELIX_FAULT_CASE", caseText}});
}

// The cases two at a time (the machine has two cores), reports in the cases' order; network runs
// one at a time, as they share the session port.
std::vector<Report> RunChildren(const std::vector<std::string>& cases) {
    bool network = false;
    for (const std::string& text : cases)
        network = network || text.compare(0, 3, kModePrefix[kNet]) == 0 ||
                  text.compare(0, 3, kModePrefix[kNetJoin]) == 0;
    const size_t kAtOnce = network ? 1 : 2;
    std::vector<Report> reports;
    for (size_t first = 0; first < cases.size(); first += kAtOnce) {
        std::vector<FaultChild> children;
        for (size_t i = first; i < cases.size() && i < first + kAtOnce; ++i)
            children.push_back(StartChild(cases[i]));
        for (FaultChild& child : children)
            reports.push_back(child.Finish(kChildMilliseconds));
    }
    return reports;
}

Report RunChild(const std::string& caseText) {
    return RunChildren({caseText})[0];
}

std::string CaseText(Mode mode, const std::vector<ScheduledFault>& schedule) {
    return kModePrefix[mode] + ScheduleText(schedule);
}

// The calls k to fail among the n a clean run makes: in the full sweep every k up to 64 (64
// evenly spaced beyond, the last always); otherwise the middle one, the first where the test
// command covers it with a run of its own below.
std::vector<uint32_t> SampleCalls(uint32_t n) {
    std::vector<uint32_t> ks;
    if (!FullSweep()) return {(n + 1) / 2};
    const uint32_t step = n <= 64 ? 1 : (n + 63) / 64;
    for (uint32_t k = 1; k <= n; k += step)
        ks.push_back(k);
    if (ks.back() != n) ks.push_back(n);
    return ks;
}

// In the media run the Ogg decoder, linked into the program, seeks through the same fseek and
// ftell entries as the library and gets over a refused seek by reading the file straight
// through: those k are not the library's, whose own are pinned below.
bool SweptIn(const std::string& call, Mode mode) {
    if (mode == kMedia && (call == "fseek" || call == "ftell")) return false;
    return Swept(call);
}

// Every call a schedule may name: the method-table wrappers and the patched imports, or only
// those ARDELIX_FAULT_ONLY lists ("fopen,D3DXLoadMeshFromXA"), for a sweep of a few calls.
std::vector<std::string> InjectableCalls() {
    std::vector<std::string> calls = WrappedCalls();
    for (const std::string& name : PatchedImports())
        calls.push_back(name);
    std::vector<std::string> chosen;
    for (const std::string& call : calls)
        if (ChosenCall(call)) chosen.push_back(call);
    return chosen;
}

// The runs the failures go into: one each, except in the test command's media run, where a
// child takes several seconds (sound graphs, movies) and kMediaFaultsPerRun failures of unrelated
// calls share one; the calls are dealt out in turn so one subsystem's calls land in different
// runs, and the script retries each make until all of them succeeded.
constexpr size_t kMediaFaultsPerRun = 3;

std::vector<std::vector<ScheduledFault>> GroupFaults(Mode mode,
                                                     const std::vector<ScheduledFault>& faults) {
    std::vector<std::vector<ScheduledFault>> schedules;
    if (mode != kMedia || FullSweep()) {
        for (const ScheduledFault& fault : faults)
            schedules.push_back({fault});
        return schedules;
    }
    schedules.resize((faults.size() + kMediaFaultsPerRun - 1) / kMediaFaultsPerRun);
    for (size_t i = 0; i < faults.size(); ++i)
        schedules[i % schedules.size()].push_back(faults[i]);
    return schedules;
}

// The undisturbed run of the mode, made once.
const Report& PlatformFaultsClean(Mode mode) {
    static std::map<int, Report> clean;
    if (!clean.count(mode)) clean[mode] = RunChild(CaseText(mode, {}));
    return clean[mode];
}

class PlatformFaults : public ::testing::TestWithParam<int> {
protected:
    static void SetUpTestSuite() {
        // The parent patches its imports too, so it knows which ones the program has.
        InstallImportFaults();
    }
    static const Report& Clean(Mode mode) { return PlatformFaultsClean(mode); }
};

// Prints the failure branches a sweep's runs went through, one a line.
void PrintTracedSites(const char* sweep, const std::vector<Report>& runs) {
    std::set<std::string> sites;
    for (const Report& run : runs)
        for (const std::string& line : run.traces)
            sites.insert(TracedSite(line));
    std::printf("%s: %zu failure branches traced\n", sweep, sites.size());
    for (const std::string& site : sites)
        std::printf("  %s\n", site.c_str());
}

// The scheduled failure an injected "Call#k" came from.
const ScheduledFault* FaultFor(const std::vector<ScheduledFault>& schedule,
                               const std::string& injected) {
    const std::string call = injected.substr(0, injected.rfind('#'));
    for (const ScheduledFault& fault : schedule)
        if (fault.call == call) return &fault;
    return nullptr;
}

// The library function a trace line names ("... in LoadMovieFile("a.avi")" gives LoadMovieFile).
std::string TracedFunction(const std::string& line) {
    const size_t in = line.rfind(" in ");
    if (in == std::string::npos) return "";
    const size_t open = line.find('(', in);
    return line.substr(in + 4, open == std::string::npos ? std::string::npos : open - in - 4);
}

// Wine's DirectPlay refuses to host or connect, and the library then goes over its own
// transport: the line that says so is in every network run. A name DirectPlay could not be given
// (only its path converts names to wide text) ends that path the same way.
bool DirectPlayRefusal(const std::string& line) {
    return line.find("IDirectPlay8Peer::Host failed") != std::string::npos ||
           line.find("IDirectPlay8Peer::Connect failed") != std::string::npos ||
           line.find("MultiByteToWideChar failed") != std::string::npos;
}

// The media run's makes that return their failure value: the function and subject a trace line
// names, and what the script records when the make returned it (a screenshot by its missing file,
// a stream by what it read, a model by its radius). Not here by design: a sound that cannot be
// loaded is a silent sound, and a model's texture that cannot be loaded leaves it untextured.
struct Make {
    const char* function;
    const char* subject;  // "" for any
    const char* recorded;
};
const Make kMakes[] = {{"LoadMovieFile", "", "LoadMovieFile"},
                       {"LoadImageFile", "", "LoadImageFile"},
                       {"LoadImageFromPack", "", "LoadImageFromPack"},
                       {"LoadMeshModel", "model.x", "LoadMeshModel"},
                       {"LoadHeightTerrain", "", "LoadHeightTerrain"},
                       {"SaveBufferToFile", "", "SaveScreenshotNumbered"},
                       {"OpenFileForWriting", "", "OpenFileForWriting"},
                       {"OpenFileForReading", "", "stream round trip"},
                       {"WriteStream", "", "stream round trip"},
                       {"ReadStream", "", "stream round trip"},
                       {"MakeDirectory", "", "folder round"},
                       {"DuplicateFile", "", "folder round"},
                       {"OpenDirectory", "", "folder round"},
                       {"FileLength", "", "folder round"},
                       {"ChangeDirectory", "", "folder round"},
                       {"CreateTempFile", "", "folder round"},
                       {"EraseFile", "", "folder round"},
                       {"DeleteDirectory", "", "folder round"}};

// Checks one faulted run against the undisturbed one.
void CheckRun(const Report& run, const Report& clean, Mode mode,
              const std::vector<ScheduledFault>& schedule) {
    const std::string caseText = CaseText(mode, schedule);
    SCOPED_TRACE(caseText);
    ASSERT_NE(run.exitCode, -1) << "the run did not end (hang)";
    EXPECT_TRUE(run.ended) << "exit code " << run.exitCode << "\n" << run.text;
    ASSERT_TRUE(run.values.count("lostAtEnd")) << "no report\n" << run.text;
    EXPECT_TRUE(run.live.empty()) << run.live.size() << " COM objects alive after shutdown, first "
                                  << (run.live.empty() ? "" : run.live[0]) << "\n"
                                  << run.text;
    EXPECT_EQ(run.values.at("lostAtEnd"), "0") << "the lost device was never reset\n" << run.text;
    if (run.injected.empty()) return;
    // Every failed platform call leaves its own line, naming the call or its result.
    for (const std::string& injected : run.injected) {
        const ScheduledFault* fault = FaultFor(schedule, injected);
        ASSERT_NE(fault, nullptr) << injected;
        // A lost device is recovered, and the Reset that brings it back is what the trace names.
        if (fault->result == D3DERR_DEVICELOST) continue;
        // Leaving reads what a player still sent before closing its connection, and a refused
        // read there ends that reading as the close does anyway.
        if (fault->call == "recv" && run.values.count("readsBeforeLeave") &&
            std::stoul(injected.substr(injected.rfind('#') + 1)) >
                std::stoul(run.values.at("readsBeforeLeave")))
            continue;
        EXPECT_TRUE(TracesFailure(run.traces, fault->call, fault->result))
            << "no trace line for " << injected << "\n"
            << run.text;
    }
    EXPECT_EQ(run.values.at("entered"), "1") << run.text;
    if (mode == kNet || mode == kNetJoin) {
        // A search, host or join refused (a socket not made, bound, listening or connecting)
        // returned its failure value: the run tried again. A failed read or send drops the partner,
        // as a stream that lost bytes cannot go on; any other failure is got over and the exchange
        // completes.
        bool dropped = false;
        for (const ScheduledFault& fault : schedule)
            dropped = dropped || fault.call == "recv" || fault.call == "send";
        for (const std::string& line : run.traces) {
            const std::string function = TracedFunction(line);
            if ((function == "HostNetSession" || function == "JoinNetSession" ||
                 function == "FindNetSessions") &&
                !DirectPlayRefusal(line)) {
                EXPECT_NE(run.values.at("retries"), "0") << run.text;
            }
        }
        if (!dropped) {
            EXPECT_EQ(run.values.at("seen"), "1") << run.text;
        }
        EXPECT_EQ(run.values.at("alone"), "1") << run.text;
        return;
    }
    // The input devices the undisturbed run had open before shutdown are open again: a device
    // refused once is opened again later.
    EXPECT_EQ(run.values.at("inputDevices"), clean.values.at("inputDevices"))
        << "input devices open before shutdown\n"
        << run.text;
    if (mode != kMedia) {
        EXPECT_EQ(run.values.at("frame"), clean.values.at("frame"))
            << "the last frame differs from the undisturbed run's\n"
            << run.text;
        return;
    }
    // A make whose trace line says it met the failure returned its failure value (the script
    // recorded it), which is what let the script retry it.
    for (const std::string& line : run.traces) {
        const std::string function = TracedFunction(line);
        for (const Make& make : kMakes) {
            const bool subject = *make.subject == '\0' ||
                                 line.find(std::string("(\"") + make.subject) != std::string::npos;
            if (function != make.function || !subject) continue;
            EXPECT_NE(std::find(run.failedMakes.begin(), run.failedMakes.end(), make.recorded),
                      run.failedMakes.end())
                << function << " traced a failure but did not return its failure value\n"
                << run.text;
        }
    }
    // A sound system that never came up stays down: the sounds are the one thing allowed to miss.
    bool soundDown = false;
    for (const ScheduledFault& fault : schedule)
        soundDown = soundDown || fault.call == "DirectSoundCreate";
    std::vector<std::string> missing;
    for (const std::string& what : run.missing)
        if (!(soundDown && (what == "wav" || what == "ogg" || what == "mp3")))
            missing.push_back(what);
    EXPECT_TRUE(missing.empty()) << "not made after retrying: " << missing[0] << "\n" << run.text;
}

TEST_P(PlatformFaults, EveryCallFailsCleanly) {
    const Mode mode = Mode(GetParam());
    const Report& clean = Clean(mode);
    ASSERT_TRUE(clean.ended) << clean.text;
    ASSERT_EQ(clean.values.at("entered"), "1");
    if (mode == kNet || mode == kNetJoin) {
        ASSERT_EQ(clean.values.at("seen"), "1") << clean.text;
    } else if (mode != kMedia) {
        ASSERT_NE(clean.values.at("frame"), "0");
    }
    EXPECT_TRUE(clean.live.empty()) << clean.text;
    for (const std::string& line : clean.traces)
        EXPECT_TRUE((mode == kNet || mode == kNetJoin) && DirectPlayRefusal(line)) << clean.text;
    EXPECT_TRUE(clean.missing.empty()) << clean.text;
    std::printf("%s undisturbed run:", kModeName[mode]);
    for (const auto& [call, count] : clean.calls)
        std::printf(" %s %u,", call.c_str(), count);
    std::printf("\n");

    std::vector<ScheduledFault> faults;
    for (const std::string& call : InjectableCalls()) {
        const auto reached = clean.calls.find(call);
        if (reached == clean.calls.end() || !SweptIn(call, mode)) continue;
        // The test command fails a call in the first mode that reaches it only.
        bool earlier = false;
        for (int m = 0; m < mode && !FullSweep(); ++m)
            earlier = earlier || Clean(Mode(m)).calls.count(call) > 0;
        if (earlier) continue;
        for (const int32_t result : ResultsFor(call))
            for (const uint32_t k : SampleCalls(reached->second))
                faults.push_back({call, k, 1, result});
    }
    const std::vector<std::vector<ScheduledFault>> schedules = GroupFaults(mode, faults);
    std::vector<std::string> cases;
    for (const std::vector<ScheduledFault>& schedule : schedules)
        cases.push_back(CaseText(mode, schedule));
    std::vector<Report> runs = RunChildren(cases);
    // Each scheduled failure happened: the run reached the k-th call.
    const auto expectCame = [](const Report& run, const ScheduledFault& fault) {
        const std::string injected = fault.call + "#" + std::to_string(fault.first);
        EXPECT_NE(std::find(run.injected.begin(), run.injected.end(), injected), run.injected.end())
            << injected << " never came\n"
            << run.text;
    };
    std::vector<std::vector<ScheduledFault>> alone;
    for (size_t i = 0; i < cases.size(); ++i) {
        CheckRun(runs[i], clean, mode, schedules[i]);
        for (const ScheduledFault& fault : schedules[i]) {
            const std::string injected = fault.call + "#" + std::to_string(fault.first);
            const bool came = std::find(runs[i].injected.begin(), runs[i].injected.end(),
                                        injected) != runs[i].injected.end();
            // In a shared run another failure may end a make before it reaches a call (a sound
            // whose graph was never made renders no file): that failure runs again alone.
            if (!came && schedules[i].size() > 1)
                alone.push_back({fault});
            else
                expectCame(runs[i], fault);
        }
    }
    std::vector<std::string> aloneCases;
    for (const std::vector<ScheduledFault>& schedule : alone)
        aloneCases.push_back(CaseText(mode, schedule));
    const std::vector<Report> aloneRuns = RunChildren(aloneCases);
    for (size_t i = 0; i < alone.size(); ++i) {
        CheckRun(aloneRuns[i], clean, mode, alone[i]);
        expectCame(aloneRuns[i], alone[i][0]);
    }
    runs.insert(runs.end(), aloneRuns.begin(), aloneRuns.end());
    std::printf("%s: %zu faulted runs, %zu failures\n", kModeName[mode], runs.size(),
                faults.size());
    PrintTracedSites(kModeName[mode], runs);
}

// A device lost at Present, at a draw and at a texture's creation (in the full sweep also at a
// state change, and with Reset failing once and twice), and Reset failing five times before it
// succeeds: the lost device is reset and the frame after recovery is the undisturbed one.
TEST_P(PlatformFaults, LostDevicesAreResetAndDrawTheSameFrame) {
    const Mode mode = Mode(GetParam());
    if (mode == kNet || mode == kNetJoin) GTEST_SKIP() << "the network runs have no device";
    if (mode == kMedia && !FullSweep()) GTEST_SKIP() << "the media run's losses: scripts/faults";
    const Report& clean = Clean(mode);
    ASSERT_TRUE(clean.ended) << clean.text;
    const char* draw = mode == k2D ? "DrawPrimitiveUP" : "DrawIndexedPrimitive";
    std::vector<std::vector<ScheduledFault>> cases = {
        {{"Present", 2, 1, D3DERR_DEVICELOST}},
        {{"Present", 3, 1, D3DERR_DEVICELOST}, {"Reset", 1, 5, D3DERR_DEVICELOST}},
    };
    if (mode == k2D || FullSweep()) {
        cases.push_back({{draw, 2, 1, D3DERR_DEVICELOST}});
        cases.push_back({{"CreateTexture", 1, 1, D3DERR_DEVICELOST}});
    }
    if (FullSweep()) {
        cases.push_back({{"SetRenderState", 40, 1, D3DERR_DEVICELOST}});
        cases.push_back({{"Present", 2, 1, D3DERR_DEVICELOST}, {"Reset", 1, 2, E_FAIL}});
        cases.push_back({{"Present", 1, 1, D3DERR_DEVICELOST}, {"Reset", 1, 1, E_FAIL}});
    }
    std::vector<std::string> texts;
    for (const std::vector<ScheduledFault>& schedule : cases)
        texts.push_back(CaseText(mode, schedule));
    const std::vector<Report> runs = RunChildren(texts);
    for (size_t i = 0; i < cases.size(); ++i) {
        CheckRun(runs[i], clean, mode, cases[i]);
        // The device went through Reset, the failing ones and the one that succeeded.
        const uint32_t resets = runs[i].calls.count("Reset") ? runs[i].calls.at("Reset") : 0u;
        EXPECT_EQ(resets, cases[i].size() > 1 ? cases[i][1].count + 1 : 1u) << texts[i] << "\n"
                                                                            << runs[i].text;
    }
    PrintTracedSites(mode == k2D ? "2D losses" : mode == k3D ? "3D losses" : "media losses", runs);
}

// Failures the full sweep found mishandled once, each fixed in the library and run here by the
// test command too (its own sample fails other k): the public function returned success after
// its platform call failed, traced nothing, or blamed the file for a failed read. The k are
// those of the media script's calls in order; a change to the script or the loaders may move a
// case to another call, which CheckRun still holds to the same rules.
struct Regression {
    Mode mode;
    ScheduledFault fault;
};
const Regression kRegressions[] = {
    // LoadFontFace kept a font D3DX had refused and returned its handle.
    {k2D, {"D3DXCreateFontA", 2, 1, E_OUTOFMEMORY}},
    // A failed write to a stream left no trace line.
    {kMedia, {"fwrite", 1, 1, int32_t(0x80070005)}},
    // The movie kind check's open, failing, sent a GIF to the AVI reader, which called it no AVI.
    {kMedia, {"fopen", 4, 1, int32_t(0x80070005)}},
    // Failed reads blamed the file: "not an AVI file", "not a GIF", "not a pack", or a silently
    // flat terrain.
    {kMedia, {"fread", 11, 1, int32_t(0x80070005)}},
    {kMedia, {"fread", 14, 1, int32_t(0x80070005)}},
    {kMedia, {"fread", 20, 1, int32_t(0x80070005)}},
    {kMedia, {"fread", 21, 1, int32_t(0x80070005)}},
    // A read or send the platform refused dropped the player without a line (a refused accept,
    // the sweep's own case, did too); a search whose socket could not be made found nothing
    // without a line.
    {kNet, {"recv", 6, 1, WinsockResult("recv")}},
    {kNet, {"send", 3, 1, WinsockResult("send")}},
    {kNetJoin, {"socket", 1, 1, WinsockResult("socket")}},
    // A stream whose length could not be measured was opened anyway and answered its size and
    // end wrongly; a file length that could not be measured was 0 without a line (the media
    // run's fseek 3 to 6 and second ftell are the Ogg decoder's own). A mouse refused at its
    // creation or set-up stayed closed for the whole display mode: the sample's own cases.
    {kMedia, {"fseek", 7, 1, int32_t(0x80070005)}},
    {kMedia, {"fseek", 8, 1, int32_t(0x80070005)}},
    {kMedia, {"ftell", 3, 1, int32_t(0x80070005)}},
    {kMedia, {"ftell", 8, 1, int32_t(0x80070005)}},
    // The screenshot's probe for a free name took a refused look for a free name, and could
    // overwrite a file it could not see.
    {kMedia, {"GetFileAttributesA", 2, 1, int32_t(0x80070005)}},
    // DirectPlay was given an empty player name when the conversion to wide text failed.
    {kNet, {"MultiByteToWideChar", 1, 1, int32_t(0x80070005)}},
};

TEST(PlatformFaultsRegressions, FailuresOnceMishandledFailCleanly) {
    std::vector<std::string> cases;
    for (const Regression& regression : kRegressions)
        cases.push_back(CaseText(regression.mode, {regression.fault}));
    const std::vector<Report> runs = RunChildren(cases);
    for (size_t i = 0; i < cases.size(); ++i) {
        const Regression& regression = kRegressions[i];
        const Report& clean = PlatformFaultsClean(regression.mode);
        CheckRun(runs[i], clean, regression.mode, {regression.fault});
        EXPECT_EQ(runs[i].injected.size(), 1u) << runs[i].text;
    }
}

// Reset failing for ever while the user closes the window: the pump keeps trying, but waiting
// longer between tries (a few tries a second once settled, where a spinning loop makes
// thousands), leaves one trace line for all of them, and the program ends cleanly soon after the
// close with every COM object released.
TEST(PlatformFaultsForever, ResetThatNeverSucceedsStillLetsTheProgramClose) {
    constexpr DWORD kCloseMilliseconds = 1500;
    SetEnvironmentVariableA("ARDELIX_FAULT_CLOSE_MS", std::to_string(kCloseMilliseconds).c_str());
    const std::vector<ScheduledFault> schedule = {{"Present", 2, 1, D3DERR_DEVICELOST},
                                                  {"Reset", 1, 1000000, E_FAIL}};
    const DWORD start = GetTickCount();
    const Report run = RunChild(CaseText(k2D, schedule));
    const DWORD elapsed = GetTickCount() - start;
    SetEnvironmentVariableA("ARDELIX_FAULT_CLOSE_MS", nullptr);
    ASSERT_NE(run.exitCode, -1) << "the run did not end (hang)";
    EXPECT_TRUE(run.ended) << run.text;
    EXPECT_LT(elapsed, 20000u) << run.text;
    ASSERT_TRUE(run.values.count("pumpEnded")) << run.text;
    EXPECT_EQ(run.values.at("pumpEnded"), "1") << run.text;
    EXPECT_EQ(run.values.at("lostAtEnd"), "1") << "the device cannot have been reset\n" << run.text;
    EXPECT_TRUE(run.live.empty()) << run.text;
    const uint32_t resets = run.calls.count("Reset") ? run.calls.at("Reset") : 0u;
    EXPECT_GE(resets, 3u) << run.text;
    EXPECT_LE(resets, 40u) << "Reset retried without waiting\n" << run.text;
    size_t resetLines = 0;
    for (const std::string& line : run.traces)
        resetLines += line.find("Reset failed") != std::string::npos;
    EXPECT_EQ(resetLines, 1u) << run.text;
    std::printf("a never-succeeding Reset: %u tries before the close, run ended in %lu ms\n",
                resets, static_cast<unsigned long>(elapsed));
}

INSTANTIATE_TEST_SUITE_P(Modes, PlatformFaults, ::testing::Values(k2D, k3D, kMedia, kNet, kNetJoin),
                         [](const ::testing::TestParamInfo<int>& mode) {
                             return std::string("Mode") + (mode.param == kNetJoin ? "NetJoin"
                                                           : mode.param == kNet   ? "Net"
                                                           : mode.param == kMedia ? "Media"
                                                           : mode.param == k3D    ? "3D"
                                                                                  : "2D");
                         });

}  // namespace
