#include "display/driver/dsy_blit.h"

#include <algorithm>

#include "display/driver/dsy_hw.h"
#include "display/driver/dsy_sems.h"
#include "display/driver/dsy_text_plane.h"
#include "platform/sys_assert.h"

namespace {

constexpr uint32_t kDisable = 0, kIncr = 0, kActive = 1;
constexpr uint32_t kSrcInt = 0, kSrcHost = 1;

// Rules whose result depends on the destination only, by rule modulo 4.
constexpr int32_t DestNoHTRules[4] = {0, 5, 10, 15};

bool needsNoSource(int32_t rule)
{
    return rule == 0 || rule == 5 || rule == 10 || rule == 15;
}

bool textPlane(int32_t device)
{
    return device == FORM_DT_TEXT0 || device == FORM_DT_TEXT1;
}

// The working state of the transfer in progress (valid while semBlit is held).
struct BlitState {
    const uint8_t* source;        // the source form's bytes
    int32_t sourceBytes;          // how many of them there are
    int32_t sourceRaster;         // bytes per source row
    int32_t sourceX, sourceY;     // clipped source position
    int32_t destX, destY, width, height;
    int32_t skew;                 // (source x - destination x) mod 8
    int32_t sourceType, destType;
    uint8_t fg, bg;
    int32_t rule;
};

BlitState BBParams{};

// The byte at an offset of the source, 0 past its end (the engine's 32-bit reads
// run up to two bytes past a row's last word).
uint8_t sourceByte(int32_t offset)
{
    return offset >= 0 && offset < BBParams.sourceBytes ? BBParams.source[offset] : 0;
}

}  // namespace

uint32_t replicateByte(uint8_t value)
{
    return value * 0x01010101u;
}

void copyLoopInt()
{
    const BlitState& b = BBParams;
    dsyRegWrite(DSY_BLTLines, static_cast<uint32_t>(b.height));
    dsyRegWrite(DSY_BLTPixels, static_cast<uint32_t>(b.width));
    dsyRegWrite(DSY_BLTStrtDestRow, static_cast<uint32_t>(b.destY));
    dsyRegWrite(DSY_BLTStrtDestCol, static_cast<uint32_t>(b.destX));
    dsyRegWrite(DSY_BLTStrtSrcRow, static_cast<uint32_t>(std::max(0, b.sourceY)));
    dsyRegWrite(DSY_BLTStrtSrcCol, static_cast<uint32_t>(std::max(0, b.sourceX)));
    dsyRegWrite(DSY_BLTSrcPlane, b.sourceType == FORM_DT_TEXT0 ? 0 : 1);
    dsyRegWrite(DSY_BLTDest, b.destType == FORM_DT_TEXT0 ? 0 : 1);
    dsyRegWrite(DSY_BLTSrc, kSrcInt);
    dsyRegWrite(DSY_BLTHT, kDisable);
    dsyRegWrite(DSY_BLTVDir, kIncr);
    dsyRegWrite(DSY_BLTHDir, kIncr);
    dsyRegWrite(DSY_BLTStrt, kActive);   // the done interrupt gives semBlit
}

void copyLoopExtSInt()
{
    const BlitState& b = BBParams;
    dsyRegWrite(DSY_BLTLines, static_cast<uint32_t>(b.height));
    dsyRegWrite(DSY_BLTPixels, static_cast<uint32_t>(b.width));
    dsyRegWrite(DSY_BLTStrtDestRow, static_cast<uint32_t>(b.destY));
    dsyRegWrite(DSY_BLTStrtDestCol, static_cast<uint32_t>(b.destX));
    dsyRegWrite(DSY_BLTStrtSrcSkew, static_cast<uint32_t>(-(b.destX % 16)) & 0x1F);
    dsyRegWrite(DSY_BLTDest, b.destType == FORM_DT_TEXT0 ? 0 : 1);
    dsyRegWrite(DSY_BLTSrc, kSrcHost);
    dsyRegWrite(DSY_BLTHT, kDisable);
    dsyRegWrite(DSY_BLTVDir, kIncr);
    dsyRegWrite(DSY_BLTHDir, kIncr);
    dsyRegWrite(DSY_BLTStrt, kActive);
    // Each row: the 16 bits from the source column on, word by word; the engine
    // gives semBlit when the last word has been drawn.
    const int32_t words = (b.width + 15) / 16;
    const int32_t bitOffset = b.sourceX % 16;
    int32_t rowStart = b.sourceY * b.sourceRaster + (b.sourceX / 16) * 2;
    for (int32_t row = 0; row < b.height; ++row, rowStart += b.sourceRaster) {
        int32_t address = rowStart;
        for (int32_t w = 0; w < words; ++w, address += 2) {
            const uint32_t four = static_cast<uint32_t>(sourceByte(address)) << 24 |
                                  static_cast<uint32_t>(sourceByte(address + 1)) << 16 |
                                  static_cast<uint32_t>(sourceByte(address + 2)) << 8 | sourceByte(address + 3);
            dsyRegWrite(DSY_BLTData, (four >> (16 - bitOffset)) & 0xFFFF);
        }
    }
}

