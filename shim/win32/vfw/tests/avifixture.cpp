// Writes a movie through the AVI file interface as a movie writer does: the options
// dialog first (answered by the test through the test socket), then 8-bit frames at
// the positions given, each "POSITION[k]" (k: a key frame); frame contents are the
// palette index 10 x (the write's number + 1), so a replaced frame can be told apart.
// Prints "ready", then "cancelled" or "written <HRESULT of the last call>", and then
// waits to be ended, so that the test's last request is answered.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "gdi/gdi.h"
#include "kernel/event.h"
#include "kernel/wait.h"
#include "user/message.h"
#include "vfw/vfw.h"

namespace {

int finish(const char* line)
{
    std::printf("%s\n", line);
    std::fflush(stdout);
    WaitForSingleObject(CreateEventA(nullptr, TRUE, FALSE, nullptr), INFINITE);
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: avifixture FILE POSITION[k]...\n");
        return 2;
    }
    const LONG w = 64, h = 48;
    std::printf("ready\n");
    std::fflush(stdout);
    if (HIWORD(VideoForWindowsVersion()) < 0x010A)
        return 3;
    AVIFileInit();
    PAVIFILE file = nullptr;
    if (AVIFileOpenA(&file, argv[1], OF_WRITE | OF_CREATE, nullptr) != AVIERR_OK)
        return 4;
    struct {
        BITMAPINFOHEADER h;
        RGBQUAD colours[256];
    } format{};
    format.h.biSize = sizeof(BITMAPINFOHEADER);
    format.h.biWidth = w;
    format.h.biHeight = h;
    format.h.biPlanes = 1;
    format.h.biBitCount = 8;
    format.h.biSizeImage = static_cast<DWORD>(h * ((8 * w + 31) / 32 * 4));
    format.h.biClrUsed = 256;
    for (int k = 0; k < 256; ++k)
        format.colours[k] = RGBQUAD{static_cast<BYTE>(255 - k), static_cast<BYTE>(k), static_cast<BYTE>(k), 0};
    AVISTREAMINFOA info{};
    info.fccType = streamtypeVIDEO;
    info.dwScale = 1;
    info.dwRate = 10;
    info.dwSuggestedBufferSize = format.h.biSizeImage;
    info.rcFrame = RECT{0, 0, w, h};
    PAVISTREAM stream = nullptr;
    if (AVIFileCreateStreamA(file, &stream, &info) != AVIERR_OK)
        return 5;
    AVICOMPRESSOPTIONS options{};
    AVICOMPRESSOPTIONS* list[1] = {&options};
    if (!AVISaveOptions(nullptr, 0, 1, &stream, list)) {
        AVIStreamRelease(stream);
        AVIFileRelease(file);
        AVIFileExit();
        return finish("cancelled");
    }
    PAVISTREAM compressed = nullptr;
    HRESULT hr = AVIMakeCompressedStream(&compressed, stream, &options, nullptr);
    if (hr == AVIERR_OK)
        hr = AVIStreamSetFormat(compressed, 0, &format, sizeof format);
    std::vector<BYTE> rows(format.h.biSizeImage);
    for (int a = 2; a < argc && hr == AVIERR_OK; ++a) {
        std::string arg = argv[a];
        bool key = !arg.empty() && arg.back() == 'k';
        std::memset(rows.data(), 10 * (a - 1), rows.size());
        hr = AVIStreamWrite(compressed, std::atoi(arg.c_str()), 1, rows.data(), static_cast<LONG>(rows.size()),
                            key ? AVIIF_KEYFRAME : 0, nullptr, nullptr);
    }
    if (compressed)
        AVIStreamRelease(compressed);
    AVIStreamRelease(stream);
    AVIFileRelease(file);
    AVIFileExit();
    char line[32];
    std::snprintf(line, sizeof line, "written %08x", static_cast<unsigned>(hr));
    return finish(line);
}
