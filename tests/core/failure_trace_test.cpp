// The failure trace: the line's shape with and without a subject, result names and the Win32
// conversion, the burst limit with its suppressed count, the cap on remembered sites, and many
// threads tracing at once. The clock is a test's own, so no test waits out a burst window.
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "core/failure_trace.h"
#include "core/result_names.h"

namespace {

// The fake time in milliseconds. It is atomic because tracing threads may read it through
// FakeClock at the same time.
std::atomic<int64_t> fakeNow{0};
// Guards captured, which the handler fills from whichever thread is tracing. Tests clear the
// vector without it, at points where no other thread is running.
std::mutex capturedLock;
std::vector<std::string> captured;

int64_t FakeClock() {
    return fakeNow.load();
}

// Stores a copy of the line, so a test can read it after the pointer passed to the handler has
// gone.
void Capture(const char* line) {
    std::lock_guard<std::mutex> guard(capturedLock);
    captured.emplace_back(line);
}

// The handler, the clock and the remembered sites are shared by the whole process, so the fixture
// sets them up before each test and undoes them afterwards. A site left over from an earlier test
// could otherwise hold back a line that this one expects.
class FailureTrace : public ::testing::Test {
protected:
    void SetUp() override {
        fakeNow = 1000;
        captured.clear();
        ForgetTraceSites();
        SetTraceClock(FakeClock);
        SetTraceHandler(Capture);
    }
    void TearDown() override {
        SetTraceHandler(nullptr);
        SetTraceClock(nullptr);
        ForgetTraceSites();
    }
    // Returns a copy made under the lock, so callers can inspect it without holding the lock
    // themselves.
    static std::vector<std::string> Lines() {
        std::lock_guard<std::mutex> guard(capturedLock);
        return captured;
    }
};

TEST_F(FailureTrace, LinesNameTheCallResultFunctionAndSubject) {
    struct Case {
        const char* call;
        // Unsigned, so that codes with the top bit set can be written as plain hex in the table;
        // the call below casts them to the signed type.
        uint32_t result;
        const char* function;
        std::string subject;
        const char* expected;
    };
    // The cases fix how a subject is printed: text goes in quotes, whole numbers such as 3 and -1
    // go without, an empty subject leaves empty parentheses, and a line break becomes '?' so that
    // the trace stays on one line. A code with no known name appears as hex alone.
    const Case cases[] = {
        {"CreateTexture", 0x8876017C, "LoadImage", "hero.png",
         "ardelix: CreateTexture failed D3DERR_OUTOFVIDEOMEMORY (0x8876017C, out of video memory) "
         "in LoadImage(\"hero.png\")"},
        {"CreateDevice", 0x8876086C, "CreateGraphicsDevice", "",
         "ardelix: CreateDevice failed D3DERR_INVALIDCALL (0x8876086C, invalid call) in "
         "CreateGraphicsDevice()"},
        {"Frobnicate", 0x80041234, "FreeImage", "3",
         "ardelix: Frobnicate failed 0x80041234 in FreeImage(3)"},
        {"bind", 0x80072740, "HostNetSession", "2701",
         "ardelix: bind failed WSAEADDRINUSE (0x80072740, address already in use) in "
         "HostNetSession(2701)"},
        {"Seek", 0x80004005, "SeekStream", "-1",
         "ardelix: Seek failed E_FAIL (0x80004005, unspecified failure) in SeekStream(-1)"},
        {"RenderFile", 0x80040218, "LoadSound", "a\nb.mp3",
         "ardelix: RenderFile failed VFW_E_CANNOT_RENDER (0x80040218, no combination of filters "
         "can render the stream) in LoadSound(\"a?b.mp3\")"},
    };
    for (const Case& c : cases) {
        captured.clear();
        TraceFailedCall(c.call, static_cast<int32_t>(c.result), c.function, c.subject);
        // Stops the test here if nothing was written, because the next line reads element 0. No
        // case is held back by a burst, since each one is a different site.
        ASSERT_EQ(Lines().size(), 1u) << c.expected;
        EXPECT_EQ(Lines()[0], c.expected);
    }

    captured.clear();
    // Without a result code the line has neither "failed" nor a hex number, and the subject may be
    // left out.
    TraceFailure("not a picture", "LoadImage", "bad.png");
    TraceFailure("no sound device", "StartSoundSystem");
    EXPECT_EQ(Lines(),
              (std::vector<std::string>{"ardelix: not a picture in LoadImage(\"bad.png\")",
                                        "ardelix: no sound device in StartSoundSystem()"}));
}

TEST_F(FailureTrace, OverlongSubjectsAreCutAndMarked) {
    const std::string path(1000, 'x');
    TraceFailure("cannot open", "OpenToRead", path);
    ASSERT_EQ(Lines().size(), 1u);
    // Of the 1000 characters 260 are kept, and the dots that mark the cut stand inside the quotes.
    const std::string expected =
        "ardelix: cannot open in OpenToRead(\"" + std::string(260, 'x') + "...\")";
    EXPECT_EQ(Lines()[0], expected);
}

TEST(ResultDescription, KnownCodesGiveNameHexAndMeaningOthersHexAlone) {
    EXPECT_EQ(DescribeResult(static_cast<int32_t>(0x88760868)),
              "D3DERR_DEVICELOST (0x88760868, the device is lost)");
    EXPECT_EQ(DescribeResult(static_cast<int32_t>(0x88780078)),
              "DSERR_NODRIVER (0x88780078, no sound driver)");
    EXPECT_EQ(DescribeResult(ResultFromWin32(2)),
              "ERROR_FILE_NOT_FOUND (0x80070002, file not found)");
    // 10061 is 0x274D, which becomes the low half of 0x8007274D; the table is then searched with
    // the converted code.
    EXPECT_EQ(DescribeResult(ResultFromWin32(10061)),
              "WSAECONNREFUSED (0x8007274D, connection refused)");
    EXPECT_EQ(DescribeResult(static_cast<int32_t>(0x80158150)),
              "DPNERR_CONNECTING (0x80158150, a connect is already under way)");
    EXPECT_EQ(DescribeResult(static_cast<int32_t>(0x8004406F)),
              "AVIERR_FILEOPEN (0x8004406F, file cannot be opened)");
    EXPECT_EQ(DescribeResult(static_cast<int32_t>(0xDEADBEEF)), "0xDEADBEEF");
    // Zero and small positive results have no table entry, so they print as eight hex digits
    // without a name.
    EXPECT_EQ(DescribeResult(0), "0x00000000");
    EXPECT_EQ(DescribeResult(1), "0x00000001");
}

TEST(ResultDescription, Win32NumbersTakeTheWin32Facility) {
    // Zero means success and has to stay zero; adding the facility bits would turn it into the
    // failure code 0x80070000.
    EXPECT_EQ(ResultFromWin32(0), 0);
    EXPECT_EQ(static_cast<uint32_t>(ResultFromWin32(2)), 0x80070002u);      // ERROR_FILE_NOT_FOUND
    EXPECT_EQ(static_cast<uint32_t>(ResultFromWin32(183)), 0x800700B7u);    // ERROR_ALREADY_EXISTS
    EXPECT_EQ(static_cast<uint32_t>(ResultFromWin32(10048)), 0x80072740u);  // WSAEADDRINUSE
    // Only the low 16 bits survive, as HRESULT_FROM_WIN32 does it.
    EXPECT_EQ(static_cast<uint32_t>(ResultFromWin32(0x12345)), 0x80072345u);
    // A number that is already a failure code passes unchanged.
    EXPECT_EQ(static_cast<uint32_t>(ResultFromWin32(0x80004005u)), 0x80004005u);
}

TEST(ResultDescription, TableEntriesAreDistinctFailureCodes) {
    std::set<uint32_t> codes;
    std::set<std::string> names;
    for (const ResultName& entry : kResultNames) {
        // The top bit is what marks an HRESULT as a failure.
        EXPECT_NE(entry.code & 0x80000000u, 0u) << entry.name << " is not a failure code";
        // insert reports false in second when the value is already in the set. Two entries with
        // one code would leave it unclear which name a lookup should give.
        EXPECT_TRUE(codes.insert(entry.code).second) << entry.name << " repeats a code";
        EXPECT_TRUE(names.insert(entry.name).second) << entry.name << " appears twice";
        EXPECT_NE(std::string(entry.meaning), "") << entry.name;
    }
}

TEST_F(FailureTrace, ASiteTracesOncePerBurstThenSaysHowManyWereSuppressed) {
    // The clock stands still here, so the first call is written and the other nine are counted as
    // suppressed.
    for (int i = 0; i < 10; ++i)
        TraceFailedCall("Reset", 0x88760868, "PumpFrame");
    // One millisecond before the window ends the call is still held back, which brings the count
    // to ten.
    fakeNow += kTraceBurstMilliseconds - 1;
    TraceFailedCall("Reset", 0x88760868, "PumpFrame");
    ASSERT_EQ(Lines().size(), 1u);
    EXPECT_EQ(Lines()[0].find("suppressed"), std::string::npos);

    fakeNow += 1;  // the window is over: the next one is written, with the count since the last
    TraceFailedCall("Reset", 0x88760868, "PumpFrame");
    ASSERT_EQ(Lines().size(), 2u);
    EXPECT_EQ(Lines()[1],
              "ardelix: Reset failed D3DERR_DEVICELOST (0x88760868, the device is lost) in "
              "PumpFrame() (10 more suppressed)");

    // A new window starts with that line; its count starts from zero.
    TraceFailedCall("Reset", 0x88760868, "PumpFrame");
    // One call has been held back since the second line, so the third line reports 1. Nothing is
    // held back between the third and the fourth, so the fourth has no count.
    fakeNow += kTraceBurstMilliseconds;
    TraceFailedCall("Reset", 0x88760868, "PumpFrame");
    fakeNow += kTraceBurstMilliseconds;
    TraceFailedCall("Reset", 0x88760868, "PumpFrame");
    ASSERT_EQ(Lines().size(), 4u);
    EXPECT_NE(Lines()[2].find("(1 more suppressed)"), std::string::npos) << Lines()[2];
    EXPECT_EQ(Lines()[3].find("suppressed"), std::string::npos) << Lines()[3];
}

// A site is the call, result, function and subject taken together. The calls marked below change
// one part of the first, and the last has no result at all, so all six are written.
TEST_F(FailureTrace, EachPartOfTheSiteMakesItsOwnBurst) {
    TraceFailedCall("CreateTexture", 1, "LoadImage", "a.png");
    TraceFailedCall("CreateTexture", 1, "LoadImage", "b.png");          // subject
    TraceFailedCall("CreateTexture", 2, "LoadImage", "a.png");          // result
    TraceFailedCall("CreateTexture", 1, "LoadAnimatedImage", "a.png");  // function
    TraceFailedCall("LockRect", 1, "LoadImage", "a.png");               // call
    TraceFailure("CreateTexture", "LoadImage", "a.png");                // no result at all
    EXPECT_EQ(Lines().size(), 6u);
    // The clock has not moved, so repeating two of the sites adds no line; that includes the one
    // without a result.
    TraceFailedCall("CreateTexture", 1, "LoadImage", "a.png");
    TraceFailure("CreateTexture", "LoadImage", "a.png");
    EXPECT_EQ(Lines().size(), 6u);
}

TEST_F(FailureTrace, RememberedSitesAreCappedAndTheOldestGoesFirst) {
    // The loop runs one step past the cap, so the last new site pushes out file0. Moving the clock
    // by 1 each time gives the sites different ages, which makes the oldest one definite.
    for (size_t i = 0; i <= kTraceSiteCap; ++i) {
        TraceFailure("missing", "LoadImage", "file" + std::to_string(i));
        fakeNow += 1;
    }
    EXPECT_EQ(RememberedTraceSites(), kTraceSiteCap);
    EXPECT_EQ(Lines().size(), kTraceSiteCap + 1);
    // Still inside every window: the newest site is held back, the forgotten oldest one is not.
    TraceFailure("missing", "LoadImage", "file" + std::to_string(kTraceSiteCap));
    EXPECT_EQ(Lines().size(), kTraceSiteCap + 1);
    // Since file0 was forgotten, it counts as a new site and is written at once. It takes the
    // place of another, so the number remembered stays at the cap.
    TraceFailure("missing", "LoadImage", "file0");
    EXPECT_EQ(Lines().size(), kTraceSiteCap + 2);
    EXPECT_EQ(RememberedTraceSites(), kTraceSiteCap);
}

// All threads share the "send" site, while each has its own "peer gone" site because the thread
// number is the subject. With the clock standing still, that gives 1 + 8 lines.
TEST_F(FailureTrace, ThreadsTracingAtOnceLoseNoCountAndNoLine) {
    constexpr int kThreads = 8;
    constexpr int kCallsEach = 500;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([t] {
            for (int i = 0; i < kCallsEach; ++i) {
                TraceFailedCall("send", 0x80072746, "SendNetMessage");
                TraceFailure("peer gone", "UpdateNetwork", std::to_string(t));
            }
        });
    }
    // Every call has to be finished before the lines are counted and the clock is moved on.
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(Lines().size(), 1u + kThreads);

