/*
 * Turns the display settings into palette and graticule state for the driver. A palette switch
 * loads the stored palette, lays the inherited and mask hit colours over it, and then asks for a
 * hardware reload. New user colours rewrite stored palette 1 in place, shown or not, and take the
 * same route when a palette element selects it. The graticule is a single glyph, filled from the
 * settings and passed to the glyph manager through a handle that is made on first use.
 */
#include "display/dsy_palette_sync.h"

#include <algorithm>

#include "display/driver/dsy_glyph.h"
#include "display/driver/dsy_glyph_mgr.h"
#include "display/driver/dsy_graticule.h"
#include "display/driver/dsy_intr.h"
#include "display/driver/dsy_mask_hits.h"
#include "display/driver/dsy_palette.h"
#include "display/dsy_color_sources.h"
#include "display/dsy_draw.h"
#include "display/dsy_exec_settings.h"
#include "display/markers/dsy_markers.h"
#include "display/dsy_net_mgr.h"
#include "display/dsy_sync.h"
#include "display/records/dsy_global_modes_record.h"
#include "display/records/dsy_items.h"
#include "display/records/dsy_user_palette_record.h"
#include "masks/mask_display.h"
#include "platform/sys_assert.h"

DsyGlyphGrat gratGlyph{DSY_GL_GRAT, DSY_GRAT_OFF, 0, 0};
DsyGlyphMgrHandle* gratGlyphHandle = nullptr;

// A selection or type outside the tables is a programming error.
#define DSY_SUPPORT_ASSERT() \
    __assert("Assertion failed: FALSE, file sdtDsySupport, line " SYS_ASSERT_STR(__LINE__) "\n")

namespace {

// Palette selections and graticule types (database enumerators).
constexpr uint32_t DSYpalNormal = 0x00560004, DSYpalUser = 0x00F80004, DSYpalTemperature = 0x00568004,
                   DSYpalSpectral = 0x00564004, DSYpalGreen = 0x00558004, DSYpalGray = 0x00554004;
constexpr uint32_t GRATcrossHair = 0x00134004, GRATframe = 0x00138004, GRATfull = 0x0013C004,
                   GRATgrid = 0x00140004, GRATntsc = 0x00144084, GRATpal = 0x00148104;

constexpr int16_t kUserPalette = 1;
constexpr int kWaveformColours = 12;
constexpr int kGeneralColours = 6;
// Grading ranges start this much darker than the waveform colour.
constexpr int16_t kGradingDepth = 40;

DsyHls userColour(const DsyUserPaletteRecord& r, int index)
{
    return DsyHls{r.hue[index], r.lightness[index], r.saturation[index]};
}

}  // namespace

int16_t dsyGetPalette()
{
    switch (dsyExecGM()->paletteInUse) {
    case DSYpalNormal: return 0;
    case DSYpalUser: return 1;
    case DSYpalTemperature: return 2;
    case DSYpalSpectral: return 3;
    case DSYpalGreen: return 4;
    case DSYpalGray: return 5;
    default: DSY_SUPPORT_ASSERT();
    }
}

void dsyUpdatePalette()
{
    const int16_t palette = dsyGetPalette();
    // Comes first, because the steps below put the inherited and hit colours on top of the stored
    // ones.
    dsySetWaveformPalette(palette, 100, 100);
    UpdateMathRefColors(palette);
    // The new palette's tables carry no hit colour: the mask source's comes back.
    const int32_t slot = ptrMask != nullptr ? ChannelToSlotId(static_cast<uint32_t>(dsyMaskSource(ptrMask))) : -1;
    if (slot >= 0)
        dsyAssignMaskHitColor(slot + 1);
    // Raised last, so that the reload it asks for finds the colours complete.
    iDsyNeedPalupdate = iDsyNeedPalupdate + 1;
}

void dsyUpdateMathRefPalette() { UpdateMathRefColors(dsyGetPalette()); }

void dsyUpdateUserPaletteColors()
{
    dsyRecordCall("dsyUpdateUserPaletteColors");
    const DsyUserPaletteRecord* received = DsyUserPaletteRTLPtr;
    if (received == nullptr)
        return;   // no receiver yet
    // The display keeps a working copy of every received item.
    dsyCopyToWorking(DSY_USER_PALETTE_ITEM, received);
    const DsyUserPaletteRecord& r = *received;
    DsyHls* user = DsyColorPalettes[kUserPalette];
    DsyHls* text0 = user + DSY_PAL_TEXT0;
    DsyHls* text1 = user + DSY_PAL_TEXT1;
    DsyHls* set12 = user + DSY_PAL_SET12;
    DsyHls* set13 = user + DSY_PAL_SET13;

    for (int w = 0; w < kWaveformColours; ++w) {
        const DsyHls c = userColour(r, kGeneralColours + w);
        text0[w + 1] = c;
        DsyHls start = c;
        // Held at 0 so that a dark colour gives no negative lightness: 70 starts its range at 30,
        // while 30 would give -10 and starts at 0.
        start.lightness = static_cast<int16_t>(std::max(c.lightness - kGradingDepth, 0));
        // Each range is a pair of entries, start then end: waveform 3 fills entries 6 and 7 after
        // DSY_PAL_RANGES.
        user[DSY_PAL_RANGES + 2 * w] = start;
        user[DSY_PAL_RANGES + 2 * w + 1] = c;
    }
    text0[0] = userColour(r, 0);
    text0[13] = userColour(r, 1);
    text0[15] = userColour(r, 3);
    text1[1] = userColour(r, 2);
    text1[2] = userColour(r, 5);
    set12[13] = userColour(r, 4);

    // The copies read entries written just above, so they must stay after those assignments.
    text1[0] = text0[0];
    text1[3] = text1[1];
    set12[0] = set12[1] = text0[0];
    set13[0] = set13[1] = text0[0];

    const DsyGlobalModesRecord* modes = dsyExecGM();
    // The two palette elements decide whether to reload, but what dsyUpdatePalette then loads is
    // the palette named by paletteInUse.
    if (dsyGetSpecPalette(modes->palette[0]) == kUserPalette || dsyGetSpecPalette(modes->palette[1]) == kUserPalette)
        dsyUpdatePalette();
}

void dsyRedrawGrat()
{
    int32_t style = DSY_GRAT_OFF;
    switch (dsyExecGM()->gratType) {
    // Off is a style of its own: hiding the graticule goes through the glyph manager like any
    // other redraw.
    case dsyenum::OFF: style = DSY_GRAT_OFF; break;
    case GRATframe: style = DSY_GRAT_FRAME; break;
    case GRATcrossHair: style = DSY_GRAT_CROSSHAIR; break;
    case GRATgrid: style = DSY_GRAT_GRID; break;
    case GRATfull: style = DSY_GRAT_FULL; break;
    case GRATntsc: style = DSY_GRAT_NTSC; break;
    case GRATpal: style = DSY_GRAT_PAL; break;
    default: DSY_SUPPORT_ASSERT();
    }
    gratGlyph.usType = DSY_GL_GRAT;
    gratGlyph.style = style;
    gratGlyph.split = dsyZoomOn() ? 1 : 0;
    gratGlyph.splitRatio = dsyZoomGratSize();
    // The handle is kept, so later redraws update the same glyph instead of adding another. If
    // none can be created, nothing is requested and the next redraw tries again.
    if (gratGlyphHandle == nullptr)
        gratGlyphHandle = dsyGlyphMgrCreateHandle();
    if (gratGlyphHandle != nullptr)
        dsyGlyphMgrUpdate(gratGlyphHandle, reinterpret_cast<const DsyGlyph*>(&gratGlyph));
}
