// The image writers: a bitmap (or a context's pixels) through a device-independent
// copy into BMP, JPEG (libjpeg-turbo) and PNG (libpng) files.
#include "draveline.h"

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include <jpeglib.h>
#include <png.h>

#include "controls/dialog.h"
#include "files/directory.h"
#include "mfc/exceptions.h"
#include "outside/notify.h"
#include "user/paint.h"

namespace {

// A bitmap's pixels as a DIB: the header and bottom-up rows padded to 4 bytes.
struct Dib {
    BITMAPINFOHEADER header{};
    std::vector<uint8_t> bits;
    int stride = 0;
};

bool toDib(CBitmap* bitmap, int depth, Dib& out)
{
    if (!bitmap || !bitmap->m_hObject) return false;
    BITMAP bm{};
    if (::GetObjectA(bitmap->m_hObject, sizeof bm, &bm) == 0 || bm.bmWidth <= 0 || bm.bmHeight <= 0) return false;
    if (depth == 0) depth = bm.bmBitsPixel == 16 || bm.bmBitsPixel == 32 ? bm.bmBitsPixel : 24;
    out.header.biSize = sizeof(BITMAPINFOHEADER);
    out.header.biWidth = bm.bmWidth;
    out.header.biHeight = bm.bmHeight;
    out.header.biPlanes = 1;
    out.header.biBitCount = static_cast<WORD>(depth);
    out.header.biCompression = BI_RGB;
    out.stride = ((bm.bmWidth * depth + 31) / 32) * 4;
    out.header.biSizeImage = static_cast<DWORD>(out.stride) * static_cast<DWORD>(bm.bmHeight);
    out.bits.assign(out.header.biSizeImage, 0);
    BITMAPINFO info{};
    info.bmiHeader = out.header;
    HDC screen = ::GetDC(nullptr);
    const int rows = ::GetDIBits(screen, static_cast<HBITMAP>(bitmap->m_hObject), 0,
                                 static_cast<UINT>(bm.bmHeight), out.bits.data(), &info, DIB_RGB_COLORS);
    ::ReleaseDC(nullptr, screen);
    return rows == bm.bmHeight;
}

void put16(std::vector<uint8_t>& b, uint16_t v)
{
    b.push_back(static_cast<uint8_t>(v));
    b.push_back(static_cast<uint8_t>(v >> 8));
}
void put32(std::vector<uint8_t>& b, uint32_t v)
{
    for (int k = 0; k < 4; ++k) b.push_back(static_cast<uint8_t>(v >> (8 * k)));
}

// Writes bytes to a new file. 0 written, 1 the file could not be made, 2 the
// write failed (text set), 3 the close failed (text set).
int writeWhole(LPCSTR path, const std::vector<uint8_t>& bytes, CString& text)
{
    CFile file;
    CFileException error;
    if (!file.Open(path, CFile::modeCreate | CFile::modeWrite | CFile::typeBinary, &error)) return 1;
    try {
        if (!bytes.empty()) file.Write(bytes.data(), static_cast<UINT>(bytes.size()));
    } catch (CFileException* e) {
        char message[256] = {};
        if (e->GetErrorMessage(message, sizeof message)) text = message;
        e->Delete();
        file.Abort();
        return 2;
    }
    try {
        file.Close();
    } catch (CFileException* e) {
        char message[256] = {};
        if (e->GetErrorMessage(message, sizeof message)) text = message;
        e->Delete();
        file.Abort();
        return 3;
    }
    return 0;
}

struct JpegFailure {
    jpeg_error_mgr manager;
    std::jmp_buf back;
    char text[JMSG_LENGTH_MAX];
};

void jpegFailed(j_common_ptr c)
{
    auto* f = reinterpret_cast<JpegFailure*>(c->err);
    (*c->err->format_message)(c, f->text);
    std::longjmp(f->back, 1);
}

// The JPEG of 24-bit bottom-up rows; false with text set when the writer failed.
bool encodeJpeg(const Dib& dib, int quality, std::vector<uint8_t>& out, CString& text)
{
    const int width = dib.header.biWidth, height = dib.header.biHeight;
    std::vector<uint8_t> row(static_cast<size_t>(width) * 3);
    jpeg_compress_struct c{};
    JpegFailure failure{};
    c.err = jpeg_std_error(&failure.manager);
    failure.manager.error_exit = jpegFailed;
    unsigned char* memory = nullptr;
    unsigned long memorySize = 0;
    if (setjmp(failure.back)) {
        jpeg_destroy_compress(&c);
        std::free(memory);
        text = failure.text;
        return false;
    }
    jpeg_create_compress(&c);
    jpeg_mem_dest(&c, &memory, &memorySize);
    c.image_width = static_cast<JDIMENSION>(width);
    c.image_height = static_cast<JDIMENSION>(height);
    c.input_components = 3;
    c.in_color_space = JCS_RGB;
    jpeg_set_defaults(&c);
    jpeg_set_quality(&c, quality < 0 ? 0 : quality > 100 ? 100 : quality, TRUE);
    // Full-resolution colour: the readouts' coloured text would smear at half.
    for (int k = 0; k < c.num_components; ++k) c.comp_info[k].h_samp_factor = c.comp_info[k].v_samp_factor = 1;
    jpeg_start_compress(&c, TRUE);
    while (c.next_scanline < c.image_height) {
        const uint8_t* source = dib.bits.data() + static_cast<size_t>(height - 1 - static_cast<int>(c.next_scanline)) *
                                                      static_cast<size_t>(dib.stride);
        for (int x = 0; x < width; ++x) {
            row[3 * x] = source[3 * x + 2];
            row[3 * x + 1] = source[3 * x + 1];
            row[3 * x + 2] = source[3 * x];
        }
        JSAMPROW rows[1] = {row.data()};
        jpeg_write_scanlines(&c, rows, 1);
    }
    jpeg_finish_compress(&c);
    jpeg_destroy_compress(&c);
    out.assign(memory, memory + memorySize);
    std::free(memory);
    return true;
}

struct PngSink {
    std::vector<uint8_t> bytes;
    std::jmp_buf back;
};

void pngWrite(png_structp p, png_bytep data, png_size_t length)
{
    auto* sink = static_cast<PngSink*>(png_get_io_ptr(p));
    sink->bytes.insert(sink->bytes.end(), data, data + length);
}
void pngFlush(png_structp) {}
void pngFailed(png_structp p, png_const_charp)
{
    std::longjmp(static_cast<PngSink*>(png_get_error_ptr(p))->back, 1);
}
void pngWarned(png_structp, png_const_charp) {}

}  // namespace

