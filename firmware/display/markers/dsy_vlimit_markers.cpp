/*
 * Shows and times out a composite glyph per channel and view that marks where the channel's limits
 * lie on the screen. dsySyncTraceVLimit copies new limits into ExecTVL, and dsyApplyMVLExtent
 * turns them into rows, brings the members into line with the header, settles who gets the message
 * line, draws and starts the timer. dsyVLimitExtMarkers later puts out what has been shown long
 * enough. The header's state says whether the channel and graticule are displayed, while the
 * member states say what is visible, so a timed-out marker keeps its header ON and reappears only
 * on a change of rows or state, or when forced.
 */
#include "display/dsy_vlimit_markers.h"

#include <cstring>

#include "display/driver/dsy_blit.h"
#include "display/driver/dsy_glyph.h"
#include "display/driver/dsy_glyph_mgr.h"
#include "display/driver/dsy_text_plane.h"
#include "display/dsy_draw.h"
#include "display/dsy_exec_settings.h"
#include "display/dsy_indicator_tiles.h"
#include "display/dsy_markers.h"
#include "display/dsy_tx.h"
#include "display/records/dsy_trace_vlimit_record.h"
#include "platform/sys_assert.h"
#include "shellSym.h"
#include "tickLib.h"

DsyGlyphMetaVLimit dgmvlVLimitGlyph[DSY_VLIMIT_VIEWS][DSY_VLIMIT_CHANS];
DsyGlyphMgrHandle* dsyGlyphMetaVLimitHandle[DSY_VLIMIT_VIEWS * DSY_VLIMIT_CHANS];
float ExecTVL[2 * DSY_VLIMIT_CHANS];
uint32_t DsyVLimitTick[DSY_VLIMIT_CHANS];
int32_t sActiveText[DSY_VLIMIT_VIEWS] = {-1, -1};

