// RunBlockCodec, the one entry to the LZ block codec for callers that pick the direction at run
// time; the encoder and the decoder live in lz_encoder.cpp and lz_decoder.cpp.
#include "ardelix/packs.h"

bool RunBlockCodec(uint8_t action, void* work, const uint8_t* source, uint32_t sourceLength,
                   uint8_t* destination, uint32_t destinationCapacity,
                   uint32_t* destinationLength) {
    *destinationLength = 0;
    if (action == BlockCompress) {
        if (destinationCapacity < BlockCodecMaxExpansion ||
            destinationCapacity - BlockCodecMaxExpansion < sourceLength) {
            return false;
        }
        CompressBlock(work, source, sourceLength, destination, destinationLength);
        return true;
    }
    if (action == BlockDecompress) {
        return DecompressBlock(work, source, sourceLength, destination, destinationCapacity,
                               destinationLength);
    }
    return true;
}
