// The Ogg Vorbis decoder behind Ogg sounds. The output grows as it is decoded instead of being
// allocated from the length the stream declares, so a forged length cannot demand gigabytes.
#include "media/ogg_decode.h"

#include <vorbis/vorbisfile.h>

#include <cstdio>

#include "media/sound_limits.h"

namespace {

// ov_open's (and a failed read's) results, named for the trace.
const char* OpenFailureText(int result) {
    switch (result) {
        case OV_EREAD:
            return "OV_EREAD (-128, the file could not be read)";
        case OV_EFAULT:
            return "OV_EFAULT (-129, decoder failure)";
        case OV_ENOTVORBIS:
            return "OV_ENOTVORBIS (-132, not Vorbis data)";
        case OV_EBADHEADER:
            return "OV_EBADHEADER (-133, damaged Vorbis header)";
        case OV_EVERSION:
            return "OV_EVERSION (-134, Vorbis version not supported)";
    }
    return nullptr;
}

}  // namespace

bool DecodeOggFile(const char* path, PcmSamples* pcm, MediaReadFailure* failure) {
    auto fail = [&](MediaReadFailure reason) {
        if (failure) *failure = reason;
        return false;
    };
    if (path == nullptr) return fail({nullptr, 0, "no file name"});
    std::FILE* file = std::fopen(path, "rb");
    if (file == nullptr) return fail({"fopen", 0, nullptr});
    OggVorbis_File stream;
    if (const int opened = ov_open(file, &stream, nullptr, 0); opened != 0) {
        std::fclose(file);  // a failed ov_open leaves the file to its caller
        return fail({"ov_open", opened, OpenFailureText(opened)});
    }
    // From here ov_clear closes the file.
    const vorbis_info* info = ov_info(&stream, -1);
    const ogg_int64_t total = ov_pcm_total(&stream, -1);
    if (info == nullptr || info->channels < 1 || info->channels > 0xFFFF || info->rate < 1 ||
        total < 0) {
        ov_clear(&stream);
        return fail({nullptr, 0, "Ogg Vorbis stream without channels, rate or length"});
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
        // A read that failed under the decoder fails the load; the end of the stream, or data it
        // cannot decode, ends the sound there.
        if (got == OV_EREAD) {
            ov_clear(&stream);
            return fail({"ov_read", OV_EREAD, OpenFailureText(OV_EREAD)});
        }
        if (got <= 0) break;
        pcm->bytes.insert(pcm->bytes.end(), chunk, chunk + got);
    }
    ov_clear(&stream);
    return true;
}