namespace {

constexpr uint32_t kOn = dsyenum::ON;
constexpr uint32_t kOff = dsyenum::OFF;
// The message waits this far left of its place while it is not shown.
constexpr int32_t kParkShift = 500;
constexpr int32_t kOffScreenRow = -100;

DsyGlyph member(uint16_t type, int32_t column, int32_t hotX, int32_t hotY, int32_t offY, const Rect* clip,
                int32_t channel)
{
    DsyGlyph g{};
    g.usType = type;
    g.state = kOff;
    g.x = column;
    g.y = 0;
    g.hotX = hotX;
    g.hotY = hotY;
    g.offX = 24;
    g.offY = offY;
    g.clip = clip;
    g.fg = static_cast<uint8_t>(channel + 1);
    g.bg = 0;
    return g;
}

// Start values of one composite: the members are OFF, and rows and line length stay 0 until
// dsyMakeMVLConsistent sets them. Channels stand 10 columns apart, so channel 2 has its line at
// column 35.
DsyGlyphMetaVLimit templateOf(int32_t view, int32_t channel)
{
    const int32_t offY = view == 0 ? 42 : 246;
    const Rect* clip = view == 0 ? &DsySglGrClipRect : &DsyDualGrLwClipRect;
    const int32_t column = 15 + 10 * channel;
    DsyGlyphMetaVLimit m;
    std::memset(&m, 0, sizeof m);   // compared byte for byte: no stray padding
    m.g = member(DSY_GL_META_VLIMIT, 0, 0, 0, offY, clip, channel);
    m.g.state = view == 0 ? kOn : kOff;
    m.dgsUprBound.g = member(DSY_GL_SIMPLE, column, 3, 0, offY, clip, channel);
    m.dgsUprBound.bits = DsyTileUprVLimit;
    m.dgsUprBound.forced = 1;
    m.dgsUprBound.pExtent = Point{7, 6};
    m.dgsLwrBound.g = member(DSY_GL_SIMPLE, column, 3, 5, offY, clip, channel);
    m.dgsLwrBound.bits = DsyTileLwrVLimit;
    m.dgsLwrBound.forced = 1;
    m.dgsLwrBound.pExtent = Point{7, 6};
    m.dglConLine.g = member(DSY_GL_LINE, column, 0, 0, offY, clip, channel);
    m.dglConLine.bits = DsyTileVLimit;
    m.dglConLine.period = 16;
    m.dglConLine.length = 0;
    m.dglConLine.orientation = 1;
    m.dglConLine.device = FORM_DT_TEXT0;
    // The message starts parked: channel 1 waits at column -465 and appears at 35 once kParkShift
    // is added. A negative column thus means parked, which dsyFixTextActivation relies on.
    m.dgtMsg.g = member(DSY_GL_TEXT, -475 + 10 * channel, 10, 0, offY, clip, channel);
    m.dgtMsg.font = &font_std;
    // The copy leaves out the last byte, which the memset above has set to 0, so the text stays
    // terminated.
    std::strncpy(m.dgtMsg.text, "Probe dynamic range.", sizeof m.dgtMsg.text - 1);
    return m;
}

void initRecords()
{
    for (int32_t v = 0; v < DSY_VLIMIT_VIEWS; ++v)
        for (int32_t c = 0; c < DSY_VLIMIT_CHANS; ++c)
            dgmvlVLimitGlyph[v][c] = templateOf(v, c);
}

[[maybe_unused]] const bool recordsReady = (initRecords(), true);

DsyGlyphMgrHandle*& handleOf(int32_t view, int32_t channel) { return dsyGlyphMetaVLimitHandle[4 * view + channel]; }

void draw(int32_t view, int32_t channel)
{
    DsyGlyphMgrHandle* h = handleOf(view, channel);
    if (h != nullptr)
        dsyGlyphMgrUpdate(h, &dgmvlVLimitGlyph[view][channel].g);
}

void setMemberStates(DsyGlyphMetaVLimit& m, uint32_t state)
{
    m.dgsUprBound.g.state = state;
    m.dgsLwrBound.g.state = state;
    m.dglConLine.g.state = state;
    m.dgtMsg.g.state = state;
}

// Members follow the header: states, rows, line length, clip, message row.
void dsyMakeMVLConsistent(DsyGlyphMetaVLimit& m)
{
    setMemberStates(m, m.g.state);
    const int32_t upper = m.g.y;
    const int32_t lower = m.lowerY;
    m.dgsUprBound.g.y = upper;
    m.dglConLine.g.y = upper;
    m.dgsLwrBound.g.y = lower;
    // Rows grow downwards, so the lower limit is expected to have the larger row: rows 40 and 240
    // give a length of 200.
    m.dglConLine.length = static_cast<uint16_t>(lower - upper);
    m.dgsUprBound.g.clip = m.g.clip;
    m.dgsLwrBound.g.clip = m.g.clip;
    m.dglConLine.g.clip = m.g.clip;
    m.dgtMsg.g.clip = m.g.clip;
    // The message hangs below the upper cap if there is room, else stands above the lower one. In
    // a clip 400 rows high, an upper row of 100 puts it at 114; an upper row of -30 with a lower
    // row of 250 puts it at 246. With neither end usable it goes off screen.
    const int32_t height = m.g.clip->bottom - m.g.clip->top;
    if (0 <= upper && upper < height - 20)
        m.dgtMsg.g.y = upper + 14;
    else if (20 <= lower && lower < height)
        m.dgtMsg.g.y = lower - 4;
    else
        m.dgtMsg.g.y = kOffScreenRow;
}

}  // namespace

void dsyVLimitReset()
{
    initRecords();
    std::memset(dsyGlyphMetaVLimitHandle, 0, sizeof dsyGlyphMetaVLimitHandle);
    std::memset(ExecTVL, 0, sizeof ExecTVL);
    std::memset(DsyVLimitTick, 0, sizeof DsyVLimitTick);
    sActiveText[0] = sActiveText[1] = -1;
}

