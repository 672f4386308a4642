#include "display/driver/dsy_palette.h"

#include "display/driver/dsy_hw.h"
#include "platform/sys_assert.h"

DsyRgb allRgbValues[DSY_PALETTE_ENTRIES];
uint8_t dsyTFTPalBlink = 0;
DsyTextWfmInten dsyTextWfmInten = {75, 80};

namespace {

constexpr int kSets = 14;
constexpr int kTextBase0 = 224, kTextBase1 = 240;
constexpr uint32_t kBlankAll = 3, kBlankNone = 0;

// Brightest colour of each waveform colour set (intensity 15).
constexpr DsyRgb kSetColours[kSets] = {
    {255, 255, 0}, {0, 255, 255}, {255, 0, 255}, {0, 255, 0},   {255, 128, 0}, {0, 128, 255}, {255, 0, 0},
    {128, 255, 128}, {255, 255, 255}, {255, 192, 128}, {128, 192, 255}, {192, 128, 255}, {255, 64, 64},
    {255, 255, 255}};
constexpr DsyRgb kTextColours[16] = {
    {0, 0, 0},       {255, 255, 0},   {0, 255, 255},  {255, 0, 255}, {0, 255, 0},   {255, 128, 0},
    {0, 128, 255},   {255, 0, 0},     {200, 200, 200}, {255, 255, 255}, {128, 128, 128}, {255, 192, 192},
    {192, 192, 255}, {64, 160, 160},  {0, 0, 0},      {0, 200, 100}};

void loadChannel(const DsyRgb* rgb, uint16_t index, uint16_t count, uint8_t DsyRgb::*channel)
{
    dsyRegWrite(DSY_TFTIndx, index);
    for (uint16_t k = 0; k < count; ++k)
        dsyRegWrite(DSY_TFTData, rgb[k].*channel >> 2);
}

}  // namespace

void dsyLoadPaletteTFT(const DsyRgb* rgb, uint16_t usStart, uint16_t usCount)
{
    SYS_ASSERT(256 >= (usStart + usCount));
    if (dsyTFTPalBlink)
        dsyRegWrite(DSY_VGABlCtrl, kBlankAll);
    dsyRegWrite(DSY_TFTUPAcc, 1);
    loadChannel(rgb, usStart, usCount, &DsyRgb::red);
    loadChannel(rgb, static_cast<uint16_t>(usStart + 256), usCount, &DsyRgb::green);
    loadChannel(rgb, static_cast<uint16_t>(usStart + 512), usCount, &DsyRgb::blue);
    dsyRegWrite(DSY_TFTUPAcc, 0);
    if (dsyTFTPalBlink)
        dsyRegWrite(DSY_VGABlCtrl, kBlankNone);
}

void dsyLoadPalette(const DsyRgb* rgb, uint16_t first, uint16_t count) { dsyLoadPaletteTFT(rgb, first, count); }

void dsyInitPalette()
{
    for (int set = 0; set < kSets; ++set)
        for (int i = 0; i < 16; ++i) {
            const DsyRgb& top = kSetColours[set];
            allRgbValues[set * 16 + i] = {static_cast<uint8_t>(top.red * i / 15),
                                          static_cast<uint8_t>(top.green * i / 15),
                                          static_cast<uint8_t>(top.blue * i / 15)};
        }
    for (int i = 0; i < 16; ++i) {
        allRgbValues[kTextBase0 + i] = kTextColours[i];
        allRgbValues[kTextBase1 + i] = kTextColours[i];
    }
    dsyLoadPaletteTFT(allRgbValues, 0, DSY_PALETTE_ENTRIES);
}
