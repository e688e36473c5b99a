// Movies on the real platform under Wine: AVIs made by ffmpeg (msvideo1, cinepak) decoded by
// Video for Windows and a GIF made by Pillow, paced by a clock the test sets, drawn upright and
// read back from the device; plus failed loads and the trace line each leaves, file deletion,
// handles that name no movie and the shutdown that closes every movie when a display mode is
// entered.
#include <windows.h>

#include <cstdlib>
#include <string>

#include "ardelix/movies.h"
#include "support/image_device_fixture.h"
#include "media/gif_decoder.h"
#include "media/movie_list.h"
#include "support/trace_capture.h"

namespace {

// Takes movies through load, advance, draw and release, and judges them by what the calls return
// and by pixels read back from the screen. The Movies fixture installs FakeClock, which returns
// this variable, so a test sets the time of an advance by writing it, mostly through AdvanceAt.
// The variable outlives a test, so SetUp puts it back to 1000. A movie's handle is also the handle
// of its image, which is why image functions are used to ask for its size and to see whether it is
// gone.
uint32_t fakeNow = 1000;
uint32_t FakeClock() {
    return fakeNow;
}

// The fixture folder made by make_movie_fixtures.py, as a Windows path.
std::string Fixture(const char* name) {
    const char* folder = std::getenv("ARDELIX_MOVIE_FIXTURES");
    std::string path = std::string(folder ? folder : ".") + "/" + name;
    // Under Wine, drive Z: stands for the Unix root, so /a/b becomes Z:/a/b. A relative path is
    // left as it is.
    return path[0] == '/' ? "Z:" + path : path;
}

// A copy of a fixture in the temporary folder, for tests that let a movie delete its file.
std::string TempCopy(const char* name) {
    char base[MAX_PATH] = {};
    GetTempPathA(MAX_PATH, base);
    // The process id keeps test runs that share the folder apart. GetTempPathA ends its result
    // with a backslash, so no separator is added.
    const std::string path =
        std::string(base) + "ardelix_movie_" + std::to_string(GetCurrentProcessId()) + "_" + name;
    // FALSE lets the copy replace a file left by an earlier run.
    CopyFileA(Fixture(name).c_str(), path.c_str(), FALSE);
    return path;
}

bool FileExists(const std::string& path) {
    return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// Counts by walking the image list, so a test can compare before and after and notice an image
// left behind.
int LiveImages() {
    int live = 0;
    Images()->images.ForEach([&](int32_t, const ImageRecord&) { ++live; });
    return live;
}

// Shift 16 gives red, 8 green and 0 blue; the cast drops the bits above.
uint8_t Channel(uint32_t rgb, int shift) {
    return uint8_t(rgb >> shift);
}

class Movies : public ImageDevice {
protected:
    void SetUp() override {
        ImageDevice::SetUp();
        SetMovieClock(FakeClock);
        fakeNow = 1000;
    }
    void TearDown() override {
        // Runs even when a failed ASSERT ended the test early, so its movies do not carry over
        // into the next one.
        ReleaseAllMovies();
        SetMovieClock(nullptr);
    }

    // Advances at the given clock value and draws the picture at the top-left of the screen.
    static bool AdvanceAt(int32_t movie, uint32_t now) {
        // The time must be set before the advance, which reads the clock. The screen is then
        // cleared to black, so that leftovers of an earlier drawing cannot pass for the picture.
        fakeNow = now;
        const bool result = AdvanceMovie(movie);
        ClearTo(0xFF000000);
        DrawMoviePicture(movie, 0, 0);
        return result;
    }
};

// Movies is already a gtest fixture, so only the parameter interface is added to it.
class AviMovies : public Movies, public ::testing::WithParamInterface<const char*> {};

TEST_P(AviMovies, ThreeFramesOfHundredMillisecondsShownUprightAndLooping) {
    const int32_t movie = LoadMovieFile(Fixture(GetParam()).c_str(), false);
    ASSERT_NE(movie, 0);
    EXPECT_EQ(GetImageWidth(movie), 256);
    EXPECT_EQ(GetImageHeight(movie), 256);
    // Each advance shows the frame the previous one computed.
    const struct {
        uint32_t at;
        bool result;
        int32_t nextFrame;
        int shownFrame;
    } steps[] = {{1000, true, 0, 0}, {1050, true, 0, 0},  {1100, true, 1, 0}, {1200, true, 2, 1},
                 {1299, true, 2, 2}, {1649, false, 0, 2}, {1660, true, 0, 0}, {1760, true, 1, 0}};
    // The first advance, at 1000, starts the clock. At 1100 the movie has played 100 ms and frame
    // 1 is computed, but frame 0 is still the one shown; 1200 shows frame 1. The advance at 1649
    // is past the end and returns false, and by 1660 the result is true again.
    for (const auto& s : steps) {
        EXPECT_EQ(AdvanceAt(movie, s.at), s.result) << s.at;
        EXPECT_EQ(MovieFrameIndex(movie), s.nextFrame) << s.at;
        const BackBufferPixels screen = ReadBackBuffer();
        // Both points are in the middle column, 30 rows from the top and from the bottom, so a
        // picture drawn upside down would swap red and blue.
        const uint32_t top = screen.At(128, 30), bottom = screen.At(128, 226);
        EXPECT_GT(Channel(top, 16), 200) << "red on top at " << s.at << ": " << std::hex << top;
        EXPECT_LT(Channel(top, 0), 60) << s.at;
        EXPECT_GT(Channel(bottom, 0), 200) << "blue below at " << s.at;
        EXPECT_LT(Channel(bottom, 16), 60) << s.at;
        // Green tells the frames apart: 0, 120 and 240. The tolerance of 40 leaves room for lossy
        // codecs without letting two neighbouring frames overlap.
        EXPECT_NEAR(Channel(top, 8), 120 * s.shownFrame, 40) << "frame shown at " << s.at;
        EXPECT_EQ(screen.At(300, 30), 0u) << "the picture is 256 pixels wide";
    }
}

INSTANTIATE_TEST_SUITE_P(Codecs, AviMovies, ::testing::Values("msvideo1.avi", "cinepak.avi"));

TEST_F(Movies, GifFramesLandPixelForPixelOnAnOddSizedCanvas) {
    const std::string path = Fixture("frames.gif");
    // The decoder gives the expected pixels, so this test is about pacing, upload and drawing, not
    // about decoding.
    GifDecoder expected;
    ASSERT_TRUE(expected.Load(path.c_str()));
    ASSERT_EQ(expected.FrameCount(), 3);
    const int32_t movie = LoadMovieFile(path.c_str(), false);
    ASSERT_NE(movie, 0);
    EXPECT_EQ(GetImageWidth(movie), 37);
    EXPECT_EQ(GetImageHeight(movie), 23);
    const uint32_t times[] = {1000, 1100, 1200, 1299};  // frames 0, 0, 1, 2 shown
    const int shown[] = {0, 0, 1, 2};
    for (int i = 0; i < 4; ++i) {
        AdvanceAt(movie, times[i]);
        const BackBufferPixels screen = ReadBackBuffer();
        const uint32_t* pixels = expected.FramePixels(shown[i]);
        int wrong = 0;
        for (int y = 0; y < 23; ++y) {
            for (int x = 0; x < 37; ++x) {
                // The decoder's rows start at the bottom, so screen row 0 is row 22 of the block.
                // Alpha is masked off because the values read from the screen come without it.
                const uint32_t want = pixels[size_t(22 - y) * 37 + x] & 0xFFFFFF;
                if (screen.At(x, y) != want && ++wrong <= 3)
                    ADD_FAILURE() << "frame " << shown[i] << " at " << x << "," << y;
            }
        }
        EXPECT_EQ(wrong, 0);
        // Column 37 and row 23 are the first outside the picture and must still have the colour of
        // the clear.
        EXPECT_EQ(screen.At(37, 0), 0u);
        EXPECT_EQ(screen.At(0, 23), 0u);
    }
    EXPECT_FALSE(AdvanceAt(movie, 1400)) << "past the third frame of 100 ms";
}

TEST_F(Movies, TwoMoviesFromOneFileAreIndependent) {
    const std::string path = Fixture("msvideo1.avi");
    const int32_t a = LoadMovieFile(path.c_str(), false);
    const int32_t b = LoadMovieFile(path.c_str(), false);
    ASSERT_NE(a, 0);
    ASSERT_NE(b, 0);
    EXPECT_NE(a, b);
    AdvanceAt(a, 1000);
    AdvanceAt(a, 1150);
    EXPECT_EQ(MovieFrameIndex(a), 1);
    EXPECT_EQ(MovieFrameIndex(b), 0);
    // The clock of b starts at its own first advance and not at the load, so at 1420 it has played
    // 220 ms and is at frame 2.
    AdvanceAt(b, 1200);
    ReleaseMovie(a);
    EXPECT_EQ(LookupImage(a), nullptr) << "the movie's image goes with it";
    EXPECT_FALSE(AdvanceMovie(a));
    EXPECT_TRUE(AdvanceAt(b, 1420));
    EXPECT_EQ(MovieFrameIndex(b), 2);
    // Both movies came from the same file, so this shows that releasing a took nothing away that b
    // needs.
    EXPECT_GT(Channel(ReadBackBuffer().At(128, 30), 16), 200) << "b still draws";
}

TEST_F(Movies, LongPauseRestartsTheMovie) {
    const int32_t movie = LoadMovieFile(Fixture("cinepak.avi").c_str(), false);
    ASSERT_NE(movie, 0);
    AdvanceAt(movie, 1000);
    EXPECT_FALSE(AdvanceAt(movie, 60000));
    // Only the advance after the pause returns false. If the 59 seconds were worked off one pass
    // at a time, these two would return false as well.
    EXPECT_TRUE(AdvanceAt(movie, 60016));
    EXPECT_TRUE(AdvanceAt(movie, 60032));
}

TEST_F(Movies, FailedLoadsLeaveNoMovieAndNoImage) {
    const std::string garbage = TempCopy("frames.gif") + ".bad";
    const std::string gifHead = garbage + ".gif";
    // The bytes are written up to their terminating zero. The GIF gets 7, the signature and a
    // single byte of the screen.
    for (const auto& [path, bytes] :
         {std::pair<std::string, const char*>{garbage, "RIFF....AVI "}, {gifHead, "GIF89a\x05"}}) {
        HANDLE file =
            CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        DWORD written = 0;
        WriteFile(file, bytes, DWORD(strlen(bytes)), &written, nullptr);
        CloseHandle(file);
    }
    // Counted just before the loads, so any image that a failed load leaves behind shows up as a
    // difference.
    const int before = LiveImages();
    EXPECT_EQ(LoadMovieFile(garbage.c_str(), false), 0);
    EXPECT_EQ(LoadMovieFile(gifHead.c_str(), false), 0) << "a GIF without its screen descriptor";
    EXPECT_EQ(LoadMovieFile("Z:/no/such/movie.avi", false), 0);
    EXPECT_EQ(LoadMovieFile("", false), 0);
    EXPECT_EQ(LiveImages(), before);
    EXPECT_FALSE(AdvanceMovie(0)) << "no failed movie answers to handle 0";
    EXPECT_EQ(MovieFrameIndex(0), 0);
    // A file handed over with the load is deleted even when it cannot be played.
    EXPECT_TRUE(FileExists(garbage));
    // The same file was loaded with false above and stayed in place; true is what deletes it.
    EXPECT_EQ(LoadMovieFile(garbage.c_str(), true), 0);
    EXPECT_FALSE(FileExists(garbage));
    EXPECT_EQ(LoadMovieFromTempFile(gifHead.c_str()), 0);
    EXPECT_FALSE(FileExists(gifHead));
    // Takes the four characters of .bad off again to get the name of the copy made by TempCopy,
    // which no load has touched.
    DeleteFileA(garbage.substr(0, garbage.size() - 4).c_str());
}

void WriteFileText(const std::string& path, const std::string& bytes) {
    HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    DWORD written = 0;
    WriteFile(file, bytes.data(), DWORD(bytes.size()), &written, nullptr);
    CloseHandle(file);
}

TEST_F(Movies, EveryFailedLoadLeavesOneTraceLineNamingTheFile) {
    const std::string base = TempCopy("frames.gif");
    const std::string notAvi = base + ".txt", noScreen = base + ".cut.gif",
                      missing = base + ".gone.avi", handed = base + ".handed";
    WriteFileText(notAvi, "These are not the bytes of a movie.");
    WriteFileText(noScreen, "GIF89a\x05");
    WriteFileText(handed, "RIFF....AVI ");
    TraceCapture trace;
    const struct {
        std::string path;
        // Chooses the load function, and with it the name expected in the trace line.
        bool fromPack;
        const char* reason;
    } cases[] = {
        {notAvi, false, "not an AVI file whose header lists lie inside it"},
        {noScreen, false, "not a GIF87a or GIF89a file with a logical screen"},
        {missing, false, "fopen failed ERROR_FILE_NOT_FOUND"},
        {handed, true, "not an AVI file"},
    };
    for (const auto& c : cases) {
        // Cleared for each case, so the count of one below covers a single load.
        trace.ClearLines();
        EXPECT_EQ(c.fromPack ? LoadMovieFromTempFile(c.path.c_str())
                             : LoadMovieFile(c.path.c_str(), false),
                  0);
        const std::vector<std::string> lines = trace.Lines();
        ASSERT_EQ(lines.size(), 1u) << c.path;
        EXPECT_NE(lines[0].find(c.reason), std::string::npos) << lines[0];
        // The trace names LoadMovieFromPack although the function called is LoadMovieFromTempFile.
        // Anyone searching a trace has to look for that name.
        const std::string function = c.fromPack ? "LoadMovieFromPack" : "LoadMovieFile";
        EXPECT_NE(lines[0].find(" in " + function + "(\"" + c.path + "\")"), std::string::npos)
            << lines[0];
    }
    trace.ClearLines();
    const int32_t movie = LoadMovieFile(Fixture("cinepak.avi").c_str(), false);
    ASSERT_NE(movie, 0);
    AdvanceAt(movie, 1000);
    AdvanceAt(movie, 1150);
    // The message is evaluated only when the check fails, so front() is not called on an empty
    // list.
    EXPECT_TRUE(trace.Lines().empty()) << "a good movie leaves no line: " << trace.Lines().front();
    // The handed file was deleted by its load and the missing one never existed, so three are left
    // to remove.
    for (const std::string& path : {base, notAvi, noScreen})
        DeleteFileA(path.c_str());
}

TEST_F(Movies, FilesAskedForAreDeletedWhenTheMovieIsReleased) {
    for (const char* name : {"msvideo1.avi", "frames.gif"}) {
        // Two copies of the fixture: one is loaded as an ordinary file and must stay, the other is
        // handed over and must go.
        const std::string kept = TempCopy(name), handed = kept + ".tmp";
        CopyFileA(kept.c_str(), handed.c_str(), FALSE);
        const int32_t a = LoadMovieFile(kept.c_str(), false);
        const int32_t b = LoadMovieFromTempFile(handed.c_str());
        ASSERT_NE(a, 0);
        ASSERT_NE(b, 0);
        EXPECT_TRUE(AdvanceAt(b, 1000));
        EXPECT_TRUE(FileExists(handed)) << name << ": deleted only on release";
        ReleaseMovie(b);
        EXPECT_FALSE(FileExists(handed)) << name;
        // This closes the ordinary movie too, and its file must survive the common release as
        // well.
        ReleaseAllMovies();
        EXPECT_EQ(LookupImage(a), nullptr);
        EXPECT_TRUE(FileExists(kept)) << name;
        DeleteFileA(kept.c_str());
    }
}

TEST_F(Movies, HandlesThatNameNoMovie) {
    const int32_t plain = CreateImageFrames(8, 8, 1);
    const int32_t movie = LoadMovieFile(Fixture("frames.gif").c_str(), false);
    ASSERT_NE(movie, 0);
    // Zero, a negative value, an image that is no movie, a number not handed out here and the
    // smallest int32_t, which cannot be negated.
    for (int32_t handle : {0, -1, plain, 12345, INT32_MIN}) {
        EXPECT_FALSE(AdvanceMovie(handle)) << handle;
        EXPECT_EQ(MovieFrameIndex(handle), 0) << handle;
        // Neither this call nor the drawing returns anything to check, so the test is that they do
        // no harm: the image and the real movie are looked at afterwards.
        ReleaseMovie(handle);
        DrawMoviePicture(handle, 0, 0);
    }
    EXPECT_NE(LookupImage(plain), nullptr) << "releasing a plain image's handle leaves it alone";
    EXPECT_TRUE(AdvanceMovie(movie));
    ReleaseMovie(movie);
    // The second release finds no movie under the handle and has to be harmless.
    ReleaseMovie(movie);
    EXPECT_FALSE(AdvanceMovie(movie));
    DeleteImage(plain);
}

TEST_F(Movies, EnteringADisplayModeClosesEveryMovie) {
    const std::string handed = TempCopy("cinepak.avi");
    const int32_t avi = LoadMovieFromTempFile(handed.c_str());
    const int32_t gif = LoadMovieFile(Fixture("frames.gif").c_str(), false);
    ASSERT_NE(avi, 0);
    ASSERT_NE(gif, 0);
    EXPECT_TRUE(AdvanceMovie(avi));
    EnterModeAgain();  // shuts the previous mode down first
    EXPECT_FALSE(FileExists(handed)) << "the AVI movie was closed and its file deleted";
    EXPECT_FALSE(AdvanceMovie(avi));
    EXPECT_FALSE(AdvanceMovie(gif));
    // New images reuse the handles; they are no movies.
    const int32_t plain = CreateImageFrames(8, 8, 1);
    // Numbering starts at 1 again, so an old movie handle can now name a plain image. AdvanceMovie
    // must refuse it, which it could not if the movie list had kept its entries.
    EXPECT_EQ(plain, 1);
    EXPECT_FALSE(AdvanceMovie(plain));
    DeleteImage(plain);
}

}  // namespace
