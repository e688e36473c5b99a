// AVI movies through Video for Windows: the first video stream of the file, decompressed frame by
// frame with AVIStreamGetFrame and scaled by DrawDib into a 256 x 256 32-bit bottom-up DIB
// section, which is then copied into the movie's image. Frames are decoded only when shown.
#include <windows.h>
#include <vfw.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "ardelix/images.h"
#include "core/com_owner.h"
#include "core/failure_trace.h"
#include "core/file_errors.h"
#include "images/image_record.h"
#include "media/avi_layout.h"
#include "media/media_trace.h"
#include "media/movie.h"

namespace {

// Side of the square picture every AVI is scaled into: one texture of a size every device has,
// whatever the movie's own frame size.
constexpr int kPictureSize = 256;
// Larger than any real video frame side; the decompressors' buffer sizes are products of the
// sides, which stay far from overflowing below it.
constexpr LONG kLargestFrameSide = 16384;

// Video for Windows is given only files whose header lists hold together and whose top-level
// chunks stay where its reader can follow them (see avi_layout.h); what does not leaves its line.
bool LayoutFits(const std::string& path, const char* function) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) {
        TraceLastError("fopen", function, path);
        return false;
    }
    std::vector<uint8_t> head(kAviHeadBytes);
    head.resize(std::fread(head.data(), 1, head.size(), file));
    // A read that failed is no verdict on the file: its line names the read.
    if (TraceFileError(file, "fread", function, path)) {
        std::fclose(file);
        return false;
    }
    bool fits = AviHeaderListsFit(head.data(), head.size());
    if (!fits) TraceFailure("not an AVI file whose header lists lie inside it", function, path);
    const int64_t size = _fseeki64(file, 0, SEEK_END) == 0 ? _ftelli64(file) : -1;
    if (fits) {
        fits = size >= 0 && AviTopChunksFit(
                                [file](uint64_t offset, uint8_t header[8]) {
                                    return _fseeki64(file, int64_t(offset), SEEK_SET) == 0 &&
                                           std::fread(header, 1, 8, file) == 8;
                                },
                                uint64_t(size));
        // The walk stops at a header it cannot read, so a failed read is looked for after it.
        if (TraceFileError(file, "fread", function, path)) {
            fits = false;
        } else if (!fits) {
            TraceFailure("AVI chunks that run past the file or beyond 2 GiB", function, path);
        }
    }
    std::fclose(file);
    return fits;
}

// Bytes between a packed DIB's header and its bits: the colour table, or the three masks of a
// BI_BITFIELDS frame with a plain 40-byte header.
size_t ColourTableBytes(const BITMAPINFOHEADER& header) {
    if (header.biCompression == BI_BITFIELDS && header.biSize == sizeof(BITMAPINFOHEADER))
        return 3 * sizeof(DWORD);
    DWORD colours = header.biClrUsed;
    if (colours == 0 && header.biBitCount <= 8) colours = DWORD{1} << header.biBitCount;
    return size_t{colours} * sizeof(RGBQUAD);
}

class AviMovie : public Movie {
public:
    AviMovie() { AVIFileInit(); }

    ~AviMovie() override {
        if (drawDib) DrawDibClose(drawDib);
        frameGetter.Reset();
        stream.Reset();
        AVIFileExit();
        if (memoryDc && previousBitmap) SelectObject(memoryDc, previousBitmap);
        if (dibSection) DeleteObject(dibSection);
        if (memoryDc) DeleteDC(memoryDc);
    }

    bool Open(const char* function) {
        memoryDc = CreateCompatibleDC(nullptr);
        if (!memoryDc) {
            TraceLastError("CreateCompatibleDC", function, path);
            return false;
        }
        drawDib = DrawDibOpen();
        if (!drawDib) {
            TraceFailure("DrawDibOpen gave no DrawDib context", function, path);
            return false;
        }
        if (!LayoutFits(path, function)) return false;
        const HRESULT opened = AVIStreamOpenFromFileA(stream.Receive(), path.c_str(),
                                                      streamtypeVIDEO, 0, OF_READ, nullptr);
        if (opened != 0 || !stream) {
            TraceFailedCall("AVIStreamOpenFromFileA", opened, function, path);
            return false;
        }
        const HRESULT described = AVIStreamInfoA(stream.Get(), &info, sizeof info);
        if (described != 0) {
            TraceFailedCall("AVIStreamInfoA", described, function, path);
            return false;
        }
        if (!FrameFormatUsable(function)) return false;
        frameWidth = info.rcFrame.right - info.rcFrame.left;
        frameHeight = info.rcFrame.bottom - info.rcFrame.top;
        const LONG length = AVIStreamLength(stream.Get());
        if (length <= 0) {
            TraceFailure("video stream without frames", function, path);
            return false;
        }
        frameCount = static_cast<uint32_t>(length);
        const LONG total = AVIStreamSampleToTime(stream.Get(), length);
        msPerFrame = total > 0 ? static_cast<uint32_t>(total) / frameCount : 0;
        if (msPerFrame == 0) {
            TraceFailure("video stream shorter than a millisecond a frame", function, path);
            return false;
        }
        if (!CreatePicture(function)) return false;
        frameGetter.Reset(AVIStreamGetFrameOpen(stream.Get(), nullptr));
        if (!frameGetter) {
            TraceFailure("AVIStreamGetFrameOpen found no decompressor", function, path);
            return false;
        }
        image = CreateImageFrames(kPictureSize, kPictureSize, 1);
        return image != 0;
    }

