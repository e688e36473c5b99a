// The media and files run of the fault sweeps: sounds (WAV, Ogg, MP3), movies (GIF, AVI), a
// picture file, a file stream written and read back, a screenshot, a mounted pack, an .X model,
// a height terrain and a round of folder work (make, copy into, list, enter, delete), each made
// through the public API and retried when it fails.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Writes the run's files into the working folder and copies the sound and movie fixtures there
// (from ARDELIX_SOUND_FIXTURES and ARDELIX_MOVIE_FIXTURES). False with *why when one is missing.
bool PrepareMediaFiles(std::string* why);

class MediaScript {
public:
    // Makes what is not made yet; each public function that returns its failure value is
    // recorded by name and tried again on the next call.
    void Make();
    // Draws the frame's movies, model and terrain, starts the sounds on the second frame, turns
    // them (volume, pan, pitch, pause and go on, asks whether they play) on the third, and takes
    // the screenshot when asked (after drawing, before Present).
    void Draw(int frame, bool screenshot);
    // What is still not made (empty when the run got everything).
    std::vector<std::string> Missing() const;
    // The public functions that returned their failure value, in order ("LoadMovieFile", ...).
    const std::vector<std::string>& FailedMakes() const { return failedMakes; }
    // Halts and lets go the sounds, movies and pack (the rest goes with ShutdownDevices).
    void Release();

private:
    void Record(const char* function) { failedMakes.push_back(function); }
    // One round of folder work from a clean start; true when every step gave what it should.
    bool FolderRound();

    int32_t wav = 0, ogg = 0, mp3 = 0, gif = 0, avi = 0, picture = 0, packPicture = 0;
    int32_t camera = 0, light = 0, model = 0, terrain = 0;
    bool streamRoundTrip = false, screenshot = false, folders = false;
    std::vector<std::string> failedMakes;
};
