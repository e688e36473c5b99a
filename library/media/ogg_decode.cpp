// The Ogg Vorbis decoder behind Ogg sounds. The output grows as it is decoded instead of being
// allocated from the length the stream declares, so a forged length cannot demand gigabytes. The
// decoder reads through callbacks of our own that keep the runtime's reason for a failed read:
// libvorbis turns some read errors into "not Vorbis data" or an early end, which would blame the
// file or cut the sound short without a word.
#include "media/ogg_decode.h"

#include <vorbis/vorbisfile.h>

#include <cstdio>

#include "core/file_errors.h"
#include "core/file_offsets.h"
#include "media/sound_limits.h"

namespace {

struct OggFile {
    std::FILE* file = nullptr;
    int32_t readError = 0;  // the first failed read's reason, 0 while none failed
};

size_t ReadOgg(void* buffer, size_t size, size_t count, void* source) {
    OggFile& ogg = *static_cast<OggFile*>(source);
    const size_t got = std::fread(buffer, size, count, ogg.file);
    if (got < count && std::ferror(ogg.file)) {
        if (ogg.readError == 0) ogg.readError = FileErrorResult();
        std::clearerr(ogg.file);
    }
    return got;
}

int SeekOgg(void* source, ogg_int64_t offset, int origin) {
    return SeekFile64(static_cast<OggFile*>(source)->file, offset, origin);
}

int CloseOgg(void* source) {
    return std::fclose(static_cast<OggFile*>(source)->file);
}

long TellOgg(void* source) {
    return long(TellFile64(static_cast<OggFile*>(source)->file));
}

constexpr ov_callbacks kOggCallbacks = {&ReadOgg, &SeekOgg, &CloseOgg, &TellOgg};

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
    OggFile ogg;
    ogg.file = std::fopen(path, "rb");
    if (ogg.file == nullptr) return fail({"fopen", 0, nullptr});
    OggVorbis_File stream;
    if (const int opened = ov_open_callbacks(&ogg, &stream, nullptr, 0, kOggCallbacks);
        opened != 0) {
        std::fclose(ogg.file);  // a failed open leaves the file to its caller
        if (ogg.readError != 0) return fail({"fread", ogg.readError, nullptr});
        return fail({"ov_open", opened, OpenFailureText(opened)});
    }
    // From here ov_clear closes the file.
    const vorbis_info* info = ov_info(&stream, -1);
    const ogg_int64_t total = ov_pcm_total(&stream, -1);
    if (info == nullptr || info->channels < 1 || info->channels > 0xFFFF || info->rate < 1 ||
        total < 0) {
        ov_clear(&stream);
        if (ogg.readError != 0) return fail({"fread", ogg.readError, nullptr});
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
        if (got == OV_EREAD || ogg.readError != 0) {
            ov_clear(&stream);
            if (ogg.readError != 0) return fail({"fread", ogg.readError, nullptr});
            return fail({"ov_read", OV_EREAD, OpenFailureText(OV_EREAD)});
        }
        if (got <= 0) break;
        pcm->bytes.insert(pcm->bytes.end(), chunk, chunk + got);
    }
    ov_clear(&stream);
    return true;
}