void multiPlaneCopy(uint8_t fg, uint8_t bg, int32_t sourceType)
{
    dsySetupBlitROps(fg, bg, BBParams.rule);
    BBParams.sourceType = sourceType;
    if (needsNoSource(BBParams.rule))
        copyLoopInt();
    else
        copyLoopExtSInt();
}

int32_t scopeBitBlt(DsyBlitParams* blit)
{
    vx_sem_wait(semBlit);
    BlitState& b = BBParams;
    b = BlitState{};
    b.fg = 1;
    b.bg = 0;
    if (blit->colorForm && blit->colorForm->deviceType == FORM_DT_COLOR) {
        b.fg = blit->colorForm->fg;
        b.bg = blit->colorForm->bg;
    }
    const DsyBlitForm* dest = blit->destForm;
    if (!dest || !textPlane(dest->deviceType)) {
        // Transfers into memory forms are not carried out here.
        vx_sem_post(semBlit);
        return -1;
    }
    b.destType = dest->deviceType;
    b.rule = blit->rule;
    int32_t x = blit->destX, y = blit->destY;
    int32_t width = std::min(blit->width, DSY_MAX_TEXT_COLUMN - 1 - x);
    int32_t height = blit->height;
    const DsyBlitForm* source = blit->sourceForm;
    const bool noSource = needsNoSource(b.rule) || source == nullptr;

    // Clip against the clip rectangle and the destination form.
    int32_t shiftX = 0, shiftY = 0;
    if (x < blit->clip.left) {
        shiftX = blit->clip.left - x;
        width -= shiftX;
        x = blit->clip.left;
    }
    width = std::min({width, dest->width - x, blit->clip.right - x});
    if (y < blit->clip.top) {
        shiftY = blit->clip.top - y;
        height -= shiftY;
        y = blit->clip.top;
    }
    height = std::min({height, dest->height - y, blit->clip.bottom - y});
    if (width < 1 || height < 1) {
        vx_sem_post(semBlit);
        return 0;
    }

    if (noSource) {
        b.rule = DestNoHTRules[b.rule % 4];   // no halftone data on the text planes
        b.destX = x;
        b.destY = y;
        b.width = width;
        b.height = height;
        b.sourceX = blit->sourceX + shiftX;
        b.sourceY = blit->sourceY + shiftY;
        multiPlaneCopy(b.fg, b.bg, source ? source->deviceType : FORM_DT_TEXT1);
        return 0;
    }

    int32_t sx = blit->sourceX, sy = blit->sourceY;
    if (sx < 0) {
        width += sx;
        x -= sx;
        sx = 0;
    }
    if (sy < 0) {
        height += sy;
        y -= sy;
        sy = 0;
    }
    sx += shiftX;
    sy += shiftY;
    width = std::min(width, source->width - sx);
    height = std::min(height, source->height - sy);
    if (width < 1 || height < 1 || source->bits == nullptr) {
        vx_sem_post(semBlit);
        return 0;
    }
    if (textPlane(source->deviceType) && source->deviceType == dest->deviceType && blit->colorForm &&
        blit->colorForm->deviceType == 3) {
        vx_sem_post(semBlit);   // a same-plane copy with this colour form draws nothing
        return 0;
    }
    b.source = static_cast<const uint8_t*>(source->bits);
    b.sourceRaster = source->raster;
    b.sourceBytes = source->raster * source->height;
    b.sourceX = sx;
    b.sourceY = sy;
    b.destX = x;
    b.destY = y;
    b.width = width;
    b.height = height;
    b.skew = ((sx - x) % 8 + 8) % 8;
    multiPlaneCopy(b.fg, b.bg, source->deviceType);
    return 0;
}
