// The image library, JPEG through libjpeg-turbo.
#include "outside/selvarrow.h"

#include <cstdio>
#include <cstring>
#include <jpeglib.h>
#include <setjmp.h>
#include <vector>

#include "files/directory.h"
#include "files/file.h"
#include "kernel/handle.h"
#include "outside/core.h"

using namespace outside;

namespace {

// The header and rows of a packed DIB of ours; false for anything else.
bool readDib(HGLOBAL dib, BITMAPINFOHEADER& h, std::vector<BYTE>& rows)
{
    if (dib == nullptr)
        return false;
    // The block stays locked only while it is examined and copied, so each path past the null
    // check below must reach GlobalUnlock.
    auto* p = static_cast<const BYTE*>(GlobalLock(dib));
    if (p == nullptr)
        return false;
    SIZE_T size = GlobalSize(dib);
    // The size is tested before the header is copied, so a block shorter than a header is never
    // read past its end.
    bool ok = size >= sizeof h;
    if (ok) {
        std::memcpy(&h, p, sizeof h);
        // Only a positive height passes, which marks bottom-up rows; encode relies on that when it
        // flips them. At 24 bits without compression the rows directly follow the header.
        ok = h.biSize == sizeof h && h.biBitCount == 24 && h.biCompression == 0 && h.biWidth > 0 && h.biHeight > 0;
    }
    // Rows are padded to a multiple of four bytes: a width of 5 gives 15 bytes of pixels and a
    // stride of 16.
    SIZE_T stride = ok ? (static_cast<SIZE_T>(h.biWidth) * 3 + 3) & ~SIZE_T(3) : 0;
    // The block may be larger than header and rows, since GlobalSize can report more than was
    // asked for.
    ok = ok && size >= sizeof h + stride * static_cast<SIZE_T>(h.biHeight);
    if (ok)
        rows.assign(p + sizeof h, p + sizeof h + stride * static_cast<SIZE_T>(h.biHeight));
    GlobalUnlock(dib);
    return ok;
}

// Replaces an existing file. A failed or short write leaves no partial file, and the handle is
// closed before the delete because the file was opened without sharing.
bool writeWhole(LPCSTR path, const BYTE* data, size_t size)
{
    HANDLE f = CreateFileA(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (f == INVALID_HANDLE_VALUE)
        return false;
    DWORD written = 0;
    bool ok = WriteFile(f, data, static_cast<DWORD>(size), &written, nullptr) && written == size;
    CloseHandle(f);
    if (!ok)
        DeleteFileA(path);
    return ok;
}

// Low byte first, whatever the machine's byte order: 24 becomes 18 00 in hex.
void put16(std::vector<BYTE>& v, unsigned x)
{
    v.push_back(static_cast<BYTE>(x));
    v.push_back(static_cast<BYTE>(x >> 8));
}

void put32(std::vector<BYTE>& v, std::uint32_t x)
{
    for (int i = 0; i < 4; ++i)
        v.push_back(static_cast<BYTE>(x >> (8 * i)));
}

// mgr must stay the first member: libjpeg hands back a pointer to it, which onJpegError casts to
// the whole struct.
struct JpegError {
    jpeg_error_mgr mgr;
    jmp_buf jump;
};

// Replaces libjpeg's default handler, which ends the process. It must not return, so it jumps to
// the setjmp in encode.
void onJpegError(j_common_ptr c)
{
    longjmp(reinterpret_cast<JpegError*>(c->err)->jump, 1);
}

// The JPEG bytes of the rows; false when libjpeg fails.
bool encode(const BITMAPINFOHEADER& h, const std::vector<BYTE>& rows, int quality, std::vector<BYTE>& out)
{
    jpeg_compress_struct c{};
    JpegError err{};
    // jpeg_std_error fills in the whole manager, so the own handler is set after it, and both come
    // before jpeg_create_compress, which can already fail.
    c.err = jpeg_std_error(&err.mgr);
    err.mgr.error_exit = &onJpegError;
    unsigned char* mem = nullptr;
    unsigned long memSize = 0;
    // Made before the jump point: a failing libjpeg call jumps back over no object
    // that needs destroying.
    size_t stride = (static_cast<size_t>(h.biWidth) * 3 + 3) & ~size_t(3);
    std::vector<BYTE> line(static_cast<size_t>(h.biWidth) * 3);
    // setjmp gives 0 on the first pass and 1 when onJpegError jumps back. c started zeroed, so
    // destroying it works even if creation failed early.
    if (setjmp(err.jump) != 0) {
        jpeg_destroy_compress(&c);
        free(mem);
        return false;
    }
    jpeg_create_compress(&c);
    // With mem null, libjpeg allocates the buffer itself and enlarges it as needed; the caller
    // releases it with free.
    jpeg_mem_dest(&c, &mem, &memSize);
    c.image_width = static_cast<JDIMENSION>(h.biWidth);
    c.image_height = static_cast<JDIMENSION>(h.biHeight);
    c.input_components = 3;
    c.in_color_space = JCS_RGB;
    // The defaults depend on in_color_space, and they also set a quality, so the colour space
    // comes before this call and the wanted quality after it.
    jpeg_set_defaults(&c);
    jpeg_set_quality(&c, quality, TRUE);
    jpeg_start_compress(&c, TRUE);
    // jpeg_write_scanlines advances next_scanline. With a height of 3, scanlines 0, 1, 2 take the
    // stored rows 2, 1, 0.
    while (c.next_scanline < c.image_height) {
        // Bottom-up rows of blue, green, red into top-down RGB.
        const BYTE* src = rows.data() + stride * (static_cast<size_t>(h.biHeight) - 1 - c.next_scanline);
        for (LONG x = 0; x < h.biWidth; ++x) {
            line[3 * x] = src[3 * x + 2];
            line[3 * x + 1] = src[3 * x + 1];
            line[3 * x + 2] = src[3 * x];
        }
        JSAMPROW r = line.data();
        jpeg_write_scanlines(&c, &r, 1);
    }
    // Flushes the remaining data and sets the final mem and memSize, so the bytes are copied only
    // afterwards.
    jpeg_finish_compress(&c);
    out.assign(mem, mem + memSize);
    jpeg_destroy_compress(&c);
    free(mem);
    return true;
}

}  // namespace

HGLOBAL BitmapToDIB(HBITMAP bitmap, HPALETTE palette)
{
    BITMAP bm{};
    HGLOBAL result = nullptr;
    if (bitmap != nullptr && GetObjectA(bitmap, sizeof bm, &bm) == sizeof bm && bm.bmWidth > 0 && bm.bmHeight > 0) {
        BITMAPINFO bi{};
        bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        bi.bmiHeader.biWidth = bm.bmWidth;
        bi.bmiHeader.biHeight = bm.bmHeight;
        bi.bmiHeader.biPlanes = 1;
        bi.bmiHeader.biBitCount = 24;
        SIZE_T stride = (static_cast<SIZE_T>(bm.bmWidth) * 3 + 3) & ~SIZE_T(3);
        bi.bmiHeader.biSizeImage = static_cast<DWORD>(stride * static_cast<SIZE_T>(bm.bmHeight));
        result = GlobalAlloc(GHND, sizeof(BITMAPINFOHEADER) + bi.bmiHeader.biSizeImage);
        auto* p = result ? static_cast<BYTE*>(GlobalLock(result)) : nullptr;
        HDC dc = CreateCompatibleDC(nullptr);
        bool ok = p != nullptr
                  && GetDIBits(dc, bitmap, 0, static_cast<UINT>(bm.bmHeight), p + sizeof(BITMAPINFOHEADER), &bi,
                               DIB_RGB_COLORS) == bm.bmHeight;
        DeleteDC(dc);
        if (p) {
            // The header goes in after GetDIBits, which was given bi and not the block's own
            // header.
            std::memcpy(p, &bi.bmiHeader, sizeof(BITMAPINFOHEADER));
            GlobalUnlock(result);
        }
        // A block whose rows were not all delivered is freed here, so the caller gets either a
        // complete bitmap or null.
        if (!ok && result) {
            GlobalFree(result);
            result = nullptr;
        }
    }
    record("BitmapToDIB", {arg(reinterpret_cast<HWND>(bitmap)), arg(reinterpret_cast<HWND>(palette))},
           result ? "dib" : "null", false);
    return result;
}

BOOL SaveDIB(HGLOBAL dib, LPCSTR path)
{
    BITMAPINFOHEADER h{};
    std::vector<BYTE> rows;
    bool ok = path != nullptr && readDib(dib, h, rows);
    if (ok) {
        // The BMP file: "BM", its size, two reserved words, the offset of the rows,
        // then the info header and the rows (little-endian, as the format has it).
        std::vector<BYTE> out{'B', 'M'};
        // File header, info header and rows: a 2 by 2 picture has a stride of 8, 16 bytes of rows
        // and a file size of 70.
        put32(out, static_cast<std::uint32_t>(14 + 40 + rows.size()));
        put32(out, 0);
        put32(out, 14 + 40);
        put32(out, 40);
        put32(out, static_cast<std::uint32_t>(h.biWidth));
        put32(out, static_cast<std::uint32_t>(h.biHeight));
        put16(out, 1);
        put16(out, 24);
        put32(out, 0);
        put32(out, static_cast<std::uint32_t>(rows.size()));
        put32(out, 3780);  // 96 dpi
        put32(out, 3780);
        put32(out, 0);
        put32(out, 0);
        out.insert(out.end(), rows.begin(), rows.end());
        ok = writeWhole(path, out.data(), out.size());
    }
    record("SaveDIB", {dib ? "dib" : "null", arg(path)}, ok ? "1" : "0", false);
    return ok ? TRUE : FALSE;
}

BOOL JpegFromDib(HGLOBAL dib, int quality, CString path, CString& error)
{
    BITMAPINFOHEADER h{};
    std::vector<BYTE> rows;
    std::string why;
    bool ok = false;
    // Tested first, so a bad quality is reported even when the bitmap is unusable too.
    if (quality < 0 || quality > 100) {
        why = "The JPEG quality " + std::to_string(quality) + " is outside 0 to 100.";
    } else if (!readDib(dib, h, rows)) {
        why = "The picture is no 24-bit device-independent bitmap.";
    } else {
        std::vector<BYTE> jpeg;
        if (!encode(h, rows, quality, jpeg))
            why = "The JPEG data could not be made.";
        else if (!(ok = writeWhole(path, jpeg.data(), jpeg.size())))
            why = "The file " + std::string(LPCSTR(path)) + " could not be written.";
    }
    // Also assigned on success, when why is empty, so an older message of the caller's does not
    // remain.
    error = why.c_str();
    record("JpegFromDib", {dib ? "dib" : "null", arg(long(quality)), arg(LPCSTR(path))},
           ok ? "1" : "0 " + arg(why), false);
    return ok ? TRUE : FALSE;
}