void dsyInitTraceVLimitMarkers()
{
    for (auto& h : dsyGlyphMetaVLimitHandle) {
        DsyGlyphMgrHandle* ulHandle = dsyGlyphMgrCreateHandle();
        SYS_ASSERT(ulHandle);
        h = ulHandle;
    }
    std::memset(DsyVLimitTick, 0, sizeof DsyVLimitTick);
}

uint32_t dsyGratState(int32_t view)
{
    if (view == 1)
        return dsyExecZGD()->state;
    return dsyZoomOn() && dsyZoomGratSize() == 100 ? kOff : kOn;
}

// The holder may take its own line again, so repeated updates of one channel succeed. A line held
// by another channel is refused until that channel gives it back.
bool takeTextResource(int32_t channel, int32_t view)
{
    if (dsyTXHalfScreen())
        return false;
    if (sActiveText[view] != -1 && sActiveText[view] != channel)
        return false;
    sActiveText[view] = channel;
    return true;
}

bool giveTextResource(int32_t channel, int32_t view)
{
    if (sActiveText[view] != channel)
        return false;
    sActiveText[view] = -1;
    return true;
}

// A message that is refused the line keeps its state ON but stays at its negative column. The sign
// tests stop the shift from being applied twice: -475 becomes 25, and a second call leaves it at
// 25.
void dsyFixTextActivation(DsyGlyphText* message, int32_t channel, int32_t view)
{
    if (message->g.state != kOff) {
        if (takeTextResource(channel, view) && message->g.x < 0)
            message->g.x += kParkShift;
    } else {
        if (giveTextResource(channel, view) && message->g.x > 0)
            message->g.x -= kParkShift;
    }
}

void dsyArmVLimitExtTimer(int32_t channel)
{
    // 0 means nothing pending: a marker shown at tick 0 counts from tick 1.
    const uint32_t now = static_cast<uint32_t>(tickGet());
    DsyVLimitTick[channel] = now != 0 ? now : 1;
}

void dsyApplyMVLExtent(int32_t channel, int32_t view, bool force)
{
    DsyGlyphMetaVLimit& m = dgmvlVLimitGlyph[view][channel];
    bool changed = force;
    const uint32_t wanted = dsyTraceDisplayed(channel) && dsyGratState(view) == kOn ? kOn : kOff;
    if (wanted != m.g.state) {
        m.g.state = wanted;
        changed = true;
    }
    // Rows are recomputed only while the graticule and trace are shown. A header that is OFF keeps
    // its last rows, and its return to ON counts as a change by itself.
    if (m.g.state == kOn) {
        const int32_t upper = dsyTxVUnitsToRow(channel, view, ExecTVL[channel]);
        const int32_t lower = dsyTxVUnitsToRow(channel, view, ExecTVL[DSY_VLIMIT_CHANS + channel]);
        if (upper != m.g.y) {
            m.g.y = upper;
            changed = true;
        }
        if (lower != m.lowerY) {
            m.lowerY = lower;
            changed = true;
        }
    }
    // Unchanged rows end here without a redraw or a new timer, which keeps a marker that has timed
    // out from coming back on every update.
    if (!changed)
        return;
    // The order matters: this call copies the header's state to the members, the range test may
    // then clear them, and the text step reads the message's resulting state.
    dsyMakeMVLConsistent(m);
    // The whole screen lies inside the valid range: nothing to show.
    if (m.g.y + m.g.offY < m.g.clip->top && m.lowerY + m.g.offY >= m.g.clip->bottom)
        setMemberStates(m, kOff);
    dsyFixTextActivation(&m.dgtMsg, channel, view);
    draw(view, channel);
    if (m.g.state == kOn)
        dsyArmVLimitExtTimer(channel);
}

void dsyUpdateTraceVLimitMarker(int32_t channel)
{
    if (channel < 0 || channel > 3)
        return;
    dsyRecordCall("dsyUpdateTraceVLimitMarker", channel);
    dsyApplyMVLExtent(channel, 0, false);
    dsyApplyMVLExtent(channel, 1, false);
}

