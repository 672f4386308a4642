// Engines of the simulated display controller: pixel access, screen copy, the
// clear/copy/decay engine, the CRC engine and the composed screen. Every access goes
// through Plane::get/set, which keep it inside the plane's memory whatever the
// registers say. Callers hold the controller's lock.
#include <chrono>

#include "dsy_sim_internal.h"

namespace dsysim {

namespace {

// One counter step inside a window of `span` positions from `start`; true when it
// wrapped back to the start.
bool step(int& current, int start, int span, bool increasing)
{
    // The window runs away from the start in the counting direction: start 10 with span 5 ends at
    // 14 going up and at 6 going down.
    const int last = increasing ? start + span - 1 : start - (span - 1);
    // The test takes in positions beyond the end as well, so a counter left outside by a register
    // change wraps on its next step instead of running on.
    if (increasing ? current >= last : current <= last) {
        current = start;
        return true;
    }
    current += increasing ? 1 : -1;
    return false;
}

// Scan control bits: 0 sequence (1 = rows first), 1 columns increasing, 2 rows increasing.
void advance(int& column, int& row, UINT16 control, int colStart, int colSpan, int rowStart, int rowSpan)
{
    const bool rowsFirst = control & 1, colUp = control & 2, rowUp = control & 4;
    // The counter named first is the inner one; the outer moves only when the inner wraps. When
    // both wrap together, the scan is back at its start corner and goes round again.
    if (rowsFirst) {
        if (step(row, rowStart, rowSpan, rowUp))
            step(column, colStart, colSpan, colUp);
    } else if (step(column, colStart, colSpan, colUp)) {
        step(row, rowStart, rowSpan, rowUp);
    }
}

int other(int wfm) { return wfm == DSY_SIM_WFM0 ? DSY_SIM_WFM1 : DSY_SIM_WFM0; }

// Planes pixel access reaches: the first is read, all are written. Super-text (7)
// is handled by the callers.
int pixelPlanes(const Controller& c, int* planes)
{
    // Resolved anew for each access, so choices 2 and 3 follow the displayed plane if it changes
    // in the middle of a run.
    switch (c.field(kPxaControl, 4, 3)) {
    case 0: planes[0] = DSY_SIM_WFM0; return 1;
    case 1: planes[0] = DSY_SIM_WFM1; return 1;
    case 2: planes[0] = other(c.displayed); return 1;
    case 3: planes[0] = c.displayed; return 1;
    case 4:
        // Only choice 4 looks at this second field; its value 3 writes all three static planes but
        // reads the reference alone.
        switch (c.field(kPxaControl, 7, 2)) {
        case 0: planes[0] = DSY_SIM_REF; return 1;
        case 1: planes[0] = DSY_SIM_TMPL0; return 1;
        case 2: planes[0] = DSY_SIM_TMPL1; return 1;
        default:
            planes[0] = DSY_SIM_REF;
            planes[1] = DSY_SIM_TMPL0;
            planes[2] = DSY_SIM_TMPL1;
            return 3;
        }
    case 5: planes[0] = DSY_SIM_TEXT0; return 1;
    case 6: planes[0] = DSY_SIM_TEXT1; return 1;
    // Reached with 7 by pixelWrite, which stores the value in both text planes; pixelRead composes
    // the two itself and does not come here for 7.
    default:
        planes[0] = DSY_SIM_TEXT0;
        planes[1] = DSY_SIM_TEXT1;
        return 2;
    }
}

void pixelAdvance(Controller& c)
{
    // The count registers hold the span less one: 499 scans 500 columns and 0 stays on a single
    // one.
    advance(c.pxaColumn, c.pxaRow, c.regs[kPxaControl], c.regs[kPxaColStart] & 0x3FF,
            (c.regs[kPxaColCount] & 0x3FF) + 1, c.regs[kPxaRowStart] & 0x1FF, (c.regs[kPxaRowCount] & 0x1FF) + 1);
}

// Static planes a copy brings along, by DSCpySel.
int copyPlanes(int select, int* planes)
{
    // Order matters where planes overlap: finishCcd lays them down in turn, so a later plane's lit
    // pixel replaces an earlier one's.
    switch (select) {
    case 0: planes[0] = DSY_SIM_REF; return 1;
    case 1: planes[0] = DSY_SIM_REF; planes[1] = DSY_SIM_TMPL0; planes[2] = DSY_SIM_TMPL1; return 3;
    case 2: planes[0] = DSY_SIM_TMPL0; planes[1] = DSY_SIM_TMPL1; return 2;
    case 3: planes[0] = DSY_SIM_TMPL0; return 1;
    case 4: planes[0] = DSY_SIM_TMPL1; return 1;
    case 6: planes[0] = DSY_SIM_REF; planes[1] = DSY_SIM_TMPL0; return 2;
    case 7: planes[0] = DSY_SIM_REF; planes[1] = DSY_SIM_TMPL1; return 2;
    // Select 5 brings no static plane along.
    default: return 0;
    }
}

// Planes a clear fills, by DSClrSel.
int clearPlanes(int select, int update, int active, int* planes)
{
    switch (select) {
    case 0: planes[0] = DSY_SIM_REF; return 1;
    case 1: planes[0] = DSY_SIM_TMPL0; planes[1] = DSY_SIM_TMPL1; return 2;
    case 2: planes[0] = DSY_SIM_TMPL0; return 1;
    case 3: planes[0] = DSY_SIM_TMPL1; return 1;
    case 4: planes[0] = DSY_SIM_REF; planes[1] = DSY_SIM_TMPL0; planes[2] = DSY_SIM_TMPL1; return 3;
    case 5: planes[0] = update; return 1;
    case 6: planes[0] = active; return 1;
    default: planes[0] = DSY_SIM_TEXT0; planes[1] = DSY_SIM_TEXT1; return 2;
    }
}

// Text planes top first for the display's DSTextCtrl and the screen copy's SCTextSel.
int displayTextOrder(int control, int* order)
{
    switch (control) {
    case 0: order[0] = 0; return 1;
    case 1: order[0] = 1; return 1;
    case 3: order[0] = 1; order[1] = 0; return 2;
    default: order[0] = 0; order[1] = 1; return 2;
    }
}

int copyTextOrder(int select, int* order)
{
    switch (select) {
    case 0: order[0] = 0; return 1;
    case 1: order[0] = 1; return 1;
    case 2: case 4: order[0] = 0; order[1] = 1; return 2;
    case 3: order[0] = 1; order[1] = 0; return 2;
    // Selects 5 to 7 show no text, which leaves the waveform, if enabled, and the background.
    default: return 0;
    }
}

UINT8 expand6(UINT16 value)
{
    value &= 0x3F;
    // The top two bits are repeated at the bottom so that the full range is reached: 0x3F becomes
    // 0xFF, 0x20 becomes 0x82 and 0 stays 0.
    return static_cast<UINT8>(value << 2 | value >> 4);
}

}  // namespace

UINT8 pixelRead(Controller& c)
{
    UINT8 value = 0;
    if (c.field(kPxaControl, 4, 3) == 7) {   // super-text: the planes as shown
        const int order[2] = {0, 1};
        const int index = composeIndex(c, c.pxaColumn, c.pxaRow, order, 2, false);
        // The low nibble takes the text plane's base off again: index 243, value 3 in text plane
        // 1, reads as 3, and the background 224 reads as 0.
        value = index >= 224 ? static_cast<UINT8>(index & 0x0F) : 0;
    } else {
        int planes[3];
        pixelPlanes(c, planes);
        value = c.planes[planes[0]].get(c.pxaColumn, c.pxaRow);
    }
    pixelAdvance(c);
    return value;
}

void pixelWrite(Controller& c, UINT8 value)
{
    int planes[3];
    const int n = pixelPlanes(c, planes);
    for (int k = 0; k < n; ++k)
        c.planes[planes[k]].set(c.pxaColumn, c.pxaRow, value);
    // The position moves on even when the pixel lay outside its plane and was dropped, so the
    // words that follow keep their places.
    pixelAdvance(c);
}

UINT8 screenCopyRead(Controller& c)
{
    int order[2];
    const int n = copyTextOrder(c.field(kScControl, 3, 3), order);
    const int index = composeIndex(c, c.scColumn, c.scRow, order, n, c.field(kScControl, 6, 1) != 0);
    // Unlike the pixel port's, these counts are used as they stand, with 0 treated as 1.
    const int colSpan = c.regs[kScColCount] & 0x3FF, rowSpan = c.regs[kScRowCount] & 0x1FF;
    advance(c.scColumn, c.scRow, c.regs[kScControl], c.regs[kScColStart] & 0x3FF, colSpan ? colSpan : 1,
            c.regs[kScRowStart] & 0x1FF, rowSpan ? rowSpan : 1);
    return static_cast<UINT8>(index);
}

void startCcd(Controller& c, int command)
{
    if (command != 1 && command != 2 && command != 4)
        return;   // not a command the engine knows
    // Everything the job needs is latched here, so later register writes or a change of displayed
    // plane do not alter it. No pixel moves until finishCcd.
    CcdJob& j = c.job;
    j.command = command;
    j.clearSelect = c.field(kClearCopy, 0, 3);
    j.copySelect = c.field(kClearCopy, 3, 3);
    j.clearPixel = static_cast<UINT8>(c.field(kPixelValues, 0, 8));
    j.decaySelect = c.field(kDecay, 0, 12);
    j.decayAmount = c.field(kDecay, 12, 4);
    j.active = c.displayed;
    j.update = other(c.displayed);
    j.due = std::chrono::steady_clock::now() + std::chrono::microseconds(c.engineMicroseconds);
    // A waiter must look again, as the job's due time has just been set.
    c.wake.notify_all();
}

void finishCcd(Controller& c)
{
    CcdJob& j = c.job;
    if (j.command == 2) {
        int planes[3];
        const int n = clearPlanes(j.clearSelect, j.update, j.active, planes);
        for (int k = 0; k < n; ++k)
            c.planes[planes[k]].fill(j.clearPixel);
    } else {
        // Copy and decay copy first give every update pixel a value, from the clear pixel or the
        // active plane, then overlay the static planes.
        Plane& update = c.planes[j.update];
        if (j.command == 4) {
            const Plane& active = c.planes[j.active];
            for (size_t k = 0; k < update.pixels.size(); ++k) {
                const UINT8 v = active.pixels[k];
                const int set = v >> 4, intensity = v & 0x0F;
                // Sets 12 to 15 have no select bit and are copied unchanged. With bit 3 selected,
                // 0x35 decays by 2 to 0x33 and by 7 to 0x30: intensity stops at 0 and the set
                // nibble stays.
                const bool decays = set < 12 && (j.decaySelect >> set & 1);
                update.pixels[k] = decays ? static_cast<UINT8>((v & 0xF0) | (intensity > j.decayAmount ? intensity - j.decayAmount : 0)) : v;
            }
        } else {
            update.fill(j.clearPixel);
        }
        int planes[3];
        const int n = copyPlanes(j.copySelect, planes);
        for (int p = 0; p < n; ++p) {
            const Plane& fixed = c.planes[planes[p]];
            // The update plane's size bounds the loop, so a template's additional bottom row is
            // not copied. Zero pixels are transparent and leave what lies below.
            for (size_t k = 0; k < update.pixels.size(); ++k)
                if (fixed.pixels[k])
                    update.pixels[k] = fixed.pixels[k];
        }
    }
    // The engine is idle again before the interrupt source is raised.
    j.command = 0;
    ++c.completed;
    raise(c, DSY_SIM_CCD_DONE);
}

UINT16 crc16Arc(UINT16 crc, UINT8 byte)
{
    crc ^= byte;
    // Bits go in lowest first, hence the right shift and the reflected polynomial. From a CRC of
    // 0, byte 0x01 gives 0xC0C1.
    for (int k = 0; k < 8; ++k)
        crc = (crc & 1) ? static_cast<UINT16>((crc >> 1) ^ 0xA001) : static_cast<UINT16>(crc >> 1);
    return crc;
}

UINT16 computeCrc(const Controller& c, int source)
{
    UINT16 crc = 0;
    // Both ends are included, and each register goes in low byte first; swapping the bytes would
    // change the result.
    auto words = [&](int first, int last) {
        for (int w = first; w <= last; ++w) {
            crc = crc16Arc(crc, static_cast<UINT8>(c.regs[w]));
            crc = crc16Arc(crc, static_cast<UINT8>(c.regs[w] >> 8));
        }
    };
    switch (source) {
    case 0: words(kVgaFirst, kVgaLast); break;
    case 2: {
        // Text plane 0 is on top here whatever the display's text control says, matching what a
        // super-text read returns.
        const int order[2] = {0, 1};
        for (int row = 0; row < kTextRows; ++row)
            for (int col = 0; col < kTextColumns; ++col) {
                const int index = composeIndex(c, col, row, order, 2, false);
                crc = crc16Arc(crc, index >= 224 ? static_cast<UINT8>(index & 0x0F) : 0);
            }
        break;
    }
    case 3:
        // Raw plane bytes in memory order, without palette, text or waveform position.
        for (UINT8 v : c.planes[c.displayed].pixels)
            crc = crc16Arc(crc, v);
        break;
    case 4: words(kTftFirst, kTftLast); break;
    default: {   // the screen's colours
        const std::vector<UINT8> screen = screenIndices(c);
        for (UINT8 index : screen) {
            // The palette holds three banks of 256 words: red, then green, then blue.
            const UINT16 r = c.palette[index], g = c.palette[256 + index], b = c.palette[512 + index];
            // Source 1 feeds three expanded bytes per pixel; the others feed one unexpanded 6-bit
            // component, red for 5, green for 6 and blue otherwise.
            if (source == 1) {
                crc = crc16Arc(crc, expand6(r));
                crc = crc16Arc(crc, expand6(g));
                crc = crc16Arc(crc, expand6(b));
            } else {
                crc = crc16Arc(crc, static_cast<UINT8>((source == 5 ? r : source == 6 ? g : b) & 0x3F));
            }
        }
        break;
    }
    }
    return crc;
}

int composeIndex(const Controller& c, int column, int row, const int* textOrder, int textCount, bool withWfm)
{
    // The first plane in the order with a nonzero pixel wins; zero lets the next layer through.
    for (int k = 0; k < textCount; ++k) {
        const int plane = textOrder[k];
        const UINT8 v = c.planes[DSY_SIM_TEXT0 + plane].get(column, row);
        if (v)
            return (plane == 0 ? 224 : 240) + v;
    }
    if (withWfm) {
        // Screen to waveform coordinates: with 0x1420 in the register the plane starts at column
        // 32, row 20, so screen (40, 25) is its pixel (8, 5).
        const int x = column - c.field(kWfmPosition, 0, 8), y = row - c.field(kWfmPosition, 8, 7);
        const Plane& wfm = c.planes[c.displayed];
        // Tested separately because get returns 0 outside too: an unlit pixel inside the plane
        // gives index 0, while a place outside it gives the text background 224.
        if (wfm.inside(x, y))
            return wfm.get(x, y);
    }
    return 224;   // text colour 0
}

std::vector<UINT8> screenIndices(const Controller& c)
{
    int order[2];
    // The order is read once, so the whole screen is composed with the same text priority.
    const int n = displayTextOrder(c.field(kTextControl, 0, 3), order);
    std::vector<UINT8> screen(static_cast<size_t>(kTextColumns) * kTextRows);
    for (int row = 0; row < kTextRows; ++row)
        for (int col = 0; col < kTextColumns; ++col)
            screen[static_cast<size_t>(row) * kTextColumns + col] =
                static_cast<UINT8>(composeIndex(c, col, row, order, n, true));
    return screen;
}

// The index must lie in 0 to 255; 256 would already take its red from the green bank.
void paletteRgb(const Controller& c, int index, UINT8* red, UINT8* green, UINT8* blue)
{
    *red = expand6(c.palette[index]);
    *green = expand6(c.palette[256 + index]);
    *blue = expand6(c.palette[512 + index]);
}

}  // namespace dsysim
