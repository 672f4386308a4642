/*
 * Writes the composed screen or one display plane to an 8-bit BMP file. A dump first fixes its
 * source and size, then dumpTo opens the file and writes headers and palette, and a row writer
 * passed in as a callable adds the pixels. Both row writers read the rows top first into a
 * RowBuffer, add them to a checksum on the way, and store them bottom first at the end. Results
 * are 1 or 0 throughout, so the steps chain with && and the first failure stops the rest.
 */
#include "display/driver/dsy_dump.h"

#include <memory>
#include <new>

#include "display/driver/dsy_access.h"
#include "display/driver/dsy_palette.h"
#include "display/driver/dsy_screen_copy.h"
#include "platform/sys_assert.h"
#include "platform/sys_log.h"
#include "shellSym.h"
#include "taskLib.h"
#include "vxfs.h"

namespace {

constexpr uint32_t kPolynomial = 0x04C11DB7;
constexpr uint32_t kInfoHeaderSize = 40;
// 1078 + 2 = 1080. This goes into the file header, so writePostHeaderPadding must really write
// those two bytes or readers would start at the wrong pixel.
constexpr uint32_t kDataOffset = DSY_BMP_HEADERS + DSY_BMP_POST_HEADER_PAD;
// Screen copy of (1, 1) to (540, 460) inclusive: text plane 0 over the active
// waveform plane.
constexpr uint32_t kScreenCols = 540, kScreenRows = 460;
constexpr uint16_t kTextOverActiveWfm = 0x10;
constexpr uint16_t kScreenScan = 6;
constexpr uint16_t kFirstSpace = DSYPI_WA, kLastSpace = DSYPI_TMPL1;
// Plane dumps show a template pixel as value 40 when its template's bit is set.
constexpr uint8_t kTemplateShown = 40;
constexpr uint8_t kTemplate0Bit = 0x40, kTemplate1Bit = 0x80;
constexpr uint8_t kPlaneValueShift = 16;

// BMP rows take a multiple of 4 bytes: 540 columns need no padding, 541 would need 3.
uint32_t padding(uint32_t cols) { return cols % 4 == 0 ? 0 : 4 - cols % 4; }

// For the screen copy: 1080 + 460 * 540 = 249480 bytes.
uint32_t fileSizeFor(uint32_t rows, uint32_t cols) { return kDataOffset + rows * (cols + padding(cols)); }

int32_t put(FILE* file, const void* bytes, size_t count) { return std::fwrite(bytes, 1, count, file) == count ? 1 : 0; }

// Written byte by byte, low byte first, so the file doesn't depend on the processor's byte order.
int32_t put16(FILE* file, uint16_t value)
{
    const uint8_t b[2] = {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8)};
    return put(file, b, 2);
}

int32_t put32(FILE* file, uint32_t value)
{
    const uint8_t b[4] = {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8),
                          static_cast<uint8_t>(value >> 16), static_cast<uint8_t>(value >> 24)};
    return put(file, b, 4);
}

// The rows as read, top first; kept whole so that they can be stored bottom first.
struct RowBuffer {
    // The declaration order matters: members are initialised in this order, and the size of bytes
    // is computed from stride.
    uint32_t rows, stride;
    std::unique_ptr<uint8_t[]> bytes;

    // The trailing () zeroes the array, so the row padding goes out as zeros. Without memory the
    // pointer is null instead of an exception being thrown; callers must test bytes before they
    // use row().
    RowBuffer(uint32_t r, uint32_t cols)
        : rows(r), stride(cols + padding(cols)), bytes(new (std::nothrow) uint8_t[static_cast<size_t>(r) * stride]())
    {
    }
    uint8_t* row(uint32_t r) { return bytes.get() + static_cast<size_t>(r) * stride; }
    int32_t writeBottomUp(FILE* file)
    {
        // The test comes before the decrement takes effect in the body, so r runs from rows - 1
        // down to 0 without an unsigned wrap, and 0 rows write nothing.
        for (uint32_t r = rows; r-- > 0;)
            if (!put(file, row(r), stride))
                return 0;
        return 1;
    }
};

