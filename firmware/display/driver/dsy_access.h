// Display memory through the controller's pixel-access engine: the display spaces,
// the areas of one space, reads, writes, fills and DMA writes of rectangles. The
// set-up registers are cached so that repeated accesses of one size in one space
// cost two register writes.
#pragma once
#include <cstdint>

enum DsySpace : uint16_t {
    DSYPI_W0 = 0,
    DSYPI_W1 = 1,
    DSYPI_WA = 2,   // the waveform plane now displayed
    DSYPI_WU = 3,   // the waveform plane being updated
    DSYPI_REF = 4,
    DSYPI_TMPL0 = 5,
    DSYPI_TMPL1 = 6,
    DSYPI_T0 = 7,
    DSYPI_T1 = 8,
    DSYPI_TS = 11,   // both text planes as shown
};

constexpr int DSY_WFM_COLS = 500;
constexpr int DSY_WFM_ROWS = 405;
constexpr int DSY_TEXT_COLS = 640;
constexpr int DSY_TEXT_ROWS = 480;

// Scan modes: bit 0 sequence (1 row by column), bit 1 columns increasing, bit 2
// rows increasing. Every caller uses 6.
constexpr uint16_t DSY_SCAN_NORMAL = 6;

struct DsyPoint {
    int32_t x;
    int32_t y;
};

// origin inclusive, corner exclusive for pixel access (inclusive for screen copy,
// which reads usSpace as its text-selection word).
struct DsyArea {
    DsyPoint origin;
    DsyPoint corner;
    uint16_t usSpace;
};

// Engine position as the counters read: row, then column.
struct DsyPosition {
    uint16_t row;
    uint16_t col;
};

extern const DsyArea DsyTextArea;
extern const DsyArea DsyWfmArea;

// Settling time after a pixel-access DMA, microseconds (50 at load).
extern int32_t dsyPAPause;

void assertDsyRegion(const DsyArea* area, uint16_t mode);
uint16_t getPAHWSelPlane(uint16_t space);

// Programs pixel access for the area; width x height.
uint32_t dsyPASetCustomAccess(const DsyArea* area, uint16_t mode);
// Pixels one per byte (the port's low data byte); position, when given, is read
// before (reads) or written to the counters before (writes) the transfer.
uint32_t dsyPARead(uint8_t* bytes, uint32_t count, DsyPosition* position);
uint32_t dsyPAWrite(const uint8_t* bytes, uint32_t count, const DsyPosition* position);
// 16-bit words in the processor's order (programmed reads).
uint32_t dsyPAReadDMA(uint16_t* words, uint32_t count, DsyPosition* position);
// count bytes of buffer by a bridge DMA into the pixel-access port.
uint32_t dsyPAWriteDMA(void* buffer, uint32_t count, const DsyPosition* position);
// Every pixel of the area to value, in bursts of at most 32; the last burst's count.
uint32_t dsyPAFillRect(const DsyArea* area, uint8_t value);

// Forgets the cached set-up so that the next access writes every register (the
// controller was reset underneath).
void dsyPAForgetSetup();
