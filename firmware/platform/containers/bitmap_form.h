// Forms: heap records describing monochrome bitmaps, one bit a pixel, each
// row padded to whole 16-bit words. A form owns its pixel buffer.
#pragma once
#include <cstdint>

#include "platform/int_geometry.h"

struct Form {
    uint8_t* bits;      // pixel rows, freed by form_free
    int32_t width;      // pixels
    int32_t height;     // pixels
    Point offset;       // position: (0, 0), or the top-left of the source rectangle
    int32_t rowBytes;   // 2 * ((width + 15) / 16)
    int32_t tag;        // 0 in every form made here
};

// Allocates a record of recordSize bytes (0: the size of Form) and takes over
// bits as its pixels. Null when the heap refuses; bits then stay the caller's.
// A recordSize smaller than Form is raised to it.
Form* form_widthHeightBits(int32_t width, int32_t height, uint8_t* bits, int32_t recordSize);
// As above with a new, uninitialised buffer of rowBytes * height bytes (none
// for 0 bytes). Null, with nothing kept, when either allocation fails or the
// byte count is negative.
Form* form_widthHeight(int32_t width, int32_t height, int32_t recordSize);
// As form_widthHeight, every byte set to the low 8 bits of fill.
Form* form_widthHeightInit(int32_t width, int32_t height, int32_t recordSize, int32_t fill);
// A form the size of r at r's top-left; pixels uninitialised.
Form* form_fromRect(const Rect* r);

Rect* form_boundingBox(Rect* result, const Form* form);
int32_t form_numBytes(const Form* form);   // height * rowBytes
// Extents, offsets and tags equal, then the buffers byte for byte (row padding too).
bool form_eq(const Form* a, const Form* b);
// Frees the pixels, when there are any, then the record; null does nothing.
void form_free(Form* form);