int32_t writePostHeaderPadding(uint32_t cols, FILE* file)
{
    SYS_logMsg("Needed %d bytes of post-header padding.\n", static_cast<_Vx_usr_arg_t>(DSY_BMP_POST_HEADER_PAD));
    const uint8_t zeros[DSY_BMP_POST_HEADER_PAD] = {};
    if (!put(file, zeros, sizeof zeros))
        return 0;
    SYS_logMsg("expanded row length = %d.  There was %d padding\n", static_cast<_Vx_usr_arg_t>(cols + padding(cols)),
               static_cast<_Vx_usr_arg_t>(padding(cols)));
    return 1;
}

// The checksum is the dump's result: it waits for room in the log queue, which the
// row lines just before it may have filled, instead of being dropped.
void logChecksum(uint32_t sum)
{
    // Blocks for as long as the queue refuses the line, sleeping one tick between tries so that
    // the log's reader can run.
    while (SYS_logMsg("The bitmap's checksum is %lu (0x%lx)\n", static_cast<_Vx_usr_arg_t>(sum),
                      static_cast<_Vx_usr_arg_t>(sum)) == ERROR)
        taskDelay(1);
}

// Opens the file, writes headers, palette and rows, closes it; 1 when all went out.
template <typename Rows>
int32_t dumpTo(const char* fileName, uint32_t rows, uint32_t cols, uint32_t fileSize, Rows writeRows)
{
    FILE* file = fileName ? vxfsFopen(fileName, "wb") : nullptr;
    bool ok = file != nullptr;
    if (ok) {
        DsyBitmapFileHeader header{};
        // The palette makes this over 1000 bytes, kept on the heap and off the task's stack.
        auto info = std::make_unique<DsyBitmapInfo>();
        dsy_beginBitmap(&header, info.get(), rows, cols, fileSize);
        ok = dsy_fwriteBitmapFileHeader(&header, file) && dsy_fwriteBitmapInfo(info.get(), file) &&
             writeRows(rows, cols, file);
    }
    // A failed close loses buffered rows: the file is not written either.
    if (file != nullptr && std::fclose(file) != 0)
        ok = false;
    if (!ok) {
        SYS_logMsg("Couldn't write the bitmap file.\n");
        return 0;
    }
    return 1;
}

}  // namespace

// Shifts once per byte, not once per bit, so the result is not a standard CRC-32 despite the
// polynomial. Sum 0x80000000 with byte 0x05 gives 0 ^ 0x04C11DB7 ^ 0x05 = 0x04C11DB2. Passing the
// result back in as sum continues over the next row.
uint32_t dsy_chksum(uint32_t sum, const uint8_t* bytes, uint32_t length)
{
    for (uint32_t k = 0; k < length; ++k) {
        const uint32_t out = sum & 0x80000000u;
        sum = (sum << 1) ^ (out ? kPolynomial : 0) ^ bytes[k];
    }
    return sum;
}

uint16_t dsy_swapShort(uint16_t value) { return static_cast<uint16_t>(value << 8 | value >> 8); }

uint32_t dsy_swapLong(uint32_t value)
{
    return (value << 24) | ((value << 8) & 0x00FF0000u) | ((value >> 8) & 0x0000FF00u) | (value >> 24);
}

int32_t dsy_setupScreenCopy(uint32_t* rows, uint32_t* cols, uint32_t* fileSize)
{
    // Both corners are inclusive here, unlike the pixel-access areas of the plane dump, whose
    // right and bottom edges are exclusive.
    const DsyArea area{{1, 1}, {static_cast<int32_t>(kScreenCols), static_cast<int32_t>(kScreenRows)},
                       kTextOverActiveWfm};
    dsyHCCustomSetArea(&area, kScreenScan);
    *rows = kScreenRows;
    *cols = kScreenCols;
    *fileSize = fileSizeFor(kScreenRows, kScreenCols);
    return 1;
}

int32_t dsy_setupPixelAccess(uint16_t space, uint32_t* rows, uint32_t* cols, uint32_t* fileSize)
{
    if (space < kFirstSpace || space > kLastSpace) {
        SYS_logMsg("Only Template planes (5 or 6) supported.\n");
        return 0;
    }
    *rows = DSY_WFM_ROWS;
    *cols = DSY_WFM_COLS;
    *fileSize = fileSizeFor(DSY_WFM_ROWS, DSY_WFM_COLS);
    return 1;
}

