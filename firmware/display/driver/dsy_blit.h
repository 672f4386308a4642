// The general block transfer into the text planes: a one-bit source form, a
// destination form and a colour form combined over a rectangle under a
// combination rule, clipped against the destination, the source and a clip
// rectangle. The engine does the work; the processor feeds a memory source word
// by word through its data port. Transfers into memory forms are refused.
#pragma once
#include <cstdint>

#include "platform/int_geometry.h"

// Form device types.
enum DsyFormDevice : int32_t {
    FORM_DT_MEMORY = 0,
    FORM_DT_COLOR = 2,
    FORM_DT_TILE0 = 11,
    FORM_DT_TILE1 = 12,
    FORM_DT_TILE2 = 13,
    FORM_DT_TILE3 = 14,
    FORM_DT_TEXT0 = 15,
    FORM_DT_TEXT1 = 16,
};

// A form. Memory sources are rows of `raster` bytes, most significant bit of
// each byte leftmost (the board's byte order); tile patterns are sixteen 16-bit
// rows, most significant bit leftmost. A colour form's bits, when set and
// non-empty, are halftone data.
struct DsyBlitForm {
    const void* bits;
    int32_t width;
    int32_t height;
    int32_t xOff;
    int32_t yOff;
    int32_t raster;        // bytes per row of a memory source
    int32_t deviceType;    // DsyFormDevice
    uint8_t fg;            // colours of a colour form (4-bit)
    uint8_t bg;
};

// One transfer. The clip rectangle is left, top, right, bottom (exclusive).
struct DsyBlitParams {
    DsyBlitForm* sourceForm;
    DsyBlitForm* destForm;
    DsyBlitForm* colorForm;
    int32_t rule;          // raster operation 0-15 (16: XOR with the colours exchanged)
    int32_t destX;
    int32_t destY;
    int32_t sourceX;
    int32_t sourceY;
    int32_t width;
    int32_t height;
    Rect clip;
};

// The text planes as destination forms (640 x 480).
extern DsyBlitForm DsyText0Form;
extern DsyBlitForm DsyText1Form;

// Performs the transfer; returns when the engine has been started (it releases
// semBlit at its done interrupt) or, for anything drawn nothing, with semBlit
// released. 0, or -1 when the transfer was refused (a memory destination).
int32_t scopeBitBlt(DsyBlitParams* blit);

// The byte in all four bytes of a word.
uint32_t replicateByte(uint8_t value);

// Engine transfers of the current set-up (exposed for the block-transfer tests).
void multiPlaneCopy(uint8_t fg, uint8_t bg, int32_t sourceType);
void copyLoopInt();
void copyLoopExtSInt();