    void ShowFrame(uint32_t n) override {
        auto* header = static_cast<BITMAPINFOHEADER*>(
            AVIStreamGetFrame(frameGetter.Get(), static_cast<LONG>(n)));
        if (!header) {
            TraceFailure("AVIStreamGetFrame decoded no frame", "AdvanceMovie", path);
            return;
        }
        BYTE* bits = reinterpret_cast<BYTE*>(header) + header->biSize + ColourTableBytes(*header);
        // A stream without a frame rectangle is scaled from the decoded frame's own size.
        const int sourceWidth = frameWidth > 0 ? frameWidth : header->biWidth;
        const int sourceHeight = frameHeight > 0 ? frameHeight : std::abs(header->biHeight);
        if (!DrawDibDraw(drawDib, memoryDc, 0, 0, kPictureSize, kPictureSize, header, bits, 0, 0,
                         sourceWidth, sourceHeight, 0)) {
            TraceFailure("DrawDibDraw drew nothing", "AdvanceMovie", path);
            return;
        }
        GdiFlush();  // the DIB section's bits are read directly below
        WriteImagePixelBlock(image, pixels, kPictureSize, kPictureSize, 0);
    }

    uint32_t MsPerFrame() const override { return msPerFrame; }
    uint32_t FrameCount() const override { return frameCount; }

private:
    // The decompressor sizes its buffers from the picture size in the stream format, which a
    // damaged file can declare as anything; only sizes a real frame can have are passed on.
    bool FrameFormatUsable(const char* function) {
        LONG size = 0;
        HRESULT result = AVIStreamReadFormat(stream.Get(), 0, nullptr, &size);
        if (result != 0) {
            TraceFailedCall("AVIStreamReadFormat", result, function, path);
            return false;
        }
        if (size < static_cast<LONG>(sizeof(BITMAPINFOHEADER))) {
            TraceFailure("video format shorter than a bitmap header", function, path);
            return false;
        }
        std::vector<uint8_t> format(static_cast<size_t>(size));
        result = AVIStreamReadFormat(stream.Get(), 0, format.data(), &size);
        if (result != 0) {
            TraceFailedCall("AVIStreamReadFormat", result, function, path);
            return false;
        }
        BITMAPINFOHEADER header;
        std::memcpy(&header, format.data(), sizeof header);
        const bool usable = header.biWidth > 0 && header.biWidth <= kLargestFrameSide &&
                            header.biHeight != 0 && header.biHeight >= -kLargestFrameSide &&
                            header.biHeight <= kLargestFrameSide && header.biBitCount <= 32;
        if (!usable) TraceFailure("video frame size no real frame has", function, path);
        return usable;
    }

    // The 256 x 256 32-bit DIB section DrawDib scales into (positive height: bottom row first),
    // selected into the memory DC until the movie is closed.
    bool CreatePicture(const char* function) {
        BITMAPINFO bitmap = {};
        bitmap.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        bitmap.bmiHeader.biWidth = kPictureSize;
        bitmap.bmiHeader.biHeight = kPictureSize;
        bitmap.bmiHeader.biPlanes = 1;
        bitmap.bmiHeader.biBitCount = 32;
        bitmap.bmiHeader.biCompression = BI_RGB;
        void* bits = nullptr;
        dibSection = CreateDIBSection(memoryDc, &bitmap, DIB_RGB_COLORS, &bits, nullptr, 0);
        if (!dibSection || !bits) {
            TraceLastError("CreateDIBSection", function, path);
            return false;
        }
        pixels = static_cast<uint32_t*>(bits);
        previousBitmap = SelectObject(memoryDc, dibSection);
        return true;
    }

    ComOwner<IAVIStream> stream;
    AVISTREAMINFOA info = {};
    HDRAWDIB drawDib = nullptr;
    HDC memoryDc = nullptr;
    HBITMAP dibSection = nullptr;
    HGDIOBJ previousBitmap = nullptr;
    ComOwner<IGetFrame> frameGetter;
    int32_t frameWidth = 0;
    int32_t frameHeight = 0;
    uint32_t msPerFrame = 0;
    uint32_t frameCount = 0;
    uint32_t* pixels = nullptr;
};

}  // namespace

std::unique_ptr<Movie> OpenAviMovie(const char* path, const std::string& deletePath,
                                    const char* function) {
    auto movie = std::make_unique<AviMovie>();
    movie->path = path;
    movie->deletePath = deletePath;
    if (!movie->Open(function)) return nullptr;
    return movie;
}