// bfType holds 'B' in its low byte, so put16 writes "BM" in that order. The positive height marks
// the rows as stored bottom first, which writeBottomUp has to match.
void dsy_beginBitmap(DsyBitmapFileHeader* fileHeader, DsyBitmapInfo* info, uint32_t rows, uint32_t cols,
                     uint32_t fileSize)
{
    *fileHeader = DsyBitmapFileHeader{static_cast<uint16_t>('B' | 'M' << 8), fileSize, 0, 0, kDataOffset};
    info->bmiHeader = DsyBitmapInfoHeader{kInfoHeaderSize, static_cast<int32_t>(cols), static_cast<int32_t>(rows),
                                          1, 8, 0, 0, 0, 0, 0, 0};
    for (int i = 0; i < 256; ++i) {
        // The high nibble of the index picks one of 16 colours and the low nibble a lightness step
        // in percent. Index 40 takes colour entry 16 + 2 = 18 at curve step 8. hls is a copy, so
        // the default table stays unchanged.
        DsyHls hls = dsyDefaultHLSValues[16 + i / 16];
        hls.lightness = static_cast<int16_t>(hls.lightness * dsyGammaCurve[i % 16] / 100);
        DsyRgb rgb{};
        dsyConvertHLStoRGB(&hls, &rgb);
        info->bmiColors[i] = DsyRGBQuad{rgb.blue, rgb.green, rgb.red, 0};
    }
}

// Goes field by field because the struct may hold alignment bytes after bfType, while the file
// needs exactly 2 + 4 + 2 + 2 + 4 = 14.
int32_t dsy_fwriteBitmapFileHeader(const DsyBitmapFileHeader* h, FILE* file)
{
    return put16(file, h->bfType) && put32(file, h->bfSize) && put16(file, h->bfReserved1) &&
           put16(file, h->bfReserved2) && put32(file, h->bfOffBits);
}

int32_t dsy_fwriteBitmapInfoHeader(const DsyBitmapInfoHeader* h, FILE* file)
{
    return put32(file, h->biSize) && put32(file, static_cast<uint32_t>(h->biWidth)) &&
           put32(file, static_cast<uint32_t>(h->biHeight)) && put16(file, h->biPlanes) &&
           put16(file, h->biBitCount) && put32(file, h->biCompression) && put32(file, h->biSizeImage) &&
           put32(file, static_cast<uint32_t>(h->biXPelsPerMeter)) &&
           put32(file, static_cast<uint32_t>(h->biYPelsPerMeter)) && put32(file, h->biClrUsed) &&
           put32(file, h->biClrImportant);
}

int32_t dsy_fwriteRGBQuad(const DsyRGBQuad* q, FILE* file)
{
    const uint8_t b[4] = {q->rgbBlue, q->rgbGreen, q->rgbRed, q->rgbReserved};
    return put(file, b, 4);
}

int32_t dsy_fwriteBitmapInfo(const DsyBitmapInfo* info, FILE* file)
{
    if (!dsy_fwriteBitmapInfoHeader(&info->bmiHeader, file))
        return 0;
    for (const DsyRGBQuad& q : info->bmiColors)
        if (!dsy_fwriteRGBQuad(&q, file))
            return 0;
    return 1;
}

// Expects dsy_setupScreenCopy to have set the area, with the same rows and cols. The engine
// delivers pixels as one stream, so its reported position is checked against the wanted row before
// each row is read.
int32_t dsy_fwriteBitmapContents(uint32_t rows, uint32_t cols, FILE* file)
{
    RowBuffer buffer(rows, cols);
    if (!buffer.bytes || !writePostHeaderPadding(cols, file))
        return 0;
    uint32_t sum = 0;
    DsyPosition position{};
    dsyHCProgress(&position);
    const uint16_t startRow = position.row;
    for (uint32_t r = 0; r < rows; ++r) {
        const uint16_t desiredRow = static_cast<uint16_t>(startRow + r);
        SYS_logMsg("The ASIC's row is %hu, we want %hu. ASIC's col = %hu\n", static_cast<_Vx_usr_arg_t>(position.row),
                   static_cast<_Vx_usr_arg_t>(desiredRow), static_cast<_Vx_usr_arg_t>(position.col));
        // The loop below can only read on, so a position already past the wanted row is caught
        // here.
        if (!(position.row <= desiredRow))
            __assert("Assertion failed: position.usRow <= desiredRow, file screenDump\n");
        // Throws away single pixels until the engine reports the wanted row, for instance when it
        // still stands at the end of the one before.
        while (position.row != desiredRow) {
            uint8_t discard = 0;
            dsyHCRead(&discard, 1);
            dsyHCProgress(&position);
            // A delay of 0 lets other ready tasks of the same priority run.
            taskDelay(0);
        }
        uint8_t* row = buffer.row(r);
        dsyHCRead(row, cols);
        sum = dsy_chksum(sum, row, cols);
        dsyHCProgress(&position);
    }
    logChecksum(sum);
    return buffer.writeBottomUp(file);
}