void dsyUpdateTraceVLimitMarkers()
{
    for (int32_t c = 0; c < DSY_VLIMIT_CHANS; ++c)
        dsyUpdateTraceVLimitMarker(c);
}

void dsySyncTraceVLimit()
{
    const DsyTraceVLimitRecord* in = DsyTraceVLimitDataRtlPtr;
    if (in == nullptr)
        return;
    for (int32_t c = 0; c < DSY_VLIMIT_CHANS; ++c) {
        // The copy is written before the update because dsyApplyMVLExtent reads the limits from
        // ExecTVL.
        const bool changed = ExecTVL[c] != in->maxValidInput[c] || ExecTVL[DSY_VLIMIT_CHANS + c] != in->minValidInput[c];
        ExecTVL[c] = in->maxValidInput[c];
        ExecTVL[DSY_VLIMIT_CHANS + c] = in->minValidInput[c];
        if (changed)
            dsyUpdateTraceVLimitMarker(c);
    }
}

void dsyVLimitUpdateZoomState()
{
    for (int32_t c = 0; c < DSY_VLIMIT_CHANS; ++c) {
        dgmvlVLimitGlyph[0][c].g.clip = zoomUpperClip;
        DsyGlyphMetaVLimit& z = dgmvlVLimitGlyph[1][c];
        z.g.clip = zoomLowerClip;
        z.g.offY = lLowerGlyphOffset;
        // dsyMakeMVLConsistent hands the header's clip to the members but not its row offset, so
        // each zoom member gets the offset here. The zoom composite itself is not redrawn in this
        // function.
        z.dgsUprBound.g.offY = lLowerGlyphOffset;
        z.dgsLwrBound.g.offY = lLowerGlyphOffset;
        z.dglConLine.g.offY = lLowerGlyphOffset;
        z.dgtMsg.g.offY = lLowerGlyphOffset;
        dsyApplyMVLExtent(c, 0, true);
    }
}

// Clears the member states only. The header stays ON, so the next dsyApplyMVLExtent can tell a
// real change from the mere end of the display time.
void dsyVLimitExtMarker(int32_t channel)
{
    for (int32_t v = 0; v < DSY_VLIMIT_VIEWS; ++v) {
        DsyGlyphMetaVLimit& m = dgmvlVLimitGlyph[v][channel];
        if (m.g.state == kOff)
            continue;
        setMemberStates(m, kOff);
        dsyFixTextActivation(&m.dgtMsg, channel, v);
        draw(v, channel);
    }
    DsyVLimitTick[channel] = 0;
}

void dsyVLimitExtMarkers()
{
    const uint32_t now = static_cast<uint32_t>(tickGet());
    for (int32_t c = 0; c < DSY_VLIMIT_CHANS; ++c) {
        const uint32_t t = DsyVLimitTick[c];
        // The unsigned difference stays right when the tick counter wraps: a marker shown at
        // 0xFFFFFFF0 is 0x78 = 120 ticks old at tick 0x68 and goes out.
        if (t != 0 && now - t >= DSY_VLIMIT_SHOW_TICKS)
            dsyVLimitExtMarker(c);
    }
}

void dsyTestTraceVLimit(int32_t channel, int32_t upper, int32_t lower)
{
    if (channel < 0 || channel >= DSY_VLIMIT_CHANS)
        return;
    // Both arguments are cut to 16 bits before scaling, so 50 becomes 5.0 and -50 becomes -5.0.
    // The values stay until dsySyncTraceVLimit finds that they differ from the received record.
    ExecTVL[channel] = static_cast<float>(static_cast<int16_t>(upper)) / 10.0f;
    ExecTVL[DSY_VLIMIT_CHANS + channel] = static_cast<float>(static_cast<int16_t>(lower)) / 10.0f;
    dsyUpdateTraceVLimitMarker(channel);
}

SHELL_FUNC(dsyTestTraceVLimit);
SHELL_FUNC(dsyVLimitExtMarkers);
