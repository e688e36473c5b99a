// The Ogg Vorbis decoder behind Ogg sounds. The output grows as it is decoded instead of being
// allocated from the length the stream declares, so a forged length cannot demand gigabytes.
#include "media/ogg_decode.h"

#include <vorbis/vorbisfile.h>

#include <cstdio>

#include "media/sound_limits.h"

bool DecodeOggFile(const char* path, PcmSamples* pcm) {
    std::FILE* file = path ? std::fopen(path, "rb") : nullptr;
    if (file == nullptr) return false;
    OggVorbis_File stream;
    if (ov_open(file, &stream, nullptr, 0) != 0) {
        std::fclose(file);  // a failed ov_open leaves the file to its caller
        return false;
    }
    // From here ov_clear closes the file.
    const vorbis_info* info = ov_info(&stream, -1);
    const ogg_int64_t total = ov_pcm_total(&stream, -1);
    if (info == nullptr || info->channels < 1 || info->channels > 0xFFFF || info->rate < 1 ||
        total < 0) {
        ov_clear(&stream);
        return false;
    }
    pcm->channels = uint16_t(info->channels);
    pcm->samplesPerSecond = uint32_t(info->rate);
    const int64_t frameBytes = 2 * int64_t(info->channels);
    const int64_t largest = kLargestSoundBufferBytes;
    int64_t wanted = total < largest / frameBytes ? total * frameBytes : largest;
    wanted -= wanted % frameBytes;

    pcm->bytes.clear();
    char chunk[8192];
    int section = 0;
    while (int64_t(pcm->bytes.size()) < wanted) {
        const int64_t room = wanted - int64_t(pcm->bytes.size());
        const int ask = room < int64_t(sizeof chunk) ? int(room) : int(sizeof chunk);
        const long got = ov_read(&stream, chunk, ask, 0, 2, 1, &section);
        if (got <= 0) break;  // end of stream or a decoding error
        pcm->bytes.insert(pcm->bytes.end(), chunk, chunk + got);
    }
    ov_clear(&stream);
    return true;
}