double NaN() { return std::numeric_limits<double>::quiet_NaN(); }

int WriteCBitmapToDIB(LPCSTR path, CBitmap* bitmap)
{
    Dib dib;
    if (!toDib(bitmap, 0, dib)) return 0;
    // 16-bit rows are 5-5-5 under BI_RGB, which needs no masks; no depth here has a colour table.
    std::vector<uint8_t> bytes;
    const uint32_t offset = 14 + sizeof(BITMAPINFOHEADER);
    bytes.reserve(offset + dib.bits.size());
    bytes.push_back('B');
    bytes.push_back('M');
    put32(bytes, offset + static_cast<uint32_t>(dib.bits.size()));
    put16(bytes, 0);
    put16(bytes, 0);
    put32(bytes, offset);
    put32(bytes, dib.header.biSize);
    put32(bytes, static_cast<uint32_t>(dib.header.biWidth));
    put32(bytes, static_cast<uint32_t>(dib.header.biHeight));
    put16(bytes, dib.header.biPlanes);
    put16(bytes, dib.header.biBitCount);
    put32(bytes, dib.header.biCompression);
    put32(bytes, dib.header.biSizeImage);
    put32(bytes, 3780);  // 96 pixels per inch
    put32(bytes, 3780);
    put32(bytes, 0);
    put32(bytes, 0);
    bytes.insert(bytes.end(), dib.bits.begin(), dib.bits.end());
    CString text;
    switch (writeWhole(path, bytes, text)) {
    case 1:
        Informer(nullptr, CString("Disk either full or write-protected"));
        break;
    case 2:
    case 3:
        ::MessageBoxA(nullptr, text.IsEmpty() ? "Error writing to file." : static_cast<LPCSTR>(text),
                      "MvlScope - Error", MB_OK | MB_ICONWARNING);
        ::DeleteFileA(path);
        break;
    default:
        break;
    }
    return 1;
}

