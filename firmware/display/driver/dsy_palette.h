// The colour table (256 RGB entries, one per pixel value) and its load into the
// controller's palette RAM. Least form until the palettes and their HLS
// conversion exist: dsyInitPalette fills the table with fixed default colours.
#pragma once
#include <cstdint>

struct DsyRgb {
    uint8_t red, green, blue;
};

constexpr int DSY_PALETTE_ENTRIES = 256;
extern DsyRgb allRgbValues[DSY_PALETTE_ENTRIES];
extern uint8_t dsyTFTPalBlink;   // blank the screen while the palette RAM is written

// count entries from first into the palette RAM (6 bits per channel).
void dsyLoadPaletteTFT(const DsyRgb* rgb, uint16_t first, uint16_t count);
void dsyLoadPalette(const DsyRgb* rgb, uint16_t first, uint16_t count);
// Default colours into the table and the palette RAM.
void dsyInitPalette();

// Text and trace intensities in percent (75 and 80 at start-up).
struct DsyTextWfmInten {
    uint16_t text;
    uint16_t trace;
};
extern DsyTextWfmInten dsyTextWfmInten;
