/*
 * Remembers which waveform each of the four math and four reference waveforms was made from, and
 * lends that waveform's colours to them when their colour setting is inherit. UpdateSourceSlots
 * stores a source as records arrive; a change leads through dsyUpdateMathRefPalette back to
 * UpdateMathRefColors with the palette in use.
 */
#include "display/dsy_color_sources.h"

#include "display/driver/dsy_palette.h"
#include "display/dsy_draw.h"
#include "display/dsy_exec_settings.h"
#include "display/dsy_palette_sync.h"
#include "display/records/dsy_global_modes_record.h"
#include "platform/sys_assert.h"
#include "waveform/wfm_access.h"
#include "waveform/wfm_slot_interface.h"

int32_t wfmMathSourceSlots[4] = {-1, -1, -1, -1};
int32_t wfmRefSourceSlots[4] = {-1, -1, -1, -1};

namespace {
constexpr uint32_t kInherit = 0x00A94004;   // DSYinherit
}  // namespace

void InitializeSourceSlots()
{
    dsyRecordCall("InitializeSourceSlots");
    for (int32_t i = 0; i < 4; ++i)
        wfmMathSourceSlots[i] = wfmRefSourceSlots[i] = -1;
}

void UpdateSourceSlots(const WfmFacade* record)
{
    int32_t* stored = nullptr;
    const int32_t w = slotIdToWaveformIndex(wfmGetSlotID(record));
    // Math waveforms have indexes 4-7 and references 8-11: index 6 uses math entry 2, index 9
    // reference entry 1. The range tests keep the subtraction inside the four-entry tables.
    if (wfmIsSlotAMath(record) && 4 <= w && w < 8)
        stored = &wfmMathSourceSlots[w - 4];
    else if (wfmIsSlotAReference(record) && 8 <= w && w < 12)
        stored = &wfmRefSourceSlots[w - 8];
    else
        return;
    // A source slot id of 0 is stored as -1, the value for no source.
    const int32_t source = static_cast<int32_t>(wfmGetSourceSlotID(record)) - 1;
    if (source == *stored)
        return;
    *stored = source;
    dsyUpdateMathRefPalette();
}

void UpdateMathRefColors(int16_t palette)
{
    dsyRecordCall("UpdateMathRefColors", palette);
    const DsyGlobalModesRecord* gm = dsyExecGM();
    if (gm->mathColor == kInherit) {
        for (int16_t i = 0; i < 4; ++i) {
            const int32_t s = wfmMathSourceSlots[i];
            if (s < 0 || s >= 12)   // none, or no trace colour to take
                continue;
            // Waveform text colours sit one place above the trace colours. For math 2 with source
            // 1, trace colour 1 goes to 6 and text colour 2 to 7.
            dsyLoadHLSToPalette(palette, static_cast<int16_t>(s), static_cast<int16_t>(4 + i), 100);
            dsyLoadTextPaletteIdx(palette, static_cast<int16_t>(s + 1), static_cast<int16_t>(5 + i));
        }
    }
    if (gm->refColor == kInherit) {
        for (int16_t i = 0; i < 4; ++i) {
            const int32_t s = wfmRefSourceSlots[i];
            if (s < 0 || s >= 12)   // none, or no trace colour to take
                continue;
            const int16_t p = dsyGetRefPalette(static_cast<int16_t>(8 + i));
            dsyLoadHLSToPalette(p, static_cast<int16_t>(s), static_cast<int16_t>(8 + i), 100);
            dsyLoadTextPaletteIdx(p, static_cast<int16_t>(s + 1), static_cast<int16_t>(9 + i));
        }
    }
}

int32_t dsySourceSlot(int32_t k)
{
    SYS_ASSERT(0 <= k && k < 8);
    return k < 4 ? wfmMathSourceSlots[k] : wfmRefSourceSlots[k - 4];
}
