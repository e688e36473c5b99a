// Fuzzes the WAV chunk walk: the input is the chunk list of a "RIFF"/"WAVE" form (the 12-byte
// header is added, with a form size that matches every fourth input and is forged otherwise). A
// parsed file must keep its samples inside the input and its extra-byte count inside the format.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "media/wav_chunks.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<uint8_t> file = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E'};
    uint32_t formSize = uint32_t(size + 4);
    if (size % 4 != 0 && size >= 4) std::memcpy(&formSize, data, 4);
    for (int i = 0; i < 4; ++i)
        file[4 + i] = uint8_t(formSize >> (8 * i));
    file.insert(file.end(), data, data + size);
    // An exactly sized heap copy, so a read past the end is caught by the address sanitizer.
    uint8_t* exact = static_cast<uint8_t*>(std::malloc(file.size()));
    std::memcpy(exact, file.data(), file.size());
    WaveFileData wave;
    if (ParseWaveBytes(exact, file.size(), &wave)) {
        if (wave.samples.size() > file.size() || wave.format.size() < kWaveFormatHeaderSize) {
            std::abort();
        }
        const size_t extra = wave.format[16] | wave.format[17] << 8;
        if (kWaveFormatHeaderSize + extra > wave.format.size()) std::abort();
    }
    std::free(exact);
    return 0;
}