int WriteCBitmapToJPEG(LPCSTR path, CBitmap* bitmap, int quality)
{
    Dib dib;
    if (!toDib(bitmap, 24, dib)) return 0;
    std::vector<uint8_t> bytes;
    CString text;
    if (!encodeJpeg(dib, quality, bytes, text)) {
        Informer(nullptr, text);
        return 1;
    }
    const int written = writeWhole(path, bytes, text);
    if (written == 1) {
        Informer(nullptr, CString("The disk is either Full or Write-Protected"));
    } else if (written != 0) {
        Informer(nullptr, text.IsEmpty() ? CString("Could not write to the file") : text);
        ::DeleteFileA(path);
    }
    return 1;
}

int WriteCBitmapToPNG(LPCSTR path, CDC* dc, int width, int height)
{
    if (!dc || !dc->m_hDC || width <= 0 || height <= 0) return 0;
    // The file is opened first: without one nothing is read or encoded.
    CFile file;
    if (!file.Open(path, CFile::modeCreate | CFile::modeWrite | CFile::typeBinary)) {
        Informer(nullptr, CString("The disk is either Full or Write-Protected"));
        return 0;
    }
    // The pixels through a top-down 32-bit section: one copy instead of a read per pixel.
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP section = ::CreateDIBSection(dc->m_hDC, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HDC memory = ::CreateCompatibleDC(dc->m_hDC);
    std::vector<uint8_t> rgb(static_cast<size_t>(width) * static_cast<size_t>(height) * 3);
    if (section && memory) {
        HGDIOBJ old = ::SelectObject(memory, section);
        ::BitBlt(memory, 0, 0, width, height, dc->m_hDC, 0, 0, SRCCOPY);
        ::SelectObject(memory, old);
        ::GdiFlush();
        const auto* px = static_cast<const uint8_t*>(bits);
        for (size_t k = 0; k < static_cast<size_t>(width) * static_cast<size_t>(height); ++k) {
            rgb[3 * k] = px[4 * k + 2];
            rgb[3 * k + 1] = px[4 * k + 1];
            rgb[3 * k + 2] = px[4 * k];
        }
    }
    if (memory) ::DeleteDC(memory);
    if (section) ::DeleteObject(section);

    PngSink sink;
    png_structp p = png_create_write_struct(PNG_LIBPNG_VER_STRING, &sink, pngFailed, pngWarned);
    png_infop pi = p ? png_create_info_struct(p) : nullptr;
    volatile bool encoded = false;
    if (p && pi) {
        if (!setjmp(sink.back)) {
            png_set_write_fn(p, &sink, pngWrite, pngFlush);
            png_set_IHDR(p, pi, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
                         PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                         PNG_FILTER_TYPE_DEFAULT);
            png_write_info(p, pi);
            for (int y = 0; y < height; ++y)
                png_write_row(p, rgb.data() + static_cast<size_t>(y) * static_cast<size_t>(width) * 3);
            png_write_end(p, pi);
            encoded = true;
        }
    }
    png_destroy_write_struct(p ? &p : nullptr, pi ? &pi : nullptr);
    bool writeFailed = !encoded;
    if (encoded) {
        try {
            file.Write(sink.bytes.data(), static_cast<UINT>(sink.bytes.size()));
        } catch (CFileException* e) {
            e->Delete();
            writeFailed = true;
        }
    }
    if (writeFailed) {
        file.Abort();
        Informer(nullptr, CString("Disk is Full."));
        ::DeleteFileA(path);
        return 0;
    }
    try {
        file.Close();
    } catch (CFileException* e) {
        e->Delete();
        file.Abort();
        Informer(nullptr, CString("Could not write to the file"));
        ::DeleteFileA(path);
    }
    return 0;
}