// Opens a new access window for each row, one row high, so no position has to be tracked between
// rows as in the screen dump.
int32_t dsy_fwriteBitmapPixels(uint16_t space, uint32_t rows, uint32_t cols, FILE* file)
{
    RowBuffer buffer(rows, cols);
    if (!buffer.bytes || !writePostHeaderPadding(cols, file))
        return 0;
    const bool templ = space == DSYPI_TMPL0 || space == DSYPI_TMPL1;
    const uint8_t bit = space == DSYPI_TMPL0 ? kTemplate0Bit : kTemplate1Bit;
    // A template's bottom row (its row 0) is plane row 405, one below the other
    // planes' last: its dump takes plane rows 1 to 405, the same count.
    const uint32_t first = templ ? 1 : 0;
    uint32_t sum = 0;
    for (uint32_t r = 0; r < rows; ++r) {
        const int32_t y = static_cast<int32_t>(first + r);
        const DsyArea area{{0, y}, {static_cast<int32_t>(cols), y + 1}, space};
        dsyPASetCustomAccess(&area, DSY_SCAN_NORMAL);
        uint8_t* row = buffer.row(r);
        dsyPARead(row, cols, nullptr);
        // Taken before the values are changed for display, so the checksum covers the raw plane
        // bytes and leaves out the padding.
        sum = dsy_chksum(sum, row, cols);
        for (uint32_t c = 0; c < cols; ++c) {
            // The templates are single bits of a byte, so the other bits are masked out. Other
            // planes keep 0 as it is and move the rest up by 16: value 5 becomes 21, step 5 of the
            // palette's second colour.
            if (templ)
                row[c] = (row[c] & bit) ? kTemplateShown : 0;
            else if (row[c] != 0)
                row[c] = static_cast<uint8_t>(row[c] + kPlaneValueShift);
        }
    }
    logChecksum(sum);
    return buffer.writeBottomUp(file);
}

int32_t dsy_dumpBitmap(const char* fileName)
{
    uint32_t rows = 0, cols = 0, fileSize = 0;
    dsy_setupScreenCopy(&rows, &cols, &fileSize);
    return dumpTo(fileName, rows, cols, fileSize,
                  [](uint32_t r, uint32_t c, FILE* f) { return dsy_fwriteBitmapContents(r, c, f); });
}

int32_t dsy_dumpPixels(const char* fileName, uint16_t space)
{
    uint32_t rows = 0, cols = 0, fileSize = 0;
    // A refused space ends here, before a file is opened or created.
    if (!dsy_setupPixelAccess(space, &rows, &cols, &fileSize))
        return 0;
    return dumpTo(fileName, rows, cols, fileSize,
                  [space](uint32_t r, uint32_t c, FILE* f) { return dsy_fwriteBitmapPixels(space, r, c, f); });
}

int32_t dsy_dumpActive(const char* fileName) { return dsy_dumpPixels(fileName, DSYPI_WA); }
int32_t dsy_dumpTempl0(const char* fileName) { return dsy_dumpPixels(fileName, DSYPI_TMPL0); }
int32_t dsy_dumpTempl1(const char* fileName) { return dsy_dumpPixels(fileName, DSYPI_TMPL1); }

SHELL_FUNC(dsy_chksum);
SHELL_FUNC(dsy_dumpBitmap);
SHELL_FUNC(dsy_dumpPixels);
SHELL_FUNC(dsy_dumpActive);
SHELL_FUNC(dsy_dumpTempl0);
SHELL_FUNC(dsy_dumpTempl1);
