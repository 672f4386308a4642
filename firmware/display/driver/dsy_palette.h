// Colours of the display: HLS triples (hue 0-360 with blue at 0, red at 120 and
// green at 240; lightness and saturation in percent), the seven stored palettes,
// their conversion into the 256-entry colour table (one RGB entry per pixel value)
// and the table's load into the controller's palette RAM at 6 bits per channel.
//
// Colour table: entries 0-191 colour sets 0-11 (pixel value = set x 16 + intensity),
// 192-207 colour set 12, 208-223 colour set 13, 224-239 text plane 0, 240-255 text
// plane 1. Every change of the table counts a palette update (iDsyNeedPalupdate);
// the interrupt handler turns that into one load at the next vertical interval.
//
// The table and the stored palettes are written by the display executor's task and
// read by the palette-load task without a lock: a table read half-rewritten is
// loaded again at the next vertical interval, because every change counts anew.
#pragma once
#include <cstdint>

struct DsyRgb {
    uint8_t red, green, blue;
};

struct DsyHls {
    int16_t hue, lightness, saturation;
};

// Text and trace intensities in percent (75 and 80 at start-up).
struct DsyTextWfmInten {
    uint16_t text;
    uint16_t trace;
};

constexpr int DSY_PALETTE_ENTRIES = 256;
constexpr int DSY_STORED_PALETTES = 7;
constexpr int DSY_PALETTE_TRIPLES = 96;
constexpr int DSY_COLOR_SET_ENTRIES = 16;
// Triple offsets inside a stored palette.
constexpr int DSY_PAL_TEXT0 = 0, DSY_PAL_TEXT1 = 16, DSY_PAL_RANGES = 32, DSY_PAL_SET12 = 64, DSY_PAL_SET13 = 80;
// Colour-table entries.
constexpr uint16_t DSY_RGB_SET12 = 192, DSY_RGB_SET13 = 208, DSY_RGB_TEXT0 = 224, DSY_RGB_TEXT1 = 240;
// Text planes as dsyLoadTextHLSToIdx and dsyVIDApplyPaletteText name them.
constexpr int TEXT_PLANE = 0, HISTOGRAM_PLANE = 1;

extern DsyRgb allRgbValues[DSY_PALETTE_ENTRIES];
// Stored palettes 0-6; palette 1 is the user palette (rewritten from the user
// colour settings), palette 6 is reached by no selection.
extern DsyHls DsyColorPalettes[DSY_STORED_PALETTES][DSY_PALETTE_TRIPLES];
extern const DsyHls dsyDefaultHLSValues[32];
extern const DsyTextWfmInten dsyDefaultTextWfmIntensity;
extern const int16_t dsyGammaCurve[16];
extern DsyTextWfmInten dsyTextWfmInten;
extern uint8_t dsyTFTPalBlink;   // blank the screen while the palette RAM is written

// ---- Conversion ----
void dsyConvertHLStoRGB(const DsyHls* hls, DsyRgb* rgb);
int16_t dsyGetRGBvalue(int16_t m1, int16_t m2, int16_t hue);
// count (16) entries graded from black through start to end; direction 1 walks the
// hue circle downwards, 0 upwards.
void convertHLSRangeToRGBArray(const DsyHls* start, const DsyHls* end, int16_t direction, int16_t intensity,
                               DsyRgb* rgb, int16_t count);

// ---- Colour table ----
void dsyLoadHLSToPalette(int16_t palette, int16_t range, int16_t set, float intensity);
void dsySetColorSetPalette(const DsyHls* triples, uint16_t first);
void dsyVIDApplyPaletteText(const DsyHls* triples, DsyTextWfmInten intensity, int16_t dPlane);
void dsyVIDApplyPaletteWfm(const DsyHls* triples, DsyTextWfmInten intensity);
void dsyVIDHLSSetCustomPalette(const DsyHls* triples, DsyTextWfmInten intensity);
void dsyInitPalette();
void dsySetWaveformPalette(int16_t palette, float textIntensity, float traceIntensity);
// Stored palette number of a palette selection (database enumerator).
int16_t dsyGetSpecPalette(uint32_t selection);
// Stored palette of reference colour set 8-11.
int16_t dsyGetRefPalette(int16_t waveform);
void dsyLoadTextPaletteIdx(int16_t palette, int16_t triple, int16_t index);
void dsyLoadTextHLSToIdx(const DsyHls* hls, int16_t dPlane, int16_t index);

// ---- Hardware ----
// count entries from first into the palette RAM (6 bits per channel).
void dsyLoadPaletteTFT(const DsyRgb* rgb, uint16_t first, uint16_t count);
void dsyLoadPalette(const DsyRgb* rgb, uint16_t first, uint16_t count);
void dsyVIDTextBrightness(uint16_t value);
void dsyVIDTraceBrightness(uint16_t value);

// ---- Debugging from the shell ----
void dsyRgbPoke(int32_t red, int32_t green, int32_t blue, int32_t index);
void dsyHlsPoke(int32_t hue, int32_t lightness, int32_t saturation, int32_t index);
void dsyPrintHLSRGB(int32_t hue, int32_t lightness, int32_t saturation);
