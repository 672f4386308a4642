// Graticules, drawn into the text planes as a glyph: a frame with edge ticks and
// one of the interior styles, over the whole waveform area or as two stacked
// graticules with a separator band in text plane 1; two styles are video
// graticules with level scales (IRE, volts). Lines use the graticule colour and
// the caller's rule (XOR through the glyph manager). Display executor's task only.
#pragma once
#include <cstdint>

struct DsyGlyph;

// One graticule, pixels of text plane 0: width nX x divW, height nY x divH.
struct DsyGrat {
    int32_t x0, y0;
    int32_t divW, divH;
    int32_t nX, nY;
    int32_t colour;   // 4-bit text colour
    int32_t reserved; // 3, not used by drawing
};

extern const DsyGrat DsySingleGrat;
extern const DsyGrat DsyDblUpper8020Grat;
extern const DsyGrat DsyDblLower8020Grat;
extern const DsyGrat DsyDblUpper5050Grat;
extern const DsyGrat DsyDblLower5050Grat;

// Graticule styles (DsyGlyphGrat::style).
enum DsyGratStyle : int32_t {
    DSY_GRAT_OFF = 0,
    DSY_GRAT_FRAME = 1,
    DSY_GRAT_CROSSHAIR = 2,
    DSY_GRAT_GRID = 3,
    DSY_GRAT_FULL = 4,
    DSY_GRAT_NTSC = 5,
    DSY_GRAT_PAL = 6,
};

// Colour of the separator bands (text plane 1).
constexpr uint8_t DSY_GRAT_BAND_COLOUR = 4;

// Label texts and their 16 x 5 bitmaps (rows of 16 bits, most significant bit
// leftmost; rows 5-15 are 0). An empty text has no label.
constexpr int DSY_NTSC_LABELS = 16;
constexpr int DSY_PAL_LABELS = 12;
extern const char* const ntscLabels[DSY_NTSC_LABELS];
extern const char* const palLabels[DSY_PAL_LABELS];
extern const uint16_t NTSCLabelGlyphs[DSY_NTSC_LABELS][16];
extern const uint16_t PALLabelGlyphs[DSY_PAL_LABELS][16];
extern const uint16_t DsyNZP7[16];
extern const uint16_t DsyNP35[16];

void dsyTXDrawGratGlyph(int32_t plane, int32_t rule, const DsyGlyph* glyph);
void dsyTXDrawGratFrame(int32_t plane, int32_t rule, const DsyGrat* grat);
void dsyTXDrawGratMajDots(int32_t plane, int32_t rule, int32_t skipCentre, const DsyGrat* grat);
void dsyTXDrawGratMinDots(int32_t plane, int32_t rule, int32_t skipCentre, const DsyGrat* grat);
void dsyTXDrawGratQuadTicks(int32_t plane, int32_t rule, const DsyGrat* grat);
// The horizontal half of the centre cross at y0 + row.
void dsyTXDrawVideoQuadTicks(int32_t plane, int32_t rule, const DsyGrat* grat, int32_t row);
void dsyTXDrawNTSCGratFrame(int32_t plane, int32_t rule, const DsyGrat* grat);
void dsyTXDrawPALGratFrame(int32_t plane, int32_t rule, const DsyGrat* grat);
