// AVI movies through Video for Windows: the first video stream of the file, decompressed frame by
// frame with AVIStreamGetFrame and scaled by DrawDib into a 256 x 256 32-bit bottom-up DIB
// section, which is then copied into the movie's image. Frames are decoded only when shown.
#include <windows.h>
#include <vfw.h>

#include <cstdlib>

#include "ardelix/images.h"
#include "core/com_owner.h"
#include "images/image_record.h"
#include "media/movie.h"

namespace {

constexpr int kPictureSize = 256;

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
    AviMovie() {
        AVIFileInit();
        memoryDc = CreateCompatibleDC(nullptr);
        drawDib = DrawDibOpen();
    }

    ~AviMovie() override {
        if (drawDib) DrawDibClose(drawDib);
        frameGetter.Reset();
        stream.Reset();
        AVIFileExit();
        if (memoryDc && previousBitmap) SelectObject(memoryDc, previousBitmap);
        if (dibSection) DeleteObject(dibSection);
        if (memoryDc) DeleteDC(memoryDc);
    }

    bool Open(const char* path) {
        if (!memoryDc || !drawDib) return false;
        if (AVIStreamOpenFromFileA(stream.Receive(), path, streamtypeVIDEO, 0, OF_READ, nullptr) !=
                0 ||
            !stream)
            return false;
        if (AVIStreamInfoA(stream.Get(), &info, sizeof info) != 0) return false;
        frameWidth = info.rcFrame.right - info.rcFrame.left;
        frameHeight = info.rcFrame.bottom - info.rcFrame.top;
        const LONG length = AVIStreamLength(stream.Get());
        if (length <= 0) return false;
        frameCount = static_cast<uint32_t>(length);
        const LONG total = AVIStreamSampleToTime(stream.Get(), length);
        msPerFrame = total > 0 ? static_cast<uint32_t>(total) / frameCount : 0;
        if (msPerFrame == 0) return false;
        if (!CreatePicture()) return false;
        frameGetter.Reset(AVIStreamGetFrameOpen(stream.Get(), nullptr));
        if (!frameGetter) return false;
        image = CreateImageFrames(kPictureSize, kPictureSize, 1);
        return image != 0;
    }

    void ShowFrame(uint32_t n) override {
        auto* header = static_cast<BITMAPINFOHEADER*>(
            AVIStreamGetFrame(frameGetter.Get(), static_cast<LONG>(n)));
        if (!header) return;
        BYTE* bits = reinterpret_cast<BYTE*>(header) + header->biSize + ColourTableBytes(*header);
        // A stream without a frame rectangle is scaled from the decoded frame's own size.
        const int sourceWidth = frameWidth > 0 ? frameWidth : header->biWidth;
        const int sourceHeight = frameHeight > 0 ? frameHeight : std::abs(header->biHeight);
        if (!DrawDibDraw(drawDib, memoryDc, 0, 0, kPictureSize, kPictureSize, header, bits, 0, 0,
                         sourceWidth, sourceHeight, 0))
            return;
        GdiFlush();  // the DIB section's bits are read directly below
        WriteImagePixelBlock(image, pixels, kPictureSize, kPictureSize, 0);
    }

    uint32_t MsPerFrame() const override { return msPerFrame; }
    uint32_t FrameCount() const override { return frameCount; }

private:
    // The 256 x 256 32-bit DIB section DrawDib scales into (positive height: bottom row first),
    // selected into the memory DC until the movie is closed.
    bool CreatePicture() {
        BITMAPINFO bitmap = {};
        bitmap.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        bitmap.bmiHeader.biWidth = kPictureSize;
        bitmap.bmiHeader.biHeight = kPictureSize;
        bitmap.bmiHeader.biPlanes = 1;
        bitmap.bmiHeader.biBitCount = 32;
        bitmap.bmiHeader.biCompression = BI_RGB;
        void* bits = nullptr;
        dibSection = CreateDIBSection(memoryDc, &bitmap, DIB_RGB_COLORS, &bits, nullptr, 0);
        if (!dibSection || !bits) return false;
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

std::unique_ptr<Movie> OpenAviMovie(const char* path, const std::string& deletePath) {
    auto movie = std::make_unique<AviMovie>();
    movie->deletePath = deletePath;
    if (!movie->Open(path)) return nullptr;
    return movie;
}
