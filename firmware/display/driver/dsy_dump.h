// Screen and plane dumps to BMP files (uncompressed, 8 bits per pixel, a fixed
// 256-colour palette) for service and debugging. The screen dump reads the
// composed screen back through the screen-copy engine; the plane dumps read one
// display plane through pixel access. Each logs its progress and a checksum of the
// pixel data as read, so that two dumps can be compared without moving them.
//
// The files are ordinary bottom-up BMPs: the data offset and file size fields
// count the two zero bytes after the palette and the row padding, and the rows are
// stored bottom row first, so any BMP reader shows the picture upright.
#pragma once
#include <cstdint>
#include <cstdio>

struct DsyBitmapFileHeader {
    uint16_t bfType;   // "BM"
    uint32_t bfSize;
    uint16_t bfReserved1;
    uint16_t bfReserved2;
    uint32_t bfOffBits;
};

struct DsyBitmapInfoHeader {
    uint32_t biSize;
    int32_t biWidth;
    int32_t biHeight;
    uint16_t biPlanes;
    uint16_t biBitCount;
    uint32_t biCompression;
    uint32_t biSizeImage;
    int32_t biXPelsPerMeter;
    int32_t biYPelsPerMeter;
    uint32_t biClrUsed;
    uint32_t biClrImportant;
};

struct DsyRGBQuad {
    uint8_t rgbBlue, rgbGreen, rgbRed, rgbReserved;
};

struct DsyBitmapInfo {
    DsyBitmapInfoHeader bmiHeader;
    DsyRGBQuad bmiColors[256];
};

// Bytes between the palette and the first pixel row.
constexpr uint32_t DSY_BMP_POST_HEADER_PAD = 2;
// 14 + 40 + 1024: the headers and the palette.
constexpr uint32_t DSY_BMP_HEADERS = 1078;

// Checksum step over length bytes: sum = (sum << 1) ^ (0x04C11DB7 when the bit
// shifted out was 1) ^ byte, in 32-bit arithmetic.
uint32_t dsy_chksum(uint32_t sum, const uint8_t* bytes, uint32_t length);
uint16_t dsy_swapShort(uint16_t value);
uint32_t dsy_swapLong(uint32_t value);

// Source set-up and header values (rows, columns, file size). The plane dump takes
// spaces 2 to 6; another space is logged and gives 0.
int32_t dsy_setupScreenCopy(uint32_t* rows, uint32_t* cols, uint32_t* fileSize);
int32_t dsy_setupPixelAccess(uint16_t space, uint32_t* rows, uint32_t* cols, uint32_t* fileSize);
void dsy_beginBitmap(DsyBitmapFileHeader* fileHeader, DsyBitmapInfo* info, uint32_t rows, uint32_t cols,
                     uint32_t fileSize);

// Field-by-field writers (little-endian): 1, or 0 at the first short write.
int32_t dsy_fwriteBitmapFileHeader(const DsyBitmapFileHeader* header, FILE* file);
int32_t dsy_fwriteBitmapInfoHeader(const DsyBitmapInfoHeader* header, FILE* file);
int32_t dsy_fwriteRGBQuad(const DsyRGBQuad* quad, FILE* file);
int32_t dsy_fwriteBitmapInfo(const DsyBitmapInfo* info, FILE* file);
// Pixel rows of the screen dump and of a plane dump: 1, or 0 when a row could not
// be kept or written.
int32_t dsy_fwriteBitmapContents(uint32_t rows, uint32_t cols, FILE* file);
int32_t dsy_fwriteBitmapPixels(uint16_t space, uint32_t rows, uint32_t cols, FILE* file);

// The dumps: 1 when the file was written, 0 (logged) when not.
int32_t dsy_dumpBitmap(const char* fileName);
int32_t dsy_dumpPixels(const char* fileName, uint16_t space);
int32_t dsy_dumpActive(const char* fileName);
int32_t dsy_dumpTempl0(const char* fileName);
int32_t dsy_dumpTempl1(const char* fileName);