    fakeNow += kTraceBurstMilliseconds;
    TraceFailedCall("send", 0x80072746, "SendNetMessage");
    ASSERT_EQ(Lines().size(), 2u + kThreads);
    // The threads made 8 * 500 = 4000 "send" calls and one was written, so the next line must
    // report 3999. A lower number would mean that an update was lost between threads.
    EXPECT_NE(
        Lines().back().find("(" + std::to_string(kThreads * kCallsEach - 1) + " more suppressed)"),
        std::string::npos)
        << Lines().back();
}

// Its own trace calls it a second time. That nested call captures its line and traces again, but
// now the site is inside its burst and is held back, which ends the recursion.
void TracingHandler(const char* line) {
    Capture(line);
    // A handler may itself fail and trace; the trace must not hold its lock while calling out.
    TraceFailure("handler traced", "TracingHandler");
}

TEST_F(FailureTrace, AHandlerMayTraceItself) {
    SetTraceHandler(TracingHandler);
    TraceFailure("first", "Test");
    // The outer line comes first because the handler captures it before tracing its own.
    EXPECT_EQ(Lines(), (std::vector<std::string>{"ardelix: first in Test()",
                                                 "ardelix: handler traced in TracingHandler()"}));
}

// With no handler set, a trace must simply return, and the getter must report null.
TEST_F(FailureTrace, WithoutAHandlerNothingIsCalled) {
    SetTraceHandler(nullptr);
    TraceFailure("unheard", "Test");
    EXPECT_TRUE(Lines().empty());
    EXPECT_EQ(CurrentTraceHandler(), nullptr);
}

}  // namespace
